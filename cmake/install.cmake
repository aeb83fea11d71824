# Install rules: the plumadrift command, its data, a desktop entry and the icon.
#
#   <prefix>/bin/plumadrift                          a wrapper that starts the game in its data
#   <prefix>/share/plumadrift/plumadrift             the game itself
#   <prefix>/share/plumadrift/freesansbold.ttf       its face, beside it
#   <prefix>/share/plumadrift/assets/                its pictures and sounds
#   <prefix>/share/applications/plumadrift.desktop
#   <prefix>/share/icons/hicolor/64x64/apps/plumadrift.png
include(GNUInstallDirs)

set(PLUMADRIFT_DATA_DIR "${CMAKE_INSTALL_DATADIR}/plumadrift")

# The wrapper reaches the data by a path relative to its own directory.
file(RELATIVE_PATH PLUMADRIFT_BIN_TO_DATA "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${PLUMADRIFT_DATA_DIR}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/plumadrift.sh.in
               ${CMAKE_BINARY_DIR}/packaging/plumadrift @ONLY)

install(TARGETS plumadrift RUNTIME DESTINATION "${PLUMADRIFT_DATA_DIR}")
install(FILES "${FACE_SOURCE}" DESTINATION "${PLUMADRIFT_DATA_DIR}" RENAME freesansbold.ttf)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION "${PLUMADRIFT_DATA_DIR}")
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/plumadrift DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/plumadrift.desktop
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon.png
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps" RENAME plumadrift.png)

# A Debian package by `cpack -G DEB` in the build directory. It ships its own copy of the
# face, so it needs only the media libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plumadrift)
set(CPACK_PACKAGE_VENDOR "Plumadrift developers")
set(CPACK_PACKAGE_CONTACT "Plumadrift developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Steer Vexlo through the sky and land it on the balloon")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0, libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0")
include(CPack)
