/*
 * Keeps the Borders and Shading dialog as a JSON record that is parsed into a BordersForm, drawn,
 * edited and written back on every frame. Opening the dialog fills that form from the paragraph
 * and section at the caret and stores a second copy as the opening state. On OK the edited form is
 * compared with that copy, and only the targets that differ become commands, dispatched so that
 * they join into one undo step. Sides, settings and styles travel as small indices into the name
 * tables at the top, so the tables, BorderSpec and the preview's segments must keep the same
 * order.
 */
#include "ui/dialogs/borders/borders_dialog.h"

#include "doc/props/resolve.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/page/page.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace calvera::ui {

namespace {

// Indexed like BorderSpec::sides, and used as the keys of the sides object that the commands
// carry. Reordering it would send one side's border under another side's name.
constexpr std::array<std::string_view, 5> kSideNames = {"top", "bottom", "left", "right", "between"};
constexpr std::array<std::string_view, 5> kSettingNames = {"none", "box", "shadow", "threeD", "custom"};
constexpr std::array<std::string_view, 5> kSettingLabels = {tr_noop("None"), tr_noop("Box"), tr_noop("Shadow"),
                                                            tr_noop("3-D"), tr_noop("Custom")};
constexpr std::array<std::string_view, 9> kStyleNames = {"none",  "single", "double",  "dotted", "dashed",
                                                         "thick", "triple", "dotDash", "wave"};
// The same order as kStyleNames, differing only at index 0, where the border commands are given
// "nil" and the stored form keeps "none".
constexpr std::array<std::string_view, 9> kStyleCommandNames = {"nil",   "single", "double",  "dotted", "dashed",
                                                                "thick", "triple", "dotDash", "wave"};
// The chooser's order, by style value, and its labels.
constexpr std::array<std::uint8_t, 6> kOfferedStyles = {1, 3, 4, 2, 6, 5};
// Indexed by style value. The empty entries at 0, 7 and 8 are styles the chooser does not offer;
// border_editor falls back to the plain name when a document already uses one.
constexpr std::array<std::string_view, 9> kStyleLabels = {"",           tr_noop("Single"), tr_noop("Double"),
                                                          tr_noop("Dotted"), tr_noop("Dashed"), tr_noop("Thick"),
                                                          tr_noop("Triple"), "",                ""};
constexpr std::array<float, 9> kWidths = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2.25f, 3, 4.5f, 6};
constexpr float kMinBorderWidth = 0.25f;
constexpr float kMaxBorderWidth = 6;
constexpr float kDefaultBorderWidth = 0.5f;
// In screen pixels. A click this far or farther from each side of the preview picks nothing.
constexpr float kPickDistance = 14;

// Gives six upper-case digits without a leading sign, so 255, 128, 0 becomes "FF8000". The eight
// bytes hold those digits and the terminator.
std::string hex_of(const doc::Rgb& rgb)
{
    std::array<char, 8> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return buffer.data();
}

// A border counts only when it is set, has a style other than None and has a positive width; a
// stored border of width 0 is treated like a missing one.
bool present(const std::optional<doc::Border>& b)
{
    return b && b->style != doc::BorderStyle::None && b->width > 0;
}

// The position of a name in its table, which is also its stored value. An unknown name gives the
// fallback instead of an error, so a record with a strange word still yields a usable index.
template <std::size_t N>
std::uint8_t index_of(const std::array<std::string_view, N>& names, std::string_view name, std::uint8_t fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<std::uint8_t>(i);
    return fallback;
}

// Writes setting and style as names instead of numbers. The indices are capped at the last entry
// before the lookup, so an out-of-range value becomes "custom" or "wave" and does not read past
// the table.
json::Value spec_json(const BorderSpec& spec)
{
    json::Value sides = json::Value::array();
    for (bool s : spec.sides)
        sides.push(s);
    return json::Value::object({{"setting", kSettingNames[std::min<std::size_t>(spec.setting, 4)]},
                                {"style", kStyleNames[std::min<std::size_t>(spec.style, 8)]},
                                {"color", spec.color},
                                {"width", spec.width},
                                {"sides", std::move(sides)}});
}

// The reverse of spec_json. Each field is read on its own: a missing key or a wrong type leaves
// the default from BorderSpec, an unknown setting becomes none and an unknown style becomes
// single. The width is taken as it comes, since border_effective_width limits it later.
BorderSpec spec_of(const json::Value* v)
{
    BorderSpec spec;
    if (!v || !v->is_object())
        return spec;
    if (const json::Value* s = v->get("setting"); s && s->is_string())
        spec.setting = index_of(kSettingNames, s->str(), 0);
    if (const json::Value* s = v->get("style"); s && s->is_string())
        spec.style = index_of(kStyleNames, s->str(), 1);
    if (const json::Value* c = v->get("color"); c && c->is_string())
        spec.color = std::string(c->str());
    if (const json::Value* w = v->get("width"); w && w->as_f64())
        spec.width = static_cast<float>(*w->as_f64());
    // Reads at most five entries. A shorter array leaves the remaining sides off, and an entry
    // that is not a boolean counts as off.
    if (const json::Value* sides = v->get("sides"); sides && sides->is_array())
        for (std::size_t i = 0; i < 5 && i < sides->as_array()->size(); ++i)
            spec.sides[i] = (*sides->as_array())[i].is_bool() && (*sides->as_array())[i].boolean();
    return spec;
}

// Turns typed colour text into six plain digits for the shading commands. Text that does not parse
// gives JSON null, which is how the form sends "no colour".
json::Value colour_or_null(std::string_view text)
{
    const std::optional<FormRgb> rgb = parse_form_color(text);
    if (!rgb)
        return json::Value();
    std::array<char, 8> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02X%02X%02X", rgb->r, rgb->g, rgb->b);
    return json::Value(std::string(buffer.data()));
}

ImU32 spec_colour(const BorderSpec& spec, ImU32 fallback)
{
    const std::optional<FormRgb> rgb = parse_form_color(spec.color);
    return rgb ? IM_COL32(rgb->r, rgb->g, rgb->b, 255) : fallback;
}

// Walks along the line in steps of on + off and cuts the last dash at the end point. With length
// 9, on 4 and off 2 it draws 0 to 4 and 6 to 9. The sum of on and off must be above zero, or the
// loop would not advance.
void dashed(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 colour, float stroke, float on, float off)
{
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0)
        return;
    const ImVec2 d((b.x - a.x) / len, (b.y - a.y) / len);
    for (float t = 0; t < len; t += on + off) {
        const float e = std::min(len, t + on);
        dl->AddLine(ImVec2(a.x + d.x * t, a.y + d.y * t), ImVec2(a.x + d.x * e, a.y + d.y * e), colour, stroke);
    }
}

// Draws one side in the given style. The segment must be horizontal or vertical, because the
// sideways shift for double and triple lines and the wave's direction are chosen from that alone.
void side_line(ImDrawList* dl, ImVec2 a, ImVec2 b, std::uint8_t style, ImU32 colour, float stroke)
{
    const bool horizontal = a.y == b.y;
    // Moves the whole segment across its own direction: down for a horizontal side, right for a
    // vertical one, and the other way when the amount is negative.
    const auto offset = [&](float by) {
        return std::pair{ImVec2(a.x + (horizontal ? 0 : by), a.y + (horizontal ? by : 0)),
                         ImVec2(b.x + (horizontal ? 0 : by), b.y + (horizontal ? by : 0))};
    };
    switch (style) {
    case 0:
        return;
    case 2:  // double
        // Two lines, each one stroke away from the centre and half as thick. A stroke of 3 gives
        // lines at -3 and 3 that are 1.5 thick, which leaves a visible gap.
        for (float by : {-stroke, stroke}) {
            const auto [p, q] = offset(by);
            dl->AddLine(p, q, colour, std::max(1.0f, stroke / 2));
        }
        return;
    case 6:  // triple
        // The outer lines sit one and a half strokes from the middle one, so a stroke of 2 gives
        // lines at -3, 0 and 3, each 1 thick.
        for (float by : {-stroke * 1.5f, 0.0f, stroke * 1.5f}) {
            const auto [p, q] = offset(by);
            dl->AddLine(p, q, colour, std::max(1.0f, stroke / 2));
        }
        return;
    case 3:
        dashed(dl, a, b, colour, stroke, stroke, stroke * 1.5f);
        return;
    case 4:
        dashed(dl, a, b, colour, stroke, stroke * 4, stroke * 2);
        return;
    case 5:
        dl->AddLine(a, b, colour, std::min(stroke * 1.5f, 6.0f));
        return;
    case 7:
        dashed(dl, a, b, colour, stroke, stroke * 4, stroke * 1.5f);
        dashed(dl, offset(0).first, b, colour, stroke, stroke, stroke * 4.5f);
        return;
    // Joins short pieces of a sine curve that swings 2 pixels to either side. The step is at least
    // one pixel, and the limit of 400 points bounds the work for a single side.
    case 8: {
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        const float step = std::max(1.0f, stroke / 4);
        ImVec2 last = a;
        int points = 0;
        for (float t = step; t <= len && points < 400; t += step, ++points) {
            const float wave = std::sin(t / 3) * 2;
            const ImVec2 at = horizontal ? ImVec2(a.x + t, a.y + wave) : ImVec2(a.x + wave, a.y + t);
            dl->AddLine(last, at, colour, stroke);
            last = at;
        }
        return;
    }
    // Style 1, single, ends here, and so does a value outside the table, which is therefore drawn
    // as a plain line.
    default:
        dl->AddLine(a, b, colour, stroke);
    }
}

// Projects the point onto the line and clamps the position to the segment, so beyond an end the
// distance is to that end. For a segment from (0,0) to (10,0), the point (5,3) is 3 away and
// (14,3) is 5 away. A segment of no length is treated as its first point, which avoids a division
// by zero.
float distance_to_segment(ImVec2 p, ImVec2 a, ImVec2 b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Draws the preview box; the side nearest a click on it, if any (mode 0 paragraph, 1 text, 2 page).
std::optional<std::size_t> border_preview(AppState& state, std::string_view id, const BorderSpec& spec,
                                          std::optional<FormRgb> fill, int mode)
{
    const ThemePalette palette = current_palette(state);
    const float width = std::max(280.0f, std::min(360.0f, ImGui::GetContentRegionAvail().x));
    const float height = mode == 2 ? 150 : 110;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The invisible button reserves the preview's space in the layout and collects the click. The
    // painting after it uses the position read just before, because the button moves the cursor
    // on.
    const bool clicked = ImGui::InvisibleButton(std::string(id).c_str(), ImVec2(width, height));
    record_dialog_control(state, id);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float L = at.x, T = at.y, R = at.x + width, B = at.y + height;
    dl->AddRectFilled(ImVec2(L, T), ImVec2(R, B), palette.input_fill);
    dl->AddRect(ImVec2(L, T), ImVec2(R, B), palette.border);
    ImVec2 min, max;
    // The box that carries fill and borders depends on the target: a band around the first rows of
    // text for a paragraph, part of a single row for text, and nearly the whole area for a page.
    // At a width of 360 the text box is 0.62 * 316, about 196 pixels wide.
    if (mode == 0) {
        min = ImVec2(L + 22, T + 22);
        max = ImVec2(R - 22, T + 66);
    } else if (mode == 1) {
        min = ImVec2(L + 22, T + 22);
        max = ImVec2(L + 22 + 0.62f * (R - L - 44), T + 36);
    } else {
        min = ImVec2(L + 10, T + 10);
        max = ImVec2(R - 10, B - 10);
    }
    // Painted before the bars and the borders, which would otherwise be hidden under it.
    if (fill)
        dl->AddRectFilled(min, max, IM_COL32(fill->r, fill->g, fill->b, 255));
    // Mixes the theme's text colour towards mid grey so that the bars stay quieter than the
    // borders. A black channel becomes 0.5 and a white one 0.95, which keeps the bars visible in
    // light and dark themes.
    const ImVec4 base = ImGui::ColorConvertU32ToFloat4(palette.text);
    const ImU32 bars = ImGui::ColorConvertFloat4ToU32(
        ImVec4(base.x * 0.45f + 0.5f, base.y * 0.45f + 0.5f, base.z * 0.45f + 0.5f, base.w * 0.45f + 0.5f));
    const float W = R - L - 52;
    // Each pair is a bar's distance from the top and its share of the full width. The short bars,
    // 0.6 and 0.4, look like the last lines of two paragraphs.
    const std::pair<float, float> rows[] = {{28, 1}, {37, 1}, {46, 1}, {55, 0.6f}, {76, 1}, {85, 1}, {94, 0.4f}};
    for (const auto& [y, part] : rows)
        if (T + y + 4 <= B)
            dl->AddRectFilled(ImVec2(L + 26, T + y), ImVec2(L + 26 + W * part, T + y + 4), bars);
    // In the order of BorderSpec::sides: top, bottom, left, right, and then the between line at
    // half height. Both the drawing and the click test index it by side.
    const std::array<std::pair<ImVec2, ImVec2>, 5> segments = {{
        {min, ImVec2(max.x, min.y)},
        {ImVec2(min.x, max.y), max},
        {min, ImVec2(min.x, max.y)},
        {ImVec2(max.x, min.y), max},
        {ImVec2(min.x, (min.y + max.y) / 2), ImVec2(max.x, (min.y + max.y) / 2)},
    }};
    const ImU32 colour = spec_colour(spec, palette.text);
    // The between line has a meaning only for paragraphs, so for text and page it is skipped even
    // if the spec has it on.
    for (std::size_t side = 0; side < 5; ++side) {
        if (!spec.sides[side] || (side == 4 && mode != 0))
            continue;
        // About 1.2 pixels for each point of width, held within 1 to 6. A width of 0.5 pt would
        // give 0.6 and is drawn at 1; 3 pt gives 3.6; 6 pt would give 7.2 and is drawn at 6.
        const float stroke = std::clamp(1.2f * border_effective_width(spec, side), 1.0f, 6.0f);
        side_line(dl, segments[side].first, segments[side].second, spec.style, colour, stroke);
    }
    if (!clicked)
        return std::nullopt;
    const ImVec2 p = ImGui::GetIO().MousePos;
    // Takes the closest side under the pick distance. In a paragraph's box, 44 pixels high, a
    // click 10 below the top edge is 12 from the between line and picks the top. On an exact tie,
    // as at a corner, the lower index wins because the comparison is strict.
    std::optional<std::size_t> nearest;
    float best = kPickDistance;
    for (std::size_t side = 0; side < (mode == 0 ? 5u : 4u); ++side) {
        const float d = distance_to_segment(p, segments[side].first, segments[side].second);
        if (d < best) {
            best = d;
            nearest = side;
        }
    }
    return nearest;
}

void page_strip(AppState& state, BordersForm& form)
{
    constexpr std::array<std::string_view, 3> kPages = {tr_noop("Borders"), tr_noop("Page Border"), tr_noop("Shading")};
    const bool rtl = dialog_rtl();
    // The labels are built before drawing because the row's total width is needed to place it. The
    // part after "###" fixes each item's identity, so it stays the same when the translated text
    // changes.
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < kPages.size(); ++i)
        labels.push_back(widget_label(tr(kPages[i]), rtl) + "###borders.page" + std::to_string(i));
    start_mirrored_row(labels_row_width(labels));
    for (std::size_t k = 0; k < kPages.size(); ++k) {
        // In a right-to-left interface the last page is drawn first, which puts page 0 at the
        // right end. The index i remains the logical page, so form.tab and the recorded names do
        // not depend on direction.
        const std::size_t i = rtl ? kPages.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        // Measures only the visible part of the label. Without an explicit width a Selectable
        // would take the whole rest of the row.
        const float w = ImGui::CalcTextSize(labels[i].c_str(), nullptr, true).x;
        if (ImGui::Selectable(labels[i].c_str(), form.tab == i, 0, ImVec2(w, 0)))
            form.tab = i;
        record_dialog_control(state, "borders.page" + std::to_string(i));
    }
    ImGui::Separator();
}

// Two radio buttons over one boolean. first_value is what the first choice stands for: false for
// "Paragraph" in toText, true for "Whole document" in wholeDoc.
void apply_row(AppState& state, std::string_view id, std::string_view first, std::string_view second, bool& value,
               bool first_value)
{
    if (!begin_form_grid(std::string(id) + "-grid"))
        return;
    form_row(tr_noop("Apply to:"));
    const bool rtl = dialog_rtl();
    const auto radio = [&](std::string_view english, bool v, std::string_view suffix) {
        if (ImGui::RadioButton((widget_label(tr(english), rtl) + "###" + std::string(id) + std::string(suffix)).c_str(),
                               value == v))
            value = v;
        record_dialog_control(state, std::string(id) + std::string(suffix));
    };
    // Only the drawing order is swapped. The suffix ".0" stays with the first choice in both
    // directions, so recorded control names keep their meaning.
    if (rtl) {
        radio(second, !first_value, ".1");
        ImGui::SameLine();
        radio(first, first_value, ".0");
    } else {
        radio(first, first_value, ".0");
        ImGui::SameLine();
        radio(second, !first_value, ".1");
    }
    end_form_grid();
}

// Edits one BorderSpec in place, for paragraph, text or page according to mode. The prefix keeps
// the controls of the two specs apart, as both are drawn by this function.
void border_editor(AppState& state, std::string_view id, BorderSpec& spec, std::optional<FormRgb> fill, int mode)
{
    const std::string prefix(id);
    // The direction is part of the table's name because ImGui keeps column state by identity; each
    // direction thus has its own widths.
    if (ImGui::BeginTable((prefix + (dialog_rtl() ? "-rtl" : "-ltr")).c_str(), 2, ImGuiTableFlags_SizingFixedFit,
                          ImVec2(ImGui::GetContentRegionAvail().x, 0))) {
        ImGui::TableSetupColumn("setting", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("preview", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(dialog_rtl() ? 1 : 0);
        form_label(tr_noop("Setting:"));
        for (std::size_t i = 0; i < kSettingLabels.size(); ++i) {
            const std::string label = widget_label(tr(kSettingLabels[i]), dialog_rtl()) + "###" + prefix + ".setting" +
                                      std::to_string(i);
            if (ImGui::RadioButton(label.c_str(), spec.setting == i)) {
                spec.setting = static_cast<std::uint8_t>(i);
                // None clears every side. Box, shadow and 3-D turn on the four outer sides and
                // turn off the between line. Custom leaves the sides alone, so it is a starting
                // point for single changes.
                if (i == 0)
                    spec.sides = {};
                else if (i != 4)
                    spec.sides = {true, true, true, true, false};
            }
            record_dialog_control(state, prefix + ".setting." + std::string(kSettingNames[i]));
        }
        ImGui::TableSetColumnIndex(dialog_rtl() ? 0 : 1);
        form_label(tr_noop("Preview"));
        if (const std::optional<std::size_t> side = border_preview(state, prefix + ".preview", spec, fill, mode)) {
            // A click toggles the side and gives up the named setting: a box with its top removed
            // becomes custom, and removing the last side gives none. Leaving shadow or 3-D this
            // way also ends the doubled width of their heavy sides.
            spec.sides[*side] = !spec.sides[*side];
            spec.setting = std::any_of(spec.sides.begin(), spec.sides.end(), [](bool s) { return s; }) ? 4 : 0;
        }
        ImGui::EndTable();
    }
    if (begin_form_grid(prefix + "-choosers")) {
        form_row(tr_noop("Style:"));
        ImGui::SetNextItemWidth(160);
        // Looks up the style without a cap, so it must be below nine. The dialog's form arrives
        // through spec_of, whose index_of returns only table positions or the fallback 1.
        const std::string shown = kStyleLabels[spec.style].empty() ? std::string(kStyleNames[spec.style])
                                                                   : std::string(tr(kStyleLabels[spec.style]));
        if (ImGui::BeginCombo(("##" + prefix + ".style").c_str(), widget_label(shown, dialog_rtl()).c_str())) {
            for (std::uint8_t style : kOfferedStyles) {
                if (ImGui::Selectable((widget_label(tr(kStyleLabels[style]), dialog_rtl()) + "###" +
                                       std::string(kStyleNames[style])).c_str(), spec.style == style))
                    spec.style = style;
                record_dialog_control(state, prefix + ".style." + std::string(kStyleNames[style]));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, prefix + ".style");
        form_row(tr_noop("Color:"));
        (void)color_field(state, prefix + ".color", spec.color, tr_noop("Automatic"));
        // Automatic is kept as an empty string, as in a spec built from a document, so choosing it
        // again over an automatic colour does not count as a change.
        if (spec.color == "auto")
            spec.color.clear();
        form_row(tr_noop("Width:"));
        ImGui::SetNextItemWidth(120);
        std::array<char, 16> shown_width{};
        // The %g format drops trailing zeros, so 1 shows as "1 pt" and 2.25 as "2.25 pt". A width
        // from the document that is not in the list still shows here, with no entry marked below.
        std::snprintf(shown_width.data(), shown_width.size(), "%g pt", static_cast<double>(spec.width));
        if (ImGui::BeginCombo(("##" + prefix + ".width").c_str(), shown_width.data())) {
            for (float w : kWidths) {
                std::array<char, 16> label{};
                std::snprintf(label.data(), label.size(), "%g pt", static_cast<double>(w));
                if (ImGui::Selectable(label.data(), spec.width == w))
                    spec.width = w;
                // Cuts the three characters of " pt" from the label, so the entry for 0.25 is
                // recorded with the ending ".width.0.25".
                record_dialog_control(state, prefix + ".width." + std::string(label.data(), std::strlen(label.data()) - 3));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, prefix + ".width");
        end_form_grid();
    }
}

}

// Reduces up to five separate borders to one colour, style and width plus the set of sides. The
// first present side, in the order top, bottom, left, right, between, supplies colour and style
// for all. A null pointer is read as no borders.
BorderSpec border_spec_from_borders(const doc::Borders* borders)
{
    BorderSpec spec;
    const std::array<const std::optional<doc::Border>*, 5> sides =
        borders ? std::array<const std::optional<doc::Border>*, 5>{&borders->top, &borders->bottom, &borders->left,
                                                                    &borders->right, &borders->between}
                : std::array<const std::optional<doc::Border>*, 5>{};
    const doc::Border* representative = nullptr;
    for (std::size_t i = 0; i < 5; ++i) {
        spec.sides[i] = sides[i] && present(*sides[i]);
        if (spec.sides[i] && !representative)
            representative = &**sides[i];
    }
    // With nothing present, the spec still gets a single line of 0.5 pt, so that switching on a
    // side in the dialog has something to draw.
    if (!representative) {
        spec.setting = 0;
        spec.width = kDefaultBorderWidth;
        spec.style = 1;
        return spec;
    }
    spec.color = representative->color ? hex_of(*representative->color) : std::string();
    spec.style = static_cast<std::uint8_t>(representative->style);
    spec.width = representative->width;
    // Custom is the answer unless all four outer sides are present without a between line and
    // their widths fit one of the patterns below.
    spec.setting = 4;
    const bool four = spec.sides[0] && spec.sides[1] && spec.sides[2] && spec.sides[3];
    if (four && !spec.sides[4]) {
        const float t = (*sides[0])->width, b = (*sides[1])->width, l = (*sides[2])->width, r = (*sides[3])->width;
        // Shadow has the wider lines at bottom and right, 3-D at top and left. The thinner width
        // is stored as the base, because border_effective_width doubles the heavy sides again: top
        // and left 1 with bottom and right 2 give shadow at width 1, and the reverse gives 3-D at
        // width 1.
        if (t == l && b == r && b > t) {
            spec.setting = 2;
            spec.width = t;
        } else if (t == l && b == r && b < t) {
            spec.setting = 3;
            spec.width = b;
        } else if (t == l && t == b && t == r) {
            spec.setting = 1;
            spec.width = t;
        }
    }
    if (!(spec.width > 0))
        spec.width = kDefaultBorderWidth;
    return spec;
}

float border_effective_width(const BorderSpec& spec, std::size_t side)
{
    // The finite test comes first because clamp would let a NaN through. An infinite or NaN width
    // falls back to 0.5.
    const float w = std::isfinite(spec.width) ? std::clamp(spec.width, kMinBorderWidth, kMaxBorderWidth) : kDefaultBorderWidth;
    // A shadow of 1.5 pt gives 3 at bottom and right and keeps 1.5 at top and left. At 4.5 the
    // doubled 9 is cut to 6.
    const bool heavy = (spec.setting == 3 && (side == 0 || side == 2)) || (spec.setting == 2 && (side == 1 || side == 3));
    return heavy ? std::min(2 * w, kMaxBorderWidth) : w;
}

// Lists only the sides that are on, each with the width it has after doubling, so a command needs
// no knowledge of the setting. A spec with no sides gives an empty object.
json::Value border_sides_json(const BorderSpec& spec)
{
    json::Value out = json::Value::object();
    for (std::size_t i = 0; i < 5; ++i) {
        if (!spec.sides[i])
            continue;
        json::Value side = json::Value::object({{"style", kStyleCommandNames[std::min<std::size_t>(spec.style, 8)]},
                                                {"width", border_effective_width(spec, i)}});
        // Colour is left out when the text does not parse, which covers half-typed input.
        if (parse_form_color(spec.color))
            side.set("color", spec.color);
        out.set(std::string(kSideNames[i]), std::move(side));
    }
    return out;
}

// Compares the form with its opening state and returns commands in a fixed order: borders, page
// border, shading. An untouched form gives an empty list, and changing only the target of a part
// also counts as a change to it.
std::vector<std::pair<std::string, json::Value>> borders_form_commands(const BordersForm& form,
                                                                       const BordersForm& opening)
{
    std::vector<std::pair<std::string, json::Value>> out;
    if (!(form.para == opening.para) || form.toText != opening.toText) {
        if (!form.toText) {
            out.emplace_back("para.borders", json::Value::object({{"sides", border_sides_json(form.para)}}));
        } else {
            json::Value border = json::Value::object({{"style", 0}, {"width", 0}, {"space", 0}});
            // Text has one border instead of four, so the first side that is on, in the order top,
            // left, bottom, right, supplies the width. A shadow of 1 pt with all four sides thus
            // gives 1, from its light top. The between line is not considered.
            for (std::size_t side : {0u, 2u, 1u, 3u}) {
                if (!form.para.sides[side])
                    continue;
                border = json::Value::object({{"style", kStyleNames[form.para.style]},
                                              {"width", border_effective_width(form.para, side)},
                                              {"space", 0}});
                if (const std::optional<FormRgb> rgb = parse_form_color(form.para.color))
                    border.set("color", json::Value::object({{"Rgb", json::Value::array({rgb->r, rgb->g, rgb->b})}}));
                break;
            }
            out.emplace_back("format.set", json::Value::object({{"props", json::Value::object({{"border", border}})}}));
        }
    }
    if (!(form.page == opening.page) || form.wholeDoc != opening.wholeDoc)
        out.emplace_back("design.pageBorders", json::Value::object({{"sides", border_sides_json(form.page)},
                                                                    {"applyTo", form.wholeDoc ? "document" : "section"}}));
    if (form.fill != opening.fill || form.fillToText != opening.fillToText)
        out.emplace_back(form.fillToText ? "format.shading" : "para.shading",
                         json::Value::object({{"color", colour_or_null(form.fill)}}));
    return out;
}

json::Value borders_form_to_json(const BordersForm& form)
{
    return json::Value::object({{"tab", form.tab},
                                {"para", spec_json(form.para)},
                                {"toText", form.toText},
                                {"page", spec_json(form.page)},
                                {"wholeDoc", form.wholeDoc},
                                {"fill", form.fill},
                                {"fillToText", form.fillToText}});
}

// Never fails: a record that is not an object gives the default form, and each missing or mistyped
// field gets its own default. A tab above 2 is brought down to 2, so it always names one of the
// three pages.
BordersForm borders_form_from_json(const json::Value& record)
{
    BordersForm form;
    if (!record.is_object())
        return form;
    const auto flag = [&](std::string_view key, bool fallback) {
        const json::Value* v = record.get(key);
        return v && v->is_bool() ? v->boolean() : fallback;
    };
    const json::Value* tab = record.get("tab");
    form.tab = tab && tab->as_u64() ? std::min<std::uint64_t>(*tab->as_u64(), 2) : 0;
    form.para = spec_of(record.get("para"));
    form.toText = flag("toText", false);
    form.page = spec_of(record.get("page"));
    form.wholeDoc = flag("wholeDoc", true);
    const json::Value* fill = record.get("fill");
    form.fill = fill && fill->is_string() ? std::string(fill->str()) : std::string();
    form.fillToText = flag("fillToText", false);
    return form;
}

std::optional<Dialog> borders_dialog_for_caret(AppState& state, std::uint64_t page)
{
    const engine::Selection& selection = state.session.selection;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, selection.focus.story, selection.focus.path);
    if (!paragraph)
        return std::nullopt;
    // Uses the resolved paragraph format, so the dialog can start from borders and shading that
    // come from a style and not just from the paragraph itself.
    const doc::ResolvedParaFormat resolved = doc::resolve_para_style(*state.session.document.styles, paragraph->props());
    const doc::SectionProps section = engine::section_at_caret(state.session);
    BordersForm form;
    form.tab = std::min<std::uint64_t>(page, 2);
    form.para = border_spec_from_borders(resolved.borders ? &*resolved.borders : nullptr);
    form.page = border_spec_from_borders(section.pageBorders ? &*section.pageBorders : nullptr);
    form.fill = resolved.shading ? hex_of(*resolved.shading) : std::string();
    Dialog dialog{"borders", json::Value::object({{"form", borders_form_to_json(form)}}), json::Value::object()};
    // The same conversion as the form itself, so a dialog confirmed without edits compares equal
    // and runs nothing. It sits in memory because the form is replaced on each frame.
    dialog.memory.set("opening", borders_form_to_json(form));
    return dialog;
}

// Draws one frame and returns true when the dialog is finished, by cancel or by OK. The form is a
// local copy, so edits survive to the next frame only through the write-back before the buttons.
bool borders_dialog_body(AppState& state, Dialog& dialog)
{
    const json::Value* record = dialog.form.get("form");
    BordersForm form = borders_form_from_json(record ? *record : json::Value::object());
    page_strip(state, form);
    const std::optional<FormRgb> fill = parse_form_color(form.fill);
    if (form.tab == 0) {
        border_editor(state, "borders.para", form.para, fill, form.toText ? 1 : 0);
        apply_row(state, "borders.toText", tr_noop("Paragraph"), tr_noop("Text"), form.toText, false);
    } else if (form.tab == 1) {
        border_editor(state, "borders.page", form.page, std::nullopt, 2);
        apply_row(state, "borders.wholeDoc", tr_noop("Whole document"), tr_noop("This section"), form.wholeDoc, true);
    } else {
        section_heading(tr_noop("Fill"));
        (void)color_field(state, "borders.fill", form.fill, tr_noop("No Color"));
        if (form.fill == "auto")
            form.fill.clear();
        // The preview after this gap is for the fill alone: a default BorderSpec has no side on,
        // and the side a click would pick is ignored. The fill is parsed again there because the
        // colour field may have changed it during this frame.
        ImGui::Dummy(ImVec2(0, 6));
        (void)border_preview(state, "borders.fill.preview", BorderSpec{}, parse_form_color(form.fill),
                             form.fillToText ? 1 : 0);
        apply_row(state, "borders.fillToText", tr_noop("Paragraph"), tr_noop("Text"), form.fillToText, false);
    }
    // Written back before the buttons are looked at, so a frame without a press keeps what was
    // just edited.
    dialog.form = json::Value::object({{"form", borders_form_to_json(form)}});

    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    const json::Value* opening = dialog.memory.get("opening");
    // Without a stored opening state the comparison is made against a default form.
    const auto commands = borders_form_commands(form, borders_form_from_json(opening ? *opening : json::Value()));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // One undo step for the whole dialog: each command after the first joins the one before.
        if (i > 0)
            state.session.join_next = true;
        (void)dispatch_command(state, commands[i].first, commands[i].second);
        // Cleared after each dispatch so that the mark cannot make a later, unrelated command join
        // this undo step.
        state.session.join_next = false;
    }
    return true;
}

}
