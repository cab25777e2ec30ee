// A headless home scene holding the settings page, the award, notice and activity dialogs with the
// real home page controller and ads adapter (daily_home.json), driven by scripted clicks.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "daily/register_daily.h"
#include "home/MainPageController.h"
#include "platform/ads/scripted_ads.h"
#include "platform/config/config.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/test_world.h"

namespace dailytest {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Hands the next frame the clicks the test asked for.
class ClickInput : public bc::InputSource {
 public:
  void sample(bc::InputState& s, double) override {
    s.clicks = std::move(next);
    next.clear();
  }
  std::vector<std::string> next;
};

class DailyHome : public ::testing::Test {
 protected:
  DailyHome() {
    bc::registerUiComponents(t.registry);
    registerHomeComponents(t.registry);
    registerDailyComponents(t.registry);
    t.services.ads = &ads;
    t.services.config = &config;
    t.emptyWorld();
    t.engine->addSystem(&ui);
    t.engine->setInputSource(&input);
  }

  // The notice fetches go through an Http of the test's own, with the limits the test needs.
  void useHttp(bc::Http::Limits limits = {}) {
    http = std::make_unique<bc::Http>(limits);
    t.services.http = http.get();
  }
  void useNoticePort(int port) { config.noticePort = port; }

  void setDate(const std::string& when) { t.clock.setStart(*bc::parseDateTime(when)); }
  // A fresh home scene: every controller is created anew, as when the player comes home.
  void openHome() { t.load(readFile(BC_DAILY_TEST_DIR "/daily_home.json"), "daily_home.json"); }
  void click(const std::string& path) {
    input.next.push_back(path);
    t.frames(1);
  }
  void seconds(double s) { t.frames(static_cast<int>(s / t.dt + 0.5)); }

  // Runs frames until `done` holds or 5 s of wall time pass; replies arrive in real time.
  bool framesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      t.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool active(const std::string& path) { return t.obj(path).activeInHierarchy(); }
  std::string text(const std::string& path) { return t.obj(path).get<bc::Text>()->text; }
  int pref(const char* key) { return t.prefs.getInt(key, 0); }
  int netErrorLines() const {
    int n = 0;
    for (const auto& e : t.log.entries())
      if (e.text.rfind("-----------NetManager:", 0) == 0) ++n;
    return n;
  }
  std::string lastNetError() const {
    for (auto it = t.log.entries().rbegin(); it != t.log.entries().rend(); ++it)
      if (it->text.rfind("-----------NetManager:", 0) == 0) return it->text;
    return {};
  }

  // The ui system outlives the engine, which tells it when its world goes.
  bc::UiSystem ui;
  ClickInput input;
  bc::ScriptedAds ads;
  bc::Config config;
  std::unique_ptr<bc::Http> http;
  bctest::TestEngine t;
};

}  // namespace dailytest
