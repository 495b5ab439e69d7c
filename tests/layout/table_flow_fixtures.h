#pragma once

// What the table flow tests share, for the files that hold them by subject.

#include "layout/table_flow.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace table_flow_fixtures {

inline constexpr std::string_view kFace = "Liberation Serif";

#define REQUIRE_FACE()                                                                                     \
    do {                                                                                                   \
        if (!fonts::family_installed(kFace))                                                               \
            GTEST_SKIP() << "Liberation Serif is not installed";                                           \
    } while (false)

doc::CharProps text_props();

// `lines` lines of exactly 12 pt, kept in one paragraph by line breaks.
doc::SharedBlock lines_block(int lines, std::string_view word = "line");

doc::Cell cell_of(int lines);

doc::Row row_of(std::size_t cells, int lines, doc::RowProps props = {});

doc::Document letter();

void add(doc::Document& document, doc::SharedBlock block);

void add(doc::Document& document, doc::Table table);

DocLayout lay_out(const doc::Document& document);

std::vector<const LineRun*> runs(const std::vector<PageItem>& items);

// Line runs of the table at body block `block`, row `row`, on one page.
std::vector<const LineRun*> row_runs(const LayoutPage& page, std::uint32_t block, std::uint32_t row);

}
}
