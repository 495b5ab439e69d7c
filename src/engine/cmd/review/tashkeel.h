#pragma once

// The tashkeel (vowel mark) commands of Review › Tashkeel: the state of the feature, the
// document's policy, removing marks, the review of suggested forms and writing the chosen ones, and
// forgetting what the review taught. The policy lives in the document; what the user taught lives in one learning
// store shared by every session of the process.

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"
#include "proof/arabic/tashkeel_learning.h"

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

struct TashkeelPolicy {
    bool keep_shadda = false;   // removing marks keeps the shadda
    bool case_endings = false;  // suggestions also offer forms that differ in the case ending
    friend bool operator==(const TashkeelPolicy&, const TashkeelPolicy&) = default;
};

// Read from the custom property "Norvel.Tashkeel"; both false without one.
[[nodiscard]] TashkeelPolicy document_tashkeel_policy(const doc::Document& document);
[[nodiscard]] json::Value tashkeel_policy_json(bool keep_shadda, bool case_endings);

// What a tashkeel command works on: paragraphs `first` to `last` of one story, from `start` to
// `end` (or the story's end).
struct TashkeelTarget {
    std::vector<doc::BlockPath> paths;  // every paragraph of the story, in document order
    doc::Pos start;
    std::optional<doc::Pos> end;
    doc::StoryRef story;
    std::size_t first = 0;
    std::size_t last = 0;
};

// The selection's paragraphs, or the caret's whole story.
[[nodiscard]] Result<TashkeelTarget> tashkeel_target_range(const Session& session);

// A parameter that must be a non-negative whole number (written with a zero fraction too); none
// when it is missing or anything else.
[[nodiscard]] std::optional<std::uint64_t> whole_number_param(const json::Value* value);

// "norvel-lex 0.1.0 " and the identity's first 12 characters; none for an empty identity.
[[nodiscard]] std::optional<std::string> lexicon_provenance(std::string_view identity);

// One replacement in one story; an empty text removes the range.
struct TashkeelEdit {
    doc::Pos start;
    doc::Pos end;
    std::string text;
};

// Checks every edit against the story's locked content controls before changing anything, then
// applies them from the last to the first (as tracked changes when the document tracks them) and
// leaves a caret at `caret`. The edits lie in `story`, in ascending order.
[[nodiscard]] Result<void> apply_tashkeel_edits(Session& session, doc::StoryRef story,
                                                const std::vector<TashkeelEdit>& edits, const doc::Pos& caret);

// The Arabic lexicon pack's loader state as the tashkeel commands report it.
enum class LexiconPackState : std::uint8_t { Loading, Ready, ReadyDevelopment, NotInstalled, Unavailable };
using LexiconPackStateFn = LexiconPackState (*)();
// Where the state comes from; by default (and after setting none) the process's lexicon pack slot,
// whose first query starts the background load.
void set_lexicon_pack_state_source(LexiconPackStateFn source);
[[nodiscard]] std::string_view lexicon_pack_status_key(LexiconPackState state);
// Tells the process's lexicon pack slot where the pack is looked for (once; before its first load).
void install_lexicon_slot_hooks();
// The state from that source now (the first query starts the load).
[[nodiscard]] LexiconPackState current_lexicon_pack_state();

// The process's one learning store, read from its file on first use.
struct TashkeelLearningStore {
    std::mutex mutex;
    bool loaded = false;
    proof::TashkeelLearning learning;
};
[[nodiscard]] TashkeelLearningStore& tashkeel_learning_store();
// Under the store's lock: opens the file at `tashkeel_learning_path` unless that was done.
proof::TashkeelLearning& loaded_tashkeel_learning(TashkeelLearningStore& store);
// Forgets the loaded store, so the next use reads the file again (for a changed location).
void unload_tashkeel_learning_store();

[[nodiscard]] Result<json::Value> tashkeel_state(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> tashkeel_set_policy(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> tashkeel_remove_marks(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> tashkeel_forget(Session& session, const json::Value& params);
// "review.tashkeelSuggest" and "review.tashkeelOpen": the review's rows, the document unchanged.
[[nodiscard]] Result<json::Value> tashkeel_suggest(Session& session, const json::Value& params);
// "review.tashkeelApply": the user's decisions on those rows written and learnt.
[[nodiscard]] Result<json::Value> tashkeel_apply_choices(Session& session, const json::Value& params);
// "review.tashkeelAuto": a review's first forms written in one step.
[[nodiscard]] Result<json::Value> tashkeel_auto(Session& session, const json::Value& params);

[[nodiscard]] std::span<const CommandSpec> tashkeel_commands();

// "review.vowelize": marks added to the selection's ambiguous words ("minimal") or taken out ("remove").
[[nodiscard]] Result<json::Value> vowelize_selection(Session& session, const json::Value& params);
[[nodiscard]] std::span<const CommandSpec> vowelize_commands();

}
