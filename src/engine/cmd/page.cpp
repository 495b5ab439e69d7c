/*
 * Changes the page setup of the document's sections and reports it as JSON. Most handlers work out
 * one target value, taking what the parameters leave out from the section at the caret, and write
 * it to the sections the selection touches through for_each_touched. Sections are addressed by
 * their position in doc::section_list, which section_mut turns into the record to write. Margins
 * and paper size are first tried on copies of the touched sections, so a refusal leaves the
 * document unchanged.
 */
#include "engine/cmd/page.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "json/record_io.h"
#include "layout/units.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace calvera::engine {

namespace {

// The text needs at least half an inch of the page in each direction.
constexpr float kMinTextRoom = 36;
// In points: 7.2 is a tenth of an inch. The help text of layout.size spells out both limits as
// literals, so a change to either constant needs that text changed too.
constexpr float kMinPageSide = 7.2F;
constexpr float kMaxPageSide = doc::kMaxLength;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// The first step of a path is the top-level block, so a caret inside a table counts as standing at
// the table. An empty path counts as block 0.
std::size_t caret_block(const doc::Pos& pos) { return pos.path.empty() ? 0 : pos.path.front(); }

// The first entry whose block is at or after the given one is the section that holds it. With
// entries at blocks 4 and 9, block 4 gives position 0 and block 5 gives 1. A block past the final
// entry gives the list's size, which callers must replace before indexing.
std::size_t section_position(const std::vector<doc::SectionEntry>& sections, std::size_t block)
{
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].block >= block)
            return i;
    }
    return sections.size();
}

// The properties of the section at that position of the section list, for writing: the record of
// its section-ending paragraph, or the document's last section.
doc::SectionProps& section_mut(Session& session, const std::vector<doc::SectionEntry>& sections, std::size_t position)
{
    // The final entry has no section-ending paragraph to edit. For the others the list must still
    // match the body, since its block index is used directly.
    if (position + 1 < sections.size()) {
        auto* paragraph = doc::make_block_mut(session.document.body[sections[position].block]).paragraph();
        auto edit = paragraph->edit();
        return *edit.section();
    }
    return session.document.lastSection;
}

// The section list is taken before the first write and its positions are reused for every write,
// so the change may alter section properties but must not add or remove blocks.
void for_each_touched(Session& session, const std::function<void(doc::SectionProps&)>& change)
{
    const auto sections = doc::section_list(session.document);
    for (const auto position : sections_in_selection(session))
        change(section_mut(session, sections, position));
}

json::Value caret_section_json(const Session& session) { return json::to_tree(section_at_caret(session)); }

struct MarginPreset {
    std::string_view name;
    float top, bottom, left, right;
};
// Values are in points, 72 to the inch. The name "mirrored" is also compared in layout_margins,
// where it switches mirrored margins on, so it cannot be renamed here alone.
constexpr std::array<MarginPreset, 6> kMarginPresets = {{
    {"normal", 72, 72, 72, 72},
    {"narrow", 36, 36, 36, 36},
    {"moderate", 72, 72, 54, 54},
    {"wide", 72, 72, 144, 144},
    {"mirrored", 72, 72, 90, 72},
    {"office2003", 72, 72, 90, 90},
}};

// The gutter takes from the width only. On a 612 by 792 page, left, right and gutter may add up to
// 576 and top and bottom to 756; exactly that much still passes.
bool text_fits(const doc::SectionProps& s)
{
    return s.pageW - kMinTextRoom >= s.marginLeft + s.marginRight + s.gutter &&
           s.pageH - kMinTextRoom >= s.marginTop + s.marginBottom;
}

[[nodiscard]] Result<json::Value> layout_margins(Session& session, const json::Value& params)
{
    // The caret's section fills in the sides the parameters omit, and the same four margins then
    // go to all touched sections. Sending only a top margin while the caret's left is 72 also sets
    // 72 on a touched section that had 90.
    const auto caret = section_at_caret(session);
    float top = caret.marginTop, bottom = caret.marginBottom, left = caret.marginLeft, right = caret.marginRight;
    const auto preset_name = param_str(params, "preset");
    // A preset wins over the single sides, which are then not read; gutter and mirror still are.
    if (preset_name) {
        const auto preset = std::find_if(kMarginPresets.begin(), kMarginPresets.end(),
                                         [&](const MarginPreset& p) { return p.name == *preset_name; });
        if (preset == kMarginPresets.end())
            return tl::make_unexpected(bad("unknown preset `" + std::string(*preset_name) + "`"));
        top = preset->top, bottom = preset->bottom, left = preset->left, right = preset->right;
    } else {
        top = param_f32(params, "top").value_or(top);
        bottom = param_f32(params, "bottom").value_or(bottom);
        left = param_f32(params, "left").value_or(left);
        right = param_f32(params, "right").value_or(right);
    }
    // Negative margins are taken as 0 before the room for text is checked, and every touched
    // section is checked against its own page, so no section is left without room for text.
    const auto not_negative = [](float v) { return std::max(v, 0.0F); };
    top = not_negative(top), bottom = not_negative(bottom), left = not_negative(left), right = not_negative(right);
    const auto gutter = param_f32(params, "gutter").transform(not_negative);
    const auto apply = [&](doc::SectionProps& s) {
        s.marginTop = top, s.marginBottom = bottom, s.marginLeft = left, s.marginRight = right;
        if (gutter)
            s.gutter = *gutter;
    };
    // This must finish before anything is written, the mirror setting included, as an error
    // halfway would leave a partial change.
    const auto sections = doc::section_list(session.document);
    for (const auto position : sections_in_selection(session)) {
        auto changed = sections[position].props;
        apply(changed);
        if (!text_fits(changed))
            return tl::make_unexpected(bad("margins leave no room for text"));
    }
    // Mirroring belongs to the whole document. A preset settles it either way, so "normal"
    // switches it off unless mirror says otherwise; without a preset it changes only when mirror
    // is given.
    const auto mirror = param_bool(params, "mirror");
    if (preset_name)
        session.document.settings.make_mut().mirrorMargins = mirror.value_or(*preset_name == "mirrored");
    else if (mirror)
        session.document.settings.make_mut().mirrorMargins = *mirror;
    for_each_touched(session, apply);
    return caret_section_json(session);
}

[[nodiscard]] Result<json::Value> layout_orientation(Session& session, const json::Value& params)
{
    const auto value = param_str(params, "value");
    // Any other or missing value flips the caret's section, and all touched sections get that one
    // result instead of each flipping on its own.
    const bool landscape = value == std::optional<std::string_view>("landscape")  ? true
                           : value == std::optional<std::string_view>("portrait") ? false
                                                                                   : !section_at_caret(session).landscape;
    for_each_touched(session, [landscape](doc::SectionProps& s) {
        // Swapping the sides of a section already turned this way would put its page size at odds
        // with the flag.
        if (s.landscape == landscape)
            return;
        s.landscape = landscape;
        std::swap(s.pageW, s.pageH);
        // The assignments overwrite margins that later ones still read, hence the copies. Margins
        // turn with the paper: top 10, bottom 20, left 30, right 40 become 30, 40, 20, 10 in
        // landscape. The portrait branch is the exact inverse, so switching back restores them.
        const float top = s.marginTop, bottom = s.marginBottom, left = s.marginLeft, right = s.marginRight;
        if (landscape)
            s.marginTop = left, s.marginBottom = right, s.marginLeft = bottom, s.marginRight = top;
        else
            s.marginTop = right, s.marginBottom = left, s.marginLeft = top, s.marginRight = bottom;
    });
    return caret_section_json(session);
}

[[nodiscard]] Result<json::Value> layout_size(Session& session, const json::Value& params)
{
    float width = 0;
    float height = 0;
    // A name wins over width and height and ignores ASCII case. Without one, both sides are
    // required.
    if (const auto name = param_str(params, "name")) {
        const auto lower = base::to_ascii_lower(*name);
        const auto paper = std::find_if(layout::kPaperSizes.begin(), layout::kPaperSizes.end(),
                                        [&](const layout::PaperSize& p) { return base::to_ascii_lower(p.name) == lower; });
        if (paper == layout::kPaperSizes.end())
            return tl::make_unexpected(bad("unknown paper `" + std::string(*name) + "`"));
        width = paper->width, height = paper->height;
    } else {
        width = TRY(param_f32_required(params, "width"));
        height = TRY(param_f32_required(params, "height"));
    }
    width = std::clamp(width, kMinPageSide, kMaxPageSide);
    height = std::clamp(height, kMinPageSide, kMaxPageSide);
    // Sorting the sides makes their order in the request irrelevant: 792 by 612 gives a portrait
    // section 612 wide and a landscape one 792 wide.
    const float small = std::min(width, height);
    const float large = std::max(width, height);
    const auto apply = [small, large](doc::SectionProps& s) {
        s.pageW = s.landscape ? large : small;
        s.pageH = s.landscape ? small : large;
    };
    const auto sections = doc::section_list(session.document);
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

[[nodiscard]] Result<json::Value> layout_vertical_align(Session& session, const json::Value& params)
{
    const auto value = param_str(params, "value").value_or("");
    const auto align = value == "center" || value == "middle"                         ? doc::PageVAlign::Center
                       : value == "justify" || value == "both" || value == "justified" ? doc::PageVAlign::Justify
                       : value == "bottom"                                             ? doc::PageVAlign::Bottom
                                                                                       : doc::PageVAlign::Top;
    for_each_touched(session, [align](doc::SectionProps& s) { s.valign = align; });
    return caret_section_json(session);
}

[[nodiscard]] Result<json::Value> layout_section_rtl(Session& session, const json::Value& params)
{
    const bool rtl = param_bool(params, "value").value_or(!section_at_caret(session).rtl);
    session.direction_fixed = true;
    for_each_touched(session, [rtl](doc::SectionProps& s) { s.rtl = rtl; });
    return caret_section_json(session);
}

[[nodiscard]] Result<json::Value> layout_different_first_page(Session& session, const json::Value& params)
{
    const bool title_page = param_bool(params, "value").value_or(!section_at_caret(session).titlePage);
    for_each_touched(session, [title_page](doc::SectionProps& s) { s.titlePage = title_page; });
    return caret_section_json(session);
}

// This is a document setting, not a section property, so it applies whatever the selection is, and
// the reply is the selection instead of the caret's section.
[[nodiscard]] Result<json::Value> layout_different_odd_even(Session& session, const json::Value& params)
{
    auto& settings = session.document.settings.make_mut();
    settings.evenOddHeaders = param_bool(params, "value").value_or(!settings.evenOddHeaders);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> layout_section(Session& session, const json::Value&)
{
    return caret_section_json(session);
}

constexpr CommandTraits kPageTraits{.protection = ProtectionClass::Formatting};

constexpr CommandSpec page_spec(std::string_view id, std::string_view label, std::string_view group, HandlerFn handler,
                                std::string_view params)
{
    return CommandSpec{id, label, group, "", params, always_available, handler, true, kPageTraits};
}

constexpr std::string_view kSetup = "Layout › Page Setup";

// layout.section bypasses page_spec: it passes false where page_spec passes true and keeps the
// default traits, and its handler only reads.
constexpr std::array kLayoutCommands = {
    page_spec("layout.margins", "Margins", kSetup, layout_margins,
              R"({"preset"?: "normal|narrow|moderate|wide|mirrored|office2003", "top"?: pt, "bottom"?: pt, "left"?: pt, "right"?: pt, "gutter"?: pt, "mirror"?: bool})"),
    page_spec("layout.orientation", "Orientation", kSetup, layout_orientation, R"({"value": "portrait|landscape"})"),
    page_spec("layout.size", "Size", kSetup, layout_size,
              R"({"name"?: "Letter|Legal|A4|…", "width"?: pt, "height"?: pt} (each side clamped to 7.2–1584 pt, 0.1–22 in; the section keeps its orientation))"),
    page_spec("layout.verticalAlign", "Vertical Alignment", "Layout › Page Setup › Layout", layout_vertical_align,
              R"({"value": "top|center|justify|bottom"} (also both|justified; anything else is top). Justified shares each page's spare room between its paragraphs and tables)"),
    page_spec("layout.sectionRtl", "Right-to-Left Section", kSetup, layout_section_rtl,
              R"({"value"?: bool} (true: the section's columns run right to left; without a value it toggles))"),
    page_spec("layout.differentFirstPage", "Different First Page", "Header & Footer › Options",
              layout_different_first_page, "{}"),
    page_spec("layout.differentOddEven", "Different Odd & Even Pages", "Header & Footer › Options",
              layout_different_odd_even, "{}"),
    CommandSpec{"layout.section", "Section Properties", kSetup, "", "{}", always_available, layout_section, false},
};

}

// Looks at the selection's focus, which may be either end of the range. A caret past the final
// entry falls back to the first section.
doc::SectionProps section_at_caret(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    if (sections.empty())
        return doc::SectionProps{};
    const auto position = section_position(sections, caret_block(session.selection.focus));
    return sections[position < sections.size() ? position : 0].props;
}

// With entries at blocks 4, 9 and 20, a selection from block 5 to block 12 gives positions 1 and
// 2. A start past the list falls back to the first section, and an end past it to the start's
// section.
std::vector<std::size_t> sections_in_selection(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    const auto [start, end] = selection_range(session.selection);
    auto first = section_position(sections, caret_block(start));
    if (first >= sections.size())
        first = 0;
    auto last = section_position(sections, caret_block(end));
    if (last >= sections.size())
        last = first;
    std::vector<std::size_t> out;
    // The check against the size keeps the result empty for an empty list, where first and last
    // are both 0.
    for (std::size_t i = first; i <= last && i < sections.size(); ++i)
        out.push_back(i);
    return out;
}

std::span<const CommandSpec> layout_commands() { return kLayoutCommands; }

}
