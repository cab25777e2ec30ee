#include "platform/net/curl_calls.h"

#include <atomic>

#include "platform/dynlib/shared_library.h"

namespace bc::http_detail {

namespace {

constexpr std::initializer_list<const char*> kSonames = {"libcurl.so.4"};

struct Opened {
  CurlCalls calls{};
  std::string error;
  bool ok = false;
};

Opened open(std::initializer_list<const char*> sonames) {
  Opened o;
  SharedLibrary lib(sonames);
  CurlCalls& c = o.calls;
  CURLcode (*globalInit)(long) = nullptr;
  o.ok =
      lib && lib.bind("curl_global_init", globalInit) && lib.bind("curl_easy_init", c.easyInit) &&
      lib.bind("curl_easy_setopt", c.easySetopt) && lib.bind("curl_easy_getinfo", c.easyGetinfo) &&
      lib.bind("curl_easy_cleanup", c.easyCleanup) &&
      lib.bind("curl_easy_strerror", c.easyStrerror) && lib.bind("curl_multi_init", c.multiInit) &&
      lib.bind("curl_multi_add_handle", c.multiAddHandle) &&
      lib.bind("curl_multi_remove_handle", c.multiRemoveHandle) &&
      lib.bind("curl_multi_perform", c.multiPerform) &&
      lib.bind("curl_multi_info_read", c.multiInfoRead) &&
      lib.bind("curl_multi_poll", c.multiPoll) && lib.bind("curl_multi_cleanup", c.multiCleanup) &&
      lib.bind("curl_multi_strerror", c.multiStrerror);
  if (!o.ok) {
    o.error = "HTTP is unavailable: libcurl (package libcurl4) cannot be used: " + lib.error();
    return o;
  }
  if (const CURLcode rc = globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    o.ok = false;
    o.error = std::string("HTTP is unavailable: libcurl did not start: ") + c.easyStrerror(rc);
  }
  return o;
}

// Set once the open has finished, for the callers that must not wait for it.
std::atomic<const Opened*>& finished() {
  static std::atomic<const Opened*> slot{nullptr};
  return slot;
}

const CurlCalls* outcome(const Opened& opened, std::string& error) {
  if (!opened.ok) {
    error = opened.error;
    return nullptr;
  }
  return &opened.calls;
}

}  // namespace

const CurlCalls* curlCalls(std::string& error) {
  static const Opened opened = open(kSonames);
  finished().store(&opened, std::memory_order_release);
  return outcome(opened, error);
}

bool curlOpenFinished(const CurlCalls*& calls, std::string& error) {
  const Opened* opened = finished().load(std::memory_order_acquire);
  if (!opened) return false;
  calls = outcome(*opened, error);
  return true;
}

std::string curlOpenError(std::initializer_list<const char*> sonames) {
  return open(sonames).error;
}

}  // namespace bc::http_detail
