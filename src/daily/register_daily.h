// The scene classes of the daily folder: settings page, daily awards, notices, daily activity.
#pragma once

#include "platform/scene/registry.h"

void registerDailyComponents(bc::ComponentRegistry& registry);
