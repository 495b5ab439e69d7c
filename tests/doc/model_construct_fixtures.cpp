/*
 * Builds the paragraphs, shapes and text-box parts from which the construction tests assemble
 * their documents.
 */
#include "model_construct_fixtures.h"

namespace model_construct_fixtures {

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

// The objects must be listed by ascending offset, counted in the text alone. Each takes three
// bytes, so objects at 1 and 2 of "abc" end up at bytes 1 and 5.
SharedBlock para_with(std::string_view text, std::vector<std::pair<std::uint64_t, InlineObject>> objects)
{
    Paragraph p = paragraph_from_text(text, CharProps{});
    // Inserted from the last offset to the first so that the earlier offsets stay valid.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        MUST(insert_object_in_paragraph(p, it->first, std::move(it->second), CharProps{}));
    return share_block(Block(std::move(p)));
}

InlineObject shape_showing(std::optional<std::uint32_t> story, float w, float h, std::uint32_t id)
{
    InlineObject::Shape shape;
    shape.story = story;
    shape.w = w;
    shape.h = h;
    shape.extra.id = id;
    return InlineObject{std::move(shape)};
}

// Replaces a part already stored under the id. The link is not checked, so tests can build cycles
// and dangling links.
void add_text_box(Document& doc, std::uint32_t id, std::optional<std::uint32_t> next)
{
    Part part{PartKind::TextBox, {para("box")}, TextBody{}};
    part.body.next = next;
    doc.parts.make_mut().insert_or_assign(id, std::move(part));
}

}
