/*
 * Parses a notice reply into a list, with the reason for a failure passed back through the shared
 * error string.
 */
#include "daily/JsonObjectModel.h"

#include "platform/json/json_reader.h"

bool readJsonObjectModel(std::string_view body, JsonObjectModel& out, std::string& error) {
  // Cleared before parsing, so a malformed body cannot leave an earlier call's notices behind.
  out.datas.clear();
  auto doc = bc::parseJson(body, error);
  if (!doc) return false;
  return bc::readArray(
      *doc, "datas", out.datas,
      [](const nlohmann::json& item, JsonArrayModel& n, std::string& e) {
        return bc::readMember(item, "title", n.title, e) &&
               bc::readMember(item, "content", n.content, e) &&
               bc::readMember(item, "time", n.time, e);
      },
      error);
}
