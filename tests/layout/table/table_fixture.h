#pragma once

// Small tables and a stand-in paragraph layout and block flow whose sizes follow from the text, so
// that table tests can ask for exact widths and heights.
//
// Paragraph text: words separated by spaces; "h30" makes the paragraph's one line 30 high (12
// otherwise) and adds nothing; "w120.5" is one cluster 120.5 wide; any other word is one 1-point
// cluster per byte. A space is a zero-width space cluster after which a line may break.

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/table/table_layout.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout::test {

std::shared_ptr<ParaLayout> stub_paragraph(const doc::Paragraph& paragraph, const ParagraphLayoutRequest&);

// Paragraphs stacked through the paragraph cache; tables laid out one level deeper.
CellFlow stub_cell_flow(LayoutState& state, const CellFlowRequest& request, const TableEnv& env);

doc::Cell cell(std::vector<std::string> paragraphs, doc::CellProps props = {});
doc::Cell cell(std::string text, doc::CellProps props = {});
doc::Row row(std::vector<doc::Cell> cells, doc::RowProps props = {});

inline constexpr std::array<float, 4> kNoMargins = {0, 0, 0, 0};

doc::Border single_border(float width);

// A fixed-layout table on the given grid whose cells have no margins.
doc::Table fixed_table(std::vector<float> grid);

struct TableFixture {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    TableEnv env;

    TableFixture();
    ~TableFixture();
    TableFixture(const TableFixture&) = delete;
    TableFixture& operator=(const TableFixture&) = delete;

    TableLayout lay_out(const doc::Table& table, float available = 500, std::uint32_t depth = 1);
};

// The cell boxes of a row, in item order.
std::vector<CellBox> cell_boxes(const RowLayout& row);

}
