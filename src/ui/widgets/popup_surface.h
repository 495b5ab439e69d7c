#pragma once

// One transient panel at a time owns the screen over the workspace: the diacritics review, the
// Arabic notice, the feedback report, the two local report panels, the thesaurus and the
// content-control popup, in that order of priority. Each frame decides the owner, closes every
// other panel, and closes the owner on a click outside it or when the tab, the document or the
// workspace's blocked state changes. The decision is a pure step over what the frame knows, so the
// frame body only gathers the inputs and carries out the outcome.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class PopupOwner : std::uint8_t {
    TashkeelReview = 0,
    ArabicNotice = 1,
    FeedbackReport = 2,
    LocalReportConfirmation = 3,
    TesterLocalReport = 4,
    Thesaurus = 5,
    ContentControl = 6,
    None = 255,
};
inline constexpr std::size_t kPopupOwnerKinds = 7;

// The toolkit area ids of each kind; the content-control popup adds its own rectangle.
[[nodiscard]] std::vector<std::string_view> popup_owner_areas(PopupOwner owner);

struct PopupRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// What the previous pass of a frame wrote down.
struct PopupSurfaceRecord {
    std::string ribbon_tab;
    std::uint64_t document = 0;
    std::uint64_t generation = 0;
    std::uint64_t frame = 0;
    bool workspace_blocked = false;
    bool held = false;
    bool dismissed = false;
    PopupOwner owner = PopupOwner::None;
    friend bool operator==(const PopupSurfaceRecord&, const PopupSurfaceRecord&) = default;
};

// Kept on the interface thread across frames.
struct PopupSurfaceState {
    PopupOwner owner = PopupOwner::None;
    std::uint64_t generation = 0;
};

struct PopupSurfaceInput {
    std::string_view ribbon_tab;
    std::uint64_t document = 0;
    std::uint64_t frame = 0;
    bool workspace_blocked = false;
    std::array<bool, kPopupOwnerKinds> active{};
    // Each kind's areas on screen (their union is the kind's area); empty when it shows nothing.
    std::array<std::vector<PopupRect>, kPopupOwnerKinds> areas{};
    bool text_input_pending = false;
    bool dismiss_requested = false;  // the window asked for its popups to close
    std::optional<std::array<float, 2>> first_click;  // the frame's first pointer-button press
};

struct PopupSurfaceOutcome {
    PopupOwner owner = PopupOwner::None;
    bool dismiss_request_taken = false;
    bool clear_open_popups = false;  // the toolkit's open popups and the popup-open flag
    bool rerun_frame = false;        // discard this frame's output and run it again
    bool end_review = false;
    bool end_review_keep_job = false;
    std::array<bool, kPopupOwnerKinds> close{};  // the kinds to close (the review is `end_review`)
    PopupSurfaceRecord record;
};

inline constexpr std::string_view kPopupRerunReason = "reconcile the new transient owner before painting";

[[nodiscard]] PopupSurfaceOutcome popup_surface_step(PopupSurfaceState& state,
                                                     const std::optional<PopupSurfaceRecord>& previous,
                                                     const PopupSurfaceInput& input);

}
