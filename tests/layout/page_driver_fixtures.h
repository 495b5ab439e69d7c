#pragma once

// What the page driver tests share, for the files that hold them by subject.

#include "layout/page_driver.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace page_driver_fixtures {

inline constexpr std::string_view kFace = "Liberation Serif";

#define REQUIRE_FACE()                                                                                     \
    do {                                                                                                   \
        if (!fonts::family_installed(kFace))                                                               \
            GTEST_SKIP() << "Liberation Serif is not installed";                                           \
    } while (false)

doc::CharProps text_props();

struct ParaSpec {
    int lines = 1;
    float line = 12;  // exact line height
    float before = 0;
    float after = 0;
    bool widow = true;
    std::string text;  // instead of numbered lines
};

doc::Paragraph para(const ParaSpec& spec);

doc::InlineObject field(std::string_view instruction, std::string_view result);

doc::Paragraph field_para(std::string_view instruction);

void add(doc::Document& document, doc::Paragraph paragraph);

std::uint32_t add_part(doc::Document& document, doc::PartKind kind, doc::Paragraph paragraph);

// 612 x 792 with 72 margins: 648 pt of body, 54 lines of 12 pt.
doc::Document letter();

DocLayout lay_out(const doc::Document& document, LayoutContext& context);

DocLayout lay_out(const doc::Document& document);

std::vector<const LineRun*> runs(const std::vector<PageItem>& items);

// The text every field of the runs' paragraphs shows, in order.
std::string field_texts(const std::vector<PageItem>& items);

}
}
