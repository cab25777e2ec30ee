/*
 * Enters the ten decorative behaviours in the component registry, each class under a string equal
 * to its class name.
 */
#include "decor/DecorComponents.h"

#include "decor/AniController.h"
#include "decor/AudioVisable.h"
#include "decor/BeatPulse.h"
#include "decor/CarAniManager.h"
#include "decor/ItemActivityManager.h"
#include "decor/ModifySkyAtRuntime.h"
#include "decor/MusicAniController.h"
#include "decor/ParamCube.h"
#include "decor/ScrollUV.h"
#include "decor/ThemeParticles.h"

void registerDecorComponents(bc::ComponentRegistry& registry) {
  // The key is a plain string, so renaming a class does not rename its key. A new behaviour needs
  // its include above and a line here.
  registry.add<AniController>("AniController");
  registry.add<AudioVisable>("AudioVisable");
  registry.add<BeatPulse>("BeatPulse");
  registry.add<CarAniManager>("CarAniManager");
  registry.add<ItemActivityManager>("ItemActivityManager");
  registry.add<ModifySkyAtRuntime>("ModifySkyAtRuntime");
  registry.add<MusicAniController>("MusicAniController");
  registry.add<ParamCube>("ParamCube");
  registry.add<ScrollUV>("ScrollUV");
  registry.add<ThemeParticles>("ThemeParticles");
}
