# Run at install time: puts freesansbold.ttf beside the installed game as a link to the
# system's FreeSans Bold (PLUMADRIFT_FACE), and adds the link to the install record. The
# link is relative when the face lies under the install prefix, as in a package for /usr,
# and absolute otherwise, so that an installed tree can still be moved as a whole.
set(dir "${CMAKE_INSTALL_PREFIX}/${PLUMADRIFT_PROGRAM_DIR}")
cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${PLUMADRIFT_FACE}" NORMALIZE face_under_prefix)
if(face_under_prefix)
  file(RELATIVE_PATH target "${dir}" "${PLUMADRIFT_FACE}")
else()
  set(target "${PLUMADRIFT_FACE}")
endif()
set(link "$ENV{DESTDIR}${dir}/freesansbold.ttf")
message(STATUS "Installing: ${link} -> ${target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${dir}")
file(REMOVE "${link}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
