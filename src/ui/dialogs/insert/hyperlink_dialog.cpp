/*
 * Runs the link dialog as a form redrawn each frame, with its whole state kept in the dialog's
 * JSON: the mode flag, the two text fields, the fetched list of places and the current pick. The
 * body draws the mode row, the fields and, in place mode, the list of places. A click in that list
 * goes through hyperlink_pick, which stores the command parameters beside the label shown. After
 * the edits of the frame, hyperlink_params turns the form into the command's parameters, and their
 * presence decides whether confirming can run it.
 */
#include "ui/dialogs/insert/hyperlink_dialog.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

// The result points into `form` and is not a copy, so it must not be used after the form is
// changed. A missing pick, or one whose params are not an object, counts as no place chosen.
const json::Value* pick_params(const json::Value& form)
{
    const json::Value* pick = form.get("pick");
    const json::Value* params = pick ? pick->get("params") : nullptr;
    return params && params->is_object() ? params : nullptr;
}

// A missing or non-numeric level counts as 1, so such a heading is listed at the outermost indent.
// Fractions are cut off: 2.9 gives 2.
std::int64_t level_of(const json::Value& heading)
{
    const json::Value* level = heading.get("level");
    const std::optional<double> n = level ? level->as_f64() : std::nullopt;
    return n ? static_cast<std::int64_t>(*n) : 1;
}

// A selectable place row, indented by `indent` from the reading edge; true when clicked.
bool place_row(AppState& state, std::string_view id, std::string_view shown, float indent, bool selected)
{
    const bool rtl = dialog_rtl();
    const std::string label = widget_label(shown, rtl);
    // Measured before the cursor moves, or the indent would be taken off twice. With 300 available
    // and an indent of 22, the row spans 22 to 300 left to right, and 0 to 278 right to left,
    // where the narrower width alone makes the indent.
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x - indent);
    if (!rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(rtl ? 1.0f : 0.0f, 0.0f));
    // ImGui takes the identity from what follows "###", so rows showing the same text stay
    // separate.
    const bool clicked = ImGui::Selectable((label + "###" + std::string(id)).c_str(), selected, 0, ImVec2(width, 0));
    ImGui::PopStyleVar();
    record_form_control(state, id, true, selected);
    return clicked;
}

}

Dialog hyperlink_dialog_open()
{
    // "pick" and "targets" are left out on purpose: their absence means that no place is chosen
    // and that the list has not been fetched.
    return Dialog{"link", json::Value::object({{"url", ""}, {"text", ""}, {"place", false}}), json::Value::object()};
}

void hyperlink_pick(json::Value& form, json::Value params, const std::string& label)
{
    const std::string text = json_string_or_empty(form, "text");
    const json::Value* old = form.get("pick");
    // Copied before the form is written, because `old` points into it. If the text is "Intro" from
    // an earlier pick of "Intro", picking "Summary" changes it to "Summary"; a typed "see here"
    // stays.
    const std::string old_label = old && old->is_object() ? json_string_or_empty(*old, "label") : std::string();
    if (text.empty() || (old && text == old_label))
        form.set("text", label);
    form.set("pick", json::Value::object({{"params", std::move(params)}, {"label", label}}));
}

std::optional<json::Value> hyperlink_params(const json::Value& form)
{
    const std::string text = json_string_or_empty(form, "text");
    // Address mode yields parameters whatever the fields hold; only place mode can return none.
    if (!form_flag(form, "place", false))
        return json::Value::object({{"url", json_string_or_empty(form, "url")}, {"text", text}});
    const json::Value* params = pick_params(form);
    if (!params)
        return std::nullopt;
    // A copy, so that adding the display text leaves the stored pick as it was. An empty text is
    // left out here, while address mode sends it.
    json::Value out = *params;
    if (!text.empty())
        out.set("text", text);
    return out;
}

float hyperlink_heading_indent(std::int64_t level)
{
    // The level is raised to at least 1 before the subtraction, and the steps stop at 8. Level 0
    // or 1 gives 8, level 3 gives 36, and level 9 or deeper gives 120.
    return 8 + 14 * static_cast<float>(std::min<std::int64_t>(std::max<std::int64_t>(level, 1) - 1, 8));
}

// Returns true on cancel or once the command has been run, and false while the dialog should stay.
bool hyperlink_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool place = form_flag(form, "place", false);
    mirrored_row("lnk_to", {[&] {
                                ImGui::AlignTextToFramePadding();
                                column_label(tr_noop("Link to:"));
                            },
                            [&] {
                                const std::string label = widget_label(tr("Existing File or Web Page"), dialog_rtl());
                                // The explicit width limits the clickable area to the caption; the
                                // last argument of CalcTextSize leaves the "###" part out of the
                                // measure.
                                if (ImGui::Selectable((label + "###lnk.address").c_str(), !place, 0,
                                                      ImVec2(ImGui::CalcTextSize(label.c_str(), nullptr, true).x, 0)))
                                    form.set("place", false);
                                record_form_control(state, "lnk.address", true, !place);
                            },
                            [&] {
                                const std::string label = widget_label(tr("Place in This Document"), dialog_rtl());
                                if (ImGui::Selectable((label + "###lnk.place").c_str(), place, 0,
                                                      ImVec2(ImGui::CalcTextSize(label.c_str(), nullptr, true).x, 0))) {
                                    form.set("place", true);
                                    if (!form.get("targets")) {
                                        // The places are asked for once; a refusal asks again on the next click.
                                        if (TabResult targets = dispatch_command(state, "link.targets", json::Value::object()))
                                            form.set("targets", std::move(*targets));
                                    }
                                }
                                record_form_control(state, "lnk.place", true, place);
                            }});
    ImGui::Dummy(ImVec2(0, 4));
    // Read again because a click in the row above may have switched the mode, so the rest of this
    // frame already follows the new one.
    const bool now_place = form_flag(form, "place", false);
    if (begin_form_grid("lnk")) {
        form_row(tr_noop("Text to display:"));
        std::string text = json_string_or_empty(form, "text");
        if (form_text_field(state, "lnk.text", text))
            form.set("text", text);
        // Hiding the address does not clear it, so switching back to address mode shows it again.
        if (!now_place) {
            form_row(tr_noop("Address:"));
            std::string url = json_string_or_empty(form, "url");
            if (form_text_field(state, "lnk.url", url))
                form.set("url", url);
        }
        end_form_grid();
    }
    if (now_place) {
        ImGui::Dummy(ImVec2(0, 4));
        form_label(tr_noop("Select a place in this document:"));
        const json::Value* targets = form.get("targets");
        const json::Value* headings = targets ? targets->get("headings") : nullptr;
        const json::Value* bookmarks = targets ? targets->get("bookmarks") : nullptr;
        // One row for the top of the document, then each list's entries plus its section title: 3
        // headings and 2 bookmarks make 1 + 4 + 3 = 8.
        const std::size_t rows = 1 + (headings && headings->is_array() ? headings->as_array()->size() + 1 : 0) +
                                 (bookmarks && bookmarks->is_array() ? bookmarks->as_array()->size() + 1 : 0);
        const float wanted = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(rows) + 12;
        const float height = wanted > 220 ? 220 : wanted;
        const json::Value* chosen = pick_params(form);
        // A click is only noted here and applied after the list is drawn, since `chosen`,
        // `headings` and `bookmarks` all point into the form that hyperlink_pick changes.
        std::optional<std::pair<json::Value, std::string>> picked;
        if (ImGui::BeginChild("lnk_places", ImVec2(0, std::max(height, std::min(wanted, 160.0f))), true)) {
            const bool top = chosen && chosen->get("top") && chosen->get("top")->is_bool() && chosen->get("top")->boolean();
            if (place_row(state, "lnk.top", tr("Top of the Document"), 0, top))
                picked.emplace(json::Value::object({{"top", true}}), std::string(tr("Top of the Document")));
            if (headings && headings->is_array() && !headings->as_array()->empty()) {
                section_heading(tr_noop("Headings"));
                std::size_t i = 0;
                for (const json::Value& h : *headings->as_array()) {
                    // The block value is passed on uninterpreted and compared as a whole to find
                    // the selected row, so headings with equal text are told apart.
                    const json::Value block = h.get("block") ? *h.get("block") : json::Value();
                    const std::string text = json_string_or_empty(h, "text");
                    const bool on = chosen && chosen->get("heading") && *chosen->get("heading") == block;
                    // Numbered by position because heading texts can repeat; bookmark rows use
                    // their name instead.
                    if (place_row(state, "lnk.heading." + std::to_string(i++), text, hyperlink_heading_indent(level_of(h)), on))
                        picked.emplace(json::Value::object({{"heading", block}}), text);
                }
            }
            if (bookmarks && bookmarks->is_array() && !bookmarks->as_array()->empty()) {
                section_heading(tr_noop("Bookmarks"));
                for (const json::Value& b : *bookmarks->as_array()) {
                    if (!b.is_string())
                        continue;
                    const std::string name(b.str());
                    const bool on = chosen && chosen->get("bookmark") && chosen->get("bookmark")->is_string() &&
                                    chosen->get("bookmark")->str() == name;
                    if (place_row(state, "lnk.bookmark." + name, name, 8, on))
                        picked.emplace(json::Value::object({{"bookmark", name}}), name);
                }
            }
        }
        // ImGui requires EndChild even when BeginChild returned false, so it stays outside the
        // condition.
        ImGui::EndChild();
        // The text field above is already drawn, so a label copied into it shows on the next
        // frame.
        if (picked)
            hyperlink_pick(form, std::move(picked->first), picked->second);
    }
    ImGui::Dummy(ImVec2(0, 8));
    // Worked out after the pick is applied, so a place clicked in this frame counts at once.
    const std::optional<json::Value> params = hyperlink_params(form);
    const DialogButtons buttons = form_ok_cancel(state, "lnk", params.has_value());
    if (buttons.cancel)
        return true;
    // Checking `params` as well keeps the dereference below valid whatever the buttons report.
    if (!buttons.confirm || !params)
        return false;
    // The link goes in whatever the command answers; a refusal shows on the status line.
    if (TabResult ran = dispatch_command(state, "insert.link", *params); !ran)
        state.notices.push_back(ran.error());
    return true;
}

}
