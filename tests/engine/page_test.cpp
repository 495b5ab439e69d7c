#include "engine/cmd/page.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "doc/edit/edit.h"
#include "doc/edit/table_edit.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

// Paragraph 0 ends a first section of its own.
void two_sections(doc::Document& d)
{
    doc::SectionProps first;
    first.landscape = true;
    first.pageW = 792;
    first.pageH = 612;
    doc::make_block_mut(d.body[0]).paragraph()->edit().section() = first;
}

const doc::SectionProps& first_section(const Session& s) { return *testing::body_paragraph(s, 0).section(); }

TEST(Page, Commands)
{
    const CommandCase cases[] = {
        {.name = "a margin preset on the caret section", .text = "one", .id = "layout.margins",
         .params = json::Value::object({{"preset", "moderate"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.marginLeft, 54.0F);
             EXPECT_EQ(s.document.lastSection.marginTop, 72.0F);
             EXPECT_FALSE(s.document.settings->mirrorMargins);
         }},
        {.name = "negative margins become 0 and the mirrored preset mirrors", .text = "one", .id = "layout.margins",
         .params = json::Value::object({{"top", -5}, {"gutter", -1}, {"mirror", true}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.marginTop, 0.0F);
             EXPECT_EQ(s.document.lastSection.gutter, 0.0F);
             EXPECT_EQ(s.document.lastSection.marginLeft, 72.0F);
             EXPECT_TRUE(s.document.settings->mirrorMargins);
         }},
        {.name = "a selection over two sections changes both", .text = "أول\nثان", .prepare = two_sections,
         .selection = {0, 0, 1, 2}, .id = "layout.margins", .params = json::Value::object({{"preset", "narrow"}}),
         .paragraphs = {"أول", "ثان"},
         .check = [](const Session& s) {
             EXPECT_EQ(first_section(s).marginRight, 36.0F);
             EXPECT_EQ(s.document.lastSection.marginRight, 36.0F);
         }},
        {.name = "landscape turns the page and its margins", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.marginTop = 10; },
         .id = "layout.orientation", .params = json::Value::object({{"value", "landscape"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& section = s.document.lastSection;
             EXPECT_TRUE(section.landscape);
             EXPECT_EQ(section.pageW, 792.0F);
             EXPECT_EQ(section.pageH, 612.0F);
             EXPECT_EQ(section.marginRight, 10.0F);
         }},
        {.name = "orientation without a value toggles, only where it differs", .text = "one\ntwo",
         .prepare = two_sections, .selection = {0, 0, 1, 0}, .id = "layout.orientation", .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // The caret's portrait section decides; the first section is landscape already.
             EXPECT_TRUE(first_section(s).landscape);
             EXPECT_EQ(first_section(s).pageW, 792.0F);
             EXPECT_TRUE(s.document.lastSection.landscape);
             EXPECT_EQ(s.document.lastSection.pageW, 792.0F);
         }},
        {.name = "a4 by name keeps a landscape section landscape", .text = "one\ntwo", .prepare = two_sections,
         .id = "layout.size", .params = json::Value::object({{"name", "a4"}}), .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(first_section(s).pageW, 841.89F);
             EXPECT_EQ(first_section(s).pageH, 595.28F);
         }},
        {.name = "sizes are clamped", .text = "one", .id = "layout.size",
         .params = json::Value::object({{"width", 5000}, {"height", 700}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.pageW, 700.0F);
             EXPECT_EQ(s.document.lastSection.pageH, 1584.0F);
         }},
        {.name = "vertical alignment", .text = "one", .id = "layout.verticalAlign",
         .params = json::Value::object({{"value", "justified"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.valign, doc::PageVAlign::Justify); }},
        {.name = "a right-to-left section", .text = "سطر", .id = "layout.sectionRtl", .paragraphs = {"سطر"},
         .check = [](const Session& s) {
             EXPECT_TRUE(s.document.lastSection.rtl);
             EXPECT_TRUE(s.direction_fixed);
         }},
        {.name = "different first page toggles", .text = "one", .id = "layout.differentFirstPage",
         .paragraphs = {"one"}, .check = [](const Session& s) { EXPECT_TRUE(s.document.lastSection.titlePage); }},
        {.name = "different odd and even pages", .text = "one", .id = "layout.differentOddEven",
         .params = json::Value::object({{"value", true}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_TRUE(s.document.settings->evenOddHeaders); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Page, Refusals)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"layout.margins", json::Value::object({{"preset", "Normal"}}), "bad parameters: unknown preset `Normal`"},
        {"layout.margins", json::Value::object({{"left", 300}, {"right", 300}}),
         "bad parameters: margins leave no room for text"},
        {"layout.size", json::Value::object({{"name", "A9"}}), "bad parameters: unknown paper `A9`"},
        {"layout.size", json::Value::object({{"height", 300}}), "bad parameters: `width` (number) is required"},
        {"layout.size", json::Value::object({{"width", 100}, {"height", 100}}),
         "bad parameters: The margins don't fit on a page this size; make the margins smaller first."},
        {"layout.textDirection", json::Value::object({{"value", "sideways"}}),
         "bad parameters: unknown text direction `sideways`"},
        {"layout.columns", json::Value::object({{"count", 0}}), "bad parameters: columns must be 1–12"},
        {"layout.columns", json::Value::object({{"widths", json::Value::array({json::Value::array({17.9, 0}), json::Value::array({100})})}}),
         "bad parameters: each column must be at least 0.25\" wide, with 0–300 pt after it"},
        {"layout.columns", json::Value::object({{"widths", json::Value::array({json::Value::array({300, 0}), json::Value::array({300})})}}),
         "bad parameters: the columns (600 pt) are wider than the text (468 pt)"},
        {"layout.columns", json::Value::object({{"widths", json::Value::array({"wide"})}}),
         "bad parameters: widths: [[width, space after], …] in points, 1–12 columns"},
        {"layout.columns", json::Value::object({{"apply", "later"}}),
         "bad parameters: unknown apply `later` (section, document or forward)"},
        {"layout.break", json::Value::object({{"kind", "sectionish"}}), "bad parameters: unknown break `sectionish`"},
        {"layout.lineNumbers", json::Value::object({{"value", "everyOther"}}), "bad parameters: unknown value `everyOther`"},
        {"layout.documentGrid", json::Value::object({{"type", "grid"}}), "bad parameters: unknown grid type `grid`"},
        {"layout.pageNumberFormat", json::Value::object({{"start", -1}}),
         "bad parameters: `start` must be a nonnegative number or null (Continue)"},
        {"layout.pageNumberFormat", json::Value::object({{"start", "3"}}),
         "bad parameters: `start` must be a nonnegative number or null (Continue)"},
        {"layout.pageSetup", json::Value::object({{"section", json::Value::object({{"pageW", 1}})}}),
         "bad parameters: margins leave no room for text"},
    };
    for (const auto& c : cases) {
        auto session = session_new(doc::document_from_plain_text("one"));
        testing::expect_refused(session, c.id, c.params, c.message);
    }
    // Negative margins count as 0 before the check, so they never buy room.
    auto session = session_new(doc::document_from_plain_text("one"));
    ASSERT_TRUE(execute(session, "layout.margins", json::Value::object({{"left", -400}, {"right", 500}})).has_value());
    EXPECT_EQ(session.document.lastSection.marginLeft, 0.0F);
    // Every touched section is checked against its own page.
    auto narrow = doc::document_from_plain_text("one\ntwo");
    doc::SectionProps small;
    small.pageW = 150;
    small.marginLeft = small.marginRight = 10;
    doc::make_block_mut(narrow.body[0]).paragraph()->edit().section() = small;
    auto two = session_new(std::move(narrow));
    two.selection = testing::body_selection({0, 0, 1, 0});
    testing::expect_refused(two, "layout.margins", json::Value::object({{"preset", "normal"}}),
                            "bad parameters: margins leave no room for text");
}

// The Normal style at 11 pt, the size the grid examples count from.
void eleven_point_text(doc::Document& d) { d.styles.make_mut().defaultChr.size = 11.0F; }

TEST(Page, ColumnsAndBreaks)
{
    const CommandCase cases[] = {
        {.name = "a fractional count is truncated", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"count", 2.9}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.columns.count, 2U); }},
        {.name = "a negative count counts as none, so a preset gives two", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"count", -3}, {"preset", "left"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& columns = s.document.lastSection.columns;
             EXPECT_EQ(columns.count, 2U);
             ASSERT_EQ(columns.widths.size(), 2U);
             // Text width 468 less the 36 gap: a third, then two thirds.
             EXPECT_FLOAT_EQ(columns.widths[0].first, 144.0F);
             EXPECT_FLOAT_EQ(columns.widths[0].second, 36.0F);
             EXPECT_FLOAT_EQ(columns.widths[1].first, 288.0F);
         }},
        {.name = "one explicit width is one plain column with the given space", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"widths", json::Value::array({json::Value::array({200})})}, {"space", 999}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& columns = s.document.lastSection.columns;
             EXPECT_EQ(columns.count, 1U);
             EXPECT_TRUE(columns.widths.empty());
             EXPECT_EQ(columns.space, 300.0F);
         }},
        {.name = "the last column's space is ignored", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"widths", json::Value::array({json::Value::array({100, 20}),
                                                                        json::Value::array({100, 500})})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& columns = s.document.lastSection.columns;
             EXPECT_EQ(columns.count, 2U);
             EXPECT_EQ(columns.space, 20.0F);
             EXPECT_EQ(columns.widths[1].second, 0.0F);
         }},
        {.name = "null widths are no widths, and a negative space is 0", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"widths", json::Value()}, {"space", -4}, {"count", 3}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.columns.count, 3U);
             EXPECT_EQ(s.document.lastSection.columns.space, 0.0F);
         }},
        {.name = "columns from here on start a continuous section", .text = "one two", .selection = caret_at(0, 4),
         .id = "layout.columns", .params = json::Value::object({{"count", 2}, {"apply", "forward"}}),
         .paragraphs = {"one ", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(first_section(s).columns.count, 1U);
             EXPECT_EQ(s.document.lastSection.columns.count, 2U);
             EXPECT_EQ(s.document.lastSection.start, doc::SectionStart::Continuous);
         }},
        {.name = "no kind is a page break", .text = "ab", .selection = caret_at(0, 1), .id = "layout.break",
         .paragraphs = {"a\fb"}},
        {.name = "an odd-page section break splits the paragraph", .text = "first second",
         .selection = {0, 6, 0, 12}, .id = "layout.break", .params = json::Value::object({{"kind", "oddPage"}}),
         .paragraphs = {"first ", "second"}, .after = testing::BodyRange{1, 0, 1, 6},
         .check = [](const Session& s) {
             EXPECT_EQ(first_section(s).start, doc::SectionStart::NextPage);
             EXPECT_EQ(s.document.lastSection.start, doc::SectionStart::OddPage);
         }},
        {.name = "a backwards selection stays backwards", .text = "first second", .selection = {0, 12, 0, 6},
         .id = "layout.break", .params = json::Value::object({{"kind", "continuous"}}),
         .paragraphs = {"first ", "second"}, .after = testing::BodyRange{1, 6, 1, 0}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Page, SetupNumbersAndGrid)
{
    const auto setup = [](json::Value section) { return json::Value::object({{"section", std::move(section)}}); };
    const CommandCase cases[] = {
        {.name = "a wide page becomes landscape and over-long distances are clamped", .text = "one",
         .id = "layout.pageSetup",
         .params = setup(json::Value::object({{"pageW", 900}, {"pageH", 600}, {"header", 900},
                                               {"lineNumbers", json::Value::object({{"countBy", 0}, {"start", 40000}, {"distance", -3}})}})),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& section = s.document.lastSection;
             EXPECT_TRUE(section.landscape);
             EXPECT_EQ(section.header, 600.0F);
             ASSERT_TRUE(section.lineNumbers);
             EXPECT_EQ(section.lineNumbers->countBy, 1U);
             EXPECT_EQ(section.lineNumbers->start, 32767U);
             EXPECT_EQ(section.lineNumbers->distance, 0.0F);
         }},
        {.name = "line numbers every five lines on a section without them", .text = "one", .id = "layout.lineNumbers",
         .params = json::Value::object({{"countBy", 5}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.lineNumbers,
                       (doc::LineNumbers{5, 1, 0, doc::LineNumberRestart::Continuous}));
         }},
        {.name = "a restart word alone starts the numbering afresh", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.lineNumbers = doc::LineNumbers{5, 10, 3, doc::LineNumberRestart::Section}; },
         .id = "layout.lineNumbers", .params = json::Value::object({{"value", "restartPage"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.lineNumbers, (doc::LineNumbers{1, 1, 0, doc::LineNumberRestart::Page}));
         }},
        {.name = "none removes the numbering and ignores the rest", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.lineNumbers = doc::LineNumbers{}; }, .id = "layout.lineNumbers",
         .params = json::Value::object({{"value", "none"}, {"start", 3}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(s.document.lastSection.lineNumbers); }},
        {.name = "hyphenation settings leave the automatic switch alone", .text = "one", .id = "layout.hyphenation",
         .params = json::Value::object({{"caps", false}, {"zone", -10}, {"limit", 99999}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_FALSE(s.document.settings->autoHyphenation);
             EXPECT_FALSE(s.document.settings->hyphenateCaps);
             EXPECT_EQ(s.document.settings->hyphenationZone, 0.0F);
             EXPECT_EQ(s.document.settings->consecutiveHyphenLimit, 32767U);
         }},
        {.name = "hyphenation without parameters toggles", .text = "one", .id = "layout.hyphenation",
         .paragraphs = {"one"}, .check = [](const Session& s) { EXPECT_TRUE(s.document.settings->autoHyphenation); }},
        {.name = "forty lines a page set the pitch", .text = "one", .prepare = eleven_point_text,
         .id = "layout.documentGrid", .params = json::Value::object({{"type", "lines"}, {"linesPerPage", 40}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             ASSERT_TRUE(s.document.lastSection.docGrid);
             EXPECT_FLOAT_EQ(s.document.lastSection.docGrid->linePitch, 16.2F);
             EXPECT_EQ(s.document.lastSection.docGrid->type, doc::DocGridType::Lines);
         }},
        {.name = "forty-two characters a line set the character space", .text = "one", .prepare = eleven_point_text,
         .id = "layout.documentGrid", .params = json::Value::object({{"charsPerLine", 42}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.docGrid->charSpace, 585); }},
        {.name = "page numbers in capital Roman numerals keep their restart", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.pageNumStart = 4; }, .id = "layout.pageNumberFormat",
         .params = json::Value::object({{"format", "upperRoman"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.pageNumFormat, doc::NumFormat::UpperRoman);
             EXPECT_EQ(s.document.lastSection.pageNumStart, 4U);
         }},
        {.name = "a fractional start truncates and a huge one is capped", .text = "one\ntwo", .prepare = two_sections,
         .selection = {0, 0, 1, 0}, .id = "layout.pageNumberFormat",
         .params = json::Value::object({{"start", 250000.5}, {"format", "noSuchFormat"}}), .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(first_section(s).pageNumStart, 100000U);
             EXPECT_EQ(s.document.lastSection.pageNumStart, 100000U);
             EXPECT_EQ(s.document.lastSection.pageNumFormat, doc::NumFormat::Decimal);
         }},
        {.name = "a null start continues", .text = "one", .prepare = [](doc::Document& d) { d.lastSection.pageNumStart = 4; },
         .id = "layout.pageNumberFormat", .params = json::Value::object({{"start", json::Value()}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(s.document.lastSection.pageNumStart); }},
        {.name = "text direction without a value walks to the next", .text = "سطر",
         .prepare = [](doc::Document& d) { d.lastSection.textDirection = doc::TextDirection::Up; },
         .id = "layout.textDirection", .paragraphs = {"سطر"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.textDirection, doc::TextDirection::Horizontal);
         }},
        {.name = "text direction by its OOXML word", .text = "one", .id = "layout.textDirection",
         .params = json::Value::object({{"value", "tbRl"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.textDirection, doc::TextDirection::Down); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Page, SetupAndGridAnswers)
{
    auto session = session_new(doc::document_from_plain_text("one"));
    eleven_point_text(session.document);
    // With no record the dialog is asked for and nothing changes.
    ASSERT_TRUE(execute(session, "layout.pageSetup", json::Value::object()).has_value());
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0], json::Value::object({{"open", "pageSetup"}}));

    const auto grid = execute(session, "layout.documentGrid", json::Value::object());
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->get("type")->as_string(), "none");
    EXPECT_EQ(grid->get("linePitch")->as_f64(), 18.0);
    EXPECT_EQ(grid->get("linesPerPage")->as_u64(), 36U);
    EXPECT_EQ(grid->get("charsPerLine")->as_u64(), 42U);
    EXPECT_FALSE(session.document.lastSection.docGrid);

    const auto hyphenation = execute(session, "layout.hyphenation", json::Value::object({{"value", true}}));
    ASSERT_TRUE(hyphenation.has_value());
    // Objects keep their members in key order.
    EXPECT_EQ(hyphenation->to_compact(), R"({"caps":true,"limit":0,"value":true,"zone":18.0})");

    // Fifteen explicit columns keep twelve; page border widths come into their range.
    auto borders = json::Value::object({{"top", json::Value::object({{"style", "single"}, {"width", 0.1}, {"space", 40}})}});
    json::Array widths;
    for (int i = 0; i < 15; ++i)
        widths.push_back(json::Value::array({20, 2}));
    ASSERT_TRUE(execute(session, "layout.pageSetup",
                        json::Value::object({{"section", json::Value::object({{"columns", json::Value::object({{"widths", widths}})},
                                                                              {"pageBorders", borders}})}}))
                    .has_value());
    const auto& section = session.document.lastSection;
    EXPECT_EQ(section.columns.count, 12U);
    EXPECT_EQ(section.columns.widths.size(), 12U);
    ASSERT_TRUE(section.pageBorders && section.pageBorders->top);
    EXPECT_EQ(section.pageBorders->top->width, 0.25F);
    EXPECT_EQ(section.pageBorders->top->space, 31.0F);
    EXPECT_FALSE(section.pageBorders->left);
}

TEST(Page, StateReaders)
{
    auto session = session_new(doc::document_from_plain_text("one"));
    auto& section = session.document.lastSection;
    struct Margins {
        float top, bottom, left, right;
        bool mirror;
        std::optional<std::string_view> name;
    };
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
        std::function<void(doc::Document&)> prepare;
        testing::BodyRange selection;
        json::Value params;
        std::vector<bool> sections;   // rtl of each section after
        Dirs paragraphs;              // bidi of each paragraph after
        std::optional<bool> default_bidi;
        std::string result;
    };
    const auto rtl_document = [](doc::Document& d) {
        d.lastSection.rtl = true;
        d.styles.make_mut().defaultPara.bidi = true;
    };
    const auto left_style = [](doc::Document& d) {
        doc::Style left;
        left.id = "Left";
        left.name = "Left";
        left.para.bidi = false;
        d.styles.make_mut().styles.push_back(left);
        set_bidi(d, 0, false);
        doc::make_block_mut(d.body[1]).paragraph()->edit().props().style = "Left";
    };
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
        const auto before = session.document;
        const auto result = execute(session, "layout.pageDirection", c.params);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(result->to_compact(), c.result);
        EXPECT_EQ(section_directions(session), c.sections);
        EXPECT_EQ(paragraph_directions(session), c.paragraphs);
        EXPECT_EQ(session.document.styles->defaultPara.bidi, c.default_bidi);
        EXPECT_TRUE(session.direction_fixed);
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
        EXPECT_EQ(session.document, before);
        EXPECT_FALSE(session.direction_fixed);
    }
}

TEST(Page, DocumentDirectionToggles)
{
    auto session = session_new(doc::document_from_plain_text("نص"));
    ASSERT_TRUE(execute(session, "layout.pageDirection", json::Value::object()).has_value());
    EXPECT_TRUE(session.document.lastSection.rtl);
    ASSERT_TRUE(execute(session, "layout.pageDirection", json::Value::object()).has_value());
    EXPECT_FALSE(session.document.lastSection.rtl);
    EXPECT_FALSE(session.document.styles->defaultPara.bidi);
    testing::expect_refused(session, "layout.pageDirection", json::Value::object({{"value", "RTL"}}),
                            "bad parameters: `value` is rtl or ltr, not `RTL`");
}

TEST(Page, DocumentDirectionReachesTableCells)
{
    auto document = doc::document_from_plain_text("before\nafter");
    ASSERT_TRUE(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(doc::new_table(1, 2, 200))));
    ASSERT_TRUE(doc::insert_text_at(document, doc::Pos{doc::StoryRef::body(), {1, 0, 1, 0}, 0}, "cell", {}));
    auto session = session_new(std::move(document));
    ASSERT_TRUE(execute(session, "layout.pageDirection", json::Value::object({{"rtl", true}})).has_value());
    const auto* latin = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 0, 1, 0});
    const auto* empty = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 0, 0, 0});
    ASSERT_TRUE(latin && empty);
    EXPECT_EQ(latin->props().bidi, false);
    EXPECT_EQ(empty->props().bidi, std::nullopt);
    EXPECT_FALSE(session.document.body[1]->table()->props.bidiVisual);
}

}
}
