// The notice server's reply: {"datas": [ <JsonArrayModel>, ... ]}, the notices in display order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "daily/JsonArrayModel.h"

struct JsonObjectModel {
  std::vector<JsonArrayModel> datas;
};

// The notices page shows at most this many; later entries are not read.
inline constexpr std::size_t kMaxNotices = 50;

// What a readable reply held that is not in the model.
struct NoticeReplyGaps {
  std::size_t skipped = 0;   // entries that are no object or lack a text member
  std::string firstSkipped;  // why the first of them was skipped
  std::size_t dropped = 0;   // entries after the first kMaxNotices good ones
};

// Reads a reply body. A body that is not JSON or has no "datas" array leaves `out` empty and says
// why in `error`. Otherwise every entry with its three text members is kept, up to kMaxNotices;
// the others are counted in `gaps`.
bool readJsonObjectModel(std::string_view body, JsonObjectModel& out, std::string& error,
                         NoticeReplyGaps& gaps);
