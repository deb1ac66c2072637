# Run by CPack after it has installed into its staging folder (CPACK_PRE_BUILD_SCRIPTS):
# moves the program of the Debian package from usr/bin to usr/games, where Debian keeps its
# games. The program finds its data from either folder (../share/vantorel).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${staging}/bin/vantorel)
  message(FATAL_ERROR "the staged package has no ${staging}/bin/vantorel")
endif()
file(MAKE_DIRECTORY ${staging}/games)
file(RENAME ${staging}/bin/vantorel ${staging}/games/vantorel)
file(GLOB left ${staging}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${staging}/bin)
endif()
