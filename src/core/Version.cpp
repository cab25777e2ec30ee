/*
 * Returns the BEATCAR_VERSION macro, which the build has to define.
 */
#include "core/Version.h"

namespace beatcar {

const char* version() {
  return BEATCAR_VERSION;
}

}  // namespace beatcar
