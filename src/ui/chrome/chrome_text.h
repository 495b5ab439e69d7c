#pragma once

// One line of the chrome's text in the window's draw list: through the toolkit's font when it
// draws the text well, through the interface's text layer (shaped, bidirectional) otherwise.
// Neither counts the text among the frame's drawn texts; the caller says what it shows. The text
// layer draws into the current window's list, so `dl` must be that list.

#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <cfloat>
#include <string_view>

namespace calvera::ui {

struct ChromeTextSize {
    float width = 0;
    float height = 0;
};

inline ChromeTextSize chrome_text_size(float size, std::string_view text, bool rtl)
{
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text)) {
        const ShapedLine line = layer->shape(text, size, rtl);
        return {static_cast<float>(line.width), static_cast<float>(line.height)};
    }
    const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    return {extent.x, extent.y};
}

inline void chrome_text(ImDrawList* dl, float size, ImVec2 top_left, ImU32 colour, std::string_view text, bool rtl)
{
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text)) {
        layer->draw(Point2{top_left.x, top_left.y}, layer->shape(text, size, rtl), size, colour);
        return;
    }
    dl->AddText(ImGui::GetFont(), size, top_left, colour, text.data(), text.data() + text.size());
}

}
