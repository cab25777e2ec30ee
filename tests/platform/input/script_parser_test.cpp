/*
 * Checks the parser that turns input script text into timed events, first from strings and then
 * from files on disk. Good scripts are compared event by event, including order, arguments and
 * source lines. Bad ones must give an error that starts with the file name, and with the line
 * number where a line is at fault, and must leave no events behind.
 */
#include "platform/input/script_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch.h"

namespace bc {
namespace {

namespace fs = std::filesystem;

TEST(ParseInputScript, ReadsEveryEventSortedByTimeStableForTies) {
  // Mixes the forms the parser must accept: a byte-order mark, blank and indented comment lines,
  // CRLF, tabs, runs of spaces, a time without a leading digit and a last line without a newline.
  const std::string text =
      "\xEF\xBB\xBF# title page, then a run\n"
      "\n"
      "2.5 click /Canvas/StartPage/StartButton\r\n"
      "   # indented comment\n"
      "1 down\n"
      "1.0\tup\n"
      "0.25   space\n"
      "3 tap\n"
      ".5 escape\n"
      "1 tap";  // no final newline
  const auto r = parseInputScript(text, "run.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  struct Want {
    double seconds;
    ScriptEventKind kind;
    const char* arg;
    int line;
  };
  const Want want[] = {
      {0.25, ScriptEventKind::Space, "", 7},
      {0.5, ScriptEventKind::Escape, "", 9},
      {1.0, ScriptEventKind::Down, "", 5},
      {1.0, ScriptEventKind::Up, "", 6},
      {1.0, ScriptEventKind::Tap, "", 10},
      {2.5, ScriptEventKind::Click, "/Canvas/StartPage/StartButton", 3},
      {3.0, ScriptEventKind::Tap, "", 8},
  };
  ASSERT_EQ(r.events.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    // Exact comparison works because these times, such as 0.25 and 2.5, have exact binary forms.
    EXPECT_EQ(r.events[i].seconds, want[i].seconds);
    EXPECT_EQ(r.events[i].kind, want[i].kind);
    EXPECT_EQ(r.events[i].arg, want[i].arg);
    EXPECT_EQ(r.events[i].line, want[i].line);
  }
}

TEST(ParseInputScript, ReadsPositionsDragsAndAdResults) {
  const auto r = parseInputScript(
      "1 move 540 960\n2 drag 900 1000 -20.5 1000 250\n3 ad skipped\n4 ad failed\n5 ad finished\n",
      "p.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.events.size(), 5u);
  EXPECT_EQ(r.events[0].kind, ScriptEventKind::Move);
  // Slots an event does not use stay zero: a move fills two of the five, while a drag fills them
  // with start, end and duration in milliseconds.
  EXPECT_EQ(r.events[0].values, (std::array<double, 5>{540, 960, 0, 0, 0}));
  EXPECT_EQ(r.events[1].kind, ScriptEventKind::Drag);
  EXPECT_EQ(r.events[1].values, (std::array<double, 5>{900, 1000, -20.5, 1000, 250}));
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(r.events[i].kind, ScriptEventKind::Ad);
  EXPECT_EQ(r.events[2].arg, "skipped");
  EXPECT_EQ(r.events[4].arg, "finished");
}

TEST(ParseInputScript, EmptyScriptHasNoEvents) {
  const auto r = parseInputScript("# nothing to do\n\n   \n", "empty.txt");
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.events.empty());
}

TEST(ParseInputScript, BadLineNamesFileLineAndReason) {
  struct Case {
    const char* badLine;
    const char* reason;  // part of the message
  };
  // Event names and ad results are case-sensitive, and numbers are plain decimals: exponents, inf,
  // nan and a decimal comma are refused.
  const Case cases[] = {
      {"1.0 jump", "unknown event \"jump\""},
      {"1.0 TAP", "unknown event \"TAP\""},
      {"1.0", "missing event"},
      {"1.0 click", "object path"},
      {"1.0 click /A/B extra", "unexpected \"extra\""},
      {"1.0 tap now", "unexpected \"now\""},
      {"-1 tap", "negative time"},
      {"-0.5 down", "negative time"},
      {"abc tap", "bad time \"abc\""},
      {"1.2.3 tap", "bad time"},
      {"1e3 tap", "bad time"},
      {"inf tap", "bad time"},
      {"nan tap", "bad time"},
      {"1,5 tap", "bad time"},
      {". tap", "bad time"},
      {"tap", "bad time \"tap\""},
      {"1 move 10", "move <x> <y>: missing argument"},
      {"1 move 10 20 30", "unexpected \"30\""},
      {"1 move 1e3 20", "bad number \"1e3\""},
      {"1 move x 20", "bad number \"x\""},
      {"1 drag 0 0 10 10", "missing argument"},
      {"1 drag 0 0 10 10 -5", "bad number \"-5\""},
      {"1 ad", "missing argument"},
      {"1 ad maybe", "bad ad result \"maybe\""},
      {"1 ad Finished", "bad ad result"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.badLine);
    // The bad line comes third, after a valid event and a comment, hence the 3 expected below. The
    // valid lines around it must not survive as a partial script.
    const std::string text = std::string("0 space\n# comment\n") + c.badLine + "\n5 tap\n";
    const auto r = parseInputScript(text, "inputs/run.txt");
    // rfind with position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(r.error.rfind("inputs/run.txt:3: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    EXPECT_TRUE(r.events.empty());
  }
}

// Gives each test its own fixture object, whose directory is removed with it.
class LoadInputScript : public testing::Test {
 protected:
  LoadInputScript() : dir(bctest::testScratchDir("input_script")) {}
  ~LoadInputScript() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(LoadInputScript, ReadsAFile) {
  const fs::path file = dir / "clicks.txt";
  std::ofstream(file) << "0.5 click /Canvas/Home/ShopButton\n0.1 tap\n";
  const auto r = loadInputScript(file);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].kind, ScriptEventKind::Tap);
  EXPECT_EQ(r.events[1].arg, "/Canvas/Home/ShopButton");

  std::ofstream(file) << "0.5 wiggle\n";
  const auto bad = loadInputScript(file);
  EXPECT_EQ(bad.error.rfind(file.string() + ":1: ", 0), 0u) << bad.error;
}

TEST_F(LoadInputScript, UnreadableFileIsAnErrorNamingIt) {
  // The second path is the directory itself, which exists but cannot be read as a script. No line
  // is at fault, so the message goes straight from the path to the reason.
  for (const fs::path& p : {dir / "missing.txt", dir}) {
    const auto r = loadInputScript(p);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.rfind(p.string() + ": ", 0), 0u) << r.error;
    EXPECT_TRUE(r.events.empty());
  }
}

}  // namespace
}  // namespace bc
