// A scratch folder under the build tree for one test, emptied when the test starts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace songs_test {

inline std::filesystem::path scratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const auto dir = std::filesystem::path(BC_BINARY_DIR) / "test-scratch" / "import" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace songs_test
