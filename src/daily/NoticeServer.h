// The two GETs the game sends to the notice server (host and port from the configuration), and the
// developer-log line every failed one leaves: "-----------NetManager:" followed by the reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/net/http.h"
#include "platform/object/services.h"

inline constexpr std::string_view kNoticeListPath = "/pms2/mainAction.do?method=gameRequest";
inline constexpr std::string_view kActivityPicturePath = "/img/activity.jpg";

// Starts a GET of `path` on the notice server. Null, with the reason in `error`, when there is no
// HTTP service or the configured host or port is refused; the request never completes at once.
std::shared_ptr<bc::HttpRequest> requestNoticeServer(const bc::Services& services,
                                                     std::string_view path, bool asImage,
                                                     std::string& error);

void logNetError(const bc::Services& services, std::string_view error);
