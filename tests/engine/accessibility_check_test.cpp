/*
 * Builds small documents in memory, runs the accessibility check over them and compares the issues
 * with the expected ones, order included. Some helpers make a document with one kind of flaw; two
 * others reduce the answer to strings that are easy to compare. A document without a title gets an
 * issue for that as well, so a test either sets a title or counts the extra issue. The last test
 * also goes through the session command, which wraps the same list in an answer object.
 */
#include "engine/cmd/file/accessibility_check.h"

#include "caret_fixtures.h"
#include "doc/inline_object.h"
#include "doc/table.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// rule:kind per issue, in list order; the document gets a title unless the test is about it.
std::vector<std::string> rules(doc::Document document, bool titled = true)
{
    // The document is taken by value, so setting the title here leaves the caller's document as it
    // was.
    if (titled)
        document.core.make_mut().title = "Report";
    std::vector<std::string> out;
    for (const json::Value& issue : run_accessibility_check(document))
        out.push_back(std::string(issue.get("rule")->str()) + ":" + std::string(issue.get("kind")->str()));
    return out;
}

// The texts of the issues, in list order. Unlike rules() it adds no title, so the caller sets one
// or finds "Document has no title" in the list.
std::vector<std::string> messages(const doc::Document& document)
{
    std::vector<std::string> out;
    for (const json::Value& issue : run_accessibility_check(document))
        out.emplace_back(issue.get("issue")->str());
    return out;
}

// Puts the object at offset 0, ahead of the text, in a paragraph that then takes the place of the
// first body block. There is no title; rules() adds one.
doc::Document with_object(doc::InlineObject object, std::string text = "x")
{
    doc::Document document = document_of({{text}});
    auto para = paragraph({text});
    MUST(doc::insert_object_in_paragraph(para, 0, std::move(object), {}));
    document.body[0] = doc::share_block(doc::Block(std::move(para)));
    return document;
}

doc::InlineObject picture(std::string alt = {}, doc::WrapKind wrap = doc::WrapKind::Inline)
{
    doc::InlineObject::Image image;
    image.alt = std::move(alt);
    image.placement.wrap = wrap;
    return doc::InlineObject{std::move(image)};
}

TEST(AccessibilityCheck, AnEmptyDocumentLacksOnlyItsTitle)
{
    // A single empty paragraph is not an issue in itself, so the title is all that is left to
    // report.
    const auto issues = run_accessibility_check(document_of({{""}}));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], json::Value::object({{"kind", "tip"},
                                              {"rule", "docTitle"},
                                              {"issue", "Document has no title"},
                                              {"fix", "file.properties {title}"}}));
}

TEST(AccessibilityCheck, ObjectsWithoutAlternativeTextOrOutOfTheReadingOrder)
{
    // Alternative text made of blanks counts as none.
    EXPECT_EQ(rules(with_object(picture("   "))), std::vector<std::string>{"altText:error"});
    EXPECT_TRUE(rules(with_object(picture("A dog"))).empty());

    // This picture has no text and also floats, yet gives no issue: the decorative mark silences
    // both rules.
    auto decorative = picture({}, doc::WrapKind::Square);
    std::get<doc::InlineObject::Image>(decorative.value).placement.alt.decorative = true;
    EXPECT_TRUE(rules(with_object(std::move(decorative))).empty());

    // Called directly, without the title that rules() would add, so the list is altText, floating
    // and docTitle.
    const auto issues = run_accessibility_check(with_object(picture({}, doc::WrapKind::Square)));
    ASSERT_EQ(issues.size(), 3u);  // and the title
    EXPECT_EQ(issues[0].get("what")->str(), "picture");
    // The selection that the issue offers ends after the object, which takes three bytes of the
    // text: 0 + 3 = 3.
    EXPECT_EQ(issues[0].get("select")->get("focus")->get("off")->u64(), 3u);
    EXPECT_EQ(issues[0].get("action")->get("command")->str(), "object.altText");
    EXPECT_EQ(issues[1].get("rule")->str(), "floating");
    EXPECT_EQ(issues[1].get("action")->get("params")->get("wrap")->str(), "inline");

    doc::InlineObject::Graphic graphic;
    // Square wrap brings out the floating issue next to the missing text, so index 0 is altText
    // and index 1 is floating.
    graphic.placement.wrap = doc::WrapKind::Square;
    const auto chart = run_accessibility_check(with_object(doc::InlineObject{std::move(graphic)}));
    EXPECT_EQ(chart[0].get("issue")->str(), "Chart or diagram has no alternative text");
    EXPECT_EQ(chart[0].get("what")->str(), "chart");
    EXPECT_FALSE(chart[1].get("action")) << "a graphic's floating issue offers no fix";

    // A text box that shows text describes itself; one of blanks does not.
    for (const auto& [story_text, expected] : {std::pair{"Hello", 0u}, std::pair{"   ", 1u}}) {
        doc::InlineObject::Shape shape;
        // The shape refers to its text by part number, so the part has to be stored under the same
        // key, 7, further down.
        shape.story = 7;
        doc::Document document = with_object(doc::InlineObject{std::move(shape)});
        doc::Part part;
        part.kind = doc::PartKind::TextBox;
        part.blocks = blocks_of({{story_text}});
        document.parts.make_mut().insert_or_assign(7, std::move(part));
        const auto found = rules(std::move(document));
        EXPECT_EQ(found.size(), expected) << story_text;
    }
}

TEST(AccessibilityCheck, EmptyParagraphsHeadingsAndLinks)
{
    // Two empty paragraphs in a row are let pass; the run of three below is reported, and one of
    // blanks counts as empty.
    EXPECT_TRUE(rules(document_of({{"a"}, {""}, {""}, {"b"}})).empty());
    const doc::Document three = document_of({{"a"}, {""}, {" "}, {""}, {"b"}});
    const auto blanks = run_accessibility_check(three);
    // One issue for the whole run, not one per paragraph, and one for the missing title.
    ASSERT_EQ(blanks.size(), 2u);
    EXPECT_EQ(blanks[0].get("issue")->str(), "3 empty paragraphs in a row");
    // The place given is the first empty paragraph of the run, block 1, after "a" at block 0.
    EXPECT_EQ(blanks[0].get("where")->at(0)->u64(), 1u);

    // Makes one paragraph per pair and gives it the outline level. Levels count from 0, so level 0
    // reads as Heading 1 in the messages.
    const auto headings = [](std::vector<std::pair<std::string, int>> levels) {
        std::vector<Para> paras;
        for (const auto& [text, level] : levels)
            paras.push_back({text});
        doc::Document document = document_of(paras);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            auto edit = doc::make_block_mut(document.body[i]).paragraph()->edit();
            edit.props().outlineLevel = static_cast<std::uint8_t>(levels[i].second);
        }
        document.core.make_mut().title = "T";
        return messages(document);
    };
    // A to B goes from 0 to 2 and is reported. B to C goes from 2 to 3 and is not, because a
    // heading is compared with the one just before it, even if that one was itself a skip.
    EXPECT_EQ(headings({{"A", 0}, {"B", 2}, {"C", 3}}),
              std::vector<std::string>{"Heading level skipped (Heading 3 after Heading 1)"});
    EXPECT_EQ(headings({{"A", 1}, {"B", 3}}), std::vector<std::string>{"Heading level skipped (Heading 4 after Heading 2)"});
    // The first heading has nothing before it to compare with, so it may start at a deeper level.
    EXPECT_TRUE(headings({{"A", 2}}).empty());
    // Were the empty heading counted, the step from 0 to 4 would be reported; passed over, it
    // leaves 0 to 1.
    EXPECT_TRUE(headings({{"A", 0}, {"", 4}, {"B", 1}}).empty()) << "an empty heading is passed over";

    // The link covers bytes 0 to 5, "To le", and not the words "CLICK HERE", and the tip still
    // comes. Without a link the same sentence gives nothing, and the capitals do not hide the
    // phrase.
    const auto linked = [](bool link) {
        doc::Document document = document_of({{"To learn more CLICK HERE now"}});
        if (link) {
            auto& paragraph = *doc::make_block_mut(document.body[0]).paragraph();
            MUST(doc::apply_char_props(paragraph, 0, 5, [](doc::CharProps& p) { p.link = "https://example.org"; }));
        }
        return rules(std::move(document));
    };
    EXPECT_EQ(linked(true), std::vector<std::string>{"linkText:tip"});
    EXPECT_TRUE(linked(false).empty());
}

// One text in the given colour and size, on the plain page or in a black table cell, with a yellow
// highlight if asked for. The title is set so that messages() lists just what the colours and the
// table cause.
doc::Document coloured(doc::Rgb colour, float size, bool in_dark_cell = false, bool highlight = false)
{
    doc::Document document = document_of({{"Words to read"}});
    if (in_dark_cell) {
        document.body[0] = doc::share_block(table_of({"Words to read"}));
        doc::make_block_mut(document.body[0]).table()->rows[0].cells[0].props.shading = doc::Rgb{0, 0, 0};
    }
    // Taken after body[0] may have been replaced by the table, so that the reference is to the
    // block now in the document. The paragraph inside the cell is a shared block of its own and
    // needs its own make_block_mut.
    auto& block = doc::make_block_mut(document.body[0]);
    doc::Paragraph& paragraph = in_dark_cell ? *doc::make_block_mut(block.table()->rows[0].cells[0].blocks[0]).paragraph()
                                             : *block.paragraph();
    // 13 is the byte length of "Words to read", so the whole text is formatted.
    MUST(doc::apply_char_props(paragraph, 0, 13, [&](doc::CharProps& p) {
        p.color = doc::Color::rgb(colour);
        p.size = size;
        if (highlight)
            p.highlight = doc::HighlightColor::Yellow;
    }));
    document.core.make_mut().title = "T";
    return document;
}

TEST(AccessibilityCheck, ContrastAgainstWhatLiesBehindTheText)
{
    // Grey 0x77 on white lies just under 4.5, which makes it a good probe for the limit used
    // below.
    EXPECT_NEAR(contrast_ratio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.478, 0.001);
    struct Case {
        doc::Document document;
        std::vector<std::string> expected;
    };
    // 4.478 is shown as 4.5 but still fails, so the comparison is made before rounding. The same
    // grey passes at size 18, where a lower limit holds. White text in the black cell leaves just
    // the table's own issue. With the highlight, white is measured against yellow, at 1.1, so a
    // highlight goes before the cell's shading.
    Case cases[] = {
        {coloured({0x77, 0x77, 0x77}, 12), {"Text is hard to read: contrast 4.5:1, 4.5:1 needed"}},
        {coloured({0x77, 0x77, 0x77}, 18), {}},
        {coloured({0xAA, 0xAA, 0xAA}, 12), {"Text is hard to read: contrast 2.3:1, 4.5:1 needed"}},
        {coloured({255, 255, 255}, 12, true), {"Table has no alternative text"}},
        {coloured({255, 255, 255}, 12, true, true),
         {"Text is hard to read: contrast 1.1:1, 4.5:1 needed", "Table has no alternative text"}},
    };
    for (Case& c : cases)
        EXPECT_EQ(messages(c.document), c.expected);
}

TEST(AccessibilityCheck, TablesWithoutDescriptionHeaderOrWithSpacing)
{
    // Builds a table from rows of cell texts. No header row is marked and no title is set; rules()
    // supplies the title.
    const auto table_doc = [](std::vector<std::vector<std::string>> rows) {
        doc::Table table;
        for (const auto& texts : rows) {
            doc::Row row;
            for (const auto& text : texts) {
                doc::Cell cell;
                cell.blocks = blocks_of({{text}});
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        doc::Document document = document_of({{"x"}});
        document.body[0] = doc::share_block(doc::Block(std::move(table)));
        return document;
    };
    // The second row is blank, but both columns have text in the first row, so no column is
    // reported.
    EXPECT_EQ(rules(table_doc({{"a", "b"}, {"", ""}})),
              (std::vector<std::string>{"tableAltText:warning", "tableHeader:warning", "blankRow:warning"}));
    // Here the second column is blank from top to bottom as well, which adds blankColumn.
    EXPECT_EQ(rules(table_doc({{"a", ""}, {"", ""}})),
              (std::vector<std::string>{"tableAltText:warning", "tableHeader:warning", "blankRow:warning",
                                        "blankColumn:warning"}));
    // A table with no text at all gets neither blankRow nor blankColumn.
    EXPECT_EQ(rules(table_doc({{"", ""}, {"", ""}})),
              (std::vector<std::string>{"tableAltText:warning", "tableHeader:warning"}));
    // With a single row the header warning does not come, which leaves the description and the
    // span of 2.
    doc::Document merged = table_doc({{"a", "b"}});
    doc::make_block_mut(merged.body[0]).table()->rows[0].cells[0].props.span = 2;
    EXPECT_EQ(rules(std::move(merged)), (std::vector<std::string>{"tableAltText:warning", "mergedCells:tip"}));
}

TEST(AccessibilityCheck, ErrorsFirstAndNoMoreThanFiveHundred)
{
    // 1200 pictures without text give more errors than the list may hold, and the document has no
    // title either.
    std::vector<Para> paras(1200, Para{"x"});
    doc::Document document = document_of(paras);
    for (std::size_t i = 0; i < paras.size(); ++i) {
        auto para = paragraph({"x"});
        MUST(doc::insert_object_in_paragraph(para, 0, picture(), {}));
        document.body[i] = doc::share_block(doc::Block(std::move(para)));
    }
    const auto issues = run_accessibility_check(document);
    ASSERT_EQ(issues.size(), kMaxAccessibilityIssues);
    // Errors go ahead of tips, so the full list ends in a picture error and the title tip falls
    // beyond the limit.
    EXPECT_EQ(issues.back().get("rule")->str(), "altText");

    // The command on a document without issues answers ok with an empty array, not with the member
    // left out.
    auto session = session_at(document_of({{"Heading"}}), body_pos(0, 0));
    session.document.core.make_mut().title = "Fine";
    EXPECT_EQ(run(session, "file.accessibility"), json::Value::object({{"ok", true}, {"issues", json::Value::array()}}));
}

}
}
