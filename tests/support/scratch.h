// Scratch folders and files for tests that drive the game or its tools.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bctest {

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The running test's scratch folder, build/test-scratch/<group>/<suite>.<test>, as it stands (a
// killed run may have left something running there to stop first): under the build, since other
// checkouts on the machine run the same tests at the same time.
inline std::filesystem::path testScratchPath(const std::string& group) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return std::filesystem::path(BC_BINARY_DIR) / "test-scratch" / group / name;
}

// That folder, emptied.
inline std::filesystem::path testScratchDir(const std::string& group) {
  const auto dir = testScratchPath(group);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace bctest
