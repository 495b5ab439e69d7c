/*
 * Builds the built-in sample documents and compares them with literal expectations: properties,
 * header and footer, the handbook's table, lists and run formatting, the fixed skeletons, the
 * letter's date and the resume's tabbed entries. No document is shared between tests, and small
 * helpers turn paragraphs, runs and parts into plain strings that compare and print easily. Most
 * paragraphs are addressed by their position in the body, so adding or removing one in a sample
 * shifts the indexes used here. The last test sends the samples through the docx writer and reader
 * and compares text and title on both sides.
 */
#include "engine/samples.h"

#include "doc/block.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/fields/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
namespace {

// An index past the end throws from at(). A block of another kind records a failure but still
// yields an empty paragraph, so the caller goes on without a null check.
const doc::Paragraph& para(const doc::Document& document, std::size_t index)
{
    const doc::Paragraph* paragraph = document.body.at(index)->paragraph();
    EXPECT_NE(paragraph, nullptr) << "block " << index << " is not a paragraph";
    // Static, because the function returns a reference that has to outlive the call.
    static const doc::Paragraph kNone;
    return paragraph ? *paragraph : kNone;
}

// A paragraph without a style gives an empty string, which is how the expectations below write "no
// style".
std::string style_of(const doc::Paragraph& paragraph)
{
    return paragraph.props().style ? std::string(paragraph.props().style.view()) : std::string();
}

// The text of each run of the paragraph, in order.
std::vector<std::string> run_texts(const doc::Paragraph& paragraph)
{
    std::vector<std::string> texts;
    // Runs store a length but no start, so the start is the sum of the lengths before it. In the
    // handbook's block 10 the first run, "Quiet hours ", is 12 bytes long, so the second is cut
    // from byte 12.
    std::uint64_t start = 0;
    for (const auto& run : paragraph.runs()) {
        texts.push_back(paragraph.text().substr(start, run.len));
        start += run.len;
    }
    return texts;
}

std::string part_text(const doc::Document& document, std::optional<std::uint32_t> id)
{
    return id ? doc::story_plain_text(document, doc::StoryRef::part(*id), doc::PlainTextMode::Visible)
              : std::string("<none>");
}

// Runs over the whole table of samples, with the handbook, named "sample", as the one exception. A
// new sample with properties, parts or lists of its own fails here until the expectations allow
// for it.
TEST(Samples, OnlyTheHandbookHasPropertiesHeaderAndFooter)
{
    for (const BuiltInDocument& sample : kBuiltInDocuments) {
        SCOPED_TRACE(std::string(sample.name));
        const doc::Document document = sample.build();
        const bool handbook = sample.name == "sample";
        // Left at its defaults for the other samples, so a title or creator set in one of them by
        // mistake makes the comparison fail.
        doc::CoreProps expected_core;
        if (handbook) {
            expected_core.title = "The Open Studio Handbook";
            expected_core.creator = "Norvel Calvera";
        }
        EXPECT_EQ(*document.core, expected_core);
        // The two parts are the primary header and the primary footer.
        EXPECT_EQ(document.parts->size(), handbook ? 2u : 0u);
        EXPECT_EQ(document.lastSection.headers.primary.has_value(), handbook);
        EXPECT_EQ(document.lastSection.footers.primary.has_value(), handbook);
        // One numbering instance belongs to the bulleted list and one to the numbered list. The
        // next test checks which paragraphs use them.
        EXPECT_EQ(document.numbering->nums.size(), handbook ? 2u : 0u);
        // Every block is a paragraph but the handbook's one table; the body ends in a paragraph.
        const auto tables = std::count_if(document.body.begin(), document.body.end(),
                                          [](const doc::SharedBlock& block) { return block->is_table(); });
        EXPECT_EQ(tables, handbook ? 1 : 0);
        EXPECT_TRUE(document.body.back()->is_paragraph());
    }
}

// Looks at the handbook's structure from the outside in: the table, then the two lists and their
// definitions, then the header and footer parts with the page number field.
TEST(Samples, HandbookTableListsAndPageFurniture)
{
    const doc::Document document = sample_handbook_document();

    const auto table_block = std::find_if(document.body.begin(), document.body.end(),
                                          [](const doc::SharedBlock& block) { return block->is_table(); });
    // Must stop the test here, since the iterator is dereferenced on the next line.
    ASSERT_NE(table_block, document.body.end());
    const doc::Table& table = *(*table_block)->table();
    EXPECT_EQ(table.props.style.view(), "GridTable4AccentBlue");
    // Four grid columns, each 117 wide.
    EXPECT_EQ(table.grid, std::vector<float>(4, 117));
    ASSERT_EQ(table.rows.size(), 5u);
    std::size_t header_rows = 0;
    std::size_t cells = 0;
    for (const auto& row : table.rows) {
        header_rows += row.props.header ? 1 : 0;
        for (const auto& cell : row.cells) {
            ++cells;
            EXPECT_EQ(cell.blocks.size(), 1u);
        }
    }
    EXPECT_EQ(header_rows, 1u);
    EXPECT_TRUE(table.rows[0].props.header);
    // Five rows of four cells make 20. With the one block per cell checked in the loop, the table
    // holds 20 blocks in all.
    EXPECT_EQ(cells, 20u);
    const std::string body = doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
    // Visible text puts a tab between cells and a newline after a row. The newlines at both ends
    // of the pattern pin the row as a whole, so an extra cell before or after these four would not
    // match.
    EXPECT_NE(body.find("\nEquipment\tLocation\tSteward\tBooking\n"), std::string::npos);
    EXPECT_NE(body.find("\nLight table\tNorth windows\tAnyone\tFirst come\n"), std::string::npos);

    // The agreements share one bulleted list, the opening steps one numbered list after them.
    std::vector<std::uint32_t> lists;
    // Collects the list number of each numbered paragraph in body order. The loop sees top-level
    // blocks, so paragraphs inside table cells are not counted.
    for (const auto& block : document.body) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (paragraph && paragraph->props().numbering) {
            EXPECT_EQ(style_of(*paragraph), "ListParagraph");
            EXPECT_EQ(paragraph->props().numbering->level, 0);
            lists.push_back(paragraph->props().numbering->num);
        }
    }
    // Has to hold before the lines below, which index lists[4] and split the vector at begin() +
    // 4.
    ASSERT_EQ(lists.size(), 8u);
    // A count of 4 within four entries means they all equal the first. The same check on the last
    // four, and the inequality after it, give two separate lists of four items.
    EXPECT_EQ(std::count(lists.begin(), lists.begin() + 4, lists[0]), 4);
    EXPECT_EQ(std::count(lists.begin() + 4, lists.end(), lists[4]), 4);
    EXPECT_NE(lists[0], lists[4]);
    // Follows a paragraph's list number to its instance, from there by abstractId to the abstract
    // definition, and returns the format of that definition's first level.
    const auto first_level = [&](std::uint32_t num) {
        const auto& numbering = *document.numbering;
        const auto instance =
            std::find_if(numbering.nums.begin(), numbering.nums.end(), [&](const doc::Num& n) { return n.id == num; });
        // EXPECT does not leave the lambda, so the loop below tests the iterator again before it
        // reads abstractId.
        EXPECT_NE(instance, numbering.nums.end());
        for (const auto& abstract : numbering.abstracts) {
            if (instance != numbering.nums.end() && abstract.id == instance->abstractId) {
                EXPECT_EQ(abstract.levels.size(), 9u);
                return abstract.levels.at(0).format;
            }
        }
        // Reached when the number or its definition is not found. It differs from both expected
        // formats, so the caller's comparison fails as well.
        return doc::NumFormat::None;
    };
    EXPECT_EQ(first_level(lists[0]), doc::NumFormat::Bullet);
    EXPECT_EQ(first_level(lists[4]), doc::NumFormat::Decimal);

    const auto& section = document.lastSection;
    // The two tabs in a row leave the middle stretch of the header line empty.
    EXPECT_EQ(part_text(document, section.headers.primary), "The Open Studio Handbook\t\tSpring edition");
    // The visible text of the footer is the stored result of its page field, which is checked by
    // itself at the end of the test.
    EXPECT_EQ(part_text(document, section.footers.primary), "1");
    const auto& parts = *document.parts;
    // Both ids are dereferenced next, so the test stops if one is absent. The text checks above
    // tolerate that, because part_text accepts an empty id.
    ASSERT_TRUE(section.headers.primary && section.footers.primary);
    const doc::Part* header_part = parts.get(*section.headers.primary);
    const doc::Part* footer_part = parts.get(*section.footers.primary);
    ASSERT_TRUE(header_part && footer_part);
    const doc::Part& header = *header_part;
    const doc::Part& footer = *footer_part;
    EXPECT_EQ(header.kind, doc::PartKind::Header);
    EXPECT_EQ(footer.kind, doc::PartKind::Footer);
    ASSERT_EQ(header.blocks.size(), 1u);
    ASSERT_EQ(footer.blocks.size(), 1u);
    EXPECT_EQ(style_of(*header.blocks[0]->paragraph()), "Header");
    const doc::Paragraph& page_number = *footer.blocks[0]->paragraph();
    EXPECT_EQ(style_of(page_number), "Footer");
    ASSERT_EQ(page_number.objects().size(), 1u);
    // get_if gives null when the object is of another kind, hence the assertion before the field
    // is read.
    const auto* field = std::get_if<doc::InlineObject::Field>(&page_number.objects()[0].value);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->instr, "PAGE");
    EXPECT_EQ(field->result, "1");
}

// Picks out runs by block and run index and checks their text together with their formatting, so a
// change in how a paragraph is split into runs shows up as a wrong text.
TEST(Samples, HandbookRunsCarryTheirFormatting)
{
    const doc::Document document = sample_handbook_document();
    // block is an index into the body and run an index into that paragraph's runs. An empty style
    // or link means the run has none, and an empty color means none is set on the run itself.
    struct Case {
        std::size_t block;
        std::size_t run;
        std::string text;
        std::string style;
        bool bold;
        bool italic;
        std::optional<doc::Color> color;
        std::string link;
    };
    const doc::Color blue = doc::Color::rgb(doc::Rgb{0x15, 0x60, 0x82});
    // A space between two runs belongs to one of them, and the texts here fix which: the bold
    // "Quiet hours " keeps its trailing space, while " for events." starts with the space after
    // the link.
    const Case cases[] = {
        {2, 1, "Painters", "", true, false, {}, ""},
        {2, 3, "letterpress", "", false, true, {}, ""},
        {7, 0, "Clean as you go. ", "", true, false, {}, ""},
        {7, 1, "Leave a table the way you would like to find it.", "", false, false, {}, ""},
        {10, 0, "Quiet hours ", "", true, false, {}, ""},
        {10, 1, "run from 9 to 11 on weekday mornings.", "", false, false, {}, ""},
        {20, 1, "pay what you can", "", true, false, blue, ""},
        {21, 1, "Visit the community board", "Hyperlink", false, false, {}, "https://calvera.example"},
        {21, 2, " for events.", "", false, false, {}, ""},
    };
    // Five runs in block 2 put plain text before, between and after the bold run 1 and the italic
    // run 3.
    EXPECT_EQ(run_texts(para(document, 2)).size(), 5u);
    EXPECT_EQ(run_texts(para(document, 20)).size(), 3u);
    EXPECT_EQ(run_texts(para(document, 21)).front(),
              "Questions go to the front desk, or to the notice board by the sink. ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const doc::Paragraph& paragraph = para(document, c.block);
        // Guards the two index accesses below; a paragraph with too few runs ends the test instead
        // of reading past the end.
        ASSERT_LT(c.run, paragraph.runs().size());
        EXPECT_EQ(run_texts(paragraph)[c.run], c.text);
        const doc::CharProps& props = *paragraph.runs()[c.run].props;
        EXPECT_EQ(props.style ? std::string(props.style.view()) : std::string(), c.style);
        // An unset bold or italic counts as off here, so a run that leaves the property out and
        // one that sets it to false both pass.
        EXPECT_EQ(props.bold.value_or(false), c.bold);
        EXPECT_EQ(props.italic.value_or(false), c.italic);
        EXPECT_EQ(props.color, c.color);
        EXPECT_EQ(props.link ? std::string(props.link.view()) : std::string(), c.link);
    }
}

// The fixed skeletons, paragraph by paragraph, as style and text; an empty style shows as Normal.
TEST(Samples, SkeletonsHoldTheirParagraphsInOrder)
{
    using Outline = std::vector<std::pair<std::string, std::string>>;
    // Goes through para, so a block that is not a paragraph records a failure and appears as an
    // empty line rather than shifting the ones after it.
    const auto outline = [](const doc::Document& document) {
        Outline lines;
        for (std::size_t i = 0; i < document.body.size(); ++i)
            lines.emplace_back(style_of(para(document, i)), para(document, i).text());
        return lines;
    };
    const Outline report = {
        {"Title", "Report Title"},
        {"Subtitle", "Subtitle or date"},
        {"Heading1", "Summary"},
        {"", "Summarise the findings in two or three sentences."},
        {"Heading1", "Background"},
        {"", "Describe the context and the question the report answers."},
        {"Heading1", "Findings"},
        {"Heading2", "First finding"},
        {"", "Explain the evidence."},
        {"Heading1", "Recommendations"},
        {"", "List what should happen next."},
    };
    EXPECT_EQ(outline(sample_report_document()), report);

    const doc::Document letter = sample_letter_document();
    Outline lines = outline(letter);
    ASSERT_EQ(lines.size(), 15u);
    const std::string contact = lines[1].second;
    // The contact line is checked by its shape, one at sign and a spaced middle dot (C2 B7 in
    // UTF-8), and not by its wording.
    EXPECT_EQ(std::count(contact.begin(), contact.end(), '@'), 1) << contact;
    EXPECT_NE(contact.find(" \xC2\xB7 "), std::string::npos) << contact;
    // The contact line and the date are replaced by fixed marks, so the rest of the letter can be
    // compared exactly on any day. The date has its own test below.
    lines[1].second = "<contact>";
    lines[3].second = "<date>";
    const Outline expected_letter = {
        {"Title", "Your Name"},
        {"", "<contact>"},
        {"", ""},
        {"", "<date>"},
        {"", ""},
        {"", "Recipient Name"},
        {"", "Title, Company"},
        {"", "Street Address"},
        {"", ""},
        {"", "Dear Recipient,"},
        {"",
         "Start with a sentence that says why you are writing. Keep paragraphs short and specific, and close "
         "with what you would like to happen next."},
        {"", "Thank you for your time."},
        {"", "Sincerely,"},
        {"", ""},
        {"", "Your Name"},
    };
    EXPECT_EQ(lines, expected_letter);
}

TEST(Samples, LetterIsDatedTodayInWords)
{
    // Taken on both sides of the build, so a midnight between them still matches one of them.
    const std::string before = format_current_date(kLetterDatePicture);
    // The document is a temporary that dies at the end of this statement, so the text is kept as a
    // string and not as a reference.
    const std::string date = para(sample_letter_document(), 3).text();
    const std::string after = format_current_date(kLetterDatePicture);
    EXPECT_TRUE(date == before || date == after) << date;
    // A full month name, the day without a leading zero, a comma and four digits of year.
    const auto space = date.find(' ');
    ASSERT_NE(space, std::string::npos) << date;
    const std::string_view months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
    EXPECT_NE(std::find(std::begin(months), std::end(months), date.substr(0, space)), std::end(months)) << date;
    const auto comma = date.find(", ", space);
    ASSERT_NE(comma, std::string::npos) << date;
    // For "May 6, 2024" the space is at 3 and the comma at 5, so the day is one character from
    // position 4, "6".
    const std::string day = date.substr(space + 1, comma - space - 1);
    EXPECT_TRUE(!day.empty() && day.size() <= 2 && day[0] != '0') << date;
    // Counts from the comma to the end: comma, space and four characters of year. In "May 6, 2024"
    // that is 11 - 5 = 6.
    EXPECT_EQ(date.size() - comma, 6u) << date;
}

// An entry is one paragraph of two runs: the plain description, then an italic run that begins
// with the tab and holds the dates.
TEST(Samples, ResumeEntriesPutTheirDatesInAnItalicTabbedRun)
{
    const doc::Document document = sample_resume_document();
    EXPECT_EQ(style_of(para(document, 0)), "Title");
    EXPECT_TRUE(para(document, 1).text().starts_with("Illustrator \xC2\xB7 "));
    struct Case {
        std::size_t block;
        std::string heading;  // for a heading line: its text; else empty
        std::string dates;  // of an entry: the second run without its tab; empty: one run only
    };
    // Blocks 0 and 1 are checked above, so the cases start at 2 and cover the remaining seven of
    // the nine paragraphs. The dash in the year ranges is an en dash, E2 80 93 in UTF-8.
    const Case cases[] = {
        {2, "Experience", ""},
        {3, "", "2021 \xE2\x80\x93 present"},
        {4, "", "2016 \xE2\x80\x93 2021"},
        {5, "Education", ""},
        {6, "", "2016"},
        {7, "Skills", ""},
        {8, "", ""},
    };
    ASSERT_EQ(document.body.size(), 9u);
    EXPECT_EQ(para(document, 4).text(), "Freelance Illustrator\t2016 \xE2\x80\x93 2021");
    EXPECT_EQ(para(document, 8).text(), "Ink, gouache, digital painting, book layout, lettering");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const doc::Paragraph& paragraph = para(document, c.block);
        if (!c.heading.empty()) {
            EXPECT_EQ(style_of(paragraph), "Heading1");
            EXPECT_EQ(paragraph.text(), c.heading);
            continue;
        }
        EXPECT_EQ(style_of(paragraph), "");
        const auto texts = run_texts(paragraph);
        // An entry without dates, such as the list of skills, must be a single plain run with no
        // tab left over.
        if (c.dates.empty()) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(paragraph.text().find('\t'), std::string::npos);
            EXPECT_FALSE(paragraph.runs()[0].props->italic.value_or(false));
            continue;
        }
        ASSERT_EQ(texts.size(), 2u);
        // The tab is expected in the dates' run, so moving it to the end of the description would
        // fail here even though the paragraph's text stayed the same.
        EXPECT_EQ(texts[1], "\t" + c.dates);
        EXPECT_FALSE(paragraph.runs()[0].props->italic.value_or(false));
        EXPECT_TRUE(paragraph.runs()[1].props->italic.value_or(false));
    }
}

// Compares text, title, header and footer after the round trip. Formatting is not compared, so a
// lost style or color does not show here.
TEST(Samples, SaveAsDocxAndReadBackWithTheSameText)
{
    for (const BuiltInDocument& sample : kBuiltInDocuments) {
        SCOPED_TRACE(std::string(sample.name));
        const doc::Document document = sample.build();
        const auto bytes = docx::write_docx(document);
        ASSERT_TRUE(bytes) << bytes.error().message();
        const auto read = docx::read_docx(*bytes);
        ASSERT_TRUE(read) << read.error().message();
        const auto text = [](const doc::Document& d) {
            return doc::story_plain_text(d, doc::StoryRef::body(), doc::PlainTextMode::Visible);
        };
        EXPECT_EQ(text(*read), text(document));
        EXPECT_EQ(read->core->title, document.core->title);
        EXPECT_EQ(part_text(*read, read->lastSection.headers.primary),
                  part_text(document, document.lastSection.headers.primary));
        EXPECT_EQ(part_text(*read, read->lastSection.footers.primary),
                  part_text(document, document.lastSection.footers.primary));
    }
}

}
}
