# Installing and packaging the Linux hack. Debian's xscreensaver finds hacks only in
# /usr/libexec/xscreensaver and their settings in /usr/share/xscreensaver/config, so the prefix
# defaults to /usr rather than /usr/local; `cmake --install ... --prefix DIR` still chooses another.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()

# Hardened as Debian builds its packages: fortified libc calls (they need the optimizer), a
# stack protector, a position-independent executable, relocations read-only and bound at start.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro,-z,now)

set(VINTRELLA_MAINTAINER "Vintrella developers <maintainers@vintrella.invalid>"
    CACHE STRING "The package's Maintainer: a name and a mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vintrella)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "crystals piling up, an XScreenSaver hack")
# Below the summary, which CPack puts first; lines of at most 80 characters, as the control file
# shows them.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Crystals of six to nine arms, their branches sprouting smaller branches,\n"
       "pile up in pale grey-blue over a black screen or over a still picture of\n"
       "the desktop or of your images, until the screen is wiped and the piling\n"
       "starts again.\n"
       ".\n"
       "Vintrella began as a screen saver for Windows; this hack for XScreenSaver\n"
       "draws the same crystals in the same places on a screen of the same size.\n"
       "The package holds the hack, its settings for xscreensaver-settings and its\n"
       "man page. To add it to the daemon's list, run\n"
       "/usr/libexec/xscreensaver/vintrella --add-to-list")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VINTRELLA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The versions the binary needs, from the libraries it links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
# A cross build packages for the processor it builds for, not for this machine's (dpkg's default).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)
