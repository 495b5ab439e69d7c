/*
 * Draws the contents of two ribbon popups, one for inserting a symbol and one for choosing a
 * bullet, and runs what the user picks. Each popup lays out square cells that are invisible
 * buttons, paints the characters over them, and ends with a plain command row. A click is only
 * remembered while the cells are drawn; the command is dispatched after the whole popup has been
 * submitted. Both dropdown functions return true once a choice was made, even if the command was
 * refused, and false while nothing is chosen.
 */
#include "ui/ribbon/symbol_bullet_menus.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "ui/access/widget_access.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>

namespace calvera::ui {

namespace {

// The order matters: symbol_grid_list appends these after the recent symbols and cuts the end, so
// the last ones are the first to drop out.
constexpr std::array<std::string_view, 30> kDefaultSymbols = {
    "\xc2\xa9",     "\xc2\xae",     "\xe2\x84\xa2", "\xc2\xa7",     "\xc2\xb6",     "\xe2\x82\xac",
    "\xc2\xa3",     "\xc2\xa5",     "\xc2\xb0",     "\xc2\xb1",     "\xe2\x89\xa0", "\xe2\x89\xa4",
    "\xe2\x89\xa5", "\xc3\xb7",     "\xc3\x97",     "\xe2\x88\x9e", "\xc2\xb5",     "\xce\xb1",
    "\xce\xb2",     "\xcf\x80",     "\xce\xa9",     "\xe2\x88\x91", "\xe2\x88\x9a", "\xe2\x86\x92",
    "\xe2\x86\x90", "\xe2\x9c\x93", "\xe2\x98\x85", "\xe2\x99\xa5", "\xe2\x80\x94", "\xe2\x80\xa6",
};

// Each string is both what the cell shows and the "kind" sent with para.bullets.
constexpr std::array<std::string_view, 7> kBullets = {
    "\xe2\x80\xa2", "\xe2\x97\x8b", "\xe2\x96\xaa", "\xe2\x97\x86", "\xe2\x9e\xa2", "\xe2\x9c\x93", "\xe2\x80\x93",
};
// The arrowhead, which the interface's faces may lack: painted rather than set as text.
constexpr std::string_view kArrowhead = "\xe2\x9e\xa2";

constexpr float kGlyphSize = 16;
// Side of a cell; place_in_row and row_width both build on it, so a row stays as wide as its cells
// need.
constexpr float kCell = 28;
constexpr float kPopupMinWidth = 200;

ImVec2 im(float x, float y) { return ImVec2(x, y); }

// A text centred on a point in the interface's faces, shaped by the text layer where the toolkit's
// own font lacks its script or its characters.
void centred_text(ImDrawList* dl, float size, float cx, float cy, std::uint32_t colour, std::string_view text)
{
    note_drawn_text(text);
    if (TextLayer* layer = current_text_layer(); layer && needs_text_layer(text)) {
        const ShapedLine line = layer->shape(text, size, doc::first_strong_char_class(text));
        layer->draw(Point2{cx - static_cast<float>(line.width) / 2, cy - static_cast<float>(line.height) / 2}, line,
                    size, colour);
        return;
    }
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    dl->AddText(font, size, im(cx - extent.x / 2, cy - extent.y / 2), colour, text.data(), text.data() + text.size());
}

// One square button of a character row at the cursor; true when clicked (or pressed by a screen
// reader). The caller paints the character.
bool cell_button(AppState& state, const std::string& id, std::string_view name, bool enabled, Rect& out)
{
    // The id must be unique within the popup, as every cell uses the same "##cell" label below it.
    ImGui::PushID(id.c_str());
    ImGui::BeginDisabled(!enabled);
    bool clicked = ImGui::InvisibleButton("##cell", ImVec2(kCell, kCell));
    ImGui::EndDisabled();
    ImGui::PopID();
    // Must directly follow the button, since it reads the rectangle of the last item. The caller
    // paints its character into this rectangle.
    out = last_item_rect();
    const ThemePalette pal = current_palette(state);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool hovered = enabled && ImGui::IsItemHovered();
    if (hovered || ImGui::IsItemActive())
        dl->AddRectFilled(im(out.min.x, out.min.y), im(out.max.x, out.max.y), pal.hover_fill, 3);
    dl->AddRect(im(out.min.x, out.min.y), im(out.max.x, out.max.y), hovered ? pal.accent : pal.border, 3);
    // Called for disabled cells too, with their state passed along, so a press can arrive for a
    // cell that must not act. That is why the result is tested against `enabled` once more.
    if (access_menu_row(state.widget_access, id, out, name, enabled, true))
        clicked = true;
    state.widgets.push_back({id, out, enabled, false});
    return clicked && enabled;
}

// Where the k-th button of a row stands from the row's start: rows read from the right in the
// Arabic interface.
void place_in_row(float row_start_x, float row_width, std::size_t k, bool rtl)
{
    // The same step as in row_width; if only one changed, cells would run past the row or stop
    // short of it. With an item spacing of 8 the step is 28 + 4 = 32.
    const float step = kCell + ImGui::GetStyle().ItemSpacing.x * 0.5f;
    const float offset = static_cast<float>(k) * step;
    // Read from the right, cell 2 of a row 200 wide starts at 200 - 64 - 28 = 108; read from the
    // left it starts at 64.
    ImGui::SetCursorPosX(rtl ? row_start_x + row_width - offset - kCell : row_start_x + offset);
}

float row_width(std::size_t cells)
{
    const float step = kCell + ImGui::GetStyle().ItemSpacing.x * 0.5f;
    // The last cell has no gap after it: seven cells with a step of 32 take 6 * 32 + 28 = 220.
    // Zero is handled apart because `cells - 1` would wrap around.
    return cells == 0 ? 0 : step * static_cast<float>(cells - 1) + kCell;
}

// A menu row that runs a command: its label from the reading start; true when chosen.
bool command_row(AppState& state, std::string_view english, std::string_view command, bool enabled, bool rtl)
{
    const std::string label(tr(english));
    const ThemePalette pal = current_palette(state);
    ImGui::PushID(label.c_str());
    ImGui::BeginDisabled(!enabled);
    // The selectable has no visible label of its own. The text is painted over it, so that it can
    // go through the text layer and stand at the reading side.
    const bool chosen = ImGui::Selectable("##row", false, 0, ImVec2(0, 0)) && enabled;
    ImGui::EndDisabled();
    ImGui::PopID();
    const Rect row = last_item_rect();
    const float w = ImGui::CalcTextSize(label.c_str()).x;
    // centred_text wants a middle, so half the width is added to the ten-point margin: a label 60
    // wide is centred 40 points from the row's edge.
    const float x = rtl ? row.max.x - 10 - w / 2 : row.min.x + 10 + w / 2;
    centred_text(ImGui::GetWindowDrawList(), ImGui::GetFontSize(), x, (row.min.y + row.max.y) / 2,
                 enabled ? pal.text : pal.text_faint, label);
    // The command alone would not do as an id, since rows may share one; the translated label is
    // added, so the id changes with the interface language.
    const std::string id = "menu:" + std::string(command) + ":" + label;
    const bool pressed = access_menu_row(state.widget_access, id, row, english, enabled, true);
    state.widgets.push_back({id, row, enabled, false});
    return chosen || (pressed && enabled);
}

// A choice runs as the ribbon's items run: a refusal goes to the status line, and the page takes
// the keyboard back. True when it ran.
bool run_choice(AppState& state, std::string_view command, const json::Value& params)
{
    // The focus request is made whether or not the command ran; only the error notice depends on
    // the result.
    TabResult result = dispatch_command(state, command, params);
    if (!result)
        state.notices.push_back(std::move(result.error()));
    state.canvas_focus_request = true;
    return static_cast<bool>(result);
}

}

std::span<const std::string_view> default_symbols() { return kDefaultSymbols; }

// Recent symbols come first in their own order, then the defaults not yet among them. Three recent
// symbols, one of them a default without a font, give 3 + 29 = 32 entries before the cut to the
// menu's size.
std::vector<RecentSymbol> symbol_grid_list(std::span<const RecentSymbol> recent)
{
    std::vector<RecentSymbol> out(recent.begin(), recent.end());
    for (std::string_view symbol : kDefaultSymbols) {
        // Only a recent symbol without a font hides its default. The same character from a named
        // font is a different choice, and both stay.
        const bool present = std::ranges::any_of(recent, [&](const RecentSymbol& r) { return r.ch == symbol && r.font.empty(); });
        if (!present)
            out.push_back({std::string(symbol), {}});
    }
    if (out.size() > kSymbolMenuCells)
        out.resize(kSymbolMenuCells);
    return out;
}

// The font is left out entirely when the symbol has none, rather than sent as an empty string.
json::Value symbol_cell_params(const RecentSymbol& symbol)
{
    json::Value params = json::Value::object({{"char", symbol.ch}});
    if (!symbol.font.empty())
        params.set("font", symbol.font);
    return params;
}

// The font is part of the id because the same character can stand in the grid once plain and once
// per font.
std::string symbol_cell_id(const RecentSymbol& symbol)
{
    std::string id = "menu:insert.symbol:" + symbol.ch;
    if (!symbol.font.empty())
        id += " (" + symbol.font + ")";
    return id;
}

bool symbol_dropdown(AppState& state, bool rtl)
{
    std::vector<RecentSymbol> recent = recent_symbols(state);
    // An empty entry, which a settings file edited by hand may hold, has nothing to show or insert.
    std::erase_if(recent, [](const RecentSymbol& r) { return r.ch.empty(); });
    const std::vector<RecentSymbol> cells = symbol_grid_list(recent);
    const ThemePalette pal = current_palette(state);
    const bool enabled = is_command_enabled(state, "insert.symbol");
    const float start_x = ImGui::GetCursorPosX();
    const float width = std::max(kPopupMinWidth, row_width(kSymbolMenuColumns));
    // An empty item as wide as the row, so the popup is wide enough before cells are placed from
    // its right side.
    ImGui::Dummy(ImVec2(width, 0));
    // Holds an index into `cells`, which stays unchanged until the choice is run below.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t column = i % kSymbolMenuColumns;
        if (column > 0)
            ImGui::SameLine();
        place_in_row(start_x, width, column, rtl);
        const RecentSymbol& cell = cells[i];
        Rect box;
        if (cell_button(state, symbol_cell_id(cell), cell.ch, enabled, box))
            chosen = i;
        const float cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
        const std::uint32_t ink = enabled ? pal.text : pal.text_faint;
        if (cell.font.empty()) {
            centred_text(ImGui::GetWindowDrawList(), kGlyphSize, cx, cy, ink, cell.ch);
        } else {
            // Only the first character is drawn for a symbol with a font. Such cells come from the
            // recent list, whose empty entries were removed above, so there is always something to
            // decode.
            const base::utf8::Decoded d = base::utf8::decode(cell.ch, 0);
            draw_symbol_glyph(ImGui::GetWindowDrawList(), cx, cy, cell.font, d.scalar, ink);
        }
        if (ImGui::IsItemHovered() && !cell.font.empty()) {
            ImGui::BeginTooltip();
            interface_text(cell.font);
            ImGui::EndTooltip();
        }
    }
    ImGui::Separator();
    // Stays enabled even when inserting is not, and if it is chosen any cell click is dropped.
    if (command_row(state, "More Symbols\xe2\x80\xa6", "ui.dialog", true, rtl)) {
        (void)run_choice(state, "ui.dialog", json::Value::object({{"name", "symbol"}}));
        return true;
    }
    if (!chosen)
        return false;
    const RecentSymbol& cell = cells[*chosen];
    // A symbol joins the recent list only when its insertion succeeded.
    if (run_choice(state, "insert.symbol", symbol_cell_params(cell)))
        record_recent_symbol(state, cell.ch, cell.font);
    return true;
}

std::span<const std::string_view> bullet_library() { return kBullets; }

// Two triangles mirrored about `cy` share the edge from the notch at cx - 1.5 to the tip at cx +
// 5. The notched outline is not convex, so it is built from two filled halves.
void paint_arrowhead_bullet(ImDrawList* list, float cx, float cy, std::uint32_t colour)
{
    list->AddTriangleFilled(im(cx - 4, cy - 5), im(cx + 5, cy), im(cx - 1.5f, cy), colour);
    list->AddTriangleFilled(im(cx - 1.5f, cy), im(cx + 5, cy), im(cx - 4, cy + 5), colour);
}

bool bullets_dropdown(AppState& state, bool rtl)
{
    const ThemePalette pal = current_palette(state);
    const bool enabled = is_command_enabled(state, "para.bullets");
    const float start_x = ImGui::GetCursorPosX();
    const float width = std::max(kPopupMinWidth, row_width(kBullets.size()));
    // The caption, from the reading start.
    const std::string caption(tr("Bullet Library"));
    // Reserves one text line across the full width; the caption is painted into it, four points
    // from the reading side.
    ImGui::Dummy(ImVec2(width, ImGui::GetTextLineHeight()));
    const Rect line = last_item_rect();
    const float cw = ImGui::CalcTextSize(caption.c_str()).x;
    centred_text(ImGui::GetWindowDrawList(), ImGui::GetFontSize(), rtl ? line.max.x - 4 - cw / 2 : line.min.x + 4 + cw / 2,
                 (line.min.y + line.max.y) / 2, pal.text_muted, caption);
    // A view into kBullets, which lives as long as the program, so it is still valid when the
    // command runs after the loop.
    std::optional<std::string_view> chosen;
    for (std::size_t k = 0; k < kBullets.size(); ++k) {
        if (k > 0)
            ImGui::SameLine();
        place_in_row(start_x, width, k, rtl);
        const std::string_view bullet = kBullets[k];
        Rect box;
        if (cell_button(state, "menu:para.bullets:" + std::string(bullet), bullet, enabled, box))
            chosen = bullet;
        const float cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
        const std::uint32_t ink = enabled ? pal.text : pal.text_faint;
        if (bullet == kArrowhead)
            paint_arrowhead_bullet(ImGui::GetWindowDrawList(), cx, cy, ink);
        else
            centred_text(ImGui::GetWindowDrawList(), kGlyphSize, cx, cy, ink, bullet);
    }
    ImGui::Spacing();
    // Sends "off" instead of a kind, and wins over a cell chosen in the same frame.
    if (command_row(state, "None", "para.bullets", enabled, rtl)) {
        (void)run_choice(state, "para.bullets", json::Value::object({{"off", true}}));
        return true;
    }
    if (!chosen)
        return false;
    (void)run_choice(state, "para.bullets", json::Value::object({{"kind", *chosen}}));
    return true;
}

}
