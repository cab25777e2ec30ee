/*
 * Gives the HTTP client libcurl's functions through a table of pointers filled at run time. Curl
 * describes the library once: where to look, which symbol fills which member and how to start it.
 * The blocking, non-waiting and uncached entry points all work from that description.
 */
#include "platform/net/curl_calls.h"

#include "platform/dynlib/library_calls.h"

namespace bc::http_detail {

namespace {

struct Curl {
  using Calls = CurlCalls;
  static constexpr const char* sonames[] = {"libcurl.so.4"};
  static constexpr const char* package = "libcurl4";
  static constexpr const char* feature = "HTTP is unavailable: libcurl";
  // Each name must sit beside the member declared from the same libcurl function, since calls go
  // through that member's type.
  static constexpr std::tuple symbols{
      Symbol{"curl_global_init", &Calls::globalInit},
      Symbol{"curl_easy_init", &Calls::easyInit},
      Symbol{"curl_easy_setopt", &Calls::easySetopt},
      Symbol{"curl_easy_getinfo", &Calls::easyGetinfo},
      Symbol{"curl_easy_cleanup", &Calls::easyCleanup},
      Symbol{"curl_easy_strerror", &Calls::easyStrerror},
      Symbol{"curl_multi_init", &Calls::multiInit},
      Symbol{"curl_multi_add_handle", &Calls::multiAddHandle},
      Symbol{"curl_multi_remove_handle", &Calls::multiRemoveHandle},
      Symbol{"curl_multi_perform", &Calls::multiPerform},
      Symbol{"curl_multi_info_read", &Calls::multiInfoRead},
      Symbol{"curl_multi_poll", &Calls::multiPoll},
      Symbol{"curl_multi_cleanup", &Calls::multiCleanup},
      Symbol{"curl_multi_strerror", &Calls::multiStrerror},
  };

  // An empty string means started. The failure text comes from easyStrerror, so the table must be
  // filled before this runs.
  static std::string started(const Calls& c) {
    if (const CURLcode rc = c.globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
      return std::string("HTTP is unavailable: libcurl did not start: ") + c.easyStrerror(rc);
    return {};
  }
};

using Opening = OnFirstUse<Curl>;

}  // namespace

const CurlCalls* curlCalls(std::string& error) {
  return Opening::calls(error);
}

// True means finished, not successful: calls may then be null, with the reason in error. On false
// both outputs stay untouched.
bool curlOpenFinished(const CurlCalls*& calls, std::string& error) {
  const Opening::Opened* opened = Opening::finished();
  if (!opened) return false;
  calls = opened->get(error);
  return true;
}

std::string curlOpenError(std::initializer_list<const char*> sonames) {
  return openCalls<Curl>({sonames.begin(), sonames.size()}).error;
}

}  // namespace bc::http_detail
