/*
 * Carries out the page layout commands on a session and answers with JSON. A handler reads its
 * parameters through a declared parameter list, works out which sections the selection touches,
 * changes their properties and in most cases returns the properties of the caret's section.
 * Sections are addressed by their position in doc::section_list: section_position turns a block
 * index into such a position, sections_in_selection collects them, and section_props_mut finds
 * where the properties are stored. The margin and size handlers try the change on copies first, so
 * a refusal leaves the document as it was. The tables near the end tie command ids to handlers,
 * and the functions after them answer questions about the current state, such as which margin
 * preset applies.
 */
#include "engine/cmd/page/page.h"
#include "engine/cmd/page/page_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/range.h"
#include "doc/styles/style_sheet_fields.h"
#include "doc/text/char_class.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"
#include "json/record_io.h"
#include "jsonform/instances.h"
#include "layout/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <functional>
#include <string>

namespace calvera::engine {

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

namespace {

// The first path element is the index of the top-level block, so a caret deep inside a table still
// gives the index of the outermost table. An empty path counts as block 0.
std::size_t caret_block(const doc::Pos& pos) { return pos.path.empty() ? 0 : pos.path.front(); }

}

// An entry's `block` is the index of the last block of its section, and the entries must come in
// ascending order for the first match to be the right one. With sections ending at blocks 4 and 9,
// block 4 gives position 0, block 5 gives position 1 and block 10 gives 2. That last value,
// sections.size(), means not found, and the callers pick their own fallback for it.
std::size_t section_position(const std::vector<doc::SectionEntry>& sections, std::size_t block)
{
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The comparison includes equality because the block that ends a section still belongs to
        // it.
        if (sections[i].block >= block)
            return i;
    }
    return sections.size();
}

doc::SectionProps& section_mut(Session& session, const std::vector<doc::SectionEntry>& sections, std::size_t position)
{
    return section_props_mut(session, sections, position);
}

// The section list and the positions are both taken before the first change, and the positions
// index that list. `change` may therefore alter properties only; adding or removing blocks or
// section ends inside it would leave the remaining entries pointing at the wrong blocks.
void for_each_touched(Session& session, const std::function<void(doc::SectionProps&)>& change)
{
    const auto sections = doc::section_list(session.document);
    for (const auto position : sections_in_selection(session))
        change(section_mut(session, sections, position));
}

// Handlers call this after their change, so the answer holds the new values. A command that
// touched several sections still reports only the one with the caret.
json::Value caret_section_json(const Session& session) { return json::to_tree(section_at_caret(session)); }

// Swaps the page sides and moves the margins round with them, so that each margin stays with its
// edge of the sheet. A 612 by 792 page with margins top 72, bottom 36, left 90, right 54 becomes
// 792 by 612 with top 90, bottom 54, left 36, right 72. Turning it back gives the first values
// again, because the two branches are inverses. The gutter is left alone.
void turn_section_page(doc::SectionProps& s, bool landscape)
{
    // Without this return, a section that already has the wanted orientation would have its sides
    // swapped although its flag stays the same.
    if (s.landscape == landscape)
        return;
    s.landscape = landscape;
    std::swap(s.pageW, s.pageH);
    // The old values are copied first because the assignments below overwrite margins that later
    // ones still need.
    const float top = s.marginTop, bottom = s.marginBottom, left = s.marginLeft, right = s.marginRight;
    if (landscape)
        s.marginTop = left, s.marginBottom = right, s.marginLeft = bottom, s.marginRight = top;
    else
        s.marginTop = right, s.marginBottom = left, s.marginLeft = top, s.marginRight = bottom;
}

namespace {

// One named set of page margins, in points.
struct MarginPreset {
    std::string_view name;
    float top, bottom, left, right;
};
// The values stand in the order top, bottom, left, right. margins_preset_name looks entries up by
// name and relies on finding them, and kMarginPresetNames lists the same names for the parameter,
// so adding or renaming a preset means changing all three places.
constexpr std::array<MarginPreset, 6> kMarginPresets = {{
    {"normal", 72, 72, 72, 72},
    {"narrow", 36, 36, 36, 36},
    {"moderate", 72, 72, 54, 54},
    {"wide", 72, 72, 144, 144},
    {"mirrored", 72, 72, 90, 72},
    {"office2003", 72, 72, 90, 90},
}};

// Tests whether at least kMinTextRoom is left in both directions. The gutter counts against the
// width only: a page 612 wide with side margins of 144 and a gutter of 20 has 304 left for text. A
// NaN in any of the values makes a comparison false, so such a section counts as not fitting.
bool text_fits(const doc::SectionProps& s)
{
    return s.pageW - kMinTextRoom >= s.marginLeft + s.marginRight + s.gutter &&
           s.pageH - kMinTextRoom >= s.marginTop + s.marginBottom;
}

constexpr std::string_view kMarginPresetNames[] = {"normal", "narrow", "moderate", "wide", "mirrored", "office2003"};
// A margin left out keeps the section's; a negative one is taken as 0.
constexpr ParamSpec kMarginsParams[] = {
    {.name = "preset", .type = ParamType::String, .choices = kMarginPresetNames},
    {.name = "top", .type = ParamType::Number, .min = 0, .description = "points"},
    {.name = "bottom", .type = ParamType::Number, .min = 0, .description = "points"},
    {.name = "left", .type = ParamType::Number, .min = 0, .description = "points"},
    {.name = "right", .type = ParamType::Number, .min = 0, .description = "points"},
    {.name = "gutter", .type = ParamType::Number, .min = 0, .description = "points"},
    {.name = "mirror", .type = ParamType::Boolean},
};

// Sets the four margins, and optionally the gutter, on the touched sections, and the mirror
// setting on the document. Sides that are not given are taken from the caret's section, so after
// the command the touched sections share the same four margins even if they differed before. A
// gutter that is not given stays as it was in each section.
[[nodiscard]] Result<json::Value> layout_margins(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kMarginsParams)));
    const auto caret = section_at_caret(session);
    float top = caret.marginTop, bottom = caret.marginBottom, left = caret.marginLeft, right = caret.marginRight;
    const auto preset_name = params.text("preset");
    if (preset_name) {
        const auto preset = std::find_if(kMarginPresets.begin(), kMarginPresets.end(),
                                         [&](const MarginPreset& p) { return p.name == *preset_name; });
        if (preset == kMarginPresets.end())
            return tl::make_unexpected(bad("unknown preset `" + std::string(*preset_name) + "`"));
        // A preset decides all four sides; numbers for single sides given along with it are not
        // read.
        top = preset->top, bottom = preset->bottom, left = preset->left, right = preset->right;
    } else {
        top = params.number("top").value_or(top);
        bottom = params.number("bottom").value_or(bottom);
        left = params.number("left").value_or(left);
        right = params.number("right").value_or(right);
    }
    // Negative margins are taken as 0 before the room for text is checked, and every touched
    // section is checked against its own page, so no section is left without room for text.
    const auto not_negative = [](float v) { return std::max(v, 0.0F); };
    top = not_negative(top), bottom = not_negative(bottom), left = not_negative(left), right = not_negative(right);
    const auto gutter = params.number("gutter");
    // The same function is applied first to copies for the check and later to the real sections,
    // so what was checked is exactly what gets written.
    const auto apply = [&](doc::SectionProps& s) {
        s.marginTop = top, s.marginBottom = bottom, s.marginLeft = left, s.marginRight = right;
        if (gutter)
            s.gutter = *gutter;
    };
    const auto sections = doc::section_list(session.document);
    // Works on copies of the properties. The first section that fails ends the command before the
    // settings or a section have been changed.
    for (const auto position : sections_in_selection(session)) {
        auto changed = sections[position].props;
        apply(changed);
        if (!text_fits(changed))
            return tl::make_unexpected(bad("margins leave no room for text"));
    }
    // Mirroring belongs to the document, not to a section. With a preset, an explicit `mirror`
    // wins; otherwise it is on for "mirrored" and off for the others, so choosing "normal" also
    // ends mirroring. Without a preset and without `mirror` the setting is not touched.
    const auto mirror = params.boolean("mirror");
    if (preset_name)
        session.document.settings.make_mut().mirrorMargins = mirror.value_or(*preset_name == "mirrored");
    else if (mirror)
        session.document.settings.make_mut().mirrorMargins = *mirror;
    for_each_touched(session, apply);
    return caret_section_json(session);
}

constexpr std::string_view kOrientationNames[] = {"portrait", "landscape"};
// Any other value, or none, turns the page the other way.
constexpr ParamSpec kOrientationParams[] = {{.name = "value", .type = ParamType::String, .choices = kOrientationNames}};

// The target orientation is settled once and then given to the touched sections, and
// turn_section_page skips those that already have it.
[[nodiscard]] Result<json::Value> layout_orientation(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kOrientationParams)));
    const auto value = params.text("value");
    // An absent value compares unequal to both words and ends in the toggle. The toggle looks at
    // the caret's section only, so a selection of mixed sections comes out all one way instead of
    // each section flipping by itself.
    const bool landscape = value == std::optional<std::string_view>("landscape")  ? true
                           : value == std::optional<std::string_view>("portrait") ? false
                                                                                   : !section_at_caret(session).landscape;
    for_each_touched(session, [landscape](doc::SectionProps& s) { turn_section_page(s, landscape); });
    return caret_section_json(session);
}

// A paper name, or else both sides; the sides are brought into the page's bounds.
constexpr ParamSpec kSizeParams[] = {
    {.name = "name", .type = ParamType::String, .description = "a paper size: Letter, Legal, A4, …"},
    {.name = "width", .type = ParamType::Number, .min = kMinPageSide, .max = kMaxPageSide, .description = "points"},
    {.name = "height", .type = ParamType::Number, .min = kMinPageSide, .max = kMaxPageSide, .description = "points"},
};

// Sets the paper size while each touched section keeps its orientation. When a name is given,
// `width` and `height` are not read; without a name both are needed, and leaving one out is an
// error.
[[nodiscard]] Result<json::Value> layout_size(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kSizeParams)));
    float width = 0;
    float height = 0;
    if (const auto name = params.text("name")) {
        // Both sides of the comparison are lowered, so "a4" finds "A4".
        const auto lower = base::to_ascii_lower(*name);
        const auto paper = std::find_if(layout::kPaperSizes.begin(), layout::kPaperSizes.end(),
                                        [&](const layout::PaperSize& p) { return base::to_ascii_lower(p.name) == lower; });
        if (paper == layout::kPaperSizes.end())
            return tl::make_unexpected(bad("unknown paper `" + std::string(*name) + "`"));
        width = paper->width, height = paper->height;
    } else {
        width = TRY(params.needed_number("width"));
        height = TRY(params.needed_number("height"));
    }
    width = std::clamp(width, kMinPageSide, kMaxPageSide);
    height = std::clamp(height, kMinPageSide, kMaxPageSide);
    // The sides are sorted, so the order in which they were given does not matter. Width 792 and
    // height 612 on a portrait section give a page of 612 by 792, and on a landscape section 792
    // by 612.
    const float small = std::min(width, height);
    const float large = std::max(width, height);
    const auto apply = [small, large](doc::SectionProps& s) {
        s.pageW = s.landscape ? large : small;
        s.pageH = s.landscape ? small : large;
    };
    const auto sections = doc::section_list(session.document);
    // Margins are not shrunk to suit a smaller page. If the present margins of one touched section
    // don't fit, the whole command is refused before any page changes.
    for (const auto position : sections_in_selection(session)) {
        auto changed = sections[position].props;
        apply(changed);
        if (!text_fits(changed))
            return tl::make_unexpected(
                bad("The margins don't fit on a page this size; make the margins smaller first."));
    }
    for_each_touched(session, apply);
    return caret_section_json(session);
}

constexpr std::string_view kVerticalAlignNames[] = {"top", "center", "justify", "bottom"};
// Also "middle", "both" and "justified"; any other text is top.
constexpr ParamSpec kPageSetupParams[] = {
    {.name = "section", .type = ParamType::Object,
     .description = "the section's whole settings, headers and footers included; left out, the dialog opens and the "
                    "caret's section is answered"}};
// The fallback is written as JSON text, hence the quotes inside the string.
constexpr ParamSpec kVerticalAlignParams[] = {
    {.name = "value", .type = ParamType::String, .fallback = "\"top\"", .choices = kVerticalAlignNames}};

// Sets where the text stands between the top and bottom margins. Unknown words are not refused
// here; they end at Top, the last branch.
[[nodiscard]] Result<json::Value> layout_vertical_align(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kVerticalAlignParams)));
    // The dereference relies on the fallback declared in kVerticalAlignParams. Without that
    // fallback a call with no `value` would have nothing to dereference.
    const auto value = *params.text("value");
    const auto align = value == "center" || value == "middle"                         ? doc::PageVAlign::Center
                       : value == "justify" || value == "both" || value == "justified" ? doc::PageVAlign::Justify
                       : value == "bottom"                                             ? doc::PageVAlign::Bottom
                                                                                       : doc::PageVAlign::Top;
    for_each_touched(session, [align](doc::SectionProps& s) { s.valign = align; });
    return caret_section_json(session);
}

// Left out, the section's direction toggles; the same for the commands below that take a "value".
constexpr ParamSpec kToggleParams[] = {{.name = "value", .type = ParamType::Boolean}};

// Changes the section flag alone. Unlike layout_page_direction, it neither pins paragraph
// directions nor touches the document's default paragraph direction.
[[nodiscard]] Result<json::Value> layout_section_rtl(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kToggleParams)));
    // The toggle is worked out once from the caret's section and then written to all touched
    // sections, so a mixed selection ends up uniform.
    const bool rtl = params.boolean("value").value_or(!section_at_caret(session).rtl);
    session.direction_fixed = true;
    for_each_touched(session, [rtl](doc::SectionProps& s) { s.rtl = rtl; });
    return caret_section_json(session);
}

// Asks whether a style in the paragraph's chain says anything about direction. A style that sets
// bidi to false counts as well, since an explicit left-to-right is also a choice that must not be
// overridden.
bool style_chain_sets_direction(const doc::Document& document, const doc::ParaProps& props)
{
    const auto chain = doc::style_chain(*document.styles, doc::paragraph_style_id(props));
    return std::any_of(chain.begin(), chain.end(), [](const doc::Style* style) { return style->para.bidi.has_value(); });
}

// Gives every paragraph of the block without a direction of its own (from itself or its styles) the
// one it needs to keep reading as it did under the fallback direction; returns how many it pinned.
// Blocks that need nothing stay shared with other copies of the document.
std::size_t pin_paragraph_directions(const doc::Document& document, doc::SharedBlock& block, bool fallback, bool rtl)
{
    // Gives the direction to write into a paragraph, or nothing if it can stay as it is. A
    // paragraph whose direction is already set, by itself or by a style, is left alone.
    const auto wanted = [&](const doc::Paragraph& paragraph) -> std::optional<bool> {
        if (paragraph.props().bidi || style_chain_sets_direction(document, paragraph.props()))
            return std::nullopt;
        // The text decides by its first strongly directional character; text without one, such as
        // an empty paragraph, takes the new page direction. If the whole document turns right to
        // left, the fallback is true: "Hello" gives false and gets pinned, while an empty
        // paragraph gives true and needs nothing. If only some sections turn and the default is
        // left to right, it is the other way round: "Hello" needs nothing and the empty paragraph
        // is pinned.
        const bool direction = doc::first_strong_direction(paragraph.text()).value_or(rtl);
        return direction == fallback ? std::nullopt : std::optional<bool>(direction);
    };
    bool any = false;
    // This pass only reads. make_block_mut is called further down, once it is known that at least
    // one paragraph needs a change.
    doc::for_each_paragraph(*block, [&](const doc::Paragraph& paragraph) { any = any || wanted(paragraph).has_value(); });
    if (!any)
        return 0;
    std::size_t pinned = 0;
    // Held in a std::function so that it can call itself for the blocks inside table cells,
    // including tables within tables.
    const std::function<void(doc::Block&)> visit = [&](doc::Block& target) {
        if (auto* paragraph = target.paragraph()) {
            if (const auto direction = wanted(*paragraph)) {
                auto edit = paragraph->edit();
                edit.props().bidi = *direction;
                // Cleared together with the write above, so that the paragraph holds just the one
                // explicit direction.
                edit.auto_direction() = std::nullopt;
                ++pinned;
            }
            return;
        }
        // A block that is not a paragraph is taken to be a table. A further kind of block would
        // need its own branch before this loop.
        for (auto& row : target.table()->rows) {
            for (auto& cell : row.cells) {
                for (auto& inner : cell.blocks)
                    visit(doc::make_block_mut(inner));
            }
        }
    };
    visit(doc::make_block_mut(block));
    return pinned;
}

// Turns the sections of the selection, or all of them, without turning the text around: a paragraph
// that only read one way by the page's direction gets that direction as its own.
constexpr std::string_view kDirectionNames[] = {"rtl", "ltr"};
// Without either member the document turns the other way than its last section runs.
constexpr ParamSpec kPageDirectionParams[] = {
    {.name = "value", .type = ParamType::String, .choices = kDirectionNames},
    {.name = "rtl", .type = ParamType::Boolean},
};

// Works in a fixed order: settle the direction, settle the range of sections, turn the sections,
// adjust the default paragraph direction if the whole document turned, and only then pin the
// paragraphs against the resulting fallback. `value` takes precedence over `rtl`, and a word other
// than the two is refused before anything has changed.
[[nodiscard]] Result<json::Value> layout_page_direction(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kPageDirectionParams)));
    bool rtl = !session.document.lastSection.rtl;
    if (const auto value = params.text("value")) {
        if (*value != "rtl" && *value != "ltr")
            return tl::make_unexpected(bad("`value` is rtl or ltr, not `" + std::string(*value) + "`"));
        rtl = *value == "rtl";
    } else if (const auto chosen = params.boolean("rtl")) {
        rtl = *chosen;
    }
    session.direction_fixed = true;

    const auto sections = doc::section_list(session.document);
    // Starts with the whole document as the range. Only a real selection lying in the body narrows
    // it; a bare caret, or a selection with an end in another story, turns all sections.
    std::size_t first = 0;
    std::size_t last = sections.empty() ? 0 : sections.size() - 1;
    const auto& selection = session.selection;
    if (!selection.collapsed() && selection.anchor.story.is_body() && selection.focus.story.is_body()) {
        const auto [start, end] = selection_range(selection);
        // section_position answers sections.size() for a block behind the last section end, and
        // this brings it back to the last section.
        const auto clamp = [&](std::size_t position) { return std::min(position, last); };
        first = clamp(section_position(sections, caret_block(start)));
        last = clamp(section_position(sections, caret_block(end)));
    }
    for (std::size_t position = first; position <= last && position < sections.size(); ++position)
        section_mut(session, sections, position).rtl = rtl;
    // With an empty list the loop above does nothing, so the document's own last section is turned
    // directly.
    if (sections.empty())
        session.document.lastSection.rtl = rtl;

    // Also true for an empty list, where `first` and `last` are both 0.
    const bool all = first == 0 && last + 1 >= sections.size();
    if (all) {
        auto& defaults = session.document.styles.make_mut().defaultPara;
        // Left to right is stored as no value instead of false, so a document turned back carries
        // no direction in its defaults.
        defaults.bidi = rtl ? std::optional<bool>(true) : std::nullopt;
    }
    // This is the direction a paragraph without one of its own falls back to once the command is
    // done. It is the new direction if everything turned; otherwise the document default, which
    // the command leaves alone in that case and which means left to right when unset.
    const bool fallback = all ? rtl : session.document.styles->defaultPara.bidi.value_or(false);

    auto& body = session.document.body;
    // Blocks run from the one after the previous section's end up to, but not including, `to`.
    // With sections ending at blocks 4, 9 and 14 and only the middle one chosen, `from` is 5 and
    // `to` is 10, so blocks 5 to 9 are visited. The last section runs to the end of the body.
    const std::size_t from = first == 0 || sections.empty() ? 0 : sections[first - 1].block + 1;
    const std::size_t to = sections.empty() || last + 1 >= sections.size() ? body.size() : sections[last].block + 1;
    std::size_t pinned = 0;
    const doc::Document& document = session.document;
    for (std::size_t i = from; i < to && i < body.size(); ++i)
        pinned += pin_paragraph_directions(document, body[i], fallback, rtl);

    // Done last, when sections, defaults and paragraphs all have their new directions, so that no
    // layout from before the change is reused.
    reset_layout_caches(session);
    return json::Value::object({
        {"pinned", static_cast<std::uint64_t>(pinned)},
        {"rtl", rtl},
        {"sections", static_cast<std::uint64_t>(sections.empty() ? 1 : last - first + 1)},
    });
}

[[nodiscard]] Result<json::Value> layout_different_first_page(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kToggleParams)));
    const bool title_page = params.boolean("value").value_or(!section_at_caret(session).titlePage);
    for_each_touched(session, [title_page](doc::SectionProps& s) { s.titlePage = title_page; });
    return caret_section_json(session);
}

// This is a setting of the document, not of a section: it applies whatever is selected, and the
// answer is the selection instead of the caret's section.
[[nodiscard]] Result<json::Value> layout_different_odd_even(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kToggleParams)));
    auto& settings = session.document.settings.make_mut();
    settings.evenOddHeaders = params.boolean("value").value_or(!settings.evenOddHeaders);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> layout_section(Session& session, const json::Value&)
{
    return caret_section_json(session);
}

// The directions of "layout.textDirection" in the order its toggle walks them.
std::optional<doc::TextDirection> text_direction_word(std::string_view word)
{
    // The words are compared exactly, upper and lower case included, so "lrtb" is not recognized.
    // The caller turns the empty result into an error.
    if (word == "horizontal" || word == "lrTb" || word == "horz")
        return doc::TextDirection::Horizontal;
    if (word == "down" || word == "tbRl" || word == "vert" || word == "rotate90")
        return doc::TextDirection::Down;
    if (word == "up" || word == "btLr" || word == "vert270" || word == "rotate270")
        return doc::TextDirection::Up;
    return std::nullopt;
}

// Walks the cycle Horizontal, Down, Up and back to Horizontal. Up leaves the switch and takes the
// final return, which also covers a value outside the enumeration.
doc::TextDirection next_text_direction(doc::TextDirection direction)
{
    switch (direction) {
    case doc::TextDirection::Horizontal: return doc::TextDirection::Down;
    case doc::TextDirection::Down: return doc::TextDirection::Up;
    case doc::TextDirection::Up: break;
    }
    return doc::TextDirection::Horizontal;
}

// A table cell's path holds a (table, row, cell) triple before the block index.
bool caret_in_table_cell(const Session& session) { return session.selection.focus.path.size() > 3; }

}

// Runs another command's handler in this command's undo step, as a delegated part of it.
[[nodiscard]] Result<json::Value> run_handler(Session& session, std::string_view id, const json::Value& params)
{
    // The handler is called directly, without asking whether the command is available. An unknown
    // id, a session without a command table or a command without a handler is not an error:
    // nothing changes and the selection is returned.
    const CommandSpec* spec = session.commands ? command_spec_by_id(*session.commands, id) : nullptr;
    if (!spec || !spec->handler)
        return selection_to_json(session);
    return spec->handler(session, params);
}

namespace {

constexpr std::string_view kTextDirectionNames[] = {"horizontal", "down", "up"};
// Also the file formats' words (lrTb, tbRl, btLr, …); left out, the next direction after the current.
constexpr ParamSpec kTextDirectionParams[] = {
    {.name = "value", .type = ParamType::String, .choices = kTextDirectionNames}};

// Turns the cell when the caret is in a table and the touched sections otherwise. The word is
// checked before that choice, so an unknown one is refused in both cases.
[[nodiscard]] Result<json::Value> layout_text_direction(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kTextDirectionParams)));
    // text_direction_at_caret reads the cell inside a table and the section elsewhere, so the step
    // to the next direction starts from whichever of them is about to be changed.
    doc::TextDirection direction = next_text_direction(text_direction_at_caret(session));
    if (const auto word = params.text("value")) {
        const auto chosen = text_direction_word(*word);
        if (!chosen)
            return tl::make_unexpected(bad("unknown text direction `" + std::string(*word) + "`"));
        direction = *chosen;
    }
    if (caret_in_table_cell(session)) {
        // The other command is given the file format's word for the direction, not the word this
        // command was called with.
        const char* value = direction == doc::TextDirection::Down ? "tbRl"
                            : direction == doc::TextDirection::Up ? "btLr"
                                                                  : "lrTb";
        return run_handler(session, "table.textDirection", json::Value::object({{"value", value}}));
    }
    for_each_touched(session, [direction](doc::SectionProps& s) {
        s.textDirection = direction;
        // Set for Horizontal too, so a direction chosen on purpose can be told from one that was
        // never set.
        s.textDirectionSet = true;
    });
    return caret_section_json(session);
}

// --- Page numbers ----------------------------------------------------------------------------------------

// An unknown format is decimal. `start` is read by hand: null, unlike leaving it out, continues
// the numbering from the section before.
constexpr ParamSpec kPageNumberFormatParams[] = {
    {.name = "format", .type = ParamType::String, .choices = json::Enum<doc::NumFormat>::names},
    {.name = "start", .type = ParamType::Any, .max = kMaxPageNumberStart,
     .description = "a number of 0 or more restarts the numbering, null continues it"},
};

// Changes the number format, the starting number, or both, and leaves whatever is not given as it
// is in each touched section. Both are read completely before the first section changes, so a bad
// `start` does not leave a new format behind.
[[nodiscard]] Result<json::Value> layout_page_number_format(Session& session, const json::Value& params)
{
    const auto declared = TRY(DeclaredParams::read(params, declare_params(kPageNumberFormatParams)));
    std::optional<doc::NumFormat> format;
    if (const auto word = declared.text("format")) {
        const auto& names = json::Enum<doc::NumFormat>::names;
        const auto found = std::find(names.begin(), names.end(), *word);
        // The position in the list of names is cast straight to the enumeration: the word at index
        // 2 becomes the enumerator with value 2. The names must therefore stay in the order of the
        // enumerators.
        format = found == names.end() ? doc::NumFormat::Decimal
                                      : static_cast<doc::NumFormat>(std::distance(names.begin(), found));
    }
    // Outer none keeps each section's restart; an inner none continues from the section before.
    std::optional<std::optional<std::uint32_t>> start;
    if (params.is_object()) {
        if (const auto* given = params.get("start")) {
            const auto number = given->is_number() ? given->as_f64() : std::nullopt;
            if (given->is_null()) {
                // Fills the outer optional with an empty inner one, meaning that numbering
                // continues. Assigning std::nullopt to `start` instead would empty the outer one
                // and mean that nothing was given.
                start.emplace(std::nullopt);
            } else if (number && *number >= 0) {
                // The fraction is dropped and the limit applied while the value is still a double,
                // because converting a double too large for 32 bits is undefined. 3.7 becomes 3,
                // and infinity becomes kMaxPageNumberStart. Negative numbers and NaN fail the test
                // above and are refused.
                start.emplace(static_cast<std::uint32_t>(std::min<double>(std::trunc(*number), kMaxPageNumberStart)));
            } else {
                return tl::make_unexpected(bad("`start` must be a nonnegative number or null (Continue)"));
            }
        }
    }
    for_each_touched(session, [&](doc::SectionProps& s) {
        if (format)
            s.pageNumFormat = *format;
        if (start) {
            s.pageNumStart = *start;
            // Kept in step with the number: true exactly when there is one to restart from, false
            // when numbering continues.
            s.pageNumSet = start->has_value();
        }
    });
    return caret_section_json(session);
}

constexpr std::string_view kColumnPresets[] = {"left", "right"};
constexpr std::string_view kApplyNames[] = {"section", "document", "forward"};
// The default for `count` depends on whether a preset is given, so it is told in the description
// instead of being declared as a fallback.
constexpr ParamSpec kColumnsParams[] = {
    {.name = "count", .type = ParamType::Count, .description = "1-12; left out, 1 (2 with a preset); others are refused"},
    {.name = "space", .type = ParamType::Number, .fallback = "36", .min = 0, .max = kMaxColumnGap, .description = "points"},
    {.name = "separator", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "preset", .type = ParamType::String, .choices = kColumnPresets},
    {.name = "widths", .type = ParamType::Array, .description = "unequal columns: [[width, space after], …] in points"},
    {.name = "apply", .type = ParamType::String, .fallback = "\"section\"", .choices = kApplyNames,
     .description = "other texts are refused"},
};
constexpr std::string_view kBreakKinds[] = {"page", "column", "textWrapping", "nextPage", "continuous", "evenPage", "oddPage"};
// Other kinds are refused.
constexpr ParamSpec kBreakParams[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"page\"", .choices = kBreakKinds}};
constexpr std::string_view kLineNumberModes[] = {"none", "continuous", "restartPage", "restartSection"};
constexpr ParamSpec kLineNumberParams[] = {
    {.name = "value", .type = ParamType::String, .choices = kLineNumberModes, .description = "other texts are refused"},
    {.name = "start", .type = ParamType::Count, .min = 1, .max = kMaxLineNumberStart},
    {.name = "countBy", .type = ParamType::Count, .min = 1, .max = kMaxCountBy},
    {.name = "distance", .type = ParamType::Number, .min = 0, .max = doc::kMaxLength, .description = "points; 0 is automatic"},
};
constexpr ParamSpec kHyphenationParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "automatic hyphenation; left out with nothing else, it toggles"},
    {.name = "zone", .type = ParamType::Number, .min = 0, .max = doc::kMaxLength, .description = "points"},
    {.name = "caps", .type = ParamType::Boolean, .description = "hyphenate words in capitals"},
    {.name = "limit", .type = ParamType::Count, .description = "consecutive hyphens; 0 is no limit"},
};
constexpr std::string_view kGridTypes[] = {"none", "lines", "linesAndChars", "snapToChars"};
constexpr ParamSpec kDocumentGridParams[] = {
    {.name = "type", .type = ParamType::String, .choices = kGridTypes, .description = "other texts are refused"},
    {.name = "linesPerPage", .type = ParamType::Count, .min = 1, .max = kMaxGridCount},
    {.name = "charsPerLine", .type = ParamType::Count, .min = 1, .max = kMaxGridCount},
    {.name = "linePitch", .type = ParamType::Number, .min = 1, .max = doc::kMaxLength, .description = "points"},
    {.name = "charSpace", .type = ParamType::Number, .min = -doc::kMaxCharSpace, .max = doc::kMaxCharSpace,
     .description = "4096ths of a point added to the default font size"},
};

// Shared by the commands built with page_spec, which marks them as formatting for document
// protection.
constexpr CommandTraits kPageTraits{.protection = ProtectionClass::Formatting};

// Fills in what these commands have in common, namely being always available and carrying
// kPageTraits. layout.section only reads, so it is written out in full with its own values for the
// flag and the traits.
constexpr CommandSpec page_spec(std::string_view id, std::string_view label, std::string_view group, HandlerFn handler,
                                std::string_view params, ParamList declared = {})
{
    // The values are matched by position, so their order must follow the members of CommandSpec.
    return CommandSpec{id, label, group, "", params, always_available, handler, true, kPageTraits, declared};
}

constexpr std::string_view kSetup = "Layout › Page Setup";

// The limits in the parameter texts are typed out as numbers, not taken from the constants the
// handlers use. When such a constant changes, the text here has to be changed by hand.
constexpr std::array kLayoutCommands = {
    page_spec("layout.margins", "Margins", kSetup, layout_margins,
              R"({"preset"?: "normal|narrow|moderate|wide|mirrored|office2003", "top"?: pt, "bottom"?: pt, "left"?: pt, "right"?: pt, "gutter"?: pt, "mirror"?: bool})", declare_params(kMarginsParams)),
    page_spec("layout.orientation", "Orientation", kSetup, layout_orientation, R"({"value": "portrait|landscape"})",
              declare_params(kOrientationParams)),
    page_spec("layout.size", "Size", kSetup, layout_size,
              R"({"name"?: "Letter|Legal|A4|…", "width"?: pt, "height"?: pt} (each side clamped to 7.2–1584 pt, 0.1–22 in; the section keeps its orientation))", declare_params(kSizeParams)),
    page_spec("layout.columns", "Columns", kSetup, layout_columns,
              R"({"count": 1-12, "space"?: pt, "separator"?: bool, "preset"?: "left|right", "widths"?: [[width pt, space after pt], …] (unequal columns; sets the count), "apply"?: "section|document|forward"})",
              declare_params(kColumnsParams)),
    page_spec("layout.break", "Breaks", kSetup, layout_break,
              R"({"kind"?: "page|column|textWrapping|nextPage|continuous|evenPage|oddPage" (default page)})",
              declare_params(kBreakParams)),
    page_spec("layout.lineNumbers", "Line Numbers", kSetup, layout_line_numbers,
              R"({"value"?: "none|continuous|restartPage|restartSection", "start"?: 1-32767, "countBy"?: 1-100, "distance"?: pt (0 = auto)})",
              declare_params(kLineNumberParams)),
    page_spec("layout.hyphenation", "Hyphenation", kSetup, layout_hyphenation,
              R"({"value"?: bool (automatic; toggles when nothing is given), "zone"?: pt, "caps"?: bool (hyphenate words in capitals), "limit"?: n (consecutive hyphens, 0 = no limit)})",
              declare_params(kHyphenationParams)),
};

constexpr std::array kSectionLayoutCommands = {
    page_spec("layout.pageSetup", "Page Setup", kSetup, layout_page_setup,
              R"({"section"?: SectionProps} (replaces the whole section, headers and footers included; checked like Size, Margins, Columns, Line Numbers, Footnotes and Page Borders: non-finite numbers and margins that leave no room for text are refused; page sides 7.2–1584 pt, 1–12 columns with 0–300 pt gaps, header/footer/gutter 0–1584 pt, page border width 0.25–6 pt and distance 0–31 pt, note start 1–32767, line numbers start 1–32767, countBy 1–100, distance 0–1584 pt are clamped))",
              declare_params(kPageSetupParams)),
    page_spec("layout.verticalAlign", "Vertical Alignment", "Layout › Page Setup › Layout", layout_vertical_align,
              R"({"value": "top|center|justify|bottom"} (also both|justified; anything else is top). Justified shares each page's spare room between its paragraphs and tables)", declare_params(kVerticalAlignParams)),
    page_spec("layout.sectionRtl", "Right-to-Left Section", kSetup, layout_section_rtl,
              R"({"value"?: bool} (true: the section's columns run right to left; without a value it toggles))", declare_params(kToggleParams)),
    page_spec("layout.textDirection", "Text Direction", kSetup, layout_text_direction,
              R"({"value"?: "horizontal|down|up"} (also lrTb|tbRl|btLr; down: rotate all text 90°, lines top to bottom stacking right to left; up: 270°; default: the next after the current). In a table cell it turns the selected cells, in a text box the box; anywhere else the section(s) of the selection)", declare_params(kTextDirectionParams)),
    page_spec("layout.differentFirstPage", "Different First Page", "Header & Footer › Options",
              layout_different_first_page, R"({"value"?: bool} (without a value it toggles))", declare_params(kToggleParams)),
    page_spec("layout.differentOddEven", "Different Odd & Even Pages", "Header & Footer › Options",
              layout_different_odd_even, R"({"value"?: bool} (without a value it toggles))", declare_params(kToggleParams)),
    page_spec("layout.pageNumberFormat", "Format Page Numbers", "Insert › Header & Footer › Page Number",
              layout_page_number_format,
              R"({"format"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter", "start"?: n|null} (omitted start preserves the current restart; null explicitly continues from the preceding section; numeric start restarts, fractional values truncate as before, capped at 100000))", declare_params(kPageNumberFormatParams)),
    page_spec("layout.documentGrid", "Document Grid", "Layout › Page Setup › Document Grid", layout_document_grid,
              R"({"type"?: "none|lines|linesAndChars|snapToChars", "linesPerPage"?: n (sets the line pitch from the text height), "charsPerLine"?: n (sets the character pitch from the text width), "linePitch"?: pt, "charSpace"?: n (4096ths of a point added to the default font size: the character pitch)} — left out stays as it is; returns the grid with its lines per page and characters per line)",
              declare_params(kDocumentGridParams)),
    CommandSpec{"layout.section", "Section Properties", kSetup, "", "{}", always_available, layout_section, false, {},
                kNoParams},
};

// Written as a CommandSpec directly, so it carries default traits and not kPageTraits.
constexpr std::array kPageDirectionCommands = {
    CommandSpec{"layout.pageDirection", "Text Direction", kSetup, "",
                R"({"value"?: "rtl"|"ltr" (omitted: the other one than now), "rtl"?: bool} — turns the sections of the selection (the whole document when nothing is selected); existing paragraphs keep their direction; locks the automatic flip. Returns {"rtl", "sections", "pinned"})",
                always_available, layout_page_direction, true, {}, declare_params(kPageDirectionParams)},
};

}

// The properties of a section are stored on the paragraph that ends it, except for the last
// section, whose properties belong to the document. With three sections, positions 0 and 1 lead to
// paragraphs and position 2 to lastSection; a position beyond the end, or an empty list, leads
// there too.
doc::SectionProps& section_props_mut(Session& session, const std::vector<doc::SectionEntry>& sections,
                                    std::size_t position)
{
    if (position + 1 < sections.size()) {
        // `sections` must describe the document as it is now. The block it names is taken to be a
        // paragraph that carries section properties, and neither is checked here.
        auto* paragraph = doc::make_block_mut(session.document.body[sections[position].block]).paragraph();
        auto edit = paragraph->edit();
        return *edit.section();
    }
    return session.document.lastSection;
}

// Gives 0 both for a caret behind the last section end and for an empty list, so the result is a
// valid index only if there is at least one section.
std::size_t caret_section_position(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    const auto position = section_position(sections, caret_block(session.selection.focus));
    return position < sections.size() ? position : 0;
}

// Returns a copy, so a caller can hold on to the old values while it changes the document. Without
// any section it returns default properties, and a caret behind the last section end gets the
// first section.
doc::SectionProps section_at_caret(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    if (sections.empty())
        return doc::SectionProps{};
    const auto position = section_position(sections, caret_block(session.selection.focus));
    return sections[position < sections.size() ? position : 0].props;
}

// Returns ascending positions into doc::section_list, with both ends of the selection included.
// With sections ending at blocks 4, 9 and 14, a selection from block 3 to block 7 gives 0 and 1; a
// bare caret gives one position. The result is empty only when there are no sections or the range
// runs backwards.
std::vector<std::size_t> sections_in_selection(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    const auto [start, end] = selection_range(session.selection);
    auto first = section_position(sections, caret_block(start));
    if (first >= sections.size())
        first = 0;
    auto last = section_position(sections, caret_block(end));
    // An end that belongs to no section narrows the range to the single section at the start.
    if (last >= sections.size())
        last = first;
    std::vector<std::size_t> out;
    for (std::size_t i = first; i <= last && i < sections.size(); ++i)
        out.push_back(i);
    return out;
}

// Replaces the column settings as a whole, so `columns` must also hold the values that are meant
// to stay the same.
json::Value apply_columns_to_selection(Session& session, const doc::Columns& columns)
{
    for_each_touched(session, [&columns](doc::SectionProps& s) { s.columns = columns; });
    return caret_section_json(session);
}

// Names the column layout at the caret, or gives nothing when no name fits. One column is
// recognized by the count alone; two and three must also have equal widths or, for two, be clearly
// uneven.
std::optional<std::string_view> columns_state_name(const Session& session)
{
    const doc::Columns& columns = section_at_caret(session).columns;
    const auto& widths = columns.widths;
    // Widths within half a point of the first one count as equal. An empty list is equal too, and
    // front() is then never reached.
    const bool equal = std::all_of(widths.begin(), widths.end(), [&](const auto& w) {
        return std::fabs(w.first - widths.front().first) <= 0.5F;
    });
    switch (columns.count) {
    case 1: return "one";
    case 2:
        if (widths.size() == 2) {
            // The narrower column gives the name. Widths of 150 and 300 are "left", 300 and 150
            // are "right", and 200 and 200.3 are neither and fall through to "two".
            if (widths[0].first < widths[1].first - 0.5F)
                return "left";
            if (widths[0].first > widths[1].first + 0.5F)
                return "right";
        }
        return equal ? std::optional<std::string_view>("two") : std::nullopt;
    case 3: return equal ? std::optional<std::string_view>("three") : std::nullopt;
    default: return std::nullopt;
    }
}

// Finds the preset whose four margins match those of the caret's section, for showing the current
// choice. The gutter is not compared.
std::optional<std::string_view> margins_preset_name(const Session& session)
{
    const auto s = section_at_caret(session);
    // The difference must be strictly below half a point: 71.6 still matches 72, but 71.5 does
    // not.
    const auto near = [](float a, float b) { return std::fabs(a - b) < 0.5F; };
    const auto matches = [&](const MarginPreset& p) {
        return near(s.marginTop, p.top) && near(s.marginBottom, p.bottom) && near(s.marginLeft, p.left) &&
               near(s.marginRight, p.right);
    };
    const auto preset = [](std::string_view name) {
        return *std::find_if(kMarginPresets.begin(), kMarginPresets.end(), [&](const MarginPreset& p) { return p.name == name; });
    };
    // While mirroring is on, only "mirrored" can match, so 72 on all sides gives no name. With
    // mirroring off, that preset is not tried at all, and margins of 90 left and 72 on the other
    // sides give no name either.
    if (session.document.settings->mirrorMargins)
        return matches(preset("mirrored")) ? std::optional<std::string_view>("mirrored") : std::nullopt;
    for (const std::string_view name : {"normal", "narrow", "moderate", "wide", "office2003"}) {
        if (matches(preset(name)))
            return name;
    }
    return std::nullopt;
}

// Inside a table the path ends with table block, row, cell and block within the cell. For the path
// 5, 1, 2, 0 the table is block 5, the row 1 and the cell 2. Dropping the last three elements
// gives the path of the innermost table, so nested tables work the same way.
doc::TextDirection text_direction_at_caret(const Session& session)
{
    const auto& path = session.selection.focus.path;
    if (path.size() > 3) {
        const auto* table = doc::table_at(session.document, session.selection.focus.story,
                                          doc::BlockPath(path.begin(), path.end() - 3));
        const std::size_t row = path[path.size() - 3];
        const std::size_t cell = path[path.size() - 2];
        if (table && row < table->rows.size() && cell < table->rows[row].cells.size())
            return table->rows[row].cells[cell].props.textDirection;
        // A path that leads to no existing cell gives Horizontal, not the direction of the section
        // around it.
        return doc::TextDirection::Horizontal;
    }
    return section_at_caret(session).textDirection;
}

// Describes the grid in numbers that can be used even when the section has none: the type is then
// "none", the line pitch 18 points and the character pitch the font size.
json::Value document_grid_summary(const doc::SectionProps& section, float font_size)
{
    const auto& grid = section.docGrid;
    const char* type = "none";
    if (grid && grid->type == doc::DocGridType::Lines)
        type = "lines";
    else if (grid && grid->type == doc::DocGridType::LinesAndChars)
        type = "linesAndChars";
    else if (grid && grid->type == doc::DocGridType::SnapToChars)
        type = "snapToChars";
    const float line_pitch = grid && std::isfinite(grid->linePitch) ? std::clamp(grid->linePitch, 1.0F, doc::kMaxLength) : 18.0F;
    const std::int32_t char_space = grid ? grid->charSpace : 0;
    // `charSpace` counts 4096ths of a point, so a font size of 11 with a charSpace of 2048 gives a
    // pitch of 11.5. The limit applies to this calculation only; the answer reports charSpace as
    // it is stored.
    const float char_pitch = std::clamp(
        font_size + static_cast<float>(std::clamp(char_space, -kMaxCharSpace, kMaxCharSpace)) / 4096.0F, 1.0F,
        doc::kMaxLength);
    return json::Value::object({
        {"type", type},
        {"linePitch", static_cast<double>(line_pitch)},
        {"charSpace", static_cast<std::int64_t>(char_space)},
        {"charPitch", std::isfinite(char_pitch) ? json::Value(static_cast<double>(char_pitch)) : json::Value()},
        {"linesPerPage", static_cast<std::uint64_t>(doc::doc_grid_lines_per_page(section))},
        {"charsPerLine", static_cast<std::uint64_t>(doc::doc_grid_chars_per_line(section, font_size))},
    });
}

// The spans point into constexpr arrays that live as long as the program, so callers may keep
// them.
std::span<const CommandSpec> layout_commands() { return kLayoutCommands; }
std::span<const CommandSpec> section_layout_commands() { return kSectionLayoutCommands; }
std::span<const CommandSpec> page_direction_commands() { return kPageDirectionCommands; }

}
