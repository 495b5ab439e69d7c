#pragma once

// The i'rab learning picker: where the analysis cannot tell which of two nouns after a verb is its
// subject, the user is asked. The picker shows the question, any suggestion with where it came
// from, one button per candidate, and the controls that undo the last choice or forget what was
// learnt; it only reports what was asked for. Its host (below) registers the caret's paragraph
// with its open pairs, turns the report into "irab.pick", "irab.undoPick" or "irab.forget" and
// keeps their outcome. Records "irab.pick:<candidate id>", "irab.undoPick", "irab.reset",
// "irab.forgetAll", "irab.confirmForget" and "irab.cancelForget".

#include "engine/cmd/view/irab_analysis.h"
#include "ui/frame/app_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class IrabSuggestionSource : std::uint8_t { Suggestion, Rule, Learned, Previous };

// "Suggestion", "Rule suggestion", "Learned suggestion", "Your previous choice" (English).
[[nodiscard]] std::string_view irab_suggestion_source_label(IrabSuggestionSource source);

struct IrabPickCandidate {
    std::string word;
    std::uint64_t id = 0;
};

struct IrabPickRecord {
    std::optional<IrabSuggestionSource> suggestion_source;
    std::string reason;
    std::vector<IrabPickCandidate> candidates;
    // The id of the suggested candidate, when there is a suggestion.
    std::optional<std::uint64_t> suggested;
    // The two tokens being decided: a candidate outside them is never picked.
    std::vector<std::uint64_t> pair;
};

enum class IrabForgetScope : std::uint8_t { None, Sentence, All };

struct IrabPickFlags {
    bool learned_locally = false;
    bool can_undo = false;
    bool scroll_to_candidates = false;
    IrabForgetScope confirm = IrabForgetScope::None;
    std::string status;
};

struct IrabLearningAction {
    enum class Kind : std::uint8_t { Pick, Undo, Forget };
    Kind kind = Kind::Pick;
    std::size_t candidate = 0;  // with Pick: index into the record's candidates
    bool all = false;           // with Forget
};

// Draws the picker at the cursor of the current window; the frame's report, if any.
[[nodiscard]] std::optional<IrabLearningAction> irab_learning_picker(AppState& state, const IrabPickRecord& record,
                                                                     IrabPickFlags& flags, bool rtl);

// The host for the caret's paragraph, whose analysis as the rules gave it is `raw`: registers it
// with its open pairs, asks about the pair of the caret's word (else the first of its sentence)
// and runs what the picker reports. Draws nothing and answers false when the sentence has nothing
// to ask.
bool irab_learning_host(AppState& state, const engine::IrabAnalysis& raw, std::string_view text, std::size_t caret,
                        bool rtl);

// The analysis of a paragraph with the user's picks for it put in, as the panel and the page show it.
[[nodiscard]] std::shared_ptr<const engine::IrabAnalysis> irab_settled_analysis(
    const engine::Session& session, const std::shared_ptr<const engine::IrabAnalysis>& raw, std::string_view text);

// The View tab's "I'rab learning" submenu: the picker for the caret's sentence, or a note that it
// has nothing to ask; recorded as "menu:irab-learning". True once an action ran.
bool irab_learning_menu(AppState& state);

}
