#include "packs/portable_path.h"

#include "base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace calvera::packs {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_c1_or_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The device names that Windows reserves in any folder, with any extension: a pack made on one
// system must unpack on every other.
bool is_reserved_stem(std::string_view segment)
{
    std::string stem(segment.substr(0, segment.find('.')));
    std::transform(stem.begin(), stem.end(), stem.begin(), ascii_upper);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && is_digit(stem[3]);
}

}

std::optional<PathFault> portable_path_fault(std::string_view path)
{
    if (path.empty() || path.size() > kMaxPortablePathBytes)
        return PathFault::Unsafe;
    std::size_t at = 0;
    while (at < path.size()) {
        const auto d = base::utf8::decode(path, at);
        at += d.length;
        if (!d.valid || d.scalar == U':' || d.scalar == U'\\' || is_c1_or_control(d.scalar))
            return PathFault::Unsafe;
    }
    // As a path: no root, no leading "." and no ".." anywhere. A "." between other components
    // is folded away by path normalisation and is left to the segment rule.
    if (path.front() == '/')
        return PathFault::NotRelative;
    {
        std::size_t start = 0;
        bool first = true;
        while (start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            const auto component = path.substr(start, slash - start);
            if (component == ".." || (first && component == "."))
                return PathFault::NotRelative;
            if (!component.empty())
                first = false;
            start = slash + 1;
        }
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const auto segment = path.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.back() == ' ' || segment.back() == '.' ||
            segment.find_first_of("<>\"*?|") != std::string_view::npos || is_reserved_stem(segment))
            return PathFault::UnsafeComponent;
        start = slash + 1;
    }
    return std::nullopt;
}

bool is_real_folder_chain(const std::string& path)
{
    // Lexical parents: a link on the way is exactly what must be seen, not resolved.
    std::filesystem::path p(path);
    while (true) {
        if (!p.empty()) {
            struct stat st {};
            if (::lstat(p.c_str(), &st) != 0) {
                if (errno != ENOENT)
                    return false;
            } else if (!S_ISDIR(st.st_mode)) {
                return false;
            }
        }
        const std::filesystem::path parent = p.parent_path();
        if (parent.empty() || parent == p)
            break;
        p = parent;
    }
    return true;
}

}
