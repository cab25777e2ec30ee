// The notice server's reply: {"datas": [ <JsonArrayModel>, ... ]}, the notices in display order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "daily/JsonArrayModel.h"

struct JsonObjectModel {
  std::vector<JsonArrayModel> datas;
};

// Reads a reply body. All or nothing: a body that is not JSON, has no "datas" array, or holds an
// entry with a missing or non-text member leaves `out` empty and says why in one line.
bool readJsonObjectModel(std::string_view body, JsonObjectModel& out, std::string& error);
