// The carousel's award lists, indexed by stage, "kind#amount": the home scene's carousel copies
// them here at creation, so a stage scene reads the lists of the last home-scene visit after that
// scene is gone; a stage opened without any home visit finds them empty and pays nothing.
#pragma once

#include <string>
#include <vector>

struct AwardLists {
  AwardLists() = delete;
  // Paid on every finish.
  static inline std::vector<std::string> lastCommonAwardDatas;
  // Paid on the first finish of a record.
  static inline std::vector<std::string> lastFirstAwardDatas;
};
