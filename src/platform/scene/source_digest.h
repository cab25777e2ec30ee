// A digest of a scene file's bytes (64-bit FNV-1a), taken while the loader has them in memory, so
// whoever needs the file's identity later (a run's record) reads and hashes it no second time.
#pragma once

#include <cstdint>
#include <string_view>

namespace bc {

inline std::uint64_t sourceDigest(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace bc
