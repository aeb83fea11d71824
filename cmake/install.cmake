# Install rules, an uninstall target and the Debian package.
#
#   <prefix>/bin/plumadrift                          the launcher (/usr/games in the package)
#   <prefix>/libexec/plumadrift/plumadrift           the game itself
#   <prefix>/libexec/plumadrift/freesansbold.ttf     a link to the system's FreeSans Bold
#   <prefix>/share/plumadrift/assets/                its pictures and sounds
#   <prefix>/share/applications/plumadrift.desktop
#   <prefix>/share/metainfo/example.plumadrift.Plumadrift.metainfo.xml
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/plumadrift.png   N = 48, 64, 128, 256
#   <prefix>/share/man/man6/plumadrift.6.gz
#
# The rules come in three components:
#   game      everything but the launcher;
#   launcher  the launcher in bin/, for installs with `cmake --install`;
#   debian    only on request: the launcher in games/, the copyright file (which names the
#             commit and its source archive) and the changelog.
# `cmake --install build` installs game and launcher and keeps its record in
# build/install_manifest.txt, which `cmake --build build --target uninstall` reads. The
# package and the tests install single components, whose records go to
# install_manifest_<component>.txt, so they never overwrite a player's record.
include(GNUInstallDirs)

set(PLUMADRIFT_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/plumadrift")
set(PLUMADRIFT_DATA_DIR "${CMAKE_INSTALL_DATAROOTDIR}/plumadrift")
set(PLUMADRIFT_MAINTAINER "Plumadrift developers <developers@plumadrift.example>" CACHE STRING
    "The package's maintainer, as \"name <address>\"")

# The launcher reaches the program and the data by paths relative to its own directory;
# bin/ and games/ lie at the same depth, so one script serves both.
file(RELATIVE_PATH PLUMADRIFT_LAUNCHER_TO_DATA "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${PLUMADRIFT_DATA_DIR}")
file(RELATIVE_PATH PLUMADRIFT_LAUNCHER_TO_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${PLUMADRIFT_PROGRAM_DIR}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/plumadrift.sh.in
               ${CMAKE_BINARY_DIR}/packaging/plumadrift @ONLY)

# The manual page and the changelog are installed compressed, without a name or a time
# stamp in the gzip header, so the package's contents do not change from build to build.
foreach(doc plumadrift.6 changelog)
  execute_process(COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/${doc}
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${doc}.gz COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/packaging/${doc})
endforeach()

install(TARGETS plumadrift RUNTIME DESTINATION "${PLUMADRIFT_PROGRAM_DIR}" COMPONENT game)
# A stripped install (`cmake --install --strip`, and the package) also drops the compiler's
# notes, which the program does not need.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PLUMADRIFT_PROGRAM_DIR}/plumadrift\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT game)
install(CODE "set(PLUMADRIFT_FACE \"${FACE_SOURCE}\")
set(PLUMADRIFT_PROGRAM_DIR \"${PLUMADRIFT_PROGRAM_DIR}\")
include(\"${CMAKE_SOURCE_DIR}/cmake/install_face.cmake\")" COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION "${PLUMADRIFT_DATA_DIR}" COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/plumadrift.desktop
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications" COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/example.plumadrift.Plumadrift.metainfo.xml
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" COMPONENT game)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}.png
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
          RENAME plumadrift.png COMPONENT game)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/plumadrift.6.gz
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)

install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/plumadrift DESTINATION "${CMAKE_INSTALL_BINDIR}"
        COMPONENT launcher)

install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/plumadrift DESTINATION games
        COMPONENT debian EXCLUDE_FROM_ALL)
# The copyright file names the commit the package is built from, and its source archive
# beside the package; written at each build (cmake/copyright.cmake).
add_custom_target(plumadrift_copyright ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUT=${CMAKE_BINARY_DIR}/packaging/copyright -P ${CMAKE_SOURCE_DIR}/cmake/copyright.cmake
  BYPRODUCTS ${CMAKE_BINARY_DIR}/packaging/copyright
  VERBATIM)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/plumadrift" COMPONENT debian EXCLUDE_FROM_ALL)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what `cmake --install` installed from this build"
  VERBATIM)

# A Debian package by `cpack -G DEB` in the build directory: the game and debian components
# under /usr, the program stripped, its library dependencies worked out by dpkg-shlibdeps,
# and the face taken from fonts-freefont-ttf.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plumadrift)
set(CPACK_PACKAGE_VENDOR "Plumadrift developers")
set(CPACK_PACKAGE_CONTACT "${PLUMADRIFT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Steer Vexlo through the sky and land it on the balloon")
# The package's extended description, in lines short enough for the control file.
set(CPACK_PACKAGE_DESCRIPTION [[A small arcade game for the desktop. Vexlo falls through the sky, and
the player steers it left and right with the arrow keys so that it lands
on the balloon that patrols along the bottom. Gas clouds rise from below
in every round, more and faster each time; from round 3 on, birds cross
the sky too. Touching either, or missing the balloon, ends the game.]])
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};plumadrift;game;/;${CMAKE_BINARY_DIR};plumadrift;debian;/")
# Install with DESTDIR, so that the install step sees the real prefix /usr and makes the
# face's link relative.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-freefont-ttf)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
