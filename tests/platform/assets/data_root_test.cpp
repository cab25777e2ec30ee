/*
 * Checks how the data folder is searched for, starting from the program's own folder and a
 * colon-separated XDG list. The fixture builds small directory trees in a scratch folder and
 * removes them afterwards, while the candidate list and the executable path are tested without it.
 * In the order test, roots are planted from the lowest priority to the highest, so each new one
 * has to displace the one found before.
 */
#include "platform/assets/data_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder per test: CTest runs them in parallel.
class DataRootTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = bctest::testScratchDir("data_root"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path makeRoot(const fs::path& root) {
    // This subfolder is what marks a root: bin exists from the start of the order test, yet is not
    // found until it holds assets/scenes.
    fs::create_directories(root / "assets" / "scenes");
    return root;
  }
  fs::path dir_;
};

TEST_F(DataRootTest, BuildTreeInstalledTreeAndXdgDirsAreTriedInThatOrder) {
  const fs::path bin = dir_ / "prefix" / "bin";
  fs::create_directories(bin);
  const fs::path xdgA = dir_ / "xdgA", xdgB = dir_ / "xdgB";
  // The relative entry sits between the two absolute ones, so the search has to get past it to
  // reach xdgB.
  const std::string xdg = xdgA.string() + ":relative/ignored:" + xdgB.string();

  EXPECT_EQ(bc::findDataRoot(bin, xdg), std::nullopt) << "nothing holds the scenes yet";
  makeRoot(xdgB / "beatcar");
  EXPECT_EQ(bc::findDataRoot(bin, xdg), xdgB / "beatcar");
  makeRoot(xdgA / "beatcar");
  EXPECT_EQ(bc::findDataRoot(bin, xdg), xdgA / "beatcar") << "XDG order holds";
  makeRoot(dir_ / "prefix" / "share" / "beatcar");
  EXPECT_EQ(bc::findDataRoot(bin, xdg), dir_ / "prefix" / "share" / "beatcar")
      << "an installed tree wins over the system's data dirs";
  makeRoot(bin);
  EXPECT_EQ(bc::findDataRoot(bin, xdg), bin) << "a build tree wins over all";
}

TEST_F(DataRootTest, AMovedPrefixIsFoundAtItsNewPlace) {
  makeRoot(dir_ / "old" / "share" / "beatcar");
  fs::create_directories(dir_ / "old" / "bin");
  // bin and share move together, so the root must be worked out from the bin folder passed in, not
  // from a remembered path.
  fs::rename(dir_ / "old", dir_ / "new");
  EXPECT_EQ(bc::findDataRoot(dir_ / "new" / "bin", "/nonexistent"),
            dir_ / "new" / "share" / "beatcar");
}

TEST(DataRootCandidates, EmptyXdgDataDirsMeansTheStandardDefault) {
  // An empty program folder adds no candidates, which leaves the two XDG defaults.
  const auto c = bc::dataRootCandidates({}, "");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0], fs::path("/usr/local/share/beatcar"));
  EXPECT_EQ(c[1], fs::path("/usr/share/beatcar"));
}

TEST(ExecutablePath, NamesThisTestProgram) {
  // Tied to the name of the test binary: renaming that target means changing this string.
  EXPECT_EQ(bc::executablePath().filename(), "bc_data_root_test");
}

}  // namespace
