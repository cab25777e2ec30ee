/*
 * On the runner's entry the first wall moves and the other two join in if they are set; the moves
 * start together and run independently.
 */
#include "scenery/Stage32AniWallsManager.h"

#include "scenery/SceneryRules.h"

void Stage32AniWallsManager::describe(bc::Fields<Stage32AniWallsManager>& f) {
  using M = Stage32AniWallsManager;
  // Only the first wall is required; the second and third are plain fields, which is why the
  // trigger tests them for null.
  f.required("FloorObj", &M::FloorObj);
  f("ToHeight", &M::ToHeight)("AniTime", &M::AniTime);
  f("FloorObj2", &M::FloorObj2)("ToHeight2", &M::ToHeight2)("AniTime2", &M::AniTime2);
  f("FloorObj3", &M::FloorObj3)("ToHeight3", &M::ToHeight3)("AniTime3", &M::AniTime3);
}

void Stage32AniWallsManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  using scenery::atHeight;
  tweens().move(*FloorObj, atHeight(*FloorObj, ToHeight),
                {.time = AniTime, .ease = bc::Ease::Linear});
  if (FloorObj2)
    tweens().move(*FloorObj2, atHeight(*FloorObj2, ToHeight2),
                  {.time = AniTime2, .ease = bc::Ease::Linear});
  if (FloorObj3)
    tweens().move(*FloorObj3, atHeight(*FloorObj3, ToHeight3),
                  {.time = AniTime3, .ease = bc::Ease::Linear});
}
