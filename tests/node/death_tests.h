// Included first in every test source of a web build. GoogleTest checks that the game ends
// (the quit path, with its status and its last lines) by running the check in a process of its
// own, and a program under node cannot start one: GoogleTest built with Emscripten has no
// EXPECT_EXIT. The tests that hold such a check are left out of the run by name
// (cmake/web_tests.cmake); should one be left in, it fails here rather than pass unchecked.
#pragma once

#include <gtest/gtest.h>

#if !GTEST_HAS_DEATH_TEST
#define EXPECT_EXIT(statement, predicate, regex)                                                   \
    ADD_FAILURE() << "this test checks that the game ends, which cannot be checked under node; "   \
                     "leave it out of the run under node (cmake/web_tests.cmake)"
#endif
