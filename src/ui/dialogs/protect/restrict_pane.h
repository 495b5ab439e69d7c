#pragma once

// The Restrict Editing pane beside the page: on an unprotected document it chooses a formatting
// restriction, an editing restriction and exceptions and starts the protection with an optional
// password; on a protected one it says what is in force, finds the next region the user may edit
// and stops the protection. Every change is one "review.restrict" request; the pane keeps only its
// choices, one record per document tab, never saved. The passwords typed are wiped after use.

#include "json/value.h"
#include "ui/i18n/i18n.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

struct RestrictPaneState {
    std::string password;
    std::string confirm;
    std::string message;
    std::optional<std::vector<std::string>> allowed_styles;  // filled the first time the list shows
    std::size_t mode_index = 0;
    bool open = false;
    bool limit_formatting = false;
    bool styles_expanded = false;
    bool limit_editing = false;
    bool prompt_open = false;
};

struct RestrictPanes {
    std::map<std::uint64_t, RestrictPaneState> by_tab;  // by document tab id (0: no tab)
};

// The editing kinds, in the order the list offers them: the mode sent and the English label.
inline constexpr std::pair<std::string_view, std::string_view> kRestrictModes[] = {
    {"readOnly", tr_noop("No changes (read only)")},
    {"trackedChanges", tr_noop("Tracked changes")},
    {"comments", tr_noop("Comments")},
    {"forms", tr_noop("Filling in forms")},
};

// The active tab's record, made on first use.
[[nodiscard]] RestrictPaneState& restrict_pane_state(AppState& state);
[[nodiscard]] bool restrict_pane_open(const AppState& state);
void open_restrict_pane(AppState& state);
// Drops the record of a closed document tab.
void forget_restrict_pane(AppState& state, std::uint64_t tab);

// The document's paragraph and character styles that are not hidden, as (id, label), sorted by
// the lower-cased label.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> restrict_style_list(const AppState& state);
// The parameters "Start Enforcing Protection" sends.
[[nodiscard]] json::Value restrict_start_params(const AppState& state, const RestrictPaneState& pane);

// The pane's body, drawn by the side panes.
void restrict_pane_show(AppState& state);

}
