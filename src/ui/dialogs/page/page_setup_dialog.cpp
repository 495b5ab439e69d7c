/*
 * Edits the page layout of the section at the caret: margins, orientation, paper, document grid,
 * direction and vertical alignment. page_setup_dialog_for_caret copies the section into a JSON
 * form in the interface's unit, and page_setup_dialog_body draws and changes that form while the
 * section stays as it is. On OK, page_setup_plan converts back to points, checks that the margins
 * fit and picks an order for the size, orientation and margin commands. apply_page_setup adds the
 * remaining changes and runs the list as one undo step, restoring a checkpoint when a command
 * fails.
 */
#include "ui/dialogs/page/page_setup_dialog.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/section.h"
#include "engine/cmd/page/page.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_host.h"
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
#include <cfloat>
#include <array>
#include <cmath>
#include <functional>
#include <span>

namespace calvera::ui {

namespace {

// Text needs half an inch across and down whatever the margins.
constexpr float kLeastText = 36;
constexpr float kMinPaper = 7.2f;
constexpr float kMaxPaper = doc::kMaxLength;
// In points, divided by the points per unit where it is used: at 72 points to the unit a drag
// moves the value by 0.05 per pixel.
constexpr float kPaperStep = 3.6f;
// Smaller differences, in points, count as the same paper, which absorbs the rounding of dividing
// by points per unit and multiplying back.
constexpr float kSamePaper = 0.01f;
constexpr std::uint64_t kMaxGridCount = 1000;
constexpr std::string_view kMarginsMessage =
    tr_noop("The margins don't fit on a page this size; make the margins smaller first.");

// Sizes in points, held upright with w the shorter side; named_paper_size and the paper list rely
// on that.
struct Paper {
    std::string_view name;
    float w;
    float h;
};
constexpr std::array<Paper, 7> kPapers = {{
    {tr_noop("Letter"), 612, 792},
    {tr_noop("Legal"), 612, 1008},
    {tr_noop("Executive"), 522, 756},
    {"A3", 841.89f, 1190.55f},
    {"A4", 595.28f, 841.89f},
    {"A5", 419.53f, 595.28f},
    {"B5", 498.9f, 708.66f},
}};
constexpr float kPaperComboWidth = 180;
constexpr float kPaperListHeight = 400;
// Sizes stored in inches or centimetres come back a little off the paper's points.
constexpr float kPaperMatch = 0.5f;

// Indexed by the number of the section's grid type, as are the labels below, so the order must
// follow that enumeration. The alignment tables depend on valign in the same way.
constexpr std::array<std::string_view, 4> kGridNames = {"none", "lines", "linesAndChars", "snapToChars"};
constexpr std::array<std::string_view, 4> kGridLabels = {tr_noop("No grid"), tr_noop("Lines only"),
                                                         tr_noop("Lines and characters"),
                                                         tr_noop("Text snaps to characters")};
constexpr std::array<std::string_view, 4> kValignNames = {"top", "center", "justify", "bottom"};
constexpr std::array<std::string_view, 4> kValignLabels = {tr_noop("Top"), tr_noop("Center"), tr_noop("Justified"),
                                                           tr_noop("Bottom")};

// A missing or non-numeric entry reads as 0, so callers need no check of their own.
float number(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    return d ? static_cast<float>(*d) : 0.0f;
}

float item(const json::Value& form, std::string_view key, std::size_t i)
{
    const json::Value* v = form.get(key);
    const json::Value* at = v ? v->at(i) : nullptr;
    const std::optional<double> d = at ? at->as_f64() : std::nullopt;
    return d ? static_cast<float>(*d) : 0.0f;
}

bool flag(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

std::string text(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// JSON has no number for infinity or NaN, so such a value becomes a default Value instead.
json::Value finite(float v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

// A section without a grid counts as type 0, which kGridNames calls "none".
std::uint64_t grid_type_of(const doc::SectionProps& section)
{
    return section.docGrid ? static_cast<std::uint64_t>(section.docGrid->type) : 0;
}

// A field in the interface's unit over points `low` to `high`, its value kept in the form.
void unit_field(AppState& state, json::Value& form, std::string_view key, std::string_view id, float ppu, float low,
                float high)
{
    float shown = number(form, key);
    ImGui::SetNextItemWidth(100);
    // AlwaysClamp also holds typed numbers to the range. The finite check keeps the old value in
    // the form when the input yields NaN or infinity.
    if (ImGui::DragFloat(("##" + std::string(id)).c_str(), &shown, kPaperStep / ppu, low / ppu, high / ppu, "%.2f",
                         ImGuiSliderFlags_AlwaysClamp) &&
        std::isfinite(shown))
        form.set(std::string(key), std::clamp(shown, low / ppu, high / ppu));
    record_dialog_control(state, id);
}

void radio_row(AppState& state, std::string_view id, std::span<const std::string_view> labels, std::size_t current,
               const std::function<void(std::size_t)>& pick)
{
    const bool rtl = dialog_rtl();
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // ImGui places the buttons from left to right, so a right-to-left interface draws the last
        // option first. With four labels the first pass handles i = 3; pick and the recorded id
        // still get the logical index.
        const std::size_t i = rtl ? labels.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        const std::string label = widget_label(tr(labels[i]), rtl) + "###" + std::string(id) + std::to_string(i);
        if (ImGui::RadioButton(label.c_str(), current == i))
            pick(i);
        record_dialog_control(state, std::string(id) + "." + std::to_string(i));
    }
}

void draw_preview(AppState& state, const json::Value& form)
{
    const ThemePalette palette = current_palette(state);
    const float box = 120;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(box, box));
    record_dialog_control(state, "ps.preview");
    const float w = item(form, "paper", 0);
    const float h = item(form, "paper", 1);
    // Negated so that NaN also leaves the box empty; it keeps the divisions below away from zero.
    if (!(w > 0 && h > 0))
        return;
    // The longer side gets 110 of the 120 pixels. A sheet of 8.5 by 11 has a scale of 10 and is
    // drawn 85 by 110 pixels, centred in the box.
    const float scale = (box - 10) / std::max(w, h);
    const float pw = w * scale;
    const float ph = h * scale;
    const ImVec2 p0(at.x + (box - pw) / 2, at.y + (box - ph) / 2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(p0.x + 3, p0.y + 3), ImVec2(p0.x + pw + 3, p0.y + ph + 3), palette.shadow_soft);
    dl->AddRectFilled(p0, ImVec2(p0.x + pw, p0.y + ph), palette.bright_fill);
    dl->AddRect(p0, ImVec2(p0.x + pw, p0.y + ph), palette.border_strong);
    // Margin and paper are in the same unit, so the ratio needs no conversion: a left margin of 1
    // on a width of 8.5 becomes 10 of 85 pixels. The clamp keeps an oversized margin on the sheet.
    const float l = std::clamp(number(form, "left") / w * pw, 0.0f, pw);
    const float r = std::clamp(number(form, "right") / w * pw, 0.0f, pw);
    const float t = std::clamp(number(form, "top") / h * ph, 0.0f, ph);
    const float b = std::clamp(number(form, "bottom") / h * ph, 0.0f, ph);
    // Text is suggested by bars 2 pixels high, 4 pixels apart. Top and bottom margins that meet
    // give no bars, and std::max stops the right edge from crossing the left one.
    for (float y = p0.y + t; y + 2 <= p0.y + ph - b; y += 4)
        dl->AddRectFilled(ImVec2(p0.x + l, y), ImVec2(std::max(p0.x + l, p0.x + pw - r), y + 2), palette.text_faint);
}

}

Dialog page_setup_dialog_for_caret(AppState& state)
{
    const doc::SectionProps section = engine::section_at_caret(state.session);
    const float ppu = points_per_unit(state);
    const float normal_size =
        doc::resolve_char_style(*state.session.document.styles, std::string_view("Normal"), nullptr, doc::CharProps{}).size;
    // Entries are type, lines per page and characters per line; the body and apply_page_setup
    // address them by index. The counts are capped before the copy into "grid_was", so the cap
    // alone never looks like a change by the user.
    const json::Value grid = json::Value::array(
        {grid_type_of(section), std::min<std::uint64_t>(doc::doc_grid_lines_per_page(section), kMaxGridCount),
         std::min<std::uint64_t>(doc::doc_grid_chars_per_line(section, normal_size), kMaxGridCount)});
    const json::Value paper = json::Value::array({section.pageW / ppu, section.pageH / ppu});
    // The "_was" entries stay as opened, and comparing against them tells whether the paper or the
    // grid was changed. "paper_custom" starts false so that a known size opens under its name.
    json::Value form = json::Value::object({
        {"top", section.marginTop / ppu},
        {"bottom", section.marginBottom / ppu},
        {"left", section.marginLeft / ppu},
        {"right", section.marginRight / ppu},
        {"landscape", section.landscape},
        {"mirror", state.session.document.settings->mirrorMargins},
        {"grid", grid},
        {"grid_was", grid},
        {"rtl", section.rtl},
        {"paper", paper},
        {"paper_was", paper},
        {"paper_custom", false},
        {"message", ""},
        {"valign", kValignNames[static_cast<std::size_t>(section.valign)]},
    });
    return Dialog{"pageSetup", std::move(form), json::Value::object()};
}

// Works out the commands for size, orientation and margins without running them; either error is
// set or steps is filled. The order matters because the old margins may be too large for the new
// paper, and the new margins too large for the old paper.
PagePlan page_setup_plan(const AppState& state, const json::Value& form)
{
    const float ppu = points_per_unit(state);
    const doc::SectionProps section = engine::section_at_caret(state.session);
    const float w = item(form, "paper", 0) * ppu;
    const float h = item(form, "paper", 1) * ppu;
    const float was_w = item(form, "paper_was", 0) * ppu;
    const float was_h = item(form, "paper_was", 1) * ppu;
    const float top = number(form, "top") * ppu;
    const float bottom = number(form, "bottom") * ppu;
    const float left = number(form, "left") * ppu;
    const float right = number(form, "right") * ppu;
    const bool landscape = flag(form, "landscape");
    PagePlan plan;
    // Written so that a value that is not a number fails the check rather than passing it.
    if (!(left + right + section.gutter <= w - kLeastText) || !(top + bottom <= h - kLeastText)) {
        plan.error = std::string(tr(kMarginsMessage));
        return plan;
    }
    // Shorter side is compared with shorter and longer with longer, so turning 612 by 792 into 792
    // by 612 is no change of paper and needs no size command.
    const bool paper_changed = std::fabs(std::min(w, h) - std::min(was_w, was_h)) >= kSamePaper ||
                               std::fabs(std::max(w, h) - std::max(was_w, was_h)) >= kSamePaper;
    const PlanStep size{"layout.size", json::Value::object({{"width", finite(w)}, {"height", finite(h)}})};
    const PlanStep orientation{"layout.orientation",
                               json::Value::object({{"value", landscape ? "landscape" : "portrait"}})};
    const PlanStep margins{"layout.margins", json::Value::object({{"top", finite(top)},
                                                                  {"bottom", finite(bottom)},
                                                                  {"left", finite(left)},
                                                                  {"right", finite(right)}})};
    if (!paper_changed) {
        plan.steps = {orientation, margins};
        return plan;
    }
    // The new paper held the way the section is turned now.
    const float now_w = section.landscape ? std::max(w, h) : std::min(w, h);
    const float now_h = section.landscape ? std::min(w, h) : std::max(w, h);
    // The section's present margins fit the new paper, so the size can change first. Going from
    // Letter to A3 with margins of 72 takes this path.
    if (now_w - kLeastText >= section.marginLeft + section.marginRight + section.gutter &&
        now_h - kLeastText >= section.marginTop + section.marginBottom) {
        plan.steps = {size, orientation, margins};
        return plan;
    }
    // The current paper turned to the new orientation.
    const float turned_w = landscape ? std::max(section.pageW, section.pageH) : std::min(section.pageW, section.pageH);
    const float turned_h = landscape ? std::min(section.pageW, section.pageH) : std::max(section.pageW, section.pageH);
    // The form's margins fit the current paper, so they go in before the size changes. Example,
    // upright without gutter: old left and right margins of 200 each don't fit A5 (419.53 - 36 =
    // 383.53, less than 400), but new ones of 72 fit the current Letter page.
    if (left + right + section.gutter <= turned_w - kLeastText && top + bottom <= turned_h - kLeastText) {
        plan.steps = {orientation, margins, size};
        return plan;
    }
    // Neither set of margins fits the other paper, so they are zero while the size changes.
    // Example, upright without gutter: a 300 by 800 page with top and bottom of 350 each becomes
    // 500 by 600 with left and right of 200 each. The old 700 exceeds 564, and the new 400 exceeds
    // 264.
    const PlanStep no_margins{"layout.margins",
                              json::Value::object({{"top", 0}, {"bottom", 0}, {"left", 0}, {"right", 0}})};
    plan.steps = {orientation, no_margins, size, margins};
    return plan;
}

// Returns the error text of the command that failed, or an empty string when the whole list ran.
std::string apply_page_setup(AppState& state, const json::Value& form, std::vector<PlanStep> steps)
{
    // Searched from the back because a plan may hold two margin steps, the first of them zeroing;
    // the mirror setting belongs with the final margins.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->first == "layout.margins") {
            it->second.set("mirror", flag(form, "mirror"));
            break;
        }
    }
    const auto grid = [&](const char* key, std::size_t i) { return item(form, key, i); };
    // Whole numbers up to 1000 are exact as floats, so comparing with != is reliable here.
    if (grid("grid", 0) != grid("grid_was", 0) || grid("grid", 1) != grid("grid_was", 1) ||
        grid("grid", 2) != grid("grid_was", 2)) {
        const auto type = static_cast<std::size_t>(grid("grid", 0));
        // The type goes along even when just a count changed, while a count is sent only if it
        // differs. An index outside the table becomes "none".
        json::Value params = json::Value::object({{"type", kGridNames[type < kGridNames.size() ? type : 0]}});
        if (grid("grid", 1) != grid("grid_was", 1))
            params.set("linesPerPage", static_cast<std::uint64_t>(grid("grid", 1)));
        if (grid("grid", 2) != grid("grid_was", 2))
            params.set("charsPerLine", static_cast<std::uint64_t>(grid("grid", 2)));
        steps.emplace_back("layout.documentGrid", std::move(params));
    }
    // Direction and alignment have no "_was" copy; they are compared with the section as it stands
    // before the first step runs.
    const doc::SectionProps section = engine::section_at_caret(state.session);
    if (flag(form, "rtl") != section.rtl)
        steps.emplace_back("layout.sectionRtl", json::Value::object({{"value", flag(form, "rtl")}}));
    const std::string valign = text(form, "valign");
    if (valign != kValignNames[static_cast<std::size_t>(section.valign)])
        steps.emplace_back("layout.verticalAlign", json::Value::object({{"value", valign}}));

    // Taken before the first command, so a failure part way brings back the state from before the
    // whole setup.
    engine::Checkpoint saved = engine::checkpoint(state.session);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Every command after the first joins the first one's undo step.
        if (i > 0)
            state.session.join_next = true;
        const TabResult ran = dispatch_command(state, steps[i].first, steps[i].second);
        if (!ran) {
            // Lowered so that a later, unrelated command does not join this setup's undo step.
            state.session.join_next = false;
            engine::restore_checkpoint(state.session, std::move(saved));
            return ran.error();
        }
    }
    return {};
}

std::optional<std::string_view> named_paper_size(float width, float height, bool custom)
{
    if (custom)
        return std::nullopt;
    const float narrow = std::min(width, height), wide = std::max(width, height);
    for (const Paper& p : kPapers)
        if (std::fabs(narrow - p.w) <= kPaperMatch && std::fabs(wide - p.h) <= kPaperMatch)
            return p.name;
    return std::nullopt;
}

bool page_setup_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const float ppu = points_per_unit(state);
    // Read once before drawing, so ticking Mirror margins renames Left and Right to Inside and
    // Outside from the next frame; the form's keys stay "left" and "right".
    const bool mirror = flag(form, "mirror");

    section_heading(tr_noop("Margins"));
    if (begin_form_grid("ps")) {
        form_row(tr_noop("Top:"));
        unit_field(state, form, "top", "ps.top", ppu, 0, kMaxPaper);
        form_row(tr_noop("Bottom:"));
        unit_field(state, form, "bottom", "ps.bottom", ppu, 0, kMaxPaper);
        form_row(mirror ? tr_noop("Inside:") : tr_noop("Left:"));
        unit_field(state, form, "left", "ps.left", ppu, 0, kMaxPaper);
        form_row(mirror ? tr_noop("Outside:") : tr_noop("Right:"));
        unit_field(state, form, "right", "ps.right", ppu, 0, kMaxPaper);
        end_form_grid();
    }
    section_heading(tr_noop("Orientation"));
    constexpr std::string_view kOrientation[] = {tr_noop("Portrait"), tr_noop("Landscape")};
    radio_row(state, "ps.orientation", kOrientation, flag(form, "landscape") ? 1 : 0,
              [&](std::size_t i) { form.set("landscape", i == 1); });
    section_heading(tr_noop("Pages"));
    {
        bool value = mirror;
        if (form_checkbox(state, "ps.mirror", tr_noop("Mirror margins"), value))
            form.set("mirror", value);
    }

    // The stored size follows the orientation: a portrait page is taller than wide.
    float w = item(form, "paper", 0);
    float h = item(form, "paper", 1);
    // Swaps when the shape disagrees with the orientation: 8.5 by 11 with landscape chosen becomes
    // 11 by 8.5.
    if (flag(form, "landscape") != (w > h))
        std::swap(w, h);
    section_heading(tr_noop("Paper"));
    if (begin_form_grid("ps_paper")) {
        form_row(tr_noop("Paper size:"));
        const std::optional<std::string_view> named = named_paper_size(w * ppu, h * ppu, flag(form, "paper_custom"));
        const std::string shown(tr(named.value_or(tr_noop("Custom size"))));
        ImGui::SetNextItemWidth(kPaperComboWidth);
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, kPaperListHeight));
        if (ImGui::BeginCombo("##ps_paper_size", widget_label(shown, dialog_rtl()).c_str())) {
            for (const Paper& p : kPapers) {
                if (ImGui::Selectable((widget_label(tr(p.name), dialog_rtl()) + "###" + std::string(p.name)).c_str())) {
                    // The paper table is upright, so landscape takes the sides crosswise.
                    const bool landscape = flag(form, "landscape");
                    w = (landscape ? p.h : p.w) / ppu;
                    h = (landscape ? p.w : p.h) / ppu;
                    form.set("paper_custom", false);
                }
                record_dialog_control(state, "ps.paper." + std::string(p.name));
            }
            if (ImGui::Selectable((widget_label(tr("Custom size"), dialog_rtl()) + "###custom").c_str()))
                form.set("paper_custom", true);
            record_dialog_control(state, "ps.paper.custom");
            ImGui::EndCombo();
        }
        record_dialog_control(state, "ps.paper");
        // Stored even without a pick, so a swap made above reaches the preview and
        // page_setup_plan.
        form.set("paper", json::Value::array({w, h}));
        if (flag(form, "paper_custom")) {
            // unit_field edits a keyed entry while the paper is an array, so the sides pass
            // through a temporary object and are copied back.
            json::Value sizes = json::Value::object({{"w", w}, {"h", h}});
            form_row(tr_noop("Width:"));
            unit_field(state, sizes, "w", "ps.width", ppu, kMinPaper, kMaxPaper);
            form_row(tr_noop("Height:"));
            unit_field(state, sizes, "h", "ps.height", ppu, kMinPaper, kMaxPaper);
            form.set("paper", json::Value::array({number(sizes, "w"), number(sizes, "h")}));
        }
        end_form_grid();
    }
    draw_preview(state, form);

    section_heading(tr_noop("Document Grid"));
    radio_row(state, "ps.grid", kGridLabels, static_cast<std::size_t>(item(form, "grid", 0)), [&](std::size_t i) {
        // The array is replaced as a whole, so the two counts are carried over.
        form.set("grid", json::Value::array({i, static_cast<std::uint64_t>(item(form, "grid", 1)),
                                             static_cast<std::uint64_t>(item(form, "grid", 2))}));
    });
    if (begin_form_grid("ps_grid")) {
        // The index is the place in the "grid" array: 1 for lines per page, 2 for characters per
        // line.
        const auto count = [&](std::string_view english, std::size_t index, std::string_view id) {
            form_row(english);
            int value = static_cast<int>(item(form, "grid", index));
            ImGui::SetNextItemWidth(100);
            if (ImGui::DragInt(("##" + std::string(id)).c_str(), &value, 0.2f, 1, static_cast<int>(kMaxGridCount), "%d",
                               ImGuiSliderFlags_AlwaysClamp)) {
                json::Value grid = *form.get("grid");
                (*grid.as_array())[index] = static_cast<std::uint64_t>(std::clamp<int>(value, 1, kMaxGridCount));
                form.set("grid", std::move(grid));
            }
            record_dialog_control(state, id);
        };
        count(tr_noop("Characters per line:"), 2, "ps.chars");
        count(tr_noop("Lines per page:"), 1, "ps.lines");
        end_form_grid();
    }
    if (begin_form_grid("ps-direction")) {
        form_row(tr_noop("Section direction:"));
        constexpr std::string_view kDirection[] = {tr_noop("Left-to-right"), tr_noop("Right-to-left")};
        radio_row(state, "ps.rtl", kDirection, flag(form, "rtl") ? 1 : 0, [&](std::size_t i) { form.set("rtl", i == 1); });
        end_form_grid();
    }
    // Drawn before the buttons are handled, so an error set below shows from the next frame.
    form_message_label(state, text(form, "message"));
    if (begin_form_grid("ps-valign")) {
        form_row(tr_noop("Vertical alignment:"));
        const std::string valign = text(form, "valign");
        std::string shown;
        for (std::size_t i = 0; i < kValignNames.size(); ++i)
            if (kValignNames[i] == valign)
                shown = std::string(tr(kValignLabels[i]));
        ImGui::SetNextItemWidth(160);
        if (ImGui::BeginCombo("##ps_valign", widget_label(shown, dialog_rtl()).c_str())) {
            for (std::size_t i = 0; i < kValignNames.size(); ++i) {
                if (ImGui::Selectable((widget_label(tr(kValignLabels[i]), dialog_rtl()) + "###" +
                                       std::string(kValignNames[i])).c_str(), valign == kValignNames[i]))
                    form.set("valign", kValignNames[i]);
                record_dialog_control(state, "ps.valign." + std::string(kValignNames[i]));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "ps.valign");
        end_form_grid();
    }

    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    // Planning reads the form and the section and changes neither, so on an error the user can
    // correct the values and press OK again.
    PagePlan plan = page_setup_plan(state, form);
    if (!plan.error.empty()) {
        form.set("message", plan.error);
        return false;
    }
    // By the time an error comes back the checkpoint has been restored; the form keeps its values
    // and stays open with the message.
    const std::string error = apply_page_setup(state, form, std::move(plan.steps));
    if (!error.empty()) {
        form.set("message", error);
        return false;
    }
    return true;
}

}
