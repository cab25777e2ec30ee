// Daily login awards on a seven-day cycle. Each opening of the award dialog runs the daily check:
// the first opening on the day after the last check advances the cycle and pays that day's award,
// a longer gap restarts the cycle at day 1 and pays it, and a second opening on the same day pays
// nothing. A date set back (a negative gap) pays nothing either and keeps the cycle day, so one
// calendar day can never be paid twice. Awards go into the wallet through the home page.
#pragma once

#include <array>
#include <vector>

#include "dialogs/DialogAnimation.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class AwardManager : public bc::Behaviour {
 public:
  static inline AwardManager* instance = nullptr;

  bc::Object* AwardPage = nullptr;
  bc::Object* DialogObj = nullptr;
  std::vector<bc::Object*> DaysArray;  // day markers, entry k for cycle day k + 1
  // Currency kind of each cycle day (0 energy, 1 diamonds, 2 revive hearts) and its amount.
  std::array<int, 7> Days_Keys{0, 1, 2, 1, 0, 2, 1};
  std::array<int, 7> Days_Values{1, 200, 2, 400, 2, 3, 500};
  bool isAward = false;
  ScaleAniArgs openAniArgs;
  ScaleAniArgs closeAniArgs;

  static constexpr float kCloseTime = 0.2f;

  static void describe(bc::Fields<AwardManager>& f);

  ~AwardManager() override;
  void onCreate() override;

  void ShowDialog();
  void refreshAwardStatus();
  void CloseHandler();
  void HiddenDialog();
  // A debugging aid: pretends the last check was day 7 on 2019-08-21.
  void test();

 private:
  void OnCompleteAni();
};
