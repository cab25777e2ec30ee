// HTTP GET without blocking the frame: libcurl's multi interface, driven by poll() once a frame.
//
//   auto notices = http.get(url);                 // starts at once, never completes inside get()
//   co_await waitUntil(*notices);                 // or test notices->done() each frame
//   if (!notices->result().error.empty()) log.error(notices->result().error);
//
// Each request completes exactly once, inside poll() on the calling (main) thread: done() turns
// true, then onDone runs. result().error is empty on success; otherwise it is one line:
//   - curl's own message for transport faults (refused, timed out, bad URL, TLS ...);
//   - "HTTP <status>" for a status of 400 or more (status and body are still filled in);
//   - a reply bigger than Limits::maxBytes is abandoned at the cap and is an error;
//   - with decodeAsImage, a body that is not a PNG / JPEG within maxImageDimension is an error.
// On transport faults the body is empty. image() holds the decoded picture of a successful picture
// request; decoding runs on a worker thread so a large picture never stalls a frame.
//
// Only http:// and https:// URLs are fetched; redirects are returned as they are (status 3xx, not
// an error) and never followed. Loopback hosts bypass any proxy configured in the environment.
// Timeouts: connectTimeoutMs for the connection, totalTimeoutMs for the whole request (0: none).
//
// libcurl is opened at the first request, on a thread of its own (it is not linked: see
// curl_calls.h); requests wait for it in flight. When it cannot be opened, every request fails
// with the reason, as it would with a server out of reach.
//
// Destroying Http cancels what is still in flight: those requests become done with an error, and
// their onDone is not called (the objects it would touch may be gone already). onDone must not
// throw; it may start new requests. Not thread-safe: use one Http from one thread.
// Depends on: platform/image, libcurl (opened at run time).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/image/image.h"

namespace bc {

struct HttpResult {
  std::string error;  // empty on success
  long status = 0;    // HTTP status, 0 when no reply arrived
  std::string body;
};

class Http;

namespace http_detail {
struct CurlCalls;
}

// The shared state of one request: the caller and Http both hold it.
class HttpRequest {
 public:
  class Key {  // only Http makes requests
    friend class Http;
    Key() = default;
  };
  HttpRequest(Key, std::string url) : url_(std::move(url)) {}

  bool done() const { return done_; }
  const HttpResult& result() const { return result_; }
  const std::optional<Image>& image() const { return image_; }
  const std::string& url() const { return url_; }

 private:
  friend class Http;

  std::string url_;
  bool done_ = false;
  HttpResult result_;
  std::optional<Image> image_;
};

class Http {
 public:
  struct Limits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    size_t maxBytes = 8 << 20;
    int maxImageDimension = 4096;
  };

  // Opens libcurl: the table of its calls, or nullptr with the reason. Blocking, thread-safe.
  using CurlOpener = const http_detail::CurlCalls* (*)(std::string& error);

  Http();  // default Limits (a default argument cannot name them inside the class)
  explicit Http(Limits limits);
  Http(Limits limits, CurlOpener openCurl);  // another way to open libcurl (tests: a missing one)
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Simulated-clock runs: a poll waits for libcurl's opening when requests wait for it, so the
  // replies land in the frames they did with the library linked, whatever the loader's speed.
  void setWaitForLibrary(bool wait);

  std::shared_ptr<HttpRequest> get(std::string url, bool decodeAsImage = false,
                                   std::function<void(const HttpRequest&)> onDone = {});
  // Advances every transfer and completes the finished ones. Never waits.
  void poll();
  // Blocks until every request in flight has its reply, its error or its timeout; the next poll()
  // completes them. For simulated-clock runs whose outcome must not depend on network speed.
  void waitForReplies();
  size_t inFlight() const;

 private:
  struct Impl;
  static void complete(HttpRequest& request, HttpResult result, std::optional<Image> image);

  std::unique_ptr<Impl> impl_;
};

}  // namespace bc
