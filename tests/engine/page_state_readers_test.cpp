/*
 * Checks how page state is read back from a session, and how `layout.pageDirection` turns a
 * document between left to right and right to left. The direction tests build a plain-text
 * document, shape it, run the command by id and compare three layers: section flags, direct
 * paragraph values and the style sheet's paragraph default. A changed default would also turn
 * paragraphs that state no direction, so the command pins some of them with a direct value. Unset
 * and false are therefore different results for a paragraph.
 */
#include "engine/cmd/page/page.h"

#include "page_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace page_fixtures;

TEST(Page, StateReaders)
{
    auto session = session_new(doc::document_from_plain_text("one"));
    auto& section = session.document.lastSection;
    struct Margins {
        float top, bottom, left, right;
        bool mirror;
        std::optional<std::string_view> name;
    };
    // A preset name needs all four margins close to the preset and the mirror flag to agree. A top
    // of 71.6 is 0.4 away from 72 and still reads as normal, while 71.5 is 0.5 away and gives no
    // name. Margins of 90 and 72 have a name only while mirroring is on.
    const Margins margins[] = {
        {71.6F, 72.4F, 72, 72, false, "normal"}, {71.5F, 72, 72, 72, false, std::nullopt},
        {72, 72, 54, 54, false, "moderate"},     {72, 72, 90, 72, false, std::nullopt},
        {72, 72, 90, 72, true, "mirrored"},      {36, 36, 36, 36, true, std::nullopt},
    };
    for (const auto& m : margins) {
        section.marginTop = m.top, section.marginBottom = m.bottom, section.marginLeft = m.left, section.marginRight = m.right;
        session.document.settings.make_mut().mirrorMargins = m.mirror;
        EXPECT_EQ(margins_preset_name(session), m.name) << m.top << " " << m.left << " " << m.mirror;
    }
    // Unequal widths are told apart by which column is narrower: 144 before 288 reads as left. The
    // next pair, 200 and 200.4, is close enough to count as two equal columns, and three columns
    // of 100, 120 and 100 match no name.
    section.columns = doc::Columns{2, 36, false, {{144, 36}, {288, 0}}};
    EXPECT_EQ(columns_state_name(session), "left");
    section.columns = doc::Columns{2, 36, false, {{200, 36}, {200.4F, 0}}};
    EXPECT_EQ(columns_state_name(session), "two");
    section.columns = doc::Columns{3, 36, false, {{100, 10}, {120, 10}, {100, 0}}};
    EXPECT_EQ(columns_state_name(session), std::nullopt);
}

// Paragraphs 0 and 3 end the first two of three sections.
void three_sections(doc::Document& d)
{
    // Indexes block 3 unchecked, so the text needs at least four paragraphs. Blocks 0, 1 to 3, and
    // the rest then form the three sections.
    for (std::size_t block : {0U, 3U})
        doc::make_block_mut(d.body[block]).paragraph()->edit().section() = doc::SectionProps{};
}

void set_bidi(doc::Document& d, std::size_t block, bool rtl)
{
    doc::make_block_mut(d.body[block]).paragraph()->edit().props().bidi = rtl;
}

// The first two sections' directions, then the last one's.
std::vector<bool> section_directions(const Session& s)
{
    std::vector<bool> out;
    for (const auto& entry : doc::section_list(s.document))
        out.push_back(entry.props.rtl);
    return out;
}

// Holds one entry per top-level block. A table also yields an unset entry, and paragraphs inside
// its cells are not visited.
std::vector<std::optional<bool>> paragraph_directions(const Session& s)
{
    std::vector<std::optional<bool>> out;
    for (const auto& block : s.document.body)
        out.push_back(block->paragraph() ? block->paragraph()->props().bidi : std::nullopt);
    return out;
}

TEST(Page, DocumentDirection)
{
    using Dirs = std::vector<std::optional<bool>>;
    constexpr std::optional<bool> kUnset;
    struct Case {
        std::string name;
        std::string text;
        // May be empty, in which case the document is used as the plain text made it.
        std::function<void(doc::Document&)> prepare;
        testing::BodyRange selection;
        json::Value params;
        std::vector<bool> sections;   // rtl of each section after
        Dirs paragraphs;              // bidi of each paragraph after
        std::optional<bool> default_bidi;
        // Compared as compact JSON text, so the order of the keys matters too.
        std::string result;
    };
    const auto rtl_document = [](doc::Document& d) {
        d.lastSection.rtl = true;
        d.styles.make_mut().defaultPara.bidi = true;
    };
    // Gives left to right in two ways: directly on paragraph 0 and through a style on paragraph 1.
    // Paragraph 2 states nothing, so it is the one that a new default would turn.
    const auto left_style = [](doc::Document& d) {
        doc::Style left;
        left.id = "Left";
        left.name = "Left";
        left.para.bidi = false;
        d.styles.make_mut().styles.push_back(left);
        set_bidi(d, 0, false);
        doc::make_block_mut(d.body[1]).paragraph()->edit().props().style = "Left";
    };
    // When the whole document turns, the default changes and paragraphs that must keep the other
    // direction are pinned: `hello` gets false, while the Arabic and the empty paragraph stay
    // unset and follow the new default. When only the middle section turns, the default stays, so
    // its Arabic and empty paragraphs are pinned to true instead and `English` stays unset. In the
    // style case only `z` is counted as pinned, because `x` and `y` already have their direction.
    const Case cases[] = {
        {"a caret turns a left-to-right document and pins its English", "hello\nسلام\n", {}, caret_at(1, 2),
         json::Value::object(), {true}, {false, kUnset, kUnset}, true,
         R"({"pinned":1,"rtl":true,"sections":1})"},
        {"back to left to right pins the Arabic", "سلام\nhi", rtl_document, caret_at(0, 0), json::Value::object(),
         {false}, {true, kUnset}, kUnset, R"({"pinned":1,"rtl":false,"sections":1})"},
        {"a selection in the middle section turns it alone", "a\nEnglish\nعربي\n\nz", three_sections, {1, 0, 2, 2},
         json::Value::object({{"value", "rtl"}}), {false, true, false}, {kUnset, kUnset, true, true, kUnset}, kUnset,
         R"({"pinned":2,"rtl":true,"sections":1})"},
        {"a value that is no text gives way to rtl", "x\ny\nz", left_style, caret_at(2, 0),
         json::Value::object({{"value", 5}, {"rtl", true}}), {true}, {false, kUnset, false}, true,
         R"({"pinned":1,"rtl":true,"sections":1})"},
        {"a selection over every section is the whole document", "a\nb\nc\nd\nنص", three_sections, {0, 0, 4, 2},
         json::Value::object({{"value", "rtl"}}), {true, true, true}, {false, false, false, false, kUnset}, true,
         R"({"pinned":4,"rtl":true,"sections":3})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = doc::document_from_plain_text(c.text);
        if (c.prepare)
            c.prepare(document);
        auto session = session_new(std::move(document));
        session.selection = testing::body_selection(c.selection);
        // A copy taken after the selection is set and before the command, for the comparison after
        // undo.
        const auto before = session.document;
        const auto result = execute(session, "layout.pageDirection", c.params);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(result->to_compact(), c.result);
        EXPECT_EQ(section_directions(session), c.sections);
        EXPECT_EQ(paragraph_directions(session), c.paragraphs);
        EXPECT_EQ(session.document.styles->defaultPara.bidi, c.default_bidi);
        EXPECT_TRUE(session.direction_fixed);
        // A single undo has to take back sections, paragraph pins, the default and the
        // fixed-direction mark together.
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
        EXPECT_EQ(session.document, before);
        EXPECT_FALSE(session.direction_fixed);
    }
}

TEST(Page, DocumentDirectionToggles)
{
    // With no parameters each run reverses the current direction, starting from a last section
    // that is left to right.
    auto session = session_new(doc::document_from_plain_text("نص"));
    ASSERT_TRUE(execute(session, "layout.pageDirection", json::Value::object()).has_value());
    EXPECT_TRUE(session.document.lastSection.rtl);
    ASSERT_TRUE(execute(session, "layout.pageDirection", json::Value::object()).has_value());
    EXPECT_FALSE(session.document.lastSection.rtl);
    // The default is an optional, so this checks that it is unset again; a stored false would
    // fail.
    EXPECT_FALSE(session.document.styles->defaultPara.bidi);
    // The text is matched by exact case, and a wrong text is refused, unlike the number 5 above,
    // which is passed over in favour of `rtl`.
    testing::expect_refused(session, "layout.pageDirection", json::Value::object({{"value", "RTL"}}),
                            "bad parameters: `value` is rtl or ltr, not `RTL`");
}

TEST(Page, DocumentDirectionReachesTableCells)
{
    auto document = doc::document_from_plain_text("before\nafter");
    ASSERT_TRUE(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(doc::new_table(1, 2, 200))));
    // The path reads block 1, row 0, cell 1, block 0, so only the second cell gets text and the
    // first stays empty.
    ASSERT_TRUE(doc::insert_text_at(document, doc::Pos{doc::StoryRef::body(), {1, 0, 1, 0}, 0}, "cell", {}));
    auto session = session_new(std::move(document));
    ASSERT_TRUE(execute(session, "layout.pageDirection", json::Value::object({{"rtl", true}})).has_value());
    const auto* latin = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 0, 1, 0});
    const auto* empty = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 0, 0, 0});
    ASSERT_TRUE(latin && empty);
    // Compared with false rather than tested for falsehood, since an unset value must not pass
    // here.
    EXPECT_EQ(latin->props().bidi, false);
    EXPECT_EQ(empty->props().bidi, std::nullopt);
    // The table's own visual direction is a separate flag, which the document command leaves
    // alone.
    EXPECT_FALSE(session.document.body[1]->table()->props.bidiVisual);
}

}
}
