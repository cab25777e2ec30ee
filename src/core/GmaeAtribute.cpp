#include "core/GmaeAtribute.h"

#include "core/TextFields.h"

void setStageLights(const std::string& lightControl) {
  const auto light = splitText(lightControl);
  GmaeAtribute::isLightFlg = light[0] == "1";
  GmaeAtribute::isLightControlFlg = light.size() > 1 && light[1] == "1";
}

void setStageStartState(int stageIndex, bool isNormal, const std::string& lightControl,
                        int carHelpLine) {
  GmaeAtribute::currentStageCheckPoint = 0;
  setStageLights(lightControl);
  GmaeAtribute::carHelpLineNum = carHelpLine;
  GmaeAtribute::isLineFlg = false;
  GmaeAtribute::stars = 0;
  GmaeAtribute::isNormal = isNormal;
  GmaeAtribute::isFirstStageTarget = false;
  GmaeAtribute::isShowStart = GmaeAtribute::isNormal;
  if (stageIndex == 0) {
    // The first stage teaches instead of showing the start page.
    GmaeAtribute::isLineFlg = GmaeAtribute::isFirstStageTarget = GmaeAtribute::isNormal;
    GmaeAtribute::isShowStart = false;
  }
  GmaeAtribute::currentMusicIndex = stageIndex;
}

void restoreSharedStateDefaults() {
  GmaeAtribute::currentStageCheckPoint = 0;
  GmaeAtribute::isShowStart = true;
  GmaeAtribute::isLightFlg = false;
  GmaeAtribute::isLightControlFlg = false;
  GmaeAtribute::isLineFlg = false;
  GmaeAtribute::stars = 0;
  GmaeAtribute::currentCarObj = nullptr;
  GmaeAtribute::isNormal = false;
  GmaeAtribute::currentMusicIndex = 0;
  GmaeAtribute::carHelpLineNum = 0;
  GmaeAtribute::currentOwnStars = 0;
  GmaeAtribute::startButton = true;
  GmaeAtribute::isFirstStageTarget = false;
}

void applyRunStartOptions(const std::string& mode, std::optional<int> checkpoint) {
  GmaeAtribute::isNormal = mode != "special";
  if (checkpoint) {
    GmaeAtribute::currentStageCheckPoint = *checkpoint;
    GmaeAtribute::isShowStart = false;
  }
}

nlohmann::json sharedStateReport() {
  nlohmann::json j;
  j["currentStageCheckPoint"] = GmaeAtribute::currentStageCheckPoint;
  j["isShowStart"] = GmaeAtribute::isShowStart;
  j["isLightFlg"] = GmaeAtribute::isLightFlg;
  j["isLightControlFlg"] = GmaeAtribute::isLightControlFlg;
  j["isLineFlg"] = GmaeAtribute::isLineFlg;
  j["stars"] = GmaeAtribute::stars;
  j["currentCarObj"] = GmaeAtribute::currentCarObj
                           ? nlohmann::json(GmaeAtribute::currentCarObj->name())
                           : nlohmann::json(nullptr);
  j["isNormal"] = GmaeAtribute::isNormal;
  j["currentMusicIndex"] = GmaeAtribute::currentMusicIndex;
  j["carHelpLineNum"] = GmaeAtribute::carHelpLineNum;
  j["currentOwnStars"] = GmaeAtribute::currentOwnStars;
  j["startButton"] = GmaeAtribute::startButton;
  j["isFirstStageTarget"] = GmaeAtribute::isFirstStageTarget;
  j["ItemDataVersion"] = GmaeAtribute::ItemDataVersion;
  j["StageDataVersion"] = GmaeAtribute::StageDataVersion;
  return j;
}
