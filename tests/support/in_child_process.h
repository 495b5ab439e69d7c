// Runs checks that leave process-wide state behind (a policy installed for good, engines that live
// to the end) in a child process of their own, so that the other tests of the same program still
// start from a clean process. The checks return an empty text when all held, else what failed.
// The child ends without running destructors, so it removes the temporary folders it made itself.

#pragma once

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#define EXPECT_CHECKS_PASS_IN_CHILD_PROCESS(checks)                                                \
    do {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                            \
        EXPECT_EXIT(                                                                               \
            {                                                                                      \
                const std::string failure = (checks)();                                            \
                ::calvera::testing_support::remove_own_temp_folders();                             \
                if (!failure.empty()) {                                                            \
                    std::fprintf(stderr, "%s\n", failure.c_str());                                 \
                    std::_Exit(1);                                                                 \
                }                                                                                  \
                std::_Exit(0);                                                                     \
            },                                                                                     \
            ::testing::ExitedWithCode(0), "");                                                     \
    } while (false)
