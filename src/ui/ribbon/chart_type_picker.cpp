/*
 * Shows a grid of chart types with small drawn samples and sends the chosen one on as a command,
 * either to insert a chart or to change the selected one. chart_type_dialog_open creates the
 * dialog with a JSON form holding the mode and the type. chart_type_dialog_body draws the cards,
 * writes clicks back to that form and reads it again on confirming, so the form carries the choice
 * from frame to frame. A card's index in the table ties its type and caption to its sample, whose
 * colours come from the document's theme.
 */
#include "ui/ribbon/chart_type_picker.h"

#include "json/field_table.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::ui {

namespace {

// The order is binding: chart_type_preview picks its drawing by the index in this table, so a card
// that is moved or inserted needs the same change in that switch. The first entry is also the
// fallback of card_of.
constexpr ChartTypeCard kCards[] = {
    {"column", tr_noop("Clustered Column")}, {"columnStacked", tr_noop("Stacked Column")},
    {"bar", tr_noop("Clustered Bar")},       {"barStacked", tr_noop("Stacked Bar")},
    {"line", tr_noop("Line")},               {"area", tr_noop("Area")},
    {"pie", tr_noop("Pie")},                 {"doughnut", tr_noop("Doughnut")},
    {"scatter", tr_noop("Scatter")},
};

constexpr doc::Rgb kDefaultSeries[] = {{0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}};
// The first accent's place in the theme's list: dark 1, light 1, dark 2, light 2 come before it.
constexpr std::size_t kFirstAccent = 4;

// Three series of four values, as shares of the plot's height.
constexpr float kSample[3][4] = {{0.45f, 0.6f, 0.5f, 0.8f}, {0.3f, 0.4f, 0.65f, 0.5f}, {0.2f, 0.3f, 0.35f, 0.6f}};

constexpr float kCardWidth = 112;
constexpr float kCardHeight = 92;
constexpr float kCardSpacing = 8;
constexpr float kCaptionSize = 11;

// An unknown type selects the first card, so the result is a valid index into kCards in every
// case.
std::size_t card_of(std::string_view type)
{
    for (std::size_t i = 0; i < std::size(kCards); ++i) {
        if (kCards[i].type == type)
            return i;
    }
    return 0;
}

// The returned view can point into the form's own string, so it must not be used after the form's
// type is set again.
std::string_view form_type(const json::Value& form)
{
    const json::Value* v = form.get("type");
    return v && v->is_string() ? v->str() : std::string_view("column");
}

std::uint32_t packed(doc::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

}

std::span<const ChartTypeCard> chart_type_cards() { return kCards; }

// Each colour falls back on its own: a theme list of five entries supplies only the first series,
// from index 4, and the other two come from kDefaultSeries.
std::array<doc::Rgb, 3> chart_series_colours(std::span<const doc::Rgb> theme_colours)
{
    std::array<doc::Rgb, 3> out{};
    for (std::size_t k = 0; k < 3; ++k)
        out[k] = kFirstAccent + k < theme_colours.size() ? theme_colours[kFirstAccent + k] : kDefaultSeries[k];
    return out;
}

// Changing needs a selected chart and gives no dialog without one. Inserting works either way, but
// a selected chart still decides which type is marked at first.
std::optional<Dialog> chart_type_dialog_open(const AppState& state, bool change)
{
    const doc::ChartSpec* chart = selected_chart_spec(state.session);
    if (change && !chart)
        return std::nullopt;
    const std::string_view type = chart ? json::enum_name(chart->type) : std::string_view("column");
    return Dialog{change ? "changeChartType" : "insertChart",
                  json::Value::object({{"change", change}, {"type", std::string(type)}}), json::Value::object()};
}

// Draws in fractions of the plot, so the sample scales with the area given. An index without a
// case draws nothing.
void chart_type_preview(ImDrawList* dl, const Rect& area, std::size_t index, const std::array<std::uint32_t, 3>& series,
                        std::uint32_t axis, std::uint32_t hole)
{
    // The margin is 12 percent of the shorter side: an area of 76 by 60 loses 7.2 at each edge,
    // which leaves a plot of 61.6 by 45.6.
    const float inset = 0.12f * std::min(area.width(), area.height());
    const Rect p{{area.min.x + inset, area.min.y + inset}, {area.max.x - inset, area.max.y - inset}};
    const float w = p.width(), h = p.height();
    // Maps fractions to screen positions, with y = 0 at the top and y = 1 at the baseline. A value
    // v therefore reaches up to 1 - v.
    const auto at = [&](float x, float y) { return ImVec2(p.min.x + x * w, p.min.y + y * h); };
    const auto bar = [&](float x0, float y0, float x1, float y1, std::uint32_t c) {
        dl->AddRectFilled(at(x0, y0), at(x1, y1), c);
    };
    // The bar types lay the column shapes on their side: x runs up the plot, y from the left.
    const auto sideways = [&](float x0, float y0, float x1, float y1, std::uint32_t c) {
        // The corners swap roles so that the first one stays the upper left. A column from x 0.04
        // to 0.125 with its top at 0.55 becomes a bar from 0 to 0.45 across, between 0.875 and
        // 0.96 down, so the first group lies at the bottom.
        dl->AddRectFilled(at(1 - y1, 1 - x1), at(1 - y0, 1 - x0), c);
    };
    // Draws three groups from the first three of the four sample values; the shape passed in
    // decides whether they stand or lie.
    const auto column_bars = [&](bool stacked, const auto& draw) {
        for (int i = 0; i < 3; ++i) {
            const float band = static_cast<float>(i) / 3;
            float base = 1;
            for (int k = 0; k < 3; ++k) {
                const float v = kSample[k][i];
                if (stacked) {
                    // Each piece starts where the one before ended. The factor 0.4 keeps the pile
                    // inside the plot: the third group adds up to 0.5 + 0.65 + 0.35 = 1.5 and so
                    // reaches a height of 0.6.
                    draw(band + 0.06f, base - 0.4f * v, band + 0.27f, base, series[static_cast<std::size_t>(k)]);
                    base -= 0.4f * v;
                } else {
                    // Three columns of 0.085 after a lead of 0.04 end at 0.295 of a group 0.333
                    // wide, which leaves a gap before the next group.
                    const float x = band + 0.04f + 0.085f * static_cast<float>(k);
                    draw(x, 1 - v, x + 0.085f, 1, series[static_cast<std::size_t>(k)]);
                }
            }
        }
    };
    const auto pie = [&] {
        const ImVec2 c = at(0.5f, 0.5f);
        const float r = std::min(w, h) / 2;
        // Shares of 42, 33 and 25 percent, clockwise from the top.
        const float shares[] = {0.42f, 0.33f, 0.25f};
        // Screen y grows downwards, so an angle of minus a quarter turn points up and rising
        // angles run clockwise.
        float start = -std::numbers::pi_v<float> / 2;
        for (std::size_t k = 0; k < 3; ++k) {
            const float end = start + shares[k] * 2 * std::numbers::pi_v<float>;
            // A slice is the centre plus 13 points along its arc. The convex fill needs slices of
            // at most half a turn; the largest share, 0.42, spans about 151 degrees. Filling also
            // empties the path, so the next slice starts anew.
            dl->PathLineTo(c);
            for (int s = 0; s <= 12; ++s) {
                const float t = start + (end - start) * static_cast<float>(s) / 12;
                dl->PathLineTo(ImVec2(c.x + r * std::cos(t), c.y + r * std::sin(t)));
            }
            dl->PathFillConvex(series[k]);
            start = end;
        }
        return std::pair{c, r};
    };
    const float xs[] = {0, 1.0f / 3, 2.0f / 3, 1};
    switch (index) {
    case 0:
    case 1:
        column_bars(index == 1, bar);
        dl->AddLine(at(0, 1), at(1, 1), axis, 1);
        return;
    case 2:
    case 3:
        column_bars(index == 3, sideways);
        dl->AddLine(at(0, 0), at(0, 1), axis, 1);
        return;
    case 4:
        for (std::size_t k = 0; k < 2; ++k) {
            ImVec2 points[4];
            for (int i = 0; i < 4; ++i)
                points[i] = at(xs[i], 1 - kSample[k][i]);
            dl->AddPolyline(points, 4, series[k], 0, 2);
        }
        dl->AddLine(at(0, 1), at(1, 1), axis, 1);
        return;
    case 5:
        // The second series is painted over the first and hides it wherever the two overlap.
        for (std::size_t k = 0; k < 2; ++k) {
            // Each band between two points is convex on its own; together they are the area.
            for (int i = 0; i < 3; ++i) {
                const ImVec2 quad[4] = {at(xs[i], 1), at(xs[i], 1 - kSample[k][i]), at(xs[i + 1], 1 - kSample[k][i + 1]),
                                        at(xs[i + 1], 1)};
                dl->AddConvexPolyFilled(quad, 4, series[k]);
            }
        }
        dl->AddLine(at(0, 1), at(1, 1), axis, 1);
        return;
    case 6:
        (void)pie();
        return;
    case 7: {
        const auto [c, r] = pie();
        // The hole is painted over the finished pie rather than cut out, so it has to come after
        // the slices and in a colour that suits the background.
        dl->AddCircleFilled(c, r / 2, hole, 24);
        return;
    }
    case 8: {
        constexpr float dx[] = {0.08f, 0.28f, 0.48f, 0.68f, 0.88f};
        constexpr float y1[] = {0.9f, 0.65f, 0.6f, 0.35f, 0.3f};
        constexpr float y2[] = {0.7f, 0.45f, 0.4f, 0.15f, 0.1f};
        for (int i = 0; i < 5; ++i) {
            dl->AddCircleFilled(at(dx[i], y1[i]), 2.5f, series[0], 8);
            dl->AddCircleFilled(at(dx[i], y2[i]), 2.5f, series[1], 8);
        }
        dl->AddLine(at(0, 0), at(0, 1), axis, 1);
        dl->AddLine(at(0, 1), at(1, 1), axis, 1);
        return;
    }
    default:
        return;
    }
}

bool chart_type_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const ThemePalette palette = current_palette(state);
    const bool rtl = state.interface_language == "ar";
    const std::array<doc::Rgb, 3> rgb = chart_series_colours(state.session.document.settings->themeColors);
    const std::array<std::uint32_t, 3> series = {packed(rgb[0]), packed(rgb[1]), packed(rgb[2])};
    // Read once before the loop, so a click in this frame moves the highlight in the next one.
    const std::size_t chosen = card_of(form_type(form));
    bool confirmed = false;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kCardSpacing, kCardSpacing));
    for (std::size_t i = 0; i < std::size(kCards); ++i) {
        if (i % 3 != 0)
            ImGui::SameLine();
        // In Arabic the first card of a row stands at its right.
        const std::size_t column = rtl ? 2 - i % 3 : i % 3;
        // Columns are 120 apart. Right to left, card 0 goes to column 2, at 240 past the padding,
        // and card 2 to column 0. The position is set after SameLine, which would otherwise place
        // the card beside the previous one.
        ImGui::SetCursorPosX(ImGui::GetStyle().WindowPadding.x + static_cast<float>(column) * (kCardWidth + kCardSpacing));
        const std::string id = "chart_types." + std::string(kCards[i].type);
        ImGui::PushID(id.c_str());
        const bool clicked = ImGui::InvisibleButton("##card", ImVec2(kCardWidth, kCardHeight));
        const bool hovered = ImGui::IsItemHovered();
        // A double click is reported at the second press, while the button reports a click on
        // release. That is why either of them sets the type below: the form must hold this card's
        // type before the confirmation is handled.
        const bool twice = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        ImGui::PopID();
        const Rect r = last_item_rect();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const bool selected = i == chosen;
        const std::uint32_t fill = selected ? palette.accent_tint : hovered ? palette.hover_fill : palette.input_fill;
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), fill, 4);
        dl->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), selected ? palette.accent : palette.border, 4, 0,
                    1);
        // The sample is 76 wide with 18 on either side, which fills the card's 112, and it ends 66
        // down, above the caption centred at 79.
        chart_type_preview(dl, Rect{{r.min.x + 18, r.min.y + 6}, {r.min.x + 18 + 76, r.min.y + 6 + 60}}, i, series,
                           palette.text_muted, palette.input_fill);
        const std::string caption = widget_label(tr(kCards[i].caption), rtl);
        // What follows "###" is the part of an ImGui label that serves only as its id, so it is
        // cut off before the text is measured and drawn. Without that mark the whole caption
        // stays.
        const std::string shown = caption.substr(0, caption.find("###"));
        const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(kCaptionSize, 1e9f, 0, shown.c_str());
        dl->AddText(ImGui::GetFont(), kCaptionSize,
                    ImVec2((r.min.x + r.max.x - extent.x) / 2, r.max.y - 13 - extent.y / 2), palette.text,
                    shown.c_str());
        if (hovered)
            ImGui::SetTooltip("%s", shown.c_str());
        if (clicked || twice)
            form.set("type", std::string(kCards[i].type));
        // The confirmation is only noted here, so the remaining cards are still drawn and the
        // pushed style is popped before the command runs.
        confirmed = confirmed || twice;
        record_form_control(state, id, true, selected);
    }
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, 4));
    const DialogButtons buttons = form_ok_cancel(state, "chart_types", true);
    if (buttons.confirm || confirmed) {
        // A missing or non-boolean mode counts as inserting. The type is read from the form again,
        // since chosen may predate a click made in this frame.
        const json::Value* change = form.get("change");
        const bool changing = change && change->is_bool() && change->boolean();
        const json::Value params = json::Value::object({{"type", std::string(form_type(form))}});
        // A refusal keeps the dialog open: the form has no room for its message.
        return static_cast<bool>(dispatch_command(state, changing ? "chart.type" : "insert.chart", params));
    }
    return buttons.cancel;
}

}
