# The `beatcar` executable as a page (included from src/app when building with emscripten):
# beatcar.js + beatcar.wasm + beatcar.data (the preloaded game data) and the page's own files, all
# in ${CMAKE_BINARY_DIR}/site, which any static server can serve.
set(BC_WEB_SITE "${CMAKE_BINARY_DIR}/site")
file(MAKE_DIRECTORY "${BC_WEB_SITE}")
# vorbisfile's own dependencies (pkg-config names them only for static links).
target_link_libraries(beatcar PRIVATE bc_web "${BC_WEB_PREFIX}/lib/libvorbis.a"
                                      "${BC_WEB_PREFIX}/lib/libogg.a")
set_target_properties(beatcar PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${BC_WEB_SITE}")

# The data the game reads at start and between scenes is preloaded into the in-memory file system
# at /beatcar, where the web build's data root is.
set(bc_web_preload
  "${BC_ASSET_DIR}@/beatcar/assets"
  "${BC_WEB_FONT}@${BC_WEB_FONT_FILE}")
foreach(dir stages music sfx icons app-icon)
  if(EXISTS "${BC_WEB_CONTENT}/${dir}")
    list(APPEND bc_web_preload "${BC_WEB_CONTENT}/${dir}@/beatcar/generated/${dir}")
  endif()
endforeach()
set(bc_web_link
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,node
  "-sEXPORTED_RUNTIME_METHODS=@${CMAKE_BINARY_DIR}/web-runtime-methods.json"
  # SDL's audio and event code call these from JS; without them audio never starts.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json")
# Lists go through files: a '$' survives no shell and make quoting reliably.
file(WRITE "${CMAKE_BINARY_DIR}/web-runtime-methods.json" "[\"FS\"]\n")
file(WRITE "${CMAKE_BINARY_DIR}/web-library-funcs.json"
  "[\"\$autoResumeAudioContext\", \"\$dynCall\"]\n")
foreach(p ${bc_web_preload})
  list(APPEND bc_web_link "SHELL:--preload-file ${p}")
endforeach()
target_link_options(beatcar PRIVATE ${bc_web_link})
# A change of the data re-links (the package is written by the link step).
file(GLOB_RECURSE bc_web_data CONFIGURE_DEPENDS "${BC_ASSET_DIR}/*" "${BC_WEB_CONTENT}/stages/*")
set_property(TARGET beatcar APPEND PROPERTY LINK_DEPENDS ${bc_web_data} ${BC_WEB_FONT})

# The page around the game: the HTML, its script, the manifest, the service worker and icons.
set(bc_web_page_files index.html page.js manifest.webmanifest sw.js)
set(bc_web_copies)
foreach(f ${bc_web_page_files})
  add_custom_command(OUTPUT "${BC_WEB_SITE}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/web/${f}" "${BC_WEB_SITE}/${f}"
    DEPENDS "${PROJECT_SOURCE_DIR}/web/${f}")
  list(APPEND bc_web_copies "${BC_WEB_SITE}/${f}")
endforeach()
# The home-screen icons at the sizes browsers ask a web app for, from the desktop's icon.
find_program(BC_WEB_RSVG rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
foreach(size 192 512)
  add_custom_command(OUTPUT "${BC_WEB_SITE}/icon-${size}.png"
    COMMAND ${BC_WEB_RSVG} --width ${size} --height ${size} --output "${BC_WEB_SITE}/icon-${size}.png"
            "${PROJECT_SOURCE_DIR}/desktop/beatcar.svg"
    DEPENDS "${PROJECT_SOURCE_DIR}/desktop/beatcar.svg" VERBATIM)
  list(APPEND bc_web_copies "${BC_WEB_SITE}/icon-${size}.png")
endforeach()
add_custom_target(bc_web_page ALL DEPENDS ${bc_web_copies})
