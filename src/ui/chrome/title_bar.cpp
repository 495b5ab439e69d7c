#include "ui/chrome/title_bar.h"

#include "doc/text/char_class.h"
#include "ui/chrome/chrome_text.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace calvera::ui {

namespace {

constexpr float kTitleSize = 12.5f;
constexpr float kTitleMargin = 10;

float measure_title(const std::string& text)
{
    return chrome_text_size(kTitleSize, text, doc::first_strong_char_class(text)).width;
}
}

std::string title_text(const AppState& state)
{
    const engine::Session& session = state.session;
    const std::string name = untitled_document_name(session, state.display_name);
    const std::string_view status = session.modified      ? tr("Edited")
                                    : !session.file_path ? tr("Not saved")
                                                         : tr("Saved");
    return name + " \u2014 " + std::string(status);
}

std::string shortened_title(const std::string& text, float available, float (*measure)(const std::string&))
{
    if (measure(text) <= available)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        if (measure(cut + "\u2026") <= available)
            return cut + "\u2026";
        // Back over one whole UTF-8 character.
        std::size_t end = cut.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
    }
    return "\u2026";
}

void draw_title(AppState& state, float width, float row_height)
{
    const bool rtl = state.interface_language == "ar";
    // The tabs take the start of the row; the title may use what they leave, centred on the middle.
    float start = 0, end = width;
    // The quick access buttons take its far end.
    for (const WidgetRecord& w : state.widgets) {
        if (w.rect.min.y >= row_height)
            continue;
        const bool tab = w.id.rfind("tab:", 0) == 0, quick = w.id.rfind("qat", 0) == 0;
        if ((tab && rtl) || (quick && !rtl))
            end = std::min(end, w.rect.min.x);
        else if (tab || quick)
            start = std::max(start, w.rect.max.x);
    }
    // Centred on the window when the room beside the tabs allows it; otherwise centred in that room,
    // and shortened only when even all of it is too little.
    const std::string full = title_text(state);
    float cx = width / 2;
    float available = 2 * std::min(cx - start - kTitleMargin, end - kTitleMargin - cx);
    if (measure_title(full) > available) {
        cx = (start + end) / 2;
        available = end - start - 2 * kTitleMargin;
    }
    if (available <= 0)
        return;
    const std::string title = shortened_title(full, available, measure_title);
    // The name is the user's and stays as it is; the state after it is the interface's text.
    const std::string name = untitled_document_name(state.session, state.display_name);
    if (title.size() > name.size() && title.compare(0, name.size(), name) == 0) {
        note_drawn_text(name);
        note_drawn_text(std::string_view(title).substr(name.size()));
    } else {
        note_drawn_text(title);
    }
    const bool title_rtl = doc::first_strong_char_class(title);
    const ChromeTextSize extent = chrome_text_size(kTitleSize, title, title_rtl);
    const ImU32 colour = interface_is_dark(state) ? IM_COL32(200, 201, 204, 255) : IM_COL32(72, 70, 68, 255);
    // A window of its own above the ribbon's, which is drawn first; it takes no input, so the row
    // under it stays the ribbon's.
    const ImVec2 at(cx - extent.width / 2, (row_height - extent.height) / 2);
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(ImVec2(extent.width + 1, extent.height + 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground;
    if (ImGui::Begin("norvel_title", nullptr, flags))
        chrome_text(ImGui::GetWindowDrawList(), kTitleSize, at, colour, title, title_rtl);
    ImGui::End();
    ImGui::PopStyleVar(2);
    state.widgets.push_back({"title", Rect{{at.x, at.y}, {at.x + extent.width, at.y + extent.height}}, true,
                             state.session.modified});
}

}
