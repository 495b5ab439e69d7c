/*
 * Gives the tests short paragraphs with known fonts and line heights, and ways to lay them out and
 * find their runs. A test checks the faces first, then builds, lays out and measures.
 */
#pragma once

// What the position geometry tests share, for the files that hold them by subject.

#include "layout/position_geometry.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace calvera::layout {
namespace position_geometry_fixtures {

inline constexpr std::string_view kLatin = "Liberation Serif";
inline constexpr std::string_view kArabic = "Noto Naskh Arabic";

// GTEST_SKIP returns from the function it stands in, so this belongs directly in the test body,
// before any layout.
#define REQUIRE_FACES()                                                                                    \
    do {                                                                                                   \
        if (!fonts::family_installed(kLatin) || !fonts::family_installed(kArabic))                        \
            GTEST_SKIP() << "the test faces are not installed";                                            \
    } while (false)

// The exact line height keeps vertical positions independent of the font's own metrics.
inline doc::Paragraph para(std::string_view text, float line)
{
    doc::CharProps props;
    props.font = doc::OptStr(kLatin);
    props.fontCs = doc::OptStr(kArabic);
    props.size = 12;
    props.sizeCs = 12;
    doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
    auto e = paragraph.edit();
    e.mark() = props;
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, line};
    return paragraph;
}

doc::Document document_of(const std::vector<doc::Paragraph>& paragraphs);
DocLayout lay_out(const doc::Document& document);
DocLayout lay_out(const std::vector<doc::Paragraph>& paragraphs);
doc::Pos body(std::uint32_t block, std::uint64_t off);

// The reference points into the layout, which must outlive it. The block must have been laid out,
// as its first box is used.
inline const LineRun& run_of(const DocLayout& layout, std::uint32_t block)
{
    const auto boxes = find_position_boxes(layout, doc::StoryRef::body(), {block}, 0);
    EXPECT_FALSE(boxes.empty());
    return *boxes.front().run;
}

}
}
