#pragma once

// A text's scalars with the bytes each takes, for the walks over Arabic letters and their marks
// that keep or copy the bytes they pass.

#include "base/utf8.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace calvera::cvgrammar {

struct TextScalar {
    char32_t c = 0;
    std::size_t at = 0;      // byte offset in the text
    std::size_t length = 0;  // at least 1, also for an invalid sequence
};

[[nodiscard]] inline std::vector<TextScalar> text_scalars(std::string_view text)
{
    std::vector<TextScalar> out;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        out.push_back({d.scalar, i, d.length});
        i += d.length;
    }
    return out;
}

}
