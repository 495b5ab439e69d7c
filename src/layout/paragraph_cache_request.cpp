/*
 * Turns a keyed paragraph and the run state into a layout request, and a request into a laid-out
 * paragraph. The key has to be built first, since the request takes its first equation number and
 * two of its flags from it. Laying out starts by asking the context's prefill for a layout made
 * ahead; failing that, it fills an environment, with field values gathered from the run state, and
 * runs paragraph layout. The comparison of requests is what lets the prefill hand its layout over.
 */
#include "layout/paragraph_cache.h"

#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/para/paragraph_layout.h"
#include "layout/paragraph_prefill.h"

#include <bit>
#include <utility>

// The requests the paragraph cache hands paragraph layout on a miss, and the layout of one request;
// the cache itself is in paragraph_cache.cpp.

namespace calvera::layout {

namespace {

// What the fields of the paragraph show: the page and counts of the run state, the numbers of the
// notes it refers to (only those, not the document's whole list) and the pages that begin inside it.
ParaFields paragraph_fields(const LayoutState& state, const doc::Paragraph& paragraph)
{
    ParaFields fields;
    if (state.field_context) {
        fields.context = *state.field_context;
    } else {
        // Without a ready field context one is put together from the run state; a title or author
        // that is not set shows as empty text.
        fields.context.document = state.document;
        fields.context.title = state.title ? *state.title : std::string();
        fields.context.author = state.author ? *state.author : std::string();
        fields.context.total_pages = state.page_fields.page_count;
        fields.context.section_pages = state.page_fields.section_page_count;
        fields.context.section_number = state.page_fields.section_number;
        fields.context.page_format = state.page_fields.page_number_format;
    }
    // Set in both cases, so the page number comes from the page fields even when a field context
    // was given.
    fields.page_number = state.page_fields.page_number;
    for (const auto& [offset, page] : state.page_field_overrides)
        fields.page_starts.push_back(PageStart{static_cast<std::size_t>(offset), page});
    if (state.note_numbers) {
        for (const auto& object : paragraph.objects()) {
            const auto* note = std::get_if<doc::InlineObject::NoteRef>(&object.value);
            if (!note)
                continue;
            // A reference whose note has no number yet is left out of the map; a note referred to
            // twice writes the same entry again.
            if (const auto found = state.note_numbers->find(note->id); found != state.note_numbers->end())
                fields.note_numbers.insert_or_assign(note->id, NoteNumber{found->second.number, found->second.format});
        }
    }
    return fields;
}

}

std::shared_ptr<ParaLayout> lay_out_paragraph(const doc::Paragraph& paragraph, const ParagraphLayoutRequest& request)
{
    // The prefill returns null for a paragraph it holds no job for, a differing request, a job not
    // yet started or a font loaded since; the paragraph is then laid out here.
    if (request.state && request.state->context && request.state->context->prefill) {
        if (auto ahead = request.state->context->prefill->take(paragraph, request))
            return ahead;
    }
    ParaLayoutEnv env;
    env.label = request.label;
    env.exclusions.assign(request.exclusions.begin(), request.exclusions.end());
    env.line_spacing_override = request.read_line_spacing;
    env.document = request.document;
    env.equation_counter = request.first_equation_number;
    // These point into the caller's cell text, which must outlive the call.
    if (request.cell_text) {
        env.table_para = &request.cell_text->para;
        env.table_chr = &request.cell_text->chr;
    }
    if (request.state) {
        env.fields = paragraph_fields(*request.state, paragraph);
        // Layout writes to this cache, so each prefill worker brings a context of its own.
        if (request.state->context)
            env.shape_cache = &request.state->context->shape_cache;
    }
    env.width = request.width;
    env.show_hidden = request.show_marks;
    env.show_field_codes = request.field_codes;
    env.hide_deletions = request.hide_deleted;
    env.fit_pictures = request.fit_objects;
    env.grid = request.grid;
    env.proofing.on = request.inline_marks;
    env.numerals = request.numeral_mode;
    return std::make_shared<ParaLayout>(layout_paragraph(paragraph, env));
}

bool same_layout_request(const ParagraphLayoutRequest& a, const ParagraphLayoutRequest& b)
{
    // Exclusions are compared by address and length, not by content: equal lists in two arrays
    // count as different, which costs only a fresh layout. Empty spans match whatever they point
    // to.
    const auto same_exclusions = [&] {
        return a.exclusions.size() == b.exclusions.size() &&
               (a.exclusions.empty() || a.exclusions.data() == b.exclusions.data());
    };
    return a.label == b.label && a.read_line_spacing == b.read_line_spacing && a.grid == b.grid &&
           a.document == b.document && same_exclusions() && a.cell_text == b.cell_text &&
           a.inline_marks == b.inline_marks &&
           std::bit_cast<std::uint32_t>(a.width) == std::bit_cast<std::uint32_t>(b.width) &&
           a.first_equation_number == b.first_equation_number && a.show_marks == b.show_marks &&
           a.field_codes == b.field_codes && a.hide_deleted == b.hide_deleted && a.fit_objects == b.fit_objects &&
           a.numeral_mode == b.numeral_mode;
}

ParagraphLayoutRequest layout_request(LayoutState& state, const CellText* cell_text,
                                      std::span<const Exclusion> exclusions, std::optional<doc::ListLabel> label,
                                      float width, const KeyedParagraph& keyed)
{
    static const LayoutOptions kDefaultOptions;
    const LayoutOptions& options = state.options ? *state.options : kDefaultOptions;
    ParagraphLayoutRequest request;
    request.label = std::move(label);
    if (options.view_mode == ViewMode::ReadMode)
        request.read_line_spacing = options.read_line_spacing;
    request.grid = state.grid;
    request.document = state.document;
    request.state = &state;
    request.exclusions = exclusions;
    request.cell_text = cell_text;
    request.inline_marks = false;
    request.width = width;
    // Taken from the key's result because the state's counter has already moved on: with the
    // counter at 4 and two numbered rows, the state now says 6 while this paragraph starts from 4.
    request.first_equation_number = keyed.first_equation_number;
    request.show_marks = options.show_marks != 0;
    request.field_codes = options.field_codes != 0;
    // Read back from the key, so that the layout agrees with the key it is kept under.
    request.hide_deleted = keyed.key.hide_deleted != 0;
    request.fit_objects = keyed.key.fit_objects != 0;
    request.numeral_mode = options.numeral_mode;
    return request;
}

}
