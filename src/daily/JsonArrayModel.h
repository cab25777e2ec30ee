// One notice of the notice server's reply: {"title": ..., "content": ..., "time": ...}, all texts.
#pragma once

#include <string>

struct JsonArrayModel {
  std::string title;
  std::string content;
  std::string time;  // shown as sent
};
