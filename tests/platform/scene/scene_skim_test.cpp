// Components found in a scene's text without a parse: the same ones, in the same order, a tree
// walk over the parsed document finds, and broken structure on the way is an error.
#include "platform/scene/scene_skim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// What the skim answers for classes A and B: their components' "n" member, or "-" for none.
std::vector<std::string> found(const std::string& text) {
  std::string error;
  // The result has one entry per requested class, in the order the classes were asked for; an
  // empty entry means no such component was found.
  const auto components = bc::skimSceneComponents(text, {"A", "B"}, error);
  // A failure becomes a single element, which cannot be mistaken for an answer: two classes are
  // asked for, so success gives two elements.
  if (!components) return {"error: " + error};
  std::vector<std::string> out;
  // A component comes back as its JSON text and is parsed here only to read n. dump writes no
  // spaces, which is why one wanted value reads [1,{"x":"]"}] although its scene has a space after
  // the comma.
  for (const std::string& c : *components)
    out.push_back(c.empty() ? "-" : nlohmann::json::parse(c).at("n").dump());
  return out;
}

TEST(SceneSkim, FindsWhatATreeWalkFinds) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> want;
  };
  // Only the first match per class is kept. In the first case A occurs with n 1 and then 2, so the
  // answer for A is 1, while B occurs once with 3.
  const Case cases[] = {
      {"nested, in document order",
       R"({"objects": [{"name": "x", "children": [{"components": [{"class": "A", "n": 1}]}]},
                      {"components": [{"class": "A", "n": 2}, {"class": "B", "n": 3}]}]})",
       {"1", "3"}},
      {"an object's components before its children, whatever the key order",
       R"({"objects": [{"children": [{"components": [{"class": "A", "n": 1}]}],
                       "components": [{"class": "A", "n": 2}]}]})",
       {"2", "-"}},
      {"templates are not searched",
       R"({"templates": [{"components": [{"class": "A", "n": 1}]}], "objects": []})",
       {"-", "-"}},
      {"the last of a repeated key counts, as in a parse",
       R"({"objects": [{"components": [{"class": "A", "n": 1}],
                       "components": [{"class": "B", "n": 2}]}]})",
       {"-", "2"}},
      {"escaped names, and brackets and quotes inside strings passed over",
       R"({"objects": [{"name": "}]\"{[", "components": [{"text": "\\\"]", "class": "\u0041",
                                                       "n": [1, {"x": "]"}]}]}],
          "after": "{"})",
       {R"([1,{"x":"]"}])", "-"}},
      {"values of other kinds where lists are expected",
       R"({"objects": [{"components": {"class": "A", "n": 1}, "children": 7}, 3, "s"]})",
       {"-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(found(c.text), c.want);
  }
}

TEST(SceneSkim, BrokenStructureOnTheWayIsAnErrorSayingWhere) {
  const char* cases[] = {
      R"({"objects": [{"components": [{"class": "A", "n": 1})",  // never closed
      R"({"objects": [{"components" [{"class": "A"}]}]})",       // no colon
      R"({"objects": [{"name": "unterminated}]})",
      R"({"objects": []} trailing)",
      R"([{"objects": []}])",
      "",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const auto result = found(text);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].rfind("error: malformed JSON at line 1, column ", 0), 0u) << result[0];
  }
  // Each level opens an object and an array, inside the two that the outer text opens: tree(20)
  // nests 42 deep and tree(200) 402.
  const auto tree = [](int levels) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
  };
  std::string error;
  // The tree holds no A and the call still succeeds: finding nothing is a result, not an error.
  EXPECT_TRUE(bc::skimSceneComponents(tree(20), {"A"}, error)) << error;
  EXPECT_FALSE(bc::skimSceneComponents(tree(200), {"A"}, error)) << "deeper than the readers allow";
}

}  // namespace
