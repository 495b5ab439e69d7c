#pragma once

// Compare Documents and Combine Documents: the original (this document or another file), the
// revised file, the name the differences are recorded under, the comparison settings and where the
// result shows. The dialog is the compare form of the review dialogs ({"form": "compare", ...});
// OK runs "review.compare" or, for Combine, "review.combine" with the form's parameters.

#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

// The ten comparison settings, in the order of the form's "settings" array.
inline constexpr std::string_view kCompareSettingKeys[] = {"moves",       "comments",       "formatting", "caseChanges",
                                                           "whiteSpace",  "tables",         "headersFooters",
                                                           "footnotes",   "textBoxes",      "fields"};

[[nodiscard]] Dialog compare_dialog_open(AppState& state, bool combine);
// The command's parameters, or none while the revised path (or, without "This document", the
// original path) is blank.
[[nodiscard]] std::optional<json::Value> compare_params(const json::Value& form);
// "Compared: {changes} changes" for the command's answer; 0 unless "changes" is a whole number.
[[nodiscard]] std::string compare_notice(const json::Value& answer);
// A path the file chooser gave for the open Compare form: the revised file, or the original (which
// also turns "This document" off).
void compare_file_chosen(AppState& state, bool original, const std::string& path);

bool compare_dialog_body(AppState& state, Dialog& dialog);
[[nodiscard]] std::string_view compare_dialog_title(const Dialog& dialog);

}
