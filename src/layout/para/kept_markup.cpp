/*
 * Decodes the five predefined XML entities in one pass from left to right, copying every other
 * character unchanged.
 */
#include "layout/para/kept_markup.h"

#include <utility>

namespace calvera::layout {

std::string unescape_kept_text(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[]
        = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    // Skipping the whole entity keeps its result from being decoded again:
                    // "&amp;lt;" becomes "&lt;" and not "<".
                    i += entity.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text[i++];
    }
    return out;
}

}
