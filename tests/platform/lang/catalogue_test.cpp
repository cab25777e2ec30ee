// The .po reader and the lookup: exact texts, composed texts through placeholders, line by line,
// and the files it refuses.
#include "platform/lang/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// EXPECT_TRUE records a failure without stopping, so a bad text yields an empty catalogue and the
// calling test carries on.
bc::Catalogue parse(const std::string& po) {
  std::string error;
  auto c = bc::Catalogue::parsePo(po, error);
  EXPECT_TRUE(c) << error;
  return c ? std::move(*c) : bc::Catalogue();
}

// A raw string, so the escapes reach the .po reader undecoded. In "%d%" just the %d is a
// placeholder; the last % is plain text.
const char* kPo = R"(# comment
msgid ""
msgstr ""
"Language: en\n"

msgid "开始"
msgstr "Start"

msgid "需花费%d钻石"
msgstr "Costs %d diamonds"

msgid "完成度:%d%"
msgstr "Done: %d%"

msgid " 需要%d/%d"
msgstr " needs %d/%d"

msgid "游戏名称：%s"
msgstr "Game: %s"

msgid "节奏赛车"
msgstr "Beatcar"

msgid "新关卡将于%s开启"
msgstr "New stages "
"open %s"

msgid "引号\"与\\反斜杠"
msgstr "quote\" and \\backslash\n"

msgid "未翻译"
msgstr ""
)";

TEST(Catalogue, TranslatesExactAndComposedTexts) {
  const bc::Catalogue c = parse(kPo);
  const struct {
    std::string source, shown;
  } cases[] = {
      {"开始", "Start"},
      {"需花费300钻石", "Costs 300 diamonds"},
      {"完成度:0%", "Done: 0%"},
      {"完成度:100%", "Done: 100%"},
      {" 需要3/12", " needs 3/12"},
      {"游戏名称：节奏赛车", "Game: Beatcar"},         // the %s is translated on its own
      {"游戏名称：Other", "Game: Other"},              // or kept when it has no entry
      {"新关卡将于12月开启", "New stages open 12月"},  // strings continue over lines
      {"开始\n需花费5钻石\n别的", "Start\nCosts 5 diamonds\n别的"},  // line by line
      {"引号\"与\\反斜杠", "quote\" and \\backslash\n"},
      {"未翻译", "未翻译"},                // an empty msgstr is no translation
      {"需花费钻石", "需花费钻石"},        // %d needs digits
      {"需花费3钻石了", "需花费3钻石了"},  // the whole text must match
      {"完成度:x%", "完成度:x%"},
      {"", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    EXPECT_EQ(c.translate(k.source), k.shown);
    // Asked twice on the same object, since a repeated lookup must not differ from the first.
    EXPECT_EQ(c.translate(k.source), k.shown) << "the remembered result is the same";
    // A text counts as covered when its translation differs from it, and the empty text counts
    // too. The three-line case is therefore covered although its last line has no entry.
    EXPECT_EQ(c.covers(k.source), k.source != k.shown || k.source.empty());
  }
}

TEST(Catalogue, BadFilesAreRefusedNamingTheLine) {
  const struct {
    const char* po;
    const char* error;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\nmsgid", "2: an unterminated string"},
      {"msgstr \"b\"\n", "1: msgstr without its msgid"},
      {"msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n", "3: 'a' is listed twice"},
      {"msgid \"第%d天\"\nmsgstr \"Day\"\n", "1: the translation of '第%d天' does not have"},
      {"msgid \"a\" x\n", "1: text after the closing quote"},
      {"hello\n", "1: unknown line"},
      {"\"orphan\"\n", "1: a string outside an entry"},
      {"msgid \"\\q\"\n", "1: unknown escape \\q"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.po);
    std::string error;
    EXPECT_FALSE(bc::Catalogue::parsePo(k.po, error));
    // Compares the beginning only, so an expected text may stop before the end of the message.
    EXPECT_EQ(error.rfind(k.error, 0), 0u) << error;
  }
}

TEST(Languages, ChoosesOnlyWhatIsLoadedAndTranslatesThroughTheChoice) {
  bc::Languages l;
  // "zh" is the language of the source texts: it is chosen from the start and can be chosen again
  // without any catalogue, giving texts back unchanged.
  EXPECT_EQ(l.chosen(), "zh");
  const std::string start = "开始";
  EXPECT_EQ(l.translate(start), "开始");
  EXPECT_FALSE(l.choose("en")) << "no English catalogue yet";
  l.add("en", parse(kPo));
  EXPECT_EQ(l.translate(start), "开始") << "adding is not choosing";
  EXPECT_TRUE(l.choose("en"));
  EXPECT_EQ(l.translate(start), "Start");
  EXPECT_FALSE(l.choose("fr"));
  EXPECT_EQ(l.chosen(), "en") << "a refused choice keeps the current one";
  EXPECT_TRUE(l.choose("zh"));
  EXPECT_EQ(l.translate(start), "开始");
}

}  // namespace
