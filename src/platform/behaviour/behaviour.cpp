#include "platform/behaviour/behaviour.h"

namespace bc {

// Out of line so the vtable has one home.
Behaviour::~Behaviour() = default;

}  // namespace bc
