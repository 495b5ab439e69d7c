/*
 * Builds a small document in code, lays it out and turns its pages into text for comparison.
 * golden_props gives each piece of text the same fonts and sizes, paragraph_of joins pieces into a
 * paragraph, and golden_layout adds the paragraphs and runs the layout. golden_dump then draws
 * each page with the options of golden_options. A change to any of these values can change the
 * dump, and the stored file with it.
 */
#include "display_list_golden_fixtures.h"

#include <utility>

namespace calvera::layout::paint {
namespace display_list_golden_fixtures {

doc::CharProps golden_props(const std::function<void(doc::CharProps&)>& edit)
{
    doc::CharProps props;
    props.font = doc::OptStr(kLatin);
    props.fontCs = doc::OptStr(kArabic);
    props.size = 11;
    props.sizeCs = 12;
    // The edit runs last so that it can override the defaults; an empty function is skipped
    // because calling one throws.
    if (edit)
        edit(props);
    return props;
}

doc::Paragraph paragraph_of(const std::vector<Piece>& pieces, const std::function<void(doc::ParaProps&)>& edit)
{
    // The first piece creates the paragraph, so the list must not be empty.
    doc::Paragraph paragraph = doc::paragraph_from_text(pieces.front().text, pieces.front().props);
    // Inserting at the current end of the text keeps the pieces in the order given.
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_TRUE(doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), pieces[i].text, pieces[i].props));
    auto e = paragraph.edit();
    e.mark() = golden_props();
    if (edit)
        edit(e.props());
    return paragraph;
}

GoldenLayout golden_layout()
{
    GoldenLayout g;
    g.doc = doc::new_document();
    g.doc.body.clear();
    // The order matters: the tracked pieces below refer to these entries by index, 0 for Ann's
    // insertion and 1 for Bob's deletion.
    g.doc.revisions = base::Cow<std::vector<doc::Revision>>(std::vector<doc::Revision>{
        {doc::RevisionKind::Insert, "Ann", "2026-01-02T03:04:05Z", {}},
        {doc::RevisionKind::Delete, "Bob", "2026-01-02T03:04:05Z", {}},
    });
    const auto add = [&](doc::Paragraph paragraph) {
        g.doc.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    };
    add(paragraph_of({{"Summary\t3", golden_props()}}, [](doc::ParaProps& p) {
        p.tabs = std::vector<doc::TabStop>{{300, doc::TabAlign::Left, doc::TabLeader::Dot}};
    }));
    add(paragraph_of({
        {"An ", golden_props()},
        {"underlined", golden_props([](doc::CharProps& c) { c.underline = doc::UnderlineKind::Single; })},
        {" word, ", golden_props()},
        {"added", golden_props([](doc::CharProps& c) { c.ins = 0; })},
        {" and ", golden_props()},
        {"removed", golden_props([](doc::CharProps& c) { c.del = 1; })},
        {" text.", golden_props()},
    }));
    doc::Paragraph breaking = paragraph_of({{"Part one ends\f", golden_props()}});
    // The form feed breaks the page and this paragraph closes its section, so the Arabic paragraph
    // falls into the last section.
    breaking.edit().section() = doc::SectionProps{};
    add(std::move(breaking));
    add(paragraph_of({{"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
                       golden_props([](doc::CharProps& c) { c.rtl = true; c.cs = true; })}},
                     [](doc::ParaProps& p) { p.bidi = true; }));
    g.doc.lastSection.start = doc::SectionStart::NextPage;

    LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    options.final_view = 0;
    LayoutContext context;
    layout_document(g.layout, g.doc, context, options);
    return g;
}

PageDrawOptions golden_options()
{
    PageDrawOptions options;
    options.marks = {true, true, true, false};
    return options;
}

std::string golden_dump(const GoldenLayout& g)
{
    std::string out;
    for (std::size_t i = 0; i < g.layout.pages.size(); ++i) {
        // Pages are numbered from 1 in the dump, while the index starts at 0.
        out += "page " + std::to_string(i + 1) + "\n";
        out += debug_dump(page_overlay_items(g.doc, g.layout.pages[i], golden_options()));
    }
    return out;
}

}
}
