#pragma once

// The Review tab's proofing commands: the spelling walk, the suggestions for the word at the caret
// and their application, the personal dictionary and the ignore list, and the word count. The
// findings come from the proofing module's paragraph pass, run afresh at every call.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "proof/paragraph_spelling.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::engine {

struct Session;

struct ProofIssue {
    doc::Pos start;
    doc::Pos end;
    std::string message;
    std::vector<std::string> suggestions;  // grammar findings only; spelling asks when reported
    std::string lang;                      // the language's code: "en", "pt-BR"
    std::uint8_t kind = 0;                 // 0 spelling, 1 grammar, 2 ambiguous Arabic word
};

struct ParagraphIssues {
    std::vector<ProofIssue> issues;  // by start; spelling before others at one start
    bool pending = false;            // verdicts still to come from the background engines
    std::string pending_lang;        // the language of the first word still waited for
};

// A paragraph's runs that name a language, as the proofing passes take them, and the options the
// session checks spelling with.
[[nodiscard]] std::vector<proof::LanguageRun> paragraph_language_runs(const doc::Paragraph& paragraph);
[[nodiscard]] proof::SpellingOptions session_spelling_options(const Session& session);

[[nodiscard]] ParagraphIssues paragraph_proof_issues(const Session& session, doc::StoryRef story,
                                                     const doc::BlockPath& path);
// The first issue of the position's paragraph whose ends enclose its offset, both ends included.
[[nodiscard]] std::optional<ProofIssue> proof_issue_at(const Session& session, const doc::Pos& pos);
[[nodiscard]] json::Value proof_issue_to_json(const Session& session, const ProofIssue& issue);

// review.wordCount, review.spelling, review.suggestions, review.addToDictionary, review.ignoreAll,
// review.applySuggestion and review.proofing.
[[nodiscard]] std::span<const CommandSpec> word_count_commands();
[[nodiscard]] std::span<const CommandSpec> proofing_commands();

}
