#include "platform/net/http.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/net/curl_calls.h"
#include "platform/net/http_detail.h"

namespace bc {

using http_detail::CurlCalls;
using http_detail::isHttpUrl;
using http_detail::kCancelled;
using http_detail::refusedUrlError;

namespace {

struct Decoded {
  std::string body;
  std::optional<Image> image;
  std::string error;
};

// Works only on its own copy of the data, so it can run on another thread without touching the
// Transfer. The body may be moved out only after decoding, because `bytes` points into it.
Decoded decodeBody(std::string body, int maxDimension) {
  Decoded out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  out.image = decodeImage(std::span(bytes, body.size()), out.error, maxDimension);
  out.body = std::move(body);
  return out;
}

}  // namespace

struct Http::Impl {
  // Opening: waits for libcurl, opened on a thread of its own at the first request.
  enum class Stage { Opening, Refused, Transferring, Decoding, Finished };

  // curl keeps raw pointers to this object and its error buffer, so its address must not change.
  // Holding it by unique_ptr lets the vector grow and shift freely.
  struct Transfer {
    std::shared_ptr<HttpRequest> request;
    std::function<void(const HttpRequest&)> onDone;
    bool decodeAsImage = false;
    Stage stage = Stage::Transferring;
    CURL* easy = nullptr;
    size_t maxBytes = 0;
    bool overCap = false;
    bool outOfMemory = false;
    char curlError[CURL_ERROR_SIZE] = {};
    std::string body;
    HttpResult result;
    std::optional<Image> image;
    std::future<Decoded> decoding;
  };

  struct Library {
    const CurlCalls* calls = nullptr;
    std::string error;
  };

  Impl(Limits l, CurlOpener opener) : limits(l), openCurl(opener) {}

  // Runs on curl's side of the transfer: must not throw.
  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Subtracting avoids overflow in a sum, and cannot wrap because the body never exceeds the
    // cap. With a cap of 100 and 90 bytes held, a chunk of 11 is rejected.
    if (n > t->maxBytes - t->body.size()) {
      t->overCap = true;
      return 0;  // a short count makes curl abort with a write error
    }
    try {
      t->body.append(data, n);
    } catch (...) {
      t->outOfMemory = true;
      return 0;
    }
    return n;
  }

  // Sets up the easy handle; on failure returns the reason and leaves nothing attached to multi.
  std::string start(Transfer& t, const std::string& url) {
    t.easy = curl->easyInit();
    if (!t.easy) return "cannot create a transfer";
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
      if (rc == CURLE_OK) rc = curl->easySetopt(t.easy, option, value);
    };
    set(CURLOPT_ERRORBUFFER, t.curlError);
    set(CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0 replaced the protocol bitmasks by lists
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    set(CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);  // timeouts must not raise SIGALRM in a game process
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    set(CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // Refuses early when the server announces a larger reply; onWrite catches the rest.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    set(CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    if (rc != CURLE_OK) return curl->easyStrerror(rc);
    if (const CURLMcode mc = curl->multiAddHandle(multi, t.easy); mc != CURLM_OK)
      return curl->multiStrerror(mc);
    return {};
  }

  void detach(Transfer& t) {
    if (!t.easy) return;
    if (t.stage == Stage::Transferring) curl->multiRemoveHandle(multi, t.easy);
    curl->easyCleanup(t.easy);
    t.easy = nullptr;
  }

  // The transfer part is over: turn curl's outcome into a result, then decode if asked.
  void finishTransfer(Transfer& t, CURLcode code) {
    long status = 0;
    curl->easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    detach(t);
    t.result.status = status;
    if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      t.result.error =
          "reply is larger than the cap of " + std::to_string(limits.maxBytes) + " bytes";
    } else if (t.outOfMemory) {
      t.result.error = "out of memory while receiving the reply";
    } else if (code != CURLE_OK) {
      t.result.error = t.curlError[0] ? std::string(t.curlError) : curl->easyStrerror(code);
    } else if (status >= 400) {
      t.result.error = "HTTP " + std::to_string(status);
    }
    if (!t.result.error.empty() && code != CURLE_OK) {
      t.body.clear();  // a cut-off reply is no reply
      t.body.shrink_to_fit();
    }
    if (!t.result.error.empty() || !t.decodeAsImage) {
      t.result.body = std::move(t.body);
      t.stage = Stage::Finished;
      return;
    }
    t.stage = Stage::Decoding;
    try {
      t.decoding =
          std::async(std::launch::async, decodeBody, std::move(t.body), limits.maxImageDimension);
    } catch (const std::system_error&) {
      // No thread to spare: decode here rather than fail the request.
      std::promise<Decoded> now;
      now.set_value(decodeBody(std::move(t.body), limits.maxImageDimension));
      t.decoding = now.get_future();
    }
  }

  void finishDecoding(Transfer& t) {
    // get() would block on an unfinished decode, so poll() checks for readiness first. If decoding
    // fails, the raw body is still delivered beside the error.
    Decoded decoded = t.decoding.get();
    t.result.body = std::move(decoded.body);
    if (decoded.image)
      t.image = std::move(decoded.image);
    else
      t.result.error = std::move(decoded.error);
    t.stage = Stage::Finished;
  }

  // Starts opening libcurl on a thread of its own, unless it is open (or known missing) already.
  void openLibrary() {
    if (library.calls || !library.error.empty() || opening.valid()) return;
    if (openCurl == &http_detail::curlCalls) {
      Library now;
      if (http_detail::curlOpenFinished(now.calls, now.error)) return useLibrary(std::move(now));
    }
    auto open = [opener = openCurl] {
      Library l;
      l.calls = opener(l.error);
      return l;
    };
    try {
      opening = std::async(std::launch::async, open);
    } catch (const std::system_error&) {
      useLibrary(open());  // no thread to spare: open it here rather than fail every request
    }
  }

  // Takes the opened library once it is there (waiting for it if asked), then starts or refuses
  // the requests that waited for it.
  void settleLibrary(bool wait) {
    if (opening.valid() &&
        (wait || opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
      useLibrary(opening.get());
  }

  void useLibrary(Library opened) {
    library = std::move(opened);
    if (library.calls && !(multi = library.calls->multiInit())) {
      library.calls = nullptr;
      library.error = "HTTP client could not be set up";
    }
    curl = library.calls;
    for (auto& t : transfers)
      if (t->stage == Stage::Opening) begin(*t);
  }

  // A request whose URL was accepted: transferring, or refused with the reason.
  void begin(Transfer& t) {
    std::string refusal = curl ? start(t, t.request->url()) : library.error;
    if (refusal.empty()) {
      t.stage = Stage::Transferring;
      return;
    }
    detach(t);
    t.stage = Stage::Refused;
    t.result.error = std::move(refusal);
  }

  // Moves every transfer on as far as it can go without waiting; completes nothing.
  void advance();

  Limits limits;
  CurlOpener openCurl;
  bool waitForLibrary = false;
  std::future<Library> opening;
  Library library;
  const CurlCalls* curl = nullptr;  // library.calls once open
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;
};

Http::Http(Limits limits) : Http(limits, &http_detail::curlCalls) {}

Http::Http(Limits limits, CurlOpener openCurl) : impl_(std::make_unique<Impl>(limits, openCurl)) {}

Http::~Http() {
  // An open still under way is waited for: its thread must not outlive what it reports to.
  if (impl_->opening.valid()) impl_->opening.wait();
  for (auto& t : impl_->transfers) {
    impl_->detach(*t);
    if (t->decoding.valid()) t->decoding.wait();
    complete(*t->request, HttpResult{kCancelled, t->result.status, {}}, std::nullopt);
  }
  impl_->transfers.clear();
  if (impl_->multi) impl_->curl->multiCleanup(impl_->multi);
}

std::shared_ptr<HttpRequest> Http::get(std::string url, bool decodeAsImage,
                                       std::function<void(const HttpRequest&)> onDone) {
  auto t = std::make_unique<Impl::Transfer>();
  t->request = std::make_shared<HttpRequest>(HttpRequest::Key{}, url);
  t->onDone = std::move(onDone);
  t->decodeAsImage = decodeAsImage;
  t->maxBytes = impl_->limits.maxBytes;
  Impl& im = *impl_;
  if (!isHttpUrl(url)) {
    t->stage = Impl::Stage::Refused;
    t->result.error = refusedUrlError(url);
  } else {
    t->stage = Impl::Stage::Opening;
    im.openLibrary();
    if (!im.opening.valid()) im.begin(*t);  // the library's fate is known already
  }
  auto request = t->request;
  im.transfers.push_back(std::move(t));
  return request;
}

void Http::setWaitForLibrary(bool wait) {
  impl_->waitForLibrary = wait;
}

void Http::Impl::advance() {
  settleLibrary(waitForLibrary);
  if (multi) {
    int running = 0;
    curl->multiPerform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl->multiInfoRead(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* owner = nullptr;
      curl->easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
      // Read the code before finishTransfer: removing the handle invalidates msg.
      const CURLcode code = msg->data.result;
      finishTransfer(*static_cast<Transfer*>(owner), code);
    }
  }
  for (auto& t : transfers) {
    if (t->stage == Stage::Refused) t->stage = Stage::Finished;
    if (t->stage == Stage::Decoding &&
        t->decoding.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      finishDecoding(*t);
  }
}

void Http::poll() {
  Impl& im = *impl_;
  if (im.transfers.empty()) return;
  im.advance();
  std::vector<std::unique_ptr<Impl::Transfer>> finished;
  for (auto& t : im.transfers)
    if (t->stage == Impl::Stage::Finished) finished.push_back(std::move(t));
  std::erase(im.transfers, nullptr);
  // Everything is marked done before any callback runs; callbacks may call get() or poll() again.
  for (auto& t : finished) complete(*t->request, std::move(t->result), std::move(t->image));
  for (auto& t : finished)
    if (t->onDone) t->onDone(*t->request);
}

void Http::waitForReplies() {
  Impl& im = *impl_;
  auto settled = [&] {
    return std::all_of(im.transfers.begin(), im.transfers.end(),
                       [](const auto& t) { return t->stage == Impl::Stage::Finished; });
  };
  im.settleLibrary(true);
  im.advance();
  while (!settled()) {
    // Every transfer has its timeouts, so this wait ends.
    if (im.multi) im.curl->multiPoll(im.multi, nullptr, 0, 10, nullptr);
    for (auto& t : im.transfers)
      if (t->stage == Impl::Stage::Decoding) t->decoding.wait();
    im.advance();
  }
}

// Includes refused and decoding requests until poll() collects them; those whose callbacks are
// running no longer count.
size_t Http::inFlight() const {
  return impl_->transfers.size();
}

}  // namespace bc
