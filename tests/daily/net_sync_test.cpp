// --net-sync: a headless run's simulated frames wait for the HTTP replies in flight, so a slow
// notice server changes nothing but the wall time; without it frames never wait.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "daily/notice_servers.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using dailytest::FaultServer;

// The seconds of the first log line about an unusable notice list, or -1.
double unusableListAt(const nlohmann::json& report) {
  for (const auto& e : report.at("log"))
    if (e.at("text").get<std::string>().find("unusable notice list") != std::string::npos)
      return e.at("seconds").get<double>();
  return -1;
}

TEST(NetSync, FramesWaitForASlowReplyOnlyWhenAsked) {
  // Slow, and not a notice list: its arrival shows in the log.
  FaultServer server([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    res.set_content("<html>系统维护</html>", "text/html");
  });
  ASSERT_GT(server.port(), 0);
  const fs::path work = bctest::testScratchDir("net_sync");
  std::ofstream(work / "beatcar.toml") << "[notice]\nport = " << server.port() << "\n";

  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "--net-sync" : "no sync");
    const fs::path data = work / (sync ? "sync" : "plain"), report = data / "report.json";
    const std::string cmd = std::string("'") + BC_BEATCAR + "' --headless --scene MainPage" +
                            " --frames 10 --date 2026-05-01 --config '" +
                            (work / "beatcar.toml").string() + "' --data-dir '" + data.string() +
                            "' --report '" + report.string() + "'" + (sync ? " --net-sync" : "") +
                            " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in);
    const double at = unusableListAt(r);
    if (sync) {
      // Asked in the first frame, answered in the second, whatever the server's delay.
      EXPECT_GE(at, 0);
      EXPECT_LE(at, 2.5 / 60);
    } else {
      EXPECT_EQ(at, -1) << "10 frames take far less than the server's 0.7 s";
    }
  }
}

}  // namespace
