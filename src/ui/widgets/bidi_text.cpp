/*
 * Splits text into directional runs, wraps them into rows and draws the rows as labels and buttons
 * in the current ImGui window. Neutral characters are resolved over a whole line before it is
 * wrapped, while the visual order is worked out per finished row, since reordering before the
 * breaks are known would put words on the wrong rows. Measuring and painting each look up the
 * current text layer, so both should run under the same layer, at the size kept in the layout. The
 * widgets submit an invisible button, read its state, and paint over it when it is visible.
 */
#include "ui/widgets/bidi_text.h"

#include "base/utf8.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::ui {

namespace {

namespace utf8 = base::utf8;

bool is_arabic_digit(char32_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

// The order of the tests matters: both sets of Arabic digits lie inside the Arabic ranges, so they
// must be caught first to run left to right as numbers do. Rtl comes from the Arabic ranges alone;
// an alphabetic character outside them is Ltr.
BidiClass class_of(char32_t c)
{
    if ((c >= U'0' && c <= U'9') || is_arabic_digit(c))
        return BidiClass::Ltr;
    // The separators U+066B and U+066C fall through to Neutral, so between two digits they take
    // Ltr and the number stays one run.
    if (in_arabic_range(c) && c != 0x066B && c != 0x066C)
        return BidiClass::Rtl;
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
        return BidiClass::Ltr;
    // ASCII letters were handled above and no other alphabetic character lies below U+00AA, so the
    // ICU lookup is skipped there.
    if (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return BidiClass::Ltr;
    return BidiClass::Neutral;
}

struct Char {
    char32_t scalar;
    // Byte offsets into the source text, end exclusive, so a run is cut from the original bytes
    // without encoding scalars again.
    std::size_t begin;
    std::size_t end;
};

std::vector<Char> chars_of(std::string_view text)
{
    std::vector<Char> out;
    // The walk moves on by the decoded length, so it relies on decode reporting at least one byte.
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::decode(text, i);
        out.push_back(Char{d.scalar, i, i + d.length});
        i += d.length;
    }
    return out;
}

struct MeasuredRun {
    // Points into the vector of runs of the line being laid out, which must stay unchanged while
    // this is in use.
    const BidiRun* run = nullptr;
    float width = 0;
    BlockSize block;  // none for a space run
};

}

bool in_arabic_range(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

std::vector<BidiClass> classify_bidi_chars(std::string_view text)
{
    std::vector<BidiClass> out;
    for (const Char& c : chars_of(text))
        out.push_back(class_of(c.scalar));
    return out;
}

// Classes are resolved first, then equal neighbours are joined. In a left-to-right paragraph "ab
// (cd)" gives "ab", " " and "(cd)"; in a right-to-left one the final bracket lies between Ltr and
// the paragraph's Rtl, so it becomes a run of its own.
std::vector<BidiRun> split_bidi_runs(std::string_view text, bool rtl)
{
    const std::vector<Char> chars = chars_of(text);
    std::vector<BidiClass> classes;
    classes.reserve(chars.size());
    for (const Char& c : chars)
        classes.push_back(class_of(c.scalar));
    // A stretch of neutrals between two characters of one class takes that class; any other
    // stretch takes the paragraph's.
    const BidiClass base = rtl ? BidiClass::Rtl : BidiClass::Ltr;
    for (std::size_t i = 0; i < classes.size();) {
        if (classes[i] != BidiClass::Neutral) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < classes.size() && classes[j] == BidiClass::Neutral)
            ++j;
        // The ends of the text count as characters of the paragraph's direction. The class before
        // the stretch is never Neutral, because earlier stretches are already resolved.
        const BidiClass before = i == 0 ? base : classes[i - 1];
        const BidiClass after = j == classes.size() ? base : classes[j];
        const BidiClass resolved = before == after ? before : base;
        std::fill(classes.begin() + static_cast<std::ptrdiff_t>(i), classes.begin() + static_cast<std::ptrdiff_t>(j),
                  resolved);
        i = j;
    }
    std::vector<BidiRun> runs;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const bool char_rtl = classes[i] == BidiClass::Rtl;
        const bool space = chars[i].scalar == U' ';
        const bool arabic = in_arabic_range(chars[i].scalar);
        // A space is a run by itself, so two in a row give two runs. The last test cuts a
        // right-to-left stretch where Arabic-range characters meet others, such as brackets; index
        // i - 1 is valid there because the first character has already stopped at runs.empty().
        const bool starts = runs.empty() || char_rtl != runs.back().rtl || space || runs.back().space ||
                            (char_rtl && arabic != in_arabic_range(chars[i - 1].scalar));
        const std::string_view piece = text.substr(chars[i].begin, chars[i].end - chars[i].begin);
        if (starts)
            runs.push_back(BidiRun{std::string(piece), char_rtl, space});
        else
            runs.back().text += piece;
    }
    return runs;
}

std::vector<std::size_t> bidi_levels_for_direction(const std::vector<BidiRun>& runs, bool rtl)
{
    std::vector<int> levels;
    levels.reserve(runs.size());
    // Odd levels read right to left and even ones left to right: a left-to-right paragraph uses 0
    // and 1, a right-to-left one 1 and 2.
    for (const BidiRun& run : runs)
        levels.push_back(rtl ? 2 - (run.rtl ? 1 : 0) : (run.rtl ? 1 : 0));
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const int highest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    // Reverses each stretch at level k or above, from the highest level down. With levels 1 1 2 2
    // 2, k = 2 turns the order 0 1 2 3 4 into 0 1 4 3 2, and k = 1 turns that into 2 3 4 1 0: the
    // Latin phrase reads forwards, to the left of the Arabic.
    for (int k = highest; k >= 1; --k) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < k) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[order[j]] >= k)
                ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

std::string bidi_runs(std::string_view text, bool rtl)
{
    const std::vector<BidiRun> runs = split_bidi_runs(text, rtl);
    std::string out;
    for (const std::size_t index : bidi_levels_for_direction(runs, rtl))
        out += runs[index].text;
    return out;
}

BidiLayout layout_bidi_text(std::string_view text, bool rtl, float wrap_width, const BlockMeasure& measure)
{
    BidiLayout layout;
    const float line_height = measure(" ", false).height;
    // The advance is measured between two letters instead of on a lone space, and is at least 1 so
    // that words stay apart.
    const float space_advance = std::max(measure("a a", false).width - measure("aa", false).width, 1.0f);
    // The bound is inclusive so that an empty text, or the end after a final LF, still gives one
    // empty row of line height.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::vector<BidiRun> runs = split_bidi_runs(text.substr(start, end - start), rtl);
        std::vector<MeasuredRun> measured;
        measured.reserve(runs.size());
        for (const BidiRun& run : runs) {
            if (run.space) {
                measured.push_back(MeasuredRun{&run, space_advance, {}});
                continue;
            }
            // A run is measured whole, because Arabic letters join and their separate widths would
            // not add up to the run's.
            const BlockSize block = measure(run.text, run.rtl);
            measured.push_back(MeasuredRun{&run, block.width, block});
        }
        // Greedy wrapping at spaces of the paragraph's own direction.
        const auto break_space = [&](std::size_t i) { return runs[i].space && runs[i].rtl == rtl; };
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        float running = 0;
        std::size_t row_start = 0;
        for (std::size_t i = 0; i < runs.size();) {
            while (i < runs.size() && break_space(i)) {
                running += measured[i].width;
                ++i;
            }
            if (i == runs.size())
                break;
            // A word is everything up to the next break space, so a space of the other direction
            // stays inside it and keeps the phrase together.
            std::size_t k = i;
            float word = 0;
            while (k < runs.size() && !break_space(k))
                word += measured[k++].width;
            const bool has_word = std::any_of(runs.begin() + static_cast<std::ptrdiff_t>(row_start),
                                              runs.begin() + static_cast<std::ptrdiff_t>(i),
                                              [](const BidiRun& r) { return !r.space; });
            // With a limit of 100, a word of 60, a space of 5 and a word of 50 come to 115, so the
            // second word starts a new row. has_word stops leading spaces from becoming a row of
            // their own.
            if (wrap_width < running + word && i > row_start && has_word) {
                ranges.emplace_back(row_start, i);
                running = 0;
                row_start = i;
            }
            running += word;
            i = k;
        }
        // Closes the last row; for a line without runs this is the range 0 to 0, which still
        // yields a row.
        ranges.emplace_back(row_start, runs.size());
        for (auto [first, last] : ranges) {
            // Spaces at both ends of a row are dropped before ordering, so they neither widen it
            // nor shift its alignment.
            while (first < last && runs[first].space)
                ++first;
            while (last > first && runs[last - 1].space)
                --last;
            std::vector<BidiRun> row_runs(runs.begin() + static_cast<std::ptrdiff_t>(first),
                                          runs.begin() + static_cast<std::ptrdiff_t>(last));
            BidiRow row;
            float x = 0;
            float height = line_height;
            for (const std::size_t index : bidi_levels_for_direction(row_runs, rtl)) {
                // The order counts from the row's first run, while measured covers the whole line.
                const MeasuredRun& m = measured[first + index];
                if (!m.run->space) {
                    row.items.push_back(BidiItem{m.run->text, m.run->rtl, x, m.block.width, m.block.height});
                    height = std::max(height, m.block.height);
                }
                // Spaces make no item; they only move x on, which leaves the gap.
                x += m.width;
            }
            row.width = x;
            row.height = height + 2.0f;
            layout.width = std::max(layout.width, row.width);
            layout.height += row.height;
            layout.rows.push_back(std::move(row));
        }
        start = end + 1;
    }
    return layout;
}

BidiLayout layout_bidi_text(std::string_view text, bool rtl, float pixel_size, float wrap_width)
{
    const float size = pixel_size > 0 ? pixel_size : ImGui::GetFontSize();
    // The layer may be null; blocks are then measured with ImGui's own font, as paint_bidi_rows
    // draws them in that case.
    TextLayer* layer = current_text_layer();
    BidiLayout layout = layout_bidi_text(text, rtl, wrap_width, [&](std::string_view block, bool block_rtl) {
        if (!layer) {
            const ImVec2 s = ImGui::GetFont()->CalcTextSizeA(size, std::numeric_limits<float>::max(), 0,
                                                             block.data(), block.data() + block.size());
            return BlockSize{s.x, s.y};
        }
        const ShapedLine line = layer->shape(block, size, block_rtl);
        return BlockSize{static_cast<float>(line.width), static_cast<float>(line.height)};
    });
    layout.pixel_size = size;
    return layout;
}

void paint_bidi_rows(const BidiLayout& layout, ScreenRect rect, BidiAlign align, std::uint32_t colour)
{
    TextLayer* layer = current_text_layer();
    ImDrawList* list = ImGui::GetWindowDrawList();
    float y = rect.y0;
    for (const BidiRow& row : layout.rows) {
        const float left = align == BidiAlign::Left     ? rect.x0
                           : align == BidiAlign::Centre ? (rect.x0 + rect.x1) / 2 - row.width / 2
                                                        : rect.x1 - row.width;
        for (const BidiItem& item : row.items) {
            if (item.text.empty())
                continue;
            // The 2 added to the row height is taken off again before centring: a block 10 high in
            // a row of 22 starts 5 below the row's top.
            const Point2 at{left + item.x, y + ((row.height - 2) - item.height) / 2};
            if (layer)
                layer->draw(at, item.text, layout.pixel_size, colour, item.rtl);
            else
                list->AddText(ImGui::GetFont(), layout.pixel_size, ImVec2(at.x, at.y), colour, item.text.data(),
                              item.text.data() + item.text.size());
        }
        y += row.height;
    }
}

namespace {

// Reads the state of the last submitted item, so it must be called before another item is
// submitted.
WidgetResponse response_of(ImVec2 min, ImVec2 size)
{
    WidgetResponse r;
    r.hovered = ImGui::IsItemHovered();
    r.held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    // A click counts on the press, not the release. Enter and Space work on a focused item,
    // without key repeat.
    r.clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left) ||
                (ImGui::IsItemFocused() && (ImGui::IsKeyPressed(ImGuiKey_Enter, false) ||
                                            ImGui::IsKeyPressed(ImGuiKey_Space, false)));
    r.focused = ImGui::IsItemFocused();
    r.x = min.x;
    r.y = min.y;
    r.width = size.x;
    r.height = size.y;
    return r;
}

std::uint32_t u32(ImGuiCol col) { return ImGui::GetColorU32(col); }

}

WidgetResponse bidi_label(std::string_view text, bool rtl, float pixel_size, LabelColour colour, BidiAlign align)
{
    const std::uint32_t tint = colour == LabelColour::Text     ? u32(ImGuiCol_Text)
                               : colour == LabelColour::Strong ? u32(ImGuiCol_Text)
                                                               : u32(ImGuiCol_TextDisabled);
    const float available = ImGui::GetContentRegionAvail().x;
    // A NaN width is caught apart, since std::max would pass it on.
    const float wrap = std::isnan(available) ? 10.0f : std::max(available, 10.0f);
    const BidiLayout layout = layout_bidi_text(text, rtl, pixel_size, wrap);
    const ImVec2 size(align == BidiAlign::Centre ? wrap : std::min(layout.width, wrap), layout.height);
    // Taken before the button is submitted, because that moves the cursor.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // The text is the id, so labels with equal text in one id scope share it.
    ImGui::PushID(text.data(), text.data() + text.size());
    // ImGui asserts on a zero-sized invisible button, which an empty label would otherwise ask
    // for.
    ImGui::InvisibleButton("##bidi_label", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                           ImGuiButtonFlags_None);
    ImGui::PopID();
    const WidgetResponse response = response_of(min, size);
    if (ImGui::IsItemVisible()) {
        note_drawn_text(text);
        paint_bidi_rows(layout, ScreenRect{min.x, min.y, min.x + size.x, min.y + size.y}, align, tint);
    }
    return response;
}

WidgetResponse bidi_button(std::string_view text, bool rtl, BidiButtonKind kind, float min_width, float min_height)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // An infinite limit is never exceeded, so only a LF starts a new row.
    const BidiLayout layout = layout_bidi_text(text, rtl, 0.0f, std::numeric_limits<float>::infinity());
    const float interactive = ImGui::GetFrameHeight();
    const ImVec2 size(std::max({layout.width + 2 * style.FramePadding.x, min_width, 0.0f}),
                      std::max({layout.height + 2 * style.FramePadding.y, min_height, interactive}));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::PushID(text.data(), text.data() + text.size());
    ImGui::InvisibleButton("##bidi_button", size);
    ImGui::PopID();
    const WidgetResponse response = response_of(min, size);
    if (!ImGui::IsItemVisible())
        return response;
    note_drawn_text(text);
    const bool active = response.held || response.focused;
    // Zero means not drawn: a Selectable button without the pointer over it shows just its text.
    std::uint32_t fill = 0, stroke = 0, tint = u32(ImGuiCol_Text);
    switch (kind) {
    case BidiButtonKind::Standard:
        fill = u32(active ? ImGuiCol_ButtonActive : response.hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
        stroke = u32(ImGuiCol_Border);
        break;
    case BidiButtonKind::Accent:
        // Held is tested before hovered, since a pressed button is normally hovered too.
        fill = response.held ? kAccentPressed : response.hovered ? kAccentHovered : kAccentNormal;
        tint = 0xFFFFFFFF;
        break;
    case BidiButtonKind::Selected:
        fill = u32(ImGuiCol_Header);
        stroke = u32(ImGuiCol_Border);
        tint = u32(ImGuiCol_Text);
        break;
    case BidiButtonKind::Selectable:
        if (response.hovered) {
            fill = u32(ImGuiCol_ButtonHovered);
            stroke = u32(ImGuiCol_Border);
        }
        break;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 max(min.x + size.x, min.y + size.y);
    if (fill != 0)
        list->AddRectFilled(min, max, fill, style.FrameRounding);
    if (stroke != 0)
        list->AddRect(min, max, stroke, style.FrameRounding);
    const float cx = min.x + size.x / 2, cy = min.y + size.y / 2;
    // The rectangle is exactly the layout's size, centred in the button, so shorter rows are
    // centred under the widest one.
    paint_bidi_rows(layout,
                    ScreenRect{cx - layout.width / 2, cy - layout.height / 2, cx + layout.width / 2, cy + layout.height / 2},
                    BidiAlign::Centre, tint);
    return response;
}

}
