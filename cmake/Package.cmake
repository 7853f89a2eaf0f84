# A Debian package of the installed game (cpack in a release build; scripts/package.sh). The
# libraries the program links come from dpkg-shlibdeps; what it opens at run time is named
# here: the GL driver SDL loads for its window, and the font the game draws its text with.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pebblecove")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "island game: fish, catch insects, sell, and sail on")
set(CPACK_PACKAGE_DESCRIPTION
    "A small single-player island game. Fish in the ponds, catch insects in the meadows, sell
what you carry at the shops, and spend the coins on upgrades, buildings and the boat that
sails on to the next island.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Pebblecove developers <pebblecove@pebblecove.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PEBBLECOVE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1-mesa-dri, fonts-dejavu-core")
include(CPack)
