/*
 * Parses a notice reply tolerantly: a wrong outer shape fails the whole read, while a bad entry is
 * only counted and passed over.
 */
#include "daily/JsonObjectModel.h"

#include "platform/json/json_reader.h"

bool readJsonObjectModel(std::string_view body, JsonObjectModel& out, std::string& error,
                         NoticeReplyGaps& gaps) {
  // Cleared before parsing, so a failed read leaves no notices or counts from an earlier reply.
  out.datas.clear();
  gaps = {};
  auto doc = bc::parseJson(body, error);
  if (!doc) return false;
  if (!doc->is_object()) {
    error = "the reply is not an object with member 'datas'";
    return false;
  }
  const auto list = doc->find("datas");
  if (list == doc->end()) {
    error = "member 'datas' missing";
    return false;
  }
  if (!list->is_array()) {
    error = "member 'datas' is not an array";
    return false;
  }
  // Bounded work whatever the reply's length: entries past the cap are counted, not read.
  out.datas.reserve(std::min(list->size(), kMaxNotices));
  for (std::size_t i = 0; i < list->size(); ++i) {
    // The cap applies to accepted notices, so skipped entries use up no place. Of 60 entries with
    // 2 bad ones among the first 52, 50 are kept, 2 skipped and 8 dropped.
    if (out.datas.size() == kMaxNotices) {
      gaps.dropped = list->size() - i;
      break;
    }
    const nlohmann::json& item = (*list)[i];
    JsonArrayModel n;
    std::string why;
    if (!item.is_object()) {
      why = "not an object";
    } else if (bc::readMember(item, "title", n.title, why) &&
               bc::readMember(item, "content", n.content, why) &&
               bc::readMember(item, "time", n.time, why)) {
      out.datas.push_back(std::move(n));
      continue;
    }
    // Only the first reason is recorded.
    if (gaps.skipped++ == 0) gaps.firstSkipped = "item " + std::to_string(i) + ": " + why;
  }
  return true;
}
