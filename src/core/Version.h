// The project's version, as set in the top CMakeLists.txt.
#pragma once

namespace beatcar {

const char* version();

}  // namespace beatcar
