// BM_HomeWorstFrameUnderNetworkFaults: the home scene fetches its notices and activity picture
// from a notice server on 127.0.0.1 of the benchmark's own. For each way the server can misbehave
// (a reply held back 3 s, a reply that trickles in a byte every 20 ms, a flood of 10,000 notices)
// the home scene runs 4 s of frames paced at 60 fps, and the counters give the worst frame's time
// in ms and its ratio to the worst frame with a well-behaved server, all in one run.
//   build/bench/network_fault_bench --benchmark_filter=NetworkFaults
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "app/headless_services.h"
#include "platform/ads/scripted_ads.h"
#include "platform/config/config.h"
#include "platform/net/http.h"
#include "platform/ui/ui_system.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Fault { None, Stall, Trickle, Flood };

std::string noticeList(int count) {
  std::string body = R"({"datas": [)";
  for (int i = 0; i < count; ++i) {
    if (i) body += ",";
    body += R"({"title": "公告)" + std::to_string(i) + R"(", "content": "新关卡", "time": "2026"})";
  }
  return body + "]}";
}

// The notice server with one fault, on a free loopback port, serving from its own thread.
class FaultServer {
 public:
  explicit FaultServer(Fault fault) {
    server_.Get(".*", [fault](const httplib::Request&, httplib::Response& res) {
      const std::string body = noticeList(fault == Fault::Flood ? 10000 : 2);
      if (fault == Fault::Stall) std::this_thread::sleep_for(std::chrono::seconds(3));
      if (fault == Fault::Trickle) {
        res.set_chunked_content_provider(
            "application/json", [body](size_t offset, httplib::DataSink& sink) {
              if (offset >= body.size()) {
                sink.done();
                return true;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              return sink.write(body.data() + offset, 1);
            });
        return;
      }
      res.set_content(body, "application/json; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FaultServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// The home scene with the services a headless run gives it. The headless ones come last, so
// the engine and its world go before the services they use.
struct Home {
  bc::Config config;
  bc::Http http;
  bc::ScriptedAds ads;
  bc::UiSystem ui;
  beatcar::HeadlessServices h{{BC_ASSET_DIR, BC_GENERATED_DIR}};

  explicit Home(int port) {
    h.addShippedGame(BC_ASSET_DIR, BC_GENERATED_DIR);
    config.noticePort = port;
    h.services.config = &config;
    h.services.http = &http;
    h.services.ads = &ads;
    bc::Engine& engine = h.startEngine();
    engine.addSystem(&ui);
    std::string error;
    if (!engine.openScene("MainPage", error)) h.log.error(error);
  }

  // The worst frame of `seconds` of frames paced at 60 fps, in ms.
  double worstFrameMs(double seconds) {
    double worst = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto next = Clock::now();
    while (Clock::now() < end) {
      const auto start = Clock::now();
      h.engine->frame(1.0 / 60);
      worst =
          std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    return worst;
  }
};

double worstUnder(Fault fault) {
  FaultServer server(fault);
  Home home(server.port());
  return home.worstFrameMs(4.0);
}

void BM_HomeWorstFrameUnderNetworkFaults(benchmark::State& state) {
  for (auto _ : state) {
    const double none = worstUnder(Fault::None);
    const double stall = worstUnder(Fault::Stall);
    const double trickle = worstUnder(Fault::Trickle);
    const double flood = worstUnder(Fault::Flood);
    state.counters["none_ms"] = none;
    state.counters["stall_ms"] = stall;
    state.counters["trickle_ms"] = trickle;
    state.counters["flood_ms"] = flood;
    state.counters["stall_x"] = stall / none;
    state.counters["trickle_x"] = trickle / none;
    state.counters["flood_x"] = flood / none;
  }
}
BENCHMARK(BM_HomeWorstFrameUnderNetworkFaults)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
