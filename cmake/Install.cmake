# The installed game: bin/pebblecove, its content in share/pebblecove/, the menu entry, the
# icons, the software centre's metadata and the man page. The program finds its content from
# its own folder (../share/pebblecove with the default folders), so the installed tree works
# wherever it is unpacked.
include(GNUInstallDirs)

set(PEBBLECOVE_APP_ID "org.pebblecove.pebblecove")
set(PEBBLECOVE_HOMEPAGE "https://pebblecove.org/" CACHE STRING
    "The game's home page, named in the software centre's metadata")
set(PEBBLECOVE_SCREENSHOT_URL "https://pebblecove.org/screenshots" CACHE STRING
    "Where the software centre fetches dist/screenshots/ from")
set(PEBBLECOVE_PROJECT_LICENSE "Zlib" CACHE STRING "The game's licence as an SPDX name")

# From the installed program's folder to its content: relative, so the tree may move.
file(RELATIVE_PATH PEBBLECOVE_INSTALLED_CONTENT "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/pebblecove")
target_compile_definitions(pebblecove PRIVATE
  PEBBLECOVE_INSTALLED_CONTENT="${PEBBLECOVE_INSTALLED_CONTENT}")

# The window's icon, built into the program: a window needs it before any content is read.
set(PEBBLECOVE_WINDOW_ICON "${CMAKE_SOURCE_DIR}/dist/icons/pebblecove-128.png")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PEBBLECOVE_WINDOW_ICON}")
file(READ "${PEBBLECOVE_WINDOW_ICON}" icon_hex HEX)
string(LENGTH "${icon_hex}" icon_hex_length)
math(EXPR icon_size "${icon_hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," icon_bytes "${icon_hex}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/WindowIcon.cpp" CONTENT
"// Written by cmake/Install.cmake from dist/icons/pebblecove-128.png.
#include <cstddef>
extern const unsigned char kWindowIconPng[] = {${icon_bytes}};
extern const std::size_t kWindowIconPngSize = ${icon_size};
" @ONLY)
target_sources(pebblecove PRIVATE "${CMAKE_BINARY_DIR}/generated/WindowIcon.cpp")

install(TARGETS pebblecove RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/content/" DESTINATION "${CMAKE_INSTALL_DATADIR}/pebblecove")

set(PEBBLECOVE_INSTALLED_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}")
configure_file("${CMAKE_SOURCE_DIR}/dist/${PEBBLECOVE_APP_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/dist/${PEBBLECOVE_APP_ID}.metainfo.xml" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/dist/pebblecove.6" "${CMAKE_BINARY_DIR}/dist/pebblecove.6"
               @ONLY)

install(FILES "${CMAKE_SOURCE_DIR}/dist/${PEBBLECOVE_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_BINARY_DIR}/dist/${PEBBLECOVE_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# Installed compressed, as man finds it and Debian keeps it; -n leaves the build's time out, so
# the same source makes the same file.
find_program(PEBBLECOVE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/dist/pebblecove.6.gz"
                   COMMAND "${PEBBLECOVE_GZIP}" -9nc "${CMAKE_BINARY_DIR}/dist/pebblecove.6"
                           > "${CMAKE_BINARY_DIR}/dist/pebblecove.6.gz"
                   DEPENDS "${CMAKE_BINARY_DIR}/dist/pebblecove.6" VERBATIM)
add_custom_target(pebblecove_man ALL DEPENDS "${CMAKE_BINARY_DIR}/dist/pebblecove.6.gz")
install(FILES "${CMAKE_BINARY_DIR}/dist/pebblecove.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
foreach(size 64 128 256)
  install(FILES "${CMAKE_SOURCE_DIR}/dist/icons/pebblecove-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${PEBBLECOVE_APP_ID}.png")
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/dist/icons/pebblecove.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${PEBBLECOVE_APP_ID}.svg")
