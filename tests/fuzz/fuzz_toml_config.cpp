// libFuzzer: the TOML configuration file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                            ("fuzz-config-" + std::to_string(getpid()) + ".toml");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  bc::Config config;
  const bc::Config before = config;
  std::string error;
  if (!bc::loadConfig(file, config, error)) {
    // All or nothing: a refused file changes no setting and names its place.
    if (error.empty() || config.noticeHost != before.noticeHost ||
        config.noticePort != before.noticePort)
      __builtin_trap();
  } else if (bc::noticeUrl(config, "/").empty()) {
    __builtin_trap();  // an accepted configuration always gives a URL
  }
  return 0;
}
