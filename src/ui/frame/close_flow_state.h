#pragma once

// The close flow's records (the review's rows, the save queue, the Save Changes prompt), apart
// from the flow's functions, so that a state holding them need not parse what runs the flow.

#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

enum class RowChoice : std::uint8_t { Save = 0, SaveAs = 1, Later = 2 };

struct CloseRow {
    std::string title;
    std::string name;  // suggested file name for Save As
    std::optional<std::string> path;
    std::optional<std::string> location;  // folder chosen for Save As
    std::uint64_t tab = 0;
    bool modified = true;
    bool checked = true;
    bool dont_save = false;
    RowChoice row_choice = RowChoice::Save;
    friend bool operator==(const CloseRow&, const CloseRow&) = default;
};

struct CloseReview {
    std::vector<std::uint64_t> ids;  // documents not yet resolved, in tab order
    std::vector<CloseRow> rows;
    std::string error;
    bool busy = false;
    std::map<std::uint64_t, std::string> default_names;
    std::uint64_t review_id = 0;
    bool quit = false;
};

struct CloseSaveEntry {
    std::uint64_t tab = 0;
    bool save_as = false;
};

struct CloseSaving {
    std::uint64_t tab = 0;
    std::uint64_t generation = 0;
};

// The single-document prompt: names the document, and once it is saved or dropped the follow-up
// runs, unless the document changed since the prompt was bound to it.
struct SaveChangesPrompt {
    std::uint64_t tab = 0;
    std::string name;
    std::string command;
    json::Value args;
    std::uint64_t document = 0;  // generation
};

// What the close dialog reported during the frame, read by the flow after it.
enum class CloseDialogActionKind : std::uint8_t { BrowseSaveAs, Apply, SaveAll, Later, Cancel };
struct CloseDialogAction {
    CloseDialogActionKind kind = CloseDialogActionKind::Cancel;
    std::size_t row = 0;  // for BrowseSaveAs
};

struct CloseFlow {
    std::optional<CloseReview> review;
    std::optional<CloseSaving> saving;
    std::deque<CloseSaveEntry> queue;
    bool save_all_for_close = false;
    std::optional<SaveChangesPrompt> prompt;  // the open-dialog slot's Save Changes prompt
    std::uint64_t review_counter = 0;
    bool may_close_window = false;
    std::optional<CloseDialogAction> pending_action;
    std::optional<std::string> prompt_answer;  // a button of the prompt, taken after the frame
};

}
