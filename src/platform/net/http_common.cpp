// The parts of bc::Http both clients share (http.cpp on libcurl, web/http_fetch.cpp on the
// browser's fetch).
#include <algorithm>
#include <string>
#include <utility>

#include "platform/net/http.h"
#include "platform/net/http_detail.h"

namespace bc {

namespace http_detail {

bool isHttpUrl(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    return url.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
             return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
           });
  };
  return startsWithNoCase("http://") || startsWithNoCase("https://");
}

std::string refusedUrlError(std::string_view url) {
  return "refused URL '" + std::string(url) + "': only http:// and https:// are fetched";
}

}  // namespace http_detail

Http::Http() : Http(Limits{}) {}

// done_ is set last, once the result and image a caller reads after done() are in place.
void Http::complete(HttpRequest& request, HttpResult result, std::optional<Image> image) {
  request.result_ = std::move(result);
  request.image_ = std::move(image);
  request.done_ = true;
}

}  // namespace bc
