// A batch of assets loaded side by side: each name once, the cache then answers get(), and a
// failure is left for get() to report.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeindex>

#include "platform/assets/assets.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

struct Note {
  std::string text;
};

class AssetPrefetch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = bctest::testScratchDir("asset_prefetch");  // one per test: ctest runs them side by side
    // The file text equals the file name, so a later match of text against name shows that the
    // right file was read.
    for (const char* name : {"a", "b", "c", "d"}) std::ofstream(root_ / name) << name;
    std::ofstream(root_ / "broken") << "bad";
    assets_.setLoader<Note>([this](const fs::path& file, std::string& error) {
      // Counted before the file is read, so a load that fails is counted too.
      ++loads_;
      std::ifstream in(file);
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str() == "bad") {
        error = "unreadable note";
        return std::shared_ptr<const Note>();
      }
      return std::make_shared<const Note>(Note{ss.str()});
    });
  }
  fs::path root_;
  // Built before SetUp has chosen root_, so the tests add that folder themselves with addRoot.
  bc::Assets assets_{{}};
  // Atomic because prefetch may run the loader for several names at once.
  std::atomic<int> loads_{0};
};

TEST_F(AssetPrefetch, LoadsEachNameOnceAndLeavesFailuresToGet) {
  assets_.addRoot(root_);
  assets_.setParallel<Note>();
  std::string error;
  ASSERT_TRUE(assets_.get<Note>("d", error));  // cached before: not loaded again
  loads_ = 0;
  // Seven entries but four loads: the second "a" is a repeat, "d" is cached already, and "missing"
  // has no file to hand to the loader.
  assets_.prefetch(typeid(Note), {"a", "b", "a", "c", "d", "broken", "missing"});
  EXPECT_EQ(loads_, 4) << "a, b, c and broken, each once";
  for (const char* name : {"a", "b", "c", "d"}) {
    auto note = assets_.get<Note>(name, error);
    ASSERT_TRUE(note) << name << ": " << error;
    EXPECT_EQ(note->text, name);
  }
  EXPECT_EQ(loads_, 4) << "get() found them cached";
  // prefetch takes no error string, so the failure surfaces here, with the asset's name put in
  // front of the loader's text.
  EXPECT_FALSE(assets_.get<Note>("broken", error));
  EXPECT_EQ(error, "asset 'broken': unreadable note");
  EXPECT_FALSE(assets_.get<Note>("missing", error));
  EXPECT_EQ(error, "asset 'missing' not found");
}

// Without setParallel<Note>() prefetch runs no loader, and the count first rises with get().
TEST_F(AssetPrefetch, ATypeNotMarkedParallelIsLoadedOnlyByGet) {
  assets_.addRoot(root_);
  assets_.prefetch(typeid(Note), {"a", "b", "c"});
  EXPECT_EQ(loads_, 0);
  std::string error;
  EXPECT_TRUE(assets_.get<Note>("a", error));
  EXPECT_EQ(loads_, 1);
}

}  // namespace
