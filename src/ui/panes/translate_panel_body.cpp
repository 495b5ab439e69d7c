/*
 * Draws the Translate dialog anew in each frame and carries out what the user clicked. A frame
 * first takes in the worker's events, drops a result that no longer fits the selection and starts
 * the pending check of the packs; only then are the rows drawn from the panel's state. Buttons set
 * local flags while they are drawn, and the clicks that translate, cancel, insert or close are
 * handled at the end, after the state has been written to the dialog's form. The row helpers share
 * the panel with the commands, and mirror their order and position for Arabic.
 */
#include "ui/panes/translate_panel.h"
#include "ui/panes/translate_panel_internal.h"
#include "ui/i18n/i18n.h"
#include "ui/system/clipboard.h"

#include "ui/dialogs/forms/form_widgets.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/panes/ai/pane_controls.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/pane_text.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/ui_text.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace calvera::ui {

using namespace translate_detail;

namespace {

// The width `pane_button` gives the translated text, measured as it is drawn.
float button_width(std::string_view english)
{
    // A mirrored row must know its width before its buttons are drawn, so the size is worked out
    // here. The `true` leaves out whatever follows "##" in the label, which is not drawn.
    const std::string shown = widget_label(tr(english), dialog_rtl());
    return std::max(kPaneButtonMinWidth,
                    ImGui::CalcTextSize(shown.c_str(), nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x);
}

// "Engine": the offline packs or an AI profile; the one in use is drawn as chosen.
void engine_row(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("Engine"));
    // The row is as wide as both buttons and the one gap between them.
    start_mirrored_row(button_width(tr_noop("Offline")) + button_width(tr_noop("AI")) + ImGui::GetStyle().ItemSpacing.x);
    bool offline_clicked = false, ai_clicked = false;
    // Wrapping the buttons in lambdas lets the same code be drawn in either order. Widgets are
    // laid out from left to right, so in Arabic AI is drawn first and Offline ends up at the
    // right, where the row starts.
    const auto offline_button = [&] {
        offline_clicked = pane_button(state, tr_noop("Offline"), "translate.engine.offline", !running, !panel.use_ai);
        // This has to follow the button directly: back() must still be that button's record.
        state.widgets.back().checked = !panel.use_ai;
    };
    const auto ai_button = [&] {
        ai_clicked = pane_button(state, tr_noop("AI"), "translate.engine.ai", !running, panel.use_ai);
        state.widgets.back().checked = panel.use_ai;
    };
    if (rtl) {
        ai_button();
        ImGui::SameLine();
        offline_button();
    } else {
        offline_button();
        ImGui::SameLine();
        ai_button();
    }
    // One assignment serves both buttons, since a click on Offline leaves `ai_clicked` false. The
    // result is cleared as well, as it came from the engine chosen before.
    if (offline_clicked || ai_clicked) {
        panel.use_ai = ai_clicked;
        panel.jobs.result_text.clear();
    }
}

// The AI profile to translate with, where the text goes, and the user's permission to send it.
void ai_profile_rows(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("AI profile"));
    if (panel.ai_profiles.empty()) {
        form_message_label(state, wrapped(tr(kNoTranslateProfile), kTranslateWidth, rtl));
        record_dialog_control(state, "translate.noProfile");
    } else {
        const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
        // The face stays empty when the index points at no profile.
        const std::string face = chosen ? profile_label(*chosen) : std::string();
        start_mirrored_row(kTranslateWidth);
        ImGui::SetNextItemWidth(kTranslateWidth);
        // BeginDisabled and EndDisabled must balance; both depend on `running`, which does not
        // change within this function.
        if (running)
            ImGui::BeginDisabled();
        if (ImGui::BeginCombo("##translate.profile", widget_label(face, rtl).c_str())) {
            for (std::size_t i = 0; i < panel.ai_profiles.size(); ++i) {
                const std::string label = profile_label(panel.ai_profiles[i]);
                // The index after "##" keeps the entries apart for the toolkit when two profiles
                // have the same provider and model and so the same label.
                if (ImGui::Selectable((widget_label(label, rtl) + "##profile" + std::to_string(i)).c_str(),
                                      i == panel.profile_index))
                    choose_translate_profile(panel, i);
                record_dialog_control(state, "translate.profile=" + std::to_string(i));
            }
            ImGui::EndCombo();
        }
        if (running)
            ImGui::EndDisabled();
        record_dialog_control(state, "translate.profile");
        // Asked again because the list above may just have changed the choice; the provider named
        // below and the checkbox must belong to the new profile.
        if ((chosen = chosen_profile(panel))) {
            const std::string provider = provider_name(*chosen);
            const FillArgument args[] = {{"provider", provider}};
            const std::string filled = tr_fill(tr("The selected text is sent to {provider}."), args);
            note_drawn_text(filled);
            const std::string sent = wrapped(filled, kTranslateWidth, rtl);
            // Short text is placed by its own width, while longer text is held to the width of the
            // panel.
            start_mirrored_row(std::min(ImGui::CalcTextSize(sent.c_str()).x, kTranslateWidth));
            form_text(sent);
            // The checkbox works on a copy. The permission itself changes through
            // allow_translate_profile, which stores the profile and not just a tick.
            bool allowed = profile_allowed(panel);
            if (running)
                ImGui::BeginDisabled();
            if (form_checkbox(state, "translate.allow", tr_noop("Allow this provider for this translation session"),
                              allowed) &&
                !running)
                allow_translate_profile(panel, allowed);
            if (running)
                ImGui::EndDisabled();
        }
    }
    start_mirrored_row(button_width(tr_noop("Refresh AI profiles")));
    if (pane_button(state, tr_noop("Refresh AI profiles"), "translate.refresh", !running, false)) {
        // The old index and permission refer to the list being replaced, so both are reset and the
        // user has to tick again. Pointers from chosen_profile taken before this line are no
        // longer valid.
        panel.ai_profiles = load_translate_profiles();
        panel.profile_index = 0;
        panel.allowed_profile.reset();
    }
}

// A row of buttons from the leading edge: the first is the rightmost in Arabic.
void button_row(std::span<const std::function<void()>> buttons, float width)
{
    // `width` must cover the buttons and the gaps between them, as the row is positioned before
    // the first button is drawn.
    start_mirrored_row(width);
    const bool rtl = dialog_rtl();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        // With three buttons in Arabic the calls run 2, 1, 0, which leaves button 0 at the right
        // end.
        buttons[rtl ? buttons.size() - 1 - i : i]();
    }
}

// The route of the pair: whether there is one, whether it goes through English, and the packs
// still to be downloaded.
void offline_route_rows(AppState& state, const TranslatePanel& panel)
{
    const bool rtl = dialog_rtl();
    const auto route = panel_route(panel);
    if (route.empty()) {
        form_label(kNotAvailable);
    } else {
        // A pair without a direct pack is served by two, the first into English and the second out
        // of it.
        if (route.size() == 2)
            form_label(tr_noop("via English"));
        const bool missing = std::any_of(route.begin(), route.end(), [&](const translate::ModelPack* pack) {
            return !panel.jobs.installed_packs.contains(pack->id);
        });
        if (missing) {
            form_label(tr_noop("Download the required models below."));
            // Once one pack is missing the whole route is listed, so a pack that is already
            // installed may appear here too.
            for (const translate::ModelPack* pack : route) {
                const std::string line = translate_pack_line(*pack, rtl);
                note_drawn_text(line);
                form_text(line);
                record_dialog_control(state, "translate.route." + pack->id, line, WidgetRole::Label);
            }
        }
    }
    record_dialog_control(state, "translate.route", {}, WidgetRole::Label);
}

// The chosen pack of the models section: where it stands, its licence, and Download and Remove.
void models_section(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("Models are downloaded separately and are not included in the installer."));
    const translate::Catalog* catalog = panel_catalog(panel);
    // Without a catalogue there is nothing to choose, size or download, so the section ends with
    // the message.
    if (!catalog) {
        form_message_label(state, tr(tr_noop("The translation model catalog is invalid.")));
        record_dialog_control(state, "translate.models.invalid", {}, WidgetRole::Label);
        return;
    }
    // May be null: for a pair without a route `model_id` is just the two codes joined, and then
    // that id is shown in place of a name.
    const translate::ModelPack* chosen = translate::find_pack(*catalog, panel.model_id);
    const auto name_of = [&](const translate::ModelPack& pack) {
        return std::string(tr(translation_language_name(pack.source))) + " \u2192 " +
               std::string(tr(translation_language_name(pack.target)));
    };
    const std::string face = chosen ? name_of(*chosen) : panel.model_id;
    note_drawn_text(face);
    start_mirrored_row(kTranslateWidth);
    ImGui::SetNextItemWidth(kTranslateWidth);
    ImGui::BeginDisabled(running);
    if (ImGui::BeginCombo("##translation-pack", widget_label(face, rtl).c_str())) {
        for (const translate::ModelPack& pack : *catalog) {
            std::string entry = name_of(pack);
            // A pack that is not enabled stays in the list and can be chosen, but it is marked
            // here and its download stays blocked below.
            if (!pack.enabled)
                entry += " \u2014 " + std::string(tr(kNotAvailable));
            note_drawn_text(entry);
            // The id after "##" separates packs whose names read the same. Choosing the current
            // pack again is ignored, which keeps the permission to download.
            if (ImGui::Selectable((widget_label(entry, rtl) + "##pack." + pack.id).c_str(), pack.id == panel.model_id) &&
                pack.id != panel.model_id) {
                panel.model_id = pack.id;
                panel.allow_download = false;
            }
            record_dialog_control(state, "translate.pack=" + pack.id);
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    record_dialog_control(state, "translate.pack");
    // Looked up again since the list may have changed the model in this very frame. Without a
    // matching pack the rows below would have nothing to describe.
    if (!(chosen = translate::find_pack(*catalog, panel.model_id)))
        return;
    const std::string size = translate_download_size(chosen->download_bytes);
    note_drawn_text(size);
    form_text(size);
    const std::string licence = std::string(tr(tr_noop("Model licence"))) + " \u00b7 " + chosen->license;
    // After "###" the link's identity no longer depends on the visible text, so it stays the same
    // when the licence or the language changes.
    const std::string link = widget_label(licence, rtl) + "###translate.licence";
    start_mirrored_row(ImGui::CalcTextSize(link.c_str(), nullptr, true).x);
    // The colour must be popped again once the link is drawn, or the widgets after it would take
    // it over.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(current_palette(state).accent_strong));
    // The address is the catalogue's own, built into the program.
    if (ImGui::Selectable(link.c_str(), false, 0, ImVec2(ImGui::CalcTextSize(link.c_str(), nullptr, true).x, 0)))
        (void)SDL_OpenURL(chosen->license_url.c_str());
    ImGui::PopStyleColor();
    record_dialog_control(state, "translate.licence", licence);
    if (!chosen->enabled)
        form_label(kNotAvailable);
    // Two sets tell the state of a pack: one for packs that are present, one for those that count
    // as installed. A pack that is present but not installed failed its verification, and it has
    // to be removed before it can be downloaded again.
    const bool present = panel.jobs.present_packs.contains(chosen->id);
    if (panel.jobs.installed_packs.contains(chosen->id))
        form_label(tr_noop("Installed"));
    else if (present)
        form_message_label(state, tr(tr_noop("Model verification failed. Remove this pack before downloading again.")));
    record_dialog_control(state, "translate.pack.state", {}, WidgetRole::Label);
    ImGui::BeginDisabled(running || !chosen->enabled);
    (void)form_checkbox(state, "translate.allowDownload", tr_noop("Allow this model download from Mozilla"),
                        panel.allow_download);
    ImGui::EndDisabled();
    // Sets the state in the checkbox's record by hand, before another control adds its own record
    // and back() means something else.
    state.widgets.back().enabled = !running && chosen->enabled;
    bool download = false, remove = false;
    // A pack that is present cannot be downloaded over, even a broken one. Remove does not ask
    // whether the pack is enabled, so one that the catalogue has since switched off can still be
    // deleted.
    const bool can_download = !running && !present && chosen->enabled && panel.allow_download;
    const bool can_remove = !running && present;
    const std::array<std::function<void()>, 2> buttons = {
        [&] { download = pane_button(state, tr_noop("Download"), "translate.download", can_download, false); },
        [&] { remove = pane_button(state, tr_noop("Remove"), "translate.remove", can_remove, false); },
    };
    button_row(buttons, button_width(tr_noop("Download")) + button_width(tr_noop("Remove")) + ImGui::GetStyle().ItemSpacing.x);
    // Both conditions went into the buttons above, so the clicks need no further test here.
    if (download)
        download_translate_model(state);
    if (remove)
        remove_translate_model(state);
}

}

bool translate_panel_body(AppState& state, Dialog& dialog)
{
    TranslatePanel& panel = translate_panel(state);
    // Comes first so that the rows below show what the worker has reported by now, including the
    // end of its job.
    translate::drain_translate_events(panel.jobs);
    // Taken once, so that Translate, Insert, Replace and Copy agree within the frame.
    const bool holds = selection_holds(state, panel);
    if (!holds) {
        // Only a translation depends on the selection; a check, download or removal of packs goes
        // on when the document changes.
        if (panel.jobs.job && panel.jobs.job->is_translation) {
            translate::stop_translate_job(panel.jobs);
            panel.jobs.progress = 0;
        }
        // Repeated in each frame while the panel is stale, so a result that was drained just above
        // is not offered either.
        panel.jobs.result_text.clear();
        panel.jobs.status = std::string(kTranslateStale);
    }
    // The check waits until the job slot is free. If the job could not be started, the flag stays
    // set and the next frame tries again.
    if (panel.check_pending && !panel.jobs.job) {
        translate::start_panel_job(panel.jobs, translate::CheckPacks{panel.models_dir}, kChecking, panel.services);
        panel.check_pending = !panel.jobs.job;
    }
    const bool rtl = dialog_rtl();
    // Read after the check may have started, so the controls are already disabled in that first
    // frame.
    bool running = panel.jobs.job.has_value();

    // The two pickers are called in separate statements; joined by || in one condition, the second
    // would not be drawn in the frame in which the first changes.
    const bool source_changed =
        language_picker_row(state, "translate.source", tr_noop("Source language"), panel.source_lang, running);
    const bool target_changed =
        language_picker_row(state, "translate.target", tr_noop("Target language"), panel.target_lang, running);
    // Done before the rows below, so that they show the route of the new pair.
    if (source_changed || target_changed)
        translate_pair_changed(panel);
    engine_row(state, panel, running);
    if (base::trim_whitespace(panel.source_text).empty())
        form_label(kSelectText);
    if (panel.use_ai)
        ai_profile_rows(state, panel, running);
    else
        offline_route_rows(state, panel);

    ImGui::Dummy(ImVec2(0, 4));
    // translate_possible leaves out the selection guard, which is why `holds` is added here.
    const bool can_translate = holds && translate_possible(panel);
    bool translate = false, cancel = false;
    const std::array<std::function<void()>, 2> run_row = {
        [&] { translate = pane_button(state, tr_noop("Translate selection"), "translate.run", can_translate, true); },
        [&] { cancel = pane_button(state, tr_noop("Cancel"), "translate.cancel", running, false); },
    };
    button_row(run_row, button_width(tr_noop("Translate selection")) + button_width(tr_noop("Cancel")) +
                            ImGui::GetStyle().ItemSpacing.x);
    if (running) {
        start_mirrored_row(kTranslateWidth);
        // The empty overlay text suppresses the percentage the toolkit would otherwise write on
        // the bar.
        ImGui::ProgressBar(std::clamp(panel.jobs.progress, 0.0f, 1.0f), ImVec2(kTranslateWidth, 0), "");
        record_dialog_control(state, "translate.progress", {}, WidgetRole::Other);
    }
    if (!panel.jobs.status.empty()) {
        // Progress and the end of the work read as plain lines; anything else went wrong.
        const std::string shown = wrapped(tr(panel.jobs.status), kTranslateWidth, rtl);
        // The status holds the English text and is translated only when drawn, so these
        // comparisons work in either language.
        const bool plain = panel.jobs.status == kReady || panel.jobs.status == kChecking ||
                           panel.jobs.status == kTranslating || panel.jobs.status == kCancelled ||
                           panel.jobs.status == kDownloading || panel.jobs.status == kRemoving;
        if (plain && running) {
            // A check or a download waits on the worker for an unknown time: the spinner leads
            // the line, at the right in Arabic, where the line starts.
            // The toolkit draws the shaped line, which stands before the label's "###".
            const std::string label = widget_label(shown, rtl);
            // If the label has no "###", find returns npos and substr keeps the whole label.
            const std::string line = label.substr(0, label.find("###"));
            const float size = ImGui::GetTextLineHeight();
            const float gap = ImGui::GetStyle().ItemSpacing.x;
            // The width adds up the spinner, one gap and the text, as the row must be placed
            // before its parts are drawn.
            start_mirrored_row(size + gap + ImGui::CalcTextSize(line.c_str()).x);
            // One group, so the status record below covers the whole line in either direction.
            ImGui::BeginGroup();
            if (rtl) {
                ImGui::TextUnformatted(line.c_str());
                ImGui::SameLine();
            }
            state.widgets.push_back({"dialog:translate.spinner", spinner(state, size), true, false});
            if (!rtl) {
                ImGui::SameLine();
                ImGui::TextUnformatted(line.c_str());
            }
            ImGui::EndGroup();
        } else if (plain) {
            start_mirrored_row(std::min(ImGui::CalcTextSize(shown.c_str()).x, kTranslateWidth));
            form_text(shown);
        } else {
            form_message_label(state, shown);
        }
        record_dialog_control(state, "translate.status", {}, WidgetRole::Label);
    }

    ImGui::Separator();
    form_label(tr_noop("Result preview"));
    text_box(state, "translate.result", panel.jobs.result_text, kTranslateWidth);
    form_label(tr_noop("Machine output, not native-reviewed. Check the result before inserting."));
    // A running job of whatever kind blocks these three buttons; insert_translation likewise
    // refuses while a job exists.
    const bool can_insert = !running && holds && !base::trim_whitespace(panel.jobs.result_text).empty();
    bool insert = false, replace = false, copy = false;
    const std::array<std::function<void()>, 3> result_row = {
        [&] { insert = pane_button(state, tr_noop("Insert"), "translate.insert", can_insert, false); },
        [&] { replace = pane_button(state, tr_noop("Replace selection"), "translate.replace", can_insert, false); },
        [&] { copy = pane_button(state, tr_noop("Copy"), "translate.copy", can_insert, false); },
    };
    button_row(result_row, button_width(tr_noop("Insert")) + button_width(tr_noop("Replace selection")) +
                               button_width(tr_noop("Copy")) + 2 * ImGui::GetStyle().ItemSpacing.x);
    // Copying changes nothing in the panel, so it need not wait for the end of the frame.
    if (copy)
        (void)set_clipboard_text(panel.jobs.result_text);

    ImGui::Separator();
    const std::string models = widget_label(tr(tr_noop("Translation models")), rtl);
    // In Arabic the title stands at the right edge, where the panel's lines start.
    const bool models_open = ImGui::CollapsingHeader(rtl ? "###translation-models" : (models + "###translation-models").c_str());
    if (rtl) {
        // If there is no "##", find returns npos and the minimum takes the whole title; otherwise
        // the id part is neither measured nor painted.
        const std::size_t cut = std::min(models.find("##"), models.size());
        const float width = ImGui::CalcTextSize(models.c_str(), models.c_str() + cut).x;
        ImGui::GetWindowDrawList()->AddText(
            ImVec2(ImGui::GetItemRectMax().x - width - ImGui::GetStyle().FramePadding.x,
                   ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y),
            ImGui::GetColorU32(ImGuiCol_Text), models.c_str(), models.c_str() + cut);
    }
    record_dialog_control(state, "translate.models", tr(tr_noop("Translation models")));
    if (models_open)
        models_section(state, panel, running);

    ImGui::Dummy(ImVec2(0, 8));
    bool close = false;
    // Close works during a job too; the job is then stopped below.
    const std::array<std::function<void()>, 1> close_row = {
        [&] { close = pane_button(state, tr_noop("Close"), "translate.close", true, false); },
    };
    button_row(close_row, button_width(tr_noop("Close")));

    // Read again, as Download or Remove may have started a job since the first reading.
    running = panel.jobs.job.has_value();
    // Fetched only now because a refresh may have replaced the list of profiles while the rows
    // were drawn.
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    // Written before the clicks below are handled, so the effect of Translate or Cancel appears in
    // the form one frame later.
    dialog.form = json::Value::object({{"running", running},
                                       {"engine", panel.use_ai ? "ai" : "offline"},
                                       {"profile", chosen ? profile_label(*chosen) : std::string()},
                                       {"allowed", profile_allowed(panel)},
                                       {"source", panel.source_lang},
                                       {"target", panel.target_lang},
                                       {"route", translate_route_label(panel)},
                                       {"model", panel.model_id},
                                       {"allowDownload", panel.allow_download},
                                       {"result", panel.jobs.result_text},
                                       {"status", panel.jobs.status}});
    if (translate)
        start_translation(state);
    if (cancel)
        cancel_translation(state);
    // Replace and Insert share the call, and `insert` is false for Replace. The dialog closes only
    // when the edit succeeded; otherwise it stays open with the result still there if the command
    // failed.
    if ((replace || insert) && insert_translation(state, insert))
        return true;
    // The `false` turns off key repeat, so a held Escape counts once. Leaving this way stops
    // whatever job is running, a download included.
    if (close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        translate::stop_translate_job(panel.jobs);
        return true;
    }
    return false;
}

}
