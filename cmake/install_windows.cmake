# Install rules on Windows: the game in one flat folder, as a player unpacks it.
#
#   <prefix>/plumadrift.exe
#   <prefix>/freesansbold.ttf    a copy of FreeSans Bold (FACE_SOURCE) from the build machine
#   <prefix>/assets/             its pictures and sounds
#
# The game changes to its own folder when it starts, so it finds assets/ wherever it is
# started from. The libraries' DLLs are added by the packaging.
install(TARGETS plumadrift RUNTIME DESTINATION . COMPONENT game)
install(FILES ${FACE_SOURCE} DESTINATION . RENAME freesansbold.ttf COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION . COMPONENT game)
