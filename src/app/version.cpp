/*
 * Hands out the BEATCAR_VERSION macro, so the version is fixed at compile time.
 */
#include "app/version.h"

namespace beatcar {

const char* version() {
  return BEATCAR_VERSION;
}

}  // namespace beatcar
