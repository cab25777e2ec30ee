/*
 * Checks how JSON text is parsed and read into typed values, and pins the wording of the errors.
 * Text goes through parseJson; readArray then walks a member's items and hands each to a reader,
 * which calls readMember for its fields. A failure comes back as false with a message, to which
 * the array level adds its own place in front. Targets are inspected after failures as well as
 * successes, because callers may rely on old values surviving a refused read.
 */
#include "platform/json/json_reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace bc {
namespace {

using nlohmann::json;

struct Notice {
  std::string title, content, time;
};

// The && chain stops at the first member that fails, so the error names that one. Members read
// before it stay written in n, so a failed call can leave n half filled; readArray has to keep
// such a record out of the caller's list.
bool readNotice(const json& item, Notice& n, std::string& error) {
  return readMember(item, "title", n.title, error) &&
         readMember(item, "content", n.content, error) && readMember(item, "time", n.time, error);
}

// The test of doc comes first because *doc may only be used when parsing gave a value; otherwise
// error already holds the parse message.
bool readNotices(std::string_view body, std::vector<Notice>& out, std::string& error) {
  const auto doc = parseJson(body, error);
  return doc && readArray(*doc, "datas", out, readNotice, error);
}

TEST(JsonReader, ReadsANoticeReplyInOrderIgnoringOtherKeys) {
  // In a raw string, \n stays a backslash and an n, so the JSON parser decodes it. The expected
  // text below is an ordinary literal holding a real newline.
  const char* body = R"({"code": 0, "datas": [
      {"title": "维护公告", "content": "今晚\n停服", "time": "2024-05-01", "id": 7},
      {"title": "B", "content": "", "time": "12:00", "extra": {"nested": [1, 2]}}]})";
  std::vector<Notice> notices;
  std::string error;
  ASSERT_TRUE(readNotices(body, notices, error)) << error;
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].title, "维护公告");
  EXPECT_EQ(notices[0].content, "今晚\n停服");
  EXPECT_EQ(notices[0].time, "2024-05-01");
  EXPECT_EQ(notices[1].title, "B");
  EXPECT_EQ(notices[1].content, "");

  // The vector still holds two records here, so an empty result shows that reading replaces the
  // contents rather than appending.
  ASSERT_TRUE(readNotices(R"({"datas": []})", notices, error)) << error;
  EXPECT_TRUE(notices.empty());
}

TEST(JsonReader, MalformedTextIsAnError) {
  const char* cases[] = {
      "",
      "   ",
      "{",
      R"({"datas": [)",
      R"({"a":})",
      "nul",
      "{} trailing",
      R"({'a': 1})",
      "{\"a\": \"\xff\xfe\"}",  // not UTF-8
      R"({"a": 1,})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(parseJson(text, error));
    // rfind with position 0 can match only at the start, making this a prefix check. The detail
    // after the prefix is left open.
    EXPECT_EQ(error.rfind("malformed JSON: ", 0), 0u) << error;
  }
}

TEST(JsonReader, WrongShapesNameTheMemberAndKeepTheOldRecords) {
  struct Case {
    const char* body;
    const char* error;
  };
  // Messages grow outwards: readMember reports "member 'time' missing" and readArray puts "member
  // 'datas' item 0: " before it. In the two-item case item 0 is valid and item 1 fails, so a
  // record already read must be dropped too.
  const Case cases[] = {
      {R"({})", "member 'datas' missing"},
      {R"([])", "cannot read member 'datas': is not an object (it is array)"},
      {R"({"datas": {}})", "member 'datas' is not an array"},
      {R"({"datas": null})", "member 'datas' is not an array"},
      {R"({"datas": [{"title": "a", "content": "b"}]})",
       "member 'datas' item 0: member 'time' missing"},
      {R"({"datas": [{"title": "a", "content": "b", "time": "c"}, {"title": 5, "content": "b",
         "time": "c"}]})",
       "member 'datas' item 1: member 'title' is not a text (it is number)"},
      {R"({"datas": ["just text"]})",
       "member 'datas' item 0: cannot read member 'title': is not an object (it is string)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // A fresh seeded record per case: it must still be the sole one after the failure.
    std::vector<Notice> notices = {{"kept", "kept", "kept"}};
    std::string error;
    EXPECT_FALSE(readNotices(c.body, notices, error));
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "kept");
  }
}

TEST(JsonReader, ScalarMembersCheckTypeAndRange) {
  // Values sit on either side of each rule: 3000000000 is above the int maximum of 2147483647, 4.0
  // has no fraction and so reads as 4, and 1e300 fits a double but not a float, which ends near
  // 3.4e38.
  const json doc = json::parse(R"({"i": -12, "big": 3000000000, "whole": 4.0, "half": 2.5,
      "f": 0.25, "fi": 3, "huge": 1e300, "t": true, "s": "7", "n": null})");
  std::string error;

  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  EXPECT_TRUE(readMember(doc, "i", i, error) && i == -12);
  EXPECT_TRUE(readMember(doc, "whole", i, error) && i == 4);
  EXPECT_TRUE(readMember(doc, "f", f, error) && f == 0.25f);
  EXPECT_TRUE(readMember(doc, "fi", f, error) && f == 3.0f);
  EXPECT_TRUE(readMember(doc, "t", b, error) && b);
  EXPECT_TRUE(readMember(doc, "s", s, error) && s == "7");

  struct Failure {
    const char* name;
    // The std::function hides the target's type, so one table can hold reads into int, float, bool
    // and string. The lambdas capture those variables by reference, which lets the loop see any
    // write.
    std::function<bool(std::string&)> read;
    const char* error;
  };
  const Failure failures[] = {
      {"int over range", [&](std::string& e) { return readMember(doc, "big", i, e); },
       "member 'big' is out of the range of an integer"},
      {"int with fraction", [&](std::string& e) { return readMember(doc, "half", i, e); },
       "member 'half' is not an integer (it has a fraction)"},
      {"int from text", [&](std::string& e) { return readMember(doc, "s", i, e); },
       "member 's' is not an integer (it is string)"},
      {"float over range", [&](std::string& e) { return readMember(doc, "huge", f, e); },
       "member 'huge' is out of the range of a float"},
      {"float from bool", [&](std::string& e) { return readMember(doc, "t", f, e); },
       "member 't' is not a number (it is boolean)"},
      {"bool from number", [&](std::string& e) { return readMember(doc, "fi", b, e); },
       "member 'fi' is not a bool (it is number)"},
      {"text from null", [&](std::string& e) { return readMember(doc, "n", s, e); },
       "member 'n' is not a text (it is null)"},
      {"missing", [&](std::string& e) { return readMember(doc, "absent", s, e); },
       "member 'absent' missing"},
  };
  for (const Failure& c : failures) {
    SCOPED_TRACE(c.name);
    // Reset before each read, so that a change made by one case cannot be blamed on the next.
    i = 99, f = 99, b = true, s = "99";
    std::string why;
    EXPECT_FALSE(c.read(why));
    EXPECT_EQ(why, c.error);
    EXPECT_TRUE(i == 99 && f == 99 && b && s == "99") << "a failed read changed its output";
  }
}

TEST(JsonReader, OptionalMembersMayBeAbsentButNotWrong) {
  const json doc = json::parse(R"({"n": null, "s": 5, "list": null})");
  std::string s = "default", error;
  std::vector<int> list = {1};
  // With Need::Optional an absent member and a null one both succeed and leave the default in
  // place; a present value of the wrong type still fails, as "s" shows.
  EXPECT_TRUE(readMember(doc, "absent", s, error, Need::Optional));
  EXPECT_TRUE(readMember(doc, "n", s, error, Need::Optional));
  EXPECT_EQ(s, "default");
  EXPECT_TRUE(readArray(
      doc, "list", list, [](const json& v, int& o, std::string& e) { return readValue(v, o, e); },
      error, Need::Optional));
  EXPECT_EQ(list, std::vector<int>{1});
  EXPECT_FALSE(readMember(doc, "s", s, error, Need::Optional));
  EXPECT_EQ(error, "member 's' is not a text (it is number)");
}

TEST(JsonReader, ArraysOfPlainValues) {
  const json doc = json::parse(R"({"ok": [1, 2, 3], "bad": [1, "2"]})");
  auto readInt = [](const json& v, int& o, std::string& e) { return readValue(v, o, e); };
  std::vector<int> values;
  std::string error;
  ASSERT_TRUE(readArray(doc, "ok", values, readInt, error)) << error;
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
  // Item 0 reads well before item 1 fails, yet the earlier 1, 2, 3 must remain. readValue knows no
  // member name and says just "value"; readArray supplies the place.
  EXPECT_FALSE(readArray(doc, "bad", values, readInt, error));
  EXPECT_EQ(error, "member 'bad' item 1: value is not an integer (it is string)");
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

// What a recursive reader or a double cannot hold is refused with its place; the limits
// themselves still read.
TEST(JsonReader, LimitsAreLocatedErrors) {
  auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Columns count from 1 and point at the start of what is refused: the 257th bracket, or column 8
  // for 1e400 after two spaces, "n", a colon and a space. Too large is an error, but 1e-400, too
  // small for a double, is accepted. 309 nines exceed the double maximum of about 1.8e308, while 1
  // followed by 308 zeros does not.
  struct Case {
    std::string text;
    const char* error;  // empty: parses
  } cases[] = {
      {nest(256), ""},
      {nest(257), "malformed JSON: at line 1, column 257: nested deeper than 256 levels"},
      {"{\"a\": \"[[[[\", \"b\": [1e308, -1e308, 1e-400]}", ""},
      {"{\n  \"n\": 1e400}", "malformed JSON: at line 2, column 8: number out of range"},
      {"[-" + std::string(400, '9') + "]",
       "malformed JSON: at line 1, column 2: number out of range"},
      // The shortest integers past a double's range, and the longest within it.
      {"[" + std::string(309, '9') + "]",
       "malformed JSON: at line 1, column 2: number out of range"},
      {"[1" + std::string(308, '0') + ", " + std::string(308, '9') + "]", ""},
      {"{\"s\": \"\\\"[\"}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string error;
    const auto doc = parseJson(c.text, error);
    EXPECT_EQ(doc.has_value(), *c.error == '\0');
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace bc
