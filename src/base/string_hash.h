#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace calvera::base {

// Hashes strings and views alike, so that maps and sets keyed by `std::string` (with
// `std::equal_to<>`) are searched with a view and no string of its own.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}
