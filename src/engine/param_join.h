#pragma once

// Declarations put together from shared pieces, so that members several commands take (the search
// options, a table style's parts) are declared once and every command that takes them lists the
// same records.

#include "engine/param_spec.h"

#include <array>
#include <cstddef>

namespace calvera::engine {

namespace detail {

template <typename List>
struct ParamCount;
template <std::size_t N>
struct ParamCount<ParamSpec[N]> {
    static constexpr std::size_t value = N;
};
template <std::size_t N>
struct ParamCount<std::array<ParamSpec, N>> {
    static constexpr std::size_t value = N;
};

}

// The lists one after the other, in the order given.
template <typename... Lists>
[[nodiscard]] constexpr auto join_params(const Lists&... lists)
{
    std::array<ParamSpec, (detail::ParamCount<Lists>::value + ... + 0)> out{};
    std::size_t at = 0;
    const auto add = [&](const auto& list) {
        for (const auto& spec : list)
            out[at++] = spec;
    };
    (add(lists), ...);
    return out;
}

}
