/*
 * Draws the options bar, the tool rail (a bottom bar in a narrow window) and the properties pane
 * around the document, each in a toolkit window of its own. workspace_frame_regions computes the
 * rectangles, which the draw functions take and from which the two bars tell whether the layout is
 * mirrored. Controls are invisible buttons with shapes painted over them, and each is also
 * recorded in state.widgets under its id. Clicks on commands are mostly gathered while drawing and
 * run at the end, so one frame is drawn from one state. Preferences are read from state.ui and
 * written back as whole records.
 */
#include "ui/chrome/workspace_chrome.h"

#include "engine/cmd/file/agents.h"
#include "base/utf8.h"
#include "doc/props/prop_values.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "ui/access/widget_access.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/font_picker.h"
#include "ui/chrome/workspace_rail.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/properties_pane.h"
#include "ui/panes/side_panes.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_records.h"
#include "ui/theme/appearance.h"
#include "ui/theme/command_icons.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/widgets/tooltip.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

// The bands paint their own fill, so the window brings no background, and a click on a band does
// not raise it over the other windows.
constexpr ImGuiWindowFlags kBandFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// Handed to the toolkit through data(), which relies on the terminating zero of the string
// literal.
constexpr std::string_view kMorePopup = "nv_ws_opt_more_popup";

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// Takes red from the highest of the three bytes: 0x336699 becomes 51, 102, 153 with full alpha.
ImU32 opaque(std::uint32_t rgb)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

// A band window of its own over the rectangle, so that the toolkit's hover and clicks stay inside it.
class Band {
public:
    // The toolkit reads a window size of 0 as "fit the content", so an empty rectangle is held to
    // 1 point. Both style values stay pushed until the destructor and so also reach windows begun
    // inside the band.
    Band(const char* name, const Rect& r)
    {
        ImGui::SetNextWindowPos(im(r.min));
        ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        m_open = ImGui::Begin(name, nullptr, kBandFlags);
    }
    // Begin needs its End even when it returned false, which is why callers can leave early on
    // !open(). The pop count must equal the pushes in the constructor.
    ~Band()
    {
        ImGui::End();
        ImGui::PopStyleVar(2);
    }
    // A copy would end the window and pop the styles a second time.
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    [[nodiscard]] bool open() const { return m_open; }

private:
    bool m_open = false;
};

struct Pressed {
    bool clicked = false;
    bool hovered = false;
    bool held = false;
};

// Lays an invisible button at an absolute screen position; the caller paints the look. The toolkit
// asserts on a button of zero size, hence the minimum of 1 point. Nothing here knows whether the
// command is enabled, so callers test that before acting on a click.
Pressed press_area(const std::string& id, const Rect& r)
{
    ImGui::SetCursorScreenPos(im(r.min));
    Pressed p;
    p.clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    // Both queries speak of the last item submitted, so they must follow the button directly.
    p.hovered = ImGui::IsItemHovered();
    p.held = ImGui::IsItemActive();
    return p;
}

// Drawn by the interface's own text, as every tooltip is: the toolkit's font has no Arabic.
void tooltip(const Pressed& p, std::string_view english, bool rtl)
{
    // Callers pass the English text, which is translated here and only while the pointer is over
    // the item.
    if (p.hovered)
        show_tooltip(tr(english), rtl);
}

// A label in one line inside `box`, start-aligned (end-aligned when mirrored), cut with "…" when it
// is wider than the box.
void fitted_label(ImDrawList* dl, const Rect& box, float size, ImU32 colour, std::string_view text, bool mirrored)
{
    if (box.width() <= 0 || text.empty())
        return;
    std::string shown(text);
    ChromeTextSize extent = chrome_text_size(size, shown, mirrored);
    // Each pass takes one more character off the end and measures again: "Paste" becomes "Past…",
    // then "Pas…", until it fits.
    while (extent.width > box.width() && !shown.empty()) {
        // Cut whole characters: back over continuation bytes to the start of the last one.
        std::size_t cut = shown.size();
        // The ellipsis of the pass before is not part of the text; stepping over it makes the cut
        // fall on a real character.
        if (shown.ends_with("\u2026"))
            cut -= std::string_view("\u2026").size();
        // Reached when the text itself is nothing but an ellipsis that does not fit; there is no
        // character left to take away.
        if (cut == 0) {
            shown.clear();
            break;
        }
        do {
            --cut;
        } while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80);
        shown = shown.substr(0, cut) + "\u2026";
        extent = chrome_text_size(size, shown, mirrored);
        // With the last character gone the lone ellipsis stays, and the clip rectangle below trims
        // it if it is still too wide.
        if (cut == 0)
            break;
    }
    // Notes the full text, not the shortened form that is painted.
    note_drawn_text(text);
    const float x = mirrored ? box.max.x - extent.width : box.min.x;
    const float y = (box.min.y + box.max.y - extent.height) / 2;
    dl->PushClipRect(im(box.min), im(box.max), true);
    chrome_text(dl, size, ImVec2(x, y), colour, shown, mirrored);
    dl->PopClipRect();
}

// Positions measured from the start edge of `area` (its right edge when mirrored).
struct Edges {
    Rect area;
    bool mirrored = false;
    // From `a` to `b` points after the start edge.
    Rect from_start(float a, float b, float top, float bottom) const
    {
        // In an area from 0 to 1000, from_start(8, 96) covers 8 to 96, and 904 to 992 when
        // mirrored. Swapping the two offsets keeps min left of max, which the width tests and the
        // painting rely on.
        if (!mirrored)
            return Rect{{area.min.x + a, top}, {area.min.x + b, bottom}};
        return Rect{{area.max.x - b, top}, {area.max.x - a, bottom}};
    }
    // From `a` to `b` points before the end edge (a > b).
    Rect before_end(float a, float b, float top, float bottom) const
    {
        // In an area from 0 to 1000, before_end(68, 40) covers 932 to 960, and 40 to 68 when
        // mirrored. The first offset is the larger one, the reverse of from_start.
        if (!mirrored)
            return Rect{{area.max.x - a, top}, {area.max.x - b, bottom}};
        return Rect{{area.min.x + b, top}, {area.min.x + a, bottom}};
    }
};

Rect centred_square(const Rect& r, float side)
{
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
    return Rect{{cx - side / 2, cy - side / 2}, {cx + side / 2, cy + side / 2}};
}

// The workspace's own buttons: the newer drawing when the icon set has it, else an older one.
struct ChromeIcon {
    // `id` is the name the drawing code passes; `fallback` is painted without asking whether the
    // icon set has it.
    std::string_view id, preferred, fallback;
};
constexpr ChromeIcon kChromeIcons[] = {
    {"ui.more", "more", "more"},
    {"ui.dockBottom", "dockBottom", "chevronDown"},
    {"ui.dockTop", "dockTop", "chevronUp"},
    {"ui.panelEnd", "panelEnd", "docPrefs"},
    {"ui.panelStart", "panelStart", "docPrefs"},
    {"tools.search", "search", "find"},
};

void paint_named_icon(ImDrawList* dl, const Rect& r, std::string_view icon_or_command, std::uint32_t colour,
                      std::uint32_t accent)
{
    // The table is searched before the command icons, so "tools.search" gets its entry here
    // although it is a command id too.
    for (const ChromeIcon& icon : kChromeIcons) {
        if (icon.id == icon_or_command) {
            paint_icon(dl, r, icon_is_drawn(icon.preferred) ? icon.preferred : icon.fallback, colour, accent);
            return;
        }
    }
    // Command ids paint their command's icon; plain names come from the icon set.
    if (!command_icon_name(icon_or_command).empty())
        paint_command_icon(dl, r, icon_or_command, colour, accent);
    else
        paint_icon(dl, r, icon_or_command, colour, accent);
}

std::size_t current_category(const AppState& state)
{
    // The ribbon tab is the one record of the current category, so the rail and the classic ribbon
    // stay on the same choice. The result is an index into workspace_categories(), 0 when no key
    // matches.
    const WorkspaceCategory& current = workspace_category(state.ribbon_tab);
    const auto all = workspace_categories();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].key == current.key)
            return i;
    }
    return 0;
}

void flip_rail(AppState& state)
{
    // The whole record is read, changed in one field and written back; building a fresh one would
    // reset the other workspace preferences.
    WorkspacePrefs prefs = workspace_prefs(state.ui);
    prefs.railExpanded = !prefs.railExpanded;
    set_workspace_prefs(state.ui, prefs);
}

void run_search(AppState& state)
{
    // A search that cannot open leaves its error among the notices instead of failing silently.
    if (auto opened = dispatch_command(state, "tools.search", json::Value::object()); !opened)
        state.notices.push_back(opened.error());
}

// The font colour a text gets from the bar: the ribbon's last one, so the two apply the same.
std::string bar_font_colour(const AppState& state)
{
    return state.last_font_colour.empty() ? std::string("auto") : state.last_font_colour;
}

// The typography group: the font family box, and in the wide bar the size box, bold, italic,
// underline and the font colour, each showing the formatting at the selection. The boxes are the
// ribbon's combo boxes, so typing searches the fonts and a size is typed whole. Returns the width
// the group takes from `offset`.
float typography_group(AppState& state, ImDrawList* dl, const ThemePalette& pal, const Edges& edges, float offset,
                       float top, float bottom, TypographyMode mode, bool mirrored, bool arabic_context)
{
    // The returned width comes from typography_strip_width, not from where the controls end. In
    // the wide mode they advance x by 352 points (172 + 56 + 3 × 28 + 40, gaps included), so a
    // control added or resized here needs the same change there, or the chips after the group
    // overlap it or leave a hole.
    const float width = typography_strip_width(mode);
    if (width <= 0)
        return 0;
    // One snapshot of the formatting serves the boxes and the toggles, so they agree within the
    // frame.
    const json::Value format = engine::formatting_state_json(state.session);
    // Controls are at most 24 points high, and lower when the strip itself is lower.
    const float middle = (top + bottom) / 2, half = std::min(bottom - top, 24.0f) / 2;
    float x = offset;
    // The next control's rectangle along the bar: the band's height, the widget centred in it.
    const auto next = [&](float w) {
        // Each call moves x on by the width and a 4 point gap, so the order of the calls is the
        // order along the bar. Call it once per control and keep the result.
        const Rect r = edges.from_start(x, x + w, middle - half, middle + half);
        x += w + 4;
        return r;
    };
    // Holds the choice until every control is drawn; running it at once would let the rest of the
    // group show a changed document beside the old snapshot. A later choice in the same frame
    // replaces an earlier one.
    std::optional<std::pair<std::string, json::Value>> command;

    {
        const Rect r = next(168);
        const bool enabled = is_command_enabled(state, "format.font");
        const std::string current = font_family_of_localised(state.font_families, font_name_text(format));
        // The fonts applied last come first, then for Arabic text the Arabic families, then those
        // covering the text's script, then the rest; each name in its own face.
        const FontPickerList& picker = font_picker_list(state, typography_text_is_arabic(state, arabic_context));
        const std::vector<std::string>& choices = picker.groups.families;
        const ComboRowPainter rows = font_row_painter(state, picker, pal, mirrored);
        ImGui::SetCursorScreenPos(im(r.min));
        ImGui::BeginDisabled(!enabled);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6);
        // The box's memory is kept in the state under its id, so it lasts from one frame to the
        // next.
        ComboMemory& memory = state.combos["nv_typo_font"];
        // Under the families, the ways to more of them: a file of the user's or the computer's own.
        const std::array<ComboAction, 2> actions{{
            {std::string(tr("Add Font…")), std::string(kAddFontEntry)},
            {std::string(tr("Load System Installed Fonts…")), std::string(kLoadSystemFontsEntry)},
        }};
        const std::optional<std::string> chosen = combo_box(
            memory, ComboSpec{"nv_typo_font", r.width(), r.height(), current, &choices, true, &rows, mirrored, actions});
        ImGui::PopStyleVar();
        ImGui::EndDisabled();
        // The tooltip has to work on a greyed box as well, which the toolkit leaves out unless
        // asked.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            show_tooltip(tr("Font"), mirrored);
        // The rows are recorded one by one under the box's id, a colon and the entry, and the box
        // itself after them.
        for (const auto& [entry, row] : memory.rows)
            state.widgets.push_back({"nv_typo_font:" + entry, row, true, false});
        state.widgets.push_back({"nv_typo_font", r, enabled, false});
        if (chosen && enabled) {
            const std::string_view typed = base::trim_whitespace(*chosen);
            // The two action entries are a command id behind one leading character; dropping that
            // character gives the command to run. They are tested before the text is taken for a
            // font name.
            if (typed == kAddFontEntry || typed == kLoadSystemFontsEntry) {
                command = {std::string(typed.substr(1)), json::Value::object()};
            } else if (!typed.empty()) {
                // Whatever was typed is turned into the family's display name first, so the
                // command does not get the raw text. Blank text never comes this far.
                const std::string name =
                    font_display_name(state.font_families, fonts::font_db(), state.interface_language, typed);
                command = {"format.font", json::Value::object({{"name", name}})};
            }
        }
    }
    if (mode == TypographyMode::Wide) {
        const Rect r = next(52);
        const bool enabled = is_command_enabled(state, "format.size");
        // The box gets only a pointer to this list, so it has to outlive the call below.
        const std::vector<std::string> sizes = font_size_choices();
        ImGui::SetCursorScreenPos(im(r.min));
        ImGui::BeginDisabled(!enabled);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6);
        ComboMemory& memory = state.combos["nv_typo_size"];
        const std::optional<std::string> chosen =
            combo_box(memory, ComboSpec{"nv_typo_size", r.width(), r.height(), font_size_text(format), &sizes, false, nullptr, mirrored});
        ImGui::PopStyleVar();
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            show_tooltip(tr("Font Size"), mirrored);
        for (const auto& [entry, row] : memory.rows)
            state.widgets.push_back({"nv_typo_size:" + entry, row, true, false});
        state.widgets.push_back({"nv_typo_size", r, enabled, false});
        // What is not a number changes nothing.
        if (chosen && enabled) {
            if (auto size = font_size_param(*chosen))
                command = {"format.size", json::Value::object({{"size", std::move(*size)}})};
        }

        struct Toggle {
            // `key` names the flag in the formatting state. An empty key marks the colour button,
            // which has no checked state and draws a swatch and an arrow.
            std::string_view id, command, key;
            float width;
        };
        static constexpr Toggle kToggles[] = {{"nv_typo_bold", "format.bold", "bold", 24},
                                              {"nv_typo_italic", "format.italic", "italic", 24},
                                              {"nv_typo_underline", "format.underline", "underline", 24},
                                              {"nv_typo_colour", "format.color", "", 36}};
        for (const Toggle& t : kToggles) {
            const Rect b = next(t.width);
            const json::Value* flag = t.key.empty() ? nullptr : format.get(t.key);
            // A flag that is missing or not a boolean shows the button as unchecked.
            const bool checked = flag && flag->is_bool() && flag->boolean();
            const bool on = is_command_enabled(state, t.command);
            const std::string id(t.id);
            const Pressed p = press_area(id, b);
            // Checked wins over hovered, so a toggle that is on keeps its tint under the pointer;
            // a disabled one does not react to it.
            const ImU32 fill = checked ? pal.accent_tint : p.hovered && on ? pal.hover_fill : pal.bg_alt;
            dl->AddRectFilled(im(b.min), im(b.max), fill, 5);
            dl->AddRect(im(b.min), im(b.max), pal.border, 5);
            const bool colour = t.key.empty();
            // The colour button: its icon over the swatch of the colour it applies at the start,
            // and an arrow at the end that tells it from the toggles.
            const Edges inside{b, mirrored};
            // The icon sits in the top part of the colour button to leave room for the swatch,
            // which begins 5 points above the lower edge.
            const Rect icon = colour ? inside.from_start(4, 20, b.min.y + 2, b.min.y + 18) : centred_square(b, 16);
            paint_named_icon(dl, icon, t.command, on ? pal.control_text : pal.text_faint, pal.accent);
            if (colour) {
                const std::optional<doc::Rgb> rgb = doc::parse_color(bar_font_colour(state));
                const Rect swatch = inside.from_start(4, 20, b.max.y - 5, b.max.y - 2);
                // A remembered colour that does not parse is shown as black.
                dl->AddRectFilled(im(swatch.min), im(swatch.max),
                                  rgb ? IM_COL32(rgb->r, rgb->g, rgb->b, 255) : IM_COL32(0, 0, 0, 255));
                const Rect arrow = inside.from_start(24, 32, middle - 2, middle + 2);
                dl->AddTriangleFilled(ImVec2(arrow.min.x, arrow.min.y), ImVec2(arrow.max.x, arrow.min.y),
                                      ImVec2((arrow.min.x + arrow.max.x) / 2, arrow.max.y), pal.control_text);
            }
            if (p.hovered)
                show_tooltip(command_label(state, t.command), mirrored);
            state.widgets.push_back({id, b, on, checked});
            // The invisible button accepts clicks on a disabled command too, so `on` has to be
            // tested here. The colour button sends the colour its swatch stands for; the toggles
            // send no parameters.
            if (p.clicked && on)
                command = {std::string(t.command), colour ? json::Value::object({{"color", bar_font_colour(state)}})
                                                          : json::Value::object()};
        }
    }
    if (command) {
        // Goes through the ribbon's own path, so a command acts the same from either place.
        run_ribbon_command(state, command->first, command->second);
        // Typing goes on in the document.
        state.canvas_focus_request = true;
    }
    return width;
}

}

WorkspaceRegions workspace_frame_regions(const AppState& state, const Rect& area)
{
    // The switches gather what the layout depends on, from the stored preferences, the open pane
    // and the interface language.
    const WorkspacePrefs prefs = workspace_prefs(state.ui);
    WorkspaceSwitches switches;
    switches.rail_expanded = prefs.railExpanded;
    switches.options_at_bottom = prefs.optionsDock == OptionsDock::Bottom;
    switches.properties_open = properties_pane_open(state);
    switches.right_to_left = state.interface_language == "ar";
    // The title strip and the status bar are drawn on their own across the window, so the area
    // lies between them: the regions are those of the area with the two added, moved so that
    // they stand just outside it.
    const WorkspaceRegions regions = workspace_regions(
        area.width(), std::max(area.height(), 0.0f) + kWorkspaceTitleHeight + kWorkspaceStatusHeight, switches);
    // The computed layout begins with the title strip at y = 0. Moving it up by the title's height
    // puts that strip just above area.min.y and the first region below it exactly on the area's
    // top edge.
    return workspace_regions_translate(regions, Point2{area.min.x, area.min.y - kWorkspaceTitleHeight});
}

// Reads the direction off the rectangles, so the drawing follows the layout it was given even when
// the language says otherwise. The language decides only when neither the rail nor the pane gives
// a clear side.
bool workspace_mirrored(const WorkspaceRegions& regions, bool arabic)
{
    constexpr float kTolerance = 0.5f;
    const Rect& whole = regions.whole;
    // A rail as wide as the window, or the bottom bar of a narrow one, touches both sides and
    // tells nothing. A rail from 0 to 56 in a window from 0 to 1000 touches only the left, so the
    // layout is not mirrored.
    if (!regions.narrow && regions.rail.width() < whole.width() - 1) {
        const bool at_right = std::abs(regions.rail.max.x - whole.max.x) <= kTolerance;
        const bool at_left = std::abs(regions.rail.min.x - whole.min.x) <= kTolerance;
        return at_right && !at_left;
    }
    // The pane stands at the end side, opposite the rail, so here the left edge means mirrored.
    if (regions.properties) {
        const bool at_left = std::abs(regions.properties->min.x - whole.min.x) <= kTolerance;
        const bool at_right = std::abs(regions.properties->max.x - whole.max.x) <= kTolerance;
        return at_left && !at_right;
    }
    return arabic;
}

OptionsBarContext options_bar_context(const AppState& state)
{
    // The outline or equation case leaves the switch and shares the Object context with any value
    // not listed.
    switch (properties_context(state.session)) {
    case PropertiesContext::Doc:
        return OptionsBarContext::Document;
    case PropertiesContext::Para:
        return OptionsBarContext::Text;
    case PropertiesContext::ArabicPara:
        return OptionsBarContext::ArabicText;
    case PropertiesContext::InTable:
        return OptionsBarContext::Table;
    case PropertiesContext::Picture:
        return OptionsBarContext::Pictures;
    case PropertiesContext::Shape:
        return OptionsBarContext::Shapes;
    case PropertiesContext::OutlineOrEquation:
        break;
    }
    return OptionsBarContext::Object;
}

bool options_bar_needs_classic_chip(const AppState& state, OptionsBarContext context)
{
    // The Object context always offers the way back to the classic ribbon; the others do so only
    // while the selection brings up the Header & Footer tab there.
    if (context == OptionsBarContext::Object)
        return true;
    const std::vector<std::string_view> tabs = contextual_tab_names(state.session);
    return std::ranges::find(tabs, std::string_view("Header & Footer")) != tabs.end();
}

void remember_workspace_font(AppState& state, std::string_view id, const json::Value& params)
{
    // Other commands leave before the preferences are even read, so this can be called for every
    // command that runs.
    if (id != "format.font" && id != "format.set")
        return;
    TypographyPrefs prefs = typography_prefs(state.ui);
    // The copy lets the preferences be written only when the list really changed; applying the
    // font already at the front again need not touch them.
    const std::vector<std::string> before = prefs.recentFonts;
    remember_applied_font(prefs.recentFonts, id, params);
    if (prefs.recentFonts != before)
        set_typography_prefs(state.ui, prefs);
}

void draw_workspace_options_bar(AppState& state, const WorkspaceRegions& regions)
{
    const Rect bar = regions.options;
    // An empty region means the bar has no place in this layout, and no window is begun for it.
    if (bar.height() <= 0 || bar.width() <= 0)
        return;
    const ThemePalette pal = current_palette(state);
    const bool mirrored = workspace_mirrored(regions, state.interface_language == "ar");
    const float width = bar.width();
    const bool at_bottom = workspace_prefs(state.ui).optionsDock == OptionsDock::Bottom;
    const OptionsBarContext context = options_bar_context(state);
    const bool classic_needed = options_bar_needs_classic_chip(state, context);
    // Filled by the chips and the popup and run at the very end; a later click in the frame
    // replaces an earlier one.
    std::optional<std::pair<std::string, json::Value>> command;
    Band band("nv_ws_options", bar);
    if (!band.open())
        return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Edges edges{bar, mirrored};
    dl->AddRectFilled(im(bar.min), im(bar.max), pal.faint_bg);
    // Leaves 7 points above and below the controls. In a bar 10 points high both values become 7,
    // so bottom never lies above top.
    const float top = std::min(bar.min.y + 7, bar.max.y), bottom = std::max(bar.max.y - 7, top);
    std::vector<std::pair<Rect, std::string_view>> icons;  // painted last, as the shapes come first

    // The badge: what the selection is, with its accent stripe.
    float offset = 8;
    // The badge needs 88 points after the 8 point margin. Without it the next control starts at 8,
    // with it at 104.
    if (width - 8 >= 96) {
        const Rect badge = edges.from_start(8, 96, top, bottom);
        dl->AddRectFilled(im(badge.min), im(badge.max), pal.bg_alt, 6);
        dl->AddRect(im(badge.min), im(badge.max), pal.border, 6);
        // Indexed by the value of OptionsBarContext, so the accents must stand in the order of its
        // enumerators. A context added there needs an entry here, or the index runs past the
        // array.
        static constexpr Accent kAccents[] = {Accent::Cyan, Accent::Amber, Accent::Mint, Accent::Coral,
                                              Accent::Coral, Accent::Coral, Accent::Lime};
        const ThemePalette tint = theme_palette(false, kAccents[static_cast<std::size_t>(context)], pal.dark);
        const Rect stripe = edges.from_start(8, 12, top + 4, std::max(bottom - 4, top + 4));
        dl->AddRectFilled(im(stripe.min), im(stripe.max), pal.dark ? tint.accent : tint.accent_strong, 2);
        fitted_label(dl, edges.from_start(16, 92, top, bottom), 11.5f, pal.text, tr(options_bar_label(context)), mirrored);
        // A label, not a control: Tab passes it by.
        state.widgets.push_back({"nv_ws_opt_badge", badge, false, false});
        offset = 104;
    }

    // Back to the classic ribbon, on the tab the selection has there.
    if (classic_needed && offset + 152 <= width - 76) {
        // Drawn only if its 152 points still leave 76 free at the end for the dock and pane
        // buttons.
        const Rect chip = edges.from_start(offset, offset + 152, top, bottom);
        const Pressed p = press_area("nv_ws_opt_classic_chip", chip);
        dl->AddRectFilled(im(chip.min), im(chip.max), p.hovered ? pal.hover_fill : pal.accent_tint_alt, 6);
        dl->AddRect(im(chip.min), im(chip.max), pal.accent, 6);
        fitted_label(dl, edges.from_start(offset + 8, offset + 144, top, bottom), 11.5f, pal.accent_strong,
                     tr("Open in Classic tools"), mirrored);
        tooltip(p, tr_noop("Open in Classic tools"), mirrored);
        state.widgets.push_back({"nv_ws_opt_classic_chip", chip, true, false});
        if (p.clicked) {
            const std::vector<std::string_view> tabs = contextual_tab_names(state.session);
            // Copied into a string of its own before any command runs, so the switch of layout
            // cannot change which tab is opened. Without a contextual tab it is Home.
            const std::string tab = tabs.empty() ? std::string("Home") : std::string(tabs.front());
            // The window's layout is the one "ui.layout" keeps, which the next frame draws.
            (void)dispatch_command(state, "ui.layout", json::Value::object({{"value", "classic"}}));
            (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", tab}}));
        }
        offset += 158;
    }

    // The group returns 0 when its mode has no strip, and the command chips then start right here.
    offset += typography_group(state, dl, pal, edges, offset, top, bottom, typography_mode(context, width), mirrored,
                               context == OptionsBarContext::ArabicText);

    // The chips of the commands that fit; the rest behind "More tools".
    const std::vector<std::string_view> commands = options_bar_commands(context, width);
    // The classic chip takes room along the bar, so the count of chips that fit has to know about
    // it.
    const OptionsBarFit fit = options_bar_fit(context, width, classic_needed);
    // `visible` is a count by estimate; the smaller of the two sizes keeps the index inside the
    // list, and the test below checks the real position against the 72 points kept for the end
    // buttons.
    for (std::size_t i = 0; i < std::min(fit.visible, commands.size()); ++i) {
        if (offset + 84 > width - 72)
            break;
        const std::string_view id = commands[i];
        const Rect chip = edges.from_start(offset, offset + 84, top, bottom);
        const bool enabled = is_command_enabled(state, id);
        const std::string widget = "nv_ws_opt_cmd:" + std::string(id);
        // Makes the chip a different toolkit item in each context, so a press begun on a command
        // in one context does not carry over to the same command in another. The id recorded in
        // state.widgets stays the same.
        ImGui::PushID(static_cast<int>(context));
        const Pressed p = press_area(widget, chip);
        ImGui::PopID();
        // Disabled comes first, so a greyed chip shows neither the press nor the hover.
        const ImU32 fill = !enabled ? pal.panel_fill : p.held ? pal.accent_tint : p.hovered ? pal.hover_fill : pal.bg_alt;
        dl->AddRectFilled(im(chip.min), im(chip.max), fill, 6);
        dl->AddRect(im(chip.min), im(chip.max), pal.border, 6);
        const std::string label = command_label(state, id);
        const Rect icon = edges.from_start(offset + 6, offset + 22, (bar.min.y + bar.max.y) / 2 - 8, (bar.min.y + bar.max.y) / 2 + 8);
        icons.push_back({icon, id});
        fitted_label(dl, edges.from_start(offset + 25, offset + 80, top, bottom), 11, enabled ? pal.text : pal.text_faint,
                     label, mirrored);
        if (p.hovered)
            show_tooltip(label, mirrored);
        state.widgets.push_back({widget, chip, enabled, false});
        // The button itself is not disabled, so the click must be checked against the command's
        // state.
        if (p.clicked && enabled)
            command = {std::string(id), workspace_command_params(id)};
        // The chip's 84 points and a gap of 4.
        offset += 88;
    }
    if (fit.visible < commands.size() && offset + 34 <= width - 68) {
        const Rect more = edges.from_start(offset, offset + 34, top, bottom);
        // The toolkit builds a popup's id from its name and the id stack, so asking, opening and
        // beginning must all stay inside this one PushID. A popup opened in one context is
        // therefore not found in another.
        ImGui::PushID(static_cast<int>(context));
        const Pressed p = press_area("nv_ws_opt_more", more);
        dl->AddRectFilled(im(more.min), im(more.max), p.hovered ? pal.hover_fill : pal.bg_alt, 6);
        dl->AddRect(im(more.min), im(more.max), pal.border, 6);
        icons.push_back({centred_square(more, 16), "ui.more"});
        tooltip(p, tr_noop("More tools"), mirrored);
        state.widgets.push_back({"nv_ws_opt_more", more, true, false});
        // A click outside the open popup, this button's included, closes it.
        if (p.clicked && !ImGui::IsPopupOpen(kMorePopup.data()))
            ImGui::OpenPopup(kMorePopup.data());
        // The popup opens under the button, or above it when the bar is docked at the bottom.
        ImGui::SetNextWindowPos(ImVec2(mirrored ? more.max.x : more.min.x, at_bottom ? more.min.y - 2 : more.max.y + 2),
                                ImGuiCond_Appearing, ImVec2(mirrored ? 1.0f : 0.0f, at_bottom ? 1.0f : 0.0f));
        if (ImGui::BeginPopup(kMorePopup.data())) {
            // Goes on at the index where the count of visible chips ends.
            for (std::size_t i = fit.visible; i < commands.size(); ++i) {
                const std::string_view id = commands[i];
                const bool enabled = is_command_enabled(state, id);
                const std::string label = command_label(state, id);
                note_drawn_text(label);
                // After "###" the toolkit takes the id from the command alone, so the item keeps
                // its identity when its label changes with the language.
                const std::string item = widget_label(label, mirrored) + "###" + std::string(id);
                if (ImGui::MenuItem(item.c_str(), nullptr, false, enabled))
                    command = {std::string(id), workspace_command_params(id)};
                // The menu places its items itself, so their rectangles are known only after each
                // is submitted.
                const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                state.widgets.push_back({"nv_ws_opt_more_item:" + std::string(id), Rect{{a.x, a.y}, {b.x, b.y}}, enabled, false});
            }
            // Belongs to a BeginPopup that returned true and must stay inside the branch.
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }

    // The far end: dock the bar at the other edge, show or hide the properties pane.
    if (width >= 84) {
        // The two end buttons are 28 points wide with 4 between them: in a bar 800 wide they cover
        // 732 to 760 and 764 to 792. The earlier controls stop short of the first one, so changing
        // these offsets means changing those limits.
        const Rect dock = edges.before_end(68, 40, top, bottom);
        const Pressed dp = press_area("nv_ws_opt_dock_toggle", dock);
        dl->AddRectFilled(im(dock.min), im(dock.max), dp.hovered ? pal.hover_fill : pal.bg_alt, 6);
        dl->AddRect(im(dock.min), im(dock.max), pal.border, 6);
        icons.push_back({centred_square(dock, 16), at_bottom ? "ui.dockTop" : "ui.dockBottom"});
        tooltip(dp, at_bottom ? tr_noop("Dock options bar at top") : tr_noop("Dock options bar at bottom"), mirrored);
        // The last value is the checked state: the toggle counts as on while the bar is at the
        // bottom.
        state.widgets.push_back({"nv_ws_opt_dock_toggle", dock, true, at_bottom});
        if (dp.clicked) {
            // The new edge is only stored here; the regions for this frame are already fixed, so
            // the bar moves when they are next computed.
            WorkspacePrefs prefs = workspace_prefs(state.ui);
            prefs.optionsDock = at_bottom ? OptionsDock::Top : OptionsDock::Bottom;
            set_workspace_prefs(state.ui, prefs);
        }
        // Read once before the click is handled, so the command and the stored preference below
        // both get the opposite of the same value.
        const bool props = properties_pane_open(state);
        const Rect pr = edges.before_end(36, 8, top, bottom);
        const Pressed pp = press_area("nv_ws_opt_props_toggle", pr);
        dl->AddRectFilled(im(pr.min), im(pr.max), props ? pal.accent_tint_alt : pp.hovered ? pal.hover_fill : pal.bg_alt, 6);
        dl->AddRect(im(pr.min), im(pr.max), pal.border, 6);
        icons.push_back({centred_square(pr, 16), "ui.panelEnd"});
        tooltip(pp, props ? tr_noop("Hide properties panel") : tr_noop("Show properties panel"), mirrored);
        state.widgets.push_back({"nv_ws_opt_props_toggle", pr, true, props});
        if (pp.clicked) {
            (void)dispatch_command(state, "ui.propertiesPane", json::Value::object({{"value", !props}}));
            // The command changes the pane itself, and this records the choice in the workspace
            // preferences as well.
            WorkspacePrefs prefs = workspace_prefs(state.ui);
            prefs.propsOpen = !props;
            set_workspace_prefs(state.ui, prefs);
        }
    }

    // The line that parts the bar from the document.
    const float line_y = at_bottom ? bar.min.y + 0.5f : bar.max.y - 0.5f;
    dl->AddLine(ImVec2(bar.min.x, line_y), ImVec2(bar.max.x, line_y), pal.border, 1);
    for (const auto& [rect, name] : icons) {
        // Among the names gathered here, those with a dot that do not begin with "ui." are command
        // ids and are greyed when their command cannot run. "ui.more" and the other buttons of the
        // bar itself stay in the normal colour.
        const bool greyed = name.find('.') != std::string_view::npos && name.starts_with("ui.") == false &&
                            !is_command_enabled(state, name);
        paint_named_icon(dl, rect, name, greyed ? pal.text_faint : pal.control_text, pal.accent);
    }
    // Runs after the last widget is drawn, since a command may change the selection on which the
    // context and the chips depend.
    if (command)
        run_ribbon_command(state, command->first, command->second);
}

void draw_workspace_properties(AppState& state, const WorkspaceRegions& regions)
{
    // Stored before the early return, so a layout without the pane clears the region of the frame
    // before. properties_pane_beside_page relies on that.
    state.chrome.properties_region = regions.properties;
    if (!regions.properties)
        return;
    const Rect pane = *regions.properties;
    const ThemePalette pal = current_palette(state);
    ImGui::SetNextWindowPos(im(pane.min));
    ImGui::SetNextWindowSize(ImVec2(pane.width(), pane.height()));
    // Three style values and one colour are pushed for this window and popped after End, whether
    // or not Begin let it draw.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPanePadding, kPanePadding));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, pal.panel_fill);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
                                        ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin("nv_ws_props", nullptr, kFlags)) {
        // The edge toward the page, on whichever side of it the pane stands.
        const bool at_left = pane.min.x <= regions.whole.min.x + 0.5f;
        const float x = at_left ? pane.max.x - 0.5f : pane.min.x + 0.5f;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The window's own clip rectangle can leave out the padding, where this line lies. Passing
        // false replaces the clip with the whole pane instead of intersecting the two.
        ImGui::PushClipRect(im(pane.min), im(pane.max), false);
        dl->AddLine(ImVec2(x, pane.min.y), ImVec2(x, pane.max.y), pal.border_strong);
        ImGui::PopClipRect();
        // Recorded as the side panes record theirs; the pane is a container, not a stop for Tab.
        state.widgets.push_back({"pane:properties_pane", pane, false, false});
        // Lives to the end of the block, so it spans the drawing of the pane's content; an unnamed
        // temporary would end before it.
        const AccessContainerScope described(state.widget_access, "pane:properties_pane", ContainerRole::Panel, "", pane);
        properties_pane(state);
    }
    // Stands outside the branch because the toolkit wants End after every Begin.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

// True when the pane is open but the regions last drawn held no place for it. The answer depends
// on draw_workspace_properties having stored the current region.
bool properties_pane_beside_page(const AppState& state)
{
    return properties_pane_open(state) && !state.chrome.properties_region;
}

void draw_workspace_rail(AppState& state, const WorkspaceRegions& regions)
{
    const Rect rail = regions.rail;
    if (rail.height() <= 0 || rail.width() <= 0)
        return;
    const ThemePalette pal = current_palette(state);
    const bool mirrored = workspace_mirrored(regions, state.interface_language == "ar");
    const bool expanded = workspace_prefs(state.ui).railExpanded;
    // An index into the same list as `categories`, which the item lists use to mark the selected
    // entry.
    const std::size_t current = current_category(state);
    const std::span<const WorkspaceCategory> categories = workspace_categories();
    const bool bar = regions.narrow;
    // The rail and the bottom bar are two windows with different names, so the toolkit does not
    // carry the state of one over to the other.
    Band band(bar ? "nv_ws_rail_bar" : "nv_ws_rail", rail);
    if (!band.open())
        return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(im(rail.min), im(rail.max), pal.chrome_bg);
    const Edges edges{rail, mirrored};
    struct Icon {
        Rect rect;
        std::string_view name;
        ImU32 colour;
    };
    std::vector<Icon> icons;
    // The loop only notes what was clicked. The actions wait until everything is drawn, because
    // they change the tab and the preferences that the items were laid out from.
    std::optional<std::size_t> chosen_category;
    std::optional<std::string_view> chosen_tool;
    bool toggle = false, search = false;
    // Gives the same button a different recorded id in the bottom bar and in the rail.
    const std::string_view prefix = bar ? "nv_ws_bottom_" : "nv_ws_rail_";

    // Positions and order come entirely from these two functions; the loop below paints and tests
    // what it is given.
    const std::vector<RailItem> items = bar ? bottom_bar_items(rail, mirrored, current)
                                            : rail_items(rail, expanded, mirrored, current);
    for (const RailItem& item : items) {
        const Rect& r = item.rect;
        switch (item.kind) {
        case RailItemKind::Divider:
            dl->AddLine(ImVec2(r.min.x, r.min.y + 0.5f), ImVec2(r.max.x, r.min.y + 0.5f), pal.chrome_active, 1);
            break;
        case RailItemKind::Toggle:
        case RailItemKind::Search: {
            const bool is_toggle = item.kind == RailItemKind::Toggle;
            const std::string id = std::string(prefix) + (is_toggle ? "toggle" : "search");
            const Pressed p = press_area(id, r);
            // In the rail the search keeps a filled box even at rest, so it reads as a field; the
            // toggle, and both in the bottom bar, get a fill only under the pointer.
            if (!bar && !is_toggle)
                dl->AddRectFilled(im(r.min), im(r.max), p.hovered ? pal.chrome_hover : pal.chrome_bg_deep, 6);
            else if (p.hovered)
                dl->AddRectFilled(im(r.min), im(r.max), pal.chrome_hover, 6);
            const std::string_view icon = is_toggle ? "ui.panelStart" : "tools.search";
            if (bar) {
                icons.push_back({centred_square(r, 18), icon, pal.chrome_text});
            } else {
                // The toggle's icon is placed from the top of the rail, the search icon from its
                // own item.
                const float icon_top = is_toggle ? rail.min.y + 13 : r.min.y + 7;
                icons.push_back({edges.from_start(14, 34, icon_top, icon_top + 20), icon, pal.chrome_text});
                if (expanded) {
                    const Rect label = edges.from_start(40, rail.width() - 10, r.min.y, r.max.y);
                    fitted_label(dl, label, is_toggle ? 12.5f : 12, pal.chrome_text,
                                 tr(is_toggle ? tr_noop("Tools") : tr_noop("Search")), mirrored);
                }
            }
            tooltip(p, is_toggle ? tr_noop("Toggle tool rail") : tr_noop("Search"), mirrored);
            // Only the toggle can be checked, and it is while the rail is expanded.
            state.widgets.push_back({id, r, true, is_toggle && expanded});
            // The conditional yields one of the two flags itself, so the assignment sets the one
            // that belongs to this item.
            if (p.clicked)
                (is_toggle ? toggle : search) = true;
            break;
        }
        case RailItemKind::Category: {
            // The items carry indices, not pointers, and they are valid only for this list of
            // categories.
            const WorkspaceCategory& c = categories[item.category];
            const ImU32 colour = opaque(c.colour);
            const std::string id = std::string(prefix) + "cat:" + std::string(c.key);
            const Pressed p = press_area(id, r);
            if (item.selected)
                dl->AddRectFilled(im(r.min), im(r.max), pal.chrome_active, 6);
            else if (p.hovered)
                dl->AddRectFilled(im(r.min), im(r.max), pal.chrome_hover, 6);
            const std::string label = std::string(tr(c.label));
            if (bar) {
                if (item.selected) {
                    // In the bottom bar a strip along the top marks the selected category; the
                    // rail uses a stripe at the start edge and a filled tile.
                    const Rect top_bar{{r.min.x + 4, r.min.y}, {r.max.x - 4, r.min.y + 3}};
                    dl->AddRectFilled(im(top_bar.min), im(top_bar.max), colour, 1);
                }
                const float cx = (r.min.x + r.max.x) / 2;
                icons.push_back({Rect{{cx - 8, r.min.y + 7}, {cx + 8, r.min.y + 23}}, c.icon, colour});
                if (r.width() > 4) {
                    note_drawn_text(label);
                    // The label is measured to centre it under the icon; unlike the labels in the
                    // rail it is not cut to the item's width.
                    const ChromeTextSize extent = chrome_text_size(10, label, mirrored);
                    chrome_text(dl, 10, ImVec2(cx - extent.width / 2, r.max.y - 7.5f - extent.height / 2), pal.chrome_text,
                                label, mirrored);
                }
            } else {
                if (item.selected) {
                    const Rect stripe = edges.from_start(6, 9, r.min.y + 4, r.max.y - 4);
                    dl->AddRectFilled(im(stripe.min), im(stripe.max), colour, 2);
                }
                const Rect tile = edges.from_start(15, 35, r.min.y + 7, r.min.y + 27);
                // Selecting a category swaps the colours: the tile takes the category's colour and
                // the icon the background's. The icon lies 3 points inside the 20 point tile.
                dl->AddRectFilled(im(tile.min), im(tile.max), item.selected ? colour : pal.chrome_bg_deep, 4);
                icons.push_back({edges.from_start(18, 32, r.min.y + 10, r.min.y + 24), c.icon,
                                 item.selected ? pal.chrome_bg : colour});
                if (expanded)
                    fitted_label(dl, edges.from_start(42, rail.width() - 10, r.min.y, r.max.y), 12.5f, pal.chrome_text,
                                 label, mirrored);
            }
            tooltip(p, c.label, mirrored);
            state.widgets.push_back({id, r, true, item.selected});
            if (p.clicked)
                chosen_category = item.category;
            break;
        }
        case RailItemKind::Tool: {
            const WorkspaceCategory& c = categories[item.category];
            const RailTool& tool = c.tools[item.tool];
            // The category is part of the id, so one command listed under two categories still
            // gives two distinct buttons.
            const std::string id = "nv_ws_rail_sub:" + std::string(c.key) + ":" + std::string(tool.command);
            const Pressed p = press_area(id, r);
            if (p.hovered)
                dl->AddRectFilled(im(r.min), im(r.max), pal.chrome_hover, 5);
            // The tool's command id serves as the icon name, and paint_named_icon finds the
            // drawing for it.
            icons.push_back({edges.from_start(24, 40, r.min.y + 5, r.min.y + 21), tool.command, opaque(c.colour)});
            fitted_label(dl, edges.from_start(46, rail.width() - 10, r.min.y, r.max.y), 11.5f, pal.chrome_text,
                         tr(tool.label), mirrored);
            tooltip(p, tool.label, mirrored);
            state.widgets.push_back({id, r, true, false});
            if (p.clicked)
                chosen_tool = tool.command;
            break;
        }
        }
    }
    // Painted after the loop so that no fill of an item can cover an icon. Each icon carries its
    // own colour, since a category's tools share that category's colour.
    for (const Icon& icon : icons)
        paint_named_icon(dl, icon.rect, icon.name, icon.colour, pal.accent);

    // The rail keeps its present width for this frame, as `expanded` and the regions were read
    // before; the new width shows once they are computed again.
    if (toggle)
        flip_rail(state);
    if (search)
        run_search(state);
    // The English label names the ribbon tab, so the classic ribbon opens on the same one.
    if (chosen_category)
        state.ribbon_tab = std::string(categories[*chosen_category].label);
    // A tool whose command cannot run now does nothing; the rail does not grey its tools.
    if (chosen_tool && is_command_enabled(state, *chosen_tool))
        run_ribbon_command(state, *chosen_tool, rail_tool_params(*chosen_tool));
}

}
