# The web build (emscripten): the game as WebAssembly with WebGL2, no threads.
#
# The libraries are the ones web/build-deps.sh built from Debian's source packages into
# BC_WEB_PREFIX; pkg-config looks there only, so a module's pkg_check_modules() finds the wasm
# library under the same name as on desktop. Header-only libraries are the system's (linked into
# the prefix by the same script). Libraries the web has no use for (epoxy, fontconfig, libcurl,
# libdw) are left out by their modules, whose web sources live in src/platform/web.
# Configured by web/build.sh; tests, tools and packaging stay desktop-only.
if(NOT BC_WEB_PREFIX OR NOT EXISTS "${BC_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "the web build needs BC_WEB_PREFIX from web/build-deps.sh (run ./run.sh web build)")
endif()
# The content the page preloads: the desktop build's generated folder (stages, music, icons).
if(NOT BC_WEB_CONTENT OR NOT EXISTS "${BC_WEB_CONTENT}/stages")
  message(FATAL_ERROR "the web build needs BC_WEB_CONTENT: a desktop build's generated folder")
endif()
if(NOT BC_WEB_FONT OR NOT EXISTS "${BC_WEB_FONT}")
  message(FATAL_ERROR "the web build needs BC_WEB_FONT: the subset CJK font (web/make-font.sh)")
endif()

set(BEATCAR_TESTS OFF CACHE BOOL "" FORCE)
set(BC_CRASH_POINT_TESTS OFF CACHE BOOL "" FORCE)

set(ENV{PKG_CONFIG_LIBDIR} "${BC_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)
# The toolchain confines find_library() to emscripten's sysroot; the prefix is the other root.
list(APPEND CMAKE_FIND_ROOT_PATH "${BC_WEB_PREFIX}")
find_package(PkgConfig REQUIRED)
# Emscripten's libc has the pthread calls as stubs: the targets link, no thread is ever started.
add_library(Threads::Threads INTERFACE IMPORTED)

# Exceptions are on: the JSON and TOML readers report bad files by throwing, and a bad file must
# give its message, not abort the page.
add_compile_options(-fexceptions)
# The coroutine types live in std::experimental there (compat/coroutine): known, not news.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# C++20 headers the toolchain's libc++ lacks, put together from what it has.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/platform/web/compat")

foreach(lib nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BC_WEB_PREFIX}/include")
endforeach()
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${BC_WEB_PREFIX}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${BC_WEB_PREFIX}/include")

# The stage builder's library (tools/stagebuilder without its program): the import of a song
# builds its stage with it at run time. The tools themselves stay desktop-only.
file(GLOB bc_web_stagebuild_sources "${PROJECT_SOURCE_DIR}/tools/stagebuilder/*.cpp")
list(FILTER bc_web_stagebuild_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(bc_stagebuild STATIC ${bc_web_stagebuild_sources})
target_include_directories(bc_stagebuild PUBLIC "${PROJECT_SOURCE_DIR}/tools")
target_link_libraries(bc_stagebuild PRIVATE bc_warnings
  PUBLIC bc_math bc_geometry bc_json nlohmann_json::nlohmann_json)

# Where the page's files put things: the game's data under /beatcar (where the web build's
# executablePath() says the game stands), the font beside it.
set(BC_WEB_FONT_FILE "/beatcar/fonts/beatcar-cjk.otf")
