#include "ui/ribbon/reading_colours_popup.h"

#include "doc/document.h"
#include "engine/cmd/view/reading_colours.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::string_view kCommand = "view.readingSet";
constexpr float kContentWidth = 260;
constexpr float kSwatch = 16;
constexpr float kSwatchGap = 3;
constexpr float kTintGap = 5;  // between a theme colour and its tints

constexpr doc::Rgb kStandardColours[] = {
    {0xC0, 0x00, 0x00}, {0xFF, 0x00, 0x00}, {0xFF, 0xC0, 0x00}, {0xFF, 0xFF, 0x00}, {0x92, 0xD0, 0x50},
    {0x00, 0xB0, 0x50}, {0x00, 0xB0, 0xF0}, {0x00, 0x70, 0xC0}, {0x00, 0x20, 0x60}, {0x70, 0x30, 0xA0},
};

struct ModeRow {
    std::string_view label;
    std::string_view params;
    engine::ReadingMode mode;
};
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

Rect last_item_rect()
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    return Rect{{lo.x, lo.y}, {hi.x, hi.y}};
}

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

std::uint8_t mix(std::uint8_t from, double to, double share)
{
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

// One channel: its colour entry, in the colour it stores, and its follow check box.
void channel_entry(AppState& state, ReadingColoursHost host, bool rtl, std::string_view key, std::string_view label,
                   const engine::ReadingChannel& channel)
{
    const std::string id = "reading:" + std::string(key);
    const std::string text = widget_label("\xe2\x96\xa0 " + std::string(tr(label)), rtl) + "##" + id;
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
        ImGui::SetNextWindowPos(ImVec2(rtl ? anchor.max.x : anchor.min.x, anchor.max.y), ImGuiCond_Appearing,
                                ImVec2(rtl ? 1.0f : 0.0f, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kReadingColoursPadding, kReadingColoursPadding));
        const bool open = ImGui::BeginPopup(popup.c_str());
        ImGui::PopStyleVar();
        if (open) {
            reading_colour_picker_menu(state, key);
            ImGui::EndPopup();
        }
    }
    bool follow = channel.follow;
    const std::string check = widget_label(tr("Follow text colour"), rtl) + "##" + id + "/follow";
    if (ImGui::Checkbox(check.c_str(), &follow))
        (void)run_reading_set(state, json::Value::object({{key, json::Value::object({{"follow", follow}})}}));
    state.widgets.push_back({id + "/follow", last_item_rect(), true, channel.follow});
}

}

std::array<doc::Rgb, 6> theme_gallery_column(doc::Rgb base)
{
    std::array<doc::Rgb, 6> out{};
    out[0] = base;
    constexpr double kLighter[] = {0.8, 0.6, 0.4};
    constexpr double kDarker[] = {0.25, 0.5};
    for (std::size_t i = 0; i < 3; ++i)
        out[1 + i] = {mix(base.r, 255, kLighter[i]), mix(base.g, 255, kLighter[i]), mix(base.b, 255, kLighter[i])};
    for (std::size_t i = 0; i < 2; ++i)
        out[4 + i] = {mix(base.r, 0, kDarker[i]), mix(base.g, 0, kDarker[i]), mix(base.b, 0, kDarker[i])};
    return out;
}

std::vector<doc::Rgb> theme_gallery_bases(std::span<const doc::Rgb> theme)
{
    constexpr std::size_t kOrder[] = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9};
    std::vector<doc::Rgb> out;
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
    for (std::uint8_t v : {colour.r, colour.g, colour.b}) {
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

std::optional<std::string> theme_colour_gallery(AppState& state, std::span<const doc::Rgb> theme,
                                                std::string_view scope)
{
    const bool rtl = interface_is_rtl(state);
    std::optional<std::string> chosen;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 edge = interface_is_dark(state) ? IM_COL32(90, 92, 96, 255) : IM_COL32(200, 200, 200, 255);
    const float span = 10 * kSwatch + 9 * kSwatchGap;
    // One row of swatches at `top`; columns run from the leading edge, from the right in the Arabic
    // interface.
    const auto swatch_row = [&](std::span<const doc::Rgb> colours, float left, float top, std::size_t row_id) {
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const float step = static_cast<float>(i) * (kSwatch + kSwatchGap);
            const float x = rtl ? left + span - step - kSwatch : left + step;
            const std::string hex = colour_hex(colours[i]);
            ImGui::SetCursorScreenPos(ImVec2(x, top));
            ImGui::PushID(static_cast<int>(row_id * 16 + i));
            if (ImGui::InvisibleButton("##swatch", ImVec2(kSwatch, kSwatch)))
                chosen = hex;
            const bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            dl->AddRectFilled(ImVec2(x, top), ImVec2(x + kSwatch, top + kSwatch), im_colour(colours[i]));
            const ImU32 outline = hovered ? IM_COL32(240, 140, 20, 255) : edge;
            dl->AddRect(ImVec2(x, top), ImVec2(x + kSwatch, top + kSwatch), outline, 0, 0, hovered ? 2.0f : 1.0f);
            if (hovered) {
                ImGui::BeginTooltip();
                interface_text(hex);
                ImGui::EndTooltip();
            }
            state.widgets.push_back({"swatch:" + std::string(scope) + ":" + hex,
                                     Rect{{x, top}, {x + kSwatch, top + kSwatch}}, true, false});
        }
    };

    bidi_label(tr("Theme Colors"), rtl);
    std::vector<std::array<doc::Rgb, 6>> columns;
    for (const doc::Rgb& base : theme_gallery_bases(theme))
        columns.push_back(theme_gallery_column(base));
    // The theme colours stand a little apart from their tints and shades.
    const ImVec2 grid = ImGui::GetCursorScreenPos();
    float top = grid.y;
    for (std::size_t row = 0; row < 6; ++row) {
        std::vector<doc::Rgb> colours;
        for (const auto& column : columns)
            colours.push_back(column[row]);
        swatch_row(colours, grid.x, top, row);
        top += kSwatch + (row == 0 ? kTintGap : kSwatchGap);
    }
    ImGui::SetCursorScreenPos(grid);
    ImGui::Dummy(ImVec2(span, top - grid.y));
    bidi_label(tr("Standard Colors"), rtl);
    const ImVec2 standard = ImGui::GetCursorScreenPos();
    swatch_row(kStandardColours, standard.x, standard.y, 6);
    ImGui::SetCursorScreenPos(standard);
    ImGui::Dummy(ImVec2(span, kSwatch));
    return chosen;
}

void reading_colour_picker_menu(AppState& state, std::string_view channel)
{
    // A copy: the command run below may replace the document the list belongs to.
    const std::vector<doc::Rgb> theme = state.session.document.settings->themeColors;
    std::optional<std::string> chosen = theme_colour_gallery(state, theme, channel);
    if (!chosen)
        return;
    std::string_view colour = *chosen;
    while (colour.starts_with('#'))
        colour.remove_prefix(1);
    (void)run_reading_set(state, json::Value::object({{channel, json::Value::object({{"colour", std::string(colour)},
                                                                                      {"follow", false}})}}));
    ImGui::CloseCurrentPopup();
}

ReadingColoursOutcome reading_colours_popup(AppState& state, ReadingColoursHost host, bool rtl)
{
    const engine::ReadingColourPref pref = engine::reading_colour_pref(state.session.document);
    ReadingColoursOutcome outcome = ReadingColoursOutcome::StayOpen;
    ImGui::PushID("nv_reading_colours");
    // The host's window may have taken the spacing away; the rows need their own, and empty radio
    // buttons and check boxes an outline to be seen on the popup's fill.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 5));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    ImGui::Dummy(ImVec2(kContentWidth, 0));
    bidi_label(tr("Display only: your text is not changed."), rtl);
    for (const ModeRow& row : kModes) {
        const std::string label(tr(row.label));
        const bool selected = pref.mode == row.mode;
        if (ImGui::RadioButton((widget_label(label, rtl) + "##mode/" + std::string(row.label)).c_str(), selected))
            (void)run_reading_set(state, *json::parse(row.params));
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
        if (clicked && run_reading_set(state, json::Value::object({{"preset", preset.id}})))
            outcome = ReadingColoursOutcome::Close;
    }
    ImGui::PopStyleVar(3);
    ImGui::PopID();
    return outcome;
}

}
