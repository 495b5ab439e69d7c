#pragma once

#include "base/assert.h"

#include <tl/expected.hpp>

#include <string>
#include <type_traits>
#include <utility>

// TRY(expr): evaluates a Result; on error returns that error from the enclosing function (converting it
// to the enclosing function's error type), otherwise yields the value. Works for Result<void> too.
#define TRY(expression)                                                  \
    __extension__({                                                      \
        auto&& try_result_ = (expression);                               \
        if (!try_result_) [[unlikely]]                                   \
            return tl::make_unexpected(std::move(try_result_).error());  \
        ::calvera::base::detail::take_value(std::move(try_result_));     \
    })

// MUST(expr): as TRY, for what cannot fail; an error here is a bug and aborts with its message.
#define MUST(expression)                                                                              \
    __extension__({                                                                                   \
        auto&& must_result_ = (expression);                                                           \
        if (!must_result_) [[unlikely]]                                                               \
            ::calvera::base::detail::must_failed(#expression, ::calvera::base::detail::error_text(   \
                                                                 must_result_.error()));              \
        ::calvera::base::detail::take_value(std::move(must_result_));                                 \
    })

namespace calvera::base::detail {

// tl::expected<void, E> has no operator*, so the value is taken through an overload set.
template <typename T, typename E>
T take_value(tl::expected<T, E>&& result)
{
    if constexpr (!std::is_void_v<T>)
        return *std::move(result);
}

template <typename E>
std::string error_text(const E& error)
{
    if constexpr (requires { error.message(); })
        return std::string(error.message());
    else
        return "(error)";
}

}
