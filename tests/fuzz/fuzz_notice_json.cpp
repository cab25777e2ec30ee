// libFuzzer: notice server replies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "daily/JsonObjectModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JsonObjectModel model;
  std::string error;
  NoticeReplyGaps gaps;
  const bool ok = readJsonObjectModel(std::string_view(reinterpret_cast<const char*>(data), size),
                                      model, error, gaps);
  // A refused reply leaves nothing behind and says why; a read one never holds more than a page.
  if (!ok && (!model.datas.empty() || error.empty())) __builtin_trap();
  if (model.datas.size() > kMaxNotices) __builtin_trap();
  return 0;
}
