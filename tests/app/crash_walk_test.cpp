// Kills at every store write of a scripted road, and at random moments: the store always opens,
// every value in it is valid, nothing committed is lost and no award is paid twice.
//
// The road: from a fresh data folder the home scene seeds the store, the autoplayer plays stage 1
// (first-clear award, record, special mode opened) and goes home; the next day the daily award,
// the activity reward and a car purchase. beatcar_crashpoints stops itself after the N-th write
// event and leaves what another process would have read at that moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/StageRecords.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kDayTwoInput =
    "0.5 click /Canvas/HomePage/ItemsObj/AwardButton\n"
    "1.0 click /Canvas/AwardPage/Panel/Close\n"
    "1.5 click /Canvas/HomePage/ItemsObj/ActivityButton\n"
    "2.0 click /Canvas/ActivityPage/Panel/Get\n"
    "5.0 click /Canvas/TabBar/Tabs/ShopTab\n"
    "5.5 click /Canvas/ShopPage/ShopScrollView/Viewport/Content/Car1/Status/PricePanel\n"
    "6.0 click /Canvas/HintPage/Panel/MainButton\n";

struct Leg {
  std::string args;
};

std::vector<Leg> road(const fs::path& work) {
  return {
      {"--scene MainPage --autoplay --seconds 100 --date 2026-05-01"},
      {"--scene MainPage --seconds 8 --date 2026-05-02 --input '" + (work / "day2.txt").string() +
       "'"},
  };
}

// Runs one leg; returns the wait status.
int runLeg(const fs::path& work, const Leg& leg, const std::string& env) {
  const std::string cmd = env + " '" BC_CRASHPOINTS "' --headless --data-dir '" +
                          (work / "data").string() + "' " + leg.args + " > '" +
                          (work / "out.txt").string() + "' 2>&1";
  return std::system(cmd.c_str());
}

fs::path freshWork(const std::string& name) {
  const fs::path work =
      fs::path(::testing::TempDir()) / ("crash_walk-" + std::to_string(::getpid())) / name;
  fs::remove_all(work);
  fs::create_directories(work / "data");
  std::ofstream(work / "day2.txt") << kDayTwoInput;
  return work;
}

// The store as the game will read it next: opened as the game opens it, every row.
struct Opened {
  Json rows = Json::object();
  std::vector<std::string> errors;
  bool persistent = false;
};

Opened openStore(const fs::path& work) {
  Opened o;
  bc::Log log;
  log.setEchoToStderr(false);
  auto prefs = bc::SqlitePrefs::open(work / "data" / "prefs.db", log);
  o.persistent = prefs->persistent();
  for (const auto& e : prefs->all()) o.rows[e.key] = e.isInt ? Json(e.intValue) : Json(e.text);
  for (const auto& e : log.entries())
    if (e.level == bc::LogLevel::Error) o.errors.push_back(e.text);
  return o;
}

// Every value of the road's keys is of its kind and within its range.
std::vector<std::string> invalidValues(const Json& rows) {
  std::vector<std::string> bad;
  for (const auto& [key, value] : rows.items()) {
    const bool record = (key.rfind("Stage", 0) == 0 && key != "StageDataFlg0");
    const bool text = record || key.find("Date") != std::string::npos;
    if (text != value.is_string()) {
      bad.push_back(key + " has the wrong kind");
      continue;
    }
    if (record) {
      const auto r = parseStageRecord(value.get<std::string>());
      if (!r || r->clamped) bad.push_back(key + " = " + value.get<std::string>());
    } else if (!text && value.get<long long>() < 0) {
      bad.push_back(key + " is negative");
    } else if (key.find("Flg") != std::string::npos && value != 1) {
      bad.push_back(key + " is not 1");
    }
  }
  return bad;
}

int diamonds(const Json& rows) {
  return rows.contains("MainZuanshi") ? rows["MainZuanshi"].get<int>() : 0;
}

// Runs `jobs` on a few threads: each case is a handful of processes.
void inParallel(int count, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  const int threads = std::min(6, count);
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i; (i = next++) < count;) job(i);
    });
  for (auto& w : workers) w.join();
}

TEST(CrashPoints, AKillAtEveryWriteOfTheRoadLosesNothingAndPaysNothingTwice) {
  // The whole road once, counting the write events of each leg.
  const fs::path reference = freshWork("reference");
  std::vector<int> events;
  for (const Leg& leg : road(reference)) {
    const fs::path count = reference / "count.txt";
    fs::remove(count);
    ASSERT_EQ(runLeg(reference, leg, "BC_CRASH_COUNT='" + count.string() + "'"), 0)
        << readText(reference / "out.txt");
    events.push_back(std::stoi(readText(count)));
  }
  const Opened done = openStore(reference);
  ASSERT_TRUE(done.errors.empty()) << done.errors.front();
  // The road pays the first clear (50), the activity (100) and buys car 1 (100).
  ASSERT_EQ(diamonds(done.rows), 50);
  ASSERT_EQ(done.rows.value("ShopItem1", 0), 1);

  struct Point {
    size_t leg;
    int at;
  };
  std::vector<Point> points;
  for (size_t leg = 0; leg < events.size(); ++leg)
    for (int at = 1; at <= events[leg]; ++at) points.push_back({leg, at});

  std::mutex m;
  std::vector<std::string> failures;
  int lost = 0, doublePaid = 0;
  inParallel(static_cast<int>(points.size()), [&](int i) {
    const Point p = points[static_cast<size_t>(i)];
    const std::string name = "leg" + std::to_string(p.leg) + "-write" + std::to_string(p.at);
    const fs::path work = freshWork(name);
    const auto legs = road(work);
    std::vector<std::string> wrong;
    for (size_t l = 0; l < p.leg; ++l)
      if (runLeg(work, legs[l], "") != 0) wrong.push_back("leg " + std::to_string(l) + " failed");
    const fs::path dump = work / "committed.json";
    const int status =
        runLeg(work, legs[p.leg],
               "BC_CRASH_AT=" + std::to_string(p.at) + " BC_CRASH_DUMP='" + dump.string() + "'");
    // The shell around the game reports the kill as 128 + SIGKILL.
    const bool killed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                        (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
    if (!killed) wrong.push_back("not killed at the write");

    const Opened after = openStore(work);
    const Json committed = Json::parse(readText(dump), nullptr, false);
    bool isLost = false;
    if (!after.persistent || !after.errors.empty())
      wrong.push_back("store does not open clean: " +
                      (after.errors.empty() ? std::string("in memory") : after.errors.front()));
    if (committed.is_discarded() || committed != after.rows) {
      isLost = true;
      wrong.push_back("the store differs from what was committed at the kill");
    }
    for (const std::string& v : invalidValues(after.rows)) wrong.push_back(v);

    // The player starts again and plays the road from the leg that was cut short.
    for (size_t l = p.leg; l < legs.size(); ++l)
      if (runLeg(work, legs[l], "") != 0) wrong.push_back("replay of leg " + std::to_string(l));
    const Opened replayed = openStore(work);
    const bool paidTwice = diamonds(replayed.rows) > diamonds(done.rows);
    if (diamonds(replayed.rows) != diamonds(done.rows))
      wrong.push_back("diamonds after the replay: " + std::to_string(diamonds(replayed.rows)));
    if (replayed.rows.value("ShopItem1", 0) != 1) wrong.push_back("the car purchase is lost");
    if (replayed.rows.value("Stage1", "") != "1#3#100") wrong.push_back("the stage record is lost");

    std::lock_guard<std::mutex> lock(m);
    lost += isLost;
    doublePaid += paidTwice;
    for (const std::string& w : wrong) failures.push_back(name + ": " + w);
    if (wrong.empty()) fs::remove_all(work);
  });
  RecordProperty("write_points", static_cast<int>(points.size()));
  RecordProperty("lost", lost);
  RecordProperty("double_paid", doublePaid);
  std::printf("crash points: %zu writes walked, %d lost, %d paid twice\n", points.size(), lost,
              doublePaid);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

// SIGKILL at random moments of the first leg, again and again on the same store: it always opens
// clean, and the first-clear award is there exactly when the record says the stage was finished.
TEST(CrashPoints, RandomKillsNeverDamageTheStoreNorPayTwice) {
  constexpr int kStores = 4, kKillsPerStore = 25;
  std::mutex m;
  std::vector<std::string> failures;
  inParallel(kStores, [&](int s) {
    const fs::path work = freshWork("random" + std::to_string(s));
    const Leg leg = road(work)[0];
    std::mt19937 rng(1234u + static_cast<unsigned>(s));
    std::uniform_int_distribution<int> delayMs(0, 1800);
    std::vector<std::string> wrong;
    // Built before the fork: the child of a threaded process only execs.
    const std::string cmd = "exec '" BC_BEATCAR "' --headless --data-dir '" +
                            (work / "data").string() + "' " + leg.args + " > '" +
                            (work / "out.txt").string() + "' 2>&1";
    for (int k = 0; k < kKillsPerStore; ++k) {
      const pid_t pid = fork();
      if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      usleep(static_cast<useconds_t>(delayMs(rng)) * 1000);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      const Opened after = openStore(work);
      const std::string kill = "kill " + std::to_string(k) + ": ";
      if (!after.persistent || !after.errors.empty()) wrong.push_back(kill + "store not clean");
      for (const std::string& v : invalidValues(after.rows)) wrong.push_back(kill + v);
      const auto record = parseStageRecord(after.rows.value("Stage1", ""));
      const bool finished = record && record->status == 1;
      if (diamonds(after.rows) != (finished ? 50 : 0))
        wrong.push_back(kill + "diamonds " + std::to_string(diamonds(after.rows)) +
                        (finished ? " with" : " without") + " the first clear");
    }
    std::lock_guard<std::mutex> lock(m);
    failures.insert(failures.end(), wrong.begin(), wrong.end());
    if (wrong.empty()) fs::remove_all(work);
  });
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
