/*
 * Draws grids of colour swatches with ImGui and carries a clicked colour into a command's JSON
 * parameters. gallery_with_prefix lays out the theme and standard rows through swatch_row;
 * theme_colour_gallery and colour_gallery_menu call it with their own recording prefixes. In the
 * menu a click travels as RRGGBB text to apply_colour_choice, which updates the remembered and
 * recent colours and then runs the target's command. Recent colours live in state.ui.kept as hex
 * text and are parsed again on each read. A click is reported only in the frame it happens, so the
 * caller must act on the result at once.
 */
#include "ui/ribbon/colour_gallery.h"

#include "ui/dialogs/colors/colors_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <charconv>

namespace calvera::ui {

namespace {

constexpr float kSwatch = 16;
constexpr float kSwatchGap = 3;
constexpr float kTintGap = 5;  // between a theme colour and its tints
constexpr std::string_view kRecentKey = "recentColors";

constexpr doc::Rgb kStandardColours[] = {
    {0xC0, 0x00, 0x00}, {0xFF, 0x00, 0x00}, {0xFF, 0xC0, 0x00}, {0xFF, 0xFF, 0x00}, {0x92, 0xD0, 0x50},
    {0x00, 0xB0, 0x50}, {0x00, 0xB0, 0xF0}, {0x00, 0x70, 0xC0}, {0x00, 0x20, 0x60}, {0x70, 0x30, 0xA0},
};

ImU32 im_colour(doc::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

// The place a JSON pointer names in `root`, when every step of it exists.
json::Value* pointed(json::Value& root, std::string_view pointer)
{
    // An empty pointer means the whole value, so a caller that must not overwrite the root has to
    // compare the result with its address, as params_with_colour does.
    if (pointer.empty())
        return &root;
    if (pointer.front() != '/')
        return nullptr;
    json::Value* at = &root;
    // Starts past the leading '/'. For "/a/2" the first pass looks up "a"; the second takes "2" as
    // a key or an index, depending on what "a" holds, and returns because no further '/' is found.
    std::size_t from = 1;
    while (true) {
        const std::size_t cut = pointer.find('/', from);
        std::string step(pointer.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        // "~1" stands for '/', "~0" for '~', in that order.
        for (std::size_t i = 0; (i = step.find("~1", i)) != std::string::npos;)
            step.replace(i, 2, "/");
        // The ++i steps over the '~' just written, so "~00" ends as "~0" and not as "~". Running
        // this pass second leaves "~01" as "~1" instead of turning it into '/'.
        for (std::size_t i = 0; (i = step.find("~0", i)) != std::string::npos; ++i)
            step.replace(i, 2, "~");
        if (at->is_object()) {
            at = at->get(step);
        } else if (json::Array* items = at->as_array()) {
            // The whole step must be a number within the array: "2x" stops the parse early and
            // "-1" fails for an unsigned index, and both give null.
            std::size_t index = 0;
            const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
            if (error != std::errc() || end != step.data() + step.size() || step.empty() || index >= items->size())
                return nullptr;
            at = &(*items)[index];
        } else {
            return nullptr;
        }
        if (!at)
            return nullptr;
        if (cut == std::string_view::npos)
            return at;
        from = cut + 1;
    }
}

// A row of swatches at `top`; columns run from the leading edge, from the right in the Arabic
// interface. The colour clicked, if any.
std::optional<std::string> swatch_row(AppState& state, std::span<const doc::Rgb> colours, float left, float top,
                                      std::size_t row_id, std::string_view prefix)
{
    const bool rtl = interface_is_rtl(state);
    // Ten swatches of 16 and nine gaps of 3 make 187. Right to left, the first swatch stands at
    // left + 171 and the tenth at left, so a shorter row keeps to the right edge.
    const float span = 10 * kSwatch + 9 * kSwatchGap;
    std::optional<std::string> chosen;
    // Rows hold at most ten swatches, so row_id * 16 + i differs for every place: row 0 uses 0 to
    // 9, row 1 starts at 16. The loop goes on after a click because the other swatches must still
    // be drawn in this frame.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const float step = static_cast<float>(i) * (kSwatch + kSwatchGap);
        ImGui::SetCursorScreenPos(ImVec2(rtl ? left + span - step - kSwatch : left + step, top));
        // A colour may stand in two rows (a theme colour among the standard ones): the place keeps
        // the buttons apart.
        ImGui::PushID(static_cast<int>(row_id * 16 + i));
        const std::string hex = colour_hex(colours[i]);
        if (colour_swatch(state, std::string(prefix) + hex, colours[i], kSwatch, false))
            chosen = hex;
        ImGui::PopID();
    }
    return chosen;
}

// Row ids 0 to 5 are the theme rows and 6 the standard colours; colour_gallery_menu takes 7 for
// the recent ones. A further row in the same window needs an id of its own.
std::optional<std::string> gallery_with_prefix(AppState& state, std::span<const doc::Rgb> theme, std::string_view prefix)
{
    const bool rtl = interface_is_rtl(state);
    const float span = 10 * kSwatch + 9 * kSwatchGap;
    std::optional<std::string> chosen;
    bidi_label(tr("Theme Colors"), rtl);
    std::vector<std::array<doc::Rgb, 6>> columns;
    for (const doc::Rgb& base : theme_gallery_bases(theme))
        columns.push_back(theme_gallery_column(base));
    // The theme colours stand a little apart from their tints and shades.
    const ImVec2 grid = ImGui::GetCursorScreenPos();
    float top = grid.y;
    for (std::size_t row = 0; row < 6; ++row) {
        // Turns the columns into rows: row 0 gathers the bases, row 1 the 80 percent tint of each,
        // and so on.
        std::vector<doc::Rgb> colours;
        for (const auto& column : columns)
            colours.push_back(column[row]);
        if (auto got = swatch_row(state, colours, grid.x, top, row, prefix))
            chosen = std::move(got);
        top += kSwatch + (row == 0 ? kTintGap : kSwatchGap);
    }
    // The swatches were placed by absolute position, so the cursor stands wherever the last one
    // left it. Going back and laying a Dummy over the grid reserves its area, 187 wide and 21 + 5
    // * 19 = 116 high, and the next label starts below it.
    ImGui::SetCursorScreenPos(grid);
    ImGui::Dummy(ImVec2(span, top - grid.y));
    bidi_label(tr("Standard Colors"), rtl);
    const ImVec2 standard = ImGui::GetCursorScreenPos();
    if (auto got = swatch_row(state, kStandardColours, standard.x, standard.y, 6, prefix))
        chosen = std::move(got);
    ImGui::SetCursorScreenPos(standard);
    ImGui::Dummy(ImVec2(span, kSwatch));
    return chosen;
}

}

doc::Rgb tint_or_shade(doc::Rgb base, double factor)
{
    const auto channel = [factor](std::uint8_t c) {
        // For a channel of 21, factor 0.8 gives 21 + 234 * 0.8 = 208.2, stored as 208, and factor
        // -0.25 gives 21 * 0.75 = 15.75, stored as 15.
        const double moved = factor >= 0 ? c + (255 - c) * factor : c * (1 + factor);
        // Clamping before the cast keeps a factor outside -1 to 1 from producing a value that a
        // byte cannot hold.
        return static_cast<std::uint8_t>(std::clamp(moved, 0.0, 255.0));
    };
    return {channel(base.r), channel(base.g), channel(base.b)};
}

std::array<doc::Rgb, 6> theme_gallery_column(doc::Rgb base)
{
    // The position matters: gallery_with_prefix uses it as the row and sets the first one apart.
    // Entries may repeat, since white has only white tints and black only black shades.
    return {base,
            tint_or_shade(base, 0.8),
            tint_or_shade(base, 0.6),
            tint_or_shade(base, 0.4),
            tint_or_shade(base, -0.25),
            tint_or_shade(base, -0.5)};
}

std::vector<doc::Rgb> theme_gallery_bases(std::span<const doc::Rgb> theme)
{
    constexpr std::size_t kOrder[] = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9};
    std::vector<doc::Rgb> out;
    // A short list just gives fewer columns: with three colours, index 3 is passed over and the
    // order is 0, 1, 2.
    for (std::size_t index : kOrder) {
        if (index < theme.size())
            out.push_back(theme[index]);
    }
    return out;
}

std::span<const doc::Rgb> standard_gallery_colours() { return kStandardColours; }

std::string colour_hex(doc::Rgb colour)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // High half first: 192 gives 12 and 0, written "C0". Each channel takes two digits, so the
    // text has the six that parse_colour_hex asks for.
    for (std::uint8_t v : {colour.r, colour.g, colour.b}) {
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

std::optional<doc::Rgb> parse_colour_hex(std::string_view text)
{
    if (text.starts_with('#'))
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    std::uint8_t bytes[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const char* first = text.data() + i * 2;
        // Both characters must be used up: "1G" parses as 1 but stops after one digit and is
        // refused. Two hex digits reach 255 at most, so a byte cannot overflow.
        const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
        if (error != std::errc() || end != first + 2)
            return std::nullopt;
    }
    return doc::Rgb{bytes[0], bytes[1], bytes[2]};
}

json::Value params_with_colour(const ColourTarget& target, std::string_view colour)
{
    json::Value params = target.params.is_object() ? target.params : json::Value::object();
    // Only an existing place is overwritten; if a step of the pointer is absent, the colour goes
    // under the top-level "color". The comparison with &params stops an empty pointer from
    // replacing all the parameters with one string.
    if (json::Value* place = pointed(params, target.pointer); place && place != &params)
        *place = json::Value(std::string(colour));
    else
        params.set("color", json::Value(std::string(colour)));
    return params;
}

std::vector<doc::Rgb> recent_colours(const AppState& state)
{
    std::vector<doc::Rgb> out;
    const json::Value* stored = state.ui.kept.get(kRecentKey);
    const json::Array* items = stored ? stored->as_array() : nullptr;
    if (!items)
        return out;
    // Entries that are not strings, do not parse or repeat an earlier colour are skipped without
    // taking up one of the ten places.
    for (const json::Value& item : *items) {
        if (!item.is_string())
            continue;
        const auto colour = parse_colour_hex(item.str());
        if (colour && std::ranges::find(out, *colour) == out.end())
            out.push_back(*colour);
        if (out.size() == kMaxRecentColours)
            break;
    }
    return out;
}

void remember_recent_colour(AppState& state, doc::Rgb colour)
{
    std::vector<doc::Rgb> colours = recent_colours(state);
    // Erasing before inserting moves a known colour to the front instead of doubling it: A, B, C
    // with C chosen becomes C, A, B. A new colour on a full list makes eleven, and the resize
    // drops the oldest.
    std::erase(colours, colour);
    colours.insert(colours.begin(), colour);
    if (colours.size() > kMaxRecentColours)
        colours.resize(kMaxRecentColours);
    json::Array stored;
    for (const doc::Rgb& c : colours)
        stored.emplace_back(colour_hex(c));
    state.ui.kept.set(std::string(kRecentKey), json::Value(std::move(stored)));
}

bool apply_colour_choice(AppState& state, const ColourTarget& target, std::string_view colour)
{
    // Runs before the command, so the choice stays remembered even if the command is refused.
    switch (target.remember) {
    case ColourMemory::None:
        break;
    case ColourMemory::FontColour:
        state.last_font_colour = std::string(colour);
        break;
    case ColourMemory::Shading:
        state.last_shading_colour = std::string(colour);
        break;
    case ColourMemory::Highlight:
        state.last_highlight_colour = std::string(colour);
        break;
    }
    // Text that is not six hex digits is still remembered above and passed to the command, but
    // does not enter the recent colours.
    if (const auto rgb = parse_colour_hex(colour))
        remember_recent_colour(state, *rgb);
    if (target.command.empty())
        return true;
    // A refusal is recognised by a changed number of notices, so the count must be taken before
    // the command runs.
    const std::size_t notices = state.notices.size();
    run_ribbon_command(state, target.command, params_with_colour(target, colour));
    return state.notices.size() == notices;
}

bool colour_swatch(AppState& state, std::string_view id, doc::Rgb colour, float size, bool selected)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The id is a view that need not end in a null character, so both its ends are passed.
    ImGui::PushID(id.data(), id.data() + id.size());
    const bool clicked = ImGui::InvisibleButton("##swatch", ImVec2(size, size));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The invisible button only handles the mouse; the swatch is painted here, the outline after
    // the fill so that it stays on top.
    dl->AddRectFilled(at, ImVec2(at.x + size, at.y + size), im_colour(colour));
    const bool marked = selected || hovered;
    const ImU32 edge = marked ? IM_COL32(240, 140, 20, 255)
                              : interface_is_dark(state) ? IM_COL32(90, 92, 96, 255) : IM_COL32(200, 200, 200, 255);
    dl->AddRect(at, ImVec2(at.x + size, at.y + size), edge, 0, 0, marked ? 2.0f : 1.0f);
    if (hovered) {
        ImGui::BeginTooltip();
        interface_text(colour_hex(colour));
        ImGui::EndTooltip();
    }
    state.widgets.push_back({std::string(id), last_item_rect(), true, selected});
    return clicked;
}

std::optional<std::string> theme_colour_gallery(AppState& state, std::span<const doc::Rgb> theme,
                                                std::string_view scope)
{
    return gallery_with_prefix(state, theme, "swatch:" + std::string(scope) + ":");
}

bool colour_gallery_menu(AppState& state, const ColourTarget& target)
{
    const bool rtl = interface_is_rtl(state);
    // A copy: the command run below may replace the document the list belongs to.
    const std::vector<doc::Rgb> theme = state.session.document.settings->themeColors;
    const std::string prefix = "menu:" + target.command + ":";
    // The menus hold their rows to the popup's edges; the swatches want a margin on both sides.
    constexpr float kMargin = 8;
    ImGui::Indent(kMargin);
    std::optional<std::string> chosen = gallery_with_prefix(state, theme, prefix);
    const std::vector<doc::Rgb> recent = recent_colours(state);
    if (!recent.empty()) {
        bidi_label(tr("Recent Colors"), rtl);
        const ImVec2 row = ImGui::GetCursorScreenPos();
        if (auto got = swatch_row(state, recent, row.x, row.y, 7, prefix))
            chosen = std::move(got);
        ImGui::SetCursorScreenPos(row);
        ImGui::Dummy(ImVec2(10 * kSwatch + 9 * kSwatchGap, kSwatch));
    }
    // Indent gave the left margin; this empty item beside the last row widens the content by the
    // same 8 on the right.
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(kMargin, 0));
    ImGui::Unindent(kMargin);
    ImGui::Separator();
    const std::string more(tr("More Colors…"));
    const bool asked = ImGui::Selectable((widget_label(more, rtl) + "##more_colors").c_str(), false, 0, ImVec2(180, 0));
    state.widgets.push_back({prefix + more, last_item_rect(), true, false});
    // Nothing is applied on this path: the dialog takes over the target, starting from its "color"
    // parameter if that parses and from no colour otherwise.
    if (asked) {
        std::optional<doc::Rgb> current;
        if (const json::Value* colour = target.params.get("color"); colour && colour->is_string())
            current = parse_colour_hex(colour->str());
        open_colors_dialog(state, target, current);
        return true;
    }
    // The menu closes even after a refusal, which the user sees as a notice, so the result is
    // dropped.
    if (chosen) {
        (void)apply_colour_choice(state, target, *chosen);
        return true;
    }
    return false;
}

}
