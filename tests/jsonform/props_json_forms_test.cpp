// The written forms of the property records: only what is set, and the forms of each record.

#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

// Sets fields on property records, writes them and compares the result with the expected text.
// Character and paragraph records put out only the fields that are set, whereas table, row and
// cell records also write nulls and defaults for most of theirs. The compact forms are compared
// whole, which pins member order too; the section is searched for single members in its pretty
// form.
std::string compact(const CharProps& props)
{
    json::StringSink sink;
    EXPECT_TRUE(write_char_props_compact(props, sink).has_value());
    return sink.take();
}

TEST(PropsJson, CharPropsWriteOnlyWhatIsSet)
{
    struct Case {
        const char* name;
        CharProps props;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "{}"});
    {
        CharProps p;
        // False is a set value, distinct from unset, so it is written; the same holds for the
        // underline kind None in the next case.
        p.bold = false;
        cases.push_back({"bold false", p, R"({"bold":false})"});
    }
    {
        CharProps p;
        // A whole number still gets a decimal part: 12 becomes 12.0.
        p.size = 12;
        p.underline = UnderlineKind::None;
        cases.push_back({"size and no underline", p, R"({"size":12.0,"underline":"none"})"});
    }
    {
        CharProps p;
        // JSON has no form for NaN, so the field is written as null instead of being left out.
        p.size = std::numeric_limits<float>::quiet_NaN();
        cases.push_back({"size not a number", p, R"({"size":null})"});
    }
    {
        CharProps p;
        // The two colour types have different forms: `color` is the name `Auto` or an object with
        // the key `Rgb`, while shading is a bare list of three channels.
        p.color = Color::automatic();
        p.shading = Rgb{255, 0, 0};
        cases.push_back({"automatic colour, red shading", p, R"({"color":"Auto","shading":[255,0,0]})"});
    }
    {
        CharProps p;
        // Set before the underline colour but written after it: the writer's order decides, not
        // the order of assignment.
        p.color = Color::rgb({255, 0, 0});
        p.underlineColor = Rgb{255, 0, 0};
        cases.push_back({"red colour", p, R"({"underlineColor":[255,0,0],"color":{"Rgb":[255,0,0]}})"});
    }
    {
        CharProps p;
        p.size = 10;
        // Even an empty font source is written, and its unset fonts appear as nulls, unlike unset
        // fields of the character record around it.
        p.fontSource = FontSource{};
        p.font = "Aptos";
        cases.push_back({"font source follows font", p,
                         R"({"font":"Aptos","fontSource":{"attrs":[],"font":null,"fontCs":null,"fontEa":null},"size":10.0})"});
    }
    {
        CharProps p;
        // Revision 0 and an empty old record still count as a change. It is set before the link
        // but has to come after it in the text.
        p.fmtChange = PropChange<CharProps>{0, CharProps{}};
        p.link = "x";
        cases.push_back({"change last", p, R"({"link":"x","fmtChange":{"rev":0,"old":{}}})"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(c.props), c.expected);
    }
}

TEST(PropsJson, ParaAndTableRecordsWriteTheirForms)
{
    ParaProps para;
    // Creates an empty list, which is a set value and appears as `[]`; without this call `tabs`
    // would be missing from the text.
    para.tabs.emplace();
    para.lineSpacing = LineSpacing{LineRule::Exactly, 12};
    json::StringSink para_sink;
    ASSERT_TRUE(write_para_props_compact(para, para_sink).has_value());
    EXPECT_EQ(para_sink.take(), R"({"lineSpacing":{"rule":"exactly","value":12.0},"tabs":[]})");

    json::StringSink table_sink;
    // A default table record names its members in full, with null for what is unset and the nested
    // look written flag by flag.
    ASSERT_TRUE(write_table_props_compact(TableProps{}, table_sink).has_value());
    EXPECT_EQ(table_sink.take(),
              R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,)"
              R"("cellMargins":null,"fixed":false,"look":{"headerRow":false,"totalRow":false,"bandedRows":false,)"
              R"("firstColumn":false,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null})");

    RowProps row;
    // gridBefore is written at 1 but missing once it is set back to 0 below, so zero counts as its
    // default.
    row.gridBefore = 1;
    json::StringSink row_sink;
    ASSERT_TRUE(write_row_props_compact(row, row_sink).has_value());
    EXPECT_EQ(row_sink.take(), R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false,"gridBefore":1})");
    // A tracked row insertion or deletion comes last, after the formatting change.
    row.gridBefore = 0;
    row.ins = 3;
    // Unlike gridBefore, a deletion with the value 0 is set, so `"del":0` must appear.
    row.del = 0;
    json::StringSink tracked_sink;
    ASSERT_TRUE(write_row_props_compact(row, tracked_sink).has_value());
    EXPECT_EQ(tracked_sink.take(),
              R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false,"ins":3,"del":0})");

    json::StringSink cell_sink;
    ASSERT_TRUE(write_cell_props_compact(CellProps{}, cell_sink).has_value());
    EXPECT_EQ(cell_sink.take(), R"({"width":null,"span":1,"vmerge":"none","shading":null,"borders":null,)"
                                R"("margins":null,"textDirection":"horizontal","noWrap":false})");
}

TEST(PropsJson, SectionLeavesOutDefaultDirectionAndEmptyNotes)
{
    const std::string text = write_section_props_pretty(SectionProps{});
    // The search text has no opening quote, so it would also find a longer key that ends in
    // textDirection.
    EXPECT_EQ(text.find("textDirection\""), std::string::npos) << text;
    EXPECT_EQ(text.find("footnotePr"), std::string::npos) << text;
    // Other unset section members are written as null. The space after the colon belongs to the
    // pretty form.
    EXPECT_NE(text.find("\"pageNumStart\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"docGrid\": null"), std::string::npos) << text;
}

}
}
