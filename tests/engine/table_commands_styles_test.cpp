/*
 * Takes one session with a one-cell table through the life of a table style: create, modify, a run
 * of refusals, delete. The steps depend on their order, since the new style is applied to the
 * caret's table and later commands that name no style act on the one that table has. TableGrid
 * goes into the sheet first because it becomes the new style's base and takes its place on
 * deletion. The last checks cover name lookups and a preview that leaves the sheet alone.
 */
#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

TEST(TableStyles, NewModifyDeleteAndApply)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    auto& styles = session.document.styles.make_mut();
    doc::upsert_style(styles, table_style("TableGrid", "Table Grid"));

    // Spaces around the name are trimmed, and a band size of 0 is raised to 1.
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

    // Names clash regardless of case, so blue counts as Blue.
    auto twice = execute(session, "table.newStyle", obj({{"name", "blue"}}));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message(), "a style named `blue` already exists");

    // The border entries apply in order: all edges become single, the default style, and then
    // insideV alone is switched off.
    ASSERT_TRUE(execute(session, "table.modifyStyle",
                        obj({{"part", "headerRow"}, {"fill", "00FF00"}, {"borders", json::Value::array(
                             {obj({{"edges", "all"}}), obj({{"edges", "insideV"}, {"style", "NONE"}})})}})));
    // Looked up again, because the command may have put the changed style in a new copy of the
    // sheet.
    blue = doc::style_by_exact_id(*session.document.styles, id);
    EXPECT_EQ(blue->table->headerFill, (doc::Rgb{0, 255, 0}));
    EXPECT_EQ(blue->table->headerBorders->top->style, doc::BorderStyle::Single);
    EXPECT_EQ(blue->table->headerBorders->inside_v->style, doc::BorderStyle::None);

    // The second entry of `parts` is a bare number, which refuses the whole command even though
    // the first entry names its part. The last case passes the id of the style being modified as
    // its own base.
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
        // Kept to show that a refused command changes nothing.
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
    // The green was set on the deleted base and has to be written into Child, which can no longer
    // inherit it.
    EXPECT_EQ(child->table->headerFill, (doc::Rgb{0, 255, 0}));
    EXPECT_EQ(std::string_view(*table_in(session).props.style), "TableGrid");
    // The style commands delete a table style the same way.
    doc::upsert_style(session.document.styles.make_mut(), table_style("Green", "Green"));
    auto through_styles = execute(session, "styles.delete", obj({{"style", "Green"}}));
    ASSERT_TRUE(through_styles) << through_styles.error().message();
    EXPECT_EQ(doc::style_by_exact_id(*session.document.styles, "Green"), nullptr);
    // The message gives the style's name, not the id passed in.
    auto builtin = execute(session, "table.deleteStyle", obj({{"style", "TableGrid"}}));
    ASSERT_FALSE(builtin);
    EXPECT_EQ(builtin.error().message(), "`Table Grid` is a built-in table style and can't be deleted");

    EXPECT_EQ(region_by_name("HEADERROW"), doc::TableRegion::FirstRow);
    EXPECT_FALSE(region_by_name("bottomRightCellX"));
    // Recognised by its name in any case, since the id here is just x.
    EXPECT_TRUE(is_default_table_style(table_style("x", "NORMAL TABLE")));
    EXPECT_FALSE(is_default_table_style(table_style("x", "table grid 2")));
    const auto preview = table_style_preview(session, obj({{"headerRow", obj({{"bold", true}})}}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parts.headerChr.bold, true);
    // The hex escape ends before the p, which isn't a hex digit, so the id begins with a control
    // character. Finding nothing under it shows that the preview added no such style to the sheet.
    EXPECT_EQ(doc::style_by_id(*session.document.styles, "\x01preview"), nullptr);
    // A part field outside a part is refused here as in table.modifyStyle.
    EXPECT_FALSE(table_style_preview(session, obj({{"bold", true}})));
}

}
}
