/*
 * Draws the account picture section and carries its jobs from button to result. The state lives in
 * one `AccountPictureView`: `pending` marks a running job, `picture` holds the pixels, and
 * `texture_stale` says that the GL texture no longer matches them. `start_account_picture` has to
 * set the folder first, since `start_job` refuses without one. When drawn,
 * `account_picture_section` polls for an outcome, applies it, rebuilds the texture if needed, and
 * starts a new job only after the buttons are done.
 */
#include "ui/system/account_picture_section.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/picture_texture.h"
#include "ui/widgets/spinner.h"

#include <GL/gl.h>
#include <imgui.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::ui {

namespace {

// Needs the GL context to be current. Zeroing the name keeps it from being deleted twice and lets
// the drawing code test for "no texture".
void release_texture(AccountPictureView& view)
{
    if (view.texture != 0)
        glDeleteTextures(1, &view.texture);
    view.texture = 0;
}

void apply_outcome(AccountPictureView& view, AccountPictureOutcome outcome);

// Allows one job at a time. True means that the job was accepted, not that it succeeded: a thread
// that could not start has by then already become a message. The old message is cleared first, so
// it does not stand beside the new job.
bool start_job(AccountPictureView& view, AccountPictureJob job)
{
    if (view.folder.empty() || view.pending)
        return false;
    view.message.reset();
    view.pending = start_account_picture_job(job, view.folder, job == AccountPictureJob::Choose ? view.chooser : nullptr,
                                             view.repaint);
    // A thread that could not start reads as a job that ended without an outcome: the message says
    // that the picture could not be saved.
    if (std::optional<AccountPictureOutcome> outcome = poll_account_picture(view.pending))
        apply_outcome(view, std::move(*outcome));
    return true;
}

}

namespace {

void apply_outcome(AccountPictureView& view, AccountPictureOutcome outcome)
{
    apply_account_picture_outcome(view, std::move(outcome));
}

}

AccountPictureView& account_picture_view(AppState& state)
{
    if (!state.account_picture)
        state.account_picture = std::make_shared<AccountPictureView>();
    return *state.account_picture;
}

// Changes only the view's data and leaves the GL work to the next drawing. A failure sets the
// message but keeps the current picture, and `Cancelled` matches no branch, so closing the chooser
// changes nothing. `outcome` is taken by value so that its pixels can be moved out.
void apply_account_picture_outcome(AccountPictureView& view, AccountPictureOutcome outcome)
{
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, AccountPictureOutcome::Loaded>) {
                view.picture = std::move(value.rgba);
                view.texture_stale = true;
                view.message.reset();
            } else if constexpr (std::is_same_v<T, AccountPictureOutcome::Cleared>) {
                view.picture.reset();
                view.texture_stale = true;
            } else if constexpr (std::is_same_v<T, AccountPictureOutcome::Failed>) {
                view.message = std::string(account_picture_message(value.kind));
            }
        },
        outcome.value);
}

// The returned closure runs on the worker thread, so it holds copies of the hooks and no reference
// to `state`. The launcher goes before `open_answer`; with neither, or with a reply that is not a
// pick, the result is none and the job ends as `Cancelled`.
std::function<std::optional<std::string>()> account_picture_desktop_chooser(const AppState& state)
{
    const FileDialogHooks& hooks = *state.file_dialog_hooks;
    if (hooks.launcher) {
        return [launcher = hooks.launcher]() -> std::optional<std::string> {
            auto reply = launcher(OpenFileRequest{"accountPicture"}).recv();
            const FileDialogPicked* picked = reply ? std::get_if<FileDialogPicked>(&*reply) : nullptr;
            return picked ? picked->path : std::nullopt;
        };
    }
    if (hooks.open_answer)
        return [answer = hooks.open_answer] { return answer("accountPicture"); };
    return [] { return std::optional<std::string>(); };
}

// Without a folder nothing is loaded, and the empty `view.folder` keeps the buttons disabled.
// `repaint` stays in the view for later jobs too.
void start_account_picture(AppState& state, std::optional<std::string> settings_folder, std::function<void()> repaint)
{
    AccountPictureView& view = account_picture_view(state);
    view.folder = settings_folder.value_or(std::string());
    view.repaint = std::move(repaint);
    if (!view.folder.empty())
        (void)start_job(view, AccountPictureJob::Load);
}

// The chooser is made at the first change and then kept, so one already set in the view is used as
// it is.
bool start_account_picture_change(AppState& state, AccountPictureJob job)
{
    AccountPictureView& view = account_picture_view(state);
    if (!view.chooser)
        view.chooser = account_picture_desktop_chooser(state);
    return start_job(view, job);
}

// Creates no view when there is none, unlike `account_picture_view`.
void poll_account_picture_view(AppState& state)
{
    if (!state.account_picture || !state.account_picture->pending)
        return;
    AccountPictureView& view = *state.account_picture;
    if (std::optional<AccountPictureOutcome> outcome = poll_account_picture(view.pending))
        apply_account_picture_outcome(view, std::move(*outcome));
}

bool account_picture_busy(const AppState& state) { return state.account_picture && state.account_picture->pending; }

void account_picture_section(AppState& state)
{
    poll_account_picture_view(state);
    AccountPictureView& view = account_picture_view(state);
    const ThemePalette palette = current_palette(state);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.text_muted));
    section_heading(tr_noop("Picture on this computer"));
    ImGui::PopStyleColor();
    // The old texture goes first, so a removed picture ends with none. Only a buffer of 128 × 128
    // × 4 = 65536 bytes is uploaded, since the upload gets a bare pointer without a length.
    if (view.texture_stale) {
        release_texture(view);
        if (view.picture && view.picture->size() == std::size_t{kAccountPictureSide} * kAccountPictureSide * 4)
            view.texture = upload_rgba_texture(kAccountPictureSide, kAccountPictureSide, view.picture->data(),
                                               TextureSampling::Smooth);
        view.texture_stale = false;
    }
    if (view.picture) {
        start_mirrored_row(kAccountPictureShown);
        ImGui::Dummy(ImVec2(kAccountPictureShown, kAccountPictureShown));
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        // Rounding by half the side turns the square into a circle.
        if (view.texture != 0)
            ImGui::GetWindowDrawList()->AddImageRounded(
                reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(view.texture)), lo, hi, ImVec2(0, 0),
                ImVec2(1, 1), IM_COL32_WHITE, kAccountPictureShown / 2);
        record_dialog_control(state, "account.picture", tr(tr_noop("Account picture")), WidgetRole::Image);
    }
    form_label(tr_noop("This picture is stored only on this computer."));
    // Taken once, after the poll, so that the disabling, the recorded controls and the clicks
    // below agree.
    const bool idle = !view.folder.empty() && !view.pending;
    bool change = false;
    bool remove = false;
    mirrored_row("account.buttons", {[&] {
                                          ImGui::BeginDisabled(!idle);
                                          change = dialog_button(tr_noop("Change picture…"), 120);
                                          ImGui::EndDisabled();
                                          record_form_control(state, "account.change", idle);
                                      },
                                      [&] {
                                          ImGui::BeginDisabled(!idle || !view.picture);
                                          remove = dialog_button(tr_noop("Remove picture"), 120);
                                          ImGui::EndDisabled();
                                          record_form_control(state, "account.remove", idle && view.picture);
                                      },
                                      [&] {
                                          // Beside the buttons it waits for: decoding a large
                                          // picture takes a moment the disabled buttons alone
                                          // would not explain.
                                          if (!view.pending)
                                              return;
                                          (void)spinner(state, ImGui::GetFrameHeight());
                                          record_dialog_control(state, "account.busy", tr("Working…"),
                                                                WidgetRole::Image);
                                      }});
    if (view.folder.empty())
        form_label(tr_noop("Account picture storage is unavailable."));
    else if (view.message)
        form_message_label(state, tr(*view.message));
    // Clicks are acted on after the row, because `start_job` can change `pending` and the message
    // at once, and the row reads `pending` while it is drawn.
    if (change && idle)
        (void)start_account_picture_change(state, AccountPictureJob::Choose);
    else if (remove && idle && view.picture)
        (void)start_account_picture_change(state, AccountPictureJob::Remove);
}

}
