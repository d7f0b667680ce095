# The .deb packages, made by CPack from the install rules of Install.cmake:
# component `game` is the package golvix, `rank` the package golvix-rank.
# tools/package-deb configures a build for /usr and runs CPack on it.

set(GOLVIX_PACKAGE_MAINTAINER "The Golvix developers <golvix@invalid>" CACHE STRING
  "the Maintainer field of the .deb packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME golvix)
set(CPACK_PACKAGE_VENDOR "The Golvix developers")
# The binary knows its data folder from the prefix it was configured with, so the
# packages install under that same prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET golvix-rank)
  list(APPEND CPACK_COMPONENTS_ALL rank)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GOLVIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the programs link, as Debian's own packages do.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME golvix)
# libcurl is opened only when the ranking is first used, SDL_mixer when the
# sound device opens, librsvg when the first picture is read and espeak-ng
# (with its voices, which are data) when something is first read aloud, so
# dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
  "libcurl4, libsdl2-mixer-2.0-0, librsvg2-2, libespeak-ng1, espeak-ng-data")
set(CPACK_COMPONENT_GAME_DESCRIPTION
  "football game for learning the four operations of arithmetic
Golvix teaches children of 7 to 11 addition, subtraction, multiplication and
division under a football theme, in Portuguese: every answer is a kick at the
goal, runs of right answers earn gold balls and stars, a score card shows
trophies, and finished players can enter the school's online top five.

It is made for old school laptops, often offline: it starts fast, idles at
almost no processor time and keeps every child's progress on the machine.")

set(CPACK_DEBIAN_RANK_PACKAGE_NAME golvix-rank)
set(CPACK_DEBIAN_RANK_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_RANK_PACKAGE_SECTION net)
set(CPACK_DEBIAN_RANK_PACKAGE_CONTROL_EXTRA
  "${CMAKE_CURRENT_LIST_DIR}/golvix-rank/postinst;${CMAKE_CURRENT_LIST_DIR}/golvix-rank/prerm;${CMAKE_CURRENT_LIST_DIR}/golvix-rank/postrm")
set(CPACK_DEBIAN_RANK_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RANK_DESCRIPTION
  "ranking service for the game Golvix
golvix-rank keeps the online top five that Golvix lists and records into, for
one school (a SQLite file) or a network of schools (PostgreSQL). The package
runs it under systemd as its own system user, golvix-rank, listening on port
8765 of every address, with its database and key in /var/lib/golvix-rank.")

include(CPack)
