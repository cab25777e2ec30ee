// libcurl's calls, opened on first use: the library pulls some thirty others (TLS, Kerberos, LDAP,
// SSH, IDN ...) and reads OpenSSL's configuration when initialised, which a run that makes no
// request should not pay for before its first frame.
#pragma once

#include <curl/curl.h>

#include <initializer_list>
#include <string>

namespace bc::http_detail {

struct CurlCalls {
  decltype(&::curl_global_init) globalInit;
  decltype(&::curl_easy_init) easyInit;
  decltype(&::curl_easy_setopt) easySetopt;
  decltype(&::curl_easy_getinfo) easyGetinfo;
  decltype(&::curl_easy_cleanup) easyCleanup;
  decltype(&::curl_easy_strerror) easyStrerror;
  decltype(&::curl_multi_init) multiInit;
  decltype(&::curl_multi_add_handle) multiAddHandle;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle;
  decltype(&::curl_multi_perform) multiPerform;
  decltype(&::curl_multi_info_read) multiInfoRead;
  decltype(&::curl_multi_poll) multiPoll;
  decltype(&::curl_multi_cleanup) multiCleanup;
  decltype(&::curl_multi_strerror) multiStrerror;
};

// Opens libcurl and runs curl_global_init, once for the process (thread-safe; the first caller
// does the work, others wait for it). nullptr with the reason in `error` when it is missing.
// Blocks: call it off the frame's thread.
const CurlCalls* curlCalls(std::string& error);

// Without waiting: true once the process's open has finished, with its outcome as curlCalls.
bool curlOpenFinished(const CurlCalls*& calls, std::string& error);

// The same from the given sonames, not cached: how a missing library reads.
std::string curlOpenError(std::initializer_list<const char*> sonames);

}  // namespace bc::http_detail
