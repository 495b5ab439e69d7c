/*
 * Turns the fields in the selection into the text they show. Locks are checked for each field
 * first, so a locked one ends the command before anything has changed. The edits are then worked
 * out on the untouched document, and last they are applied from the end of the document towards
 * its start. A later failure returns at once and leaves the edits already made in place.
 */
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/fields/fields_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/field_instruction.h"
#include "doc/edit/story_walks.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/references/references.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"

#include <algorithm>
#include <array>

namespace calvera::engine {

namespace {

std::string field_shown_text(const Session& session, const FieldRef& field)
{
    // A field with an end position is a pair of marker objects around text that already stands in
    // the paragraph, so removing the markers is enough and nothing is inserted.
    if (field.end)
        return {};
    const auto* paragraph = doc::paragraph_at(session.document, field.start.story, field.start.path);
    const auto* object = paragraph ? doc::object_at(*paragraph, field.start.off) : nullptr;
    const auto* f = object ? std::get_if<doc::InlineObject::Field>(&object->value) : nullptr;
    if (!f)
        return {};
    layout::FieldContext context;
    context.document = &session.document;
    context.paragraph_position = field.start;
    context.title = session.document.core->title;
    context.author = session.document.core->creator;
    const auto* geometry = session.caret.geometry;
    // With no geometry, or one that reports zero pages, the count is 1.
    context.total_pages = geometry ? static_cast<std::uint32_t>(std::max<std::size_t>(geometry->page_count(), 1)) : 1;
    context.section_pages = context.total_pages;
    const ShownPage page = shown_page_at(session, field.start);
    context.page_format = page.format;
    return layout::layout_field_text(f->instr, f->result, context, page.number).text;
}

struct UnlinkEdit {
    doc::Pos pos;
    std::string text;
};

}

namespace fields_detail {

[[nodiscard]] Result<json::Value> fields_unlink(Session& session, const json::Value&)
{
    const auto fields = fields_in_selection(session);
    if (fields.empty())
        return tl::make_unexpected(no_field());
    for (const auto& field : fields) {
        // The range has to reach past the last marker. A field without an end is one object, so
        // its range is just that object's bytes.
        doc::Pos end = field.end.value_or(field.start);
        end.off += kObjectBytes;
        TRY(check_control_contents_locked(session, field.start, end));
    }
    std::vector<UnlinkEdit> edits;
    for (const auto& field : fields) {
        edits.push_back({field.start, field_shown_text(session, field)});
        if (field.end)
            edits.push_back({*field.end, {}});
    }
    // Later positions come first, because a deletion or insertion shifts the offsets behind it,
    // and the edits still to do must keep theirs.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const UnlinkEdit& a, const UnlinkEdit& b) { return pos_before(b.pos, a.pos); });
    const doc::Pos* last = nullptr;
    for (const auto& edit : edits) {
        // Equal positions are neighbours after the sort, so remembering the previous one is enough
        // to handle each marker once.
        if (last && *last == edit.pos)
            continue;
        last = &edit.pos;
        auto paragraph = doc::paragraph_mut_at(session.document, edit.pos.story, edit.pos.path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(paragraph.error()));
        if (!doc::object_at(**paragraph, edit.pos.off))
            continue;
        // Read before the deletion, while the offset behind the marker still exists; the inserted
        // text takes these properties.
        const doc::CharProps props = doc::char_props_at(**paragraph, edit.pos.off + kObjectBytes);
        TRY(doc::delete_in_paragraph(**paragraph, edit.pos.off, edit.pos.off + kObjectBytes));
        (void)TRY(doc::insert_text_in_paragraph(**paragraph, edit.pos.off, edit.text, props));
    }
    // The selection may still point past the end of a paragraph that has become shorter.
    clamp_selection(session);
    return json::Value::object({{"fields", fields.size()}});
}

}
}
