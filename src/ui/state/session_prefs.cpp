/*
 * Turns a session's preferences into a JSON record and replays such a record on a session at
 * start-up. Both directions share the same tables of keys, so a switch added to a table is written
 * and replayed without further code. Replay goes through engine::execute with one small parameter
 * object at a time, which keeps a refused value from taking its neighbours with it. Two settings
 * come from elsewhere in the interface state, the spelling program and the AutoSave switch, and
 * they are applied before the record itself is looked at.
 */
#include "ui/state/session_prefs.h"

#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/cmd/view/irab_view.h"
#include "engine/executor.h"
#include "json/field_table.h"
#include "proof/hunspell/hunspell_engine.h"
#include "ui/state/interface_settings.h"
#include "ui/state/save_settings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace calvera::ui {

namespace {

using BoolMember = bool engine::Options::*;

// Each key is both the name in the stored record and the "file.options" parameter, so renaming one
// also orphans the values users have already stored.
constexpr std::array<std::pair<std::string_view, BoolMember>, 10> kSwitches = {{
    {"typingReplacesSelection", &engine::Options::typingReplacesSelection},
    {"insertKeyOvertype", &engine::Options::insertKeyOvertype},
    {"overtype", &engine::Options::overtype},
    {"markGrammar", &engine::Options::markGrammar},
    {"grammarEnglish", &engine::Options::grammarEnglish},
    {"grammarArabic", &engine::Options::grammarArabic},
    {"ignoreUppercase", &engine::Options::ignoreUppercase},
    {"ignoreNumbers", &engine::Options::ignoreNumbers},
    {"ignoreInternet", &engine::Options::ignoreInternet},
    {"markAmbiguous", &engine::Options::markAmbiguous},
}};

using ViewMember = bool engine::ViewState::*;

// The view switches the Options pages set through their own commands.
constexpr std::array<std::pair<std::string_view, ViewMember>, 3> kViewSwitches = {{
    {"view.ruler", &engine::ViewState::ruler},
    {"view.marks", &engine::ViewState::marks},
    {"view.darkMode", &engine::ViewState::darkMode},
}};

// The other "file.options" keys this build writes; a stored key beyond these is left alone.
constexpr std::array<std::string_view, 7> kOtherKeys = {"marks", "checkSpelling", "units", "dictionariesFolder",
                                                        "region", "author", "initials"};

// The other settings kept as the parameters of their own commands. Only these ids are ever run
// from the file, so a hand-edited file cannot make the start-up run anything else.
constexpr std::array<std::string_view, 5> kNamedCommands = {"view.numeral", "language.detectProofing",
                                                            "readAloud.speed", "readAloud.skipCitations", "view.irab"};
// Kept out of the list above because it is run once for each entry of the "voices" array, not once
// with a single parameter object.
constexpr std::string_view kVoiceCommand = "readAloud.voice";

// Decides which stored option keys may reach "file.options": the switches and the other keys
// listed above.
bool replayed(std::string_view key)
{
    return std::any_of(kSwitches.begin(), kSwitches.end(), [&](const auto& s) { return s.first == key; }) ||
           std::find(kOtherKeys.begin(), kOtherKeys.end(), key) != kOtherKeys.end();
}

}

// The shape written here must stay in step with apply_session_prefs, which looks up the same four
// members and passes their contents to the commands unchanged.
json::Value session_prefs_json(const engine::Session& session)
{
    const engine::Options& o = session.options;
    json::Value options = json::Value::object();
    for (const auto& [key, member] : kSwitches)
        options.set(std::string(key), o.*member);
    options.set("marks", json::Value::object({{"tabs", o.marks.tabs},
                                              {"spaces", o.marks.spaces},
                                              {"paragraphs", o.marks.paragraphs},
                                              {"hidden", o.marks.hidden}}));
    // This one lives in the view state, not in the Options record, though the same command sets
    // it.
    options.set("checkSpelling", session.view.proofing);
    // "auto" is written for an unset value, so the replay states that choice explicitly instead of
    // leaving the key out.
    options.set("units", o.measurementUnits ? json::Value(std::string(json::enum_name(*o.measurementUnits)))
                                            : json::Value("auto"));
    options.set("dictionariesFolder", o.dictionariesFolder ? json::Value(o.dictionariesFolder.view()) : json::Value("auto"));
    // An unset region is left out altogether, and so are empty initials below; the replay then
    // runs no command for them and the session keeps what it has. The author is written even when
    // empty.
    if (o.region)
        options.set("region", json::Value(o.region.view()));
    options.set("author", session.author);
    if (!session.initials.empty())
        options.set("initials", session.initials);
    json::Value view = json::Value::object();
    for (const auto& [id, member] : kViewSwitches)
        view.set(std::string(id), session.view.*member);
    json::Value named = json::Value::object();
    named.set("view.numeral", json::Value::object({{"value", session.view.numeral}}));
    named.set("language.detectProofing", json::Value::object({{"on", o.detectLanguage}}));
    named.set("view.irab", engine::irab_prefs_json(o.irab));
    // Without a Read Aloud reader this stays an empty array, and the speed and citation entries
    // are left out of the commands.
    json::Value voices = json::Value::array();
    if (session.read_aloud) {
        const engine::ReadAloudController& reader = *session.read_aloud;
        named.set("readAloud.speed", json::Value::object({{"value", static_cast<double>(reader.rate())}}));
        named.set("readAloud.skipCitations", json::Value::object({{"value", reader.skip_citations}}));
        for (const auto& [lang, choice] : reader.language_voices()) {
            // A language without a chosen voice still gets an entry, with a null voice, because
            // its rate is worth keeping by itself.
            voices.push(json::Value::object({{"lang", lang},
                                             {"voice", choice.voice ? json::Value(*choice.voice) : json::Value()},
                                             {"rate", static_cast<double>(choice.rate)}}));
        }
    }
    return json::Value::object({{"options", std::move(options)},
                                {"view", std::move(view)},
                                {"commands", std::move(named)},
                                {"voices", std::move(voices)}});
}

void store_session_prefs(UiState& ui, const engine::Session& session)
{
    // Replaces the whole earlier record in memory; nothing reaches the disk until the interface
    // state is saved.
    ui.kept.set(std::string(kSessionPrefsKey), session_prefs_json(session));
}

// The spelling program and the AutoSave switch are handled before the early return, so they take
// effect even when no preferences were ever stored. An empty program text leaves the engines' path
// as it is. After that come the options, the view switches, the named commands and the voices, in
// that order.
std::vector<std::string> apply_session_prefs(const UiState& ui, engine::Session& session)
{
    std::vector<std::string> skipped;
    // The spelling program chosen in the Options belongs to every session of the process; it is
    // set before any spelling starts so that no engine starts the usual one first.
    if (const std::string program = text_setting(ui, kHunspellEngineKey); !program.empty())
        proof::hunspell::set_hunspell_executable_path(program);
    // The session's copy of the AutoSave switch, which the desktop keeps with the save settings.
    session.autosave = effective_save_settings(ui.kept).autoSaveEnabled;
    const json::Value* stored = ui.kept.get(kSessionPrefsKey);
    // A missing or misshapen record is not an error: the session keeps its own values and the
    // result is empty.
    if (!stored || !stored->is_object())
        return skipped;
    if (const json::Value* options = stored->get("options"); options && options->is_object()) {
        // One key a call: the command takes all or nothing, and one stale value must not cost the rest.
        for (const json::Member& m : *options->as_object()) {
            // A key outside the tables is passed over without a command and without an entry in
            // the result.
            if (!replayed(m.key))
                continue;
            json::Value one = json::Value::object();
            one.set(m.key, m.value);
            if (!engine::execute(session, "file.options", one))
                skipped.push_back(m.key);
        }
    }
    if (const json::Value* view = stored->get("view"); view && view->is_object()) {
        // The loop walks the table, not the stored object, so only these three ids can be run
        // whatever the file contains.
        for (const auto& [id, member] : kViewSwitches) {
            const json::Value* value = view->get(id);
            // An absent switch, or one that is not a boolean, is passed over silently; only a
            // refusal by the command itself is reported.
            if (!value || !value->is_bool())
                continue;
            if (!engine::execute(session, id, json::Value::object({{"value", value->boolean()}})))
                skipped.emplace_back(id);
        }
    }
    if (const json::Value* named = stored->get("commands"); named && named->is_object()) {
        for (std::string_view id : kNamedCommands) {
            const json::Value* params = named->get(id);
            if (!params)
                continue;
            // Parameters that are not an object never reach the command, but the id is reported
            // just like a refused one.
            if (!params->is_object() || !engine::execute(session, id, *params))
                skipped.emplace_back(id);
        }
    }
    if (const json::Value* voices = stored->get("voices"); voices && voices->is_array()) {
        for (const json::Value& choice : *voices->as_array()) {
            if (!choice.is_object() || !engine::execute(session, kVoiceCommand, choice)) {
                skipped.emplace_back(kVoiceCommand);
                // All voices share one command id, so the first refused entry ends the replay and
                // the id is reported at most once. With three entries and the second refused, the
                // first stays applied and the third is not tried.
                break;
            }
        }
    }
    return skipped;
}

}
