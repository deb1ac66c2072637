# Install rules and the Debian package (included by the top-level CMakeLists.txt).
#
# The tree is relocatable: bin/vantorel finds its data in ../share/vantorel. Installed:
#   bin/vantorel                                  stripped unless VANTOREL_INSTALL_STRIP is OFF
#   share/vantorel/                               the generated data folder
#   share/applications/vantorel.desktop           the launcher (StartupWMClass = window class)
#   share/icons/hicolor/NxN/apps/vantorel.png     the icon, N = 48, 128, 256
#   share/metainfo/<id>.metainfo.xml              the AppStream description
#   share/man/man6/vantorel.6.gz                  the manual page
#   share/doc/vantorel/copyright, changelog.gz    what a Debian package carries
# `cpack` in the build folder makes vantorel_<version>_<arch>.deb for /usr, with the program
# in /usr/games (Debian's place for games).

set(VANTOREL_RELEASE_DATE 2026-12-18) # of PROJECT_VERSION, for the metadata
set(VANTOREL_APPSTREAM_ID org.vantorel.Vantorel)
set(VANTOREL_HOMEPAGE "https://vantorel.org" CACHE STRING
    "Home page named by the AppStream data (its screenshot is docs/frames.jpg there)")
set(VANTOREL_MAINTAINER
    "Vantorel maintainers <maintainers@users.noreply.c-seed-d5ba5412.example>"
    CACHE STRING "Maintainer of the Debian package")
option(VANTOREL_INSTALL_STRIP "Strip the installed program" ON)

set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vantorel.metainfo.xml.in
               ${packaging_out}/${VANTOREL_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vantorel.6.in ${packaging_out}/vantorel.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${packaging_out}/changelog @ONLY)

# Compressed with -n (no name, no time stamp), so that the same sources give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_gzipped)
foreach(name vantorel.6 changelog)
  add_custom_command(
    OUTPUT ${packaging_out}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${packaging_out}/${name}
    DEPENDS ${packaging_out}/${name}
    COMMENT "Compressing ${name}")
  list(APPEND packaging_gzipped ${packaging_out}/${name}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${packaging_gzipped})

if(VANTOREL_INSTALL_STRIP)
  # Read by the target rule below; `cmake --install --strip` sets it too.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP 1)")
endif()
install(TARGETS vantorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/vantorel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_out}/${VANTOREL_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_out}/vantorel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorel)
foreach(size 48 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/data/icons/vantorel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vantorel.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VANTOREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time red/blue anaglyph demo with music")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTOREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTOREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION
    "About four and a half minutes of 3D and 2D scenes, most of them in red/blue
anaglyph stereo, kept in step with their own music. Every pixel is drawn by the
demo's own software renderer; the pictures, meshes, font and music are made by
the project's own generator when it is built.")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian-games.cmake)
include(CPack)
