# The Debian package, made by cpack in a build configured for Debian's layout
# (packaging/build_deb.sh): the program in /usr/games, its data in
# /usr/share/games/veltrano. Depends are read from the libraries the program
# links (dpkg-shlibdeps), not written here.

# Whoever publishes the package sets its maintainer; the default is plainly no
# one's (.invalid is a top-level domain reserved never to exist; lintian
# wants a name below it).
set(VELTRANO_MAINTAINER "Veltrano maintainers (placeholder) <maintainer@placeholder.invalid>" CACHE STRING
    "Maintainer of the Debian package, name and address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELTRANO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # veltrano_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "2D space shooter with a campaign and a duel for two
A space shooter with German screen texts, first made for a small Linux
handheld with a 320x240 screen, an eight-way pad and six buttons, played in a
window or fullscreen with the keyboard or a gamepad.
.
The campaign has three scrolling missions on fixed enemy waves, a weapons
shop after every won mission, a final boss and five save slots. In the duel
two players share one keyboard or pad: three arenas, five modes, and a
shield and a laser unlocked in the campaign.")
if(CMAKE_CROSSCOMPILING)
  # Debian's name of the target architecture (dpkg would give this machine's).
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
endif()

# What Debian wants of every package besides the installed files: the
# copyright note and a changelog in the documentation folder, manual pages
# compressed. Done on cpack's staging copy, so that cmake --install stays as it is.
# The release date, written as a changelog wants it.
execute_process(COMMAND date -u -R -d "${VELTRANO_RELEASE_DATE} 12:00" OUTPUT_VARIABLE VELTRANO_CHANGELOG_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(CPACK_VELTRANO_COPYRIGHT ${CMAKE_CURRENT_SOURCE_DIR}/copyright)
set(CPACK_VELTRANO_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/deb_staging.cmake)
# A cross build's package reads the target's libraries and their Depends from
# a package database of its own (packaging/arm64_sysroot.sh makes one).
if(CMAKE_CROSSCOMPILING)
  set(VELTRANO_TARGET_DPKG "" CACHE PATH "dpkg database of the target's libraries, for a cross build's package")
  set(CPACK_VELTRANO_SHLIBDEPS_ADMINDIR ${VELTRANO_TARGET_DPKG})
  set(CPACK_VELTRANO_TARGET_LIBRARY_DIRS ${VELTRANO_ARM64_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
                                         ${VELTRANO_ARM64_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cpack_cross.cmake)
endif()

include(CPack)
