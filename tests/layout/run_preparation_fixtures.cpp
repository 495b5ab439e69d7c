/*
 * Builds the small documents on which the run preparation tests number notes, end sections and
 * queue endnotes. Paragraphs are made first, then moved into shared blocks, either bare or inside
 * a one-cell table. Parts go into the document by id, apart from the references that name them.
 */
#include "run_preparation_fixtures.h"

namespace calvera::layout {
namespace run_preparation_fixtures {

doc::Paragraph note_paragraph(std::vector<std::pair<std::uint32_t, doc::NoteKind>> notes)
{
    doc::Paragraph paragraph = doc::paragraph_from_text("text", {});
    for (const auto& [id, kind] : notes) {
        doc::InlineObject::NoteRef ref;
        ref.id = id;
        ref.kind = kind;
        // The end is read again for each reference, so they follow "text" in the order of the
        // list.
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), ref, {}));
    }
    return paragraph;
}

doc::Paragraph ending_section(doc::Paragraph paragraph, const doc::SectionProps& section)
{
    // The properties sit on the paragraph that closes the section, so blocks before it belong to
    // that section too.
    paragraph.edit().section() = section;
    return paragraph;
}

doc::SharedBlock block(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::SharedBlock table_of(doc::Paragraph paragraph)
{
    doc::Table table;
    table.rows.resize(1);
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks.push_back(block(std::move(paragraph)));
    return doc::share_block(doc::Block(std::move(table)));
}

void add_parts(doc::Document& document, std::initializer_list<std::uint32_t> ids, doc::PartKind kind)
{
    for (const auto id : ids) {
        doc::Part part;
        part.kind = kind;
        // An id already in the map gets its part replaced, not a second entry.
        document.parts.make_mut().insert_or_assign(id, part);
    }
}

}
}
