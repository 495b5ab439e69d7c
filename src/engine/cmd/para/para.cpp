/*
 * Implements paragraph commands and gathers them, with shortcuts, parameters and traits, in one
 * compile-time table that para_commands hands out. The typical handler here reads its parameters,
 * settles the new values, and passes a small edit to update_selected_paragraphs, which applies it
 * to the selected paragraphs and returns the selection as JSON. Toggles look at the format at the
 * caret before that edit, so one decision holds for the whole selection. The direction commands do
 * more: they also drop automatic direction and may turn the table around the caret. Handlers for
 * lists, borders, moves and styles are only listed here.
 */
#include "engine/cmd/para/para.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/para/para_borders.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/cmd/para/para_moves.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/styles/styles.h"
#include "engine/declared_params.h"
#include "engine/session.h"

#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

// A caret or a block of cells is resolved by selected_paragraph_refs, a plain range by its two
// ends. The paths carry no story, so callers pair them with the story of the selection's focus.
std::vector<doc::BlockPath> paragraphs_to_update(const Session& session)
{
    if (cell_selection_cells(session) || session.selection.collapsed())
        return selected_paragraph_refs(session);
    const auto [start, end] = selection_range(session.selection);
    return doc::selected_paragraph_paths(session.document, start, end);
}

namespace {

// The paragraphs paragraphs_to_update names when they are a run of top-level paragraphs of
// one story, as blocks [first, last]: most selections are, and those need no list of paths.
std::optional<std::pair<std::uint32_t, std::uint32_t>> top_level_paragraph_run(const Session& session)
{
    // These two cases are the ones paragraphs_to_update hands to selected_paragraph_refs. The scan
    // below works from the two ends only, so it would not give the same answer for them.
    if (session.selection.collapsed() || cell_selection_cells(session))
        return std::nullopt;
    const auto [start, end] = selection_range(session.selection);
    // A path with one entry names a block directly in the story. Paragraphs in table cells have
    // longer paths and cannot be described by a first and last block index.
    if (start.story != end.story || start.path.size() != 1 || end.path.size() != 1)
        return std::nullopt;
    const auto* blocks = doc::story_blocks(session.document, start.story);
    const std::uint32_t first = start.path[0];
    std::uint32_t last = end.path[0];
    // Has to come before the loop, which indexes the blocks up to `last`. Returning none is not a
    // failure: the caller then goes through the list of paths instead.
    if (!blocks || first > last || last >= blocks->size())
        return std::nullopt;
    // One block of another kind, such as a table between two paragraphs, rules out the run,
    // because its inner paragraphs have paths that block indices cannot express.
    for (std::uint32_t i = first; i <= last; ++i) {
        if (!(*blocks)[i]->is_paragraph())
            return std::nullopt;
    }
    // An end at the start of a later paragraph leaves that paragraph out.
    if (end.off == 0 && first != last)
        --last;
    // Both ends are inclusive. From block 2 to offset 0 of block 5 the run is {2, 4}; to offset 3
    // of block 5 it is {2, 5}. A selection within one block keeps that block, since `last` is only
    // lowered when it differs from `first`.
    return std::pair{first, last};
}

}

// Runs the edit once for each paragraph, first trying the run of top-level blocks and otherwise
// going path by path. The edit sees only the properties of one paragraph, so anything that must be
// the same across the selection has to be worked out before the call. An error from reaching a
// paragraph ends the command and is returned to the caller.
Result<json::Value> update_selected_paragraphs(Session& session, const ParaEdit& edit)
{
    // The focus is one of the selection's ends, and a run is only reported when both ends share a
    // story, so this is also the story of the run.
    const auto story = session.selection.focus.story;
    if (const auto run = top_level_paragraph_run(session)) {
        // The path of the first block is enough to reach the list that holds the whole run; the
        // loop then indexes its siblings directly.
        auto* blocks = TRY(doc::blocks_mut_at(session.document, story, {run->first}));
        for (std::uint32_t i = run->first; i <= run->second; ++i) {
            // paragraph() needs no null check here, because top_level_paragraph_run has already
            // found each block of the run to be a paragraph.
            auto change = doc::make_block_mut((*blocks)[i]).paragraph()->edit();
            edit(change.props());
        }
        return selection_to_json(session);
    }
    // The list is made once, before the first edit. It stays valid through the loop because the
    // edits change properties and neither add nor remove blocks.
    for (const auto& path : paragraphs_to_update(session)) {
        auto paragraph = doc::paragraph_mut_at(session.document, story, path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(paragraph.error()));
        auto change = (*paragraph)->edit();
        edit(change.props());
    }
    return selection_to_json(session);
}

// Sets the direction of the innermost table around the caret and of the paragraphs inside it,
// whether or not they are selected. With the caret outside a table it changes nothing and still
// succeeds, so callers need not check first.
Result<void> set_table_direction(Session& session, bool rtl)
{
    const auto& focus = session.selection.focus;
    // A path of a table cell's paragraph holds the table, row and cell before the block index.
    constexpr std::size_t kCellPathEntries = 3;
    // With three entries or fewer there is no room for table, row, cell and block, so the caret is
    // not in a table. The check also keeps the subtraction below from reaching before the start of
    // the path.
    if (focus.path.size() <= kCellPathEntries)
        return {};
    const auto story = focus.story;
    // Dropping the last three entries leaves the table's own path: {4, 1, 0, 2} gives {4}. In a
    // nested table {4, 1, 0, 2, 0, 1, 0} gives {4, 1, 0, 2}, the inner table.
    const doc::BlockPath table_path(focus.path.begin(), focus.path.end() - kCellPathEntries);
    auto* table = TRY(doc::table_mut_at(session.document, story, table_path));
    table->props.bidiVisual = rtl;
    for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
        // A paragraph lies in the table when its path begins with the table's path, which takes in
        // tables nested in its cells. The length is compared first because this form of std::equal
        // reads as many entries from the second path as the first one has.
        if (path.size() <= table_path.size() || !std::equal(table_path.begin(), table_path.end(), path.begin()))
            continue;
        auto* paragraph = TRY(doc::paragraph_mut_at(session.document, story, path));
        auto edit = paragraph->edit();
        edit.props().bidi = rtl;
        // The automatic direction is dropped together with setting the explicit one, as
        // para_direction does for the selected paragraphs.
        edit.auto_direction() = std::nullopt;
    }
    return {};
}

// Gives the format the toggles judge by: the properties of one reference paragraph resolved
// against the document's styles. The reference is the focus, except when the focus is the end of a
// selection that leaves its last paragraph out.
doc::ResolvedParaFormat caret_para_format(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    doc::Pos reference = session.selection.focus;
    // The end's own paragraph is the last one selected unless the end is at the start of a later
    // paragraph, which the selection leaves out: only then are the paragraphs listed.
    const bool end_paragraph_selected = doc::paragraph_at(session.document, end.story, end.path) &&
                                        (end.off != 0 || start.path == end.path);
    // Selecting from block 1 down to offset 0 of block 3 leaves block 3 out, so the format is read
    // from block 2, the last one the edit will touch. When the selection was made upwards the
    // focus is the start, and it is used as it stands.
    if (reference == end && !end_paragraph_selected) {
        const auto paths = doc::selected_paragraph_paths(session.document, start, end);
        if (!paths.empty() && paths.back() != reference.path)
            reference.path = paths.back();
    }
    // If no paragraph is found at the reference, empty properties are resolved instead, so callers
    // still get a complete format.
    const auto* paragraph = doc::paragraph_at(session.document, reference.story, reference.path);
    return doc::resolve_para_style(*session.document.styles, paragraph ? paragraph->props() : doc::ParaProps{});
}

namespace {

// Also the upper bound for line heights and for the space before and after a paragraph, not only
// for indents.
constexpr float kMaxIndent = doc::kMaxLength;
// In points, so one step is half an inch.
constexpr float kHangStep = 36;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// A missing key, a value of another type and a number that is not finite all read as none, so
// callers treat them as left out. It also means the clamps further down are not handed a NaN,
// which std::clamp would not bring into range.
std::optional<float> number_member(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto number = value->as_f64();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return static_cast<float>(*number);
}

// None and false are different answers: none means the key was not given, and callers then leave
// the setting alone or decide it themselves.
std::optional<bool> bool_member(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value ? value->as_bool() : std::nullopt;
}

// --- Alignment ---------------------------------------------------------------------------------------

enum class PageAlign : std::uint8_t { Start, PageLeft, PageRight, Center, Justify, Distribute, End };

// Turns an alignment as seen on the page into the stored one, where Left stands for the start edge
// and Right for the end edge. In a right-to-left paragraph the start is on the right, so PageLeft
// is stored as Right; in a left-to-right one it is stored as Left. Center, Justify and Distribute
// do not depend on direction.
doc::ParaAlign stored_alignment(PageAlign align, bool rtl)
{
    switch (align) {
    case PageAlign::Start:
        return doc::ParaAlign::Left;
    case PageAlign::End:
        return doc::ParaAlign::Right;
    case PageAlign::PageLeft:
        return rtl ? doc::ParaAlign::Right : doc::ParaAlign::Left;
    case PageAlign::PageRight:
        return rtl ? doc::ParaAlign::Left : doc::ParaAlign::Right;
    case PageAlign::Center:
        return doc::ParaAlign::Center;
    case PageAlign::Justify:
        return doc::ParaAlign::Justify;
    case PageAlign::Distribute:
        return doc::ParaAlign::Distribute;
    }
    // The cases cover the whole enum, so only a value outside it gets here, and it is stored as
    // the start edge.
    return doc::ParaAlign::Left;
}

// The direction is looked up for each paragraph, so page left over a mixed selection stores Right
// in the right-to-left paragraphs and Left in the others. `caret_rtl` stands in where a paragraph
// has no direction of its own.
[[nodiscard]] Result<json::Value> align_all(Session& session, PageAlign align, bool caret_rtl)
{
    return update_selected_paragraphs(session, [align, caret_rtl](doc::ParaProps& props) {
        props.align = stored_alignment(align, props.bidi.value_or(caret_rtl));
    });
}

// For callers that have not resolved the format at the caret; align_button has, and passes the
// direction on to avoid resolving it twice.
[[nodiscard]] Result<json::Value> align_all(Session& session, PageAlign align)
{
    return align_all(session, align, caret_para_format(session).bidi);
}

// A second press undoes the first: when the caret's paragraph already has this alignment, the
// whole selection goes back to Start. The caret alone decides, so a mixed selection ends up
// uniform in its page alignment or its reset.
template <PageAlign align>
[[nodiscard]] Result<json::Value> align_button(Session& session, const json::Value&)
{
    const auto format = caret_para_format(session);
    bool reset = false;
    // Page left can only be reset in right-to-left text, where it is the end edge. In
    // left-to-right text it already is the start, and pressing again just stores Left once more.
    // Page right is the mirror case. The remaining alignments ignore direction, so false serves
    // for them.
    if constexpr (align == PageAlign::PageLeft)
        reset = format.bidi && format.align == doc::ParaAlign::Right;
    else if constexpr (align == PageAlign::PageRight)
        reset = !format.bidi && format.align == doc::ParaAlign::Right;
    else
        reset = format.align == stored_alignment(align, false);
    return align_all(session, reset ? PageAlign::Start : align, format.bidi);
}

// Unlike the buttons, this sets the named alignment without toggling, so repeating the command
// gives the same result.
[[nodiscard]] Result<json::Value> para_align(Session& session, const json::Value& params)
{
    const auto* value = params.get("value");
    const auto text = value ? value->as_string() : std::nullopt;
    if (!text)
        return tl::make_unexpected(bad("`value` (string) is required"));
    // Names are compared exactly, including case. `both` is a second name for justify. The same
    // names are declared in kAlignNames, and the two lists have to be changed together.
    static constexpr std::array<std::pair<std::string_view, PageAlign>, 8> kNames = {{
        {"left", PageAlign::PageLeft},
        {"right", PageAlign::PageRight},
        {"center", PageAlign::Center},
        {"justify", PageAlign::Justify},
        {"both", PageAlign::Justify},
        {"distribute", PageAlign::Distribute},
        {"start", PageAlign::Start},
        {"end", PageAlign::End},
    }};
    for (const auto& [name, align] : kNames) {
        if (*text == name)
            return align_all(session, align);
    }
    return tl::make_unexpected(bad("unknown alignment `" + std::string(*text) + "`"));
}

// --- Direction ---------------------------------------------------------------------------------------

// The direction commands: false turns to the other direction. The paragraph flags: left out, the flag
// of the paragraph at the caret toggles.
constexpr ParamSpec kValueFlag[] = {{.name = "value", .type = ParamType::Boolean}};

template <bool rtl>
[[nodiscard]] Result<json::Value> para_direction(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kValueFlag)));
    // A left-out value is an empty optional, which does not equal false, so the command's own
    // direction stands. para.rtl with false sets left to right, and para.ltr with false sets right
    // to left.
    const bool direction = params.boolean("value") == std::optional(false) ? !rtl : rtl;
    TRY(update_selected_paragraphs(session, [direction](doc::ParaProps& props) { props.bidi = direction; }));
    const auto story = session.selection.focus.story;
    // A second pass is needed because ParaEdit only gets the properties, while the automatic
    // direction belongs to the paragraph's edit object. Each paragraph is looked at read-only
    // first, so those without an automatic direction are not opened for writing.
    for (const auto& path : paragraphs_to_update(session)) {
        const auto* paragraph = doc::paragraph_at(session.document, story, path);
        if (!paragraph || !paragraph->auto_direction())
            continue;
        if (auto writable = doc::paragraph_mut_at(session.document, story, path))
            (*writable)->edit().auto_direction() = std::nullopt;
    }
    // The table turns only when the command is given without `value`. Giving it, even as true,
    // limits the change to the selected paragraphs.
    if (!given.get("value"))
        TRY(set_table_direction(session, direction));
    return selection_to_json(session);
}

// --- Indents and spacing -----------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> para_hanging_indent(Session& session, const json::Value&)
{
    return update_selected_paragraphs(session, [](doc::ParaProps& props) {
        // Each use moves the left edge one step further while the first line hangs back by one
        // step. From no indent this gives left 36 and first line -36, so the first line stays at
        // 0; a second use gives left 72 and first line -36, which starts at 36.
        props.indentLeft = props.indentLeft.value_or(0) + kHangStep;
        props.indentFirst = -kHangStep;
        // The indents counted in characters are set to an explicit 0 next to the point values.
        // Leaving them empty would let a value from the style come through.
        props.indentLeftChars = 0.0F;
        props.indentFirstChars = 0.0F;
    });
}

[[nodiscard]] Result<json::Value> para_remove_hanging(Session& session, const json::Value&)
{
    return update_selected_paragraphs(session, [](doc::ParaProps& props) {
        // Takes back one step but does not go below zero: 50 becomes 14, while 20 or an unset
        // indent becomes 0. The first line is then set to 0 whatever it was, so hanging ends with
        // a single use.
        props.indentLeft = props.indentLeft ? std::max(*props.indentLeft - kHangStep, 0.0F) : 0.0F;
        props.indentFirst = 0.0F;
        props.indentLeftChars = 0.0F;
        props.indentFirstChars = 0.0F;
    });
}

[[nodiscard]] Result<json::Value> para_indents(Session& session, const json::Value& params)
{
    const auto left = number_member(params, "left");
    const auto right = number_member(params, "right");
    const auto first = number_member(params, "firstLine");
    // The range runs to both sides of zero, because a negative first line hangs and negative left
    // and right indents are accepted as well.
    auto clamp = [](float v) { return std::clamp(v, -kMaxIndent, kMaxIndent); };
    // Capturing by reference is fine because update_selected_paragraphs runs the edit before it
    // returns and does not keep it.
    return update_selected_paragraphs(session, [&](doc::ParaProps& props) {
        // The comma puts both assignments under the one condition: an indent given in points also
        // zeroes its counterpart in characters, and a side that was left out keeps both of its
        // values.
        if (left)
            props.indentLeft = clamp(*left), props.indentLeftChars = 0.0F;
        if (right)
            props.indentRight = clamp(*right), props.indentRightChars = 0.0F;
        if (first)
            props.indentFirst = clamp(*first), props.indentFirstChars = 0.0F;
    });
}

// Picks one rule from the parameters and stores it as a single value, so rule and amount change
// together. A member that is present but not a finite number counts as missing, and the next one
// is tried.
[[nodiscard]] Result<json::Value> para_line_spacing(Session& session, const json::Value& params)
{
    doc::LineSpacing spacing;
    if (const auto at_least = number_member(params, "atLeast")) {
        spacing = {doc::LineRule::AtLeast, std::clamp(*at_least, 0.0F, kMaxIndent)};
    } else if (const auto exactly = number_member(params, "exactly")) {
        // The lower bound is above zero here, unlike for AtLeast, since an exact height of 0 would
        // leave the line no room at all.
        spacing = {doc::LineRule::Exactly, std::clamp(*exactly, 0.7F, kMaxIndent)};
    } else if (const auto multiple = number_member(params, "value")) {
        // A factor, not points: 0.01 is raised to 0.06 and 200 is lowered to 132.
        spacing = {doc::LineRule::Multiple, std::clamp(*multiple, 0.06F, 132.0F)};
    } else {
        return tl::make_unexpected(bad("`value` (number) is required"));
    }
    return update_selected_paragraphs(session, [spacing](doc::ParaProps& props) { props.lineSpacing = spacing; });
}

// The factor comes in whole tenths so that it can be an integer template argument: 15 stands for
// 1.5 and 10 for single spacing.
template <int tenths>
[[nodiscard]] Result<json::Value> para_line_multiple(Session& session, const json::Value&)
{
    const doc::LineSpacing spacing{doc::LineRule::Multiple, static_cast<float>(tenths) / 10.0F};
    return update_selected_paragraphs(session, [spacing](doc::ParaProps& props) { props.lineSpacing = spacing; });
}

[[nodiscard]] Result<json::Value> para_spacing(Session& session, const json::Value& params)
{
    const auto before = number_member(params, "before");
    const auto after = number_member(params, "after");
    auto before_auto = bool_member(params, "beforeAuto");
    auto after_auto = bool_member(params, "afterAuto");
    const auto format = caret_para_format(session);
    // A number given while the spacing at the caret is automatic also turns the automatic spacing
    // off, so that the number takes effect. An explicit `beforeAuto` wins over this, and when the
    // caret's spacing is not automatic the flag is not touched. The same holds for the space
    // after.
    if (!before_auto && before && format.beforeAuto)
        before_auto = false;
    if (!after_auto && after && format.afterAuto)
        after_auto = false;
    return update_selected_paragraphs(session, [&](doc::ParaProps& props) {
        // The four members are applied independently, so giving only `before` leaves the space
        // after and its automatic flag as they were.
        if (before)
            props.spaceBefore = std::clamp(*before, 0.0F, kMaxIndent);
        if (after)
            props.spaceAfter = std::clamp(*after, 0.0F, kMaxIndent);
        if (before_auto)
            props.spaceBeforeAuto = *before_auto;
        if (after_auto)
            props.spaceAfterAuto = *after_auto;
    });
}

// Toggles by the caret's resolved spacing: any space there, say 6 points, becomes 0 throughout the
// selection, and none becomes 12 points.
[[nodiscard]] Result<json::Value> para_add_space_before(Session& session, const json::Value&)
{
    const auto format = caret_para_format(session);
    const float value = format.spaceBefore > 0 ? 0.0F : 12.0F;
    // Read before the edit, so the automatic flag is cleared only if the caret's paragraph had it.
    // Otherwise no explicit flag is written and the paragraphs keep what they have.
    const bool automatic = format.beforeAuto;
    return update_selected_paragraphs(session, [value, automatic](doc::ParaProps& props) {
        props.spaceBefore = value;
        if (automatic)
            props.spaceBeforeAuto = false;
    });
}

// The counterpart of para_add_space_before, and also a toggle: 10 points at the caret become 0
// throughout the selection, and 0 becomes 8.
[[nodiscard]] Result<json::Value> para_remove_space_after(Session& session, const json::Value&)
{
    const auto format = caret_para_format(session);
    const float value = format.spaceAfter > 0 ? 0.0F : 8.0F;
    const bool automatic = format.afterAuto;
    return update_selected_paragraphs(session, [value, automatic](doc::ParaProps& props) {
        props.spaceAfter = value;
        if (automatic)
            props.spaceAfterAuto = false;
    });
}

[[nodiscard]] Result<json::Value> para_reset(Session& session, const json::Value&)
{
    // Starts from empty properties and carries over only the style, the list membership and the
    // drop cap, so the remaining direct formatting, direction included, goes. A property added to
    // ParaProps is reset as well unless it is copied here.
    return update_selected_paragraphs(session, [](doc::ParaProps& props) {
        doc::ParaProps kept;
        kept.style = props.style;
        kept.numbering = props.numbering;
        kept.dropCap = props.dropCap;
        props = std::move(kept);
    });
}

// --- Breaks, shading, outline level and the dialog ---------------------------------------------------

template <std::optional<bool> doc::ParaProps::* field>
[[nodiscard]] Result<json::Value> para_flag(Session& session, const json::Value& params)
{
    const auto declared = TRY(DeclaredParams::read(params, declare_params(kValueFlag)));
    // Remains true when no value is given and there is no paragraph at the focus.
    bool value = true;
    if (const auto given = declared.boolean("value")) {
        value = *given;
    } else {
        // Only the flag set directly on the paragraph is looked at, not the one resolved from its
        // style. Unset counts as false, so the first toggle stores true, and the new value then
        // goes to the whole selection.
        const auto& focus = session.selection.focus;
        if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path))
            value = !(paragraph->props().*field).value_or(false);
    }
    return update_selected_paragraphs(session, [value](doc::ParaProps& props) { props.*field = value; });
}

[[nodiscard]] Result<json::Value> para_shading(Session& session, const json::Value& params)
{
    const auto* value = params.get("color");
    const auto text = value ? value->as_string() : std::nullopt;
    // A missing colour and one that cannot be parsed both end up as none, which removes the direct
    // shading instead of failing the command.
    const std::optional<doc::Rgb> color = text ? doc::parse_color(*text) : std::nullopt;
    return update_selected_paragraphs(session, [color](doc::ParaProps& props) { props.shading = color; });
}

[[nodiscard]] Result<json::Value> para_outline_level(Session& session, const json::Value& params)
{
    const auto level = number_member(params, "level");
    std::optional<std::uint8_t> stored;
    // A negative number is treated like a missing one and clears the direct level. Otherwise
    // fractions are cut off and the top is 9: 2.7 gives 2 and 12 gives 9. The limit is applied
    // before the cast, so the value fits the byte.
    if (level && *level >= 0)
        stored = static_cast<std::uint8_t>(std::min(std::floor(*level), 9.0F));
    return update_selected_paragraphs(session, [stored](doc::ParaProps& props) { props.outlineLevel = stored; });
}

// Changes no paragraph: it queues a request for the interface to open the dialog and returns the
// selection as it is.
[[nodiscard]] Result<json::Value> para_dialog(Session& session, const json::Value&)
{
    session.interface_requests.push_back(json::Value::object({{"open", "paragraph"}}));
    return selection_to_json(session);
}

// A column block keeps through paragraph commands: they work on the paragraphs the block spans.
constexpr CommandTraits kFormatting{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::Formatting};
// For para.style, whose style is known only once its parameters are read; commands with a built-in
// style use fixed_style_traits instead.
constexpr CommandTraits kStyleFromParams{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::StyleFromParams};
// For moving and sorting, which rearrange paragraphs instead of formatting them, so the formatting
// class is not given.
constexpr CommandTraits kParagraphEdit{.column_block = ColumnBlockUse::OwnWork};
// The style is stored as a view, so its text has to outlive the command table; the string literals
// passed below do.
constexpr CommandTraits fixed_style_traits(std::string_view style)
{
    return CommandTraits{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::FixedStyle, .style = style};
}

// Fills in what the formatting commands have in common, so their entries differ only in the
// arguments here. A command with other traits, such as a style, move or sort command, is written
// out as a full CommandSpec.
constexpr CommandSpec para_spec(std::string_view id, std::string_view label, std::string_view group,
                                std::string_view shortcut, HandlerFn handler, std::string_view params = "{}",
                                ParamList declared = {})
{
    return CommandSpec{id, label, group, shortcut, params, always_available, handler, true, kFormatting, declared};
}

// Shared by the commands built from para_flag, which take the same single parameter.
constexpr std::string_view kFlagParams = R"({"value"?: bool})";

// This text and the kBorderList declaration describe the same parameters, and para.borders is
// given both. A change to one has to be repeated in the other; the same goes for the texts that
// follow and their lists.
constexpr std::string_view kBorderParams =
    R"({"kind": "bottom|top|left|right|none|all|outside|inside|horizontalLine", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: Sides} where Sides = {"top"|"left"|"bottom"|"right"|"between": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null}: exactly these sides (others off), instead of `kind`)";
constexpr std::string_view kAsianParams =
    R"({"kinsoku"?: bool (East Asian line-breaking rules), "wordWrap"?: bool (false: Latin words may break at any character), "overflowPunct"?: bool (hanging punctuation), "topLinePunct"?: bool (compress punctuation at the start of a line), "autoSpaceDE"?: bool (space between Asian and Latin text), "autoSpaceDN"?: bool (space between Asian text and numbers)} — flags left out stay as they are; returns the flags at the caret)";
constexpr std::string_view kTabParams =
    R"({"tabs"?: [TabStop] (replace the direct stops), "set"?: [TabStop], "clear"?: [pt], "clearAll"?: bool, "default"?: pt} where TabStop = {"pos": pt, "align"?: "left|center|right|decimal|bar", "leader"?: "none|dot|hyphen|underscore|middleDot"})";
constexpr std::string_view kSetParams =
    R"({"props": ParaProps, "onPage"?: {"align"?: "left|center|right|justify|distribute", "left"?: pt, "right"?: pt} (alignment and indents as seen on the page: each paragraph's own direction, after `props`, says which edge is its start)})";

// Holds the names para_align looks up. A name added only here would be declared and then refused
// as unknown.
constexpr std::string_view kAlignNames[] = {"left", "center", "right", "justify", "both", "distribute", "start", "end"};
// Other texts are refused with "unknown alignment".
constexpr ParamSpec kAlignParams[] = {
    {.name = "value", .type = ParamType::String, .required = true, .choices = kAlignNames,
     .description = "left, center, right as seen on the page; start and end follow the reading direction"}};
// The limits are the ones para_indents clamps to, so what is declared and what is stored agree.
constexpr ParamSpec kIndentParams[] = {
    {.name = "left", .type = ParamType::Number, .min = -kMaxIndent, .max = kMaxIndent, .description = "points"},
    {.name = "right", .type = ParamType::Number, .min = -kMaxIndent, .max = kMaxIndent, .description = "points"},
    {.name = "firstLine", .type = ParamType::Number, .min = -kMaxIndent, .max = kMaxIndent,
     .description = "points; negative hangs"},
};
// The first of the three given wins; one is needed (its absence reads "`value` (number) is required").
constexpr ParamSpec kLineSpacingParams[] = {
    {.name = "atLeast", .type = ParamType::Number, .min = 0, .max = kMaxIndent, .description = "points"},
    {.name = "exactly", .type = ParamType::Number, .min = 0.7, .max = kMaxIndent, .description = "points"},
    {.name = "value", .type = ParamType::Number, .min = 0.06, .max = 132, .description = "a multiple of single spacing"},
};
// No fallbacks are declared, because para_spacing has to tell a member that was left out from one
// given as 0 or false.
constexpr ParamSpec kSpacingParams[] = {
    {.name = "before", .type = ParamType::Number, .min = 0, .max = kMaxIndent, .description = "points"},
    {.name = "after", .type = ParamType::Number, .min = 0, .max = kMaxIndent, .description = "points"},
    {.name = "beforeAuto", .type = ParamType::Boolean, .description = "automatic (HTML-style) spacing before"},
    {.name = "afterAuto", .type = ParamType::Boolean, .description = "automatic (HTML-style) spacing after"},
};
constexpr ParamSpec kStyleParams[] = {
    {.name = "style", .type = ParamType::String, .required = true, .description = "a style's id or name"}};
// Lists only the named kind; the description adds that a single bullet character may be given in
// its place.
constexpr std::string_view kBulletKinds[] = {"bullet"};
constexpr ParamSpec kBulletParams[] = {
    {.name = "kind", .type = ParamType::String, .choices = kBulletKinds, .description = "\"bullet\" or one bullet character"},
    {.name = "off", .type = ParamType::Boolean, .description = "true ends the list"},
};
constexpr std::string_view kNumberKinds[] = {"numbered", "numberedParen", "upperLetter", "lowerLetter", "lowerRoman", "outline"};
constexpr ParamSpec kNumberingParams[] = {
    {.name = "kind", .type = ParamType::String, .choices = kNumberKinds},
    {.name = "off", .type = ParamType::Boolean, .description = "true ends the list"},
};
// `outline` is also a kind of para.numbering, so the name alone does not tell which command was
// meant.
constexpr std::string_view kMultilevelKinds[] = {"legal", "outline"};
constexpr ParamSpec kMultilevelParams[] = {
    {.name = "kind", .type = ParamType::String, .choices = kMultilevelKinds},
    {.name = "off", .type = ParamType::Boolean, .description = "true ends the list"},
};
// Levels count from 0, so a maximum of 8 allows nine of them.
constexpr ParamSpec kListLevelParams[] = {{.name = "level", .type = ParamType::Count, .fallback = "0", .max = 8}};
constexpr ParamSpec kShadingParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB; left out or not a colour, the shading goes"}};
constexpr std::string_view kBorderKinds[] = {"bottom", "top", "left", "right", "none", "all", "outside", "inside", "horizontalLine"};
constexpr std::string_view kBorderStyles[] = {"single", "double", "dotted", "dashed", "thick", "triple", "dotDash", "wave"};
// Fallbacks are written as JSON text, which is why the word bottom has quotes of its own inside
// the string, while numbers and booleans elsewhere have none.
constexpr ParamSpec kBorderList[] = {
    {.name = "kind", .type = ParamType::Enum, .fallback = "\"bottom\"", .choices = kBorderKinds},
    {.name = "width", .type = ParamType::Number, .min = 0.25, .max = 6, .description = "points; 0.5 when left out"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "style", .type = ParamType::String, .choices = kBorderStyles,
     .description = "any border style of the files; other texts are refused"},
    {.name = "sides", .type = ParamType::Object, .description = "exactly these sides, instead of kind"},
};
constexpr ParamSpec kSortParams[] = {{.name = "descending", .type = ParamType::Boolean, .fallback = "false"}};
// Declared without fallbacks, since a flag that is left out has to stay as it is and must not be
// read as false.
constexpr ParamSpec kAsianList[] = {
    {.name = "kinsoku", .type = ParamType::Boolean},      {.name = "wordWrap", .type = ParamType::Boolean},
    {.name = "overflowPunct", .type = ParamType::Boolean}, {.name = "topLinePunct", .type = ParamType::Boolean},
    {.name = "autoSpaceDE", .type = ParamType::Boolean},   {.name = "autoSpaceDN", .type = ParamType::Boolean},
};
// Only `clearAll` has a fallback. For the others, being left out has its own meaning: that part of
// the tab settings is not being changed.
constexpr ParamSpec kTabList[] = {
    {.name = "tabs", .type = ParamType::Array, .description = "tab stops replacing the direct ones"},
    {.name = "set", .type = ParamType::Array, .description = "tab stops to add"},
    {.name = "clear", .type = ParamType::Array, .description = "positions in points to clear"},
    {.name = "clearAll", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "default", .type = ParamType::Number, .description = "the default tab interval in points"},
};
// Without a number the outline level goes back to the style's; 9 is body text.
constexpr ParamSpec kOutlineLevelParams[] = {{.name = "level", .type = ParamType::Number, .description = "0-8, 9 for body text"}};
// The order matters to callers who give both: `onPage` is applied after `props`, so a direction
// set in `props` already decides which page edge is a paragraph's start.
constexpr ParamSpec kSetList[] = {
    {.name = "props", .type = ParamType::Object, .description = "paragraph properties laid over the paragraphs'"},
    {.name = "onPage", .type = ParamType::Object, .description = "alignment and indents as seen on the page"},
};

// The style commands take their places in this list as they are written.
constexpr std::array kParaCommands = {
    para_spec("para.alignLeft", "Align Left", "Home › Paragraph", "Mod+L", align_button<PageAlign::PageLeft>, "{}",
              kNoParams),
    para_spec("para.alignCenter", "Center", "Home › Paragraph", "Mod+E", align_button<PageAlign::Center>, "{}",
              kNoParams),
    para_spec("para.alignRight", "Align Right", "Home › Paragraph", "Mod+R", align_button<PageAlign::PageRight>, "{}", kNoParams),
    para_spec("para.justify", "Justify", "Home › Paragraph", "Mod+J", align_button<PageAlign::Justify>, "{}",
              kNoParams),
    para_spec("para.distribute", "Distributed", "Home › Paragraph", "Mod+Shift+J",
              align_button<PageAlign::Distribute>, "{}", kNoParams),
    para_spec("para.align", "Alignment", "Home › Paragraph", "", para_align,
              R"sketch({"value": "left|center|right|justify|distribute (as seen on the page) | start|end (reading direction)"})sketch",
              declare_params(kAlignParams)),
    para_spec("para.rtl", "Right-to-Left Text Direction", "Home › Paragraph", "", para_direction<true>,
              R"({"value"?: bool (false = left to right)})", declare_params(kValueFlag)),
    para_spec("para.ltr", "Left-to-Right Text Direction", "Home › Paragraph", "", para_direction<false>,
              R"({"value"?: bool (false = right to left)})", declare_params(kValueFlag)),
    para_spec("para.indent", "Increase Indent", "Home › Paragraph", "Mod+M", para_indent, "{}", kNoParams),
    para_spec("para.outdent", "Decrease Indent", "Home › Paragraph", "Mod+Shift+M", para_outdent, "{}", kNoParams),
    para_spec("para.hangingIndent", "Hanging Indent", "Home › Paragraph › Paragraph", "Mod+T", para_hanging_indent,
              "{}", kNoParams),
    para_spec("para.removeHanging", "Reduce Hanging Indent", "Home › Paragraph › Paragraph", "Mod+Shift+T",
              para_remove_hanging, "{}", kNoParams),
    para_spec("para.indents", "Indents", "Layout › Paragraph", "", para_indents,
              R"({"left"?: pt, "right"?: pt, "firstLine"?: pt (negative = hanging)})", declare_params(kIndentParams)),
    para_spec("para.lineSpacing", "Line and Paragraph Spacing", "Home › Paragraph", "", para_line_spacing,
              R"({"value": number (multiple) } | {"atLeast": pt} | {"exactly": pt})", declare_params(kLineSpacingParams)),
    para_spec("para.single", "Single Spacing", "Home › Paragraph › Line Spacing", "Mod+1", para_line_multiple<10>, "{}",
              kNoParams),
    para_spec("para.double", "Double Spacing", "Home › Paragraph › Line Spacing", "Mod+2", para_line_multiple<20>, "{}",
              kNoParams),
    para_spec("para.oneAndHalf", "1.5 Line Spacing", "Home › Paragraph › Line Spacing", "Mod+5",
              para_line_multiple<15>, "{}", kNoParams),
    para_spec("para.spacing", "Paragraph Spacing", "Layout › Paragraph", "", para_spacing,
              R"({"before"?: pt, "after"?: pt, "beforeAuto"?: bool, "afterAuto"?: bool (automatic, HTML-style spacing: 14 pt)})", declare_params(kSpacingParams)),
    para_spec("para.addSpaceBefore", "Add Space Before Paragraph", "Home › Paragraph › Line Spacing", "Mod+0",
              para_add_space_before, "{}", kNoParams),
    para_spec("para.removeSpaceAfter", "Remove Space After Paragraph", "Home › Paragraph › Line Spacing", "",
              para_remove_space_after, "{}", kNoParams),
    para_spec("para.reset", "Reset Paragraph Formatting", "Home › Paragraph", "Mod+Q", para_reset, "{}", kNoParams),
    CommandSpec{"para.style", "Apply Style", "Home › Styles", "", R"({"style": string (name or id)})",
                always_available, para_style, true, kStyleFromParams, declare_params(kStyleParams)},
    CommandSpec{"para.normal", "Normal Style", "Home › Styles", "Mod+Shift+N", "{}", always_available, para_normal,
                true, fixed_style_traits("Normal"), kNoParams},
    CommandSpec{"para.heading1", "Heading 1", "Home › Styles", "Mod+Alt+1", "{}", always_available, para_heading1,
                true, fixed_style_traits("Heading1"), kNoParams},
    CommandSpec{"para.heading2", "Heading 2", "Home › Styles", "Mod+Alt+2", "{}", always_available, para_heading2,
                true, fixed_style_traits("Heading2"), kNoParams},
    CommandSpec{"para.heading3", "Heading 3", "Home › Styles", "Mod+Alt+3", "{}", always_available, para_heading3,
                true, fixed_style_traits("Heading3"), kNoParams},
    para_spec("para.bullets", "Bullets", "Home › Paragraph", "Mod+Shift+L", para_bullets,
              R"({"kind"?: "bullet" | single char, "off"?: bool})", declare_params(kBulletParams)),
    para_spec("para.numbering", "Numbering", "Home › Paragraph", "", para_numbering,
              R"({"kind"?: "numbered|numberedParen|upperLetter|lowerLetter|lowerRoman|outline", "off"?: bool})",
              declare_params(kNumberingParams)),
    para_spec("para.multilevel", "Multilevel List", "Home › Paragraph", "", para_multilevel,
              R"({"kind"?: "legal|outline", "off"?: bool})", declare_params(kMultilevelParams)),
    para_spec("para.listLevel", "Change List Level", "Home › Paragraph › Bullets", "", para_list_level,
              R"({"level"?: 0-8 (default 0)})", declare_params(kListLevelParams)),
    para_spec("para.restartNumbering", "Restart at 1", "Home › Paragraph › Numbering", "", para_restart_numbering, "{}",
              kNoParams),
    CommandSpec{"para.moveUp", "Move Paragraph Up", "Home › Paragraph", "Alt+Shift+Up", "{}", always_available,
                para_move_up, true, kParagraphEdit, kNoParams},
    CommandSpec{"para.moveDown", "Move Paragraph Down", "Home › Paragraph", "Alt+Shift+Down", "{}", always_available,
                para_move_down, true, kParagraphEdit, kNoParams},
    para_spec("para.promote", "Promote", "Home › Paragraph", "Alt+Shift+Left", para_promote, "{}", kNoParams),
    para_spec("para.demote", "Demote", "Home › Paragraph", "Alt+Shift+Right", para_demote, "{}", kNoParams),
    para_spec("para.shading", "Shading", "Home › Paragraph", "", para_shading, R"({"color"?: "RRGGBB" | null})",
              declare_params(kShadingParams)),
    para_spec("para.borders", "Borders", "Home › Paragraph", "", para_borders, kBorderParams, declare_params(kBorderList)),
    CommandSpec{"para.sort", "Sort", "Home › Paragraph", "", R"({"descending"?: bool})", always_available, para_sort,
                true, kParagraphEdit, declare_params(kSortParams)},
    para_spec("para.keepNext", "Keep with Next", "Home › Paragraph › Line and Page Breaks", "",
              para_flag<&doc::ParaProps::keepNext>, kFlagParams, declare_params(kValueFlag)),
    para_spec("para.keepLines", "Keep Lines Together", "Home › Paragraph › Line and Page Breaks", "",
              para_flag<&doc::ParaProps::keepLines>, kFlagParams, declare_params(kValueFlag)),
    para_spec("para.pageBreakBefore", "Page Break Before", "Home › Paragraph › Line and Page Breaks", "",
              para_flag<&doc::ParaProps::pageBreakBefore>, kFlagParams, declare_params(kValueFlag)),
    para_spec("para.widowControl", "Widow/Orphan Control", "Home › Paragraph › Line and Page Breaks", "",
              para_flag<&doc::ParaProps::widowControl>, kFlagParams, declare_params(kValueFlag)),
    para_spec("para.asianTypography", "Asian Typography", "Home › Paragraph › Asian Typography", "",
              para_asian_typography, kAsianParams, declare_params(kAsianList)),
    para_spec("para.tabs", "Tabs", "Home › Paragraph › Paragraph", "", para_tabs, kTabParams, declare_params(kTabList)),
    para_spec("para.outlineLevel", "Outline Level", "Home › Paragraph › Paragraph", "", para_outline_level,
              R"({"level"?: 0-8 | 9 (body text) (left out: the style's level)})", declare_params(kOutlineLevelParams)),
    para_spec("para.set", "Set Paragraph Formatting", "Home › Paragraph › Paragraph", "", para_set, kSetParams, declare_params(kSetList)),
    CommandSpec{"para.dialog", "Paragraph Settings", "Home › Paragraph", "", "{}", always_available, para_dialog,
                false, {}, kNoParams},
};

}

// The span refers to a constant with static storage, so it stays valid for the whole run of the
// program and callers need not copy the entries.
std::span<const CommandSpec> para_commands() { return kParaCommands; }

}
