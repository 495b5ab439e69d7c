#include "layout/paragraph_layout_key.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/para/contour.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

using Object = doc::InlineObject;

doc::Paragraph paragraph_with(std::vector<Object> objects)
{
    doc::Paragraph paragraph = doc::paragraph_from_text("text", {});
    for (auto& object : objects)
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), std::move(object), {}));
    return paragraph;
}

Object field(std::string instruction)
{
    Object::Field f;
    f.instr = std::move(instruction);
    return f;
}

doc::MNode run(std::string text, bool lit = false)
{
    doc::MRun r;
    r.text = std::move(text);
    r.lit = lit;
    return doc::MNode{r};
}

Object equation_array(std::vector<doc::MList> rows, bool display)
{
    Object::Equation e;
    e.display = display;
    e.math.nodes.push_back(doc::MNode{doc::MNode::EqArr{std::move(rows)}});
    return e;
}

struct Fixture : testing::Test {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;

    Fixture()
    {
        state.document = &document;
        state.context = &context;
        state.options = &options;
    }

    ParagraphLayoutKey key(const doc::Paragraph& paragraph, float width = 400, const CellText* cell = nullptr,
                           std::span<const Exclusion> exclusions = {}, const doc::ListLabel* label = nullptr)
    {
        return paragraph_layout_key(state, paragraph, cell, exclusions, width, label).key;
    }
};

using ParagraphLayoutKeyTest = Fixture;

TEST_F(ParagraphLayoutKeyTest, PlainParagraphIgnoresPagesNotesAndBookmarks)
{
    const doc::Paragraph plain = paragraph_with({});
    const ParagraphLayoutKey first = key(plain);
    state.page_fields.page_number = 7;
    state.page_fields.page_count = 12;
    state.bookmark_pages_digest = 99;
    state.note_digest = 1234;
    EXPECT_EQ(key(plain), first);
    EXPECT_EQ(first.change_stamp, plain.stamp());
    EXPECT_FALSE(first.page_fields);
    EXPECT_EQ(first.note_numbers_hash, 0u);

    // Another paragraph of the same text has its own stamp.
    EXPECT_NE(key(paragraph_with({})), first);
}

TEST_F(ParagraphLayoutKeyTest, PageFieldsEnterTheKey)
{
    struct Case {
        std::string instruction;
        bool page_dependent;
    };
    const Case cases[] = {
        {"PAGE", true},     {" page \\* roman", true}, {"=PAGE", true}, {"NUMPAGES", true},
        {"SECTIONPAGES", true}, {"PAGEREF _Toc1 \\h", true}, {"SECTION", true},
        {"PAGES", false},   {"DATE", false},          {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        const doc::Paragraph paragraph = paragraph_with({field(c.instruction)});
        state.page_fields.page_number = 3;
        const ParagraphLayoutKey on_three = key(paragraph);
        state.page_fields.page_number = 4;
        const ParagraphLayoutKey on_four = key(paragraph);
        EXPECT_EQ(on_three != on_four, c.page_dependent);
        EXPECT_EQ(on_four.page_fields.has_value(), c.page_dependent);
    }
}

TEST_F(ParagraphLayoutKeyTest, PageCountFieldsAreNotedOnlyWhileWatched)
{
    const doc::Paragraph total = paragraph_with({field("NUMPAGES")});
    state.watch_total_page_fields = false;
    (void)key(total);
    EXPECT_FALSE(state.total_page_field_seen);
    state.watch_total_page_fields = true;
    (void)key(paragraph_with({field("PAGE")}));
    EXPECT_FALSE(state.total_page_field_seen);
    const ParagraphLayoutKey before = key(total);
    EXPECT_TRUE(state.total_page_field_seen);
    state.page_fields.page_count = 3;
    EXPECT_NE(key(total), before);
}

TEST_F(ParagraphLayoutKeyTest, OverridesCountOnlyForPageDependentParagraphs)
{
    state.page_field_overrides = {{10, 4}};
    EXPECT_EQ(key(paragraph_with({})).overrides_hash, 0u);
    const doc::Paragraph page = paragraph_with({field("PAGE")});
    const auto with_override = key(page).overrides_hash;
    EXPECT_NE(with_override, 0u);
    state.page_field_overrides = {{10, 5}};
    EXPECT_NE(key(page).overrides_hash, with_override);
}

TEST_F(ParagraphLayoutKeyTest, NumberedEquationRowsAdvanceTheCounter)
{
    const doc::MList numbered = {run("x=1#(2)")};
    const doc::MList automatic = {run("y=2#")};
    const doc::MList plain = {run("z=3")};
    const doc::MList literal = {run("#", true)};

    state.equation_counter = 5;
    const doc::Paragraph display = paragraph_with({equation_array({numbered, plain, automatic}, true)});
    const KeyedParagraph keyed = paragraph_layout_key(state, display, nullptr, {}, 400, nullptr);
    EXPECT_EQ(keyed.first_equation_number, 5u);
    EXPECT_EQ(keyed.key.equation_base, 5u);
    EXPECT_EQ(state.equation_counter, 7u);

    struct Case {
        const char* name;
        doc::Paragraph paragraph;
    };
    Object nested = equation_array({numbered}, true);
    std::get<Object::Equation>(nested.value).math.nodes.push_back(run("+"));
    Case none[] = {
        {"inline", paragraph_with({equation_array({numbered}, false)})},
        {"not alone", paragraph_with({nested})},
        {"literal", paragraph_with({equation_array({literal}, true)})},
        {"no equation", paragraph_with({})},
    };
    for (auto& c : none) {
        SCOPED_TRACE(c.name);
        const KeyedParagraph k = paragraph_layout_key(state, c.paragraph, nullptr, {}, 400, nullptr);
        EXPECT_EQ(k.first_equation_number, 7u);
        EXPECT_EQ(k.key.equation_base, 0u);
        EXPECT_EQ(state.equation_counter, 7u);
    }

    state.equation_counter = std::numeric_limits<std::uint32_t>::max() - 1;
    (void)key(display);
    EXPECT_EQ(state.equation_counter, std::numeric_limits<std::uint32_t>::max());
}

TEST_F(ParagraphLayoutKeyTest, WidthsByBitPattern)
{
    const doc::Paragraph paragraph = paragraph_with({});
    EXPECT_NE(key(paragraph, 100.0F), key(paragraph, 100.00001F));
    EXPECT_NE(key(paragraph, 0.0F), key(paragraph, -0.0F));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(key(paragraph, nan), key(paragraph, nan));
}

TEST_F(ParagraphLayoutKeyTest, CellTextMemoHoldsSixtyFourEntries)
{
    const doc::Paragraph paragraph = paragraph_with({});
    CellText bold;
    bold.chr.bold = true;
    CellText italic;
    italic.chr.italic = true;
    EXPECT_NE(key(paragraph, 400, &bold), key(paragraph, 400, &italic));
    EXPECT_EQ(key(paragraph, 400, &bold), key(paragraph, 400, &bold));
    EXPECT_EQ(key(paragraph, 400, nullptr).cell_text_hash, 0u);
    EXPECT_EQ(state.cell_text_hashes.size(), 2u);

    for (int i = 0; state.cell_text_hashes.size() < kMaxCellTextHashes; ++i) {
        CellText sized;
        sized.chr.size = static_cast<float>(8 + i);
        (void)key(paragraph, 400, &sized);
    }
    CellText sixty_fifth;
    sixty_fifth.para.spaceAfter = 3;
    const auto fresh = key(paragraph, 400, &sixty_fifth).cell_text_hash;
    EXPECT_EQ(state.cell_text_hashes.size(), 1u);
    EXPECT_EQ(fresh, cell_text_fingerprint(sixty_fifth));
}

TEST_F(ParagraphLayoutKeyTest, ExclusionsNotesAndLabels)
{
    const doc::Paragraph paragraph = paragraph_with({});
    EXPECT_EQ(key(paragraph).exclusions_hash, 0u);
    std::vector<Exclusion> one(1);
    one[0].right = 50;
    std::vector<Exclusion> moved = one;
    moved[0].bottom = 0.5F;
    const auto hash = key(paragraph, 400, nullptr, one).exclusions_hash;
    EXPECT_NE(hash, 0u);
    EXPECT_NE(key(paragraph, 400, nullptr, moved).exclusions_hash, hash);
    std::vector<Exclusion> shaped = one;
    shaped[0].contour = make_contour({{0, 0}, {10, 0}, {5, 10}}, 0, 0, 0, false);
    EXPECT_NE(key(paragraph, 400, nullptr, shaped).exclusions_hash, hash);

    Object::NoteRef note;
    note.id = 3;
    state.note_digest = 77;
    EXPECT_EQ(key(paragraph_with({note})).note_numbers_hash, 77u);

    doc::ListLabel label;
    label.text = "1.";
    const auto with_label = key(paragraph, 400, nullptr, {}, &label);
    ASSERT_TRUE(with_label.label_fingerprint);
    doc::ListLabel indented = label;
    indented.level.indent = 40;
    EXPECT_NE(key(paragraph, 400, nullptr, {}, &indented).label_fingerprint, with_label.label_fingerprint);
    EXPECT_FALSE(key(paragraph).label_fingerprint);
}

TEST_F(ParagraphLayoutKeyTest, ViewOptionsAndGrid)
{
    const doc::Paragraph paragraph = paragraph_with({});
    options.read_line_spacing = 1.5F;
    EXPECT_FALSE(key(paragraph).read_line_spacing);
    options.view_mode = ViewMode::ReadMode;
    EXPECT_TRUE(key(paragraph).read_line_spacing);
    options.view_mode = ViewMode::PlainView;
    options.plain_view = 1;
    EXPECT_EQ(key(paragraph).fit_objects, 1);

    doc::SectionProps section;
    section.docGrid = doc::DocGrid{doc::DocGridType::Lines, 20, 0};
    state.grid = doc_grid_metrics(document, section);
    const auto lines = key(paragraph);
    EXPECT_EQ(lines.grid_line_pitch, std::bit_cast<std::uint32_t>(20.0F));
    EXPECT_EQ(lines.grid_char_pitch, 0u);
    state.hide_deleted = true;
    EXPECT_EQ(key(paragraph).hide_deleted, 1);
}

TEST(ParagraphLayoutKeyHash, AgreesWithEquality)
{
    ParagraphLayoutKey a;
    a.change_stamp = 5;
    ParagraphLayoutKey b = a;
    const ParagraphLayoutKeyHash hash;
    EXPECT_EQ(hash(a), hash(b));
    b.page_fields = PageFieldValues{};
    EXPECT_NE(a, b);
    EXPECT_NE(hash(a), hash(b));
    b = a;
    b.read_line_spacing = 0;
    EXPECT_NE(hash(a), hash(b));
}


}
}
