/*
 * Builds notice server URLs and starts their GETs, returning null and a reason when none can be
 * started; logging that reason is left to the caller.
 */
#include "daily/NoticeServer.h"

#include "platform/config/config.h"
#include "platform/log/log.h"

std::shared_ptr<bc::HttpRequest> requestNoticeServer(const bc::Services& services,
                                                     std::string_view path, bool asImage,
                                                     std::string& error) {
  if (!services.http) {
    error = "no HTTP service";
    return nullptr;
  }
  const bc::Config defaults;
  const std::string url =
      bc::noticeUrl(services.config ? *services.config : defaults, path, &error);
  // noticeUrl was given the error string to fill, so no reason is added here.
  if (url.empty()) return nullptr;
  return services.http->get(url, asImage);
}

void logNetError(const bc::Services& services, std::string_view error) {
  if (services.log) services.log->error("-----------NetManager:" + std::string(error));
}
