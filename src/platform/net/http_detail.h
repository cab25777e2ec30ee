// Private to the HTTP clients (libcurl on desktop, the browser's fetch on the web): what both
// say and check the same way.
#pragma once

#include <string>
#include <string_view>

namespace bc::http_detail {

inline constexpr const char* kCancelled = "cancelled: the HTTP client shut down";

// Only http:// and https:// URLs are fetched (the scheme in any case).
bool isHttpUrl(std::string_view url);
// The error of a request whose URL isHttpUrl refuses.
std::string refusedUrlError(std::string_view url);

}  // namespace bc::http_detail
