/*
 * Builds small documents whose heights are known in advance and picks items back out of the
 * laid-out pages, so that note tests can state positions as plain sums. A test starts from
 * letter(), calls add_note before writing the reference that needs its id, fills the body, then
 * runs lay_out and reads the pages through story_runs and rules.
 */
#include "note_area_fixtures.h"

#include "layout/para/para_layout.h"

#include <string>

namespace calvera::layout {
namespace note_area_fixtures {

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::Paragraph lines_para(int lines, std::string_view word)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    // Exact spacing with nothing before or after makes n lines take 12n pt, whatever the font's
    // own line height.
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceBefore = 0;
    e.props().spaceAfter = 0;
    // Widow control could move lines across a page break and upset the counts expected by the
    // tests.
    e.props().widowControl = false;
    return paragraph;
}

doc::SharedBlock block(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::Document letter()
{
    doc::Document document = doc::new_document();
    auto& section = document.lastSection;
    // Leaves a body from 72 to 720, 648 pt tall and 468 pt wide.
    section.pageW = 612;
    section.pageH = 792;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
    section.gutter = 0;
    document.body.clear();
    return document;
}

std::uint32_t add_note(doc::Document& document, doc::PartKind kind, int lines)
{
    // Unique only while ids run from 1 without gaps; otherwise insert_or_assign could replace a
    // part.
    const auto id = static_cast<std::uint32_t>(document.parts->size() + 1);
    doc::Part part;
    part.kind = kind;
    part.blocks.push_back(block(lines_para(lines, "note")));
    document.parts.make_mut().insert_or_assign(id, std::move(part));
    return id;
}

doc::Paragraph referencing_all(int lines, const std::vector<std::uint32_t>& ids, doc::NoteKind kind)
{
    doc::Paragraph paragraph = lines_para(lines);
    for (const auto id : ids) {
        doc::InlineObject::NoteRef ref;
        ref.kind = kind;
        ref.id = id;
        // The size is read anew for each id, so every reference lands after the one before.
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), doc::InlineObject{ref},
                                                    text_props()));
    }
    return paragraph;
}

doc::Paragraph referencing(int lines, std::uint32_t id, doc::NoteKind kind)
{
    return referencing_all(lines, {id}, kind);
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

// The pointers lead into page.body, so the page must outlive them unchanged.
std::vector<const LineRun*> story_runs(const LayoutPage& page, doc::StoryRef story)
{
    std::vector<const LineRun*> out;
    for (const auto& item : page.body) {
        if (const auto* run = item.get_if<LineRun>(); run && run->story == story)
            out.push_back(run);
    }
    return out;
}

std::vector<const Rule*> rules(const LayoutPage& page)
{
    std::vector<const Rule*> out;
    for (const auto& item : page.body) {
        if (const auto* rule = item.get_if<Rule>())
            out.push_back(rule);
    }
    return out;
}

}
}
