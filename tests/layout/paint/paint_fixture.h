#pragma once

// Small laid-out paragraphs made by hand: one cluster per character, a fixed advance, glyph ids
// equal to the code points, so that tests read positions off the text.

#include "base/utf8.h"
#include "doc/block.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"
#include "layout/paint/draw_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::layout::paint::fixture {

inline constexpr float kAdvance = 6;
inline constexpr float kTabAdvance = 30;
inline constexpr float kLineHeight = 14;
inline constexpr float kBaseline = 10;

const fonts::FontFace* sans_face();

struct RunSpec {
    std::size_t bytes = 0;  // of the text
    RunStyle style;
};

struct LineSpec {
    std::size_t end = 0;  // byte offset where the line ends
    LineEnd end_kind = LineEnd::Wrapped;
};

RunStyle plain_style(float size = 10);

// `runs` cover the text; `lines` cut it (one paragraph-ending line when empty).
std::shared_ptr<ParaLayout> synthetic_para(std::string_view text, std::vector<RunSpec> runs,
                                            std::vector<LineSpec> lines = {});

// A document whose body is the one paragraph, with the given revisions.
doc::Document document_with(doc::Paragraph paragraph, std::vector<doc::Revision> revisions = {});

// A document whose body paragraph holds a shape showing text box 7 with the given warp.
doc::Document wordart_document(std::string preset);

PageItem frame_item();

// "AB CD" over two lines, each in a line item of its own in text box 7.
std::vector<PageItem> box_lines();

template <typename T>
std::vector<const T*> items_of(const DrawList& list)
{
    std::vector<const T*> out;
    for (const DrawItem& item : list)
        if (const T* t = item.get_if<T>())
            out.push_back(t);
    return out;
}

}
