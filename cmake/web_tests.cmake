# The in-process test programs built with Emscripten run under node (CTest's emulator, which
# Emscripten's platform file sets to node): each a program.js and .wasm, the files it reads
# embedded, and tests/node/page.js run before it.
#
# Every test source sees tests/node/death_tests.h first: it stands in for EXPECT_EXIT, which
# needs a process of its own.
target_compile_options(test_main PUBLIC "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/node/death_tests.h")

# The tests end the game's endless screens by throwing out of them: the whole test build has
# C++ exceptions, which Emscripten leaves out unless asked (the page's build has none).
target_compile_options(plumadrift_options INTERFACE -fexceptions)
target_link_options(plumadrift_options INTERFACE -fexceptions)

set(PLUMADRIFT_NODE_PAGE ${CMAKE_SOURCE_DIR}/tests/node/page.js)
file(GLOB_RECURSE PLUMADRIFT_TEST_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)

function(run_under_node program)
  target_link_options(${program} PRIVATE
    -sENVIRONMENT=node
    # Compiled as it is read from its file: this Emscripten would fetch() it, which node's
    # fetch cannot do for a file.
    -sWASM_ASYNC_COMPILATION=0
    # main's return value is the process's exit code.
    -sEXIT_RUNTIME
    -sALLOW_MEMORY_GROWTH
    # The checkout's assets/ at the checkout's path, where the tests start, and the face where
    # the game reads it in a page, beside the program (SDL's base path there is "/").
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets@${CMAKE_SOURCE_DIR}/assets"
    "SHELL:--embed-file ${FACE_SOURCE}@/freesansbold.ttf"
    "SHELL:--pre-js ${PLUMADRIFT_NODE_PAGE}")
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${PLUMADRIFT_NODE_PAGE}
               ${FACE_SOURCE} ${PLUMADRIFT_TEST_ASSETS})
endfunction()

# The tests left out of the run under node, each for its reason.
set(PLUMADRIFT_NODE_LEFT_OUT
  # They check that the game ends, with its status and its last lines (the quit path), which
  # GoogleTest does in a process of its own, and a program under node cannot start one.
  CloseInTheSameBatch.AMessageScreenDismissedEndsTheGame
  CloseInTheSameBatch.OnTheMainMenuNoGameOrRulesScreenStarts
  Menu.HoverBandsDecideWhatAPressDoesWhateverThePointersX
  Menu.KeyThreeAndCloseRequestsLeaveWithStatusZero
  Menu.TheHoverSoundOfAPressThatStartsAScreenPlaysWhenItReturns
  Rules.EscapeThenACloseRequestLeavesWithStatusZero
  PadOnMenu.ACloseRequestLaterInTheBatchIsHonoured
  PadOnMenu.AOrStartChoosesTheMarkedOptionAsItsKeyWould
  PlayExit.ACloseRequestEndsTheGameWithStatusZeroFromEveryState
  WaitingPasses.ACloseRequestAfterAWaitLeavesWithStatusZero
  # In a page the browser shows the game fullscreen (toggle_system_fullscreen), not SDL's
  # window, which keeps the game's size.
  WindowEvents.FullscreenChordsSwitchTheWindowAndReachNoScreen)
list(JOIN PLUMADRIFT_NODE_LEFT_OUT ":" left_out)
set(PLUMADRIFT_NODE_FILTER "--gtest_filter=-${left_out}")
