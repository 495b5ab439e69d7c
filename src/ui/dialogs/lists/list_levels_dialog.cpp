/*
 * Runs the dialog that edits the nine levels of a multilevel list and sends them to "list.define".
 * Opening it reads the levels from the list at the caret, or from the default numbering, and
 * stores them as JSON in the dialog; the body then rebuilds a record from that JSON each frame,
 * lets the widgets change it and stores it again, so nothing lives outside the Dialog between
 * frames. Lengths are in points in the engine's JSON and in the user's display unit in the form,
 * and the points-per-unit factor is applied on the way in and on the way out. A guard taken at
 * opening is checked before the command is sent.
 */
#include "ui/dialogs/lists/list_levels_dialog.h"

#include "base/utf8.h"
#include "doc/edit/builders.h"
#include "doc/lists/list_label.h"
#include "doc/lists/number_format.h"
#include "doc/props/bounds.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/executor.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/insert/insert_dialog.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::ui {

namespace {

// With nine levels, the single digit after a '%' in a number text can name each of them.
constexpr std::size_t kLevels = 9;
// What "list.define" keeps of a number text and a font name; longer ones would be cut short.
constexpr std::size_t kMaxLevelTextChars = 64;
constexpr std::size_t kMaxLevelFontChars = 64;
// The error text in list_levels_dialog_body spells this limit out, so the two have to change
// together.
constexpr std::uint32_t kMaxStart = 32767;

// The key is what the form and the engine's JSON hold; the sample is what the combo shows.
// number_format_label treats two samples specially: the empty one becomes "None" and the bullet
// gets a word after it.
constexpr std::array<NumberStyle, 10> kStyles = {{
    {"decimal", "1, 2, 3, …"},
    {"lowerLetter", "a, b, c, …"},
    {"upperLetter", "A, B, C, …"},
    {"lowerRoman", "i, ii, iii, …"},
    {"upperRoman", "I, II, III, …"},
    {"decimalZero", "01, 02, 03, …"},
    {"ordinal", "1st, 2nd, 3rd, …"},
    {"cardinalText", "One, Two, Three, …"},
    {"bullet", "\u2022"},
    {"none", ""},
}};

// A missing member and one of another type give the same empty result, so callers need a single
// fallback.
std::optional<double> number_member(const json::Value& v, std::string_view key)
{
    const json::Value* x = v.get(key);
    return x && x->is_number() ? x->as_f64() : std::nullopt;
}

// JSON has no way to write infinity or NaN, so such a length goes out as null.
json::Value finite_or_null(float value) { return std::isfinite(value) ? json::Value(value) : json::Value(); }

// Tells the unit from its points per unit: 72 for inches, 72 / 2.54 = 28.346457 for centimetres, a
// tenth of that for millimetres, 12 for picas. The metric factors are not exact in a float and are
// compared with a tolerance. The result is pasted into a printf format by position_field, so a
// suffix must not contain a bare '%'.
std::string unit_suffix(float ppu)
{
    if (ppu == 72)
        return "\"";
    if (std::fabs(ppu - 28.346457f) < 0.001f)
        return " cm";
    if (std::fabs(ppu - 2.8346457f) < 0.0001f)
        return " mm";
    if (ppu == 12)
        return " pi";
    return " pt";
}

// The number replaces a placeholder so that a translation can put it where its grammar wants it; a
// translation without the placeholder is shown as it is.
std::string level_caption(std::size_t n)
{
    std::string caption(tr("Level {n}"));
    const std::size_t at = caption.find("{n}");
    if (at != std::string::npos)
        caption.replace(at, 3, std::to_string(n));
    return caption;
}

// Offers levels 1 to count and writes the one-based choice to picked. picked is touched only when
// the result is true, so callers act on it only then. The caller passes the caption of the closed
// combo, which may be empty when the combo works as a menu.
bool level_combo(AppState& state, std::string_view id, std::string_view shown, std::size_t count, std::size_t& picked)
{
    bool chosen = false;
    ImGui::SetNextItemWidth(140);
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), widget_label(shown, dialog_rtl()).c_str())) {
        for (std::size_t k = 1; k <= count; ++k) {
            // The text after "###" alone makes the ImGui id, so the entry keeps its identity when
            // the language changes the caption.
            if (ImGui::Selectable((widget_label(level_caption(k), dialog_rtl()) + "###" + std::to_string(k)).c_str())) {
                picked = k;
                chosen = true;
            }
            record_dialog_control(state, std::string(id) + "." + std::to_string(k));
        }
        ImGui::EndCombo();
    }
    record_dialog_control(state, id);
    return chosen;
}

// A check box that shares its row with other controls: in Arabic its label stands at its right
// and nothing moves to the row's edge.
bool inline_checkbox(AppState& state, std::string_view id, std::string_view english, bool& value)
{
    if (!dialog_rtl())
        return form_checkbox(state, id, english, value);
    // The group makes the box and its label one item, so a following SameLine places the next
    // control beside the pair.
    ImGui::BeginGroup();
    const bool clicked = ImGui::Checkbox(("##" + std::string(id)).c_str(), &value);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    shown_label(widget_label(tr(english), true));
    ImGui::EndGroup();
    record_dialog_control(state, id);
    return clicked;
}

void plain_label(std::string_view english)
{
    shown_label(widget_label(tr(english), dialog_rtl()));
}

// Edits a length in the display unit within list_position_range. The widget works on a copy, and
// the field changes only when the widget reports an edit with a finite result; a loaded value
// outside the range therefore stays until the user touches it.
void position_field(AppState& state, std::string_view id, float& value, float ppu)
{
    const auto [lo, hi] = list_position_range(ppu);
    const std::string format = "%.2f" + unit_suffix(ppu);
    ImGui::SetNextItemWidth(110);
    float edited = value;
    // ImGui lets a number be typed into a drag field, and without AlwaysClamp that typed number
    // would escape the limits.
    if (ImGui::DragFloat(("##" + std::string(id)).c_str(), &edited, 0.01f, lo, hi, format.c_str(), ImGuiSliderFlags_AlwaysClamp) &&
        std::isfinite(edited))
        value = std::clamp(edited, lo, hi);
    record_dialog_control(state, id);
}

// Edits the numbering half of the level in place. The record supplies the paragraph styles to link
// to; index is zero-based and decides which rows appear, since the first level has no level above
// it to include or to restart after. start_text is the raw text of the start field, owned by the
// caller so that a half-typed value survives.
void number_grid(AppState& state, ListLevelsDialog& record, ListLevelForm& form, std::size_t index, std::string& start_text)
{
    if (!begin_form_grid("mll_number"))
        return;
    form_row(tr_noop("Enter formatting for number:"));
    (void)form_text_field(state, "mll.text", form.text, 160);
    form_row(tr_noop("Number style for this level:"));
    {
        std::string shown(tr("None"));
        for (const NumberStyle& s : kStyles)
            if (s.key == form.format)
                shown = number_format_label(s.sample);
        ImGui::SetNextItemWidth(160);
        if (ImGui::BeginCombo("##mll_style", widget_label(shown, dialog_rtl()).c_str())) {
            for (const NumberStyle& s : kStyles) {
                if (ImGui::Selectable((widget_label(number_format_label(s.sample), dialog_rtl()) + "###" + std::string(s.key)).c_str(),
                                      s.key == form.format))
                    choose_number_format(form, s.key, index);
                record_dialog_control(state, "mll.style." + std::string(s.key));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "mll.style");
    }
    // index equals the count of levels above this one: at index 2 the combo offers Level 1 and
    // Level 2, and picking the first appends "%1" to the number text.
    if (index > 0) {
        form_row(tr_noop("Include level number from:"));
        std::size_t picked = 0;
        if (level_combo(state, "mll.include", "", index, picked))
            include_level_number(form, picked);
    }
    form_row(tr_noop("Start at:"));
    // Text that does not parse leaves form.start at its last good value; the dialog body reports
    // the problem and holds back OK.
    if (form_text_field(state, "mll.start", start_text, 110)) {
        if (const std::optional<std::uint32_t> start = parse_list_start(start_text))
            form.start = *start;
    }
    if (index > 0) {
        form_row("");
        // The box is drawn outside the disabled section on purpose. A click flips form.restart,
        // and inside the section that would leave BeginDisabled without its EndDisabled, or the
        // reverse.
        const auto box = [&] { (void)inline_checkbox(state, "mll.restart", tr_noop("Restart list after:"), form.restart); };
        if (!dialog_rtl()) {
            box();
            ImGui::SameLine();
        }
        if (!form.restart)
            ImGui::BeginDisabled();
        // The clamp is for display alone: with index 2 and a stored 8 the combo shows "Level 2"
        // while the form keeps 8. It needs index to be at least 1, which the enclosing test
        // ensures.
        const std::size_t shown = std::clamp<std::size_t>(form.restartAfter, 1, index);
        std::size_t picked = 0;
        if (level_combo(state, "mll.restartAfter", level_caption(shown), index, picked))
            form.restartAfter = static_cast<std::uint8_t>(picked);
        if (!form.restart)
            ImGui::EndDisabled();
        if (dialog_rtl()) {
            ImGui::SameLine();
            box();
        }
    }
    form_row(tr_noop("Link level to style:"));
    {
        // A style id that is not in the list, for instance that of a hidden style, is shown as
        // "(no style)" while the form keeps the id.
        std::string shown(tr("(no style)"));
        for (const auto& [id, name] : record.styles)
            if (id == form.style)
                shown = name;
        ImGui::SetNextItemWidth(160);
        if (ImGui::BeginCombo("##mll_link", widget_label(shown, dialog_rtl()).c_str())) {
            // An empty style id stands for no link and is sent to the engine as null.
            if (ImGui::Selectable((widget_label(tr("(no style)"), dialog_rtl()) + "###none").c_str(), form.style.empty()))
                form.style.clear();
            record_dialog_control(state, "mll.link.none");
            for (const auto& [id, name] : record.styles) {
                if (ImGui::Selectable((name + "###" + id).c_str(), id == form.style))
                    form.style = id;
                record_dialog_control(state, "mll.link." + id);
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "mll.link");
    }
    form_row(tr_noop("Font:"));
    {
        // ImGui lays a row out from left to right, so for a right-to-left language the controls
        // are drawn in reverse: italic, bold, then the font.
        const bool rtl = dialog_rtl();
        const auto font = [&] { (void)form_text_field(state, "mll.font", form.font, 110); };
        const auto boxes = [&] {
            if (rtl) {
                (void)inline_checkbox(state, "mll.italic", tr_noop("Italic"), form.italic);
                ImGui::SameLine();
                (void)inline_checkbox(state, "mll.bold", tr_noop("Bold"), form.bold);
            } else {
                (void)inline_checkbox(state, "mll.bold", tr_noop("Bold"), form.bold);
                ImGui::SameLine();
                (void)inline_checkbox(state, "mll.italic", tr_noop("Italic"), form.italic);
            }
        };
        if (rtl) {
            boxes();
            ImGui::SameLine();
            font();
        } else {
            font();
            ImGui::SameLine();
            boxes();
        }
    }
    form_row("");
    (void)form_checkbox(state, "mll.legal", tr_noop("Legal style numbering"), form.legal);
    end_form_grid();
}

// Edits the alignment, the indents and what follows the number, in place. The lengths are in the
// display unit, and ppu serves the range and the suffix of the fields.
void position_grid(AppState& state, ListLevelForm& form, float ppu)
{
    if (!begin_form_grid("mll_position"))
        return;
    form_row(tr_noop("Number alignment:"));
    {
        constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kAligns = {
            {{"left", tr_noop("Left")}, {"center", tr_noop("Center")}, {"right", tr_noop("Right")}}};
        const bool rtl = dialog_rtl();
        for (std::size_t k = 0; k < 3; ++k) {
            // In a right-to-left language the index runs 2, 1, 0, so "Right" is drawn first and
            // "Left" ends up at the right of the row.
            const auto& [key, caption] = kAligns[rtl ? 2 - k : k];
            if (k > 0)
                ImGui::SameLine();
            if (ImGui::RadioButton((widget_label(tr(caption), rtl) + "###align." + std::string(key)).c_str(), form.align == key))
                form.align = std::string(key);
            record_dialog_control(state, "mll.align." + std::string(key));
        }
    }
    form_row(tr_noop("Aligned at:"));
    position_field(state, "mll.alignedAt", form.alignedAt, ppu);
    form_row(tr_noop("Text indent at:"));
    position_field(state, "mll.indentAt", form.indentAt, ppu);
    form_row(tr_noop("Follow number with:"));
    {
        constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kFollow = {
            {{"tab", tr_noop("Tab character")}, {"space", tr_noop("Space")}, {"nothing", tr_noop("Nothing")}}};
        // Text other than "nothing" and "space" is shown as the tab character.
        const std::string_view shown = form.follow == "nothing" ? kFollow[2].second
                                       : form.follow == "space" ? kFollow[1].second
                                                                : kFollow[0].second;
        ImGui::SetNextItemWidth(160);
        if (ImGui::BeginCombo("##mll_follow", widget_label(tr(shown), dialog_rtl()).c_str())) {
            for (const auto& [key, caption] : kFollow) {
                if (ImGui::Selectable((widget_label(tr(caption), dialog_rtl()) + "###" + std::string(key)).c_str(), form.follow == key))
                    form.follow = std::string(key);
                record_dialog_control(state, "mll.follow." + std::string(key));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "mll.follow");
    }
    form_row("");
    {
        // Read once before the section, so that the BeginDisabled and EndDisabled that test it
        // agree.
        const bool tab = form.follow == "tab";
        if (!tab)
            ImGui::BeginDisabled();
        const auto box = [&] { (void)inline_checkbox(state, "mll.tabOn", tr_noop("Add tab stop at:"), form.tabOn); };
        const auto field = [&] {
            // Greys the position on its own when a tab follows but the box is off; without a tab
            // the whole row is already disabled. position_field cannot change either condition, so
            // the pair stays balanced.
            if (tab && !form.tabOn)
                ImGui::BeginDisabled();
            position_field(state, "mll.tabAt", form.tabAt, ppu);
            if (tab && !form.tabOn)
                ImGui::EndDisabled();
        };
        if (dialog_rtl()) {
            field();
            ImGui::SameLine();
            box();
        } else {
            box();
            ImGui::SameLine();
            field();
        }
        if (!tab)
            ImGui::EndDisabled();
    }
    end_form_grid();
}

// Draws one button per level, numbered from 1, and sets the zero-based record.level on a click.
void level_picker(AppState& state, ListLevelsDialog& record)
{
    ImGui::BeginGroup();
    plain_label(tr_noop("Click level to modify:"));
    for (std::uint32_t k = 0; k < kLevels; ++k) {
        // Taken before the button, because a click changes record.level and the style colour
        // pushed above must be popped by the same answer.
        const bool on = record.level == k;
        if (on)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        if (ImGui::Button((std::to_string(k + 1) + "###mll.level" + std::to_string(k)).c_str(), ImVec2(36, 20)))
            record.level = k;
        if (on)
            ImGui::PopStyleColor();
        record_dialog_control(state, "mll.level." + std::to_string(k + 1));
    }
    ImGui::EndGroup();
}

// Draws each level as its number followed by a bar standing for the text, the current level in
// black and the others in grey. It only reads the record, so it shows what the record holds at the
// time of the call. The ground is plain white whatever the theme, which keeps those two colours
// legible.
void preview(AppState& state, const ListLevelsDialog& record, float ppu, float width)
{
    ImGui::BeginGroup();
    plain_label(tr_noop("Preview"));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Nine rows of 19 pixels with a margin of 4 above and below give 179.
    const float height = 4 + 19 * kLevels + 4;
    // Drawing through the draw list takes no room in the layout; the dummy item reserves it, so
    // that what follows is not placed over the picture.
    ImGui::Dummy(ImVec2(width, height));
    record_dialog_control(state, "mll.preview");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ThemePalette palette = current_palette(state);
    dl->AddRectFilled(at, ImVec2(at.x + width, at.y + height), IM_COL32(255, 255, 255, 255));
    dl->AddRect(at, ImVec2(at.x + width, at.y + height), palette.border, 0, 0, 1);
    // Pixels per point, with 324 points spread over the width inside the 8-pixel margins: 300 wide
    // gives 284 / 324, about 0.88.
    const float scale = (width - 16) / 324;
    const float right = at.x + width - 8;
    ImFont* face = ImGui::GetFont();
    // 10.5 points at 96 pixels per inch, which is 14 pixels.
    constexpr float kSize = 10.5f * 96 / 72;
    for (std::size_t i = 0; i < record.levels.size() && i < kLevels; ++i) {
        const ListLevelForm& level = record.levels[i];
        const float cy = at.y + 4 + 19 * static_cast<float>(i) + 9.5f;
        const ImU32 colour = i == record.level ? IM_COL32(0, 0, 0, 255) : IM_COL32(150, 150, 150, 255);
        const std::string number = level_number_text(record, i);
        const float w = face->CalcTextSizeA(kSize, FLT_MAX, 0, number.c_str()).x;
        // Display units to a screen position: 0.5 inch is 36 points and lands about 32 pixels
        // inside the margin at a width of 300. Negative positions sit at the margin, and far ones
        // stop at width - 40 so that a number is still seen.
        const auto x_of = [&](float units) {
            const float points = units * ppu * scale;
            return at.x + 8 + std::clamp(std::isfinite(points) ? points : 0.0f, 0.0f, std::max(width - 40, 0.0f));
        };
        float x = x_of(level.alignedAt);
        // The position names the number's right edge or its middle for these alignments, so the
        // left edge used for drawing moves back by the whole or half the width.
        if (level.align == "right")
            x -= w;
        else if (level.align == "center")
            x -= w / 2;
        dl->AddText(face, kSize, ImVec2(x, cy - kSize / 2), colour, number.c_str());
        const float after = x + w;
        // With a tab the bar starts at the text indent, but at least 2 pixels after the number, so
        // a wide number pushes it along instead of being covered.
        const float text_start = level.follow == "nothing" ? after
                                 : level.follow == "space" ? after + 3
                                                           : std::max(x_of(level.indentAt), after + 2);
        // A number that already reaches the right margin leaves no room, and its bar is dropped.
        if (text_start < right)
            dl->AddRectFilled(ImVec2(text_start, cy - 2), ImVec2(right, cy + 2), colour);
    }
    ImGui::EndGroup();
}

}

// The span views a constant table and stays valid for the life of the program.
std::span<const NumberStyle> list_number_styles() { return kStyles; }

// The words "None" and "Bullet" are translated; the other samples are shown as they stand in the
// table.
std::string number_format_label(std::string_view sample)
{
    if (sample.empty())
        return std::string(tr("None"));
    if (sample == "\u2022")
        return "\u2022 " + std::string(tr("Bullet"));
    return std::string(sample);
}

// Reads one level as the engine writes it, lengths in points, into a form in display units: 36 at
// 72 points per unit becomes 0.5. A member that is missing or of the wrong type leaves the form's
// own default for texts and flags, and 0 for the two indents. index is the zero-based level,
// needed for the default restart.
ListLevelForm list_level_form_from_json(const json::Value& v, std::size_t index, float ppu)
{
    ListLevelForm form;
    const auto text = [&](std::string_view key, std::string& out) {
        if (const json::Value* x = v.get(key); x && x->is_string())
            out = std::string(x->str());
    };
    const auto flag = [&](std::string_view key, bool& out) {
        if (const json::Value* x = v.get(key); x && x->is_bool())
            out = x->boolean();
    };
    text("text", form.text);
    text("format", form.format);
    text("style", form.style);
    text("align", form.align);
    text("follow", form.follow);
    text("font", form.font);
    if (const json::Value* s = v.get("start"); s && s->as_u64())
        form.start = static_cast<std::uint32_t>(std::min<std::uint64_t>(*s->as_u64(), kMaxStart));
    // One member carries two form fields. A positive number is the level to restart after, 0 means
    // the numbering does not restart, and no number means the default: restart after the level
    // directly above, whose one-based number equals index.
    const json::Value* restart = v.get("restartAfter");
    const std::optional<std::uint64_t> r = restart ? restart->as_u64() : std::nullopt;
    if (r && *r > 0) {
        form.restart = true;
        form.restartAfter = static_cast<std::uint8_t>(std::min<std::uint64_t>(*r, 8));
    } else if (r) {
        form.restart = false;
        form.restartAfter = static_cast<std::uint8_t>(std::min<std::size_t>(index, 8));
    } else {
        form.restart = true;
        form.restartAfter = static_cast<std::uint8_t>(std::min<std::size_t>(index, 8));
    }
    // The first level arrives here with 0, while the combo and the stored form count levels from
    // 1.
    if (form.restartAfter == 0)
        form.restartAfter = 1;
    const auto position = [&](std::string_view key) -> std::optional<float> {
        const std::optional<double> d = number_member(v, key);
        if (!d)
            return std::nullopt;
        const float value = static_cast<float>(*d) / ppu;
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    };
    form.alignedAt = position("alignedAt").value_or(0);
    form.indentAt = position("indentAt").value_or(0);
    if (const std::optional<float> tab = position("tabAt")) {
        form.tabOn = true;
        form.tabAt = *tab;
    } else {
        // Without a tab stop the position starts at the text indent, so ticking the box offers a
        // sensible place.
        form.tabAt = position("indentAt").value_or(0);
    }
    flag("bold", form.bold);
    flag("italic", form.italic);
    flag("legal", form.legal);
    return form;
}

// The reverse of list_level_form_from_json: display units become points and the two restart fields
// fold back into one member.
json::Value list_level_params(const ListLevelForm& form, std::size_t index, float ppu)
{
    json::Value restart;
    // For index 3, the box off sends 0, restarting after level 1 sends 1, and after level 3 sends
    // null, since that is the level directly above and so the default. A restartAfter too high for
    // the level becomes null in the same way.
    if (!form.restart)
        restart = json::Value(0);
    else if (index > 0 && form.restartAfter < index)
        restart = json::Value(static_cast<std::uint64_t>(form.restartAfter));
    // A font of blanks alone counts as none and goes out as null.
    const std::string_view font = base::trim_whitespace(form.font);
    return json::Value::object({{"format", form.format},
                                {"text", form.text},
                                {"start", form.start},
                                {"restartAfter", restart},
                                {"style", form.style.empty() ? json::Value() : json::Value(form.style)},
                                {"align", form.align},
                                {"alignedAt", finite_or_null(form.alignedAt * ppu)},
                                {"indentAt", finite_or_null(form.indentAt * ppu)},
                                {"follow", form.follow},
                                {"tabAt", form.follow == "tab" && form.tabOn ? finite_or_null(form.tabAt * ppu) : json::Value()},
                                {"font", font.empty() ? json::Value() : json::Value(font)},
                                {"bold", form.bold},
                                {"italic", form.italic},
                                {"legal", form.legal}});
}

// The place in the array is the level, so the levels go out in order and none is left out.
json::Value list_levels_params(const ListLevelsDialog& dialog, float ppu)
{
    json::Value levels = json::Value::array();
    for (std::size_t i = 0; i < dialog.levels.size(); ++i)
        levels.push(list_level_params(dialog.levels[i], i, ppu));
    return json::Value::object({{"levels", std::move(levels)}});
}

// Keeps the number text in step with the style. The bullet replaces the text; leaving the bullet,
// or having a text without any '%', gives the level's own number, "%2." for index 1. A text such
// as "%1.%2" is kept. The old format is tested here, so form.format must be assigned last.
void choose_number_format(ListLevelForm& form, std::string_view key, std::size_t index)
{
    if (key == "bullet")
        form.text = "\u2022";
    else if (form.format == "bullet" || form.text.find('%') == std::string::npos)
        form.text = "%" + std::to_string(index + 1) + ".";
    form.format = std::string(key);
}

// k counts from 1, as the placeholders do; the placeholder goes at the end of the text, after any
// punctuation there.
void include_level_number(ListLevelForm& form, std::size_t k) { form.text += "%" + std::to_string(k); }

// The number as the first item of the level would show it, taking each level it refers to at its
// start value. With "%1.%2", level 1 in upperRoman starting at 4 and level 2 in decimal starting
// at 1, the result is "IV.1", or "4.1" with legal numbering. An index past the levels and the
// "none" format give an empty text, and a bullet's text is returned without expansion.
std::string level_number_text(const ListLevelsDialog& dialog, std::size_t index)
{
    if (index >= dialog.levels.size())
        return {};
    const ListLevelForm& level = dialog.levels[index];
    if (level.format == "none")
        return {};
    if (level.format == "bullet")
        return level.text;
    std::string out;
    const std::string& text = level.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' at the end or before anything but a digit is ordinary text and is copied.
        if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') {
            out += text[i];
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(text[i + 1] - '0');
        // Only one digit belongs to a placeholder, so "%12" is level 1 followed by the character
        // 2. "%0" is read as level 1, which also keeps the subtraction from wrapping.
        const std::size_t ref = n == 0 ? 0 : n - 1;
        ++i;
        if (ref >= dialog.levels.size()) {
            out += "1";
            continue;
        }
        const ListLevelForm& other = dialog.levels[ref];
        const std::uint32_t start = other.start == 0 ? 1 : other.start;
        // Legal numbering turns the other levels into plain decimals; the level's own number keeps
        // its chosen style.
        if (ref != index && level.legal)
            out += std::to_string(start);
        else
            out += doc::format_list_number(doc::numformat_from_name(other.format), start);
    }
    return out;
}

// Accepts blanks around an optional sign and decimal digits, and nothing else: "7" gives 7,
// "40000" gives 32767, "-5" gives 0, while "", "+" and "3a" give none.
std::optional<std::uint32_t> parse_list_start(std::string_view text)
{
    const std::string_view t = base::trim_whitespace(text);
    std::size_t at = t.starts_with('-') || t.starts_with('+') ? 1 : 0;
    // The length limit also rules out overflow: twelve digits stay below 10^12, far inside 64
    // bits.
    if (at >= t.size() || t.size() > 12)
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < t.size(); ++at) {
        if (t[at] < '0' || t[at] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(t[at] - '0');
    }
    // A whole number out of range is held to it, as the field's own limits would.
    if (t.starts_with('-'))
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, kMaxStart));
}

// Ten inches before the margin to the model's largest length after it.
std::pair<float, float> list_position_range(float ppu) { return {-720 / ppu, doc::kMaxLength / ppu}; }

// Returns the first complaint in level order, or an empty text when there is none. Lengths are
// counted in Unicode scalars rather than bytes, so a bullet counts as one. The font is measured
// trimmed, which is how list_level_params sends it.
std::string list_levels_problem(const ListLevelsDialog& dialog)
{
    for (const ListLevelForm& level : dialog.levels) {
        if (base::utf8::scalar_count(base::trim_whitespace(level.font)) > kMaxLevelFontChars)
            return std::string(tr("The font name is too long."));
        // The message names the number 64 itself and has to follow the constant.
        if (base::utf8::scalar_count(level.text) > kMaxLevelTextChars)
            return std::string(tr("The number text can hold at most 64 characters."));
    }
    return {};
}

// Builds the record the dialog opens with. The caret's list is asked through "list.get"; when
// there is no list, the command fails or it returns no levels, the default numbering is used
// instead.
ListLevelsDialog list_levels_dialog_state(AppState& state, float ppu)
{
    ListLevelsDialog record;
    std::vector<json::Value> levels;
    if (engine::caret_list_id(state.session)) {
        auto answer = engine::execute(state.session, "list.get", json::Value::object());
        const json::Value* list = answer ? answer->get("levels") : nullptr;
        if (list && list->is_array())
            levels = *list->as_array();
    }
    if (levels.empty())
        for (const doc::Level& level :
             doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Number}, 0, static_cast<std::uint8_t>(kLevels)))
            levels.push_back(engine::level_to_json(level));
    // The record ends up with exactly nine levels; a shorter list is filled up with forms made
    // from a null value.
    for (std::size_t i = 0; i < kLevels; ++i)
        record.levels.push_back(list_level_form_from_json(i < levels.size() ? levels[i] : json::Value(), i, ppu));
    for (const doc::Style& style : state.session.document.styles->styles)
        if (style.kind == doc::StyleKind::Paragraph && !style.hidden)
            record.styles.emplace_back(style.id, style.name);
    // Sorted by name for the combo, comparing bytes, so upper-case ASCII letters come before
    // lower-case ones.
    std::sort(record.styles.begin(), record.styles.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return record;
}

// The dialog's own form of the levels, not the engine's: lengths stay in display units, and
// restart and restartAfter are separate members, so the chosen level is remembered while the box
// is off.
json::Value list_levels_to_json(const ListLevelsDialog& dialog)
{
    json::Value levels = json::Value::array();
    for (const ListLevelForm& l : dialog.levels)
        levels.push(json::Value::object({{"text", l.text},
                                         {"format", l.format},
                                         {"start", l.start},
                                         {"restart", l.restart},
                                         {"restartAfter", static_cast<std::uint64_t>(l.restartAfter)},
                                         {"style", l.style},
                                         {"align", l.align},
                                         {"alignedAt", l.alignedAt},
                                         {"indentAt", l.indentAt},
                                         {"follow", l.follow},
                                         {"tabOn", l.tabOn},
                                         {"tabAt", l.tabAt},
                                         {"font", l.font},
                                         {"bold", l.bold},
                                         {"italic", l.italic},
                                         {"legal", l.legal}}));
    return json::Value::object({{"levels", std::move(levels)}, {"level", dialog.level}});
}

// Reads back what store_list_levels wrote. Each member is checked for its type and numbers such as
// the start and the level are held to their range, so a form changed elsewhere cannot push them
// outside it. An entry that is not an object is skipped, and those after it move up one level.
ListLevelsDialog list_levels_from_dialog(const Dialog& dialog)
{
    ListLevelsDialog record;
    const json::Value* levels = dialog.form.get("levels");
    if (levels && levels->is_array())
        for (const json::Value& v : *levels->as_array()) {
            ListLevelForm l;
            const auto text = [&](std::string_view key, std::string& out) {
                if (const json::Value* x = v.get(key); x && x->is_string())
                    out = std::string(x->str());
            };
            const auto flag = [&](std::string_view key, bool& out) {
                if (const json::Value* x = v.get(key); x && x->is_bool())
                    out = x->boolean();
            };
            const auto number = [&](std::string_view key, float& out) {
                if (const std::optional<double> d = number_member(v, key))
                    out = static_cast<float>(*d);
            };
            if (!v.is_object())
                continue;
            text("text", l.text);
            text("format", l.format);
            if (const json::Value* s = v.get("start"); s && s->as_u64())
                l.start = static_cast<std::uint32_t>(std::min<std::uint64_t>(*s->as_u64(), kMaxStart));
            flag("restart", l.restart);
            if (const json::Value* r = v.get("restartAfter"); r && r->as_u64())
                l.restartAfter = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(*r->as_u64(), 1, 8));
            text("style", l.style);
            text("align", l.align);
            number("alignedAt", l.alignedAt);
            number("indentAt", l.indentAt);
            text("follow", l.follow);
            flag("tabOn", l.tabOn);
            number("tabAt", l.tabAt);
            text("font", l.font);
            flag("bold", l.bold);
            flag("italic", l.italic);
            flag("legal", l.legal);
            record.levels.push_back(std::move(l));
        }
    // Capped at 8, the last zero-based level.
    if (const json::Value* level = dialog.form.get("level"); level && level->as_u64())
        record.level = static_cast<std::uint32_t>(std::min<std::uint64_t>(*level->as_u64(), kLevels - 1));
    // The styles are [id, name] pairs kept in the memory rather than the form; an incomplete pair
    // is dropped.
    const json::Value* styles = dialog.memory.get("styles");
    if (styles && styles->is_array())
        for (const json::Value& pair : *styles->as_array()) {
            const json::Value* id = pair.at(0);
            const json::Value* name = pair.at(1);
            if (id && name && id->is_string() && name->is_string())
                record.styles.emplace_back(std::string(id->str()), std::string(name->str()));
        }
    return record;
}

// Replaces the form whole but sets just the styles in the memory, because the guard, the start
// text and the message live there too and must outlast each frame.
void store_list_levels(Dialog& dialog, const ListLevelsDialog& record)
{
    dialog.form = list_levels_to_json(record);
    json::Value styles = json::Value::array();
    for (const auto& [id, name] : record.styles)
        styles.push(json::Value::array({id, name}));
    if (!dialog.memory.is_object())
        dialog.memory = json::Value::object();
    dialog.memory.set("styles", std::move(styles));
}

// The guard describes the state at opening; the body compares it on OK to learn whether the dialog
// still applies.
Dialog list_levels_dialog_open(AppState& state)
{
    Dialog dialog{"defineList", json::Value::object(), json::Value::object()};
    store_list_levels(dialog, list_levels_dialog_state(state, points_per_unit(state)));
    dialog.memory.set("guard", form_guard(state));
    return dialog;
}

// Draws one frame and returns true when the dialog is finished: cancelled, sent, or without the
// level it should show. False keeps it open.
bool list_levels_dialog_body(AppState& state, Dialog& dialog)
{
    ListLevelsDialog record = list_levels_from_dialog(dialog);
    const float ppu = points_per_unit(state);
    // Fixed before the picker runs, so the fields drawn below edit the level they were showing
    // even when another is clicked in this frame.
    const std::size_t index = std::min<std::size_t>(record.level, kLevels - 1);
    if (index >= record.levels.size())
        return true;
    const bool rtl = dialog_rtl();
    const float preview_width = 300;
    // The row is mirrored by drawing the preview first. Its start depends on the full width: the
    // preview, the gap of 12, and the picker, which is as wide as its label or a 36-pixel button,
    // whichever is wider.
    if (rtl) {
        start_mirrored_row(preview_width + 12 +
                           std::max(36.0f, shown_label_width(widget_label(tr("Click level to modify:"), true))));
        preview(state, record, ppu, preview_width);
        ImGui::SameLine(0, 12);
        level_picker(state, record);
    } else {
        level_picker(state, record);
        ImGui::SameLine(0, 12);
        preview(state, record, ppu, preview_width);
    }
    // A level picked this frame shows from the next one.
    ListLevelForm& form = record.levels[index];
    // The start is typed as text: what is not a whole number is refused rather than half read.
    const json::Value* start_level = dialog.memory.get("startLevel");
    // The raw text is kept across frames, since the form holds only a parsed number and an emptied
    // field would otherwise snap back while being typed in. It is taken from the form anew when it
    // belongs to another level or none is recorded yet.
    std::string start_text = json_string_or_empty(dialog.memory, "startText");
    if (!start_level || start_level->as_u64() != std::optional<std::uint64_t>(index))
        start_text = std::to_string(form.start);
    section_heading(tr_noop("Number format"));
    number_grid(state, record, form, index, start_text);
    section_heading(tr_noop("Position"));
    position_grid(state, form, ppu);

    std::string problem = list_levels_problem(record);
    if (!parse_list_start(start_text))
        problem = std::string(tr("The start value must be a whole number from 0 to 32767."));
    // A message goes away once its problem is mended. The guard's message is the exception: it
    // concerns no field, so correcting the fields must not clear it.
    if (problem.empty() && json_string_or_empty(dialog.memory, "message") != form_guard_message())
        dialog.memory.set("message", "");
    const json::Value* shown = dialog.memory.get("message");
    if (shown && shown->is_string())
        form_message_label(state, shown->str());
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    // Stored before the buttons are looked at, because the record is local to this frame and the
    // refusals below return early while the dialog stays open.
    store_list_levels(dialog, record);
    dialog.memory.set("startText", start_text);
    dialog.memory.set("startLevel", static_cast<std::uint64_t>(record.level == index ? index : record.level));
    // On a change of level the text must be replaced here: startLevel already names the new level,
    // so the next frame would take the old level's text for its own. Text that did not parse is
    // dropped, and the old level keeps its last good start.
    if (record.level != index)
        dialog.memory.set("startText", std::to_string(record.levels[std::min<std::size_t>(record.level, kLevels - 1)].start));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    if (!problem.empty()) {
        // Sent, the text would be cut short without a word; the dialog stays open to mend it.
        dialog.memory.set("message", problem);
        return false;
    }
    // A missing guard counts as one that no longer holds. The levels are then not sent, and the
    // message explains why the dialog stays open.
    if (const json::Value* guard = dialog.memory.get("guard"); !guard || !form_guard_holds(state, *guard)) {
        dialog.memory.set("message", form_guard_message());
        return false;
    }
    // A failed command is reported as a notice, and the dialog closes all the same.
    if (auto result = dispatch_command(state, "list.define", list_levels_params(record, ppu)); !result)
        state.notices.push_back(result.error());
    return true;
}

}
