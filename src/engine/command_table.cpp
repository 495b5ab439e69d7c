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
#include "engine/command_order.h"
#include "engine/recovery/session_recovery.h"

#include <algorithm>
#include <random>

namespace calvera::engine {

std::size_t SeededHash::operator()(std::string_view text) const
{
    // FNV-1a over the seed and the bytes, then a final avalanche (splitmix64) so the seed reaches
    // every bit of the result.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    h += 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

namespace {

std::uint64_t fresh_seed()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

void append(std::vector<CommandSpec>& specs, std::span<const CommandSpec> list)
{
    specs.insert(specs.end(), list.begin(), list.end());
}

}

CommandTable build_command_index(std::vector<CommandSpec> specs)
{
    CommandTable table;
    table.index = decltype(table.index)(specs.size(), SeededHash{fresh_seed()});
    for (std::size_t i = 0; i < specs.size(); ++i)
        table.index.insert_or_assign(specs[i].id, i);
    table.specs = std::move(specs);
    return table;
}

CommandTable command_table_new()
{
    // Each area lists its own commands; the table then stands in its one fixed order.
    std::vector<CommandSpec> specs;
    append(specs, text_commands());
    append(specs, caret_commands());
    append(specs, select_commands());
    append(specs, edit_commands());
    append(specs, clipboard_commands());
    append(specs, find_replace_commands());
    append(specs, go_to_commands());
    append(specs, format_painter_commands());
    append(specs, repeat_commands());
    append(specs, past_citation_commands());
    append(specs, format_commands());
    append(specs, font_commands());
    append(specs, para_commands());
    append(specs, style_commands());
    append(specs, style_organizer_commands());
    append(specs, list_commands());
    append(specs, style_inspector_commands());
    append(specs, view_commands());
    append(specs, insert_commands());
    append(specs, picture_insert_commands());
    append(specs, icon_insert_commands());
    append(specs, header_footer_commands());
    append(specs, header_footer_tool_commands());
    append(specs, quick_parts_commands());
    append(specs, macro_commands());
    append(specs, autocorrect_commands());
    append(specs, customize_commands());
    append(specs, insert_table_commands());
    append(specs, table_commands());
    append(specs, table_pointer_commands());
    append(specs, outline_commands());
    append(specs, layout_commands());
    append(specs, manual_hyphenation_commands());
    append(specs, plain_view_commands());
    append(specs, reading_colour_commands());
    append(specs, irab_view_commands());
    append(specs, file_commands());
    append(specs, accessibility_commands());
    append(specs, inspect_commands());
    append(specs, file_info_commands());
    append(specs, options_commands());
    append(specs, table_tools_commands());
    append(specs, insert_field_commands());
    append(specs, references_command_list());
    append(specs, field_command_specs());
    append(specs, mailings_commands());
    append(specs, insert_spreadsheet_commands());
    append(specs, cover_page_commands());
    append(specs, citation_commands());
    append(specs, index_commands());
    append(specs, doc_property_commands());
    append(specs, review_commands());
    append(specs, proofing_commands());
    append(specs, tashkeel_commands());
    append(specs, vowelize_commands());
    append(specs, tester_case_commands());
    append(specs, read_aloud_commands());
    append(specs, thesaurus_commands());
    append(specs, language_commands());
    append(specs, dictionary_commands());
    append(specs, review_language_commands());
    append(specs, compare_commands());
    append(specs, file_protect_commands());
    append(specs, recovery_commands());
    append(specs, review_tool_commands());
    append(specs, restrict_commands());
    append(specs, numbering_tool_commands());
    append(specs, design_command_specs());
    append(specs, design_effects_commands());
    append(specs, content_control_commands());
    append(specs, equation_command_specs());
    append(specs, arrange_commands());
    append(specs, object_selection_commands());
    append(specs, object_visibility_commands());
    append(specs, grouping_commands());
    append(specs, shape_format_commands());
    append(specs, picture_edit_commands());
    append(specs, chart_commands());
    append(specs, smart_art_commands());
    append(specs, template_commands());
    append(specs, table_draw_commands());
    append(specs, text_box_commands());
    append(specs, canvas_commands());
    append(specs, connector_commands());
    append(specs, word_art_commands());
    append(specs, phonetic_guide_commands());
    append(specs, ink_tool_commands());
    append(specs, ink_stroke_commands());
    append(specs, ink_shape_commands());
    // Each command's rank is looked up once, not once per comparison: every session (and so every
    // conversion on the command line) builds this table before it does anything else.
    std::vector<std::pair<std::size_t, std::size_t>> ranked(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i)
        ranked[i] = {command_order_rank(specs[i].id), i};
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CommandSpec> ordered;
    ordered.reserve(specs.size());
    for (const auto& [rank, at] : ranked)
        ordered.push_back(std::move(specs[at]));
    return build_command_index(std::move(ordered));
}

const CommandSpec* command_spec_by_id(const CommandTable& table, std::string_view id)
{
    if (table.index.empty())
        return nullptr;
    const auto found = table.index.find(id);
    if (found == table.index.end() || found->second >= table.specs.size())
        return nullptr;
    return &table.specs[found->second];
}

}
