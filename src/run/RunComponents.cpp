/*
 * Ties each behaviour class of the run to a name string in the registry it is given; the function
 * keeps no state of its own.
 */
#include "run/RunComponents.h"

#include "run/ButtonController.h"
#include "run/CameraSwitch1.h"
#include "run/DrawWay.h"
#include "run/FXManager.h"
#include "run/Follow.h"
#include "run/HelpLineManager.h"
#include "run/MainLine.h"
#include "run/MainLineInit.h"
#include "run/NewHintManager.h"
#include "run/TrackMarkers.h"
#include "run/TurnMarker.h"

// Every string here repeats its class name exactly, so renaming a class does not rename its entry:
// the string is separate text that the compiler does not check against the type. LineShowSwitch
// has no entry handler but is registered like the others.
void registerRunComponents(bc::ComponentRegistry& registry) {
  registry.add<MainLineInit>("MainLineInit");
  registry.add<MainLine>("MainLine");
  registry.add<Follow>("Follow");
  registry.add<CameraSwitch1>("CameraSwitch1");
  registry.add<HelpLineManager>("HelpLineManager");
  registry.add<DrawWay>("DrawWay");
  registry.add<CheckPointTriger>("CheckPointTriger");
  registry.add<StarController>("StarController");
  registry.add<HeartShowManager>("HeartShowManager");
  registry.add<Ending>("Ending");
  registry.add<EndingTrigger>("EndingTrigger");
  registry.add<MainLineAngleSwitchManager>("MainLineAngleSwitchManager");
  registry.add<MainLineSpeedChangeManager>("MainLineSpeedChangeManager");
  registry.add<SlideController>("SlideController");
  registry.add<SwitchTargetManager>("SwitchTargetManager");
  registry.add<LineShowSwitch>("LineShowSwitch");
  registry.add<ButtonController>("ButtonController");
  registry.add<FXManager>("FXManager");
  registry.add<NewHintManager>("NewHintManager");
  registry.add<TurnMarker>("TurnMarker");
}
