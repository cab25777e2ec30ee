/*
 * Ties the scenery behaviours to the string names the scene loader knows them by. A single
 * function takes the caller's registry and adds one entry per behaviour, pairing the class as
 * template argument with its name as text. It keeps no state of its own, and nothing here enters a
 * registry until the function is called. Each class needs its header included above the function,
 * since the template argument must be a declared type.
 */
#include "scenery/SceneryComponents.h"

#include "scenery/DoorKeyController.h"
#include "scenery/DoorOpenController.h"
#include "scenery/DroppingController.h"
#include "scenery/FallingStoneManager.h"
#include "scenery/FloorController.h"
#include "scenery/FogController.h"
#include "scenery/FogTransferManager.h"
#include "scenery/GameObjMoveManager.h"
#include "scenery/GameObjRoationManager.h"
#include "scenery/LightSwitchManager.h"
#include "scenery/ShowObjectManager.h"
#include "scenery/Stage0ShowTrigger.h"
#include "scenery/Stage0showTrigger2.h"
#include "scenery/Stage0showTrigger3.h"
#include "scenery/Stage0showTrigger4.h"
#include "scenery/Stage0showTrigger5.h"
#include "scenery/Stage2FishesManager.h"
#include "scenery/Stage2FloatShow.h"
#include "scenery/Stage2IceFloatManager.h"
#include "scenery/Stage2MovingFloorM1.h"
#include "scenery/Stage2SeaManager.h"
#include "scenery/Stage32AniWallsManager.h"
#include "scenery/Stage32FloorsFallManager.h"
#include "scenery/Stage3BirdTrigger.h"
#include "scenery/Stage3EndEnvirTrigger.h"
#include "scenery/Stage3FloorTrigger.h"
#include "scenery/Stage3MountainTrigger.h"
#include "scenery/Stage3ShowTrigger.h"
#include "scenery/Stage3SnowTrigger.h"
#include "scenery/Stage3TreeTrigger.h"
#include "scenery/Stage4BoatManager.h"
#include "scenery/Stage4FianlFXManager.h"
#include "scenery/Stage4FireFloorMoveManager.h"
#include "scenery/Stage4FloorController.h"
#include "scenery/Stage4LightObjManager.h"
#include "scenery/Stage4SwitchLightManager.h"
#include "scenery/Stage6ObjHMoveManager.h"
#include "scenery/Stage8MovingTrainTrigger.h"
#include "scenery/Stage8RotationFloorManager.h"
#include "scenery/Stage8TrainStayTrigger.h"
#include "scenery/TrainCameraOpen.h"
#include "scenery/TrainKeyController.h"

// The template argument and the string are separate: renaming a class leaves its string as it was,
// so the registered name changes only when the text itself is edited. A new script needs both its
// include above and one line here. The lines run in character order of the names, the same order
// as the includes, which makes a lost or doubled entry easy to spot.
void registerSceneryComponents(bc::ComponentRegistry& registry) {
  registry.add<DoorKeyController>("DoorKeyController");
  registry.add<DoorOpenController>("DoorOpenController");
  registry.add<DroppingController>("DroppingController");
  registry.add<FallingStoneManager>("FallingStoneManager");
  registry.add<FloorController>("FloorController");
  registry.add<FogController>("FogController");
  registry.add<FogTransferManager>("FogTransferManager");
  registry.add<GameObjMoveManager>("GameObjMoveManager");
  registry.add<GameObjRoationManager>("GameObjRoationManager");
  registry.add<LightSwitchManager>("LightSwitchManager");
  registry.add<ShowObjectManager>("ShowObjectManager");
  registry.add<Stage0ShowTrigger>("Stage0ShowTrigger");
  // From here to Stage0showTrigger5 the names have a small s, unlike Stage0ShowTrigger above; C++
  // identifiers are case sensitive, so the two spellings are not interchangeable.
  registry.add<Stage0showTrigger2>("Stage0showTrigger2");
  registry.add<Stage0showTrigger3>("Stage0showTrigger3");
  registry.add<Stage0showTrigger4>("Stage0showTrigger4");
  registry.add<Stage0showTrigger5>("Stage0showTrigger5");
  registry.add<Stage2FishesManager>("Stage2FishesManager");
  registry.add<Stage2FloatShow>("Stage2FloatShow");
  registry.add<Stage2IceFloatManager>("Stage2IceFloatManager");
  registry.add<Stage2MovingFloorM1>("Stage2MovingFloorM1");
  registry.add<Stage2SeaManager>("Stage2SeaManager");
  // Character order puts the Stage32 names ahead of Stage3BirdTrigger, because the digit 2 sorts
  // before the letter B.
  registry.add<Stage32AniWallsManager>("Stage32AniWallsManager");
  registry.add<Stage32FloorsFallManager>("Stage32FloorsFallManager");
  registry.add<Stage3BirdTrigger>("Stage3BirdTrigger");
  registry.add<Stage3EndEnvirTrigger>("Stage3EndEnvirTrigger");
  registry.add<Stage3FloorTrigger>("Stage3FloorTrigger");
  registry.add<Stage3MountainTrigger>("Stage3MountainTrigger");
  registry.add<Stage3ShowTrigger>("Stage3ShowTrigger");
  registry.add<Stage3SnowTrigger>("Stage3SnowTrigger");
  registry.add<Stage3TreeTrigger>("Stage3TreeTrigger");
  registry.add<Stage4BoatManager>("Stage4BoatManager");
  // Fianl is spelled the same way in the header name, the class and the string, so a change of
  // spelling touches all three.
  registry.add<Stage4FianlFXManager>("Stage4FianlFXManager");
  registry.add<Stage4FireFloorMoveManager>("Stage4FireFloorMoveManager");
  registry.add<Stage4FloorController>("Stage4FloorController");
  registry.add<Stage4LightObjManager>("Stage4LightObjManager");
  registry.add<Stage4SwitchLightManager>("Stage4SwitchLightManager");
  registry.add<Stage6ObjHMoveManager>("Stage6ObjHMoveManager");
  registry.add<Stage8MovingTrainTrigger>("Stage8MovingTrainTrigger");
  registry.add<Stage8RotationFloorManager>("Stage8RotationFloorManager");
  registry.add<Stage8TrainStayTrigger>("Stage8TrainStayTrigger");
  registry.add<TrainCameraOpen>("TrainCameraOpen");
  registry.add<TrainKeyController>("TrainKeyController");
}
