/*
 * Turns clicks on radio buttons, check boxes, preset buttons and theme colours into parameters for
 * a single command, and draws the controls afresh from the document's preference.
 * reading_colours_popup takes that preference once at its start, so a choice made partway down
 * shows in the next frame. A colour takes a longer path: channel_entry opens a submenu or nested
 * popup, and reading_colour_picker_menu fills it and sends the choice. Commands go through
 * run_reading_set, whose answer matters only to the presets. A control is recorded in
 * state.widgets straight after it is drawn, while last_item_rect still refers to it.
 */
#include "ui/ribbon/reading_colours_popup.h"

#include "doc/document.h"
#include "engine/cmd/view/reading_colours.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::string_view kCommand = "view.readingSet";
constexpr float kContentWidth = 260;

// The label is kept untranslated: it is translated when drawn and used as it stands in the ImGui
// id, so the id stays the same in every language.
struct ModeRow {
    std::string_view label;
    std::string_view params;
    engine::ReadingMode mode;
};
// The params text must stay valid JSON, because the click handler dereferences the parsed result
// directly.
constexpr ModeRow kModes[] = {
    {tr_noop("Off"), R"({"mode":"off"})", engine::ReadingMode::Off},
    {tr_noop("Automatic"), R"({"mode":"auto"})", engine::ReadingMode::Auto},
    {tr_noop("Custom"), R"({"mode":"custom"})", engine::ReadingMode::Custom},
};

struct PresetRow {
    std::string_view id;
    std::string_view label;
};
// The colours of a preset belong to the command; the popup only names it.
constexpr PresetRow kPresets[] = {
    {"ink-on-cream", tr_noop("Ink on cream")},
    {"night-reading", tr_noop("Night reading")},
    {"high-contrast", tr_noop("High contrast")},
};

ImU32 im_colour(doc::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

// The popup stays open whatever the answer: a refusal is shown where the status line shows notices.
bool run_reading_set(AppState& state, json::Value params)
{
    TabResult result = dispatch_command(state, kCommand, params);
    if (!result) {
        show_notice(state, std::move(result.error()));
        return false;
    }
    return true;
}

// One channel: its colour entry, in the colour it stores, and its follow check box.
void channel_entry(AppState& state, ReadingColoursHost host, bool rtl, std::string_view key, std::string_view label,
                   const engine::ReadingChannel& channel)
{
    // The part after "##" is not shown; it keeps the control's identity apart from its translated
    // text. For the key "tashkeel" the id is "reading:tashkeel", which also names the widget
    // record.
    const std::string id = "reading:" + std::string(key);
    const std::string text = widget_label("\xe2\x96\xa0 " + std::string(tr(label)), rtl) + "##" + id;
    // Covers the entry's own text alone: both branches pop it before the picker's content is
    // drawn, which would otherwise take the channel's colour.
    ImGui::PushStyleColor(ImGuiCol_Text, im_colour(channel.colour));
    if (host == ReadingColoursHost::Menu) {
        const bool open = ImGui::BeginMenu(text.c_str());
        ImGui::PopStyleColor();
        state.widgets.push_back({id, last_item_rect(), true, false});
        if (open) {
            reading_colour_picker_menu(state, key);
            ImGui::EndMenu();
        }
    } else {
        const std::string popup = "nv_reading_colour/" + std::string(key);
        const bool clicked = ImGui::Button(text.c_str(), ImVec2(-FLT_MIN, 0));
        ImGui::PopStyleColor();
        const Rect anchor = last_item_rect();
        state.widgets.push_back({id, anchor, true, false});
        if (clicked)
            ImGui::OpenPopup(popup.c_str());
        // The popup hangs from the button's bottom edge on the reading side. For a button from x
        // 100 to 360 its left edge stands at 100, or in a right-to-left interface its right edge
        // at 360, by the pivot of 1.
        ImGui::SetNextWindowPos(ImVec2(rtl ? anchor.max.x : anchor.min.x, anchor.max.y), ImGuiCond_Appearing,
                                ImVec2(rtl ? 1.0f : 0.0f, 0));
        // ImGui reads the padding when the popup begins, so it is pushed around BeginPopup and
        // popped whether or not the popup is open.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kReadingColoursPadding, kReadingColoursPadding));
        const bool open = ImGui::BeginPopup(popup.c_str());
        ImGui::PopStyleVar();
        if (open) {
            reading_colour_picker_menu(state, key);
            ImGui::EndPopup();
        }
    }
    // The check box flips this local copy, and the command carries the new value; channel.follow,
    // recorded below, is still the value the frame began with.
    bool follow = channel.follow;
    const std::string check = widget_label(tr("Follow text colour"), rtl) + "##" + id + "/follow";
    if (ImGui::Checkbox(check.c_str(), &follow))
        (void)run_reading_set(state, json::Value::object({{key, json::Value::object({{"follow", follow}})}}));
    state.widgets.push_back({id + "/follow", last_item_rect(), true, channel.follow});
}

}

void reading_colour_picker_menu(AppState& state, std::string_view channel)
{
    // A copy: the command run below may replace the document the list belongs to.
    const std::vector<doc::Rgb> theme = state.session.document.settings->themeColors;
    std::optional<std::string> chosen = theme_colour_gallery(state, theme, channel);
    if (!chosen)
        return;
    std::string_view colour = *chosen;
    // "#1F4E79" is sent as "1F4E79".
    while (colour.starts_with('#'))
        colour.remove_prefix(1);
    (void)run_reading_set(state, json::Value::object({{channel, json::Value::object({{"colour", std::string(colour)},
                                                                                      {"follow", false}})}}));
    ImGui::CloseCurrentPopup();
}

ReadingColoursOutcome reading_colours_popup(AppState& state, ReadingColoursHost host, bool rtl)
{
    // Held by value, so the channels passed on by reference stay valid even if a command replaces
    // the document in mid-frame.
    const engine::ReadingColourPref pref = engine::reading_colour_pref(state.session.document);
    ReadingColoursOutcome outcome = ReadingColoursOutcome::StayOpen;
    ImGui::PushID("nv_reading_colours");
    // The host's window may have taken the spacing away; the rows need their own, and empty radio
    // buttons and check boxes an outline to be seen on the popup's fill.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 5));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    // An item without height that holds the content at least 260 wide; the buttons of width
    // -FLT_MIN stretch to the right edge this gives them.
    ImGui::Dummy(ImVec2(kContentWidth, 0));
    bidi_label(tr("Display only: your text is not changed."), rtl);
    for (const ModeRow& row : kModes) {
        const std::string label(tr(row.label));
        const bool selected = pref.mode == row.mode;
        if (ImGui::RadioButton((widget_label(label, rtl) + "##mode/" + std::string(row.label)).c_str(), selected))
            (void)run_reading_set(state, *json::parse(row.params));
        // Unlike the ImGui id, the recorded name carries the translated label and so changes with
        // the language.
        state.widgets.push_back({"menu:" + std::string(kCommand) + ":" + label, last_item_rect(), true, selected});
    }
    bidi_label(tr("Automatic: tashkeel in red on dark text; symbols follow the text."), rtl);
    ImGui::Separator();
    channel_entry(state, host, rtl, "tashkeel", tr_noop("Tashkeel colour"), pref.tashkeel);
    channel_entry(state, host, rtl, "symbols", tr_noop("Symbol colour"), pref.symbols);
    ImGui::Separator();
    bidi_label(tr("Presets"), rtl);
    for (const PresetRow& preset : kPresets) {
        const std::string label(tr(preset.label));
        const bool clicked =
            ImGui::Button((widget_label(label, rtl) + "##preset/" + std::string(preset.id)).c_str(),
                          ImVec2(-FLT_MIN, 0));
        state.widgets.push_back({"menu:" + std::string(kCommand) + ":" + label, last_item_rect(), true, false});
        // The command runs only on a click, and only an accepted preset closes the popup; the mode
        // and follow choices leave it open even when they succeed.
        if (clicked && run_reading_set(state, json::Value::object({{"preset", preset.id}})))
            outcome = ReadingColoursOutcome::Close;
    }
    ImGui::PopStyleVar(3);
    ImGui::PopID();
    return outcome;
}

}
