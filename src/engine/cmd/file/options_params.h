#pragma once

// The parts of the "file.options" and "text.overtype" commands that need no session: reading and
// checking the parameters, and changing the Options record. The handler itself runs them in two
// phases (read everything, then change), so nothing changes unless every parameter is valid.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/options.h"
#include "json/value.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kMaxWordListLength = 1000;
inline constexpr std::size_t kMaxWordChars = 64;
inline constexpr std::size_t kMaxInitialsChars = 9;
inline constexpr std::size_t kMaxFolderPathChars = 4096;

// The Options dialog's panes, in the order the unknown-pane message lists them.
inline constexpr std::array<std::string_view, 9> kOptionsPanes = {
    "general", "display", "proofing", "dictionary", "save", "language", "accessibility", "advanced", "agents"};

// The twelve on/off settings of "file.options", in the order they are read.
inline constexpr std::array<std::pair<std::string_view, bool Options::*>, 12> kOptionsSwitches = {{
    {"typingReplacesSelection", &Options::typingReplacesSelection},
    {"insertKeyOvertype", &Options::insertKeyOvertype},
    {"overtype", &Options::overtype},
    {"markGrammar", &Options::markGrammar},
    {"grammarEnglish", &Options::grammarEnglish},
    {"grammarArabic", &Options::grammarArabic},
    {"markAmbiguous", &Options::markAmbiguous},
    {"ignoreUppercase", &Options::ignoreUppercase},
    {"ignoreNumbers", &Options::ignoreNumbers},
    {"ignoreInternet", &Options::ignoreInternet},
    {"autoPageDirection", &Options::autoPageDirection},
    {"autoParagraphDirection", &Options::autoParagraphDirection},
}};

inline constexpr std::array<std::pair<std::string_view, bool FormattingMarks::*>, 4> kMarksMembers = {{
    {"tabs", &FormattingMarks::tabs},
    {"spaces", &FormattingMarks::spaces},
    {"paragraphs", &FormattingMarks::paragraphs},
    {"hidden", &FormattingMarks::hidden},
}};

// What the Options command needs from other modules, handed in by the session so the reading stays
// testable on its own.
struct OptionsServices {
    // The rule's position in the built-in grammar rule table; none for an id the table lacks.
    std::function<std::optional<std::size_t>(std::string_view id)> rule_position;
    // A locale text made a stored tag: "language" or "language-REGION" (unreadable text gives the
    // fallback locale's tag).
    std::function<std::string(std::string_view text)> locale_tag;
};

// The checked parameters of "file.options". An outer empty optional means "not given".
struct OptionsParams {
    std::string_view pane = kOptionsPanes[0];
    std::optional<std::string> author;
    std::optional<std::string> initials;                 // cleaned; may be empty
    std::optional<std::optional<Units>> units;           // inner none: "auto"
    std::optional<OptStr> region;                        // unset: "auto", the system's locale
    std::optional<OptStr> dictionariesFolder;            // unset: "auto"; else an existing folder
    std::array<std::optional<bool>, kOptionsSwitches.size()> switches;
    std::array<std::optional<bool>, kMarksMembers.size()> marks;
    std::vector<std::pair<std::string, bool>> grammarRules;  // (id, on), ids in byte order
    std::optional<bool> checkSpelling;
    std::vector<std::string> addWords;
    std::vector<std::string> removeWords;

    // False when the command only asks for the dialog: nothing given but perhaps `pane`. Empty
    // objects and lists count as not given.
    [[nodiscard]] bool any_setting() const;
    [[nodiscard]] std::optional<bool> switch_value(bool Options::*member) const;
};

// Reads a list of single words: absent or null is empty; BadParams "`{key}` must be a list of words",
// "`{key}` takes at most 1000 words" or "`{key}`: {element} isn't a single word of at most 64
// characters". Words are trimmed and keep their order.
[[nodiscard]] Result<std::vector<std::string>> param_word_list(const json::Value& params, std::string_view key);

// Phase one of "file.options": reads and checks every parameter in the fixed order and stops at the
// first error. All errors are BadParams but "no folder at {}", which is Failed.
[[nodiscard]] Result<OptionsParams> read_options_params(const json::Value& params, const OptionsServices& services);

// Phase two, the part that lives in the Options record: units, region, dictionaries folder, the
// switches, the marks and the rules turned off (kept in the rule table's order, each once). The
// session does the rest (author, initials, proofing engines, spelling flag, dictionary words).
void apply_options_params(Options& options, const OptionsParams& params, const OptionsServices& services);

// "text.overtype": true or false sets overtype, anything else toggles it. Returns the new state.
bool apply_overtype(Options& options, const json::Value& params);
// The command's result, {"value": new state}.
[[nodiscard]] json::Value overtype_command(Options& options, const json::Value& params);

// What "file.options" reaches beyond the Options record. The session implements it over itself and
// the proofing services; the command decides what is called, and in which order.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    virtual Options& options() = 0;
    [[nodiscard]] virtual const OptionsServices& services() = 0;
    // Runs the "file.setAuthor" handler with {"name": name}; its error is the command's.
    [[nodiscard]] virtual Result<void> set_author(std::string_view name) = 0;
    virtual void set_initials(std::string initials) = 0;
    // Hunspell dictionaries are looked for again, in `folder` first when set.
    virtual void set_dictionaries_folder(const OptStr& folder) = 0;
    virtual void apply_grammar_settings(bool english, bool arabic, const std::vector<std::string>& rules_off) = 0;
    // The process-wide flag: a change makes every checker run again, and turning it on loads the
    // lexicon packs.
    virtual void set_mark_ambiguous(bool on) = 0;
    virtual void set_check_spelling(bool on) = 0;
    virtual void add_dictionary_word(std::string_view word) = 0;
    virtual void remove_dictionary_word(std::string_view word) = 0;
    // Saves the custom dictionary when the session has one; a failure is only logged.
    virtual void save_dictionary(const std::vector<std::string>& removed) = 0;
    virtual void reset_layout_caches() = 0;
    // Appends a request for the desktop interface.
    virtual void request_ui(json::Value request) = 0;
    // The settings object, without `opened`.
    [[nodiscard]] virtual json::Value settings() = 0;
};

// What the Options command reaches beyond the session: the proofing engines, the custom dictionary
// and the process-wide proofing flags. The desktop program puts its own in the session; without one
// the command uses `memory_proofing_host`.
class ProofingHost {
public:
    virtual ~ProofingHost() = default;

    [[nodiscard]] virtual const OptionsServices& services() = 0;
    virtual void set_dictionaries_folder(const OptStr& folder) = 0;
    virtual void apply_grammar_settings(bool english, bool arabic, const std::vector<std::string>& rules_off) = 0;
    virtual void set_mark_ambiguous(bool on) = 0;
    virtual void add_dictionary_word(std::string_view word) = 0;
    virtual void remove_dictionary_word(std::string_view word) = 0;
    // A save failure is only logged.
    virtual void save_dictionary(const std::vector<std::string>& removed) = 0;
    // Sorted.
    [[nodiscard]] virtual std::vector<std::string> dictionary_words() = 0;
    [[nodiscard]] virtual std::optional<std::string> dictionary_path() = 0;
    // The Hunspell dictionary file found for the language.
    [[nodiscard]] virtual std::optional<std::string> dictionary_file(std::string_view language) = 0;
};

// A host for programs without proofing engines (the command-line program, tests): it keeps the
// words and flags it is given in memory, knows no grammar rules and finds no dictionary files.
[[nodiscard]] std::shared_ptr<ProofingHost> memory_proofing_host();
// The desktop program's host: the words are the process-wide personal dictionary, saved to `path`
// after each change (a failed save is logged); without a path nothing is saved.
[[nodiscard]] std::shared_ptr<ProofingHost> personal_dictionary_host(std::optional<std::string> path);

// A locale text as the stored tag: the text is cut at the first "." or "@"; the language is 2 or 3
// letters (lower case), the region 2 letters (upper case) or 3 digits, joined by "-". "C", "POSIX"
// and text without a readable language give "en-US", and so does "en" alone.
[[nodiscard]] std::string locale_tag(std::string_view text);
// The decimal separator of the language and region, as one character of text ("," or ".").
[[nodiscard]] std::string_view decimal_separator_for_language(std::string_view language, std::string_view region);

// The settings object of "file.options" for the session, without `opened`.
[[nodiscard]] json::Value options_settings_json(Session& session);

// The options list of the command table: "file.options" and "text.overtype".
[[nodiscard]] std::span<const CommandSpec> options_commands();

// "file.options": with no setting given it asks the interface for the dialog at `pane`; otherwise
// it changes the settings. Either way it answers the settings with `opened`. Nothing changes unless
// every parameter is valid and the author could be set.
[[nodiscard]] Result<json::Value> options_command(OptionsHost& host, const json::Value& params);

// The initials the settings show: the stored ones when not empty after trimming, else the first
// character of each white-space separated word of the author name.
[[nodiscard]] std::string shown_initials(std::string_view stored, std::string_view author);

}
