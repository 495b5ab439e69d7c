#pragma once

// The golden dump of a small two-page document, shared by the display list tests that draw it.

#include "display_list_fixtures.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout::paint {
namespace display_list_golden_fixtures {

inline constexpr std::string_view kLatin = "Source Serif 4";  // built in

inline constexpr std::string_view kArabic = "Noto Naskh Arabic";

doc::CharProps golden_props(const std::function<void(doc::CharProps&)>& edit = {});

struct Piece {
    std::string text;
    doc::CharProps props;
};

doc::Paragraph paragraph_of(const std::vector<Piece>& pieces, const std::function<void(doc::ParaProps&)>& edit = {});

struct GoldenLayout {
    doc::Document doc;
    DocLayout layout;
};

// Page one: a contents line with a dot leader, a paragraph with an underlined word, a tracked
// insertion and a tracked deletion, and a paragraph that ends in a page break and its section.
// Page two: an Arabic paragraph. Laid out by the document layout with markup shown.
GoldenLayout golden_layout();

PageDrawOptions golden_options();

std::string golden_dump(const GoldenLayout& g);

}
}
