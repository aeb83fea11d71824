# The game as a web page: plumadrift.html from the page's own shell
# (src/platform/web/shell.html), plumadrift.js and plumadrift.wasm, and plumadrift.data with
# assets/ and the face at the paths the game reads them from (/assets/..., /freesansbold.ttf,
# in the folder the game starts in). scripts/package-web.sh zips them.
set_target_properties(plumadrift PROPERTIES SUFFIX ".html")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/library_funcs.txt "$autoResumeAudioContext\n$dynCall\n")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/asyncify_remove.txt "SDL_Delay\n")

set(PLUMADRIFT_WEB_SHELL ${CMAKE_SOURCE_DIR}/src/platform/web/shell.html)
file(GLOB_RECURSE PLUMADRIFT_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)

target_link_options(plumadrift PRIVATE
  # The game's blocking screens and its pacer wait for the page's events and frames as they
  # are written: the calls that wait unwind to the browser and come back (Asyncify), with room
  # for the deepest stack that waits. Only the functions between main and a wait are
  # instrumented for it: each instrumented function saves and checks its state around every
  # call, which in the drawing and the sound's mixing would cost every frame. The waits are
  # reached by direct calls only, so calls through pointers (SDL's drivers, pixman's paths,
  # the mixer's callbacks) are taken never to wait; and SDL_Delay waits only in SDL's threads'
  # loops and SDL's own event wait, neither of which the page's build runs, so SDL's locks,
  # surfaces and audio, which may reach it, are left as they are. The link lists what was
  # instrumented (ASYNCIFY_ADVISE), which cmake/web-link.sh checks.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IGNORE_INDIRECT
  -sASYNCIFY_REMOVE=@${CMAKE_CURRENT_BINARY_DIR}/asyncify_remove.txt -sASYNCIFY_ADVISE
  # Whole frames and images take more than the first 16 MB: the memory grows as needed. No
  # threads: a plain web host gives no shared memory.
  -sALLOW_MEMORY_GROWTH
  # SDL's audio resumes the page's audio context itself at the first key or click, and calls
  # back into the program through dynCall (names with a $, given in a file, out of the shell's
  # reach).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_BINARY_DIR}/library_funcs.txt
  # Debian's Emscripten has no HTML minifier.
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${PLUMADRIFT_WEB_SHELL}"
  "SHELL:--preload-file ${FACE_SOURCE}@/freesansbold.ttf")
# Each asset on its own, in the glob's sorted order: the data file then holds them in the same
# order from any checkout (a folder would be packed in the order the file system lists it).
foreach(asset ${PLUMADRIFT_WEB_ASSETS})
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${asset})
  target_link_options(plumadrift PRIVATE "SHELL:--preload-file ${asset}@/${name}")
endforeach()
# Which objects and archive members the link took, in plumadrift.inputs, for the notices of
# everything the page ships (scripts/package-web.sh); the functions Asyncify instrumented, in
# plumadrift.asyncify, checked against the game's waits; the data's name in the .js follows
# from its contents (cmake/web-link.sh).
set_target_properties(plumadrift PROPERTIES CXX_LINKER_LAUNCHER
  "${PLUMADRIFT_EMCC_ENV};${CMAKE_SOURCE_DIR}/cmake/web-link.sh;${CMAKE_CURRENT_BINARY_DIR}/plumadrift.inputs;${CMAKE_CURRENT_BINARY_DIR}/plumadrift.asyncify")
set_property(TARGET plumadrift APPEND PROPERTY LINK_DEPENDS ${PLUMADRIFT_WEB_SHELL}
             ${FACE_SOURCE} ${PLUMADRIFT_WEB_ASSETS} ${CMAKE_SOURCE_DIR}/cmake/web-link.sh)

# The game's icon beside the page, as its favicon.
add_custom_command(TARGET plumadrift POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/packaging/icons/64x64.png
          $<TARGET_FILE_DIR:plumadrift>/plumadrift.png)
