/*
 * Lists the session's clipboard ring as cards and turns clicks into edit commands. Each frame the
 * item texts are first reduced to short previews, which are copies, so the rest of the frame draws
 * from them even if a button above the list has just changed the ring. The cards are then laid out
 * one by one, mirrored when the panes are. A click on a card is remembered as a command name and
 * an index, and dispatched after the list is closed, so the ring is not changed while its cards
 * are being drawn.
 */
#include "ui/panes/clipboard_pane.h"

#include "base/utf8.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace calvera::ui {
namespace {

using panes_detail::im;

constexpr float kButtonSize = panes_detail::kPaneButtonTextSize;
constexpr float kHintSize = 12;
constexpr float kCardTextSize = 12.5f;
constexpr float kCardMargin = 8;
constexpr float kCardRounding = 6;
constexpr float kCardGap = 6;
constexpr std::string_view kEllipsis = "\u2026";

// The object replacement character U+FFFC counts as a break, so an item made of nothing but
// objects gives an empty preview. The zero width space U+200B lies just past the range below and
// does not break.
bool is_break(char32_t c)
{
    switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ': case U'\u0085': case U'\u00A0':
    case U'\u1680': case U'\u2028': case U'\u2029': case U'\u202F': case U'\u205F': case U'\u3000': case U'\uFFFC':
        return true;
    default:
        return c >= U'\u2000' && c <= U'\u200A';
    }
}

// "Paste All" and "Clear All" from the start edge, greyed while nothing is collected.
void clipboard_pane_buttons(AppState& state, std::size_t items, bool rtl)
{
    const bool enabled = items > 0;
    const panes_detail::PaneButton buttons[] = {{"clipboard.pasteAll", tr_noop("Paste All"), enabled},
                                                {"clipboard.clear", tr_noop("Clear All"), enabled}};
    // Empty when neither button was pressed; an empty optional equals neither name, so both
    // branches are skipped.
    const std::optional<std::string_view> command = panes_detail::pane_button_row(state, buttons, rtl);
    if (command == "clipboard.pasteAll") {
        (void)dispatch_command(state, "edit.pasteAllClipboard", json::Value::object());
        // Pasting hands the keyboard back to the canvas; clearing leaves it where it is.
        state.canvas_focus_request = true;
    } else if (command == "clipboard.clear") {
        (void)dispatch_command(state, "edit.clearClipboard", json::Value::object());
    }
}

// The preview's lines at `width`, at most three, the last ending in "…" when text was left out.
std::vector<std::string> card_lines(std::string_view preview, float width)
{
    const bool rtl = heading_is_rtl(preview);
    std::vector<std::string> lines = panes_detail::wrap_lines(preview, kCardTextSize, width, rtl);
    if (lines.size() <= kClipboardCardLines)
        return lines;
    lines.resize(kClipboardCardLines);
    std::string& last = lines.back();
    // Whole characters go until the ellipsis fits too, so no UTF-8 sequence is cut in half. If the
    // line runs empty, the ellipsis stands alone, however narrow the width.
    while (!last.empty() && chrome_text_size(kCardTextSize, last + std::string(kEllipsis), rtl).width > width)
        last.erase(base::utf8::prev_boundary(last, last.size()));
    last += kEllipsis;
    return lines;
}

}

// Walks the text by decoded character and counts characters, not bytes. A run of breaks only sets
// a flag, and the space is written together with the next character, so " a \n b " becomes "a b"
// with no space at either end.
std::string clipboard_preview(std::string_view text)
{
    std::string out;
    std::size_t written = 0;
    bool pending_space = false;
    for (std::size_t at = 0; at < text.size();) {
        const base::utf8::Decoded decoded = base::utf8::decode(text, at);
        const std::string_view piece = text.substr(at, decoded.length);
        at += decoded.length;
        if (is_break(decoded.scalar)) {
            pending_space = !out.empty();
            continue;
        }
        // The space and the character after it are admitted together or not at all. With 119
        // written and a space pending, 119 + 2 exceeds 120, so the ellipsis follows the 119th
        // character directly.
        const std::size_t needed = pending_space ? 2 : 1;
        if (written + needed > kClipboardPreviewLength) {
            out += kEllipsis;
            return out;
        }
        if (pending_space)
            out += ' ';
        out += piece;
        written += needed;
        pending_space = false;
    }
    return out;
}

void clipboard_pane(AppState& state)
{
    if (side_pane_header(state, "clipboard_pane", "Clipboard")) {
        (void)dispatch_command(state, "edit.clipboardPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    std::vector<std::string> previews;
    for (const engine::ClipboardItem& item : state.session.clipboard.ring)
        previews.push_back(clipboard_preview(item.text));
    clipboard_pane_buttons(state, previews.size(), rtl);
    const std::string_view hint = tr(previews.empty() ? "Nothing collected yet. Items you copy or cut appear here."
                                                      : "Click an item to paste it.");
    note_drawn_text(hint);
    panes_detail::wrapped_text(hint, kHintSize, ImGui::GetContentRegionAvail().x, palette.text_muted, rtl);
    ImGui::Separator();

    ImGui::BeginChild("clipboard_list", ImVec2(0, 0), false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float full = std::max(ImGui::GetContentRegionAvail().x, 60.0f);
    // Holds at most one command per frame. The name is a view of a string literal, so it outlives
    // the loop.
    std::optional<std::pair<std::string_view, std::size_t>> command;
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const ImVec2 top = ImGui::GetCursorScreenPos();
        const std::string index = std::to_string(i);
        // The delete button at the far end, the text in what is left.
        const std::string_view delete_label = tr("Delete");
        const float delete_width = chrome_text_size(kButtonSize, delete_label, rtl).width + 10;
        // What remains after both margins, the delete column and a gap of 6. With a card 300 wide
        // and a delete column of 50, the text gets 300 - 16 - 50 - 6 = 228.
        const float text_width = full - 2 * kCardMargin - delete_width - 6;
        const std::string shown = previews[i].empty() ? std::string(tr("(picture or object)")) : previews[i];
        const std::vector<std::string> lines = card_lines(shown, std::max(text_width, 20.0f));
        const float line_height = chrome_text_size(kCardTextSize, "Ag", false).height;
        const float height = static_cast<float>(lines.size()) * line_height + 2 * kCardMargin;
        const Rect card{{top.x, top.y}, {top.x + full, top.y + height}};

        dl->AddRectFilled(im(card.min), im(card.max), palette.raised_fill, kCardRounding);
        const std::string item_id = "clipboard.item:" + index;
        // The card pastes wherever its delete column is not.
        const float paste_width = card.width() - delete_width - kCardMargin;
        const Rect paste = rtl ? Rect{{card.max.x - paste_width, card.min.y}, card.max}
                               : Rect{card.min, {card.min.x + paste_width, card.max.y}};
        ImGui::SetCursorScreenPos(im(paste.min));
        const bool pasted = ImGui::InvisibleButton(item_id.c_str(), ImVec2(paste.width(), paste.height()));
        const bool hovered = ImGui::IsItemHovered();
        if (hovered) {
            // Painted over the card's fill but before the border and the text, which would
            // otherwise be covered.
            dl->AddRectFilled(im(card.min), im(card.max), palette.hover_fill, kCardRounding);
            show_tooltip(tr("Paste"), rtl);
        }
        dl->AddRect(im(card.min), im(card.max), palette.border, kCardRounding);
        float y = card.min.y + kCardMargin;
        for (const std::string& line : lines) {
            // The line's own script decides how it is shaped, while the pane's direction decides
            // which edge it stands at.
            const bool line_rtl = heading_is_rtl(line);
            const ChromeTextSize extent = chrome_text_size(kCardTextSize, line, line_rtl);
            const float x = rtl ? card.max.x - kCardMargin - extent.width : card.min.x + kCardMargin;
            chrome_text(dl, kCardTextSize, ImVec2(x, y), previews[i].empty() ? palette.text_muted : palette.text, line,
                        line_rtl);
            y += line_height;
        }
        note_drawn_text(shown);
        state.widgets.push_back({item_id, paste, true, false});
        Rect deleted;
        const Point2 delete_at{rtl ? card.min.x + kCardMargin : card.max.x - kCardMargin - delete_width,
                               card.min.y + kCardMargin - 2};
        if (panes_detail::pane_text_button(state, "clipboard.delete:" + index, delete_label, delete_at, rtl, true, false, deleted))
            command = {"edit.deleteClipboardItem", i};
        else if (pasted)
            command = {"edit.pasteClipboardItem", i};
        // The buttons were placed by hand, so the layout cursor is put back at the card's lower
        // edge; the item after it adds the gap and the full width to the list's scrollable
        // content.
        ImGui::SetCursorScreenPos(ImVec2(top.x, card.max.y));
        ImGui::Dummy(ImVec2(full, kCardGap));
    }
    ImGui::EndChild();
    if (command) {
        (void)dispatch_command(state, command->first,
                               json::Value::object({{"index", static_cast<std::uint64_t>(command->second)}}));
        if (command->first == "edit.pasteClipboardItem")
            state.canvas_focus_request = true;
    }
}

}
