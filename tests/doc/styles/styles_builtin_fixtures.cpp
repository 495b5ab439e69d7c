/*
 * Helpers for the style tests that list ids in order, fetch a style by exact id and build a bare
 * style.
 */
#include "styles_builtin_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace styles_builtin_fixtures {

std::vector<std::string> ids(const std::vector<Style>& styles)
{
    std::vector<std::string> out;
    for (const Style& s : styles)
        out.push_back(s.id);
    return out;
}

const Style& get(const StyleSheet& sheet, std::string_view id)
{
    const Style* style = style_by_exact_id(sheet, id);
    EXPECT_NE(style, nullptr) << id;
    // A failed lookup is recorded but does not end the test, so the caller still needs a reference
    // that stays valid.
    static const Style missing;
    return style ? *style : missing;
}

Style doc_style(std::string id, std::string name, StyleKind kind, bool builtin)
{
    Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = kind;
    s.builtin = builtin;
    return s;
}

}
}
