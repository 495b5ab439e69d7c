/*
 * Assembles the built-in command table and answers lookups by id. The module lists are joined in a
 * fixed sequence, and the joined specs are then indexed from id to position under a freshly drawn
 * hash seed, which stays inside the map's hasher. A lookup hashes the id with that same seed,
 * finds a position and returns a pointer into the spec vector. Positions and pointers therefore
 * hold only while that vector keeps its elements in place, so a change means building another
 * table rather than editing this one.
 */
#include "engine/command_table.h"

#include "engine/cmd/edit/caret.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/fields/controls.h"
#include "engine/cmd/styles/design.h"
#include "engine/cmd/edit/edit.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/file/accessibility_check.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/font/font_commands.h"
#include "engine/cmd/file/inspect_document.h"
#include "engine/cmd/file/file_info_commands.h"
#include "engine/cmd/file/template_commands.h"
#include "engine/cmd/edit/find_replace.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/edit/format_painter.h"
#include "engine/cmd/edit/go_to.h"
#include "engine/cmd/insert/header_footer.h"
#include "engine/cmd/insert/inserts.h"
#include "engine/cmd/language/language_commands.h"
#include "engine/cmd/insert/charts.h"
#include "engine/cmd/insert/icons.h"
#include "engine/cmd/insert/pictures.h"
#include "engine/cmd/insert/smart_art.h"
#include "engine/cmd/objects/arrange.h"
#include "engine/cmd/objects/grouping.h"
#include "engine/cmd/objects/picture_edit.h"
#include "engine/cmd/objects/shape_format.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/object_visibility.h"
#include "engine/cmd/styles/style_organizer.h"
#include "engine/cmd/table/table_pointer.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/cmd/tools/customize.h"
#include "engine/cmd/tools/macros.h"
#include "engine/cmd/tools/quick_parts.h"
#include "engine/cmd/mailings/mailings.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/view/outline.h"
#include "engine/cmd/page/manual_hyphenation.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/cmd/edit/past_citation.h"
#include "engine/cmd/references/references.h"
#include "engine/cmd/edit/repeat.h"
#include "engine/cmd/review/dictionary_commands.h"
#include "engine/cmd/review/review.h"
#include "engine/cmd/review/read_aloud.h"
#include "engine/cmd/review/thesaurus.h"
#include "engine/cmd/review/review_language.h"
#include "engine/cmd/review/review_proofing.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tester_case.h"
#include "engine/cmd/edit/select.h"
#include "engine/cmd/equations/equations.h"
#include "engine/cmd/styles/style_inspector.h"
#include "engine/cmd/styles/styles.h"
#include "engine/cmd/table/table.h"
#include "engine/cmd/table/table_draw.h"
#include "engine/cmd/objects/text_box_commands.h"
#include "engine/cmd/objects/canvas.h"
#include "engine/cmd/objects/connectors.h"
#include "engine/cmd/objects/text_effects.h"
#include "engine/cmd/objects/phonetic_guide.h"
#include "engine/cmd/objects/ink_shapes.h"
#include "engine/cmd/objects/ink_strokes.h"
#include "engine/cmd/objects/ink_tools.h"
#include "engine/cmd/text/text_commands.h"
#include "engine/cmd/view/reading_colours.h"
#include "engine/cmd/view/irab_view.h"
#include "engine/cmd/view/view.h"
#include "engine/recovery/session_recovery.h"

#include <random>

namespace calvera::engine {

// The seed enters before the first byte, so the same id hashes differently under different seeds.
// A hash value means something only within the map that holds this hasher; never store it or
// compare it across tables.
std::size_t SeededHash::operator()(std::string_view text) const
{
    // FNV-1a over the seed and the bytes, then a final avalanche (splitmix64) so the seed reaches
    // every bit of the result.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
    // The bytes are read as unsigned because plain char may be signed: 0xD8 would then widen to
    // 0xFFFFFFFFFFFFFFD8 and flip the upper 56 bits in the xor instead of touching only the lowest
    // eight.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    // The xor-shift and multiply steps below map zero to zero; adding a constant first keeps a
    // zero state from passing through unmixed.
    h += 0x9e3779b97f4a7c15ULL;
    // Right shifts fold high bits into low ones and the odd multipliers carry low bits upward.
    // Each step is reversible modulo 2^64, so two different states stay different until the cast
    // to size_t, which may drop bits where that type is narrower.
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

namespace {

// Draws one 64-bit seed for one table. std::random_device may throw when no source of randomness
// is available, and the exception then leaves the table's construction.
std::uint64_t fresh_seed()
{
    std::random_device device;
    // Two 32-bit draws fill the upper and lower halves. The cast must come before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}

// Takes the specs by value so that a caller can move them in. Duplicates stay in the vector and
// only the index chooses between them: ids a, b, a give three specs, with a found at 2 and b at 1.
CommandTable build_command_index(std::vector<CommandSpec> specs)
{
    CommandTable table;
    // The hasher has to be handed over at construction, as a default-built map would hash with
    // seed 0. Asking for as many buckets as there are specs avoids rehashing while the index
    // fills.
    table.index = decltype(table.index)(specs.size(), SeededHash{fresh_seed()});
    for (std::size_t i = 0; i < specs.size(); ++i)
        table.index.insert_or_assign(specs[i].id, i);
    // Moved only after the loop, which still reads the ids. The index keys view the specs' static
    // id text, not the vector, so they remain valid after the move.
    table.specs = std::move(specs);
    return table;
}

// Copies the module lists into one vector, walking them twice: once to size it, once to fill it.
// Moving an entry in the list below changes the ranks of the commands after it, and with duplicate
// ids also which spec a lookup finds.
CommandTable command_table_new()
{
    // Each area lists its own commands; this list alone gives the table its order. An area whose
    // commands stand in more than one place of the table keeps one list for each place.
    const std::span<const CommandSpec> lists[] = {
        text_commands(),
        caret_commands(),
        select_unit_commands(),
        select_text_commands(),
        select_collapse_commands(),
        edit_commands(),
        clipboard_commands(),
        find_replace_commands(),
        go_to_commands(),
        format_painter_commands(),
        paste_special_commands(),
        format_commands(),
        font_commands(),
        phonetic_guide_commands(),
        para_commands(),
        style_commands(),
        list_commands(),
        style_inspector_commands(),
        view_commands(),
        outline_commands(),
        page_insert_commands(),
        cover_page_commands(),
        insert_table_commands(),
        picture_insert_commands(),
        icon_insert_commands(),
        shape_insert_commands(),
        link_commands(),
        header_footer_commands(),
        date_time_commands(),
        symbol_insert_commands(),
        insert_field_commands(),
        decoration_insert_commands(),
        text_from_file_commands(),
        equation_command_specs(),
        layout_commands(),
        manual_hyphenation_commands(),
        section_layout_commands(),
        table_commands(),
        table_draw_commands(),
        table_pointer_commands(),
        review_commands(),
        word_count_commands(),
        changes_pane_commands(),
        proofing_commands(),
        thesaurus_commands(),
        vowelize_commands(),
        reading_colour_commands(),
        irab_view_commands(),
        tashkeel_commands(),
        tester_case_commands(),
        language_commands(),
        page_direction_commands(),
        plain_view_commands(),
        file_commands(),
        options_commands(),
        dictionary_commands(),
        design_command_specs(),
        references_command_list(),
        field_command_specs(),
        mailings_commands(),
        citation_commands(),
        index_commands(),
        picture_size_commands(),
        picture_edit_commands(),
        picture_reset_commands(),
        picture_style_commands(),
        arrange_commands(),
        selection_pane_commands(),
        object_visibility_commands(),
        arrange_bounds_commands(),
        grouping_commands(),
        object_selection_commands(),
        shape_format_commands(),
        text_box_commands(),
        smart_art_commands(),
        chart_commands(),
        ink_select_commands(),
        lasso_commands(),
        ink_tool_commands(),
        ink_stroke_commands(),
        ink_to_shape_commands(),
        ink_shape_commands(),
        ink_replay_commands(),
        canvas_commands(),
        word_art_commands(),
        connector_commands(),
        repeat_commands(),
        macro_commands(),
        autocorrect_commands(),
        customize_commands(),
        tools_search_commands(),
        compare_commands(),
        accessibility_commands(),
        inspect_commands(),
        file_protect_commands(),
        versions_commands(),
        recovery_commands(),
        file_info_commands(),
        quick_parts_commands(),
        doc_property_commands(),
        object_insert_commands(),
        insert_spreadsheet_commands(),
        header_footer_tool_commands(),
        table_tools_commands(),
        numbering_tool_commands(),
        review_language_commands(),
        review_tool_commands(),
        editor_commands(),
        select_extend_commands(),
        design_effects_commands(),
        immersive_view_commands(),
        template_commands(),
        style_organizer_commands(),
        restrict_commands(),
        read_aloud_commands(),
        past_citation_commands(),
        content_control_commands(),
    };
    // The total is taken first so that one allocation holds all the specs; lists of 3, 0 and 2
    // specs reserve 5, and an empty list adds nothing.
    std::size_t count = 0;
    for (const auto list : lists)
        count += list.size();
    std::vector<CommandSpec> specs;
    specs.reserve(count);
    // The loop variable copies a span, which is just a pointer and a length; the specs themselves
    // are copied by the insert.
    for (const auto list : lists)
        specs.insert(specs.end(), list.begin(), list.end());
    return build_command_index(std::move(specs));
}

// Returns null for an unknown id. The pointer leads into the table's own vector, so it must not
// outlive the table, and its distance from the vector's start is the command's position.
const CommandSpec* command_spec_by_id(const CommandTable& table, std::string_view id)
{
    if (table.index.empty())
        return nullptr;
    const auto found = table.index.find(id);
    // The specs and the index are separate public members, so a position is checked against the
    // vector before use, and an index that has run ahead of the specs gives null instead of a read
    // past the end.
    if (found == table.index.end() || found->second >= table.specs.size())
        return nullptr;
    return &table.specs[found->second];
}

}
