# What `cmake --install` puts where: the layout of a Debian system (GNUInstallDirs).
# tools/package-deb makes the .deb packages from these same rules (Packages.cmake),
# one component a package: `game` is the package golvix, `rank` golvix-rank.
# Included from the top CMakeLists.txt once every target is defined.

include(GNUInstallDirs)

# Debian's packages put games in /usr/games (tools/package-deb sets this); a plain
# install puts golvix beside every other program.
set(GOLVIX_INSTALL_GAMESDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
  "where golvix is installed, below the prefix (Debian: games)")
set(GOLVIX_INSTALL_ASSETSDIR "${CMAKE_INSTALL_DATADIR}/golvix")
set(GOLVIX_INSTALLED_ASSETS_DIR "${CMAKE_INSTALL_FULL_DATADIR}/golvix")
cmake_path(ABSOLUTE_PATH GOLVIX_INSTALL_GAMESDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
  OUTPUT_VARIABLE GOLVIX_GAME_PATH)
cmake_path(APPEND GOLVIX_GAME_PATH golvix)

# The program looks for its assets beside itself before the installed folder, so
# the build tree links the source tree's there: the same binary runs from the build
# and, once installed, never reaches into a source tree.
target_compile_definitions(golvix_game PRIVATE
  GOLVIX_INSTALLED_ASSETS_DIR="${GOLVIX_INSTALLED_ASSETS_DIR}")
if(NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_BINARY_DIR}/assets" SYMBOLIC)
endif()

install(TARGETS golvix RUNTIME DESTINATION "${GOLVIX_INSTALL_GAMESDIR}" COMPONENT game)
# The READMEs describe the formats for the game's developers; LEIA-ME.txt, for the
# teachers who correct the instructions, stays.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${GOLVIX_INSTALL_ASSETSDIR}"
  COMPONENT game PATTERN README.md EXCLUDE)

set(GOLVIX_APP_ID org.golvix.Golvix)
configure_file("${CMAKE_CURRENT_LIST_DIR}/${GOLVIX_APP_ID}.desktop.in"
  "${CMAKE_BINARY_DIR}/packaging/${GOLVIX_APP_ID}.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${GOLVIX_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT game)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/${GOLVIX_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT game)

install(FILES "${CMAKE_CURRENT_LIST_DIR}/icons/golvix.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT game)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/icons/golvix-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
    RENAME golvix.png COMPONENT game)
endforeach()

# Man pages are installed compressed, as Debian keeps them.
configure_file("${CMAKE_CURRENT_LIST_DIR}/golvix.6.in" "${CMAKE_BINARY_DIR}/packaging/golvix.6" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/golvix.6.gz"
  COMMAND gzip -9nf -k "${CMAKE_BINARY_DIR}/packaging/golvix.6"
  DEPENDS "${CMAKE_BINARY_DIR}/packaging/golvix.6" VERBATIM)
add_custom_target(golvix_man ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/golvix.6.gz")
install(FILES "${CMAKE_BINARY_DIR}/packaging/golvix.6.gz"
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)

# The ranking service, its systemd unit and the account it runs as.
if(TARGET golvix-rank)
  install(TARGETS golvix-rank RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT rank)
  set(GOLVIX_RANK_PATH "${CMAKE_INSTALL_FULL_BINDIR}/golvix-rank")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/golvix-rank/golvix-rank.service.in"
    "${CMAKE_BINARY_DIR}/packaging/golvix-rank.service" @ONLY)
  # lib/, not the multiarch library folder: systemd reads units from
  # /usr/lib/systemd/system and /usr/local/lib/systemd/system.
  install(FILES "${CMAKE_BINARY_DIR}/packaging/golvix-rank.service"
    DESTINATION lib/systemd/system COMPONENT rank)
endif()
