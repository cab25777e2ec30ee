// bc::Http on the browser's fetch (emscripten_fetch): the same contract as the libcurl client,
// with what a page cannot do said here. The browser follows redirects itself, and a page cannot
// wait for a reply (waitForReplies() only completes what has arrived). Pictures are decoded in
// poll(), on the frame: the page has no thread to spare, and the game's pictures are small.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/http_detail.h"

namespace bc {

using http_detail::isHttpUrl;
using http_detail::kCancelled;
using http_detail::refusedUrlError;

namespace {

// Node (the headless runs of the web build) has no XMLHttpRequest, which emscripten_fetch needs.
EM_JS(int, bc_js_can_fetch, (), { return typeof XMLHttpRequest == "function" ? 1 : 0; });

}  // namespace

struct Http::Impl {
  struct Transfer {
    std::shared_ptr<HttpRequest> request;
    std::function<void(const HttpRequest&)> onDone;
    bool decodeAsImage = false;
    emscripten_fetch_t* fetch = nullptr;  // owned until closed
    bool arrived = false;                 // the browser has answered (or failed)
    HttpResult result;
    std::optional<Image> image;
  };

  explicit Impl(Limits l) : limits(l) {}

  // The browser's callbacks run between frames, outside poll(): they only record the outcome.
  static void onSuccess(emscripten_fetch_t* f) { record(f, true); }
  static void onError(emscripten_fetch_t* f) { record(f, false); }

  static void record(emscripten_fetch_t* f, bool ok) {
    auto* t = static_cast<Transfer*>(f->userData);
    if (!t) return;
    t->arrived = true;
    t->result.status = f->status;
    const auto bytes = static_cast<std::size_t>(f->numBytes);
    if (ok || f->status >= 400) t->result.body.assign(f->data ? f->data : "", f->data ? bytes : 0);
    if (f->status >= 400) {
      t->result.error = "HTTP " + std::to_string(f->status);
    } else if (!ok) {
      // Refused, unreachable, blocked by CORS or timed out: the browser does not say which.
      t->result.error = f->status == 0 ? "no reply (refused, unreachable, timed out or blocked)"
                                       : std::string("failed: ") + f->statusText;
    }
    emscripten_fetch_close(f);
    t->fetch = nullptr;
  }

  void finish(Transfer& t) {
    if (t.result.error.empty() && t.result.body.size() > limits.maxBytes) {
      t.result.error = "reply larger than " + std::to_string(limits.maxBytes) + " bytes";
      t.result.body.clear();
    }
    if (t.result.error.empty() && t.decodeAsImage) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(t.result.body.data());
      t.image = decodeImage(std::span(bytes, t.result.body.size()), t.result.error,
                            limits.maxImageDimension);
    }
  }

  Limits limits;
  std::vector<std::unique_ptr<Transfer>> transfers;
};

Http::Http(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}

Http::~Http() {
  for (auto& t : impl_->transfers) {
    if (t->fetch) {
      t->fetch->userData = nullptr;  // a callback after this must not touch the transfer
      emscripten_fetch_close(t->fetch);
    }
    complete(*t->request, HttpResult{kCancelled, t->result.status, {}}, std::nullopt);
  }
}

std::shared_ptr<HttpRequest> Http::get(std::string url, bool decodeAsImage,
                                       std::function<void(const HttpRequest&)> onDone) {
  auto t = std::make_unique<Impl::Transfer>();
  t->request = std::make_shared<HttpRequest>(HttpRequest::Key{}, url);
  t->onDone = std::move(onDone);
  t->decodeAsImage = decodeAsImage;
  if (!isHttpUrl(url)) {
    t->arrived = true;
    t->result.error = refusedUrlError(url);
  } else if (!bc_js_can_fetch()) {
    t->arrived = true;
    t->result.error = "no HTTP here: the runtime has no XMLHttpRequest";
  } else {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(std::max(0L, impl_->limits.totalTimeoutMs));
    attr.onsuccess = &Impl::onSuccess;
    attr.onerror = &Impl::onError;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, t->request->url().c_str());
    if (!t->fetch) {
      t->arrived = true;
      t->result.error = "the browser refused to start the request";
    }
  }
  auto request = t->request;
  impl_->transfers.push_back(std::move(t));
  return request;
}

void Http::poll() {
  Impl& im = *impl_;
  if (im.transfers.empty()) return;
  std::vector<std::unique_ptr<Impl::Transfer>> finished;
  for (auto& t : im.transfers)
    if (t->arrived) finished.push_back(std::move(t));
  std::erase(im.transfers, nullptr);
  for (auto& t : finished) im.finish(*t);
  // Everything is marked done before any callback runs; callbacks may call get() or poll() again.
  for (auto& t : finished) complete(*t->request, std::move(t->result), std::move(t->image));
  for (auto& t : finished)
    if (t->onDone) t->onDone(*t->request);
}

void Http::waitForReplies() {}  // a page cannot block on the network; poll() takes what came

void Http::setWaitForLibrary(bool) {}  // fetch is the browser's: nothing to open

size_t Http::inFlight() const {
  return impl_->transfers.size();
}

}  // namespace bc
