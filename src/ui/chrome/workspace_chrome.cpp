#include "ui/chrome/workspace_chrome.h"

#include "engine/cmd/file/agents.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/workspace_rail.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/properties_pane.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_records.h"
#include "ui/theme/appearance.h"
#include "ui/theme/command_icons.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

constexpr ImGuiWindowFlags kBandFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground |
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

constexpr std::string_view kMorePopup = "nv_ws_opt_more_popup";

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

ImU32 opaque(std::uint32_t rgb)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

// A band window of its own over the rectangle, so that the toolkit's hover and clicks stay inside it.
class Band {
public:
    Band(const char* name, const Rect& r)
    {
        ImGui::SetNextWindowPos(im(r.min));
        ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        m_open = ImGui::Begin(name, nullptr, kBandFlags);
    }
    ~Band()
    {
        ImGui::End();
        ImGui::PopStyleVar(2);
    }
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

Pressed press_area(const std::string& id, const Rect& r)
{
    ImGui::SetCursorScreenPos(im(r.min));
    Pressed p;
    p.clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    p.hovered = ImGui::IsItemHovered();
    p.held = ImGui::IsItemActive();
    return p;
}

void tooltip(const Pressed& p, std::string_view english, bool rtl)
{
    if (p.hovered)
        ImGui::SetTooltip("%s", widget_label(tr(english), rtl).c_str());
}

// A label in one line inside `box`, start-aligned (end-aligned when mirrored), cut with "…" when it
// is wider than the box.
void fitted_label(ImDrawList* dl, const Rect& box, float size, ImU32 colour, std::string_view text, bool mirrored)
{
    if (box.width() <= 0 || text.empty())
        return;
    std::string shown(text);
    ChromeTextSize extent = chrome_text_size(size, shown, mirrored);
    while (extent.width > box.width() && !shown.empty()) {
        // Cut whole characters: back over continuation bytes to the start of the last one.
        std::size_t cut = shown.size();
        if (shown.ends_with("\u2026"))
            cut -= std::string_view("\u2026").size();
        if (cut == 0) {
            shown.clear();
            break;
        }
        do {
            --cut;
        } while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80);
        shown = shown.substr(0, cut) + "\u2026";
        extent = chrome_text_size(size, shown, mirrored);
        if (cut == 0)
            break;
    }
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
        if (!mirrored)
            return Rect{{area.min.x + a, top}, {area.min.x + b, bottom}};
        return Rect{{area.max.x - b, top}, {area.max.x - a, bottom}};
    }
    // From `a` to `b` points before the end edge (a > b).
    Rect before_end(float a, float b, float top, float bottom) const
    {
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
    WorkspacePrefs prefs = workspace_prefs(state.ui);
    prefs.railExpanded = !prefs.railExpanded;
    set_workspace_prefs(state.ui, prefs);
}

void run_search(AppState& state)
{
    if (auto opened = dispatch_command(state, "tools.search", json::Value::object()); !opened)
        state.notices.push_back(opened.error());
}

// The typography strip: the font and size boxes (they open the Font dialog), and in the wide bar
// bold, italic, underline and the font colour as toggles. Returns the width it took.
float typography_strip(AppState& state, ImDrawList* dl, const ThemePalette& pal, const Edges& edges, float offset,
                       float top, float bottom, TypographyMode mode, bool mirrored)
{
    const float width = typography_strip_width(mode);
    if (width <= 0)
        return 0;
    const json::Value format = engine::formatting_state_json(state.session);
    const std::string font = font_name_text(format), size = font_size_text(format);
    struct Box {
        std::string id;
        float from, to;
        std::string text;
        std::string_view hover;
    };
    const float font_width = mode == TypographyMode::Wide ? 150 : 112;
    const Box boxes[] = {{"nv_ws_opt_font", offset, offset + font_width, font, tr_noop("Font")},
                         {"nv_ws_opt_size", offset + font_width + 4, offset + font_width + 56, size, tr_noop("Font Size")}};
    for (const Box& box : boxes) {
        const Rect r = edges.from_start(box.from, box.to, top, bottom);
        const Pressed p = press_area(box.id, r);
        dl->AddRectFilled(im(r.min), im(r.max), p.hovered ? pal.hover_fill : pal.input_fill, 6);
        dl->AddRect(im(r.min), im(r.max), pal.input_border, 6);
        fitted_label(dl, Rect{{r.min.x + 8, r.min.y}, {r.max.x - 8, r.max.y}}, 11.5f, pal.text, box.text, mirrored);
        tooltip(p, box.hover, mirrored);
        state.widgets.push_back({box.id, r, true, false});
        if (p.clicked)
            run_ribbon_command(state, "format.fontDialog", json::Value::object());
    }
    if (mode != TypographyMode::Wide)
        return width;
    struct Toggle {
        std::string_view command;
        std::string_view flag;
    };
    static constexpr Toggle kToggles[] = {{"format.bold", "format.bold"},
                                          {"format.italic", "format.italic"},
                                          {"format.underline", "format.underline"},
                                          {"format.color", ""}};
    float x = offset + font_width + 62;
    for (const Toggle& t : kToggles) {
        const Rect r = edges.from_start(x, x + 32, top, bottom);
        const bool checked = !t.flag.empty() && state_flag(state, t.flag);
        const std::string id = "nv_ws_opt_type:" + std::string(t.command);
        const Pressed p = press_area(id, r);
        const ImU32 fill = checked ? pal.accent_tint : p.hovered ? pal.hover_fill : pal.bg_alt;
        dl->AddRectFilled(im(r.min), im(r.max), fill, 6);
        dl->AddRect(im(r.min), im(r.max), pal.border, 6);
        paint_named_icon(dl, centred_square(r, 16), t.command, pal.control_text, pal.accent);
        if (p.hovered)
            ImGui::SetTooltip("%s", widget_label(command_label(state, t.command), mirrored).c_str());
        state.widgets.push_back({id, r, true, checked});
        if (p.clicked)
            run_ribbon_command(state, t.command, workspace_command_params(t.command));
        x += 36;
    }
    return width;
}

}

WorkspaceRegions workspace_frame_regions(const AppState& state, const Rect& area)
{
    const WorkspacePrefs prefs = workspace_prefs(state.ui);
    WorkspaceSwitches switches;
    switches.rail_expanded = prefs.railExpanded;
    switches.options_at_bottom = prefs.optionsDock == OptionsDock::Bottom;
    switches.properties_open = false;
    switches.right_to_left = state.interface_language == "ar";
    // The title strip and the status bar are drawn on their own across the window, so the area
    // lies between them: the regions are those of the area with the two added, moved so that
    // they stand just outside it.
    const WorkspaceRegions regions = workspace_regions(
        area.width(), std::max(area.height(), 0.0f) + kWorkspaceTitleHeight + kWorkspaceStatusHeight, switches);
    return workspace_regions_translate(regions, Point2{area.min.x, area.min.y - kWorkspaceTitleHeight});
}

bool workspace_mirrored(const WorkspaceRegions& regions, bool arabic)
{
    constexpr float kTolerance = 0.5f;
    const Rect& whole = regions.whole;
    if (!regions.narrow && regions.rail.width() < whole.width() - 1) {
        const bool at_right = std::abs(regions.rail.max.x - whole.max.x) <= kTolerance;
        const bool at_left = std::abs(regions.rail.min.x - whole.min.x) <= kTolerance;
        return at_right && !at_left;
    }
    if (regions.properties) {
        const bool at_left = std::abs(regions.properties->min.x - whole.min.x) <= kTolerance;
        const bool at_right = std::abs(regions.properties->max.x - whole.max.x) <= kTolerance;
        return at_left && !at_right;
    }
    return arabic;
}

OptionsBarContext options_bar_context(const AppState& state)
{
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
    if (context == OptionsBarContext::Object)
        return true;
    const std::vector<std::string_view> tabs = contextual_tab_names(state.session);
    return std::ranges::find(tabs, std::string_view("Header & Footer")) != tabs.end();
}

void draw_workspace_options_bar(AppState& state, const WorkspaceRegions& regions)
{
    const Rect bar = regions.options;
    if (bar.height() <= 0 || bar.width() <= 0)
        return;
    const ThemePalette pal = current_palette(state);
    const bool mirrored = workspace_mirrored(regions, state.interface_language == "ar");
    const float width = bar.width();
    const bool at_bottom = workspace_prefs(state.ui).optionsDock == OptionsDock::Bottom;
    const OptionsBarContext context = options_bar_context(state);
    const bool classic_needed = options_bar_needs_classic_chip(state, context);
    std::optional<std::pair<std::string, json::Value>> command;
    Band band("nv_ws_options", bar);
    if (!band.open())
        return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Edges edges{bar, mirrored};
    dl->AddRectFilled(im(bar.min), im(bar.max), pal.faint_bg);
    const float top = std::min(bar.min.y + 7, bar.max.y), bottom = std::max(bar.max.y - 7, top);
    std::vector<std::pair<Rect, std::string_view>> icons;  // painted last, as the shapes come first

    // The badge: what the selection is, with its accent stripe.
    float offset = 8;
    if (width - 8 >= 96) {
        const Rect badge = edges.from_start(8, 96, top, bottom);
        dl->AddRectFilled(im(badge.min), im(badge.max), pal.bg_alt, 6);
        dl->AddRect(im(badge.min), im(badge.max), pal.border, 6);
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
            const std::string tab = tabs.empty() ? std::string("Home") : std::string(tabs.front());
            // The window's layout is the one "ui.layout" keeps, which the next frame draws.
            (void)dispatch_command(state, "ui.layout", json::Value::object({{"value", "classic"}}));
            (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", tab}}));
        }
        offset += 158;
    }

    offset += typography_strip(state, dl, pal, edges, offset, top, bottom, typography_mode(context, width), mirrored);

    // The chips of the commands that fit; the rest behind "More tools".
    const std::vector<std::string_view> commands = options_bar_commands(context, width);
    const OptionsBarFit fit = options_bar_fit(context, width, classic_needed);
    for (std::size_t i = 0; i < std::min(fit.visible, commands.size()); ++i) {
        if (offset + 84 > width - 72)
            break;
        const std::string_view id = commands[i];
        const Rect chip = edges.from_start(offset, offset + 84, top, bottom);
        const bool enabled = is_command_enabled(state, id);
        const std::string widget = "nv_ws_opt_cmd:" + std::string(id);
        ImGui::PushID(static_cast<int>(context));
        const Pressed p = press_area(widget, chip);
        ImGui::PopID();
        const ImU32 fill = !enabled ? pal.panel_fill : p.held ? pal.accent_tint : p.hovered ? pal.hover_fill : pal.bg_alt;
        dl->AddRectFilled(im(chip.min), im(chip.max), fill, 6);
        dl->AddRect(im(chip.min), im(chip.max), pal.border, 6);
        const std::string label = command_label(state, id);
        const Rect icon = edges.from_start(offset + 6, offset + 22, (bar.min.y + bar.max.y) / 2 - 8, (bar.min.y + bar.max.y) / 2 + 8);
        icons.push_back({icon, id});
        fitted_label(dl, edges.from_start(offset + 25, offset + 80, top, bottom), 11, enabled ? pal.text : pal.text_faint,
                     label, mirrored);
        if (p.hovered)
            ImGui::SetTooltip("%s", widget_label(label, mirrored).c_str());
        state.widgets.push_back({widget, chip, enabled, false});
        if (p.clicked && enabled)
            command = {std::string(id), workspace_command_params(id)};
        offset += 88;
    }
    if (fit.visible < commands.size() && offset + 34 <= width - 68) {
        const Rect more = edges.from_start(offset, offset + 34, top, bottom);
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
            for (std::size_t i = fit.visible; i < commands.size(); ++i) {
                const std::string_view id = commands[i];
                const bool enabled = is_command_enabled(state, id);
                const std::string label = command_label(state, id);
                note_drawn_text(label);
                const std::string item = widget_label(label, mirrored) + "###" + std::string(id);
                if (ImGui::MenuItem(item.c_str(), nullptr, false, enabled))
                    command = {std::string(id), workspace_command_params(id)};
                const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                state.widgets.push_back({"nv_ws_opt_more_item:" + std::string(id), Rect{{a.x, a.y}, {b.x, b.y}}, enabled, false});
            }
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }

    // The far end: dock the bar at the other edge, show or hide the properties pane.
    if (width >= 84) {
        const Rect dock = edges.before_end(68, 40, top, bottom);
        const Pressed dp = press_area("nv_ws_opt_dock_toggle", dock);
        dl->AddRectFilled(im(dock.min), im(dock.max), dp.hovered ? pal.hover_fill : pal.bg_alt, 6);
        dl->AddRect(im(dock.min), im(dock.max), pal.border, 6);
        icons.push_back({centred_square(dock, 16), at_bottom ? "ui.dockTop" : "ui.dockBottom"});
        tooltip(dp, at_bottom ? tr_noop("Dock options bar at top") : tr_noop("Dock options bar at bottom"), mirrored);
        state.widgets.push_back({"nv_ws_opt_dock_toggle", dock, true, at_bottom});
        if (dp.clicked) {
            WorkspacePrefs prefs = workspace_prefs(state.ui);
            prefs.optionsDock = at_bottom ? OptionsDock::Top : OptionsDock::Bottom;
            set_workspace_prefs(state.ui, prefs);
        }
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
            WorkspacePrefs prefs = workspace_prefs(state.ui);
            prefs.propsOpen = !props;
            set_workspace_prefs(state.ui, prefs);
        }
    }

    // The line that parts the bar from the document.
    const float line_y = at_bottom ? bar.min.y + 0.5f : bar.max.y - 0.5f;
    dl->AddLine(ImVec2(bar.min.x, line_y), ImVec2(bar.max.x, line_y), pal.border, 1);
    for (const auto& [rect, name] : icons) {
        const bool greyed = name.find('.') != std::string_view::npos && name.starts_with("ui.") == false &&
                            !is_command_enabled(state, name);
        paint_named_icon(dl, rect, name, greyed ? pal.text_faint : pal.control_text, pal.accent);
    }
    if (command)
        run_ribbon_command(state, command->first, command->second);
}

void draw_workspace_rail(AppState& state, const WorkspaceRegions& regions)
{
    const Rect rail = regions.rail;
    if (rail.height() <= 0 || rail.width() <= 0)
        return;
    const ThemePalette pal = current_palette(state);
    const bool mirrored = workspace_mirrored(regions, state.interface_language == "ar");
    const bool expanded = workspace_prefs(state.ui).railExpanded;
    const std::size_t current = current_category(state);
    const std::span<const WorkspaceCategory> categories = workspace_categories();
    const bool bar = regions.narrow;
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
    std::optional<std::size_t> chosen_category;
    std::optional<std::string_view> chosen_tool;
    bool toggle = false, search = false;
    const std::string_view prefix = bar ? "nv_ws_bottom_" : "nv_ws_rail_";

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
            if (!bar && !is_toggle)
                dl->AddRectFilled(im(r.min), im(r.max), p.hovered ? pal.chrome_hover : pal.chrome_bg_deep, 6);
            else if (p.hovered)
                dl->AddRectFilled(im(r.min), im(r.max), pal.chrome_hover, 6);
            const std::string_view icon = is_toggle ? "ui.panelStart" : "tools.search";
            if (bar) {
                icons.push_back({centred_square(r, 18), icon, pal.chrome_text});
            } else {
                const float icon_top = is_toggle ? rail.min.y + 13 : r.min.y + 7;
                icons.push_back({edges.from_start(14, 34, icon_top, icon_top + 20), icon, pal.chrome_text});
                if (expanded) {
                    const Rect label = edges.from_start(40, rail.width() - 10, r.min.y, r.max.y);
                    fitted_label(dl, label, is_toggle ? 12.5f : 12, pal.chrome_text,
                                 tr(is_toggle ? tr_noop("Tools") : tr_noop("Search")), mirrored);
                }
            }
            tooltip(p, is_toggle ? tr_noop("Toggle tool rail") : tr_noop("Search"), mirrored);
            state.widgets.push_back({id, r, true, is_toggle && expanded});
            if (p.clicked)
                (is_toggle ? toggle : search) = true;
            break;
        }
        case RailItemKind::Category: {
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
                    const Rect top_bar{{r.min.x + 4, r.min.y}, {r.max.x - 4, r.min.y + 3}};
                    dl->AddRectFilled(im(top_bar.min), im(top_bar.max), colour, 1);
                }
                const float cx = (r.min.x + r.max.x) / 2;
                icons.push_back({Rect{{cx - 8, r.min.y + 7}, {cx + 8, r.min.y + 23}}, c.icon, colour});
                if (r.width() > 4) {
                    note_drawn_text(label);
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
            const std::string id = "nv_ws_rail_sub:" + std::string(c.key) + ":" + std::string(tool.command);
            const Pressed p = press_area(id, r);
            if (p.hovered)
                dl->AddRectFilled(im(r.min), im(r.max), pal.chrome_hover, 5);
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
    for (const Icon& icon : icons)
        paint_named_icon(dl, icon.rect, icon.name, icon.colour, pal.accent);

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
