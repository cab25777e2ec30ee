// The servers the net suite talks to: the real notice server (nginx, started by the CTest fixture
// notice_server, its port in the run folder) and small cpp-httplib servers of the test's own on
// 127.0.0.1 for the faults nginx would not produce.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "daily/daily_home.h"

namespace dailytest {

// The port the fixture's nginx listens on, or 0 when the fixture did not run.
inline int noticeServerPort() {
  std::ifstream in(BC_NOTICE_RUN_DIR "/port");
  int port = 0;
  in >> port;
  return port;
}

// A loopback port with nothing listening: connections to it are refused.
inline int refusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// A cpp-httplib server on 127.0.0.1 at a free port (or a given one), serving from its own thread,
// that stands in for the notice server: each of the two paths has a handler, by default a good
// reply (an empty notice list; the staged activity picture), so a test breaks exactly the fetch it
// is about. A handler may hold its reply back until release() (or the server's end, at most 10 s
// later).
class FaultServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  static void emptyList(const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"datas": []})", "application/json; charset=utf-8");
  }
  static void stagedPicture(const httplib::Request&, httplib::Response& res) {
    res.set_content(readFile(BC_SERVER_WWW "/img/activity.jpg"), "image/jpeg");
  }

  // On `port` when given (0: a free one); port() is -1 when it cannot be bound.
  explicit FaultServer(Handler noticeList = emptyList, Handler picture = stagedPicture,
                       int port = 0)
      : noticeList_(std::move(noticeList)), picture_(std::move(picture)) {
    // One request per connection, so stopping never waits for a kept-alive one.
    server_.set_keep_alive_max_count(1);
    server_.Get("/pms2/mainAction.do", [this](const httplib::Request& req, httplib::Response& res) {
      ++noticeRequests_;
      noticeList_(req, res);
    });
    server_.Get("/img/activity.jpg", [this](const httplib::Request& req, httplib::Response& res) {
      ++pictureRequests_;
      picture_(req, res);
    });
    if (port > 0)
      port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
    else
      port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FaultServer() {
    release();
    if (thread_.joinable()) {
      while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      server_.stop();
      thread_.join();
    }
  }
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int port() const { return port_; }
  int noticeRequests() const { return noticeRequests_; }
  int pictureRequests() const { return pictureRequests_; }

  // Called inside a handler: waits until release().
  void hold() {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }

 private:
  Handler noticeList_, picture_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::atomic<int> noticeRequests_{0}, pictureRequests_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

}  // namespace dailytest
