#include "platform/json/json_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/json_reader.h"

namespace bc {
namespace {

using nlohmann::json;

// Plans that cut a small document into parts down to single values, on one thread and several.
const JsonPartsPlan kPlans[] = {{1, 1}, {1, 3}, {8, 2}, {40, 4}, {100000, 2}};

TEST(JsonParts, GiveTheValueOfTheWholeParse) {
  const std::string docs[] = {
      R"({"name": "S", "objects": [{"name": "A", "position": [1, -2.5, 3e2]}, {"name": "B"}]})",
      R"([[], {}, [[]], {"a": {}}, [null, true, false]])",
      // Strings whose quotes and brackets are escaped, in values and in keys.
      R"({"s": "a\"]}[{\\", "k\"]": ["\\", "\"", "{"], "\\\"": "x"})",
      R"({"\u00e9t\u00e9": "\ud83d\ude00", "获得": "星数：", "tab\t": "\/"})",
      // A key given twice keeps its last value.
      R"({"a": 1, "b": [1], "a": {"c": 2}, "b": 3})",
      // Numbers keep their kind: unsigned, signed, floating, and at a double's edge.
      R"([0, -0, 18446744073709551615, -9223372036854775808, 1.5e308, 1e-400, -0.0, 12E+2])",
      "\n\t {\r\n \"spaced\" :\n [ 1 ,\t2 ] , \"x\" : \"y\" }\n ",
      // Indentation runs of every length around brackets, separators and spaced strings.
      "{" + std::string(20, ' ') + "\"a\":" + std::string(17, ' ') + "[1," + std::string(9, ' ') +
          "\"   x        \"]" + std::string(8, ' ') + "," + std::string(7, ' ') + "\"b\": {}}",
      R"("just a text")",
      "42",
      "[" + std::string(256 - 1, '[') + std::string(256, ']'),
  };
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc.substr(0, 60));
    const json whole = json::parse(doc);
    for (const JsonPartsPlan& plan : kPlans) {
      SCOPED_TRACE(std::to_string(plan.partBytes) + " bytes, " + std::to_string(plan.threads));
      const auto parts = parseJsonInParts(doc, kMaxJsonDepth, plan);
      ASSERT_TRUE(parts.has_value());
      EXPECT_EQ(*parts, whole);
      EXPECT_EQ(parts->dump(), whole.dump());  // the number kinds too
    }
  }
}

TEST(JsonParts, LeaveWhatIsNotOneCleanDocumentToTheWholeParse) {
  const std::string valid = R"({"a": [1, {"b": "c\"]"}], "d": {"e": [true, null]}})";
  std::vector<std::string> docs = {
      "{\"a\": \"abc}",                                                   // a string left open
      "[" + std::string(16, ' ') + "\"abc" + std::string(16, ' ') + "]",  // ...after a long run
      "{\"a\": \"abc\\\"}",  // closed only by an escaped quote
      "{\"a\": [1}",         // brackets crossed
      "{\"a\": 1}}",         // one closed too many
      "[1 2]",               // no separator
      "{\"a\" 1}",           // no colon
      "{\"a\": 1,}",         // a separator before the end
      "{1: 2}",              // a key that is no text
      "{} x",                // trailing content
      "[\xEF\xBB\xBF"
      "1]",                     // a byte-order mark where a value starts
      "{\"\xff\": 1}",          // a key that is no UTF-8
      "{\"a\tb\": 1}",          // a raw control character in a key
      "[tru, 1]",               // a literal cut short
      std::string("[1\0]", 4),  // the library reads a NUL byte as the end: "[1"
      std::string("8\0{", 3),   // ...and "8"
      "[1e400]",                // beyond a double
      "[-" + std::string(400, '9') + "]",
      std::string(257, '[') + std::string(257, ']'),  // deeper than the readers allow
      "",
      "   ",
  };
  // Every cut of a document short of its end.
  for (std::size_t n = 1; n < valid.size(); ++n) docs.push_back(valid.substr(0, n));
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc.substr(0, 60));
    for (const JsonPartsPlan& plan : kPlans)
      EXPECT_FALSE(parseJsonInParts(doc, kMaxJsonDepth, plan).has_value());
  }
}

// A document long enough to go in parts: the same value, and for a fault deep inside it the
// message and place the whole parse gives.
TEST(JsonParts, LargeDocumentsParseAndFailAsBefore) {
  std::string doc = "{\"name\": \"Big\", \"objects\": [\n";
  for (int i = 0; i < 3000; ++i)
    doc += " {\"name\": \"o" + std::to_string(i) + "\", \"position\": [" + std::to_string(i) +
           ", 0.5, -1], \"components\": [{\"class\": \"C\", \"text\": \"q\\\"]}\"}]},\n";
  doc += " {\"name\": \"last\"}\n]}";
  ASSERT_GE(doc.size(), kJsonPartsFrom);
  std::string error;
  const auto parsed = parseJson(doc, error, JsonThreads::Several);
  ASSERT_TRUE(parsed.has_value()) << error;
  EXPECT_EQ(*parsed, json::parse(doc));

  struct Fault {
    std::string from, to;
    const char* where;
  } faults[] = {
      {"\"o1500\", ", "\"o1500\" ", "at line 1502, column 28: syntax error while parsing object"},
      {"[1500, 0.5", "[1500, 0.5e999", "at line 1502, column 39: number out of range"},
      {"\"last\"}\n]}", "\"last\"}\n]",
       "at line 3003, column 2: syntax error while parsing object"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.to);
    std::string broken = doc;
    broken.replace(broken.find(f.from), f.from.size(), f.to);
    std::string why;
    EXPECT_FALSE(parseJson(broken, why, JsonThreads::Several).has_value());
    EXPECT_NE(why.find(f.where), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace bc
