#include "docx/read_docx.h"
#include "docx/write_controls.h"
#include "docx/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;
using Item = std::variant<std::string, IO>;

doc::ContentControl control(std::string tag, bool block = false)
{
    doc::ContentControl c;
    c.tag = std::move(tag);
    c.block = block;
    return c;
}

IO start(doc::ContentControl c) { return IO{IO::ControlStart{std::move(c)}}; }
IO end() { return IO{IO::ControlEnd{}}; }

doc::SharedBlock paragraph_of(const std::vector<Item>& items)
{
    doc::Paragraph para = doc::new_paragraph();
    for (const Item& item : items) {
        const std::uint64_t at = para.text().size();
        if (const auto* text = std::get_if<std::string>(&item))
            (void)doc::insert_text_in_paragraph(para, at, *text, {}).value();
        else
            EXPECT_TRUE(doc::insert_object_in_paragraph(para, at, std::get<IO>(item), {}));
    }
    return doc::share_block(std::move(para));
}

std::string start_xml(const doc::ContentControl& c)
{
    std::string out;
    write_control_start(out, c);
    return out;
}

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

TEST(WriteControls, StartOfAControl)
{
    struct Case {
        const char* what;
        doc::ContentControl control;
        std::string_view expected;
    };
    std::vector<Case> cases;
    cases.push_back({"tag only", control("t"), "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>"});
    {
        doc::ContentControl c;
        c.id = -5;
        cases.push_back({"negative id", c, "<w:sdt><w:sdtPr><w:id w:val=\"-5\"/></w:sdtPr><w:sdtContent>"});
    }
    {
        doc::ContentControl c = control("t");
        c.title = "T&C";
        c.id = 0;
        c.lock = doc::ControlLock::SdtContentLocked;
        c.placeholder = "DefaultPlaceholder";
        c.temporary = true;
        c.showingPlaceholder = true;
        c.rprXml = "<w:rPr><w:b/></w:rPr>";
        c.endPrXml = "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>";
        c.kind = doc::ControlKind::Text{true};
        cases.push_back({"every property", c,
                         "<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr><w:alias w:val=\"T&amp;C\"/><w:tag w:val=\"t\"/><w:id "
                         "w:val=\"0\"/><w:lock w:val=\"sdtContentLocked\"/><w:placeholder><w:docPart "
                         "w:val=\"DefaultPlaceholder\"/></w:placeholder><w:temporary/><w:showingPlcHdr/><w:text "
                         "w:multiLine=\"1\"/></w:sdtPr><w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr><w:sdtContent>"});
    }
    {
        doc::ContentControl c;
        doc::ControlKind::CheckBox box;
        box.checked = true;
        box.checkedChar = 9746;
        box.checkedFont = "MS Gothic";
        box.uncheckedChar = 9744;
        c.kind = box;
        cases.push_back({"check box", c,
                         "<w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS "
                         "Gothic\"/><w14:uncheckedState w14:val=\"2610\"/></w14:checkbox>"});
        box.checked = false;
        box.checkedChar = 0x41;
        c.kind = box;
        cases.push_back({"short character code", c, "<w14:checked w14:val=\"0\"/><w14:checkedState w14:val=\"0041\""});
    }
    {
        doc::ContentControl c;
        c.kind = doc::ControlKind::DropDown{{{"One", "1"}, {"Two", ""}}, ""};
        cases.push_back({"drop-down", c,
                         "<w:dropDownList><w:listItem w:displayText=\"One\" w:value=\"1\"/><w:listItem "
                         "w:displayText=\"Two\" w:value=\"Two\"/></w:dropDownList>"});
        c.kind = doc::ControlKind::ComboBox{{}, "1"};
        cases.push_back({"combo box", c, "<w:comboBox w:lastValue=\"1\"></w:comboBox>"});
    }
    {
        doc::ContentControl c;
        c.kind = doc::ControlKind::Date{"2024-01-02T00:00:00Z", "d/M/yyyy", "en-GB", "", "dateTime"};
        cases.push_back({"date", c,
                         "<w:date w:fullDate=\"2024-01-02T00:00:00Z\"><w:dateFormat w:val=\"d/M/yyyy\"/><w:lid "
                         "w:val=\"en-GB\"/><w:storeMappedDataAs w:val=\"dateTime\"/></w:date>"});
        c.kind = doc::ControlKind::Gallery{true, "Table of Contents", "", true};
        cases.push_back({"gallery", c,
                         "<w:docPartList><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
                         "</w:docPartList>"});
        c.kind = doc::ControlKind::RepeatingSection{"Items", true};
        cases.push_back({"repeating section", c,
                         "<w15:repeatingSection><w15:sectionTitle w:val=\"Items\"/>"
                         "<w15:doNotAllowInsertDeleteSection/></w15:repeatingSection>"});
        c.kind = doc::ControlKind::Picture{};
        cases.push_back({"picture", c, "<w:sdtPr><w:picture/></w:sdtPr>"});
    }
    {
        doc::ContentControl c;
        c.kind = doc::ControlKind::Picture{};
        c.extra = {"<w15:appearance w15:val=\"hidden\"/>", "<w:dataBinding w:xpath=\"/a\"/>", "<w:labelled/>",
                   "<w:tabIndex w:val=\"2\"/>", "<w:label"};
        cases.push_back({"kept children around the type", c,
                         "<w:sdtPr><w:dataBinding w:xpath=\"/a\"/><w:tabIndex w:val=\"2\"/><w:picture/><w15:appearance "
                         "w15:val=\"hidden\"/><w:labelled/><w:label</w:sdtPr>"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(contains(start_xml(c.control), c.expected)) << start_xml(c.control);
    }
}

struct Planned {
    std::vector<std::vector<std::string>> opens;  // tags
    std::vector<std::uint32_t> closes;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> markers;
};

Planned plan_of(const doc::BlockList& blocks)
{
    const ControlPlan plan = plan_content_controls(blocks);
    Planned out;
    for (const auto& opens : plan.opens) {
        out.opens.emplace_back();
        for (const doc::ContentControl* c : opens)
            out.opens.back().push_back(c->tag);
    }
    out.closes = plan.closes;
    out.markers = plan.markers;
    return out;
}

TEST(WriteControls, PlanPlacesBlockAndInlineControls)
{
    using Opens = std::vector<std::vector<std::string>>;
    using Markers = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
    struct Case {
        const char* what;
        doc::BlockList blocks;
        Opens opens;
        std::vector<std::uint32_t> closes;
        Markers markers;
    };
    std::vector<Case> cases;
    cases.push_back({"whole paragraph of a block control",
                     {paragraph_of({start(control("a", true)), "text", end()})},
                     {{"a"}},
                     {1},
                     {}});
    cases.push_back({"the same control without the block flag",
                     {paragraph_of({start(control("a")), "text", end()})},
                     {{}},
                     {0},
                     {{0, 0}, {0, 7}}});
    cases.push_back({"text before the start keeps it inline",
                     {paragraph_of({"x", start(control("a", true)), "text", end()})},
                     {{}},
                     {0},
                     {{0, 1}, {0, 8}}});
    cases.push_back({"start and end four paragraphs apart",
                     {paragraph_of({start(control("a")), "one"}), paragraph_of({"two"}), paragraph_of({"three"}),
                      paragraph_of({"four", end()})},
                     {{"a"}, {}, {}, {}},
                     {0, 0, 0, 1},
                     {}});
    cases.push_back({"an end without a start",
                     {paragraph_of({"x", end()})},
                     {{}},
                     {0},
                     {}});
    cases.push_back({"a start never closed",
                     {paragraph_of({start(control("a")), "x"})},
                     {{}},
                     {0},
                     {}});
    cases.push_back({"nested inline control inside a block control",
                     {paragraph_of({start(control("outer", true)), "a", start(control("inner", true)), "b", end(), end()})},
                     {{"outer"}},
                     {1},
                     {{0, 4}, {0, 8}}});
    cases.push_back({"a control starting where another ends begins one block on",
                     {paragraph_of({start(control("a")), "one"}), paragraph_of({"two"}),
                      paragraph_of({"three"}), paragraph_of({"four", end(), start(control("b"))}),
                      paragraph_of({"five"}), paragraph_of({"six", end()})},
                     {{"a"}, {}, {}, {}, {"b"}, {}},
                     {0, 0, 0, 1, 0, 1},
                     {}});
    cases.push_back({"a control starting in the paragraph where another ends",
                     {paragraph_of({start(control("a")), "one"}), paragraph_of({"two", end(), start(control("b"))}),
                      paragraph_of({"x", end()})},
                     {{"a"}, {}, {"b"}},
                     {0, 1, 1},
                     {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Planned plan = plan_of(c.blocks);
        EXPECT_EQ(plan.opens, c.opens);
        EXPECT_EQ(plan.closes, c.closes);
        EXPECT_EQ(plan.markers, c.markers);
    }
}

TEST(WriteControls, TableControlsAreBlockLevel)
{
    doc::Table table;
    doc::Row row;
    doc::Cell cell;
    cell.blocks.push_back(paragraph_of({"cell"}));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    table.controls.open = {control("outer"), control("inner")};
    table.controls.close = 50000;
    doc::BlockList blocks{doc::share_block(std::move(table))};
    const Planned plan = plan_of(blocks);
    EXPECT_EQ(plan.opens, (std::vector<std::vector<std::string>>{{"outer", "inner"}}));
    EXPECT_EQ(plan.closes, (std::vector<std::uint32_t>{2}));
}

TEST(WriteControls, MarkersAreWrittenWhereThePlanSaysAndReadBack)
{
    doc::Document d = doc::new_document();
    d.body = {paragraph_of({"before ", start(control("inline")), "inside", end(), " after"}),
              paragraph_of({start(control("block", true)), "whole", end()}), paragraph_of({"x", end()})};
    std::string xml;
    const DocxParts parts = write_story(d).value();
    for (const auto& part : parts)
        if (part.name == "word/document.xml")
            xml.assign(part.bytes.begin(), part.bytes.end());
    EXPECT_TRUE(contains(xml, "before </w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"inline\"/></w:sdtPr><w:sdtContent><w:r>"
                              "<w:t xml:space=\"preserve\">inside</w:t></w:r></w:sdtContent></w:sdt><w:r>"))
        << xml;
    EXPECT_TRUE(contains(xml, "<w:sdt><w:sdtPr><w:tag w:val=\"block\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t "
                              "xml:space=\"preserve\">whole</w:t></w:r></w:p></w:sdtContent></w:sdt>"));
    EXPECT_TRUE(contains(xml, "<w:p><w:r><w:t xml:space=\"preserve\">x</w:t></w:r></w:p>"));

    const doc::Document back = read_docx(write_docx(d).value()).value();
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef{}, doc::PlainTextMode::Visible),
              doc::story_plain_text(d, doc::StoryRef{}, doc::PlainTextMode::Visible));
}


// Pieces of one paragraph, each with its own insertion mark (none for -1).
doc::SharedBlock marked_paragraph(const std::vector<std::pair<Item, int>>& items)
{
    doc::Paragraph para = doc::new_paragraph();
    for (const auto& [item, ins] : items) {
        doc::CharProps props;
        if (ins >= 0)
            props.ins = static_cast<std::uint32_t>(ins);
        const std::uint64_t at = para.text().size();
        if (const auto* text = std::get_if<std::string>(&item))
            (void)doc::insert_text_in_paragraph(para, at, *text, props).value();
        else
            EXPECT_TRUE(doc::insert_object_in_paragraph(para, at, std::get<IO>(item), props));
    }
    return doc::share_block(std::move(para));
}

// One letter a character, markers included: "i" inserted, "-" not.
std::string insertion_marks(const doc::Paragraph& para)
{
    std::string out;
    std::uint64_t at = 0;
    for (const auto& run : para.runs()) {
        for (std::uint64_t k = at; k < at + run.len; ++k)
            if ((static_cast<unsigned char>(para.text()[k]) & 0xC0) != 0x80)
                out += run.props->ins ? 'i' : '-';
        at += run.len;
    }
    return out;
}

TEST(WriteControls, AControlInsertedWholeIsWrittenInsideOneInsertion)
{
    doc::Document d = doc::new_document();
    d.revisions.make_mut().push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    // Inserted with its placeholder; then one whose markers wrap older text, which the format has no
    // mark for, so it is written as it is and its contents stay old.
    d.body = {marked_paragraph({{"a", -1}, {start(control("new")), 0}, {"Type here.", 0}, {end(), 0}, {"b", -1}}),
              marked_paragraph({{start(control("wrap")), 0}, {"old", -1}, {end(), 0}})};
    std::string xml;
    const DocxParts parts = write_story(d).value();
    for (const auto& part : parts)
        if (part.name == "word/document.xml")
            xml.assign(part.bytes.begin(), part.bytes.end());
    const auto at = xml.find("<w:tag w:val=\"new\"/>");
    ASSERT_NE(at, std::string::npos) << xml;
    const auto opened = xml.rfind("<w:ins ", at);
    ASSERT_NE(opened, std::string::npos) << xml;
    EXPECT_TRUE(xml.compare(xml.find('>', opened) + 1, 7, "<w:sdt>") == 0) << xml;
    const auto closed = xml.find("</w:sdt>", at);
    EXPECT_TRUE(xml.compare(closed, 16, "</w:sdt></w:ins>") == 0) << xml;
    // One wrapper, not one more for the runs inside it.
    EXPECT_EQ(xml.find("<w:ins ", opened + 1), std::string::npos) << xml;

    const doc::Document back = read_docx(write_docx(d).value()).value();
    ASSERT_EQ(back.body.size(), 2U);
    EXPECT_EQ(insertion_marks(*back.body[0]->paragraph()), "-iiiiiiiiiiii-");
    EXPECT_EQ(insertion_marks(*back.body[1]->paragraph()), "-----");
    const auto mark = doc::char_props_at(*back.body[0]->paragraph(), 5).ins;
    ASSERT_TRUE(mark);
    ASSERT_LT(*mark, back.revisions->size());
    EXPECT_EQ((*back.revisions)[*mark].kind, doc::RevisionKind::Insert);
    EXPECT_EQ((*back.revisions)[*mark].author, "A");
}

}  // namespace
}
