/*
 * Writes small TOML files to a scratch folder, loads them into a Config and checks either the
 * resulting fields or the error text. A load overlays the file's keys on what the Config already
 * holds, and a failed one has to leave it as it was. The last test needs no file: it fills in host
 * and port directly and checks which URLs noticeUrl() builds or refuses.
 */
#include "platform/config/config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

struct ConfigTest : ::testing::Test {
  // One folder per test: CTest runs the cases of this suite in parallel processes.
  fs::path dir = bctest::testScratchDir("config");
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. Writing the same name again replaces the earlier file, which lets
  // a loop of cases share the default one.
  fs::path write(const std::string& text, const std::string& name = "beatcar.toml") {
    std::ofstream(dir / name) << text;
    return dir / name;
  }
};

TEST_F(ConfigTest, FileValuesOverrideTheDefaultsKeyByKey) {
  bc::Config cfg;
  std::string error;
  ASSERT_TRUE(bc::loadConfig(write(R"(
[notice]
host = "notices.beatcar.test"
port = 8080
[ads]
game_id = "bc-42"
test_mode = true
[about]
title = "Beatcar"
team = "某团队"
support = "help@example.invalid"
)"),
                             cfg, error))
      << error;
  EXPECT_EQ(cfg.noticeHost, "notices.beatcar.test");
  EXPECT_EQ(cfg.noticePort, 8080);
  EXPECT_EQ(cfg.adsGameId, "bc-42");
  EXPECT_TRUE(cfg.adsTestMode);
  EXPECT_EQ(cfg.aboutTitle, "Beatcar");
  EXPECT_EQ(cfg.aboutTeam, "某团队");
  EXPECT_EQ(cfg.aboutSupport, "help@example.invalid");

  // Keys a file leaves out keep what they had; dotted keys are the same tables.
  bc::Config partial;
  ASSERT_TRUE(bc::loadConfig(write("notice.port = 9000\n", "partial.toml"), partial, error))
      << error;
  EXPECT_EQ(partial.noticePort, 9000);
  // Compared with a fresh Config and not with literals, so this check survives a change of the
  // defaults; the empty file below pins two of them by value.
  EXPECT_EQ(partial.noticeHost, bc::Config{}.noticeHost);
  EXPECT_EQ(partial.aboutTitle, bc::Config{}.aboutTitle);

  bc::Config empty;
  ASSERT_TRUE(bc::loadConfig(write("", "empty.toml"), empty, error)) << error;
  EXPECT_EQ(empty.noticePort, 18480);
  EXPECT_EQ(empty.noticeHost, "127.0.0.1");
}

TEST_F(ConfigTest, BadFilesAreErrorsNamingLineAndKeyAndChangeNothing) {
  // Lines count from 1 and blank ones count too, hence the 3 for the host below an empty line. An
  // unknown table is reported at its header, not at the first key inside it. Where only "2:" is
  // given, the wording after it is left open.
  struct Case {
    const char* text;
    const char* message;  // after "<file>:"
  } cases[] = {
      {"[notice]\nprot = 1\n", "2: unknown key 'notice.prot'"},
      {"[sound]\nvolume = 1\n", "1: unknown key 'sound'"},
      {"host = \"a\"\n", "1: unknown key 'host'"},
      {"notice = 5\n", "1: notice: expected a table"},
      {"[notice.extra]\nx = 1\n", "1: unknown key 'notice.extra'"},
      {"[notice]\nport = \"18480\"\n", "2: notice.port: expected an integer"},
      {"[notice]\nport = 18480.0\n", "2: notice.port: expected an integer"},
      {"[notice]\nport = 99999999999\n", "2: notice.port: integer out of range"},
      {"[notice]\nhost = 127\n", "2: notice.host: expected a text"},
      {"[ads]\ntest_mode = \"yes\"\n", "2: ads.test_mode: expected true or false"},
      {"[about]\nteam = [\"a\"]\n", "2: about.team: expected a text"},
      {"[notice]\nport = 0\n", "2: notice.port: a port is 1 to 65535"},
      {"[notice]\nport = 65536\n", "2: notice.port: a port is 1 to 65535"},
      {"[notice]\n\nhost = \"evil.test/x?\"\n", "3: notice.host: a host name holds only"},
      {"[notice]\nhost = \"user@evil.test\"\n", "2: notice.host: a host name holds only"},
      {"[notice]\nhost = \"\"\n", "2: notice.host: expected a host name"},
      {"[about]\ntitle = \"unterminated\n", "2:"},
      {"[ads]\n[ads]\n", "2:"},
  };
  for (const auto& c : cases) {
    const fs::path file = write(c.text);
    bc::Config cfg;
    // Neither the default port nor one that a case writes, so finding it afterwards shows that the
    // load stored no port and did not reset the Config.
    cfg.noticePort = 1234;
    std::string error;
    EXPECT_FALSE(bc::loadConfig(file, cfg, error)) << c.text;
    const std::string prefix = file.string() + ":" + c.message;
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << "got: " << error;
    EXPECT_EQ(cfg.noticePort, 1234) << "a failed load changes nothing: " << c.text;
  }
}

TEST_F(ConfigTest, MissingFileIsAnError) {
  bc::Config cfg;
  std::string error;
  EXPECT_FALSE(bc::loadConfig(dir / "nowhere.toml", cfg, error));
  EXPECT_NE(error.find("nowhere.toml"), std::string::npos) << error;
  // The path exists here but is a directory, so a check for existence alone would not be enough to
  // refuse it.
  EXPECT_FALSE(bc::loadConfig(dir, cfg, error)) << "a folder is not a configuration file";
}

TEST(NoticeUrl, BuildsLoopbackUrlsAndRefusesWhatCouldRedirectTheFetch) {
  struct Case {
    const char* host;
    int port;
    const char* path;
    const char* url;  // empty: refused
  } cases[] = {
      {"127.0.0.1", 18480, "/img/activity.jpg", "http://127.0.0.1:18480/img/activity.jpg"},
      {"notices.beatcar.test", 80, "/pms2/mainAction.do?method=gameRequest",
       "http://notices.beatcar.test:80/pms2/mainAction.do?method=gameRequest"},
      {"localhost", 65535, "/", "http://localhost:65535/"},
      {"evil.test/", 80, "/x", ""},
      {"a@b", 80, "/x", ""},
      {"host:81", 80, "/x", ""},
      {"", 80, "/x", ""},
      {"127.0.0.1", 0, "/x", ""},
      {"127.0.0.1", 65536, "/x", ""},
      {"127.0.0.1", -80, "/x", ""},
      {"127.0.0.1", 80, "@evil.test/x", ""},
      {"127.0.0.1", 80, "", ""},
  };
  for (const auto& c : cases) {
    bc::Config cfg;
    // Set directly, without loadConfig(), so the checks made while loading a file play no part and
    // noticeUrl() has to refuse bad values by itself.
    cfg.noticeHost = c.host;
    cfg.noticePort = c.port;
    std::string error;
    EXPECT_EQ(bc::noticeUrl(cfg, c.path, &error), c.url) << c.host << " " << c.port << c.path;
    // The error must be filled exactly when the URL is refused. It is declared inside the loop, so
    // no text carries over from an earlier case.
    EXPECT_EQ(error.empty(), *c.url != '\0') << error;
  }
}

}  // namespace
