// Registers the stage scenery scripts with the scene loader, each under its class name.
#pragma once

#include "platform/scene/registry.h"

void registerSceneryComponents(bc::ComponentRegistry& registry);
