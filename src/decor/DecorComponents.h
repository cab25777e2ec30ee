// Registers the decorative behaviours (spectrum bars, loops) with the scene loader.
#pragma once

#include "platform/scene/registry.h"

void registerDecorComponents(bc::ComponentRegistry& registry);
