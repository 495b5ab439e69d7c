/*
 * Draws the ribbon, a row of tabs over a body of command groups, and answers the commands that
 * change which tab shows and whether the body is folded away. draw_ribbon runs draw_tab_strip
 * before draw_body, because the strip first settles which tab is selected and the body lays out
 * that tab's groups. A click on a tab is sent out as ui.tab, and a double click as
 * ui.collapseRibbon; ribbon_command holds the code for both. Item clicks go through
 * run_ribbon_command, which may ask for a dialog instead. The measuring and drawing helpers choose
 * fonts alike, so that widths match what is drawn.
 */
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_internal.h"
#include "ui/i18n/i18n.h"

#include "doc/text/char_class.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/chrome/quick_access.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/shell/interface_interception.h"
#include "ui/frame/interface_commands.h"
#include "ui/widgets/band_window.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace calvera::ui {

using namespace ribbon_detail;

namespace {

// The colours fill Palette by position, so a field added or moved there needs the same change in
// both lists. The caption colour given here does not last: palette() replaces it.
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

// The face rasterised at `size` when the atlas has one, so that small text stays crisp.
ImFont* face_for(float size, Weight weight = Weight::Regular)
{
    // Semibold falls back to the caption face and then to the current font. Regular text takes the
    // caption face only at exactly kGroupCaptionSize; at other sizes the current font is used.
    // text_width and centred_text both choose through here, which keeps measured and drawn text
    // the same width.
    const IconFaces& faces = icon_faces();
    if (weight == Weight::Semibold)
        return faces.semibold ? faces.semibold : faces.caption ? faces.caption : ImGui::GetFont();
    return faces.caption && size == kGroupCaptionSize ? faces.caption : ImGui::GetFont();
}

// Translated labels in scripts the toolkit's font lacks (Arabic above all) are shaped and ordered
// by the text layer.
TextLayer* layer_for(std::string_view text)
{
    // Null means that the caller uses an ImGui font: either there is no text layer, or the text
    // does not need one.
    TextLayer* layer = current_text_layer();
    return layer && needs_text_layer(text) ? layer : nullptr;
}

// A tab the user named shows its name as stored; the built-in ones are translated.
std::string_view tab_label(const RibbonTabEntry& tab)
{
    // The view of a custom tab's name points into the entry, so it must not outlive the entry.
    return tab.custom ? std::string_view(tab.name) : tr(tab.name);
}

}

namespace ribbon_detail {

// Captions take the interface palette's colour for them, which reads on the ribbon's fill.
Palette palette(bool dark)
{
    Palette p = palette_of(dark);
    p.caption = ui_palette(dark).group_label;
    return p;
}

// The text layer has the regular faces alone: its semibold text is the line struck twice, a pixel
// apart, which makes it a pixel wider.
float text_width(float size, std::string_view text, Weight weight)
{
    if (TextLayer* layer = layer_for(text))
        return static_cast<float>(layer->shape(text, size, doc::first_strong_char_class(text)).width) +
               (weight == Weight::Semibold ? 1.0f : 0.0f);
    return face_for(size, weight)->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

void centred_text(ImDrawList* dl, float size, Point2 centre, ImU32 colour, std::string_view text, Weight weight)
{
    // Noted ahead of the branch, so the text is recorded whichever way it is drawn.
    note_drawn_text(text);
    if (TextLayer* layer = layer_for(text)) {
        const ShapedLine line = layer->shape(text, size, doc::first_strong_char_class(text));
        const bool heavy = weight == Weight::Semibold;
        const Point2 at{centre.x - (static_cast<float>(line.width) + (heavy ? 1.0f : 0.0f)) / 2,
                        centre.y - static_cast<float>(line.height) / 2};
        layer->draw(at, line, size, colour);
        if (heavy)
            layer->draw(Point2{at.x + 1, at.y}, line, size, colour);
        return;
    }
    ImFont* font = face_for(size, weight);
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    dl->AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.data(),
                text.data() + text.size());
}

Rect box_at(Point2 centre, float side)
{
    return Rect{{centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2}};
}

// Lays an invisible button over a rectangle the caller has already worked out, and leaves ImGui's
// cursor moved. Ids must differ within the window, or two areas would share their pressed state.
Hit hit_area(std::string_view id, const Rect& r)
{
    ImGui::SetCursorScreenPos(im(r.min));
    ImGui::PushID(id.data(), id.data() + id.size());
    Hit h;
    // InvisibleButton asserts on a size of zero, so an empty rectangle still gets one pixel each
    // way.
    h.clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    h.hovered = ImGui::IsItemHovered();
    // A button held while the pointer has slid off it stays active in ImGui; asking for hover as
    // well lets it look released.
    h.pressed = ImGui::IsItemActive() && h.hovered;
    ImGui::PopID();
    return h;
}

// The tooltip and the reason are passed untranslated and translated here. A disabled control gets
// a second line, with a general text when no reason was given.
void hover_text(const Hit& h, std::string_view tooltip, bool enabled, std::string_view reason)
{
    if (!h.hovered || tooltip.empty())
        return;
    ImGui::BeginTooltip();
    interface_text(tr(tooltip));
    if (!enabled)
        interface_text(reason.empty() ? tr("Not available right now") : tr(reason));
    ImGui::EndTooltip();
}

// Pressed wins over checked, and checked over hover, for the fill. The outline is drawn apart from
// that choice, so a checked button still shows as checked while it is held down.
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

// Takes exactly six hex digits after any leading "#" signs and gives no value for anything else,
// so "fff" is refused. "#1E90FF" yields the digits 1, 14, 9, 0, 15, 15 and so red 30, green 144
// and blue 255, drawn opaque.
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

// Counted per thread, once for each call of run_ribbon_command, including calls that only ask for
// a dialog or whose command fails.
thread_local std::uint64_t t_ribbon_command_count = 0;

void run_item(AppState& state, std::string_view id, const json::Value& params)
{
    run_ribbon_command(state, id, params);
}

}

namespace {

// The span from the leftmost to the rightmost edge, whatever order the boxes come in: boxes at 10
// to 30 and 34 to 60 give 50.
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

// Only Home's Font and Paragraph groups have rows here. For other keys draw_body counts a content
// width of zero and draws just the caption and separator.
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

// Both rows are placed at the origin and left to right, since only their extent is wanted; the
// wider one sets the group's width.
float group_content_width(const GroupRows& rows)
{
    return std::max(row_extent(place_item_row(rows.first, 0, 0, false)),
                    row_extent(place_item_row(rows.second, 0, 0, false)));
}

// The user's arrangement of the tabs, as the saved settings keep it under "ribbon".
engine::RibbonCustomization saved_ribbon(const AppState& state)
{
    // Read from the kept settings on each call, so a changed arrangement shows at the next draw.
    // Without a saved one the default arrangement applies.
    const json::Value* value = state.ui.kept.get("ribbon");
    return value ? engine::ribbon_customize(*value) : engine::RibbonCustomization{};
}

// Works in three passes: it lists the tabs, plans which of them fit, then draws them and tests for
// clicks. A click is only remembered while drawing and its command sent at the end, so the
// selection and the boxes hold still in between.
void draw_tab_strip(AppState& state, ImDrawList* dl, const Palette& pal, float width, float top, bool rtl)
{
    // In the workspace layout the title strip carries the File button over this row; the row does
    // not repeat it there.
    std::vector<RibbonTabEntry> tabs;
    if (window_layout(state) != "workspace")
        tabs.push_back(RibbonTabEntry{"File"});
    const bool developer = developer_tab_shown(state);
    for (const engine::TabCustomization& tab : engine::ribbon_tabs(saved_ribbon(state))) {
        // The Developer tab shows only for the document it was asked for; a tab the user made
        // and named so is the user's own.
        if (!tab.hidden && (developer || tab.custom || tab.name != "Developer"))
            tabs.push_back(RibbonTabEntry{tab.name, tab.custom});
    }
    for (std::string_view name : contextual_tab_names(state.session))
        tabs.push_back(RibbonTabEntry{std::string(name)});
    // A contextual tab that goes with its selection takes the selected tab back to Home.
    state.ribbon_tab = valid_ribbon_tab(tabs, state.ribbon_tab);
    std::vector<TabPlanInput> inputs;
    // The selected tab's label is semibold, the others regular.
    const auto weight_of = [&](const RibbonTabEntry& t) {
        // While the backstage is open no tab counts as selected, so no label is semibold. The same
        // function serves measuring and drawing; a different weight in either would put the label
        // out of step with its box.
        return t.name == state.ribbon_tab && !state.backstage ? Weight::Semibold : Weight::Regular;
    };
    // One input per tab in the same order, since the boxes and the contextual flag are looked up
    // by the tab's index below.
    for (const RibbonTabEntry& t : tabs)
        inputs.push_back({text_width(kTabFontSize, tab_label(t), weight_of(t)), is_contextual_tab(t),
                          t.name == "File" || t.name == state.ribbon_tab});
    // The quick access buttons share the row at its far end, and the strip must not run under them:
    // its overflow button would be covered there.
    const float reserved = top > 0 ? 0 : quick_access_extent(state);
    // The reserved width comes off the right end, or off the left end in a right-to-left
    // interface. A row 1000 wide with 120 reserved leaves 880 less the two margins. Nothing is
    // reserved when the row does not start at the top of the window.
    const float left = kTabRowMarginLeft + (rtl ? reserved : 0);
    const float right = width - kTabRowMarginRight - (rtl ? 0 : reserved);
    const TabStripPlan plan = plan_tab_strip(inputs, right - left);
    const TabStripBoxes boxes = place_tab_strip(inputs, plan, left, right, top, rtl);
    std::optional<std::string> clicked;
    bool collapse = false;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // A tab without a box did not fit; the overflow menu below lists it instead.
        if (!boxes.tabs[i])
            continue;
        const Rect& r = *boxes.tabs[i];
        const RibbonTabEntry& tab = tabs[i];
        const Hit h = hit_area("tab:" + tab.name, r);
        const bool selected = tab.name == state.ribbon_tab && !state.backstage;
        if (h.hovered && !selected)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.max.x, r.max.y - 4), pal.hover, kButtonRadius);
        // A contextual tab keeps the selected text colour even when it is not selected; the bar
        // under the label is what marks the selection.
        const bool strong = selected || inputs[i].contextual;
        centred_text(dl, kTabFontSize, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2},
                     strong ? pal.selected_text : pal.text, tab_label(tab), weight_of(tab));
        if (selected) {
            // The bar stops 8 short of the tab on either side: a tab 80 wide gets a bar of 64.
            const float bar = r.width() - 16;
            const float cx = (r.min.x + r.max.x) / 2;
            dl->AddRectFilled(ImVec2(cx - bar / 2, r.max.y - 3.5f), ImVec2(cx + bar / 2, r.max.y - 0.5f), pal.accent, 2);
        }
        if (h.clicked)
            clicked = tab.name;
        // ImGui reports the double click on the second press but the button's click on release, so
        // the tab is still chosen by the clicks around it. File opens the backstage and does not
        // fold the ribbon.
        if (h.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && tab.name != "File")
            collapse = true;
        // The record's id uses the stored name, whatever the language, while the accessible name
        // below is the label as shown.
        state.widgets.push_back({"tab:" + tab.name, r, true, selected});
        (void)widget_access_info(state.widget_access, "tab:" + tab.name, r, [&](WidgetAccessEntry& entry) {
            entry.record.role = WidgetRole::Toggle;
            entry.record.selected = selected;
            entry.record.name = std::string(tab_label(tab));
        });
    }
    if (boxes.overflow) {
        const Rect& r = *boxes.overflow;
        const Hit h = hit_area("nv_tab_overflow", r);
        if (h.hovered)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.max.x, r.max.y - 4), pal.hover, kButtonRadius);
        centred_text(dl, kTabFontSize, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, pal.text, "\xc2\xbb");
        if (h.clicked)
            ImGui::OpenPopup("nv_tab_overflow_menu");
        // Set each frame without a condition, so an open menu follows its button when the row
        // changes; BeginPopup discards the position while the menu is closed.
        ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
        // The ribbon's window takes the padding away; the menu's rows want their own.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
        const bool overflow_open = ImGui::BeginPopup("nv_tab_overflow_menu");
        ImGui::PopStyleVar();
        if (overflow_open) {
            // The same test as in the drawing loop, reversed, so a tab is found either in the row
            // or in this menu and never in both.
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                if (boxes.tabs[i])
                    continue;
                const std::string label = widget_label(tab_label(tabs[i]), interface_is_rtl(state));
                const bool chosen = ImGui::Selectable(label.c_str());
                const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
                state.widgets.push_back({"overflow:" + tabs[i].name, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
                if (chosen) {
                    clicked = tabs[i].name;
                    ImGui::CloseCurrentPopup();
                }
            }
            ImGui::EndPopup();
        }
        state.widgets.push_back({"tab:\xc2\xbb", r, true, false});
    }
    // Sent once the strip is drawn with the old selection. draw_body runs afterwards and reads
    // state.ribbon_tab afresh.
    if (clicked)
        (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", *clicked}}));
    if (collapse)
        (void)dispatch_command(state, "ui.collapseRibbon", json::Value::object());
}

// The user's groups of a tab, as catalogue groups of small buttons labelled by their commands' own
// labels; the texts stay owned by the record and the command table.
struct CustomGroups {
    std::vector<std::vector<CatalogueItem>> items;
    std::vector<CatalogueGroup> groups;
};

// The result can point into the names and command ids of the given tab, so that tab must outlive
// it.
CustomGroups custom_groups(const AppState& state, const engine::TabCustomization& tab)
{
    CustomGroups out;
    out.items.reserve(tab.groups.size());
    for (const engine::GroupCustomization& group : tab.groups) {
        std::vector<CatalogueItem>& items = out.items.emplace_back();
        std::uint8_t column = 1;
        for (const std::string& id : group.commands) {
            // An id that the command table does not know, or a session without a table, still gets
            // a button, labelled with the id itself.
            const engine::CommandSpec* spec =
                state.session.commands ? engine::command_spec_by_id(*state.session.commands, id) : nullptr;
            CatalogueItem item;
            item.kind = CatalogueItemKind::SmallButton;
            item.label = spec ? spec->label : std::string_view(id);
            item.command = id;
            item.column = column;
            items.push_back(item);
            // Three buttons to a column: the third push raises the number, so items 1 to 3 stand
            // in column 1 and the fourth opens column 2.
            if (items.size() % 3 == 0)
                ++column;
        }
        // Made only when its list is complete, as buttons added to the list later need not show up
        // in the group.
        out.groups.push_back(CatalogueGroup{group.name, "", "", "{}", items});
    }
    return out;
}

// Takes one of two ways: groups from the catalogue or from the user go to draw_catalogue_body, and
// a tab with neither is laid out here from its group keys, with its own scrolling.
void draw_body(AppState& state, ImDrawList* dl, const Palette& pal, const Rect& area, bool rtl)
{
    const engine::RibbonCustomization record = saved_ribbon(state);
    // Must live as long as the groups built from it, since their texts are owned by these entries.
    const std::vector<engine::TabCustomization> entries = engine::ribbon_tabs(record);
    const auto entry = std::ranges::find(entries, state.ribbon_tab, &engine::TabCustomization::name);
    const bool has_entry = entry != entries.end();
    const CustomGroups mine = has_entry ? custom_groups(state, *entry) : CustomGroups{};
    // A tab the user made shows only its own groups; a built-in one shows its own first.
    std::vector<CatalogueGroup> listed;
    // The test is on the custom flag, not on the name, so a user's tab named like a built-in one
    // does not pick up its groups.
    if (!has_entry || !entry->custom) {
        const auto built_in = catalogue_groups(state.ribbon_tab);
        listed.assign(built_in.begin(), built_in.end());
    }
    // The last condition keeps an empty tab of the user's own empty; without it the tab would fall
    // through to Home's groups below.
    if (!listed.empty() || !mine.groups.empty() || (has_entry && entry->custom)) {
        listed.insert(listed.end(), mine.groups.begin(), mine.groups.end());
        draw_catalogue_body(state, dl, pal, area, rtl, state.ribbon_tab, listed);
        return;
    }
    const std::string tab = state.ribbon_tab;
    const std::string_view body = tab_has_body(tab) ? std::string_view(tab) : std::string_view("Home");
    const std::span<const std::string_view> keys = tab_group_keys(body);
    const RibbonInputs inputs = ribbon_inputs(state);

    std::vector<float> content, least;
    std::vector<std::optional<GroupRows>> rows;
    // These three lists run parallel to keys, and the drawing loop below uses one index for them.
    for (std::string_view key : keys) {
        rows.push_back(group_rows(body, key));
        content.push_back(rows.back() ? group_content_width(*rows.back()) : 0);
        // The caption's width and any launcher set a least width, so a group without rows still
        // has room for its name.
        least.push_back(group_min_width(text_width(kCaptionFontSize, tr(key)), group_has_launcher(body, key)));
    }

    // Scrolling stands in for the narrower group forms: the row slides under two arrows when the
    // groups at full size are wider than the window.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // The scroll offset lives in the window's ImGui storage under the tab and the language, so
    // scrolling one tab does not move another.
    const ImGuiID offset_id = ImGui::GetID((std::string("nv_ribbon_layout/") + std::string(body) + "/" +
                                            state.interface_language + "/offset").c_str());
    // A first layout from zero, left to right, only to measure. With a total of 1300 and an area
    // of 1000, over is 300, the furthest the row can scroll. The stored offset is clamped to it
    // again because the window may have grown: 300 kept with only 100 over becomes 100.
    const std::vector<GroupBox> natural = place_groups(content, least, 0, 0, false);
    const float total = natural.empty() ? 0 : natural.back().separator_x + kGroupSpaceAfterSeparator;
    const float over = total - area.width();
    float offset = std::clamp(memory->GetFloat(offset_id, 0), 0.0f, std::max(over, 0.0f));

    // Scrolling moves the groups towards the leading edge and out past it: to the left normally,
    // to the right when they run from the right edge.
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
        // The whole frame is recorded, even where scrolling has moved it beyond the visible area.
        state.widgets.push_back({"group:" + std::string(keys[i]), g.frame, true, false});
    }
    // Popped before the arrows, which are painted over the groups at the edges.
    dl->PopClipRect();

    if (over > 1) {
        const bool hovered = ImGui::IsMouseHoveringRect(im(area.min), im(area.max), false);
        const ImGuiIO& io = ImGui::GetIO();
        // Either wheel axis scrolls, 48 for each step, and the result shows in the next frame
        // because the groups are already drawn. A step up from 20 gives -28, which the clamp below
        // brings back to 0.
        if (hovered && (io.MouseWheel != 0 || io.MouseWheelH != 0))
            offset -= (io.MouseWheel + io.MouseWheelH) * 48;
        // The start arrow sits at the leading edge, the end arrow at the trailing one.
        const Rect lead_edge = rtl ? Rect{{area.max.x - kScrollArrowWidth, area.min.y}, area.max}
                                   : Rect{area.min, {area.min.x + kScrollArrowWidth, area.max.y}};
        const Rect trail_edge = rtl ? Rect{area.min, {area.min.x + kScrollArrowWidth, area.max.y}}
                                    : Rect{{area.max.x - kScrollArrowWidth, area.min.y}, area.max};
        // The label is both the id and the tooltip's text; it is passed untranslated, as
        // hover_text translates it.
        auto arrow = [&](const Rect& r, std::string_view glyph, std::string_view label) {
            const Hit h = hit_area(label, r);
            dl->AddRectFilled(im(r.min), im(r.max), h.hovered ? pal.hover : pal.ribbon);
            centred_text(dl, 18, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, pal.text, glyph);
            hover_text(h, label, true);
            return h.clicked;
        };
        constexpr std::string_view kLeft = "\xe2\x80\xb9", kRight = "\xe2\x80\xba";
        // Going back means moving left normally and right in a right-to-left interface, so the
        // labels and glyphs swap sides along with the arrows.
        const std::string_view back_label = rtl ? tr_noop("Scroll ribbon right") : tr_noop("Scroll ribbon left");
        const std::string_view on_label = rtl ? tr_noop("Scroll ribbon left") : tr_noop("Scroll ribbon right");
        // An arrow is drawn only while more than one unit remains in its direction. The second
        // test sees the offset the first may just have changed, so going back from the end can
        // bring up the end arrow in the same frame.
        if (offset > 1 && arrow(lead_edge, rtl ? kRight : kLeft, back_label))
            offset -= kScrollStep;
        if (over - offset > 1 && arrow(trail_edge, rtl ? kLeft : kRight, on_label))
            offset += kScrollStep;
        offset = std::clamp(offset, 0.0f, over);
    } else {
        // Once the groups fit, the old offset is dropped, and a window made narrow again starts
        // from the leading edge.
        offset = 0;
    }
    memory->SetFloat(offset_id, offset);
}

}

// An empty result means that the id is not one of the ribbon's or the menu bar's, which differs
// from a command that ran and failed.
std::optional<TabResult> ribbon_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "ui.tab") {
        const json::Value* tab = params.get("tab");
        // A missing or non-string tab means Home. The name is not checked here; draw_tab_strip
        // passes it through valid_ribbon_tab at the next draw.
        const std::string name = tab && tab->is_string() ? std::string(tab->str()) : std::string("Home");
        if (name == "File") {
            // The selected tab is left alone, so it is still there when the backstage closes, and
            // the answer names that tab rather than File.
            state.backstage = true;
        } else {
            state.ribbon_tab = name;
            state.backstage = false;
        }
        return TabResult(json::Value::object({{"tab", state.ribbon_tab}}));
    }
    if (auto layout = menu_bar_command(state, id, params))
        return layout;
    if (id == "ui.collapseRibbon") {
        // Flips the current state and ignores the parameters, so sending the command twice
        // restores the ribbon.
        const bool collapsed = !ribbon_collapsed(state);
        state.ui.kept.set("ribbonCollapsed", json::Value(collapsed));
        return TabResult(json::Value::object({{"collapsed", collapsed}}));
    }
    return std::nullopt;
}

// Returns the height the ribbon takes, which is the tab row alone when collapsed. It empties
// state.widgets first, so controls that are to stay recorded for the frame must be drawn after
// this call begins.
float draw_ribbon(AppState& state, float window_width, float top)
{
    state.widgets.clear();
    const bool rtl = interface_is_rtl(state);
    const Palette pal = palette(interface_is_dark(state));
    // Read once, so the window's height and the choice to draw the body agree; a collapse asked
    // for by the tab strip shows from the next draw.
    const bool collapsed = ribbon_collapsed(state);
    const float height = kTabRowHeight + (collapsed ? 0 : kRibbonHeight);
    const float row_end = top + kTabRowHeight, bottom = top + height;

    const bool open = begin_band_window("calvera_ribbon", ImVec2(0, top), ImVec2(window_width, height));
    if (open) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(0, top), ImVec2(window_width, row_end), pal.tab_row);
        if (!collapsed) {
            dl->AddRectFilled(ImVec2(0, row_end), ImVec2(window_width, bottom), pal.ribbon);
            dl->AddLine(ImVec2(0, bottom - 0.5f), ImVec2(window_width, bottom - 0.5f), pal.border, 1);
        }
        draw_tab_strip(state, dl, pal, window_width, top, rtl);
        if (!collapsed) {
            const Rect body{{kRibbonMarginX, row_end + kRibbonMarginY},
                            {window_width - kRibbonMarginX, bottom - kRibbonMarginY}};
            draw_body(state, dl, pal, body, rtl);
        }
    }
    // Called whether or not the band opened.
    end_band_window();
    // A menu chosen by its key tip opens in the frame after the choice or not at all: one whose item
    // is not drawn (its group collapsed or behind "More") must not open later by surprise.
    if (!state.keytips.open_menu.empty() && state.keytips.phase == KeyTipPhase::Off)
        state.keytips.open_menu_frames += 1;
    // Counted after the items are drawn, so a chosen menu has two draws in which to open: the
    // first leaves the count at 1, the second makes it 2 and the request is dropped.
    if (state.keytips.open_menu_frames > 1) {
        state.keytips.open_menu.clear();
        state.keytips.open_menu_frames = 0;
    }
    return height;
}

std::uint32_t ribbon_fill(bool dark)
{
    return palette(dark).ribbon;
}

std::uint32_t ribbon_tab_row_fill(bool dark) { return palette(dark).tab_row; }

std::uint32_t ribbon_border_colour(bool dark) { return palette(dark).border; }

// Goes through palette(), so it gives the interface palette's caption colour and not the one
// listed in palette_of.
std::uint32_t ribbon_caption_colour(bool dark)
{
    return palette(dark).caption;
}

// Runs a command on the ribbon's behalf, or queues a request for its dialog when the parameters
// still have to be asked for.
void run_ribbon_command(AppState& state, std::string_view id, const json::Value& params)
{
    ++t_ribbon_command_count;
    // A command that needs what only its dialog asks for opens that dialog, as the engine's own
    // launchers ask for theirs; run bare, it would only refuse its parameters.
    std::optional<std::string_view> dialog = dialog_for_command(id, params);
    // Inserting a file's text needs the file first; the file chooser asks for it.
    if (!dialog && id == "insert.textFromFile" && (!params.is_object() || !params.get("path")))
        dialog = "insertFile";
    // The request is only queued: the command does not run now, no notice is added and the focus
    // stays where it is.
    if (dialog) {
        state.session.interface_requests.push_back(dialog_request(id, *dialog));
        return;
    }
    // Failures reach the status line through the notices; the ribbon itself shows nothing.
    if (auto result = dispatch_command(state, id, params); !result)
        state.notices.push_back(result.error());
    // Commands on the interface itself leave the focus alone. Others send it back to the canvas,
    // even after a failure, so that typing can go on in the document.
    if (!id.starts_with("ui."))
        state.canvas_focus_request = true;
}

}
