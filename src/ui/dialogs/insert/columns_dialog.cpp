/*
 * Edits the column layout of a page through a form that travels as JSON between frames. The form
 * starts from the section at the caret, and its widths and gaps are in the interface's measuring
 * unit, while the layout command takes points; `ppu`, points per unit, converts at the two ends.
 * Each frame the body reads the form, lets presets, count and table change it, and stores it
 * again. The layout functions work to keep widths plus gaps equal to the text width, so they must
 * run after an edit and before the form is drawn or sent. The document changes only on OK.
 */
#include "ui/dialogs/insert/columns_dialog.h"

#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/page/page.h"
#include "ui/dialogs/forms/form_widgets.h"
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

constexpr std::uint32_t kMaxColumns = 12;
// No column is narrower than a quarter inch.
constexpr float kMinColumnPoints = 18;
// Half an inch, at 72 points to the inch.
constexpr float kPresetSpacingPoints = 36;

// `parts` holds relative column widths for drawing the thumbnail, with 0 for a column that is not
// there; the real widths are worked out in apply_column_preset.
struct Preset {
    std::string_view key;
    std::string_view caption;
    std::array<float, 3> parts;
};
// The first three entries must stay in order of their column count, because chosen_column_preset
// finds them at count - 1.
constexpr std::array<Preset, 5> kPresets = {{
    {"one", tr_noop("One"), {1, 0, 0}},
    {"two", tr_noop("Two"), {1, 1, 0}},
    {"three", tr_noop("Three"), {1, 1, 1}},
    {"left", tr_noop("Left"), {1, 2, 0}},
    {"right", tr_noop("Right"), {2, 1, 0}},
}};

// Gives 1 for 0 and 12 for 20, so the layout code can divide by the count.
std::uint32_t clamped_count(std::uint32_t count) { return std::clamp<std::uint32_t>(count, 1, kMaxColumns); }

double hundredths(double points) { return std::round(points * 100) / 100; }

// Converts to points and rounds to hundredths: 2.345 inches at 72 points per inch gives 168.84.
// Infinity and NaN become a default value instead of a number.
json::Value points_value(float value, float ppu)
{
    const double p = hundredths(static_cast<double>(value) * ppu);
    return std::isfinite(p) ? json::Value(p) : json::Value();
}

}

// Rebuilds the list as `count` equal columns, using the first column's gap for all of them.
// Callers that want another gap store it in the first column before the call.
void equalize_columns(ColumnsForm& form, float ppu)
{
    const std::uint32_t n = clamped_count(form.count);
    const float s0 = form.cols.empty() ? kPresetSpacingPoints / ppu : form.cols.front().second;
    float s = s0;
    if (n > 1) {
        // The widest gap that still leaves each column its minimum. For 6 inches and 3 columns it
        // is (6 - 0.75) / 2 = 2.625. If the text is too narrow even for the minimum widths, it is
        // 0 and the columns share what there is.
        const float m = std::max(form.textWidth - kMinColumnPoints / ppu * static_cast<float>(n), 0.0f) /
                        static_cast<float>(n - 1);
        s = std::clamp(s0, 0.0f, m);
    }
    if (n == 1) {
        // A single column keeps its gap although nothing follows it, so raising the count again
        // starts from the same spacing.
        form.cols = {{form.textWidth, s}};
        return;
    }
    // Takes out the n - 1 gaps and divides the rest: 6 inches with 3 columns and gaps of 0.5 gives
    // 5 / 3, about 1.67 each.
    const float w = (form.textWidth - static_cast<float>(n - 1) * s) / static_cast<float>(n);
    form.cols.assign(n, {w, s});
    // Nothing follows the last column, so its gap is 0 and the sum comes to the text width.
    form.cols.back().second = 0;
}

void apply_column_preset(ColumnsForm& form, std::string_view key, float ppu)
{
    const float a = kPresetSpacingPoints / ppu;
    if (key == "left" || key == "right") {
        form.count = 2;
        form.equal = false;
        // One gap comes off before the split into thirds: for a text width of 6.5 and a gap of
        // 0.5, "left" gives columns of 2 and 4, and 2 + 0.5 + 4 is 6.5 again.
        const float c = form.textWidth - a;
        form.cols = key == "left" ? std::vector<std::pair<float, float>>{{c / 3, a}, {2 * c / 3, 0}}
                                  : std::vector<std::pair<float, float>>{{2 * c / 3, a}, {c / 3, 0}};
        return;
    }
    // A key that is not known here falls back to one column.
    form.count = key == "two" ? 2 : key == "three" ? 3 : 1;
    form.equal = true;
    // equalize_columns takes its gap from the first column, so the preset's spacing has to be put
    // there first; for an empty list it uses the same spacing by itself.
    if (!form.cols.empty())
        form.cols.front().second = a;
    equalize_columns(form, ppu);
}

// Restores the sum after the width or gap at `index` was changed. Equal columns are laid out anew;
// otherwise a neighbour gives or takes the difference.
void adjust_columns_after_edit(ColumnsForm& form, std::size_t index, float ppu)
{
    const std::size_t n = form.cols.size();
    if (form.equal) {
        if (n < 2 || index >= n)
            return;
        float b = form.cols[index].second;
        // A first width that differs from the second means the width was edited, so the gap is
        // derived from it. With a text width of 6.5 and two columns, a width set to 2.5 gives a
        // gap of 6.5 - 5 = 1.5. Otherwise the gap itself was edited and is used as it is.
        if (index == 0 && std::fabs(form.cols[0].first - form.cols[1].first) > 0.0001f)
            b = (form.textWidth - form.cols[0].first * static_cast<float>(n)) / static_cast<float>(n - 1);
        // Columns too wide for the text give a negative gap. It becomes 0, and equalize_columns
        // then brings the widths back to an even share.
        form.cols[0].second = std::max(b, 0.0f);
        equalize_columns(form, ppu);
        return;
    }
    if (n < 2 || index >= n)
        return;
    // Cleared before adding up, so a leftover gap on the last column does not count as used width.
    form.cols.back().second = 0;
    float total = 0;
    for (const auto& [w, s] : form.cols)
        total += w + s;
    // The next column absorbs the change, and the one before it when the last column was edited.
    const std::size_t j = index + 1 < n ? index + 1 : (index == 0 ? 0 : index - 1);
    const float mn = kMinColumnPoints / ppu;
    // Takes the excess off the neighbour, or adds the shortfall. Columns of 2 and 4 with a 0.5 gap
    // fill 6.5; widening the first to 3 makes 7.5, so the second drops to 3.
    const float c = form.cols[j].first - (total - form.textWidth);
    form.cols[j].first = std::max(c, mn);
    // What the neighbour could not give without going under the minimum. If the first column is
    // set to 6.3 in that layout, the neighbour stops at 0.25 with 0.55 still missing, and the
    // first column goes back to 5.75.
    const float deficit = std::max(mn - c, 0.0f);
    if (deficit > 0) {
        const float available = std::max(form.cols[index].first - mn, 0.0f);
        const float taken = std::min(deficit, available);
        form.cols[index].first -= taken;
        // Once the edited column is at its minimum too, the rest comes out of its gap. A gap of
        // 6.25 between columns of 2 and 4 leaves a deficit of 2; the width gives 1.75 and the gap
        // falls to 6, so the sum is 6.5 again.
        form.cols[index].second = std::max(form.cols[index].second - (deficit - taken), 0.0f);
    }
}

// Finds the preset to highlight from the layout itself, so a layout reached by hand lights up the
// matching preset as well.
std::optional<std::string_view> chosen_column_preset(const ColumnsForm& form)
{
    if (form.count == 1 || form.equal) {
        // Guards the index into kPresets; equal layouts of four or more columns match no preset.
        if (form.count >= 1 && form.count <= 3)
            return kPresets[form.count - 1].key;
        return std::nullopt;
    }
    if (form.count == 2 && form.cols.size() >= 2) {
        const float w0 = form.cols[0].first, w1 = form.cols[1].first;
        // One column is twice as wide as the other, whatever the gap. The tolerance lets widths
        // that were rounded on their way through points still match.
        if (std::fabs(2 * w0 - w1) < 0.02f)
            return "left";
        if (std::fabs(2 * w1 - w0) < 0.02f)
            return "right";
    }
    return std::nullopt;
}

json::Value columns_command_params(const ColumnsForm& form, float ppu)
{
    // Equal columns are sent as a count and one gap, uneven ones as a list of widths and gaps.
    if (form.count < 2 || form.equal) {
        // The default is already in points and is not converted; the gap from the form is.
        const json::Value space = form.cols.empty() ? json::Value(kPresetSpacingPoints) : points_value(form.cols.front().second, ppu);
        return json::Value::object({{"count", clamped_count(form.count)},
                                    {"space", space},
                                    {"separator", form.separator},
                                    {"apply", form.apply}});
    }
    json::Value widths = json::Value::array();
    // Each pair is a width and the gap after it, in points. The "left" layout of 2 and 4 inches
    // gives [144, 36] and [288, 0].
    for (const auto& [w, s] : form.cols)
        widths.push(json::Value::array({points_value(w, ppu), points_value(s, ppu)}));
    return json::Value::object({{"widths", std::move(widths)}, {"separator", form.separator}, {"apply", form.apply}});
}

ColumnsForm columns_form_from_section(const AppState& state)
{
    const doc::SectionProps section = engine::section_at_caret(state.session);
    const float ppu = points_per_unit(state);
    ColumnsForm form;
    form.count = clamped_count(section.columns.count);
    form.separator = section.columns.separator;
    form.sections = doc::section_list(state.session.document).size() > 1;
    form.apply = form.sections ? "section" : "document";
    // What the margins and gutter leave of the page, in interface units: 612 - 72 - 72 points is
    // 468, or 6.5 inches. The minimum is applied before the conversion, so margins wider than the
    // page still give a positive width.
    form.textWidth =
        std::max(section.pageW - section.marginLeft - section.marginRight - section.gutter, kMinColumnPoints) / ppu;
    // Stored widths are used only when there is one for each column; otherwise the columns are
    // laid out equally from the section's single spacing.
    if (form.count > 1 && section.columns.widths.size() == form.count) {
        form.equal = false;
        for (const auto& [w, s] : section.columns.widths)
            form.cols.emplace_back(w / ppu, s / ppu);
    } else {
        form.equal = true;
        // The zero widths are placeholders. The call below reads the gap from the first entry and
        // fills in the real widths.
        form.cols.assign(form.count, {0.0f, std::max(section.columns.space, 0.0f) / ppu});
        equalize_columns(form, ppu);
    }
    return form;
}

// Keeps values in interface units at full precision; rounding to points is left to
// columns_command_params, so passing through here each frame does not wear the numbers down.
json::Value columns_form_to_json(const ColumnsForm& form)
{
    json::Value cols = json::Value::array();
    for (const auto& [w, s] : form.cols)
        cols.push(json::Value::array({w, s}));
    return json::Value::object({{"form", "columns"},
                                {"count", form.count},
                                {"equal", form.equal},
                                {"cols", std::move(cols)},
                                {"separator", form.separator},
                                {"apply", form.apply},
                                {"textWidth", form.textWidth},
                                {"sections", form.sections}});
}

// Reads back what columns_form_to_json wrote. Missing numbers become 0 and missing flags false,
// and a value that is not an object gives a default form.
ColumnsForm columns_form_from_json(const json::Value& v)
{
    ColumnsForm form;
    if (!v.is_object())
        return form;
    const auto number = [](const json::Value* x) { return x && x->as_f64() ? static_cast<float>(*x->as_f64()) : 0.0f; };
    const auto flag = [&](std::string_view key) {
        const json::Value* x = v.get(key);
        return x && x->is_bool() && x->boolean();
    };
    // Limited while still 64 bits wide, so a huge number cannot wrap to a small one in the cast. A
    // zero passes through here and is raised by clamped_count where a layout or command needs it.
    if (const json::Value* c = v.get("count"); c && c->as_u64())
        form.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(*c->as_u64(), kMaxColumns));
    form.equal = flag("equal");
    form.separator = flag("separator");
    form.sections = flag("sections");
    if (const json::Value* a = v.get("apply"); a && a->is_string())
        form.apply = std::string(a->str());
    form.textWidth = number(v.get("textWidth"));
    if (const json::Value* cols = v.get("cols"); cols && cols->is_array())
        for (const json::Value& pair : *cols->as_array())
            form.cols.emplace_back(number(pair.at(0)), number(pair.at(1)));
    return form;
}

Dialog columns_dialog_open(AppState& state)
{
    return Dialog{"insert", columns_form_to_json(columns_form_from_section(state)), json::Value::object()};
}

bool columns_dialog_body(AppState& state, Dialog& dialog)
{
    // A local copy for this frame; edits to it last only because it is stored again near the end.
    ColumnsForm form = columns_form_from_json(dialog.form);
    const float ppu = points_per_unit(state);
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);

    section_heading(tr_noop("Presets"));
    // Worked out before the buttons run, so a preset clicked now is highlighted on the next frame.
    const std::optional<std::string_view> chosen = chosen_column_preset(form);
    // Five thumbnails of 44 px and four gaps; with 8 px spacing that is 252.
    start_mirrored_row(44 * 5 + ImGui::GetStyle().ItemSpacing.x * 4);
    for (std::size_t k = 0; k < kPresets.size(); ++k) {
        const Preset& preset = kPresets[rtl ? kPresets.size() - 1 - k : k];
        if (k > 0)
            ImGui::SameLine();
        // Makes the thumbnail and its caption one item, so SameLine puts the next preset beside
        // the pair.
        ImGui::BeginGroup();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Takes the click and reserves the space; the visible thumbnail is painted over it through
        // the draw list.
        if (ImGui::InvisibleButton(("preset." + std::string(preset.key)).c_str(), ImVec2(44, 52)))
            apply_column_preset(form, preset.key, ppu);
        // Recorded before the caption is drawn, so the rectangle is that of the thumbnail.
        record_dialog_control(state, "columns.preset." + std::string(preset.key));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const bool selected = chosen && *chosen == preset.key;
        dl->AddRectFilled(at, ImVec2(at.x + 44, at.y + 52), selected ? palette.accent_tint : palette.input_fill, 3);
        dl->AddRect(at, ImVec2(at.x + 44, at.y + 52), selected ? palette.accent : palette.border, 3);
        float total = 0;
        for (float p : preset.parts)
            total += p;
        const float inner = 30;
        const float gap = 3;
        float x = at.x + 7;
        int parts = 0;
        for (float p : preset.parts)
            parts += p > 0;
        for (float p : preset.parts) {
            if (p <= 0)
                continue;
            // Shares the 30 px, less the gaps, by the parts: "left" gets 27 * 1 / 3 = 9 and 27 * 2
            // / 3 = 18, and 9 + 3 + 18 fills the 30 again.
            const float w = (inner - gap * static_cast<float>(parts - 1)) * p / total;
            for (float y = at.y + 8; y < at.y + 40; y += 4)
                dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + 1.5f), palette.text_muted);
            x += w + gap;
        }
        const std::string caption = widget_label(tr(preset.caption), rtl);
        // find gives the largest size_t when there is no "###", so the minimum then takes the
        // whole caption.
        const std::size_t shown = std::min(caption.size(), caption.find("###"));
        // Centres the caption under the 44 px thumbnail; a wider one starts at the left edge of
        // the thumbnail.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                             std::max(0.0f, (44 - ImGui::CalcTextSize(caption.c_str(), caption.c_str() + shown).x) / 2));
        ImGui::TextUnformatted(caption.c_str(), caption.c_str() + shown);
        ImGui::EndGroup();
    }
    ImGui::Dummy(ImVec2(0, 6));
    if (begin_form_grid("columns-count")) {
        form_row(tr_noop("Number of columns:"));
        int count = static_cast<int>(form.count);
        ImGui::SetNextItemWidth(80);
        if (ImGui::DragInt("##columns.count", &count, 0.1f, 1, static_cast<int>(kMaxColumns), "%d",
                           ImGuiSliderFlags_AlwaysClamp)) {
            // Raised to 1 while still signed, because a negative number would turn into a huge
            // unsigned one and be clamped to 12.
            form.count = clamped_count(static_cast<std::uint32_t>(std::max(count, 1)));
            // The list must match the new count, so uneven widths are replaced by equal ones here
            // even though the equal flag is left as it was.
            equalize_columns(form, ppu);
        }
        record_dialog_control(state, "columns.count");
        end_form_grid();
    }
    {
        bool line = form.separator;
        if (form_checkbox(state, "columns.separator", tr_noop("Line between"), line))
            form.separator = line;
    }
    ImGui::Dummy(ImVec2(0, 6));
    section_heading(tr_noop("Width and spacing"));
    // Held in a lambda, like the preview, so that the two can be placed in either order below.
    const auto table = [&] {
        ImGui::BeginChild("columns_widths", ImVec2(250, 130), true);
        if (ImGui::BeginTable("columns_grid", 3)) {
            ImGui::TableNextRow();
            constexpr std::array<std::string_view, 3> kHeads = {tr_noop("Col #:"), tr_noop("Width:"), tr_noop("Spacing:")};
            for (std::size_t c = 0; c < 3; ++c) {
                ImGui::TableSetColumnIndex(static_cast<int>(rtl ? 2 - c : c));
                form_label(kHeads[c]);
            }
            for (std::size_t i = 0; i < form.cols.size(); ++i) {
                ImGui::TableNextRow();
                ImGui::PushID(static_cast<int>(i));
                // With equal widths the first row stands for all columns, and the others only show
                // the result.
                const bool editable = !form.equal || i == 0;
                ImGui::TableSetColumnIndex(rtl ? 2 : 0);
                ImGui::Text("%zu", i + 1);
                if (!editable)
                    ImGui::BeginDisabled();
                ImGui::TableSetColumnIndex(1);
                ImGui::SetNextItemWidth(-FLT_MIN);
                float width = form.cols[i].first;
                // The clamp also covers typed numbers, and the finite test keeps NaN out of the
                // sums that share out the width.
                if (ImGui::DragFloat("##w", &width, 0.01f, kMinColumnPoints / ppu, std::max(form.textWidth, 0.1f), "%.2f",
                                     ImGuiSliderFlags_AlwaysClamp) && std::isfinite(width)) {
                    form.cols[i].first = width;
                    adjust_columns_after_edit(form, i, ppu);
                }
                record_dialog_control(state, "columns.width." + std::to_string(i));
                // The last column has no gap after it, so its spacing cell stays empty.
                if (i + 1 < form.cols.size()) {
                    ImGui::TableSetColumnIndex(rtl ? 0 : 2);
                    ImGui::SetNextItemWidth(-FLT_MIN);
                    float spacing = form.cols[i].second;
                    if (ImGui::DragFloat("##s", &spacing, 0.01f, 0, std::max(form.textWidth, 0.1f), "%.2f",
                                         ImGuiSliderFlags_AlwaysClamp) && std::isfinite(spacing)) {
                        form.cols[i].second = spacing;
                        adjust_columns_after_edit(form, i, ppu);
                    }
                    record_dialog_control(state, "columns.spacing." + std::to_string(i));
                }
                // Comes after both fields are recorded, so their records carry the disabled state.
                if (!editable)
                    ImGui::EndDisabled();
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
        bool equal = form.equal;
        if (form.count <= 1)
            ImGui::BeginDisabled();
        if (form_checkbox(state, "columns.equal", tr_noop("Equal column width"), equal)) {
            // Ticking the box lays the columns out equally at once, with the first gap; clearing
            // it keeps the widths and makes the other rows editable.
            form.equal = equal;
            if (equal)
                equalize_columns(form, ppu);
        }
        // The count does not change since BeginDisabled, so the two conditions agree and the calls
        // stay paired.
        if (form.count <= 1)
            ImGui::EndDisabled();
        ImGui::EndChild();
    };
    const auto preview = [&] {
        ImGui::BeginGroup();
        // A plain label: aligned to the row's trailing edge it would widen the group past the row.
        const std::string label = widget_label(tr("Preview"), rtl);
        ImGui::TextUnformatted(label.c_str(), label.c_str() + std::min(label.size(), label.find("###")));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Reserves the 84 by 110 page drawn below with a border of 6 px at the sides and 7 px
        // above and below.
        ImGui::Dummy(ImVec2(96, 124));
        // No name is passed and no form row is open, so the preview is listed as a widget but not
        // described to screen readers.
        record_dialog_control(state, "columns.preview");
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 p0(at.x + 6, at.y + 7);
        const ImVec2 p1(p0.x + 84, p0.y + 110);
        dl->AddRectFilled(p0, p1, palette.bright_fill);
        dl->AddRect(p0, p1, palette.border_strong);
        const ImVec2 t0(p0.x + 9, p0.y + 9), t1(p1.x - 9, p1.y - 9);
        // Pixels per unit: the page's 66 px between margins over a text width of 6.5 is about 10
        // px. The floor avoids dividing by zero when the form holds no width.
        const float scale = (t1.x - t0.x) / std::max(form.textWidth, 0.1f);
        float x = t0.x;
        for (std::size_t i = 0; i < form.cols.size(); ++i) {
            // At least 2 px, so a very narrow column still shows; the right end is then cut at the
            // page's margin.
            const float w = std::max(form.cols[i].first * scale, 2.0f);
            const float right = std::min(x + w, t1.x);
            for (float y = t0.y; y + 2 <= t1.y; y += 4)
                dl->AddLine(ImVec2(x, y), ImVec2(right, y), palette.text_faint, 1.2f);
            x += w;
            if (i + 1 < form.cols.size()) {
                const float gap = form.cols[i].second * scale;
                if (form.separator)
                    dl->AddLine(ImVec2(x + gap / 2, t0.y), ImVec2(x + gap / 2, t1.y), palette.text, 1);
                x += gap;
            }
        }
        ImGui::EndGroup();
    };
    if (rtl) {
        preview();
        ImGui::SameLine(0, 8);
        table();
    } else {
        table();
        ImGui::SameLine(0, 8);
        preview();
    }
    ImGui::Dummy(ImVec2(0, 4));
    if (begin_form_grid("columns-apply")) {
        form_row(tr_noop("Apply to:"));
        std::vector<std::pair<std::string_view, std::string_view>> options;
        // With a single section the choice would mean the same as the whole document, so it is
        // left out.
        if (form.sections)
            options.emplace_back("section", tr_noop("This section"));
        options.emplace_back("document", tr_noop("Whole document"));
        options.emplace_back("forward", tr_noop("This point forward"));
        // Caption used when the stored key matches none of the offered options.
        std::string shown(tr("This section"));
        for (const auto& [key, caption] : options)
            if (key == form.apply)
                shown = std::string(tr(caption));
        ImGui::SetNextItemWidth(180);
        if (ImGui::BeginCombo("##columns_apply", widget_label(shown, rtl).c_str())) {
            for (const auto& [key, caption] : options) {
                if (ImGui::Selectable((widget_label(tr(caption), rtl) + "###" + std::string(key)).c_str(), key == form.apply))
                    form.apply = std::string(key);
                record_dialog_control(state, "columns.apply." + std::string(key));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "columns.apply");
        end_form_grid();
    }
    // Stored before the buttons are handled, so this frame's edits are kept if the dialog stays
    // open.
    dialog.form = columns_form_to_json(form);

    const DialogButtons buttons = dialog_button_row(palette, tr("OK"));
    // Nothing has been sent yet, so leaving here drops the edits and the document keeps its
    // columns.
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    (void)dispatch_command(state, "layout.columns", columns_command_params(form, ppu));
    return true;
}

}
