// Registers the platform's own scene components (colliders, bodies, renderers, widgets, ...).
#pragma once

#include "platform/scene/registry.h"

namespace beatcar {

void registerPlatformComponents(bc::ComponentRegistry& registry);

}  // namespace beatcar
