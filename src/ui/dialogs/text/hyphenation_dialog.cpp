/*
 * Drives two dialogs: a walk that offers one word at a time for a manual hyphen, and the form for
 * the document's automatic hyphenation settings. In the walk, each step searches from a position
 * and builds a fresh form; Yes and No replace the current form with the next step's until a search
 * reports that it is done. Position offsets count bytes, while the candidate points and the
 * selected one count characters of the word, so they are converted before use as a position. The
 * settings form holds the zone in the interface's unit and converts it to points on OK; its Manual
 * button applies the settings and then opens the walk.
 */
#include "ui/dialogs/text/hyphenation_dialog.h"

#include "base/utf8.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/dialogs/text/layout_form_frame.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

constexpr std::string_view kKind = "manualHyphenation";

// Comparing with max - b cannot itself overflow, so a sum that would wrap round to a small offset
// stays at the maximum instead.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The "off" of a position; missing or not a whole number counts as 0.
std::uint64_t offset_of(const json::Value& position)
{
    const json::Value* off = position.get("off");
    return off && off->is_u64() ? off->u64() : 0;
}

// A missing member or one of another type reads as empty; u64_member below does the same with 0,
// so a malformed form cannot stop the walk.
std::string text_member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

std::uint64_t u64_member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_u64() ? v->u64() : 0;
}

std::vector<std::uint64_t> candidates_of(const json::Value& form)
{
    std::vector<std::uint64_t> out;
    const json::Value* list = form.get("candidates");
    if (!list || !list->is_array())
        return out;
    // Entries that are not whole numbers are skipped one by one here, whereas
    // manual_hyphenation_step drops the whole list if one of them is bad.
    for (std::size_t i = 0; i < list->as_array()->size(); ++i)
        if (const json::Value* c = list->at(i); c && c->is_u64())
            out.push_back(c->u64());
    return out;
}

// The byte offset of character `chars` of `word`; the word's length at or past its end.
std::size_t byte_of_char(std::string_view word, std::uint64_t chars)
{
    std::size_t at = 0;
    // Stepping by UTF-8 boundaries keeps a cut from falling inside a character: for "über" and 2
    // characters the result is byte 3, as the "ü" takes two bytes.
    for (std::uint64_t n = 0; n < chars && at < word.size(); ++n)
        at = base::utf8::next_boundary(word, at);
    return at;
}

// Both ends are character counts. An end past the word means "to the end", which the dialog body
// uses for the last piece; an empty or reversed range gives an empty string.
std::string chars_between(std::string_view word, std::uint64_t from, std::uint64_t to)
{
    const std::size_t a = byte_of_char(word, from);
    const std::size_t b = byte_of_char(word, to);
    return b > a ? std::string(word.substr(a, b - a)) : std::string();
}

// Only the form is taken over; the open dialog keeps its own name and memory from one word to the
// next.
void replace_form(Dialog& dialog, Dialog next)
{
    dialog.form = std::move(next.form);
}

}

// Copies the position and changes only "off", so its other members, such as the block, carry over.
// Something that is no object becomes one holding just the offset.
json::Value position_with_offset(const json::Value& position, std::uint64_t off)
{
    json::Value out = position.is_object() ? position : json::Value::object();
    out.set("off", off);
    return out;
}

// Searches from the given position and describes the outcome as a complete dialog. It does not
// touch the dialog on screen, so callers decide whether to open the result or take over its form.
Dialog manual_hyphenation_step(AppState& state, const json::Value& from)
{
    // Searching changes nothing in the document, so it runs past the undo history.
    const engine::Result<json::Value> found =
        engine::execute(state.session, "layout.manualHyphenation", json::Value::object({{"from", from}}));
    // A failed search counts as the end of the walk, so the user sees the completion message
    // rather than an empty word.
    const json::Value result = found ? *found : json::Value::object({{"done", true}});
    json::Value form = json::Value::object(
        {{"word", ""}, {"candidates", json::Value::array()}, {"word_pos", nullptr}, {"selected", std::uint64_t{0}}, {"done", true}});
    if (!result.is_object())
        return Dialog{std::string(kKind), std::move(form), json::Value::object()};

    json::Value candidates = json::Value::array();
    std::vector<std::uint64_t> points;
    if (const json::Value* list = result.get("points"); list && list->is_array()) {
        // The points are taken all or none: a single entry that is not a whole number leaves both
        // lists empty, and the word is then offered without break points.
        bool whole = true;
        for (std::size_t i = 0; i < list->as_array()->size(); ++i)
            whole = whole && list->at(i)->is_u64();
        if (whole)
            for (std::size_t i = 0; i < list->as_array()->size(); ++i) {
                points.push_back(list->at(i)->u64());
                candidates.push(list->at(i)->u64());
            }
    }
    const json::Value* pos = result.get("pos");
    const json::Value* word = result.get("word");
    if (word && word->is_string() && pos) {
        // The word's size in bytes is added to its starting offset: a 7-byte word at offset 10 is
        // selected from 10 to 17.
        const std::uint64_t end = saturating_add(word->str().size(), offset_of(*pos));
        // The offered word shows selected behind the dialog; a refused selection changes nothing else.
        (void)engine::execute(state.session, "select.range",
                              json::Value::object({{"anchor", *pos}, {"focus", position_with_offset(*pos, end)}}));
    }
    const json::Value* suggest = result.get("suggest");
    // The search's own suggestion comes first, then the last point in the list, then 0 when there
    // are no points.
    const std::uint64_t selected = suggest && suggest->is_u64() ? suggest->u64() : points.empty() ? 0 : points.back();
    const json::Value* done = result.get("done");
    // A result without a word also ends the walk, whatever its "done" says, as there would be
    // nothing to offer.
    const bool finished = (done && done->is_bool() && done->boolean()) || !word;
    form.set("word", word && word->is_string() ? std::string(word->str()) : std::string());
    form.set("candidates", std::move(candidates));
    form.set("word_pos", pos ? *pos : json::Value());
    form.set("selected", selected);
    form.set("done", finished);
    return Dialog{std::string(kKind), std::move(form), json::Value::object()};
}

Dialog manual_hyphenation_start(AppState& state)
{
    json::Value from = json::Value::object({{"block", std::uint64_t{0}}, {"off", std::uint64_t{0}}});
    // With a selection the walk begins at the first end of its range; with a bare caret it begins
    // at the start of block 0, not at the caret.
    if (!state.session.selection.collapsed())
        from = engine::pos_value(engine::selection_range(state.session.selection).first);
    return manual_hyphenation_step(state, from);
}

// Leaves the document's text alone and searches on from just behind the word: a 7-byte word at
// offset 10 continues at 17.
void manual_hyphenation_skip(Dialog& dialog, AppState& state)
{
    const json::Value* pos = dialog.form.get("word_pos");
    const json::Value at = pos ? *pos : json::Value();
    const std::uint64_t after = saturating_add(text_member(dialog.form, "word").size(), offset_of(at));
    replace_form(dialog, manual_hyphenation_step(state, position_with_offset(at, after)));
}

// Puts a soft hyphen at the selected point and moves on to the next word. If either command is
// refused, its reason goes to the notices and the form stays as it was, so the same word is still
// offered.
void manual_hyphenation_accept(Dialog& dialog, AppState& state)
{
    const std::string word = text_member(dialog.form, "word");
    const json::Value* pos = dialog.form.get("word_pos");
    const json::Value at = pos ? *pos : json::Value();
    // "selected" counts characters but the caret needs bytes. For "über" at offset 10 with 2
    // selected, the hyphen goes to 10 + 3 = 13.
    const std::uint64_t hyphen = saturating_add(byte_of_char(word, u64_member(dialog.form, "selected")), offset_of(at));
    // The caret has to be placed first, because the insert command is given no position of its
    // own.
    if (TabResult placed = dispatch_command(state, "caret.set", json::Value::object({{"pos", position_with_offset(at, hyphen)}}));
        !placed) {
        state.notices.push_back(placed.error());
        return;
    }
    if (TabResult inserted = dispatch_command(state, "text.optionalHyphen", json::Value::object()); !inserted) {
        state.notices.push_back(inserted.error());
        return;
    }
    // The soft hyphen takes two bytes, so the next search starts two bytes further on.
    const std::uint64_t after = saturating_add(saturating_add(word.size(), 2), offset_of(at));
    // For the 5-byte "über" at offset 10 the search resumes at 10 + 5 + 2 = 17, behind the word
    // and its new hyphen.
    replace_form(dialog, manual_hyphenation_step(state, position_with_offset(at, after)));
}

// Draws either the completion message or the current word with its break points, and returns true
// when the dialog should close. Yes and No leave it open with a new form, which is drawn in the
// next frame.
bool manual_hyphenation_dialog_body(AppState& state, Dialog& dialog)
{
    const bool rtl = dialog_rtl();
    const json::Value* done = dialog.form.get("done");
    if (done && done->is_bool() && done->boolean()) {
        form_label(tr_noop("Manual hyphenation is complete."));
        ImGui::Dummy(ImVec2(0, 8));
        bool close = false;
        mirrored_row("mh.closeRow", {[&] {
                         close = ImGui::Button((widget_label(tr("Close"), rtl) + "###mh.close").c_str(), ImVec2(96, 28));
                         record_form_control(state, "mh.close", true);
                     }});
        // The keys are ignored while a widget is active, so that a press meant for it does not
        // also close the dialog. Passing false leaves out key repeats, so only a fresh press
        // counts.
        if (!ImGui::IsAnyItemActive())
            close = close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
        return close;
    }
    form_label(tr_noop("Hyphenate at:"));
    // The word reads in its own direction whatever the interface's, with no space between its pieces.
    const std::string word = text_member(dialog.form, "word");
    const std::vector<std::uint64_t> points = candidates_of(dialog.form);
    std::uint64_t selected = u64_member(dialog.form, "selected");
    // Enlarges the word against the rest of the dialog. The scale belongs to the window, so it has
    // to be set back to 1 before the buttons are drawn.
    ImGui::SetWindowFontScale(16.0f / 13.0f);
    std::uint64_t previous = 0;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    // Each round draws the piece up to a point and then a clickable hyphen. With "hyphenation" and
    // points 2 and 6 this gives "hy", "phen" and, after the loop, "ation". The points need to
    // ascend, since a piece that ends before the previous point comes out empty.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string piece = chars_between(word, previous, points[i]);
        if (i > 0)
            ImGui::SameLine();
        ImGui::TextUnformatted(piece.c_str());
        ImGui::SameLine();
        // All the hyphens show the same "-", so the point's number after "###" is what gives each
        // its own ImGui identity.
        const std::string id = "mh.point." + std::to_string(points[i]);
        const bool on = points[i] == selected;
        if (ImGui::Selectable(("-###" + id).c_str(), on, 0, ImVec2(ImGui::CalcTextSize("-").x + 4, 0)))
            selected = points[i];
        record_form_control(state, id, true, on);
        previous = points[i];
    }
    // Without points nothing has been drawn on this line yet, and SameLine would join the word to
    // the label above.
    if (!points.empty())
        ImGui::SameLine();
    const std::string rest = chars_between(word, previous, std::numeric_limits<std::uint64_t>::max());
    ImGui::TextUnformatted(rest.c_str());
    record_form_control(state, "mh.word", true);
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1.0f);
    // Stored before the buttons are handled, because manual_hyphenation_accept reads the choice
    // from the form.
    dialog.form.set("selected", selected);
    ImGui::Dummy(ImVec2(0, 8));

    bool yes = false, no = false, cancel = false;
    const auto button = [&](std::string_view english, std::string_view id, bool& clicked) {
        clicked = ImGui::Button((widget_label(tr(english), rtl) + "###" + std::string(id)).c_str(), ImVec2(96, 28));
        record_form_control(state, id, true);
    };
    // The buttons only set flags. Acting after the row is complete keeps the form from being
    // replaced while it is still being drawn.
    mirrored_row("mh.buttons", {[&] { button(tr_noop("Yes"), "mh.yes", yes); },
                                [&] { button(tr_noop("No"), "mh.no", no); },
                                [&] { button(tr_noop("Cancel"), "mh.cancel", cancel); }});
    // Only Escape has a shortcut here; Enter does not accept a hyphen.
    if (!ImGui::IsAnyItemActive())
        cancel = cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (yes)
        manual_hyphenation_accept(dialog, state);
    else if (no)
        manual_hyphenation_skip(dialog, state);
    return cancel;
}

std::string hyphen_limit_text(double value, std::string_view no_limit)
{
    // Written as a negated comparison so that NaN, too, reads as no limit. A value of 0.4 gives
    // the no-limit text and 2.6 gives "3".
    if (!(value >= 0.5))
        return std::string(no_limit);
    // The cap keeps even an infinite value within what long long can hold, which llround requires.
    return std::to_string(static_cast<long long>(std::llround(std::min(value, 1e15))));
}

namespace {

bool bool_member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

// Used for display and for the command alike, so a stored number above the maximum is shown and
// sent as the maximum. A missing one becomes 0, which stands for no limit.
std::uint64_t hyphen_limit_of(const json::Value& form)
{
    return std::min<std::uint64_t>(u64_member(form, "limit"), kMaxConsecutiveHyphens);
}

}

Dialog hyphenation_dialog_open(AppState& state)
{
    const doc::Settings& settings = *state.session.document.settings;
    const float ppu = points_per_unit(state);
    // The settings hold points and the form holds the interface's unit: 36 points at 72 points per
    // unit show as 0.5. A zone that is not finite opens as 0.
    const float zone = std::isfinite(settings.hyphenationZone) ? settings.hyphenationZone / ppu : 0.0f;
    return Dialog{"hyphenation",
                  json::Value::object({{"auto", settings.autoHyphenation},
                                       {"caps", settings.hyphenateCaps},
                                       {"zone", static_cast<double>(zone)},
                                       {"limit", static_cast<std::uint64_t>(std::min<std::uint32_t>(
                                                     settings.consecutiveHyphenLimit, kMaxConsecutiveHyphens))}}),
                  json::Value::object()};
}

// Reverses the conversion made on opening, so it must be given the same points per unit: 0.5 at 72
// becomes 36 again. A negative zone is sent as 0 and one that is not finite as null.
json::Value hyphenation_params(const json::Value& form, float points_per_unit)
{
    const float points = json_number_as_f32(form, "zone") * points_per_unit;
    return json::Value::object(
        {{"value", bool_member(form, "auto")},
         {"caps", bool_member(form, "caps")},
         {"zone", std::isfinite(points) ? json::Value(static_cast<double>(std::max(points, 0.0f))) : json::Value()},
         {"limit", hyphen_limit_of(form)}});
}

// Edits the form in place and changes the document's settings only through OK or Manual. It
// returns true when this dialog should close.
bool hyphenation_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const float ppu = points_per_unit(state);
    const std::string suffix = display_unit_suffix(state);
    bool automatic = bool_member(form, "auto");
    if (form_checkbox(state, "hyph.auto", tr_noop("Automatically hyphenate document"), automatic))
        form.set("auto", automatic);
    bool caps = bool_member(form, "caps");
    if (form_checkbox(state, "hyph.caps", tr_noop("Hyphenate words in CAPS"), caps))
        form.set("caps", caps);
    if (begin_form_grid("hyph")) {
        form_row(tr_noop("Hyphenation zone:"));
        float zone = json_number_as_f32(form, "zone");
        ImGui::SetNextItemWidth(110);
        // DragFloat reads this string as a printf format, so the unit's suffix goes through
        // literal_format before it is joined on.
        const std::string zone_format = "%.2f" + literal_format(suffix);
        // The upper limit is kept in points and divided to match the field's unit. AlwaysClamp
        // applies the range to typed numbers as well as to dragging.
        if (ImGui::DragFloat("##hyph.zone", &zone, 0.01f, 0, kMaxHyphenationZone / ppu, zone_format.c_str(),
                             ImGuiSliderFlags_AlwaysClamp) &&
            std::isfinite(zone))
            form.set("zone", static_cast<double>(std::clamp(zone, 0.0f, kMaxHyphenationZone / ppu)));
        record_dialog_control(state, "hyph.zone", {}, WidgetRole::TextInput);
        form_row(tr_noop("Limit consecutive hyphens to:"));
        int limit = static_cast<int>(hyphen_limit_of(form));
        ImGui::SetNextItemWidth(110);
        const std::string shown = hyphen_limit_text(limit, tr(tr_noop("No limit")));
        // The number itself through "%d", so that typing into the field edits a number.
        const std::string limit_format = limit == 0 ? literal_format(shown) : std::string("%d");
        if (ImGui::DragInt("##hyph.limit", &limit, 0.1f, 0, static_cast<int>(kMaxConsecutiveHyphens),
                           limit_format.c_str(), ImGuiSliderFlags_AlwaysClamp))
            form.set("limit", static_cast<std::uint64_t>(std::clamp(limit, 0, static_cast<int>(kMaxConsecutiveHyphens))));
        record_dialog_control(state, "hyph.limit", {}, WidgetRole::TextInput);
        end_form_grid();
    }
    ImGui::Dummy(ImVec2(0, 6));
    bool manual = false;
    mirrored_row("hyph.manualRow", {[&] {
                     manual = dialog_button(tr_noop("Manual…"), 96);
                     record_dialog_control(state, "hyph.manual");
                 }});
    const DialogButtons buttons = layout_form_buttons(state, "hyph");
    // A click on Manual takes precedence over a cancel in the same frame; with neither Manual nor
    // OK the dialog just stays open.
    if (buttons.cancel && !manual)
        return true;
    if (!buttons.confirm && !manual)
        return false;
    // Shared by OK and Manual: if the settings are not applied, the dialog stays open and the walk
    // does not start.
    if (!layout_form_apply(state, "layout.hyphenation", hyphenation_params(form, ppu)))
        return false;
    // If no walk dialog can be made, this one still closes with its settings applied. The form is
    // not read again after the assignment, which could overwrite the dialog it belongs to.
    if (manual) {
        // The settings are applied first; the manual walk then takes this dialog's place.
        if (std::optional<Dialog> next = dialog_for_name(state, "manualHyphenation"))
            state.dialog = std::move(*next);
    }
    return true;
}

}
