// Malformed property records, the presence rules of their fields and their defaults.

#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

// Probes the reader with malformed and borderline records. The first test compares exact error
// texts; the second records only whether a text reads, for character, paragraph and section
// properties in turn; the last checks the values that missing members take. Null, a missing member
// and an empty object are three separate cases throughout.
TEST(PropsJson, RefusesMalformedRecords)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Variant names must match in case, so `Double` is refused although `double` is in the list.
    // An empty message marks a text that must read.
    const Case cases[] = {
        {R"({"bold":true,"bold":false})", "duplicate field `bold`"},
        {R"({"fmtChange":{"rev":2}})", "missing field `old`"},
        {R"({"underline":"Double"})",
         "unknown variant `Double`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
         "`dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
        {R"({"fill":1})", ""},  // an unknown key is skipped: no error
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_char_props_json(c.text);
        if (*c.message == '\0') {
            EXPECT_TRUE(props.has_value());
            continue;
        }
        ASSERT_FALSE(props.has_value());
        EXPECT_EQ(props.error().text(), c.message);
    }
}

TEST(PropsJson, FieldPresenceFollowsTheRecordKinds)
{
    // Whether each text reads; the field tables decide which keys are required, defaulted or
    // optional, and where null is allowed.
    struct Case {
        const char* text;
        bool reads;
    };
    // The list form may stop early, even at `[]`. Null unsets `bold` or a font inside the font
    // source but is refused for `attrs` and for the glow's colour. Numbers are not converted from
    // strings, nor 1 to true, and a solid fill needs its colour.
    const Case chars[] = {
        {R"({})", true},
        {R"([])", true},
        {R"(["Emphasis","Arial"])", true},
        {R"({"bold":null,"color":null})", true},
        {R"({"fontSource":{}})", true},
        {R"({"fontSource":[[],null,null,"Aptos"]})", true},
        {R"({"fontSource":{"attrs":null}})", false},
        {R"({"fontSource":{"attrs":[["a"]]}})", false},
        {R"({"ins":-1})", false},
        {R"({"ins":4294967296})", false},
        {R"({"size":"11"})", false},
        {R"({"bold":1})", false},
        {R"({"textEffects":{"glow":{"color":null}}})", false},
        {R"({"textEffects":{"fill":{"type":"solid"}}})", false},
    };
    for (const auto& c : chars) {
        SCOPED_TRACE(c.text);
        // EXPECT lets the remaining cases run after a mismatch.
        EXPECT_EQ(read_char_props_json(c.text).has_value(), c.reads);
    }
    // Null is allowed for the paragraph's own alignment but not for a tab's, and for a border's
    // colour but not its style. An empty `numChange` reads, though a null `rev` in it does not. An
    // outline level of 9 is accepted, while 256 is refused, being one more than eight bits can
    // hold.
    const Case paras[] = {
        {R"({"align":null,"tabs":null})", true},
        {R"({"numbering":[3,1]})", true},
        {R"({"numbering":{"num":3}})", false},
        {R"({"tabs":[{"align":"decimal"}]})", false},
        {R"({"tabs":[{"pos":36,"align":null}]})", false},
        {R"({"borders":{"top":{"color":null}}})", true},
        {R"({"borders":{"top":{"style":null}}})", false},
        {R"({"frame":{"hAnchor":null}})", false},
        {R"({"numChange":{}})", true},
        {R"({"numChange":{"rev":null}})", false},
        {R"({"outlineLevel":9})", true},
        {R"({"outlineLevel":256})", false},
    };
    for (const auto& c : paras) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_para_props_json(c.text).has_value(), c.reads);
    }
    // `lineNumbers` may be null, but `columns` and `footnotePr` may not, although each can be left
    // out. The grid's `charSpace` takes negative whole numbers but no fractions.
    const Case sections[] = {
        {R"({})", true},
        {R"({"columns":{},"headers":[5],"lineNumbers":null,"docGrid":{"charSpace":-40}})", true},
        {R"({"columns":null})", false},
        {R"({"columns":{"widths":[[200]]}})", false},
        {R"({"docGrid":{"charSpace":1.5}})", false},
        {R"({"footnotePr":null})", false},
        {R"({"footnotePr":{"numFmt":"roman"}})", false},
        {R"({"lineNumbers":{"restart":"newPage"}})", false},
    };
    for (const auto& c : sections) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_section_props_json(c.text).has_value(), c.reads);
    }
}

TEST(PropsJson, SectionRecordsTakeTheirDefaults)
{
    // Empty objects switch line numbers and the grid on with default values, where null would
    // leave line numbers unset. The one-element header list fills the first slot and leaves the
    // other two empty.
    auto section = read_section_props_json(R"({"columns":{},"headers":[5],"lineNumbers":{},"docGrid":{}})");
    ASSERT_TRUE(section.has_value()) << section.error().message();
    EXPECT_EQ(section->columns, Columns{});
    EXPECT_EQ(section->headers, (HeaderSet{5, std::nullopt, std::nullopt}));
    EXPECT_EQ(section->lineNumbers, LineNumbers{});
    EXPECT_EQ(section->docGrid, DocGrid{});
    // The text does not mention the page width, so 612 is the record's own default.
    EXPECT_EQ(section->pageW, 612.0f);

    // Two list elements fill the first two members, 2 and 18; the flag and the list of widths
    // behind them fall back to false and empty.
    auto columns = read_section_props_json(R"({"columns":[2,18]})");
    ASSERT_TRUE(columns.has_value()) << columns.error().message();
    EXPECT_EQ(columns->columns, (Columns{2, 18, false, {}}));
}

}
}
