#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

doc::Style table_style(std::string id, std::string name, std::optional<std::string> based = std::nullopt)
{
    doc::Style style;
    style.id = std::move(id);
    style.name = std::move(name);
    style.kind = doc::StyleKind::Table;
    if (based)
        style.basedOn = doc::OptStr(*based);
    return style;
}


TEST(TableStyles, NewModifyDeleteAndApply)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    auto& styles = session.document.styles.make_mut();
    doc::upsert_style(styles, table_style("TableGrid", "Table Grid"));

    auto made = execute(session, "table.newStyle",
                        obj({{"name", "  Blue  "}, {"headerRow", obj({{"bold", true}})}, {"firstRow", obj({{"bold", false}})},
                             {"bandSize", 0}}));
    ASSERT_TRUE(made) << made.error().message();
    const std::string id(*made->get("id")->as_string());
    const auto* blue = doc::style_by_exact_id(*session.document.styles, id);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->name, "Blue");
    EXPECT_EQ(std::string_view(*blue->basedOn), "TableGrid");
    EXPECT_EQ(blue->table->headerChr.bold, false);  // the alias first, the canonical name second
    EXPECT_EQ(blue->table->bandSize, 1U);
    EXPECT_EQ(std::string_view(*table_in(session).props.style), id);

    auto twice = execute(session, "table.newStyle", obj({{"name", "blue"}}));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message(), "a style named `blue` already exists");

    ASSERT_TRUE(execute(session, "table.modifyStyle",
                        obj({{"part", "headerRow"}, {"fill", "00FF00"}, {"borders", json::Value::array(
                             {obj({{"edges", "all"}}), obj({{"edges", "insideV"}, {"style", "NONE"}})})}})));
    blue = doc::style_by_exact_id(*session.document.styles, id);
    EXPECT_EQ(blue->table->headerFill, (doc::Rgb{0, 255, 0}));
    EXPECT_EQ(blue->table->headerBorders->top->style, doc::BorderStyle::Single);
    EXPECT_EQ(blue->table->headerBorders->inside_v->style, doc::BorderStyle::None);

    const struct {
        json::Value params;
        std::string message;
    } refusals[] = {
        {obj({{"bold", true}}),
         "bad parameters: `bold` is a part field: give `part`, or put it in a part (`wholeTable`, `headerRow`\u2026)"},
        {obj({{"part", "header Row"}}), "bad parameters: no table style part `header Row`"},
        {obj({{"parts", json::Value::array({obj({{"part", "lastRow"}}), json::Value(3)})}}),
         "bad parameters: each of `parts` names its `part`"},
        {obj({{"wholeTable", obj({{"borders", "yes"}})}}),
         "bad parameters: `borders` is true, false, null or {\"edges\", \"style\", \"width\", \"color\"}"},
        {obj({{"wholeTable", obj({{"font", 3}})}}), "bad parameters: `font` is a name or null"},
        {obj({{"wholeTable", obj({{"align", "Center"}})}}), "bad parameters: unknown alignment `Center`"},
        {obj({{"wholeTable", obj({{"underline", "squiggle"}})}}), "bad parameters: unknown underline squiggle"},
        {obj({{"basedOn", id}}), "bad parameters: a style can't be based on itself"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        const auto document = session.document;
        auto refused = execute(session, "table.modifyStyle", r.params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), r.message);
        EXPECT_EQ(session.document, document);
    }

    // A child keeps its look when its base goes; tables that used the base take TableGrid.
    doc::upsert_style(session.document.styles.make_mut(), table_style("Child", "Child", id));
    auto deleted = execute(session, "table.deleteStyle", obj({}));
    ASSERT_TRUE(deleted) << deleted.error().message();
    EXPECT_EQ(*deleted, obj({{"deleted", id}, {"rebased", json::Value::array({json::Value("Child")})}, {"tables", 1}}));
    const auto* child = doc::style_by_exact_id(*session.document.styles, "Child");
    EXPECT_EQ(std::string_view(*child->basedOn), "TableGrid");
    EXPECT_EQ(child->table->headerFill, (doc::Rgb{0, 255, 0}));
    EXPECT_EQ(std::string_view(*table_in(session).props.style), "TableGrid");
    // The style commands delete a table style the same way.
    doc::upsert_style(session.document.styles.make_mut(), table_style("Green", "Green"));
    auto through_styles = execute(session, "styles.delete", obj({{"style", "Green"}}));
    ASSERT_TRUE(through_styles) << through_styles.error().message();
    EXPECT_EQ(doc::style_by_exact_id(*session.document.styles, "Green"), nullptr);
    auto builtin = execute(session, "table.deleteStyle", obj({{"style", "TableGrid"}}));
    ASSERT_FALSE(builtin);
    EXPECT_EQ(builtin.error().message(), "`Table Grid` is a built-in table style and can't be deleted");

    EXPECT_EQ(region_by_name("HEADERROW"), doc::TableRegion::FirstRow);
    EXPECT_FALSE(region_by_name("bottomRightCellX"));
    EXPECT_TRUE(is_default_table_style(table_style("x", "NORMAL TABLE")));
    EXPECT_FALSE(is_default_table_style(table_style("x", "table grid 2")));
    const auto preview = table_style_preview(session, obj({{"headerRow", obj({{"bold", true}})}}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parts.headerChr.bold, true);
    EXPECT_EQ(doc::style_by_id(*session.document.styles, "\x01preview"), nullptr);
    EXPECT_FALSE(table_style_preview(session, obj({{"bold", true}})));
}


TEST(TableStyles, ReferencesAndRepointing)
{
    doc::StyleSheet sheet = doc::empty_style_sheet();
    doc::Style paragraph;
    paragraph.id = "Plain";
    paragraph.name = "Plain";
    doc::upsert_style(sheet, paragraph);
    doc::upsert_style(sheet, table_style("Other", "Plain"));
    doc::upsert_style(sheet, table_style("Grid2", "Other"));
    EXPECT_EQ(table_style_by_ref(sheet, "Other"), "Other");  // the id wins over another style's name
    EXPECT_EQ(table_style_by_ref(sheet, "plain"), "Other");  // a paragraph style is never taken
    EXPECT_FALSE(table_style_by_ref(sheet, "Nothing"));

    // An outer table whose cell holds a table using the style, beside a table that does not.
    doc::Table inner = make_table({{"i"}});
    inner.props.style = doc::OptStr("Grid2");
    doc::Table outer = make_table({{"o"}});
    outer.props.style = doc::OptStr("Keep");
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    doc::BlockList blocks = {doc::share_block(doc::Block(std::move(outer))),
                             doc::share_block(doc::Block(make_table({{"s"}})))};
    const doc::BlockList undo_copy = blocks;
    EXPECT_EQ(replace_table_style_refs(blocks, "Grid2", std::string("Other"), 0), 1U);
    EXPECT_FALSE(blocks[0].shares_with(undo_copy[0]));
    EXPECT_TRUE(blocks[1].shares_with(undo_copy[1]));
    const auto& moved = *blocks[0]->table()->rows[0].cells[0].blocks[1]->table();
    EXPECT_EQ(std::string_view(*moved.props.style), "Other");
    EXPECT_EQ(std::string_view(*undo_copy[0]->table()->rows[0].cells[0].blocks[1]->table()->props.style), "Grid2");

    // Below 32 levels a table is judged by its own style only.
    doc::Table deep = make_table({{"d"}});
    deep.props.style = doc::OptStr("Grid2");
    for (int level = 0; level < 33; ++level) {
        doc::Table wrap = make_table({{""}});
        wrap.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(deep))));
        deep = std::move(wrap);
    }
    EXPECT_FALSE(table_uses_style(deep, "Grid2", 0));
}


TEST(TableStyles, ApplyingAStyleByNameOrId)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    doc::upsert_style(session.document.styles.make_mut(), table_style("Fancy1", "Fancy"));
    ASSERT_TRUE(execute(session, "table.style", obj({{"style", "fancy"}})));
    EXPECT_EQ(std::string_view(*table_in(session).props.style), "Fancy1");
    EXPECT_EQ(execute(session, "table.style", obj({{"style", "Normal"}})).error().message(),
              "bad parameters: no table style `Normal`");
}


TEST(TableCommands, OutsideATableOnlyInsertionRuns)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    for (const auto& spec : table_commands()) {
        SCOPED_TRACE(std::string(spec.id));
        if (spec.availability == need_table_at_caret) {
            auto refused = execute(session, spec.id, obj({}));
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().message(), "not available: " + std::string(spec.id) + ": the cursor isn't in a table");
        }
    }
    std::size_t selecting = 0;
    for (const auto& spec : table_commands())
        selecting += spec.changes_document ? 0 : 1;
    EXPECT_EQ(selecting, 4U);
}


TEST(TableAccess, GridSpanComputations)
{
    doc::Table table = make_table({{"a", "b", "c"}, {"d", "e"}});
    table.rows[0].cells[1].props.span = 2;
    table.rows[1].cells[0].props.span = 2;
    table.rows[1].cells[1].props.span = 2;
    EXPECT_EQ(cells_grid_start(table, {{0, 2}, {1, 1}}, 99), 2U);
    EXPECT_EQ(cells_grid_end(table, table, {{0, 2}, {1, 1}}, 0), 4U);
    EXPECT_EQ(cells_grid_start(table, {{1, 0}}, 99), 0U);
    table.rows[0].cells[0].props.span = 200;
    EXPECT_EQ(cells_grid_end(table, table, {{0, 0}}, 0), 63U);
    EXPECT_EQ(prefixed_paths({3, 1, 3}, {7}), (std::vector<doc::BlockPath>{{1, 7}, {3, 7}}));
}

}
}
