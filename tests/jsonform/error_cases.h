#pragma once

// A table of inputs and the error each gives, the same on every reading route.

#include "routes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

namespace calvera::jsonform::test {

struct Case {
    std::string_view input;
    std::string_view error;  // "(read)" when it reads, on every route
};

template <typename T>
void expect_errors(std::initializer_list<Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(error_of<T>(c.input), c.error);
    }
}

}
