#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::base {

// Calls `line(text_of_line)` for each line of the text until it returns false. Lines end at a line
// feed, one carriage return just before it is dropped (so CR LF files read alike), and the last line
// needs no line end; an empty text has no lines.
template <typename LineFn>
void for_each_line(std::string_view text, LineFn&& line)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        std::string_view piece = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        if (feed != std::string_view::npos && piece.ends_with('\r'))
            piece.remove_suffix(1);
        if (!line(piece))
            return;
        start = feed == std::string_view::npos ? text.size() : feed + 1;
    }
}

// The pieces of a line between the separators, empty ones kept: "a||b" gives three pieces and an
// empty text one empty piece, as the data sources' columns and lists are written.
inline std::vector<std::string> split_fields(std::string_view text, char separator)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == separator)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

}
