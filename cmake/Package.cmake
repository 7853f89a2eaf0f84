# A Debian package of the installed game (cpack in a release build; scripts/package.sh). The
# libraries the program links come from dpkg-shlibdeps; what it opens at run time is named
# here: the GL driver SDL loads for its window, and the font the game draws its text with.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pebblecove")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "island game: fish, catch insects, sell, and sail on")
set(CPACK_PACKAGE_DESCRIPTION
    "A small single-player island game. Fish in the ponds, catch insects in the
meadows, sell what you carry at the shops, and spend the coins on upgrades,
buildings and the boat that sails on to the next island.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(PEBBLECOVE_MAINTAINER "The Pebblecove developers <pebblecove@pebblecove.org>" CACHE STRING
    "Who the Debian package names as its maintainer")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PEBBLECOVE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PEBBLECOVE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1-mesa-dri, fonts-dejavu-core")

# What every Debian package keeps in its documents folder: the copyright (the game's licence
# and the notices of what it ships) and, compressed, the changelog of a native package.
set(debian_docs "${CMAKE_BINARY_DIR}/dist/debian")
file(READ "${CMAKE_SOURCE_DIR}/LICENSE" licence)
file(READ "${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md" notices)
# Written as it reads: the notices hold addresses with @ that a configured file would take for
# variables.
file(WRITE "${debian_docs}/copyright.new"
     "Pebblecove, by the Pebblecove developers.\n\n${licence}\n\n${notices}")
file(COPY_FILE "${debian_docs}/copyright.new" "${debian_docs}/copyright" ONLY_IF_DIFFERENT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md"
             "${CMAKE_SOURCE_DIR}/dist/debian/changelog.in")
configure_file("${CMAKE_SOURCE_DIR}/dist/debian/changelog.in" "${debian_docs}/changelog" @ONLY)
add_custom_command(OUTPUT "${debian_docs}/changelog.gz"
                   COMMAND "${PEBBLECOVE_GZIP}" -9nc "${debian_docs}/changelog"
                           > "${debian_docs}/changelog.gz"
                   DEPENDS "${debian_docs}/changelog" VERBATIM)
add_custom_target(pebblecove_changelog ALL DEPENDS "${debian_docs}/changelog.gz")
install(FILES "${debian_docs}/copyright" "${debian_docs}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/pebblecove")
include(CPack)
