#pragma once

// The one rule for a relative path that a pack may name (an asset of a template pack, an entry of
// a pack archive): it stays inside its folder and means the same on every file system.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::packs {

inline constexpr std::size_t kMaxPortablePathBytes = 1024;

enum class PathFault : std::uint8_t {
    Unsafe,           // empty, too long, not UTF-8, or holding ':', '\' or a control character
    NotRelative,      // a root, a leading ".", or ".." anywhere
    UnsafeComponent,  // an empty, "." or ".." segment, a trailing space or dot, <>"*?|, a device name
};

// None when the path is portable.
[[nodiscard]] std::optional<PathFault> portable_path_fault(std::string_view path);

// Every existing element of the path, from itself up to the root, is a real folder (no link).
[[nodiscard]] bool is_real_folder_chain(const std::string& path);

}
