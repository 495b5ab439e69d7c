#include "ui/ribbon/ribbon.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "engine/cmd/file/agents.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/command_table.h"
#include "engine/session.h"
#include "fonts/font_db.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/combo_box.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/palette.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>

namespace calvera::ui {

namespace {

struct Palette {
    ImU32 tab_row, ribbon, border, text, selected_text, hover, pressed, checked, checked_outline, accent, icon,
        icon_accent, disabled, caption, separator;
};

Palette palette_of(bool dark)
{
    if (dark) {
        return {IM_COL32(32, 33, 36, 255),    IM_COL32(43, 44, 48, 255),    IM_COL32(60, 62, 66, 255),
                IM_COL32(225, 226, 228, 255), IM_COL32(138, 180, 248, 255), IM_COL32(60, 63, 68, 255),
                IM_COL32(78, 82, 90, 255),    IM_COL32(52, 70, 98, 255),    IM_COL32(110, 150, 210, 255),
                IM_COL32(138, 180, 248, 255), IM_COL32(215, 217, 220, 255), IM_COL32(138, 180, 248, 255),
                IM_COL32(110, 112, 116, 255), IM_COL32(170, 172, 176, 255), IM_COL32(70, 72, 76, 255)};
    }
    return {IM_COL32(243, 242, 241, 255), IM_COL32(250, 250, 250, 255), IM_COL32(218, 218, 218, 255),
            IM_COL32(50, 49, 48, 255),    IM_COL32(24, 90, 189, 255),   IM_COL32(229, 231, 235, 255),
            IM_COL32(205, 210, 218, 255), IM_COL32(204, 222, 245, 255), IM_COL32(98, 142, 206, 255),
            IM_COL32(24, 90, 189, 255),   IM_COL32(66, 66, 66, 255),    IM_COL32(24, 90, 189, 255),
            IM_COL32(168, 168, 168, 255), IM_COL32(96, 96, 96, 255),    IM_COL32(214, 214, 214, 255)};
}

// Captions take the interface palette's colour for them, which reads on the ribbon's fill.
Palette palette(bool dark)
{
    Palette p = palette_of(dark);
    p.caption = ui_palette(dark).group_label;
    return p;
}

constexpr float kTabFontSize = 12.5f;
constexpr float kCaptionFontSize = kGroupCaptionSize;
constexpr float kIconBox = 17;
constexpr float kDropIconBox = 10;
constexpr float kButtonRadius = 4;
constexpr float kScrollArrowWidth = 18;
constexpr float kScrollStep = 160;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// The face rasterised at `size` when the atlas has one, so that small text stays crisp.
ImFont* face_for(float size)
{
    ImFont* caption = icon_faces().caption;
    return caption && size == kGroupCaptionSize ? caption : ImGui::GetFont();
}

// Translated labels in scripts the toolkit's font lacks (Arabic above all) are shaped and ordered
// by the text layer.
TextLayer* layer_for(std::string_view text)
{
    TextLayer* layer = current_text_layer();
    return layer && needs_text_layer(text) ? layer : nullptr;
}

float text_width(float size, std::string_view text)
{
    if (TextLayer* layer = layer_for(text))
        return static_cast<float>(layer->shape(text, size, doc::first_strong_char_class(text)).width);
    return face_for(size)->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

void centred_text(ImDrawList* dl, float size, Point2 centre, ImU32 colour, std::string_view text)
{
    note_drawn_text(text);
    if (TextLayer* layer = layer_for(text)) {
        const ShapedLine line = layer->shape(text, size, doc::first_strong_char_class(text));
        layer->draw(Point2{centre.x - static_cast<float>(line.width) / 2, centre.y - static_cast<float>(line.height) / 2},
                    line, size, colour);
        return;
    }
    ImFont* font = face_for(size);
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    dl->AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.data(),
                text.data() + text.size());
}

Rect box_at(Point2 centre, float side)
{
    return Rect{{centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2}};
}

// An invisible button over `r`; the toolkit's own state gives hover, press and click.
struct Hit {
    bool hovered = false;
    bool pressed = false;
    bool clicked = false;
};

Hit hit_area(std::string_view id, const Rect& r)
{
    ImGui::SetCursorScreenPos(im(r.min));
    ImGui::PushID(id.data(), id.data() + id.size());
    Hit h;
    h.clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    h.hovered = ImGui::IsItemHovered();
    h.pressed = ImGui::IsItemActive() && h.hovered;
    ImGui::PopID();
    return h;
}

void hover_text(const Hit& h, std::string_view tooltip, bool enabled)
{
    if (!h.hovered || tooltip.empty())
        return;
    ImGui::BeginTooltip();
    interface_text(tr(tooltip));
    if (!enabled)
        interface_text(tr("Not available right now"));
    ImGui::EndTooltip();
}

void button_frame(ImDrawList* dl, const Palette& pal, const Rect& r, const Hit& h, bool checked)
{
    if (h.pressed)
        dl->AddRectFilled(im(r.min), im(r.max), pal.pressed, kButtonRadius);
    else if (checked)
        dl->AddRectFilled(im(r.min), im(r.max), pal.checked, kButtonRadius);
    else if (h.hovered)
        dl->AddRectFilled(im(r.min), im(r.max), pal.hover, kButtonRadius);
    if (checked)
        dl->AddRect(im(r.min), im(r.max), pal.checked_outline, kButtonRadius);
}

void plain_fill(ImDrawList* dl, const Palette& pal, const Rect& r, const Hit& h)
{
    if (h.pressed)
        dl->AddRectFilled(im(r.min), im(r.max), pal.pressed, kButtonRadius);
    else if (h.hovered)
        dl->AddRectFilled(im(r.min), im(r.max), pal.hover, kButtonRadius);
}

// "#" characters first, then exactly six hexadecimal digits.
std::optional<ImU32> colour_of(std::string_view text)
{
    while (text.starts_with('#'))
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    int v[6];
    for (std::size_t i = 0; i < 6; ++i) {
        v[i] = base::ascii_hex_value(text[i]);
        if (v[i] < 0)
            return std::nullopt;
    }
    return IM_COL32(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], 255);
}

// A tab the user named shows its name as stored; the built-in ones are translated.
std::string_view tab_label(const RibbonTabEntry& tab)
{
    return tab.custom ? std::string_view(tab.name) : tr(tab.name);
}

struct ItemContext {
    AppState& state;
    ImDrawList* dl;
    const Palette& pal;
    const RibbonInputs& inputs;
    bool rtl = false;
};

void run_item(AppState& state, std::string_view id, const json::Value& params)
{
    // Failures reach the status line through the notices; the ribbon itself shows nothing.
    if (auto result = dispatch_command(state, id, params); !result)
        state.notices.push_back(result.error());
    if (!id.starts_with("ui."))
        state.canvas_focus_request = true;
}

json::Value main_part_params(const AppState& state, MainParams kind)
{
    switch (kind) {
    case MainParams::Empty:
        return json::Value::object();
    case MainParams::LastHighlight:
        return json::Value::object({{"color", state.last_highlight_colour}});
    case MainParams::LastFontColour:
        return json::Value::object({{"color", state.last_font_colour}});
    case MainParams::LastShading:
        return json::Value::object({{"color", state.last_shading_colour}});
    case MainParams::BottomBorder:
        return json::Value::object({{"kind", "bottom"}});
    }
    return json::Value::object();
}

void draw_combo(ItemContext& c, const RibbonItemSpec& item, const Rect& box)
{
    AppState& state = c.state;
    const bool font = item.kind == RibbonItemKind::FontBox;
    const std::string current = font
                                    ? font_family_of_localised(state.font_families, font_name_text(c.inputs.format_state))
                                    : font_size_text(c.inputs.format_state);
    const std::vector<std::string> choices =
        font ? font_family_list(state.font_families, fonts::font_db(), state.interface_language) : font_size_choices();
    ImGui::SetCursorScreenPos(im(box.min));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    // Typing a name searches the fonts; a size is typed whole, so its list waits for the arrow.
    const ComboSpec spec{font ? "font" : "size", box.width(), box.height(), current, &choices, font};
    ComboMemory& memory = state.combos[std::string(spec.id)];
    const std::optional<std::string> chosen = combo_box(memory, spec);
    ImGui::PopStyleVar();
    // The entries of an open list are widgets of their own: what a click there lands on.
    for (const auto& [entry, rect] : memory.rows)
        state.widgets.push_back({std::string(item.command) + ":" + entry, rect, true, false});
    if (chosen) {
        if (font) {
            const std::string_view typed = base::trim_whitespace(*chosen);
            if (!typed.empty()) {
                const std::string name =
                    font_display_name(state.font_families, fonts::font_db(), state.interface_language, typed);
                run_item(state, item.command, json::Value::object({{"name", name}}));
            }
        } else if (auto size = font_size_param(*chosen)) {
            run_item(state, item.command, json::Value::object({{"size", std::move(*size)}}));
        }
    }
    state.widgets.push_back({std::string(item.command), box, true, false});
}

void draw_item(ItemContext& c, const RibbonItemSpec& item, const Rect& box)
{
    ImDrawList* dl = c.dl;
    const Palette& pal = c.pal;
    const std::string_view key = item.command.empty() ? item.label : item.command;
    const bool checked = item_checked(item, c.inputs);
    switch (item.kind) {
    case RibbonItemKind::FontBox:
    case RibbonItemKind::SizeBox:
        draw_combo(c, item, box);
        return;
    case RibbonItemKind::SmallButton: {
        const bool enabled = is_command_enabled(c.state, item.command);
        const Hit h = hit_area(key, box);
        button_frame(dl, pal, box, enabled ? h : Hit{}, checked);
        const float cx = c.rtl ? box.max.x - 12 : box.min.x + 12;
        paint_icon(dl, box_at({cx, (box.min.y + box.max.y) / 2}, kIconBox), item.icon,
                   enabled ? pal.icon : pal.disabled, enabled ? pal.icon_accent : pal.disabled);
        hover_text(h, item.tooltip, enabled);
        if (h.clicked && enabled)
            run_item(c.state, item.command, json::Value::object());
        c.state.widgets.push_back({std::string(key), box, enabled, checked});
        return;
    }
    case RibbonItemKind::SplitButton:
    case RibbonItemKind::FramedSplitButton: {
        const SplitParts parts = split_parts(box, c.rtl);
        const Hit main = hit_area(std::string(key) + "/main", parts.main);
        const Hit arrow = hit_area(std::string(key) + "/arrow", parts.arrow);
        if (item.kind == RibbonItemKind::FramedSplitButton)
            button_frame(dl, pal, parts.main, main, checked);
        else
            plain_fill(dl, pal, parts.main, main);
        plain_fill(dl, pal, parts.arrow, arrow);
        const Point2 centre{(parts.main.min.x + parts.main.max.x) / 2, (parts.main.min.y + parts.main.max.y) / 2};
        paint_icon(dl, box_at(centre, kIconBox), item.icon, pal.icon, pal.icon_accent);
        paint_icon(dl, box_at({(parts.arrow.min.x + parts.arrow.max.x) / 2, centre.y}, kDropIconBox), "dropdown",
                   pal.icon, pal.icon_accent);
        if (item.main_params == MainParams::LastFontColour) {
            if (auto colour = colour_of(c.state.last_font_colour)) {
                dl->AddRectFilled(ImVec2(parts.main.min.x + 4, parts.main.max.y - 5),
                                  ImVec2(parts.main.max.x - 4, parts.main.max.y - 2), *colour);
            }
        }
        hover_text(main, item.tooltip, true);
        hover_text(arrow, item.tooltip, true);
        // The executor's own availability test applies to the main parts. The arrows' menus come
        // with the dropdown contents.
        if (main.clicked)
            run_item(c.state, item.command, main_part_params(c.state, item.main_params));
        c.state.widgets.push_back({std::string(key), parts.main, true, checked});
        return;
    }
    case RibbonItemKind::MenuButton: {
        const bool enabled = item.command.empty() || is_command_enabled(c.state, item.command);
        const Hit h = hit_area(key, box);
        if (enabled)
            plain_fill(dl, pal, box, h);
        const float mid = (box.min.y + box.max.y) / 2;
        const float icon_x = c.rtl ? box.max.x - 12 : box.min.x + 12;
        const float arrow_x = c.rtl ? box.min.x + 6 : box.max.x - 6;
        const ImU32 main = enabled ? pal.icon : pal.disabled, accent = enabled ? pal.icon_accent : pal.disabled;
        paint_icon(dl, box_at({icon_x, mid}, kIconBox), item.icon, main, accent);
        paint_icon(dl, box_at({arrow_x, mid}, kDropIconBox), "dropdown", main, accent);
        hover_text(h, item.label, enabled);
        c.state.widgets.push_back({std::string(key), box, enabled, false});
        return;
    }
    }
}

float row_extent(const std::vector<Rect>& boxes)
{
    if (boxes.empty())
        return 0;
    float lo = boxes.front().min.x, hi = boxes.front().max.x;
    for (const Rect& r : boxes) {
        lo = std::min(lo, r.min.x);
        hi = std::max(hi, r.max.x);
    }
    return hi - lo;
}

// The two rows of a group with items, or none for the groups whose items are not drawn yet.
struct GroupRows {
    std::span<const RibbonItemSpec> first;
    std::span<const RibbonItemSpec> second;
};

std::optional<GroupRows> group_rows(std::string_view tab_body, std::string_view key)
{
    if (tab_body != "Home")
        return std::nullopt;
    if (key == "Font")
        return GroupRows{font_name_size_items(), character_format_items()};
    if (key == "Paragraph")
        return GroupRows{paragraph_list_items(), paragraph_alignment_items()};
    return std::nullopt;
}

float group_content_width(const GroupRows& rows)
{
    return std::max(row_extent(place_item_row(rows.first, 0, 0, false)),
                    row_extent(place_item_row(rows.second, 0, 0, false)));
}

void draw_tab_strip(AppState& state, ImDrawList* dl, const Palette& pal, float width, bool rtl)
{
    const std::vector<RibbonTabEntry> tabs = default_ribbon_tabs();
    state.ribbon_tab = valid_ribbon_tab(tabs, state.ribbon_tab);
    std::vector<TabPlanInput> inputs;
    for (const RibbonTabEntry& t : tabs)
        inputs.push_back({text_width(kTabFontSize, tab_label(t)), is_contextual_tab(t)});
    const float left = kTabRowMarginLeft, right = width - kTabRowMarginRight;
    const TabStripPlan plan = plan_tab_strip(inputs, right - left);
    const TabStripBoxes boxes = place_tab_strip(inputs, plan, left, right, 0, rtl);
    std::optional<std::string> clicked;
    bool collapse = false;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (!boxes.tabs[i])
            continue;
        const Rect& r = *boxes.tabs[i];
        const RibbonTabEntry& tab = tabs[i];
        const Hit h = hit_area("tab:" + tab.name, r);
        const bool selected = tab.name == state.ribbon_tab && !state.backstage;
        if (h.hovered && !selected)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.max.x, r.max.y - 4), pal.hover, kButtonRadius);
        const bool strong = selected || inputs[i].contextual;
        centred_text(dl, kTabFontSize, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2},
                     strong ? pal.selected_text : pal.text, tab_label(tab));
        if (selected) {
            const float bar = r.width() - 16;
            const float cx = (r.min.x + r.max.x) / 2;
            dl->AddRectFilled(ImVec2(cx - bar / 2, r.max.y - 3.5f), ImVec2(cx + bar / 2, r.max.y - 0.5f), pal.accent, 2);
        }
        if (h.clicked)
            clicked = tab.name;
        if (h.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && tab.name != "File")
            collapse = true;
        state.widgets.push_back({"tab:" + tab.name, r, true, selected});
    }
    if (boxes.overflow) {
        const Rect& r = *boxes.overflow;
        const Hit h = hit_area("nv_tab_overflow", r);
        if (h.hovered)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.max.x, r.max.y - 4), pal.hover, kButtonRadius);
        centred_text(dl, kTabFontSize, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, pal.text, "\xc2\xbb");
        if (h.clicked)
            ImGui::OpenPopup("nv_tab_overflow_menu");
        ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
        if (ImGui::BeginPopup("nv_tab_overflow_menu")) {
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                if (boxes.tabs[i])
                    continue;
                if (ImGui::Selectable(widget_label(tab_label(tabs[i]), interface_is_rtl(state)).c_str())) {
                    clicked = tabs[i].name;
                    ImGui::CloseCurrentPopup();
                }
            }
            ImGui::EndPopup();
        }
        state.widgets.push_back({"tab:\xc2\xbb", r, true, false});
    }
    if (clicked)
        (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", *clicked}}));
    if (collapse)
        (void)dispatch_command(state, "ui.collapseRibbon", json::Value::object());
}

void draw_body(AppState& state, ImDrawList* dl, const Palette& pal, const Rect& area, bool rtl)
{
    const std::string tab = state.ribbon_tab;
    const std::string_view body = tab_has_body(tab) ? std::string_view(tab) : std::string_view("Home");
    const std::span<const std::string_view> keys = tab_group_keys(body);
    const RibbonInputs inputs = ribbon_inputs(state);

    std::vector<float> content, least;
    std::vector<std::optional<GroupRows>> rows;
    for (std::string_view key : keys) {
        rows.push_back(group_rows(body, key));
        content.push_back(rows.back() ? group_content_width(*rows.back()) : 0);
        least.push_back(group_min_width(text_width(kCaptionFontSize, tr(key)), group_has_launcher(body, key)));
    }

    // Scrolling stands in for the narrower group forms: the row slides under two arrows when the
    // groups at full size are wider than the window.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID offset_id = ImGui::GetID((std::string("nv_ribbon_layout/") + std::string(body) + "/" +
                                            state.interface_language + "/offset").c_str());
    const std::vector<GroupBox> natural = place_groups(content, least, 0, 0, false);
    const float total = natural.empty() ? 0 : natural.back().separator_x + kGroupSpaceAfterSeparator;
    const float over = total - area.width();
    float offset = std::clamp(memory->GetFloat(offset_id, 0), 0.0f, std::max(over, 0.0f));

    const float lead = rtl ? area.max.x + offset : area.min.x - offset;
    const std::vector<GroupBox> groups = place_groups(content, least, lead, area.min.y, rtl);
    dl->PushClipRect(im(area.min), im(area.max), true);
    ItemContext context{state, dl, pal, inputs, rtl};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const GroupBox& g = groups[i];
        const float frame_lead = rtl ? g.frame.max.x : g.frame.min.x;
        if (rows[i]) {
            const float top = g.frame.min.y;
            const std::vector<Rect> first = place_item_row(rows[i]->first, frame_lead, top, rtl);
            const std::vector<Rect> second =
                place_item_row(rows[i]->second, frame_lead, top + kItemRowHeight + kGapBetweenRows, rtl);
            for (std::size_t k = 0; k < first.size(); ++k)
                draw_item(context, rows[i]->first[k], first[k]);
            for (std::size_t k = 0; k < second.size(); ++k)
                draw_item(context, rows[i]->second[k], second[k]);
        }
        centred_text(dl, kCaptionFontSize, {(g.frame.min.x + g.frame.max.x) / 2, g.frame.min.y + kGroupCaptionY},
                     pal.caption, tr(keys[i]));
        dl->AddLine(ImVec2(g.separator_x, g.frame.min.y + kGroupSeparatorTop),
                    ImVec2(g.separator_x, g.frame.min.y + kGroupSeparatorBottom), pal.separator, 1);
        state.widgets.push_back({"group:" + std::string(keys[i]), g.frame, true, false});
    }
    dl->PopClipRect();

    if (over > 1) {
        const bool hovered = ImGui::IsMouseHoveringRect(im(area.min), im(area.max), false);
        const ImGuiIO& io = ImGui::GetIO();
        if (hovered && (io.MouseWheel != 0 || io.MouseWheelH != 0))
            offset -= (io.MouseWheel + io.MouseWheelH) * 48;
        // The start arrow sits at the leading edge, the end arrow at the trailing one.
        const Rect lead_edge = rtl ? Rect{{area.max.x - kScrollArrowWidth, area.min.y}, area.max}
                                   : Rect{area.min, {area.min.x + kScrollArrowWidth, area.max.y}};
        const Rect trail_edge = rtl ? Rect{area.min, {area.min.x + kScrollArrowWidth, area.max.y}}
                                    : Rect{{area.max.x - kScrollArrowWidth, area.min.y}, area.max};
        auto arrow = [&](const Rect& r, std::string_view glyph, std::string_view label) {
            const Hit h = hit_area(label, r);
            dl->AddRectFilled(im(r.min), im(r.max), h.hovered ? pal.hover : pal.ribbon);
            centred_text(dl, 18, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, pal.text, glyph);
            hover_text(h, label, true);
            return h.clicked;
        };
        constexpr std::string_view kLeft = "\xe2\x80\xb9", kRight = "\xe2\x80\xba";
        const std::string_view back_label = rtl ? tr_noop("Scroll ribbon right") : tr_noop("Scroll ribbon left");
        const std::string_view on_label = rtl ? tr_noop("Scroll ribbon left") : tr_noop("Scroll ribbon right");
        if (offset > 1 && arrow(lead_edge, rtl ? kRight : kLeft, back_label))
            offset -= kScrollStep;
        if (over - offset > 1 && arrow(trail_edge, rtl ? kLeft : kRight, on_label))
            offset += kScrollStep;
        offset = std::clamp(offset, 0.0f, over);
    } else {
        offset = 0;
    }
    memory->SetFloat(offset_id, offset);
}

}

bool is_command_enabled(const AppState& state, std::string_view id)
{
    if (id.starts_with("ui."))
        return true;
    if (!state.session.commands)
        return false;
    const engine::CommandSpec* spec = engine::command_spec_by_id(*state.session.commands, id);
    if (!spec)
        return false;
    return !spec->availability || !spec->availability(state.session);
}

ParagraphState caret_paragraph_state(const engine::Session& session)
{
    const doc::ResolvedParaFormat format = engine::caret_para_format(session);
    const engine::ListLevelInfo list = engine::numbering_level_info(*session.document.numbering, format.numbering);
    ParagraphState out;
    out.bulleted = list.bullet;
    out.numbered = list.numbered;
    out.multilevel = list.multilevel;
    out.rtl = format.bidi;
    out.alignment = physical_alignment(static_cast<std::uint8_t>(format.align), format.bidi);
    return out;
}

RibbonInputs ribbon_inputs(const AppState& state)
{
    RibbonInputs inputs;
    inputs.format_state = engine::formatting_state_json(state.session);
    inputs.paragraph = caret_paragraph_state(state.session);
    inputs.marks = state.session.view.marks;
    return inputs;
}

bool interface_is_rtl(const AppState& state) { return state.interface_language == "ar"; }

bool ribbon_collapsed(const AppState& state)
{
    const json::Value* v = state.ui.kept.get("ribbonCollapsed");
    return v && v->is_bool() && v->boolean();
}

std::optional<TabResult> ribbon_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "ui.tab") {
        const json::Value* tab = params.is_object() ? params.get("tab") : nullptr;
        const std::string name = tab && tab->is_string() ? std::string(tab->str()) : std::string("Home");
        if (name == "File") {
            state.backstage = true;
        } else {
            state.ribbon_tab = name;
            state.backstage = false;
        }
        return TabResult(json::Value::object({{"tab", state.ribbon_tab}}));
    }
    if (id == "ui.collapseRibbon") {
        const bool collapsed = !ribbon_collapsed(state);
        state.ui.kept.set("ribbonCollapsed", json::Value(collapsed));
        return TabResult(json::Value::object({{"collapsed", collapsed}}));
    }
    return std::nullopt;
}

float draw_ribbon(AppState& state, float window_width)
{
    state.widgets.clear();
    const bool rtl = interface_is_rtl(state);
    const Palette pal = palette(interface_is_dark(state));
    const bool collapsed = ribbon_collapsed(state);
    const float height = kTabRowHeight + (collapsed ? 0 : kRibbonHeight);

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(window_width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoBackground;
    const bool open = ImGui::Begin("calvera_ribbon", nullptr, flags);
    if (open) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(window_width, kTabRowHeight), pal.tab_row);
        if (!collapsed) {
            dl->AddRectFilled(ImVec2(0, kTabRowHeight), ImVec2(window_width, height), pal.ribbon);
            dl->AddLine(ImVec2(0, height - 0.5f), ImVec2(window_width, height - 0.5f), pal.border, 1);
        }
        draw_tab_strip(state, dl, pal, window_width, rtl);
        if (!collapsed) {
            const Rect body{{kRibbonMarginX, kTabRowHeight + kRibbonMarginY},
                            {window_width - kRibbonMarginX, height - kRibbonMarginY}};
            draw_body(state, dl, pal, body, rtl);
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    return height;
}

std::uint32_t ribbon_fill(bool dark)
{
    return palette(dark).ribbon;
}

std::uint32_t ribbon_caption_colour(bool dark)
{
    return palette(dark).caption;
}

}
