/*
 * Builds test documents whose text comes from a seeded number sequence, to be compared with page
 * and line figures recorded outside this code. A face or flow value selects the seed, and one
 * Sequence is then passed by reference through the helpers, so paragraph lengths and words come
 * from a single stream. An added, dropped or reordered draw changes the text after it, and the
 * recorded figures then no longer apply. The small builders make paragraphs and tables with fixed
 * spacing; the two public functions assemble them into a document body.
 */
#include "parity_fixture.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"

#include <array>
#include <string>

namespace calvera::tests {

namespace {

// The length is also the bound of the draws, so adding or removing a word changes nearly all
// generated text. The declared size must match the list: with too few words, the rest would be
// empty entries that can be drawn.
constexpr std::array<std::string_view, 24> kLatinWords = {
    "the", "quick", "document", "layout", "measures", "every", "line", "against", "its", "page", "while",
    "justified", "margins", "hold", "steady", "and", "paragraphs", "break", "between", "columns", "of",
    "readable", "text", "carefully"};

constexpr std::array<std::string_view, 20> kArabicWords = {
    "الكتاب", "في", "المدينة", "القديمة", "يقرأ", "الطالب", "درسه", "كل", "صباح", "قبل", "أن", "يذهب",
    "إلى", "المدرسة", "مع", "أصدقائه", "الذين", "يحبون", "العلم", "والمعرفة"};

// A fixed linear congruential sequence, so the text never depends on the standard library's engines.
struct Sequence {
    std::uint32_t state;
    // Unsigned arithmetic wraps at 32 bits, which is the modulus of the sequence. The low 8 bits
    // are dropped because they repeat with short periods in such a generator. A stepped state of
    // 0x12c00 gives 300 after the shift, and 300 % 24 picks index 12. The bound must not be zero.
    std::uint32_t next(std::uint32_t bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

struct FaceSetup {
    std::string_view family;
    float size;
    bool rtl;
};

FaceSetup setup_of(ParityFace face)
{
    switch (face) {
    case ParityFace::LiberationSerif12:
        return {"Liberation Serif", 12, false};
    case ParityFace::Carlito11:
        return {"Carlito", 11, false};
    case ParityFace::Caladea13:
        return {"Caladea", 13, false};
    case ParityFace::NotoNaskhArabic14:
        return {"Noto Naskh Arabic", 14, true};
    }
    // Reached only by a value outside the enumerators; it gets the same setup as the first face.
    return {"Liberation Serif", 12, false};
}

// `words` words of the Latin list, then a full stop.
std::string latin_text(Sequence& seq, std::uint32_t words)
{
    std::string text;
    for (std::uint32_t w = 0; w < words; ++w) {
        if (w > 0)
            text += ' ';
        text += kLatinWords[seq.next(kLatinWords.size())];
    }
    return text + '.';
}

// Both font slots and both sizes are set alike, so the choice of slot for a character cannot
// change its face or size.
doc::CharProps serif_run()
{
    doc::CharProps run;
    run.font = doc::OptStr("Liberation Serif");
    run.fontCs = doc::OptStr("Liberation Serif");
    run.size = 12;
    run.sizeCs = 12;
    return run;
}

// The paragraph mark gets the properties of the text too, so it cannot bring another font height
// into the last line. Spacing and widow control are set outright rather than left to document
// defaults.
doc::Paragraph serif_para(const std::string& text)
{
    const doc::CharProps run = serif_run();
    doc::Paragraph paragraph = doc::paragraph_from_text(text, run);
    {
        auto edit = paragraph.edit();
        edit.props().spaceBefore = 0;
        edit.props().spaceAfter = 0;
        edit.props().lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1};
        edit.props().widowControl = false;
        edit.mark() = run;
    }
    return paragraph;
}

doc::SharedBlock serif_paragraph(const std::string& text) { return doc::share_block(doc::Block(serif_para(text))); }

doc::Table parity_table(Sequence& seq)
{
    doc::Border line;
    line.style = doc::BorderStyle::Single;
    line.width = 0.5F;
    doc::Borders borders;
    borders.top = borders.bottom = borders.left = borders.right = borders.between = borders.inside_v = line;
    doc::Table table;
    table.props.borders = borders;
    table.props.fixed = true;
    // Three columns of 156 pt make 468 pt, the text width of a Letter page with 1 inch margins:
    // 612 - 2 * 72. Each cell repeats the 156 as its own width.
    table.grid = {156, 156, 156};
    for (int r = 0; r < 90; ++r) {
        doc::Row row;
        row.props.header = r == 0;
        for (int c = 0; c < 3; ++c) {
            doc::Cell cell;
            cell.props.width = 156;
            // Heading cells draw nothing from the sequence. For the others the length is drawn
            // first, 2 to 25 words, and then the words, since the argument is evaluated before
            // latin_text runs.
            cell.blocks.push_back(serif_paragraph(r == 0 ? "heading" : latin_text(seq, 2 + seq.next(24))));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

doc::Paragraph check_box_para(Sequence& seq, bool checked)
{
    // The leading space separates the box from the words: the field goes in at offset 0, in front
    // of it.
    doc::Paragraph paragraph = serif_para(" " + latin_text(seq, 4 + seq.next(30)));
    doc::InlineObject::Field field;
    field.instr = " FORMCHECKBOX ";
    field.form = std::string("<w:ffData><w:name w:val=\"Check\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                             "<w:checkBox><w:sizeAuto/><w:default w:val=\"") +
                 (checked ? "1" : "0") + "\"/></w:checkBox></w:ffData>";
    // The text is ours and never empty, so the field always goes in.
    static_cast<void>(doc::insert_object_in_paragraph(paragraph, 0, doc::InlineObject{field}, serif_run()));
    return paragraph;
}

// The frame starts 8 pt from the page edge and is 56 pt wide, so it ends at 64 pt and stays inside
// the 72 pt left margin. Each call uses the same frame settings; only the text differs.
doc::Paragraph margin_frame_para(const std::string& text)
{
    doc::Paragraph paragraph = serif_para(text);
    doc::TextFrame frame;
    frame.w = 56;
    frame.x = 8;
    frame.y = 80;
    frame.hAnchor = "page";
    frame.vAnchor = "page";
    frame.wrap = "around";
    paragraph.edit().props().frame = frame;
    return paragraph;
}

// `deleted` words deleted with a tracked change, then `kept` words, then a full stop.
doc::Paragraph partly_deleted_para(Sequence& seq, std::uint32_t deleted, std::uint32_t kept)
{
    // Each deleted word carries its trailing space, so the kept text starts directly with a word
    // once the deletion is hidden.
    std::string gone;
    for (std::uint32_t w = 0; w < deleted; ++w)
        gone += std::string(kLatinWords[seq.next(kLatinWords.size())]) + ' ';
    const std::string stays = latin_text(seq, kept);
    doc::Paragraph paragraph = serif_para(gone + stays);
    doc::CharProps removed = serif_run();
    removed.del = 0;
    auto edit = paragraph.edit();
    auto& runs = edit.runs();
    // The single run made by serif_para is replaced by two whose byte lengths add up to the whole
    // text. The paragraph mark stays undeleted, so the paragraph still ends on its own.
    runs.clear();
    runs.push_back(doc::Run{gone.size(), base::Cow<doc::CharProps>(removed)});
    runs.push_back(doc::Run{stays.size(), base::Cow<doc::CharProps>(serif_run())});
    return paragraph;
}

doc::Paragraph deleted_para(Sequence& seq, std::uint32_t words)
{
    doc::Paragraph paragraph = serif_para(latin_text(seq, words));
    doc::CharProps removed = serif_run();
    // The 0 stands for the Delete revision that parity_flow_document puts in the document's list.
    removed.del = 0;
    auto edit = paragraph.edit();
    const auto length = paragraph.text().size();
    auto& runs = edit.runs();
    runs.clear();
    runs.push_back(doc::Run{length, base::Cow<doc::CharProps>(removed)});
    // With the mark deleted as well as the text, nothing of the paragraph is left to show, unlike
    // in partly_deleted_para.
    edit.mark() = removed;
    return paragraph;
}

}

doc::Document parity_flow_document(ParityFlow flow)
{
    doc::Document document = doc::new_document();
    document.lastSection = doc::SectionProps{};
    document.body.clear();
    // The enumerator's number is part of the seed, so reordering ParityFlow would change the text
    // of the flows.
    Sequence seq{0x7ab1e5u + static_cast<std::uint32_t>(flow)};
    const auto add = [&](doc::Paragraph paragraph) {
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    };
    if (flow == ParityFlow::CheckBoxes) {
        for (int p = 0; p < 70; ++p)
            add(check_box_para(seq, p % 3 == 0));
        return document;
    }
    if (flow == ParityFlow::MarginFrame) {
        // The one-word frames come before the body text, so they are anchored ahead of the
        // paragraphs they stand beside.
        for (int p = 0; p < 30; ++p)
            add(margin_frame_para(std::string(kLatinWords[seq.next(kLatinWords.size())])));
        for (int p = 0; p < 12; ++p)
            add(serif_para(latin_text(seq, 30 + seq.next(60))));
        return document;
    }
    if (flow == ParityFlow::TrackedDeletions) {
        doc::Revision revision;
        revision.kind = doc::RevisionKind::Delete;
        revision.author = "Reviewer";
        revision.date = "2026-01-01T00:00:00Z";
        document.revisions.make_mut().push_back(revision);
        for (int p = 0; p < 40; ++p) {
            // Paragraphs 3, 7, 11 and so on are deleted whole, 10 of the 40; the others keep 10 to
            // 49 words.
            if (p % 4 == 3)
                add(deleted_para(seq, 20 + seq.next(60)));
            else
                add(partly_deleted_para(seq, 20 + seq.next(40), 10 + seq.next(40)));
        }
        return document;
    }
    if (flow == ParityFlow::Table) {
        document.body.push_back(serif_paragraph(latin_text(seq, 40)));
        document.body.push_back(doc::share_block(doc::Block(parity_table(seq))));
        document.body.push_back(serif_paragraph(latin_text(seq, 40)));
        return document;
    }
    // What remains is the footnote flow. Ids run from 1 to 40, and each id keys a part and is
    // repeated in the reference, which ties the two together. The notes have 4 to 83 words.
    for (int p = 0; p < 40; ++p) {
        const auto id = static_cast<std::uint32_t>(p + 1);
        doc::Part part;
        part.kind = doc::PartKind::Footnote;
        part.blocks.push_back(serif_paragraph(latin_text(seq, 4 + seq.next(80))));
        document.parts.make_mut().insert_or_assign(id, std::move(part));
        doc::Paragraph paragraph = serif_para(latin_text(seq, 20 + seq.next(90)));
        doc::InlineObject::NoteRef ref;
        ref.id = id;
        // The end of the text puts the reference after the full stop.
        const auto at = paragraph.text().size();
        if (!doc::insert_object_in_paragraph(paragraph, at, doc::InlineObject{ref}, serif_run()))
            continue;
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    return document;
}

std::string_view parity_face_name(ParityFace face) { return setup_of(face).family; }

doc::Document parity_document(ParityCase c)
{
    const FaceSetup setup = setup_of(c.face);
    doc::Document document = doc::new_document();

    doc::CharProps run;
    run.font = doc::OptStr(setup.family);
    run.fontCs = doc::OptStr(setup.family);
    run.size = setup.size;
    run.sizeCs = setup.size;
    if (setup.rtl) {
        run.rtl = true;
        run.lang = doc::OptStr("ar-SA");
        run.langBidi = doc::OptStr("ar-SA");
    }

    doc::ParaProps para;
    para.spaceBefore = 0;
    para.spaceAfter = 0;
    para.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1};
    para.widowControl = c.widow_control;
    if (setup.rtl) {
        para.bidi = true;
    }

    // Only the face goes into the seed, not widow_control. Both cases of a face thus hold the same
    // text, and their recorded lines add up to the same total: 298 for Liberation Serif, spread
    // differently over the pages.
    Sequence seq{0x5eed1234u + static_cast<std::uint32_t>(c.face)};
    doc::BlockList blocks;
    for (int p = 0; p < 60; ++p) {
        // Gives 12 to 121 words, so paragraphs run from a line or so to many.
        const std::uint32_t words = 12 + seq.next(110);
        std::string text;
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w > 0) {
                text += ' ';
            }
            text += setup.rtl ? kArabicWords[seq.next(kArabicWords.size())] : kLatinWords[seq.next(kLatinWords.size())];
        }
        text += '.';
        doc::Paragraph paragraph = doc::paragraph_from_text(text, run);
        {
            auto edit = paragraph.edit();
            edit.props() = para;
            edit.mark() = run;
        }
        blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    document.body = std::move(blocks);
    document.lastSection = doc::SectionProps{};
    return document;
}

}
