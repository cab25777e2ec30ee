/*
 * Writes, resets and reports the static members that carry a run's setup from one scene to the
 * next. Carousel start, practice start and the command line each set part of that state, and the
 * later call wins. Reset and report both expand GMAE_ATRIBUTE_MEMBERS and leave each member's
 * treatment to overload resolution, so an entry added to the list reaches both.
 */
#include "core/GmaeAtribute.h"

#include "core/TextFields.h"

void setStageLights(const std::string& lightControl) {
  const auto light = splitText(lightControl);
  // Just the exact text "1" counts as on: "1#0" lights the car without letting the player switch,
  // and "1" alone does the same.
  GmaeAtribute::isLightFlg = light[0] == "1";
  GmaeAtribute::isLightControlFlg = light.size() > 1 && light[1] == "1";
}

void setStageStartState(int stageIndex, bool isNormal, const std::string& lightControl,
                        int carHelpLine) {
  // A stage started from the carousel is a normal run unless a practice start says otherwise.
  GmaeAtribute::runKind = RunKind::Normal;
  GmaeAtribute::runSpeed = 100;
  GmaeAtribute::currentStageCheckPoint = 0;
  setStageLights(lightControl);
  GmaeAtribute::carHelpLineNum = carHelpLine;
  GmaeAtribute::isLineFlg = false;
  GmaeAtribute::stars = 0;
  GmaeAtribute::isNormal = isNormal;
  GmaeAtribute::isFirstStageTarget = false;
  // In normal mode stage 3 gets the start page and stage 0 the guide line and hand; in special
  // mode neither stage gets any of them.
  GmaeAtribute::isShowStart = GmaeAtribute::isNormal;
  if (stageIndex == 0) {
    // The first stage teaches instead of showing the start page.
    GmaeAtribute::isLineFlg = GmaeAtribute::isFirstStageTarget = GmaeAtribute::isNormal;
    GmaeAtribute::isShowStart = false;
  }
  GmaeAtribute::currentMusicIndex = stageIndex;
}

namespace {

// For a const member both overloads match, and the more specialised const T& one below wins, so
// this assignment is never instantiated for it.
template <class T, class V>
void restore(T& member, const V& start) {
  member = start;
}
// Const members are names, not state.
template <class T, class V>
void restore(const T&, const V&) {}

template <class T>
nlohmann::json reportValue(const T& v) {
  return v;
}
// A non-template overload is preferred over the template above for the car, which is reported by
// name.
nlohmann::json reportValue(const KeptTemplate& car) {
  return car ? nlohmann::json(car->name()) : nlohmann::json(nullptr);
}

}  // namespace

void restoreSharedStateDefaults() {
#define GMAE_ATRIBUTE_RESTORE(type, name, start) restore(GmaeAtribute::name, start);
  GMAE_ATRIBUTE_MEMBERS(GMAE_ATRIBUTE_RESTORE)
#undef GMAE_ATRIBUTE_RESTORE
}

// Any mode text other than "special" selects normal mode.
void applyRunStartOptions(const std::string& mode, std::optional<int> checkpoint) {
  GmaeAtribute::isNormal = mode != "special";
  if (checkpoint) {
    GmaeAtribute::currentStageCheckPoint = *checkpoint;
    GmaeAtribute::isShowStart = false;
  }
}

// Must follow setStageStartState, which would put the kind, speed and checkpoint back to normal,
// 100 and 0.
void startPractice(int speed, int checkpoint) {
  GmaeAtribute::runKind = RunKind::Practice;
  GmaeAtribute::runSpeed = speed;
  GmaeAtribute::practiceCheckPoint = checkpoint;
  GmaeAtribute::currentStageCheckPoint = checkpoint;
}

nlohmann::json sharedStateReport() {
  nlohmann::json j;
#define GMAE_ATRIBUTE_REPORT(type, name, start) j[#name] = reportValue(GmaeAtribute::name);
  GMAE_ATRIBUTE_MEMBERS(GMAE_ATRIBUTE_REPORT)
#undef GMAE_ATRIBUTE_REPORT
  return j;
}
