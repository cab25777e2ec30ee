/*
 * Runs the polled HTTP client against a real loopback server, so status codes, size caps, picture
 * decoding, timeouts and cancellation are checked over actual sockets. Each test registers its
 * routes, asserts that the server is running, starts requests with get and then polls until they
 * are done. The get call hands back a shared HttpRequest that is not yet done; results and
 * callbacks are expected from poll, on the test's own thread. Handlers run on the server's
 * threads, so what they share with a test is constant, atomic or guarded by the gate's mutex.
 */
#include "platform/net/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/image/sample_pictures.h"
#include "platform/net/curl_calls.h"
#include "platform/net/http_detail.h"
#include "support/scratch.h"

namespace bc {
namespace {

using namespace std::chrono_literals;

// A cpp-httplib server on 127.0.0.1 at a free port, serving from its own thread. Routes that hold
// the reply wait on a gate that the destructor opens, so stopping never waits on them for long.
class LoopbackServer {
 public:
  // Routes are registered before the server listens, so no request can meet a half-filled table.
  // If binding fails no thread is started and running() stays false, which is why tests assert
  // running() before they build a URL.
  explicit LoopbackServer(const std::function<void(httplib::Server&, LoopbackServer&)>& routes) {
    // One second keeps an idle kept-alive connection from occupying a server worker for long when
    // the server is stopped.
    server_.set_keep_alive_timeout(1);
    routes(server_, *this);
    // Binding happens here rather than in the thread, so port_ is written before the thread exists
    // and url() needs no lock.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Listening starts at some later moment on the other thread. Waiting here lets a test send
    // requests as soon as the constructor returns, and the deadline keeps a failed start from
    // hanging the run.
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    // The gate opens before the join, because the join waits for handlers to return and one still
    // in holdReply would delay it by up to 10 s.
    openGate();
    if (thread_.joinable()) {
      while (!server_.is_running()) std::this_thread::sleep_for(1ms);  // stop() needs a listener
      server_.stop();
      thread_.join();
    }
  }

  bool running() const { return port_ > 0 && server_.is_running(); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Blocks a handler until the test ends (at most 10 s).
  void holdReply() {
    // The predicate covers both orders: a handler that arrives after the gate has opened returns
    // at once, and a spurious wake-up goes back to waiting.
    std::unique_lock lock(gateMutex_);
    gateOpen_.wait_for(lock, 10s, [&] { return gateIsOpen_; });
  }

 private:
  void openGate() {
    // The flag changes under the mutex so that a handler between testing it and going to sleep
    // cannot miss the notification.
    std::lock_guard lock(gateMutex_);
    gateIsOpen_ = true;
    gateOpen_.notify_all();
  }

  // The server thread and its handlers use this object's members, the gate included. The
  // destructor body joins the thread first, before any member is destroyed.
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex gateMutex_;
  std::condition_variable gateOpen_;
  bool gateIsOpen_ = false;
};

// Polls as a frame loop would until the request completes or 5 s pass; returns the polls made.
int pollUntilDone(Http& http, const HttpRequest& request) {
  // Running out of time is not reported here: the request is simply left not done, so callers
  // assert done() before they read the result.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int polls = 0;
  while (!request.done() && std::chrono::steady_clock::now() < deadline) {
    http.poll();
    ++polls;
    if (!request.done()) std::this_thread::sleep_for(1ms);
  }
  return polls;
}

// Waits on the client's count instead of on one request, so a request started by a callback during
// poll is waited for as well. Like pollUntilDone it gives up silently after 5 s.
void pollUntilIdle(Http& http) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (http.inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
    http.poll();
    std::this_thread::sleep_for(1ms);
  }
}

// Copies by range, so zero bytes inside a picture survive; building the string from a char pointer
// would stop at the first one.
std::string asText(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The encoder writes to a path, so the bytes take a detour through a scratch file. A failed write
// gives an empty vector, which the caller must check for.
std::vector<uint8_t> pngBytes(const Image& image) {
  const auto file = bctest::testScratchDir("http") / "picture.png";
  std::string error;
  std::vector<uint8_t> bytes;
  if (writePng(file, image, error)) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The stream above is closed at the end of its block, before the file is removed.
  std::filesystem::remove(file);
  return bytes;
}

TEST(Http, TextReplyCompletesExactlyOnceInsidePoll) {
  LoopbackServer server([](httplib::Server& s, LoopbackServer&) {
    s.Get("/notices", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"datas": []})", "application/json");
    });
  });
  ASSERT_TRUE(server.running());
  Http http;
  int calls = 0;
  std::string seenBody;
  // The callback already sees a finished request: done() is true and the body is in place when it
  // runs.
  auto request = http.get(server.url("/notices"), false, [&](const HttpRequest& r) {
    ++calls;
    EXPECT_TRUE(r.done());
    seenBody = r.result().body;
  });
  EXPECT_FALSE(request->done());
  EXPECT_EQ(http.inFlight(), 1u);

  pollUntilDone(http, *request);
  ASSERT_TRUE(request->done());
  EXPECT_EQ(request->result().error, "");
  EXPECT_EQ(request->result().status, 200);
  EXPECT_EQ(request->result().body, R"({"datas": []})");
  EXPECT_FALSE(request->image());
  EXPECT_EQ(seenBody, request->result().body);
  EXPECT_EQ(http.inFlight(), 0u);
  // Further polls after completion must not deliver the same request again.
  for (int i = 0; i < 5; ++i) http.poll();
  EXPECT_EQ(calls, 1);
}

TEST(Http, ConcurrentRequestsGetTheirOwnRepliesAndCallbacksMayChain) {
  LoopbackServer server([](httplib::Server& s, LoopbackServer&) {
    s.Get(R"(/echo/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("reply " + req.matches[1].str(), "text/plain");
    });
  });
  ASSERT_TRUE(server.running());
  Http http;
  std::vector<std::shared_ptr<HttpRequest>> requests;
  std::shared_ptr<HttpRequest> chained;
  // Six requests are in flight together, each asking for its own number, so a reply handed to the
  // wrong request shows up as a wrong body. The callback of number 2 calls get on the same client
  // from inside poll, which must tolerate its set of requests growing at that moment.
  for (int i = 0; i < 6; ++i)
    requests.push_back(
        http.get(server.url("/echo/" + std::to_string(i)), false, [&, i](const HttpRequest&) {
          if (i == 2) chained = http.get(server.url("/echo/chained"));
        }));
  pollUntilIdle(http);
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(requests[i]->done());
    EXPECT_EQ(requests[i]->result().body, "reply " + std::to_string(i));
  }
  ASSERT_TRUE(chained && chained->done());
  EXPECT_EQ(chained->result().body, "reply chained");
}

TEST(Http, ErrorStatusesCapsAndRedirects) {
  constexpr size_t kCap = 1000;
  // Atomic because the handler increments it on a server thread while the test reads it on its
  // own.
  std::atomic<int> targetHits = 0;
  LoopbackServer server([&](httplib::Server& s, LoopbackServer&) {
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/exact", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kCap, 'e'), "text/plain");
    });
    s.Get("/over", [&](const httplib::Request&, httplib::Response& res) {
      // One byte past the cap with its length announced, which together with /exact pins the
      // boundary: 1000 bytes pass and 1001 fail.
      res.set_content(std::string(kCap + 1, 'o'), "text/plain");
    });
    // No length announced: only counting the bytes as they arrive can catch this one.
    s.Get("/over-streamed", [](const httplib::Request&, httplib::Response& res) {
      // The provider is called repeatedly with the offset reached so far: ten chunks of 300 bytes
      // at offsets 0 to 2700, then done at 3000. The fourth chunk brings the total to 1200 and so
      // crosses the cap of 1000. Returning the result of write ends the reply early once the
      // client has hung up.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 3000) {
          sink.done();
          return true;
        }
        const std::string chunk(300, 's');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    s.Get("/moved",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
    s.Get("/target", [&](const httplib::Request&, httplib::Response& res) {
      ++targetHits;
      res.set_content("target", "text/plain");
    });
  });
  ASSERT_TRUE(server.running());

  struct Case {
    const char* path;
    const char* error;  // substring; "" for success
    long status;
    const char* body;  // nullptr: only checked to be within the cap
  };
  // An oversized reply keeps its status of 200 and fails through the error text alone. A redirect
  // counts as a success with status 302 and is left to the caller.
  const Case cases[] = {
      {"/missing", "HTTP 404", 404, "not here"},
      {"/broken", "HTTP 500", 500, ""},
      {"/exact", "", 200, nullptr},
      {"/over", "larger than the cap of 1000 bytes", 200, nullptr},
      {"/over-streamed", "larger than the cap of 1000 bytes", 200, nullptr},
      {"/moved", "", 302, nullptr},
  };
  // One client serves all the cases in turn, so a failed or aborted transfer must not spoil the
  // next one.
  Http http(Http::Limits{.maxBytes = kCap});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = http.get(server.url(c.path));
    pollUntilDone(http, *request);
    ASSERT_TRUE(request->done());
    const HttpResult& r = request->result();
    if (*c.error) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    } else {
      EXPECT_EQ(r.error, "");
    }
    EXPECT_EQ(r.status, c.status);
    // Checked for failures too: when a reply is cut off, what is kept of it still fits the cap.
    EXPECT_LE(r.body.size(), kCap);
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
    }
  }
  EXPECT_EQ(targetHits, 0) << "a redirect was followed";
}

TEST(Http, PicturesAreDecodedOrRefused) {
  const Image jpegSource = test::gradient(40, 24);
  const Image pngSource = test::gradient(13, 9);
  const std::vector<uint8_t> jpeg = test::encodeJpeg(jpegSource);
  const std::vector<uint8_t> png = pngBytes(pngSource);
  ASSERT_FALSE(jpeg.empty());
  ASSERT_FALSE(png.empty());

  struct Case {
    const char* name;
    std::vector<uint8_t> reply;
    int dimensionCap;
    const Image* expected;  // nullptr: must fail
    const char* error;
  };
  // In the third case the width of 40 is over the cap of 32 while the height of 24 is not, so one
  // side too large is enough to refuse a picture.
  const Case cases[] = {
      {"JPEG", jpeg, 4096, &jpegSource, ""},
      {"PNG", png, 4096, &pngSource, ""},
      {"JPEG wider than the cap", jpeg, 32, nullptr, "over the cap"},
      {"truncated JPEG", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), 4096,
       nullptr, "JPEG"},
      {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), 4096,
       nullptr, "PNG"},
      {"not a picture", {'<', 'h', 't', 'm', 'l', '>'}, 4096, nullptr, "neither PNG nor JPEG"},
  };
  LoopbackServer server([&](httplib::Server& s, LoopbackServer&) {
    s.Get(R"(/pic/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
      // Every case is served as image/jpeg, PNG and HTML included, so the client has to tell the
      // format from the bytes. The handler refers to cases, which is declared before the server
      // and therefore outlives it.
      res.set_content(asText(cases[std::stoul(req.matches[1].str())].reply), "image/jpeg");
    });
    s.Get("/gone.jpg", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  });
  ASSERT_TRUE(server.running());

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Http http(Http::Limits{.maxImageDimension = c.dimensionCap});
    auto request = http.get(server.url("/pic/" + std::to_string(i)), true);
    pollUntilDone(http, *request);
    ASSERT_TRUE(request->done());
    const HttpResult& r = request->result();
    // The transfer itself succeeded even where decoding is refused, so the status stays 200 and
    // the failure is in the error.
    EXPECT_EQ(r.status, 200);
    if (c.expected) {
      EXPECT_EQ(r.error, "");
      ASSERT_TRUE(request->image());
      EXPECT_EQ(request->image()->width, c.expected->width);
      EXPECT_EQ(request->image()->height, c.expected->height);
      // JPEG is lossy, so colours may differ by up to 8; PNG cases share the tolerance.
      EXPECT_LE(test::maxColourDifference(*request->image(), *c.expected), 8);
    } else {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_FALSE(request->image());
    }
  }

  Http http;
  auto gone = http.get(server.url("/gone.jpg"), true);
  auto plain = http.get(server.url("/pic/0"), false);
  pollUntilIdle(http);
  // A failed status wins over decoding: the error names the status and not an unreadable picture.
  EXPECT_EQ(gone->result().error, "HTTP 404");
  EXPECT_FALSE(gone->image());
  EXPECT_EQ(plain->result().error, "");
  EXPECT_FALSE(plain->image()) << "decoded without being asked";
  EXPECT_EQ(plain->result().body, asText(jpeg));
}

TEST(Http, SilentServerTimesOutWhilePollKeepsReturning) {
  LoopbackServer server([](httplib::Server& s, LoopbackServer& self) {
    s.Get("/silent", [&self](const httplib::Request&, httplib::Response&) { self.holdReply(); });
  });
  ASSERT_TRUE(server.running());
  // 300 ms lies well below the 5 s of pollUntilDone and the 10 s of holdReply, so the client's own
  // limit is what ends the wait.
  Http http(Http::Limits{.connectTimeoutMs = 300, .totalTimeoutMs = 300});
  auto request = http.get(server.url("/silent"));
  const int polls = pollUntilDone(http, *request);
  ASSERT_TRUE(request->done());
  EXPECT_NE(request->result().error.find("timed out"), std::string::npos)
      << request->result().error;
  EXPECT_EQ(request->result().status, 0);
  // Frames kept coming while the server said nothing: poll never sat on the request.
  EXPECT_GT(polls, 5);
}

TEST(Http, RefusedConnectionIsAnError) {
  std::string url;
  {
    // Borrows a port that was just in use and lets the server go at the end of the block, so the
    // connection below finds no listener there.
    LoopbackServer gone([](httplib::Server&, LoopbackServer&) {});
    ASSERT_TRUE(gone.running());
    url = gone.url("/notices");
  }
  Http http;
  auto request = http.get(url);
  pollUntilDone(http, *request);
  ASSERT_TRUE(request->done());
  // The missing first letter lets the check match both "Connect" and "connect".
  EXPECT_NE(request->result().error.find("onnect"), std::string::npos) << request->result().error;
  EXPECT_EQ(request->result().status, 0);
  EXPECT_EQ(request->result().body, "");
}

TEST(Http, UnfetchableUrlsFailOnTheNextPollNeverInsideGet) {
  // Schemes other than HTTP are refused before libcurl is needed: on the next poll. Malformed
  // HTTP URLs are curl's to refuse, once it is open (the first request of a process opens it).
  const struct {
    const char* url;
    bool refusedBeforeCurl;
  } cases[] = {{"", true},
               {"ftp://127.0.0.1/notices", true},
               {"file:///etc/hostname", true},
               {"gopher://127.0.0.1:1/", true},
               {"127.0.0.1/no-scheme", true},
               {"http://[::1", false},
               {"http://127.0.0.1:99999/", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Http http;
    int calls = 0;
    auto request = http.get(c.url, false, [&](const HttpRequest&) { ++calls; });
    EXPECT_FALSE(request->done());
    EXPECT_EQ(calls, 0);
    // A single poll must be enough for a refused scheme, whereas a URL that curl refuses may take
    // several.
    if (c.refusedBeforeCurl)
      http.poll();
    else
      pollUntilDone(http, *request);
    ASSERT_TRUE(request->done());
    EXPECT_FALSE(request->result().error.empty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(http.inFlight(), 0u);
  }
}

TEST(Http, DestroyingTheClientCancelsWhatIsInFlight) {
  LoopbackServer server([](httplib::Server& s, LoopbackServer& self) {
    s.Get("/silent", [&self](const httplib::Request&, httplib::Response&) { self.holdReply(); });
  });
  ASSERT_TRUE(server.running());
  int calls = 0;
  // The counter lives outside the client's block, so a callback run by the destructor would still
  // be counted and fail the last check.
  auto count = [&](const HttpRequest&) { ++calls; };
  std::shared_ptr<HttpRequest> waiting, refused, unpolled;
  {
    Http http;
    waiting = http.get(server.url("/silent"), false, count);
    refused = http.get("ftp://127.0.0.1/", false, count);
    // These polls finish the refused request and also give the waiting one a chance to get under
    // way, so the two left over are cancelled at different stages.
    for (int i = 0; i < 20 && !refused->done(); ++i) {
      http.poll();
      std::this_thread::sleep_for(1ms);
    }
    // Started after the last poll, so the destructor meets a request that no poll has seen.
    unpolled = http.get(server.url("/silent"), true, count);
    EXPECT_EQ(calls, 1);  // the refused one
    EXPECT_FALSE(waiting->done());
  }
  // The shared pointers keep the requests readable after the client is gone, and destruction must
  // leave them done with an error instead of pending.
  for (const auto& r : {waiting, unpolled}) {
    ASSERT_TRUE(r->done());
    EXPECT_NE(r->result().error.find("cancelled"), std::string::npos) << r->result().error;
    EXPECT_FALSE(r->image());
  }
  EXPECT_EQ(calls, 1) << "callbacks must not run from the destructor";
}

TEST(Http, MissingLibcurlFailsEveryRequestLikeAnUnreachableServer) {
  // The second argument replaces the way curl is opened. Returning null with the error filled in
  // stands for a machine without the library.
  Http http(Http::Limits{}, [](std::string& error) -> const http_detail::CurlCalls* {
    error = http_detail::curlOpenError({"libbeatcar-no-such-curl.so.4"});
    return nullptr;
  });
  int calls = 0;
  auto count = [&](const HttpRequest&) { ++calls; };
  auto text = http.get("http://127.0.0.1:1/notices", false, count);
  auto picture = http.get("http://127.0.0.1:1/banner.png", true, count);
  auto refused = http.get("ftp://127.0.0.1/", false, count);
  EXPECT_FALSE(text->done());
  // After this wait one poll is enough to complete all three requests.
  http.waitForReplies();
  http.poll();
  for (const auto& r : {text, picture}) {
    ASSERT_TRUE(r->done());
    EXPECT_NE(r->result().error.find("libcurl4"), std::string::npos) << r->result().error;
    EXPECT_NE(r->result().error.find("libbeatcar-no-such-curl.so.4"), std::string::npos)
        << r->result().error;
    EXPECT_EQ(r->result().status, 0);
    EXPECT_FALSE(r->image());
  }
  // The scheme is refused on its own grounds, so this request keeps its own error even though curl
  // is missing.
  EXPECT_EQ(refused->result().error, http_detail::refusedUrlError("ftp://127.0.0.1/"));
  EXPECT_EQ(calls, 3);
  // Known missing now: a later request fails on the next poll without another attempt.
  auto later = http.get("http://127.0.0.1:1/again");
  http.poll();
  ASSERT_TRUE(later->done());
  EXPECT_EQ(later->result().error, text->result().error);
  EXPECT_EQ(http.inFlight(), 0u);
}

}  // namespace
}  // namespace bc
