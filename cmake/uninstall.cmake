# Removes what an install recorded in MANIFEST (one path a line), then every directory of
# the game's own (share/plumadrift/..., libexec/plumadrift) that this leaves empty. Directories
# shared with other programs, such as share/applications, stay.
#
#   cmake -DMANIFEST=build/install_manifest.txt -P cmake/uninstall.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install record at ${MANIFEST}: nothing was installed from this "
                      "build with `cmake --install`, or the record has been removed")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(path IN LISTS installed)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
  # The deepest directory named plumadrift above the file is the game's own.
  if(NOT path MATCHES "^(.*/plumadrift)/")
    continue()
  endif()
  set(own "${CMAKE_MATCH_1}")
  cmake_path(GET path PARENT_PATH dir)
  while(IS_DIRECTORY "${dir}")
    cmake_path(IS_PREFIX own "${dir}" inside_own)
    if(NOT inside_own)
      break()
    endif()
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(left)
      break()
    endif()
    message(STATUS "Removing: ${dir}/")
    file(REMOVE_RECURSE "${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()
