#pragma once

// The user's account picture, kept only on this computer as "local-avatar.png" in the settings
// folder. The file work (loading the stored picture, storing a chosen one, removing it) runs on a
// worker thread; each job sends exactly one outcome, which the interface turns into a texture or a
// message. A stored picture is always a 128 × 128 PNG, so what is loaded back is never larger
// than what was checked when it was chosen.

#include "base/chan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kAccountPictureFile = "local-avatar.png";
inline constexpr std::string_view kAccountPictureThread = "norvel-local-avatar";
// A chosen file is read up to this size; the stored one, already normalised, up to the smaller.
inline constexpr std::uint64_t kAccountPictureChosenLimit = 8'388'608;
inline constexpr std::uint64_t kAccountPictureStoredLimit = 131'072;
inline constexpr std::uint32_t kAccountPictureMaxSourceSide = 4096;
inline constexpr std::uint32_t kAccountPictureSide = 128;

enum class AccountPictureFailure : std::uint8_t { TooLarge, UnsupportedFormat, Unreadable, NotSaved };

// The English text the interface shows for a failure, translated when drawn.
[[nodiscard]] std::string_view account_picture_message(AccountPictureFailure failure);

struct NormalizedPicture {
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> rgba;  // 128 × 128 pixels, straight alpha, rows top to bottom
};

struct AccountPictureOutcome {
    struct Loaded {
        std::vector<std::uint8_t> rgba;  // 128 × 128, straight alpha
    };
    struct Cleared {};
    struct Cancelled {};
    struct Failed {
        AccountPictureFailure kind = AccountPictureFailure::Unreadable;
    };
    std::variant<Loaded, Cleared, Cancelled, Failed> value;
};

// PNG, JPEG or WebP bytes (told by their content) covered onto a centred 128 × 128 square with a
// three-lobe Lanczos filter, and that square as PNG.
[[nodiscard]] std::variant<NormalizedPicture, AccountPictureFailure> normalize_account_picture(
    std::span<const std::uint8_t> bytes);

// The jobs themselves, run on the calling thread.
[[nodiscard]] AccountPictureOutcome load_account_picture(std::string_view folder);
// `chosen`: the file the desktop chooser gave, none when the user closed it.
[[nodiscard]] AccountPictureOutcome choose_account_picture(std::string_view folder,
                                                           const std::optional<std::string>& chosen);
[[nodiscard]] AccountPictureOutcome remove_account_picture(std::string_view folder);

// The same jobs on the worker thread. The receiver gets one outcome; a channel that disconnects
// without one, and a thread that cannot start, read as "not saved" through `poll_account_picture`.
// `chooser` runs on the worker and returns the chosen path; `repaint` runs there once the outcome
// is sent, so the interface draws it without waiting for input.
using AccountPictureReceiver = base::chan::Receiver<AccountPictureOutcome>;
enum class AccountPictureJob : std::uint8_t { Load, Choose, Remove };
[[nodiscard]] AccountPictureReceiver start_account_picture_job(AccountPictureJob job, std::string folder,
                                                               std::function<std::optional<std::string>()> chooser,
                                                               std::function<void()> repaint);
// The outcome once it arrived (the receiver is then dropped), none while the job runs.
[[nodiscard]] std::optional<AccountPictureOutcome> poll_account_picture(std::optional<AccountPictureReceiver>& receiver);

}
