# Installing and packaging the Linux hack. Debian's xscreensaver finds hacks only in
# /usr/libexec/xscreensaver and their settings in /usr/share/xscreensaver/config, so the prefix
# defaults to /usr rather than /usr/local; `cmake --install ... --prefix DIR` still chooses another.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vintrella)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vintrella crystals as an XScreenSaver hack")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Crystals of six to nine arms pile up in pale grey-blue over a black screen or a still "
       "picture of the desktop, as the Vintrella screen saver for Windows draws them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vintrella developers <vintrella@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
# A cross build packages for the processor it builds for, not for this machine's (dpkg's default).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)
