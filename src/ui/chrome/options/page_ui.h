#pragma once

// The controls of the Options pages, each recorded in the frame's widget records as "options:" and
// its setting's key, so that a test (or a screen reader) finds it by what it sets.

#include "ui/chrome/chrome_text.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/field_hint.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::options_ui {

inline constexpr float kHeadingSize = 15, kHintSize = 11, kFieldWidth = 320, kChoiceWidth = 220;

inline int grow_text(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

class PageUi {
public:
    explicit PageUi(AppState& state)
        : m_state(state), m_rtl(state.interface_language == "ar"), m_dark(interface_is_dark(state))
    {
    }

    [[nodiscard]] bool rtl() const { return m_rtl; }

    void space(float points) { ImGui::Dummy(ImVec2(0, points)); }

    void text(std::string_view english, float size, ImU32 colour)
    {
        const std::string shown(m_rtl ? tr_for_direction(english) : tr(english));
        line(shown, size, colour, true);
    }

    // A text that may not be translated (a path, a word, a number, a program's banner): it keeps
    // the direction of its own letters, at the trailing side of a right-to-left page.
    void line(const std::string& shown, float size, ImU32 colour, bool translated = false)
    {
        note_drawn_text(shown);
        const bool rtl = (m_rtl && translated) || doc_rtl(shown);
        const ChromeTextSize extent = chrome_text_size(size, shown, rtl);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float room = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        ImGui::Dummy(ImVec2(room, extent.height + 2));
        const float x = m_rtl ? at.x + room - extent.width : at.x;
        chrome_text(ImGui::GetWindowDrawList(), size, ImVec2(x, at.y + 1), colour, shown, rtl);
    }

    void heading(std::string_view english)
    {
        space(6);
        text(english, kHeadingSize, strong());
        space(2);
    }

    void hint(std::string_view english) { text(english, kHintSize, weak()); }

    // A dimmed line drawn as plain text in every language (not laid out right to left).
    void plain_hint(std::string_view english)
    {
        const std::string shown(tr(english));
        note_drawn_text(shown);
        ImGui::PushStyleColor(ImGuiCol_Text, weak());
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(widget_label(shown, false).c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }

    void label(std::string_view english) { text(english, 13, strong()); }

    std::optional<bool> check(std::string_view key, std::string_view english, bool value, bool enabled = true,
                              std::string_view tooltip = {})
    {
        const std::string shown(tr(english));
        note_drawn_text(shown);
        const std::string id = widget_label(shown, m_rtl) + "##" + std::string(key);
        if (!enabled)
            ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
        bool shown_value = value;
        const bool toggled = ImGui::Checkbox(id.c_str(), &shown_value) && enabled;
        if (!enabled)
            ImGui::PopStyleVar();
        if (!tooltip.empty() && ImGui::IsItemHovered())
            show_tooltip(tr(tooltip), m_rtl);
        record(key, enabled, value);
        if (!toggled)
            return std::nullopt;
        return shown_value;
    }

    bool button(std::string_view key, std::string_view english, bool enabled = true, std::string_view tooltip = {})
    {
        const std::string shown(tr(english));
        note_drawn_text(shown);
        const std::string id = widget_label(shown, m_rtl) + "##" + std::string(key);
        if (!enabled)
            ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
        const bool clicked = ImGui::Button(id.c_str()) && enabled;
        if (!enabled)
            ImGui::PopStyleVar();
        if (!tooltip.empty() && ImGui::IsItemHovered())
            show_tooltip(tr(tooltip), m_rtl);
        record(key, enabled, false);
        return clicked;
    }

    // One of a row of buttons of which one is chosen; true when clicked.
    bool selectable(std::string_view key, std::string_view english, bool chosen)
    {
        const std::string shown(tr(english));
        note_drawn_text(shown);
        const std::string id = widget_label(shown, m_rtl) + "##" + std::string(key);
        const ImVec2 size(ImGui::CalcTextSize(widget_label(shown, m_rtl).c_str()).x + 16, ImGui::GetFrameHeight());
        const bool clicked = ImGui::Selectable(id.c_str(), chosen, 0, size);
        record(key, true, chosen);
        return clicked;
    }

    // A horizontal slider; true in every frame in which its value changed.
    bool slider(std::string_view key, float& value, float low, float high, const char* format)
    {
        ImGui::SetNextItemWidth(kChoiceWidth);
        const std::string id = "##" + std::string(key);
        const bool changed = ImGui::SliderFloat(id.c_str(), &value, low, high, format);
        record(key, true, false);
        return changed;
    }

    // A drop-down of translated items; the index chosen this frame, if any.
    std::optional<std::size_t> choice(std::string_view key, std::string_view english_label,
                                      const std::vector<std::string>& items, std::size_t current,
                                      ImGuiComboFlags flags = 0, const std::string* shown_face = nullptr)
    {
        label(english_label);
        // The face may name a value that no item holds (a size typed into the settings file).
        const std::string face = shown_face ? *shown_face : current < items.size() ? items[current] : std::string();
        note_drawn_text(face);
        ImGui::SetNextItemWidth(kChoiceWidth);
        std::optional<std::size_t> picked;
        if (begin_combo(key, face, flags)) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                note_drawn_text(items[i]);
                const std::string item = widget_label(items[i], m_rtl) + "##" + std::to_string(i);
                if (ImGui::Selectable(item.c_str(), i == current))
                    picked = i;
                record(std::string(key) + "=" + std::to_string(i), true, i == current);
            }
            ImGui::EndCombo();
        }
        return picked;
    }

    // A one-line field; true when Enter was pressed in it or it lost the keyboard after an edit.
    bool field(std::string_view key, std::string& text, std::string_view hint_english = {}, float width = kFieldWidth,
               ImGuiInputTextFlags flags = 0)
    {
        ImGui::SetNextItemWidth(width);
        const std::string id = "##" + std::string(key);
        const std::string hint = hint_english.empty() ? std::string() : hint_label(tr(hint_english), m_rtl);
        // The text is kept live; Enter (or leaving the field) after an edit is what submits it.
        (void)ImGui::InputTextWithHint(id.c_str(), hint.c_str(), text.data(), text.capacity() + 1,
                                       ImGuiInputTextFlags_CallbackResize | flags, grow_text, &text);
        const bool submitted = ImGui::IsItemDeactivatedAfterEdit();
        record(key, true, false);
        return submitted;
    }

    // A section that opens and closes under a heading; while open (true) the caller ends it with
    // `end_section`.
    bool section(std::string_view key, std::string_view english)
    {
        const std::string shown(tr(english));
        note_drawn_text(shown);
        const std::string id = widget_label(shown, m_rtl) + "##" + std::string(key);
        const bool open = ImGui::TreeNodeEx(id.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth);
        record(key, true, open);
        return open;
    }
    void end_section() { ImGui::TreePop(); }

    void record(std::string_view key, bool enabled, bool checked)
    {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        record(key, Rect{{a.x, a.y}, {b.x, b.y}}, enabled, checked);
    }
    void record(std::string_view key, const Rect& rect, bool enabled, bool checked)
    {
        m_state.widgets.push_back({"options:" + std::string(key), rect, enabled, checked});
    }

    // A drop-down showing `face` at the width set before, its arrow at the trailing edge (the left
    // one on a right-to-left page), recorded as the key and its arrow as "<key>.arrow". True when
    // its list is open, to be ended with ImGui::EndCombo.
    bool begin_combo(std::string_view key, std::string_view face, ImGuiComboFlags flags = 0)
    {
        const std::string id = "##" + std::string(key);
        const ToolkitCombo combo = begin_toolkit_combo(id.c_str(), widget_label(face, m_rtl), m_rtl, flags);
        record(key, combo.frame, true, false);
        record(std::string(key) + ".arrow", combo.arrow, true, false);
        return combo.open;
    }

    [[nodiscard]] ImU32 strong() const { return m_dark ? IM_COL32(225, 226, 228, 255) : IM_COL32(36, 35, 34, 255); }
    [[nodiscard]] ImU32 weak() const { return m_dark ? IM_COL32(160, 162, 166, 255) : IM_COL32(105, 103, 100, 255); }

private:
    static bool doc_rtl(const std::string& text)
    {
        for (unsigned char c : text) {
            if (c == 0xD8 || c == 0xD9 || c == 0xDA || c == 0xDB)
                return true;
        }
        return false;
    }

    AppState& m_state;
    bool m_rtl;
    bool m_dark;
};

}
