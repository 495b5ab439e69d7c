#pragma once

// Opening a document from the window: a failure is said (the open error's text, as the
// command-line program says it), and a document protected with a password asks for it before it
// opens.

#include "json/value.h"
#include "ui/i18n/i18n.h"

#include <tl/expected.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The password prompt: which document, what the last try said, and the open request it completes.
// The typed password lives only here, never in a saved or reported form.
struct PasswordPrompt {
    std::string name;
    std::string message;
    json::Value request;
    std::array<char, 256> typed{};
    bool field_active = false;  // the field had the keyboard at the end of the last frame
};

// Runs "file.open" with the parameters in a tab of its own. A refusal for want of a password opens
// the prompt; any other failure is shown as the notice. The open's own reply.
[[nodiscard]] tl::expected<json::Value, std::string> open_document_or_ask(AppState& state, const json::Value& params);

// Opens the prompt for the open request `params` ("path" names the document).
void ask_for_password(AppState& state, const json::Value& params);

// The prompt's answer: OK with what was typed, or Cancel (none). OK with nothing typed does
// nothing. A wrong password clears the field and says so; another failure shows its text.
void answer_password_prompt(AppState& state, std::optional<std::string_view> password);

// The prompt is the dialog host's "password" dialog; the typed password stays in the prompt above,
// never in the dialog's reported form.
inline constexpr std::string_view kPasswordDialog = "password";
// The dialog's content width, held from frame to frame: right-aligned Arabic lines measure the
// window they sit in, and a window that fitted them would grow with them frame after frame.
inline constexpr float kPasswordPromptWidth = 570;
struct Dialog;
// Its body: true once the prompt was answered or cancelled.
[[nodiscard]] bool password_prompt_body(AppState& state, Dialog& dialog);
// Once a frame before the host: a prompt whose window is no longer in the dialog slot (closed from
// its title bar, or replaced by another dialog) is cancelled.
void settle_password_prompt(AppState& state);

// clang-format off
inline constexpr std::string_view kWrongPasswordText = tr_noop("That password isn't right. Check it (passwords are case-sensitive) and try again.");
// clang-format on

}
