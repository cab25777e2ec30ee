/*
 * Tests the decoder that turns UTF-8 bytes into code points one call at a time. nextCodepoint
 * reads at pos and moves pos past what it consumed, so callers loop until pos reaches the end. One
 * test compares whole decoded strings with a table, and the other sweeps short inputs for
 * progress, bounds and valid results.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bc {
namespace {

std::u32string decodeAll(std::string_view text) {
  std::u32string out;
  // The loop has no increment: it ends only because nextCodepoint moves pos forward, on ill-formed
  // bytes too.
  for (std::size_t pos = 0; pos < text.size();) out += nextCodepoint(text, pos);
  return out;
}

TEST(Utf8, DecodesWellFormedAndReplacesIllFormedSequences) {
  constexpr char32_t R = kReplacementChar;
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  // A cut-off but so far legal prefix gives one replacement (E8 8E), while bytes that cannot form
  // a legal sequence are replaced singly (ED A0 80 gives three).
  const Case cases[] = {
      {"ascii", "a#%", U"a#%"},
      {"two-byte", "\xC3\xA9", U"\u00E9"},
      {"chinese", "获得", U"获得"},
      {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"stray continuation", "\x80z", {R, U'z'}},
      {"invalid lead", "\xFF\xFE", {R, R}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"truncated at end", "\xE8\x8E", {R}},
      {"truncated before ascii",
       "\xE8\x8E"
       "a",
       {R, U'a'}},
      {"truncated four-byte then chinese", "\xF0\x9F\x98获", {R, U'获'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.expected) << c.name;
}

TEST(Utf8, EveryTwoAndThreeByteInputAdvancesWithinBounds) {
  std::string text(3, '\0');
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (int c : {0x00, 0x80, 0xBF, 0xC0}) {
        text[0] = static_cast<char>(a);
        text[1] = static_cast<char>(b);
        text[2] = static_cast<char>(c);
        // With length 2 the third byte lies outside the view, so reading it would overrun the
        // input.
        for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
          const std::string_view view(text.data(), len);
          for (std::size_t pos = 0; pos < view.size();) {
            const std::size_t before = pos;
            const char32_t cp = nextCodepoint(view, pos);
            ASSERT_GT(pos, before);
            ASSERT_LE(pos, view.size());
            ASSERT_TRUE(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace bc
