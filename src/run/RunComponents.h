// Registers the run's scene classes: the runner and its companions, the guide line, the camera,
// the track markers and the effect volumes.
#pragma once

#include "platform/scene/registry.h"

void registerRunComponents(bc::ComponentRegistry& registry);
