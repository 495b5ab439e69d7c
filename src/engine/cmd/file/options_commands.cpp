// The Options commands over a session: the host that "file.options" works through, the settings
// object, and the command list.

#include "base/log.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/cmd/file/options_params.h"
#include "engine/command_table.h"
#include "engine/io/open_save.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/units.h"
#include "proof/hunspell/dictionary_loading.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/personal_dictionary.h"
#include "proof/rules/rule_registry.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::string_view kLogTarget = "NorvelCalvera::proofing";

// Empty text is refused on purpose: std::all_of answers true for an empty range, so without the
// first test a missing language or region would pass as letters.
bool ascii_letters(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// As with ascii_letters, empty text is not digits. Only 0 to 9 count, whatever the C locale says.
bool ascii_digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ascii_lower(std::string_view text) { return base::to_ascii_lower(text); }

// Shifts just the bytes a to z, so digits and the bytes of multi-byte UTF-8 characters come
// through unchanged: "pl" becomes "PL", "419" stays "419".
std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The languages whose Hunspell dictionaries the settings report, in this order.
constexpr std::array<std::string_view, 5> kReportedDictionaries = {"pl", "pt", "it", "hr", "tr"};

// What both hosts of programs without proofing engines share: the built-in grammar rules and
// their process-wide switches, no dictionary files, the other switches taken and forgotten.
class EnginelessProofingHost : public ProofingHost {
public:
    EnginelessProofingHost()
    {
        // read_options_params calls this to refuse unknown rule ids, and apply_options_params
        // calls it to sort the rules that are off. Without it every id given in "grammarRules" is
        // refused.
        m_services.rule_position = [](std::string_view id) { return proof::builtin_rule_position(id); };
        // Normalises the "region" parameter before it is stored. Neither callback captures the
        // host, so both depend on nothing but their argument.
        m_services.locale_tag = [](std::string_view text) { return locale_tag(text); };
    }

    // The reference points into this host, so the host must outlive whoever holds it.
    const OptionsServices& services() override { return m_services; }
    void set_dictionaries_folder(const OptStr&) override {}
    void apply_grammar_settings(bool english, bool arabic, const std::vector<std::string>& rules_off) override
    {
        (void)proof::set_grammar_switches(english, arabic, rules_off);
    }
    // Accepted without effect on the host. The switch itself still lives in Options, where
    // apply_options_params has already written it by the time options_command calls this.
    void set_mark_ambiguous(bool) override {}
    std::optional<std::string> dictionary_file(std::string_view) override { return std::nullopt; }

private:
    OptionsServices m_services;
};

// Keeps the custom dictionary in a set owned by the host: adding a word twice stores it once,
// removing an absent word does nothing, and the words come back in byte order. They last as long
// as the host does, since save_dictionary writes nothing and there is no path to report. A session
// that was given no proofing host gets this one.
class MemoryProofingHost final : public EnginelessProofingHost {
public:
    void add_dictionary_word(std::string_view word) override { m_words.insert(std::string(word)); }
    void remove_dictionary_word(std::string_view word) override { m_words.erase(std::string(word)); }
    void save_dictionary(const std::vector<std::string>&) override {}
    std::vector<std::string> dictionary_words() override { return {m_words.begin(), m_words.end()}; }
    std::optional<std::string> dictionary_path() override { return std::nullopt; }

private:
    std::set<std::string> m_words;
};

// Works on the user dictionary held by the proof library rather than on words of its own; the host
// adds just the file path to save to. Grammar switches and the two callbacks come unchanged from
// the base class.
class PersonalDictionaryHost final : public EnginelessProofingHost {
public:
    // A path left empty is allowed: words can still be added and removed, but save_dictionary
    // returns without writing.
    explicit PersonalDictionaryHost(std::optional<std::string> path) : m_path(std::move(path)) {}

    void add_dictionary_word(std::string_view word) override { proof::add_user_dictionary_word(word); }
    void remove_dictionary_word(std::string_view word) override { (void)proof::remove_user_dictionary_word(word); }
    // The removed words travel with the save because the in-memory list alone can't tell a word
    // that was deleted from one it never held.
    void save_dictionary(const std::vector<std::string>& removed) override
    {
        if (!m_path)
            return;
        // A failed save is logged and goes no further. The interface returns nothing here, so
        // options_command still answers with the settings and the words stay changed in memory.
        if (auto saved = proof::save_user_dictionary(*m_path, removed); !saved)
            base::log::warn(kLogTarget, "custom dictionary: save failed: " + saved.error().message());
    }
    std::vector<std::string> dictionary_words() override { return proof::user_dictionary_words(); }
    std::optional<std::string> dictionary_path() override { return m_path; }
    // The desktop's spelling engines search the chosen folder first; the folder is the process's.
    void set_dictionaries_folder(const OptStr& folder) override
    {
        // A folder that isn't set is passed on as nullopt, which is how "auto" takes back an
        // earlier choice.
        proof::hunspell::set_hunspell_dictionary_folder(folder ? std::optional<std::string>(folder.view())
                                                               : std::nullopt);
    }
    // Goes from a language to its known Hunspell locales, then to the first dictionary found for
    // them, and reports the path of the .dic file. Nullopt covers both an unknown language and one
    // with no dictionary installed.
    std::optional<std::string> dictionary_file(std::string_view language) override
    {
        const proof::hunspell::HunspellLanguage* known = proof::hunspell::hunspell_language_for(language);
        if (!known)
            return std::nullopt;
        // Copied because the search takes a vector of strings, while the language table keeps its
        // locales in a container of its own.
        const std::vector<std::string> locales(known->locales.begin(), known->locales.end());
        const auto found = proof::hunspell::find_hunspell_dictionary(locales);
        return found ? std::optional<std::string>(found->dic_path) : std::nullopt;
    }

private:
    std::optional<std::string> m_path;
};

}

// Gives callers the interface type alone; the class stays private to this file.
std::shared_ptr<ProofingHost> personal_dictionary_host(std::optional<std::string> path)
{
    return std::make_shared<PersonalDictionaryHost>(std::move(path));
}

namespace {

// Gives the session a memory host on first use and stores it there, so that words added by one
// command are still present in the next. A host that is already set is kept, so a program that
// wants the personal dictionary must assign it before the first Options command or settings
// request.
ProofingHost& proofing_of(Session& session)
{
    if (!session.proofing_host)
        session.proofing_host = memory_proofing_host();
    return *session.proofing_host;
}

// Adapter between options_command, which knows only OptionsHost, and a session. Settings kept in
// the session are written directly; dictionary, grammar and folder calls are forwarded to the
// proofing host. It holds two references and no state, so one is built for each command and must
// not outlive the session.
class SessionOptionsHost final : public OptionsHost {
public:
    explicit SessionOptionsHost(Session& session) : m_session(session), m_proofing(proofing_of(session)) {}

    Options& options() override { return m_session.options; }
    const OptionsServices& services() override { return m_proofing.services(); }

    // Runs the handler of "file.setAuthor" when the session's table has one, so that a name set
    // through Options goes through the same code as the command. An error from that handler is
    // returned and the direct assignment below is not tried.
    Result<void> set_author(std::string_view name) override
    {
        const json::Value params = json::Value::object({{"name", name}});
        if (m_session.commands) {
            if (const CommandSpec* spec = command_spec_by_id(*m_session.commands, "file.setAuthor");
                spec && spec->handler) {
                // The handler's JSON answer is dropped, because options_command builds its own
                // from settings().
                TRY(spec->handler(m_session, params));
                return {};
            }
        }
        // A table without the file commands: the name is taken as given.
        m_session.author = std::string(name);
        return {};
    }

    void set_initials(std::string initials) override { m_session.initials = std::move(initials); }
    void set_dictionaries_folder(const OptStr& folder) override { m_proofing.set_dictionaries_folder(folder); }
    void apply_grammar_settings(bool english, bool arabic, const std::vector<std::string>& rules_off) override
    {
        m_proofing.apply_grammar_settings(english, arabic, rules_off);
    }
    void set_mark_ambiguous(bool on) override { m_proofing.set_mark_ambiguous(on); }
    // Spell checking is a property of the session's view, not of Options, which is why
    // options_settings_json also reads it from there.
    void set_check_spelling(bool on) override { m_session.view.proofing = on; }
    void add_dictionary_word(std::string_view word) override { m_proofing.add_dictionary_word(word); }
    void remove_dictionary_word(std::string_view word) override { m_proofing.remove_dictionary_word(word); }
    void save_dictionary(const std::vector<std::string>& removed) override { m_proofing.save_dictionary(removed); }
    // The engine:: qualifier is needed: inside the class the bare name finds this member, which
    // takes no argument, and hides the free function.
    void reset_layout_caches() override { engine::reset_layout_caches(m_session); }
    // Queued at the back of the session's requests; nothing opens during the command itself.
    void request_ui(json::Value request) override { m_session.interface_requests.push_back(std::move(request)); }
    json::Value settings() override { return options_settings_json(m_session); }

private:
    Session& m_session;
    ProofingHost& m_proofing;
};

// The adapter lives on the stack for this one call. Parsing, order of changes and the answer all
// belong to options_command.
[[nodiscard]] Result<json::Value> file_options(Session& session, const json::Value& params)
{
    SessionOptionsHost host(session);
    return options_command(host, params);
}

// Needs no host, since overtype touches Options alone.
[[nodiscard]] Result<json::Value> text_overtype(Session& session, const json::Value& params)
{
    return overtype_command(session.options, params);
}

constexpr ParamSpec kOvertypeDecl[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

constexpr std::string_view kOptionsSketch =
    R"({"pane"?: "general|display|proofing|dictionary|save|language|accessibility|advanced|agents", "author"?: string, "initials"?: string, "units"?: "inches|centimeters|millimeters|points|picas|auto" (auto: the region's), "region"?: string (a locale tag like pl-PL, saved: the paper File › New starts on, the default units and the decimal separator; auto: the system's), "typingReplacesSelection"?: bool, "insertKeyOvertype"?: bool, "overtype"?: bool, "markAmbiguous"?: bool, "autoPageDirection"?: bool, "autoParagraphDirection"?: bool, "marks"?: {"tabs"?: bool, "spaces"?: bool, "paragraphs"?: bool, "hidden"?: bool}, "checkSpelling"?: bool, "markGrammar"?: bool, "grammarEnglish"?: bool, "grammarArabic"?: bool, "grammarRules"?: {"<rule id such as ar.ila or en.ThenThan>": bool} (false turns the rule off; unknown ids are an error), "ignoreUppercase"?: bool, "ignoreNumbers"?: bool, "ignoreInternet"?: bool, "dictionariesFolder"?: string (a folder of Hunspell .aff/.dic files searched first, saved; auto: the system locations only), "addWords"?: [string], "removeWords"?: [string]} — with any setting it changes them and opens nothing; without, it opens File › Options (at `pane`). Returns the settings.)";

// With any setting given, the settings change and nothing opens; with none, File › Options opens at
// pane. The twelve switches sit in the order of kOptionsSwitches.
constexpr std::array<std::string_view, 6> kUnitChoices = {"inches", "centimeters", "millimeters", "points", "picas", "auto"};
// Order matters for the leading rows: row i must carry the name of kOptionsSwitches[i], and the
// static_assert below stops the build otherwise. A new switch therefore goes to the same index in
// both tables, ahead of "pane". The rows after the switches are not held to an order by that
// check.
constexpr ParamSpec kOptionsParams[] = {
    {.name = "typingReplacesSelection", .type = ParamType::Boolean},
    {.name = "insertKeyOvertype", .type = ParamType::Boolean, .description = "the Insert key switches overtype"},
    {.name = "overtype", .type = ParamType::Boolean},
    {.name = "markGrammar", .type = ParamType::Boolean},
    {.name = "grammarEnglish", .type = ParamType::Boolean},
    {.name = "grammarArabic", .type = ParamType::Boolean},
    {.name = "markAmbiguous", .type = ParamType::Boolean},
    {.name = "ignoreUppercase", .type = ParamType::Boolean},
    {.name = "ignoreNumbers", .type = ParamType::Boolean},
    {.name = "ignoreInternet", .type = ParamType::Boolean},
    {.name = "autoPageDirection", .type = ParamType::Boolean},
    {.name = "autoParagraphDirection", .type = ParamType::Boolean},
    {.name = "pane", .type = ParamType::Enum, .choices = kOptionsPanes, .description = "where the dialog opens"},
    {.name = "author", .type = ParamType::String},
    {.name = "initials", .type = ParamType::String},
    {.name = "units", .type = ParamType::Enum, .choices = kUnitChoices, .description = "auto: the region's"},
    {.name = "region", .type = ParamType::String,
     .description = "a locale tag like pl-PL: the paper File › New starts on, the default units and the decimal "
                    "separator; auto: the system's"},
    {.name = "marks", .type = ParamType::Object, .description = "{tabs?, spaces?, paragraphs?, hidden?: bool}"},
    {.name = "checkSpelling", .type = ParamType::Boolean},
    {.name = "grammarRules", .type = ParamType::Object,
     .description = "{rule id such as ar.ila or en.ThenThan: bool}; false turns the rule off; unknown ids are refused"},
    {.name = "dictionariesFolder", .type = ParamType::String,
     .description = "a folder of Hunspell .aff/.dic files searched first; auto: the system locations only"},
    {.name = "addWords", .type = ParamType::Array, .description = "words for the custom dictionary"},
    {.name = "removeWords", .type = ParamType::Array, .description = "words out of the custom dictionary"},
};

// Ties the declared parameters to the tables the parser really uses, at compile time. It compares
// the switch names by index, then the unit names by index.
consteval bool options_declared_in_order()
{
    for (std::size_t i = 0; i < kOptionsSwitches.size(); ++i) {
        if (kOptionsParams[i].name != kOptionsSwitches[i].first)
            return false;
    }
    const auto& units = json::Enum<Units>::names;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (kUnitChoices[i] != units[i])
            return false;
    }
    // Exactly one more choice than there are unit names: the extra one is "auto", which read_units
    // handles apart because it is no enumerator.
    return units.size() + 1 == kUnitChoices.size();
}
static_assert(options_declared_in_order());

// FIXME: the three custom dictionary commands (import, export, edit) belong at the end of this list.
constexpr std::array kOptionsCommands = {
    CommandSpec{"file.options", "Options", "File", "", kOptionsSketch, always_available, file_options, false,
                CommandTraits{.records_formatting = false, .protection = ProtectionClass::Exempt},
                declare_params(kOptionsParams)},
    CommandSpec{"text.overtype", "Overtype", "File \u203a Options \u203a Advanced", "",
                R"({"value"?: bool (default: toggle)})", always_available, text_overtype, false,
                CommandTraits{.ends_equation_edit = true}, declare_params(kOvertypeDecl)},
};

}

// Defined after the unnamed namespace is closed, since the function is visible to other files
// while the class isn't.
std::shared_ptr<ProofingHost> memory_proofing_host() { return std::make_shared<MemoryProofingHost>(); }

// Turns a POSIX locale name or a language tag into "language" or "language-REGION". "pl_PL.UTF-8"
// loses ".UTF-8", splits at the underscore and gives "pl-PL"; "PT-br" gives "pt-BR". Text without
// a usable language, the empty string included, gives "en-US", so the result is never empty.
std::string locale_tag(std::string_view text)
{
    constexpr std::string_view kFallback = "en-US";
    // Drops the encoding and the modifier, as in "de_DE@euro". When neither mark is present,
    // find_first_of returns npos and substr keeps the whole text.
    const std::string_view cut = text.substr(0, text.find_first_of(".@"));
    // The two POSIX names for the neutral locale. "C" would fail the length test below anyway, and
    // so would "POSIX"; the test states the case outright.
    if (cut == "C" || cut == "POSIX")
        return std::string(kFallback);
    const auto separator = cut.find_first_of("_-");
    const std::string_view language = cut.substr(0, separator);
    // Language codes have two or three letters. Anything else falls back as a whole, region
    // included: "x_PL" becomes "en-US", not "en-PL".
    if (language.size() < 2 || language.size() > 3 || !ascii_letters(language))
        return std::string(kFallback);
    std::string tag = ascii_lower(language);
    std::string region;
    if (separator != std::string_view::npos) {
        const std::string_view rest = cut.substr(separator + 1);
        const std::string_view part = rest.substr(0, rest.find_first_of("_-"));
        // A region is two letters or three digits, so "es-419" keeps its region. Only the part
        // right after the language is looked at: in "zh-Hant-TW" that is "Hant", which doesn't
        // qualify, and the result is "zh".
        if ((part.size() == 2 && ascii_letters(part)) || (part.size() == 3 && ascii_digits(part)))
            region = ascii_upper(part);
    }
    // English alone is completed to "en-US"; other languages stay without a region.
    if (region.empty() && tag == "en")
        region = "US";
    if (!region.empty())
        tag += "-" + region;
    return tag;
}

// Normalises the case first, so "PL" and "pl" ask the layout tables the same question. The
// returned view points to a string literal and stays valid.
std::string_view decimal_separator_for_language(std::string_view language, std::string_view region)
{
    layout::Locale locale;
    locale.language = ascii_lower(language);
    locale.region = ascii_upper(region);
    return layout::decimal_separator_for_language(locale) == U',' ? "," : ".";
}

// The answer to "file.options" both when it opens the dialog and when it changes settings;
// options_command adds "opened" afterwards. Members that come from Options are made first, then
// those kept in the session and its proofing host. The session isn't const because proofing_of may
// have to create the host.
json::Value options_settings_json(Session& session)
{
    ProofingHost& proofing = proofing_of(session);
    const Locale locale = session_locale(session);
    json::Value settings = options_settings_members(session.options, locale);
    settings.set("author", session.author);
    // Shows initials worked out from the author when none are stored. The stored value isn't
    // touched, so the shown initials follow a later change of author.
    settings.set("initials", shown_initials(session.initials, session.author));
    // Reports the locale in use rather than the raw setting, with the paper and decimal separator
    // that follow from it.
    settings.set("region",
                 json::Value::object({{"language", locale.language},
                                      {"territory", locale.region},
                                      {"paper", default_paper_size(locale) == Paper::Letter ? "Letter" : "A4"},
                                      {"decimal", decimal_separator_for_language(locale.language, locale.region)}}));
    settings.set("checkSpelling", session.view.proofing);
    json::Value words = json::Value::array();
    for (auto& word : proofing.dictionary_words())
        words.push(std::move(word));
    settings.set("dictionary", std::move(words));
    const auto path = proofing.dictionary_path();
    // Both hosts can lack a path; the member is then present with an empty JSON value rather than
    // left out. The "file" members below do the same.
    settings.set("dictionaryPath", path ? json::Value(*path) : json::Value());
    json::Value dictionaries = json::Value::array();
    // Each language gets an entry whether or not a dictionary is found, so the list keeps its
    // length and order. With the memory host every "file" is empty.
    for (std::string_view language : kReportedDictionaries) {
        const auto file = proofing.dictionary_file(language);
        dictionaries.push(json::Value::object({{"language", language}, {"file", file ? json::Value(*file) : json::Value()}}));
    }
    settings.set("dictionaries", std::move(dictionaries));
    return settings;
}

// The span views a constexpr array at namespace scope, so it stays valid for the whole run.
std::span<const CommandSpec> options_commands() { return kOptionsCommands; }

}
