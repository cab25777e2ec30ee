# `cmake --install` and CPack: the game, its data, the desktop entry, icons and metainfo.
#
#   <prefix>/bin/beatcar
#   <prefix>/share/beatcar/{assets,generated}      found by the executable as ../share/beatcar
#   <prefix>/share/applications/org.beatcar.Beatcar.desktop
#   <prefix>/share/icons/hicolor/{48x48,...,scalable}/apps/org.beatcar.Beatcar.{png,svg}
#   <prefix>/share/metainfo/org.beatcar.Beatcar.metainfo.xml
#   <prefix>/share/doc/beatcar/copyright           the licences the about page also shows
include(GNUInstallDirs)
set(BC_APP_ID org.beatcar.Beatcar)
set(BC_DATA_DEST ${CMAKE_INSTALL_DATADIR}/beatcar)

# The game's content is built before the game, so `--target beatcar` alone gives a playable tree.
foreach(content bc_stages bc_music bc_icons bc_sfx)
  if(TARGET ${content})
    add_dependencies(beatcar ${content})
  endif()
endforeach()

# The application icon at the sizes desktops ask for, and the window's own.
set(bc_app_icon_sizes 48 64 128 256)
set(bc_app_icons)
foreach(size ${bc_app_icon_sizes})
  set(png ${BC_GENERATED_DIR}/app-icon/${size}/${BC_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BC_GENERATED_DIR}/app-icon/${size}
    COMMAND ${BC_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
            ${PROJECT_SOURCE_DIR}/desktop/beatcar.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/desktop/beatcar.svg
    COMMENT "Rasterising the application icon at ${size} px"
    VERBATIM)
  list(APPEND bc_app_icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(bc_app_icon ALL DEPENDS ${bc_app_icons})
add_dependencies(beatcar bc_app_icon)

configure_file(${PROJECT_SOURCE_DIR}/desktop/${BC_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${BC_APP_ID}.metainfo.xml @ONLY)

install(TARGETS beatcar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${BC_ASSET_DIR}/ DESTINATION ${BC_DATA_DEST}/assets
        PATTERN "*.score" EXCLUDE)
# Everything built for the game but the notice server's content and the build's own notes (beat
# lists and loudness figures of the music).
install(DIRECTORY ${BC_GENERATED_DIR}/ DESTINATION ${BC_DATA_DEST}/generated
        PATTERN "server" EXCLUDE PATTERN "*.beats" EXCLUDE REGEX "music/[^/]*\\.json$" EXCLUDE
        PATTERN "*.tmp" EXCLUDE PATTERN "*.part" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${BC_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/beatcar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${BC_APP_ID}.svg)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${BC_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BC_ASSET_DIR}/about/licences.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/beatcar RENAME copyright)

# `cpack` in the build folder makes beatcar_<version>_<arch>.deb for Debian 12.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME beatcar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music-rhythm steering game: turn on the beat")
set(CPACK_PACKAGE_CONTACT "The Beatcar developers <beatcar@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies come from dpkg-shlibdeps; the font is looked up at run time, and the
# libraries opened on first use (src/platform/dynlib) are named here, out of its sight: HTTP
# (net/curl_calls.h), SDL with the window and sound card (platform/sdl), the import's decoders
# and beat tracker (import/decoder_calls.h, aubio_calls.h), practice's time stretch, JPEG
# pictures and crash symbols. The install check
# finds them in the binary and wants each one's package here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-cjk, libaubio5, libcurl4, libdw1, libmpg123-0, librubberband2, libsamplerate0, libsdl2-2.0-0, libsndfile1, libturbojpeg0")
set(CPACK_STRIP_FILES ON)
include(CPack)
