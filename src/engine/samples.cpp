/*
 * Composes ready-made documents from string constants. Small helpers turn a text and a style name
 * into a paragraph, wrap it as a shared block and append it to a local block list, which becomes
 * the body of a fresh document. The letter, report and résumé hand their finished list to
 * with_body; the handbook also sets core properties, registers its two lists before a paragraph
 * refers to them, and stores a header and footer as separate parts that its last section names by
 * id.
 */
#include "engine/samples.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/edit/builders.h"
#include "doc/edit/table_edit.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/para/lists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

namespace {

// Feeds the core title, the title line of the body and the running header, so the three stay in
// step.
constexpr std::string_view kHandbookTitle = "The Open Studio Handbook";
constexpr std::string_view kProductName = "Norvel Calvera";
// A letter-size text block: 8.5 in less two one-inch margins.
constexpr float kHandbookTableWidth = 468;

doc::CharProps bold()
{
    doc::CharProps props;
    props.bold = true;
    return props;
}

doc::CharProps italic()
{
    doc::CharProps props;
    props.italic = true;
    return props;
}

// One plain run over the text; an empty style leaves the paragraph without one, so it shows as Normal.
doc::Paragraph paragraph(std::string_view text, std::string_view style = {}, std::optional<doc::NumRef> list = {})
{
    // The text starts as a run with default character properties; formatted runs come later
    // through append().
    doc::Paragraph result = doc::paragraph_from_text(text, doc::CharProps{});
    // With neither a style nor a list to set, the paragraph is returned without opening an edit on
    // it.
    if (style.empty() && !list)
        return result;
    {
        // The enclosing braces end the edit object's lifetime before the paragraph is returned.
        auto edit = result.edit();
        if (!style.empty())
            edit.props().style = base::OptStr(style);
        if (list)
            edit.props().numbering = *list;
    }
    return result;
}

// Extra runs always go at the end, after everything the paragraph already holds.
void append(doc::Paragraph& target, std::string_view text, const doc::CharProps& props = {})
{
    // The offset is taken afresh on each call, so successive appends line up in call order. The
    // result is unwrapped here and not passed on, which leaves callers no failure to handle.
    MUST(doc::insert_text_in_paragraph(target, target.text().size(), text, props));
}

// Takes the paragraph by value, so callers move in one they built up by name and pass temporaries
// directly. The order of calls is the order of blocks in the document.
void add(doc::BlockList& blocks, doc::Paragraph block)
{
    blocks.push_back(doc::share_block(doc::Block(std::move(block))));
}

// One paragraph for add_lines; writing {} as the style gives an empty view, which paragraph()
// treats as no style.
struct Line {
    std::string_view text;
    std::string_view style;
};

// Handles only single-run paragraphs outside lists. List items and mixed formatting go through
// paragraph(), append() and add() instead.
void add_lines(doc::BlockList& blocks, std::initializer_list<Line> lines)
{
    for (const Line& line : lines)
        add(blocks, paragraph(line.text, line.style));
}

// Replaces only the body; everything else stays as new_document() set it up.
doc::Document with_body(doc::BlockList body)
{
    doc::Document document = doc::new_document();
    document.body = std::move(body);
    return document;
}

// The table is sized from kRows, here five rows by four columns, so a new row needs only its text
// and a larger array count. Row 0 holds the column titles.
doc::Table equipment_table()
{
    using Row = std::array<std::string_view, 4>;
    static constexpr std::array<Row, 5> kRows = {{
        {"Equipment", "Location", "Steward", "Booking"},
        {"Etching press", "Back room", "Ines P.", "Sign-up sheet"},
        {"Kiln (cone 10)", "Yard shed", "Tomas R.", "48 h notice"},
        {"Large-format printer", "Office", "Wen L.", "Calendar"},
        {"Light table", "North windows", "Anyone", "First come"},
    }};
    // The width of 468 is the 6.5 inches between the margins at 72 points each.
    doc::Table table = doc::new_table(kRows.size(), kRows[0].size(), kHandbookTableWidth);
    table.props.style = base::OptStr("GridTable4AccentBlue");
    table.rows[0].props.header = true;
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        for (std::size_t column = 0; column < kRows[row].size(); ++column) {
            doc::BlockList& blocks = table.rows[row].cells[column].blocks;
            // Drops whatever new_table() put in the cell, so that each cell ends up with exactly
            // one paragraph, the one added next.
            blocks.clear();
            add(blocks, paragraph(kRows[row][column]));
        }
    }
    return table;
}

// The footer's page number and the header's running title, as the final section's default pair.
void add_handbook_furniture(doc::Document& document)
{
    // The footer paragraph has no text of its own; the field object inserted at offset 0 is its
    // whole content, with "1" as the result it carries from the start.
    doc::Paragraph footer = paragraph("", "Footer");
    MUST(doc::insert_object_in_paragraph(
        footer, 0, doc::InlineObject(doc::InlineObject::Field{.instr = "PAGE", .result = "1"}), doc::CharProps{}));
    doc::BlockList footer_blocks;
    add(footer_blocks, std::move(footer));
    doc::BlockList header_blocks;
    // The title is turned into a string because a string_view cannot be joined with + to a
    // literal. The two tabs move the edition text to the second tab stop past the title.
    add(header_blocks, paragraph(std::string(kHandbookTitle) + "\t\tSpring edition", "Header"));
    // The parts must be added first, because the section refers to them by the ids that add_part()
    // returns.
    const std::uint32_t footer_id = MUST(doc::add_part(document, doc::PartKind::Footer, std::move(footer_blocks)));
    const std::uint32_t header_id = MUST(doc::add_part(document, doc::PartKind::Header, std::move(header_blocks)));
    document.lastSection.footers.primary = footer_id;
    document.lastSection.headers.primary = header_id;
}

}

// Assembles the body in a local list and moves it into the document near the end. The document
// itself has to exist from the start, since the lists are registered in it and their ids go into
// the paragraphs.
doc::Document sample_handbook_document()
{
    doc::Document document = doc::new_document();
    // Kept as a reference so that both assignments below write to the document's own core
    // properties and not to a copy.
    auto& core = document.core.make_mut();
    core.title = std::string(kHandbookTitle);
    core.creator = std::string(kProductName);

    using Kind = doc::ListKind::Tag;
    // Bullets and numbered steps are two separate lists; the ids returned here tie each item to
    // its list through a NumRef.
    const std::uint32_t bullets =
        add_list(document, doc::default_list_levels(doc::ListKind{Kind::Bullet}, 0, doc::kListLevels));
    const std::uint32_t steps =
        add_list(document, doc::default_list_levels(doc::ListKind{Kind::Number}, 0, doc::kListLevels));

    doc::BlockList body;
    add_lines(
        body,
        {{kHandbookTitle, "Title"}, {"How a small community of makers shares space, tools and time", "Subtitle"}});

    // Every change of formatting needs its own append. The spaces and commas around the emphasised
    // words sit in the plain runs, so bold and italic cover just the words.
    doc::Paragraph intro = paragraph("Open Studio is a workshop run by the people who use it. ");
    append(intro, "Painters", bold());
    append(intro, ", potters, printmakers and a few stubborn devotees of ");
    append(intro, "letterpress", italic());
    append(intro,
           " work side by side here, and this handbook gathers the habits that keep a shared studio "
           "pleasant: how we look after the rooms, how the larger machines are booked and what to do "
           "on your first morning with a key.");
    add(body, std::move(intro));

    add_lines(body,
              {{"Why share a studio?", "Heading1"},
               {"Few of us could afford a press, a kiln and a room with good light on our own. Together we "
                "can, and the company of other makers turns out to be worth as much as the equipment: "
                "someone has always solved the problem you are stuck on.",
                {}},
               {"A studio is a place where unfinished things are welcome.", "Quote"},
               {"What we agree on", "Heading2"}});

    // Each pair is a bold lead and its plain continuation. They are joined without a separator, so
    // the lead must end in its own space: "Quiet hours " and "run from 9 to 11" read on as one
    // sentence.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kAgreements = {{
        {"Clean as you go. ", "Leave a table the way you would like to find it."},
        {"Label what is yours. ", "Unlabelled supplies on the commons shelf are fair game."},
        {"Ask before you borrow. ", "Even from the shelf, a quick note helps everyone keep track."},
        {"Quiet hours ", "run from 9 to 11 on weekday mornings."},
    }};
    for (const auto& [lead, rest] : kAgreements) {
        // Starts empty because paragraph() can produce only plain text, while the item has to open
        // with a bold run.
        doc::Paragraph item = paragraph("", "ListParagraph", doc::NumRef{bullets, 0});
        append(item, lead, bold());
        append(item, rest);
        add(body, std::move(item));
    }

    add_lines(body,
              {{"Shared equipment", "Heading2"},
               {"The table below lists what the membership owns together and who keeps each item in "
                "working order.",
                {}}});
    // Pushed directly, since add() accepts only paragraphs; the wrapping is otherwise the same.
    body.push_back(doc::share_block(doc::Block(equipment_table())));

    add_lines(body, {{"Opening the studio", "Heading2"}});
    // The steps carry no digits in their text; their numbering comes from the list they refer to.
    for (std::string_view step :
         {"Switch on the main breaker by the door.", "Open both skylights unless it is raining.",
          "Start the kettle. This step is not optional.", "Check the booking sheet for the kiln and press."})
        add(body, paragraph(step, "ListParagraph", doc::NumRef{steps, 0}));

    add_lines(body, {{"Membership", "Heading1"}});
    doc::Paragraph membership = paragraph("Membership is ");
    // Begins as bold and gains a dark blue, 21, 96 and 130 in decimal, so both apply to the one
    // appended run.
    doc::CharProps highlighted = bold();
    highlighted.color = doc::Color::rgb(doc::Rgb{0x15, 0x60, 0x82});
    append(membership, "pay what you can", highlighted);
    append(membership, ". New members get a tour, a shelf of their own and a mug with their name on it.");
    add(body, std::move(membership));

    doc::Paragraph questions = paragraph("Questions go to the front desk, or to the notice board by the sink. ");
    doc::CharProps link;
    // The link field holds the target and the style gives the run its look. typing_char_props in
    // selection.cpp looks for this same style name when it ends a link, so the two spellings must
    // agree.
    link.style = base::OptStr("Hyperlink");
    link.link = base::OptStr(kMakerHomePage);
    append(questions, "Visit the community board", link);
    append(questions, " for events.");
    add(body, std::move(questions));

    document.body = std::move(body);
    // Touches only parts and the last section, so it does not depend on the body set just before.
    add_handbook_furniture(document);
    return document;
}

// The empty lines in the lists are real, empty paragraphs that serve as vertical spacing between
// the parts of the letter.
doc::Document sample_letter_document()
{
    doc::BlockList body;
    add_lines(
        body,
        {{"Your Name", "Title"}, {"123 Main Street · Springfield, ST 12345 · your.name@example.com", {}}, {"", {}}});
    // The date is worked out during the call, so the fixed lines are split into one batch before
    // it and one after it.
    add(body, paragraph(format_current_date(kLetterDatePicture)));
    add_lines(body,
              {{"", {}},
               {"Recipient Name", {}},
               {"Title, Company", {}},
               {"Street Address", {}},
               {"", {}},
               {"Dear Recipient,", {}},
               {"Start with a sentence that says why you are writing. Keep paragraphs short and specific, "
                "and close with what you would like to happen next.",
                {}},
               {"Thank you for your time.", {}},
               {"Sincerely,", {}},
               {"", {}},
               {"Your Name", {}}});
    return with_body(std::move(body));
}

// An outline of headings with one line of guidance under each. "First finding" is a Heading2,
// which places it below "Findings" in the outline.
doc::Document sample_report_document()
{
    doc::BlockList body;
    add_lines(body,
              {{"Report Title", "Title"},
               {"Subtitle or date", "Subtitle"},
               {"Summary", "Heading1"},
               {"Summarise the findings in two or three sentences.", {}},
               {"Background", "Heading1"},
               {"Describe the context and the question the report answers.", {}},
               {"Findings", "Heading1"},
               {"First finding", "Heading2"},
               {"Explain the evidence.", {}},
               {"Recommendations", "Heading1"},
               {"List what should happen next.", {}}});
    return with_body(std::move(body));
}

// Keeps the content as data, sections holding entries, and lets one loop apply the formatting, so
// a new job or section needs only another initializer.
doc::Document sample_resume_document()
{
    struct Entry {
        std::string_view text;
        std::string_view dates;  // empty: an entry without dates
    };
    struct Section {
        std::string_view heading;
        std::vector<Entry> entries;
    };
    const Section sections[] = {
        {"Experience",
         {{"Lead Illustrator, Fernhill Press", "2021 – present"}, {"Freelance Illustrator", "2016 – 2021"}}},
        {"Education", {{"BFA in Illustration, Harrow Vale College of Art", "2016"}}},
        {"Skills", {{"Ink, gouache, digital painting, book layout, lettering", {}}}},
    };

    doc::BlockList body;
    add_lines(body,
              {{"Mara Lindqvist", "Title"}, {"Illustrator · mara.lindqvist@example.com · mara-lindqvist.example", {}}});
    for (const Section& section : sections) {
        add(body, paragraph(section.heading, "Heading1"));
        for (const Entry& entry : section.entries) {
            // Without dates the entry stays a single plain run, with no tab after it, as the
            // Skills entry does.
            doc::Paragraph line = paragraph(entry.text);
            // The tab carries the dates to the right of the entry; it belongs to the italic run.
            if (!entry.dates.empty())
                append(line, "\t" + std::string(entry.dates), italic());
            add(body, std::move(line));
        }
    }
    return with_body(std::move(body));
}

}
