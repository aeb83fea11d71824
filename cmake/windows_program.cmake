# The game as a Windows desktop program: no console window opens beside it, and its .exe
# carries the game's icon, its version and the manifest (src/platform/windows/plumadrift.rc).
enable_language(RC)
set_target_properties(plumadrift PROPERTIES WIN32_EXECUTABLE ON)

# The version resource takes four numbers; the project's version gives two or three.
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    set(PROJECT_VERSION_${part} 0)
  endif()
endforeach()
set(PLUMADRIFT_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.\
${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
string(REPLACE "." "," PLUMADRIFT_VERSION_COMMAS "${PLUMADRIFT_FILE_VERSION}")
set(resources ${CMAKE_BINARY_DIR}/windows)
configure_file(${CMAKE_SOURCE_DIR}/src/platform/windows/plumadrift_version.h.in
               ${resources}/plumadrift_version.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/src/platform/windows/plumadrift.manifest.in
               ${resources}/plumadrift.manifest @ONLY)

# The resources alone, without the game's compiler options, which the resource compiler does
# not take; it finds the files that the .rc names in its include folders.
add_library(plumadrift_resources OBJECT src/platform/windows/plumadrift.rc)
target_include_directories(plumadrift_resources PRIVATE ${resources}
                           ${CMAKE_SOURCE_DIR}/packaging/icons)
set_property(SOURCE src/platform/windows/plumadrift.rc APPEND PROPERTY OBJECT_DEPENDS
             ${resources}/plumadrift_version.h ${resources}/plumadrift.manifest
             ${CMAKE_SOURCE_DIR}/packaging/icons/plumadrift.ico)
target_link_libraries(plumadrift PRIVATE plumadrift_resources)

# No time of the link in the PE header: the same commit and libraries give the same .exe,
# whichever folder it is built in and whenever.
target_link_options(plumadrift PRIVATE -Wl,--no-insert-timestamp)
