#pragma once

// The "Picture on this computer" section: the stored account picture shown as a disc, with
// "Change picture…" and "Remove picture". The jobs of account_picture.h do the file work on their
// worker; this side starts them, takes their one outcome over on the first frame after it arrived
// (whether the section is drawn or not, so the picture loaded at start-up is ready before the
// section is first shown) and turns it into a texture or a message.

#include "ui/system/account_picture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kAccountPictureTexture = "norvel-local-account-picture";
inline constexpr float kAccountPictureShown = 64;  // points

struct AccountPictureView {
    std::string folder;  // the settings folder; empty when it is unknown and nothing can be stored
    std::optional<AccountPictureReceiver> pending;
    // The picture on show (128 × 128 RGBA); uploaded to `texture` when the frame draws it.
    std::optional<std::vector<std::uint8_t>> picture;
    std::uint32_t texture = 0;
    bool texture_stale = false;
    std::optional<std::string> message;  // English; translated when shown
    std::function<void()> repaint;
    // Asks the desktop for the file on the worker; none when the user closed the chooser. Taken
    // from the program's file dialogs unless a host stands another in.
    std::function<std::optional<std::string>()> chooser;
};

[[nodiscard]] AccountPictureView& account_picture_view(AppState& state);

// At start-up: the folder is set and the stored picture is loaded on the worker. With no folder
// the section says that storage is unavailable and starts no job.
void start_account_picture(AppState& state, std::optional<std::string> settings_folder, std::function<void()> repaint);
// Starts the chooser or the remover; false when a job already runs, there is no folder, or the
// thread could not be started (then the message says that the picture could not be saved).
bool start_account_picture_change(AppState& state, AccountPictureJob job);
// Takes over a finished job; called every frame.
void poll_account_picture_view(AppState& state);
// A job runs, so the window keeps drawing the spinner that waits for it.
[[nodiscard]] bool account_picture_busy(const AppState& state);
// What an outcome does to the view: a picture replaces the one on show; no picture clears it;
// a cancelled choice changes nothing; a failure keeps the picture and sets the message.
void apply_account_picture_outcome(AccountPictureView& view, AccountPictureOutcome outcome);

// The chooser the program uses: an open dialog of its own purpose, answered through the file
// dialog requester, waited for on the calling (worker) thread.
[[nodiscard]] std::function<std::optional<std::string>()> account_picture_desktop_chooser(const AppState& state);

// Draws the section at the cursor.
void account_picture_section(AppState& state);

}
