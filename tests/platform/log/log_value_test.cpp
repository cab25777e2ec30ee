#include "platform/log/log_value.h"

#include <gtest/gtest.h>

#include <string>

namespace bc {
namespace {

TEST(LoggedValue, LongValuesAreCutAtACharacterAndSayTheirLength) {
  struct Case {
    std::string value;
    std::size_t max;
    std::string logged;
  } cases[] = {
      {"1#2#3", 200, "'1#2#3'"},
      {"line\nbreak", 200, "'line\\x0abreak'"},
      {std::string(10'000'000, 'x'), 8, "'xxxxxxxx'... (10000000 bytes in all)"},
      // "存" is three bytes: a cut inside it drops the whole character.
      {"ab存档", 4, "'ab'... (8 bytes in all)"},
      {"ab存档", 5, "'ab存'... (8 bytes in all)"},
  };
  for (const auto& c : cases) EXPECT_EQ(cappedForLog(c.value, c.max), c.logged);
  EXPECT_LT(cappedForLog(std::string(1 << 20, 'y')).size(), 300u);
}

}  // namespace
}  // namespace bc
