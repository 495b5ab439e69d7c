/*
 * Turns the resolved formatting of the selected paragraphs into an editable JSON form, draws that
 * form page by page and turns the edits into one command. At opening, the keys on which the
 * paragraphs agree are kept in the dialog's memory as "opening" and the others are listed in
 * "mixed". The body writes edits straight into the form and takes an edited key out of "mixed". On
 * OK or Tabs the same mapping function runs again and its result is compared with "opening", so
 * untouched keys are not sent. Left, right and alignment are held as sides of the page throughout.
 */
#include "ui/dialogs/para/paragraph_dialog.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/para/para.h"
#include "engine/options.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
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
#include <set>

namespace calvera::ui {

namespace {

// Kept in points so that the drag step is the same length in whatever unit is shown: 3.6 / 72 is
// 0.05 inch and 3.6 / 12 is 0.3 pica.
constexpr float kIndentStepPoints = 3.6f;
constexpr float kMaxIndentPoints = doc::kMaxLength;
constexpr float kMaxSpacePoints = doc::kMaxLength;
constexpr float kMinLine = 0.5f;
constexpr float kMaxLine = 5;
// The names and the labels are read with one index, so an entry added to one array needs its
// partner at the same place in the other. "distribute" has no entry: a paragraph can arrive with
// it, but the list does not offer it.
constexpr std::array<std::string_view, 4> kAlignNames = {"left", "center", "right", "justify"};
constexpr std::array<std::string_view, 4> kAlignLabels = {tr_noop("Left"), tr_noop("Center"), tr_noop("Right"),
                                                          tr_noop("Justify")};
// The order is shared with the "asian" array filled in form_from_format and with the indexes the
// third page passes to `option`. Moving a key here alone would tie a checkbox to another setting.
constexpr std::array<std::string_view, 6> kAsianKeys = {"kinsoku",       "wordWrap",    "overflowPunct",
                                                        "topLinePunct", "autoSpaceDE", "autoSpaceDN"};
// Ordered like the form's "opts" array. The body also reads index 0 directly to choose the
// captions of the indent fields.
constexpr std::array<std::string_view, 4> kOptsKeys = {"mirrorIndents", "contextualSpacing", "suppressLineNumbers",
                                                       "suppressHyphens"};
// The members of the form that map one to one onto a key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kFlagKeys = {{
    {"keep_next", "keepNext"}, {"keep_lines", "keepLines"}, {"page_break", "pageBreakBefore"}, {"widow", "widowControl"},
}};

std::string_view align_name(doc::ParaAlign align)
{
    switch (align) {
    case doc::ParaAlign::Left:
        return "left";
    case doc::ParaAlign::Center:
        return "center";
    case doc::ParaAlign::Right:
        return "right";
    case doc::ParaAlign::Justify:
        return "justify";
    case doc::ParaAlign::Distribute:
        return "distribute";
    }
    return "left";
}

// A missing or non-numeric member reads as 0, which lies below the range of line spacing, so the
// preview clamps that value before using it.
float number(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    return d ? static_cast<float>(*d) : 0.0f;
}

bool flag(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

bool flag_at(const json::Value& form, std::string_view key, std::size_t i)
{
    const json::Value* v = form.get(key);
    const json::Value* item = v ? v->at(i) : nullptr;
    return item && item->is_bool() && item->boolean();
}

// An absent array or an index past its end leaves the form as it was; the array is never grown.
void set_flag_at(json::Value& form, std::string_view key, std::size_t i, bool value)
{
    json::Value* v = form.get(key);
    if (v && v->is_array() && i < v->as_array()->size())
        (*v->as_array())[i] = value;
}

std::string text(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// Converts stored start and end values into what is seen on the page. A right-to-left paragraph
// with indentLeft 36, indentRight 0 and alignment Left, at 72 points per unit, gives left 0, right
// 0.5 and "right". Only the three indents are divided by `ppu`; spacing before and after stays in
// points whatever the unit.
json::Value form_from_format(const doc::ResolvedParaFormat& f, float ppu, int page)
{
    json::Value form = json::Value::object();
    form.set("rtl", f.bidi);
    doc::ParaAlign align = f.align;
    // As seen on the page: a start-aligned right-to-left paragraph sits at the right.
    if (f.bidi && align == doc::ParaAlign::Left)
        align = doc::ParaAlign::Right;
    else if (f.bidi && align == doc::ParaAlign::Right)
        align = doc::ParaAlign::Left;
    form.set("align", align_name(align));
    form.set("left", (f.bidi ? f.indentRight : f.indentLeft) / ppu);
    form.set("right", (f.bidi ? f.indentLeft : f.indentRight) / ppu);
    form.set("first", f.indentFirst / ppu);
    form.set("before", f.spaceBefore);
    form.set("after", f.spaceAfter);
    // The form has one number for line spacing and no rule, so any rule but Multiple shows as 1.0.
    // The opening map is made from the same form, so that 1.0 counts as unchanged and is not sent
    // unless the field is edited.
    form.set("line", f.lineSpacing.rule == doc::LineRule::Multiple ? f.lineSpacing.value : 1.0f);
    form.set("keep_next", f.keepNext);
    form.set("keep_lines", f.keepLines);
    form.set("page_break", f.pageBreakBefore);
    form.set("widow", f.widowControl);
    form.set("tab", page);
    form.set("asian", json::Value::array({f.kinsoku, f.wordWrap, f.overflowPunct, f.topLinePunct, f.autoSpaceDe,
                                          f.autoSpaceDn}));
    form.set("opts", json::Value::array({f.mirrorIndents, f.contextualSpacing, f.suppressLineNumbers,
                                         f.suppressHyphens}));
    form.set("mixed", json::Value::array());
    return form;
}

// A number field bound to a form member: blank while its key is mixed, and an edit takes the key out.
void number_field(AppState& state, json::Value& form, std::string_view member, std::string_view key, float speed,
                  float low, float high, const char* format)
{
    // Dereferenced without a check, so "mixed" must be in the form before a field is drawn; the
    // body sees to that.
    json::Value& mixed = *form.get("mixed");
    const bool is_mixed = mixed_has(mixed, key);
    float value = number(form, member);
    ImGui::SetNextItemWidth(110);
    const std::string id = "##para." + std::string(key);
    // The empty format hides the number while the key is mixed, because the form holds the first
    // paragraph's value and showing it would suggest that all paragraphs share it.
    if (ImGui::DragFloat(id.c_str(), &value, speed, low, high, is_mixed ? "" : format, ImGuiSliderFlags_AlwaysClamp)) {
        // std::clamp lets NaN through, so finiteness has to be tested first. NaN and infinity are
        // both stored as the field's lower bound.
        form.set(std::string(member), std::isfinite(value) ? std::clamp(value, low, high) : low);
        mixed_remove(mixed, key);
    }
    record_dialog_control(state, "para." + std::string(key));
}

// Draws the sample as bars: two faint lines, four strong ones for the edited paragraph and three
// faint ones. It reads the form, not the document, so edits show before they are applied. Indents
// go from units to points by `ppu` and then to pixels by `scale`.
void draw_preview(AppState& state, const json::Value& form, float ppu)
{
    const ThemePalette palette = current_palette(state);
    const float width = std::max(kDialogMinWidth - 20, std::min(400.0f, ImGui::GetContentRegionAvail().x));
    const float height = 120;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves the area in the layout, since the draw list calls below do not move the cursor
    // themselves.
    ImGui::Dummy(ImVec2(width, height));
    record_dialog_control(state, "para.preview");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, ImVec2(at.x + width, at.y + height), palette.input_fill);
    dl->AddRect(at, ImVec2(at.x + width, at.y + height), palette.border, 0, 0, 1);
    // Negative indents and wide spacing can carry bars outside the box, and the clip keeps them
    // off the neighbouring controls. It has to be paired with the PopClipRect at the end.
    dl->PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
    // The page is drawn at a tenth of its size: an inch of indent is 7 px of the sample.
    const float scale = 0.1f;
    const float margin = 10;
    const float line_height = 4;
    // A multiple of 1 leaves 3 px between bars and a multiple of 2 leaves 6, so with the 4 px bar
    // the pitch goes from 7 to 10 px.
    const float gap = 3 * std::clamp(number(form, "line"), kMinLine, kMaxLine);
    const ImU32 faint = palette.border;
    const ImU32 strong = palette.text_muted;
    float y = at.y + 8;
    const auto grey_paragraph = [&](int lines) {
        for (int i = 0; i < lines; ++i) {
            const float right = at.x + width - margin - (i == lines - 1 ? 60 : 0);
            dl->AddRectFilled(ImVec2(at.x + margin, y), ImVec2(right, y + line_height), faint);
            y += line_height + 3;
        }
    };
    grey_paragraph(2);
    y += std::clamp(number(form, "before"), 0.0f, kMaxSpacePoints) * 0.2f;
    // An indent of 36 points becomes 3.6 px. The clamp stops extreme values, so anything below
    // -400 points is drawn at -40 px.
    const float left = std::clamp(number(form, "left") * ppu * scale, -40.0f, width / 2);
    const float right = std::clamp(number(form, "right") * ppu * scale, -40.0f, width / 2);
    const float first = std::clamp(number(form, "first") * ppu * scale, -60.0f, width / 2);
    const std::string align = text(form, "align");
    const bool rtl = flag(form, "rtl");
    const float full = width - 2 * margin - left - right;
    constexpr std::array<float, 4> kLengths = {1.0f, 1.0f, 1.0f, 0.55f};
    for (std::size_t i = 0; i < kLengths.size(); ++i) {
        const float indent = i == 0 ? first : 0;
        const bool last = i + 1 == kLengths.size();
        // A ragged line takes 0.92 of the room and the last one 0.55 * 0.92, about half; justified
        // lines other than the last take all of it. With 376 px of room and no first-line indent,
        // left-aligned bars are about 346, 346, 346 and 190 px long. The floor of 8 px keeps a bar
        // visible when the indents use up the room.
        float length = std::max(8.0f, (full - indent) * (align == "justify" && !last ? 1.0f : kLengths[i] * 0.92f));
        length = std::min(length, std::max(8.0f, full - indent));
        float x0 = 0;
        // In a right-to-left paragraph aligned right, the first-line indent is taken off at the
        // right end. Its full justified lines use the final branch instead: the first bar is
        // already shorter by the indent and starts at the left edge, so the gap again falls at the
        // right.
        if (align == "center")
            x0 = at.x + margin + left + (full - length) / 2;
        else if (align == "right" || (align == "justify" && rtl && last))
            x0 = at.x + width - margin - right - length - (rtl ? indent : 0);
        else
            x0 = at.x + margin + left + (rtl ? 0 : indent);
        if (rtl && align == "left")
            x0 = at.x + margin + left;
        dl->AddRectFilled(ImVec2(x0, y), ImVec2(x0 + length, y + line_height), strong);
        y += line_height + gap;
    }
    y += std::clamp(number(form, "after"), 0.0f, kMaxSpacePoints) * 0.2f;
    grey_paragraph(3);
    dl->PopClipRect();
}

}

float points_per_unit(const AppState& state)
{
    switch (engine::effective_units(state.session.options, state.session.locale)) {
    case engine::Units::Inches:
        return 72;
    case engine::Units::Centimeters:
        // One centimetre is 72 / 2.54 points, and the millimetre below is a tenth of that.
        return 28.346457f;
    case engine::Units::Millimeters:
        return 2.8346457f;
    case engine::Units::Points:
        return 1;
    case engine::Units::Picas:
        return 12;
    }
    // Reached only by a value outside the cases above; it falls back to inches.
    return 72;
}

// Serves both the opening comparison and OK, so lengths go through the same rounding each time and
// plain equality can tell an untouched value. `ppu` must be the factor the form was filled with,
// or unedited indents would no longer equal their opening values.
json::Value paragraph_form_map(const json::Value& form, float ppu)
{
    json::Value map = json::Value::object();
    map.set("bidi", flag(form, "rtl"));
    map.set("align", text(form, "align"));
    map.set("left", number(form, "left") * ppu);
    map.set("right", number(form, "right") * ppu);
    map.set("indentFirst", number(form, "first") * ppu);
    map.set("spaceBefore", number(form, "before"));
    map.set("spaceAfter", number(form, "after"));
    map.set("lineSpacing", json::Value::object({{"rule", "multiple"}, {"value", number(form, "line")}}));
    for (const auto& [member, key] : kFlagKeys)
        map.set(std::string(key), flag(form, member));
    for (std::size_t i = 0; i < kOptsKeys.size(); ++i)
        map.set(std::string(kOptsKeys[i]), flag_at(form, "opts", i));
    for (std::size_t i = 0; i < kAsianKeys.size(); ++i)
        map.set(std::string(kAsianKeys[i]), flag_at(form, "asian", i));
    return map;
}

// The form shows the first paragraph's values. `common` starts as that paragraph's map and loses
// each key on which a later one differs; what it has lost by the end becomes "mixed". With left
// indents of 36, 36 and 18 points and equal alignment, "left" is mixed while "align" stays in the
// opening.
std::optional<Dialog> paragraph_dialog_for_selection(AppState& state, int page)
{
    const doc::Document& document = state.session.document;
    const doc::StoryRef story = state.session.selection.focus.story;
    std::vector<const doc::Paragraph*> paragraphs;
    for (const doc::BlockPath& path : engine::paragraphs_to_update(state.session))
        if (const doc::Paragraph* p = doc::paragraph_at(document, story, path))
            paragraphs.push_back(p);
    // When the list gives no paragraph that can be found, the one at the selection's focus is used
    // instead.
    if (paragraphs.empty()) {
        if (const doc::Paragraph* p = doc::paragraph_at(document, story, state.session.selection.focus.path))
            paragraphs.push_back(p);
    }
    if (paragraphs.empty())
        return std::nullopt;
    const float ppu = points_per_unit(state);
    json::Value form = form_from_format(doc::resolve_para_style(*document.styles, paragraphs.front()->props()), ppu, page);
    const json::Value first_map = paragraph_form_map(form, ppu);
    json::Value common = first_map;
    // Stops once nothing is left in common, as keys are only ever removed and a later paragraph
    // cannot bring one back.
    for (std::size_t i = 1; i < paragraphs.size() && !common.as_object()->empty(); ++i) {
        // Going through the form compares the paragraphs as seen on the page. A left-to-right one
        // with indentLeft 36 and a right-to-left one with indentRight 36 therefore agree on
        // "left".
        const json::Value map =
            paragraph_form_map(form_from_format(doc::resolve_para_style(*document.styles, paragraphs[i]->props()), ppu, page), ppu);
        // The keys are gathered first and erased afterwards, because erasing inside the loop could
        // invalidate the iteration over the same object.
        std::vector<std::string> differing;
        for (const auto& [key, value] : *common.as_object()) {
            const json::Value* other = map.get(key);
            if (!other || !(*other == value))
                differing.push_back(key);
        }
        for (const std::string& key : differing)
            common.as_object()->erase(key);
    }
    json::Value mixed = json::Value::array();
    for (const auto& [key, value] : *first_map.as_object()) {
        if (!common.get(key))
            mixed.push(key);
    }
    form.set("mixed", std::move(mixed));
    Dialog dialog{"paragraph", std::move(form), json::Value::object()};
    // Holds shared values only. A key without an opening value counts as changed once it leaves
    // "mixed", even when the user picks the value the first paragraph already had.
    dialog.memory.set("opening", std::move(common));
    return dialog;
}

// Three page-side keys go to "onPage" and the rest to "props". If the opening is left-to-right
// with left 36, right 0 and align "left", choosing right-to-left alone gives props with bidi true,
// and onPage with left 36, right 0 and align "left".
std::optional<json::Value> paragraph_set_params(const Dialog& dialog, float ppu)
{
    if (dialog.kind != "paragraph")
        return std::nullopt;
    const json::Value map = paragraph_form_map(dialog.form, ppu);
    static const json::Value kEmpty = json::Value::array();
    const json::Value* mixed_member = dialog.form.get("mixed");
    const json::Value& mixed = mixed_member ? *mixed_member : kEmpty;
    const json::Value* opening_member = dialog.memory.get("opening");
    const json::Value opening = opening_member ? *opening_member : json::Value::object();
    const json::Value* opening_bidi = opening.get("bidi");
    // An absent opening value means the paragraphs disagreed on direction. Once "bidi" has left
    // "mixed" the user has chosen one, and that counts as a change whichever direction it is.
    const bool direction_changed =
        !mixed_has(mixed, "bidi") && (!opening_bidi || !(*opening_bidi == *map.get("bidi")));
    json::Value props = json::Value::object();
    json::Value on_page = json::Value::object();
    for (const auto& [key, value] : *map.as_object()) {
        if (mixed_has(mixed, key))
            continue;
        const bool on_page_key = key == "left" || key == "right" || key == "align";
        const json::Value* was = opening.get(key);
        // A new direction swaps which stored side each page side belongs to, so left, right and
        // align are sent even if their values are unchanged. Without this the indents and
        // alignment would not be tied to the sides the form shows.
        if (was && *was == value && !(direction_changed && on_page_key))
            continue;
        (on_page_key ? on_page : props).set(key, value);
    }
    // No parameters means that OK closes the dialog without running a command.
    if (props.as_object()->empty() && on_page.as_object()->empty())
        return std::nullopt;
    return json::Value::object({{"props", std::move(props)}, {"onPage", std::move(on_page)}});
}

// Draws one frame and handles its clicks. The result is true when the dialog is finished with: on
// Cancel, after the command succeeds, or on OK or Tabs with nothing to send. It is false while
// editing goes on and after a failed command.
bool paragraph_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // The code below dereferences "mixed" unchecked, so a form that came without it gets an empty
    // array first.
    if (!form.get("mixed") || !form.get("mixed")->is_array())
        form.set("mixed", json::Value::array());
    const float ppu = points_per_unit(state);
    const bool rtl = dialog_rtl();

    // The page strip, from the reading start.
    const json::Value* tab_member = form.get("tab");
    // A copy taken before the strip is drawn, so a click on a page name changes the form now and
    // the page shown on the next frame. A missing or unusable value means page 0, and larger ones
    // are held to 2.
    const std::uint64_t tab = tab_member && tab_member->as_u64() ? *tab_member->as_u64() : 0;
    constexpr std::array<std::string_view, 3> kPages = {tr_noop("Indents and Spacing"), tr_noop("Line and Page Breaks"),
                                                        tr_noop("Asian Typography")};
    std::vector<std::string> page_labels;
    // ImGui takes its identity from the part after ###, so a translated caption does not change
    // which widget it is.
    for (std::size_t i = 0; i < kPages.size(); ++i)
        page_labels.push_back(widget_label(tr(kPages[i]), rtl) + "###para.page" + std::to_string(i));
    start_mirrored_row(labels_row_width(page_labels));
    for (std::size_t k = 0; k < kPages.size(); ++k) {
        // `k` counts places from the left and `i` is the page. In a right-to-left interface place
        // 0 holds page 2, which puts the first page at the right.
        const std::size_t i = rtl ? kPages.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        const bool selected = i == std::min<std::uint64_t>(tab, 2);
        const std::string label = widget_label(tr(kPages[i]), rtl) + "###para.page" + std::to_string(i);
        // With a width of 0 a Selectable would fill the rest of the row, so it gets the width of
        // its visible text, without the part after the hashes.
        const float w = ImGui::CalcTextSize(label.c_str(), nullptr, true).x;
        if (ImGui::Selectable(label.c_str(), selected, 0, ImVec2(w, 0)))
            form.set("tab", static_cast<std::uint64_t>(i));
        record_dialog_control(state, "para.page" + std::to_string(i));
    }
    ImGui::Separator();
    json::Value& mixed = *form.get("mixed");

    const auto option = [&](std::string_view array, std::size_t index, std::string_view key, std::string_view caption,
                            bool inverted) {
        // `inverted` is for a caption that says the opposite of its key, as for wordWrap. A stored
        // true shows as a clear box (true != true); ticking it gives value true, which is stored
        // as false.
        bool value = flag_at(form, array, index) != inverted;
        if (mixed_option_checkbox(state, "para." + std::string(key), caption, value, key, mixed))
            set_flag_at(form, array, index, value != inverted);
    };
    const auto plain_flag = [&](std::string_view member, std::string_view key, std::string_view caption) {
        bool value = flag(form, member);
        if (mixed_option_checkbox(state, "para." + std::string(key), caption, value, key, mixed))
            form.set(std::string(member), value);
    };

    const std::uint64_t page = std::min<std::uint64_t>(tab, 2);
    if (page == 0) {
        section_heading(tr_noop("General"));
        if (begin_form_grid("para-general")) {
            form_row(tr_noop("Direction:"));
            const bool bidi_mixed = mixed_has(mixed, "bidi");
            const bool is_rtl = flag(form, "rtl");
            // While the paragraphs disagree, neither button is selected, so a click on either one
            // is a real choice.
            const auto radio = [&](std::string_view caption, std::string_view id, bool value) {
                if (ImGui::RadioButton((widget_label(tr(caption), rtl) + "###" + std::string(id)).c_str(),
                                       !bidi_mixed && is_rtl == value)) {
                    // Left, right and align keep their values here, as they name page sides;
                    // paragraph_set_params sends them along with the new direction.
                    form.set("rtl", value);
                    mixed_remove(mixed, "bidi");
                }
                record_dialog_control(state, id);
            };
            // Right-to-left first, from the reading start of the row.
            if (rtl) {
                radio(tr_noop("Left-to-right"), "para.ltr", false);
                ImGui::SameLine();
                radio(tr_noop("Right-to-left"), "para.rtl", true);
            } else {
                radio(tr_noop("Right-to-left"), "para.rtl", true);
                ImGui::SameLine();
                radio(tr_noop("Left-to-right"), "para.ltr", false);
            }

            form_row(tr_noop("Alignment:"));
            const std::string align = text(form, "align");
            // Stays empty while alignment is mixed. A name outside the list, such as "distribute",
            // is shown as it is and matches no entry.
            std::string shown;
            if (!mixed_has(mixed, "align")) {
                shown = align;
                for (std::size_t i = 0; i < kAlignNames.size(); ++i)
                    if (kAlignNames[i] == align)
                        shown = std::string(tr(kAlignLabels[i]));
            }
            ImGui::SetNextItemWidth(160);
            if (ImGui::BeginCombo("##para_align", widget_label(shown, rtl).c_str())) {
                for (std::size_t i = 0; i < kAlignNames.size(); ++i) {
                    const std::string label = widget_label(tr(kAlignLabels[i]), rtl) + "###align." +
                                              std::string(kAlignNames[i]);
                    if (ImGui::Selectable(label.c_str(), shown == tr(kAlignLabels[i]))) {
                        form.set("align", kAlignNames[i]);
                        mixed_remove(mixed, "align");
                    }
                    record_dialog_control(state, "para.align." + std::string(kAlignNames[i]));
                }
                ImGui::EndCombo();
            }
            record_dialog_control(state, "para.align");
            end_form_grid();
        }

        section_heading(tr_noop("Indentation"));
        const float step = kIndentStepPoints / ppu;
        const float limit = kMaxIndentPoints / ppu;
        // Mirroring changes the captions only; the fields stay bound to "left" and "right".
        const bool mirror = flag_at(form, "opts", 0);
        if (begin_form_grid("ind")) {
            form_row(mirror ? tr_noop("Inside:") : tr_noop("Left:"));
            number_field(state, form, "left", "left", step, -limit, limit, "%.2f");
            form_row(mirror ? tr_noop("Outside:") : tr_noop("Right:"));
            number_field(state, form, "right", "right", step, -limit, limit, "%.2f");
            form_row(tr_noop("First line:"));
            number_field(state, form, "first", "indentFirst", step, -limit, limit, "%.2f");
            end_form_grid();
        }
        option("opts", 0, "mirrorIndents", tr_noop("Mirror indents"), false);

        section_heading(tr_noop("Spacing"));
        if (begin_form_grid("sp")) {
            form_row(tr_noop("Before:"));
            number_field(state, form, "before", "spaceBefore", 1, 0, kMaxSpacePoints, "%.0f pt");
            form_row(tr_noop("Line spacing:"));
            number_field(state, form, "line", "lineSpacing", 0.05f, kMinLine, kMaxLine, "%.2f");
            form_row(tr_noop("After:"));
            number_field(state, form, "after", "spaceAfter", 1, 0, kMaxSpacePoints, "%.0f pt");
            end_form_grid();
        }
        option("opts", 1, "contextualSpacing", tr_noop("Don't add space between paragraphs of the same style"), false);
        section_heading(tr_noop("Preview"));
        draw_preview(state, form, ppu);
    } else if (page == 1) {
        section_heading(tr_noop("Line and Page Breaks"));
        plain_flag("widow", "widowControl", tr_noop("Widow/Orphan control"));
        plain_flag("keep_next", "keepNext", tr_noop("Keep with next"));
        plain_flag("keep_lines", "keepLines", tr_noop("Keep lines together"));
        plain_flag("page_break", "pageBreakBefore", tr_noop("Page break before"));
        section_heading(tr_noop("Formatting exceptions"));
        option("opts", 2, "suppressLineNumbers", tr_noop("Suppress line numbers"), false);
        option("opts", 3, "suppressHyphens", tr_noop("Don't hyphenate"), false);
    } else {
        section_heading(tr_noop("Line breaking"));
        option("asian", 0, "kinsoku", tr_noop("Apply Asian line-breaking rules (kinsoku)"), false);
        option("asian", 1, "wordWrap", tr_noop("Allow Latin text to wrap in the middle of a word"), true);
        option("asian", 2, "overflowPunct", tr_noop("Allow hanging punctuation"), false);
        section_heading(tr_noop("Character Spacing"));
        option("asian", 3, "topLinePunct", tr_noop("Compress punctuation at the start of a line"), false);
        option("asian", 4, "autoSpaceDE", tr_noop("Add space between Asian and Latin text"), false);
        option("asian", 5, "autoSpaceDN", tr_noop("Add space between Asian text and numbers"), false);
    }

    ImGui::Dummy(ImVec2(0, 6));
    const bool tabs = dialog_button(tr_noop("Tabs…"), 84);
    record_dialog_control(state, "para.tabs");
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    // Cancel is tested before the form is read, so leaving this way sends nothing.
    if (buttons.cancel)
        return true;
    if (!buttons.confirm && !tabs)
        return false;
    // Both OK and Tabs apply the form, so the Tabs dialog is asked for only after the paragraph
    // changes have gone through.
    if (const std::optional<json::Value> params = paragraph_set_params(dialog, ppu)) {
        const TabResult ran = dispatch_command(state, "para.set", *params);
        // After a failure the edits stay in the form and Tabs is not opened. The message label has
        // already been drawn in this frame, so the error appears in the next one.
        if (!ran) {
            dialog.memory.set("message", ran.error());
            return false;
        }
    }
    if (tabs) {
        // The Tabs dialog takes the slot when it can open; the host shows it from the next frame.
        state.dialog = dialog_for_name(state, "tabs");
    }
    return true;
}

}
