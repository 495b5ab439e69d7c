/*
 * Turns the reading commands' JSON parameters into calls on the session's one ReadAloudController.
 * Starting a reading settles a range from the scope or the selection, cuts it into sentences and
 * loads them, which sets the reader playing and wakes its worker thread; the other handlers steer
 * that loaded list or change settings. The skip flag and the end limit stay on the reader between
 * commands, so a later change of the flag can rebuild the list from the current sentence. The
 * table at the end binds each handler to its command id and declared parameters.
 */
#include "engine/cmd/review/read_aloud.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/declared_params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>
#include <cmath>

namespace calvera::engine {

// Handlers reach the reader through here, so even a status query creates one. The reference holds
// only while session.read_aloud keeps this controller.
ReadAloudController& session_reader(Session& session)
{
    if (!session.read_aloud)
        session.read_aloud = std::make_shared<ReadAloudController>();
    return *session.read_aloud;
}

namespace {

// A number that stays finite in single precision, as the rate is kept.
std::optional<float> finite_float(const json::Value* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    // Tested after the narrowing: 1e300 is finite as a double but not as a float.
    const auto number = static_cast<float>(*value->as_f64());
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// The stretch to read; without an end, nothing bounds the reading after its start.
struct Scope {
    doc::Pos start;
    std::optional<doc::Pos> end;
};

[[nodiscard]] Result<json::Value> read_aloud_start(Session& session, const json::Value& params)
{
    ReadAloudController& reader = session_reader(session);
    std::optional<std::string_view> scope;
    if (params.is_object()) {
        // Stored before the scope is looked at, so the flag stays changed even when the command
        // then fails or only toggles. Toggling doesn't rebuild the sentences already loaded.
        if (const auto* skip = params.get("skipCitations"); skip && skip->is_bool())
            reader.skip_citations = skip->boolean();
        if (const auto* given = params.get("scope"); given && given->is_string())
            scope = given->str();
    }
    const Selection& selection = session.selection;
    const auto [first, second] = selection_range(selection);
    const doc::Document& document = session.document;
    Scope chosen;
    bool keep_end = false;
    // Without a scope the command doubles as play/pause while a reading is playing or paused. Once
    // stopped, it starts a new one from the selection, or from the caret when the selection is
    // collapsed.
    if (!scope) {
        if (reader.status() != ReadingStatus::Stopped) {
            reader.toggle_play_pause();
            return reader.status_json();
        }
        chosen = selection.collapsed() ? Scope{selection.focus, std::nullopt} : Scope{first, second};
        keep_end = !selection.collapsed();
    } else if (*scope == "caret") {
        chosen = {selection.focus, std::nullopt};
    } else if (*scope == "document") {
        chosen = {doc::story_start_pos(document, selection.focus.story), std::nullopt};
    } else if (*scope == "selection") {
        if (selection.collapsed())
            return tl::make_unexpected(CommandError::failed("there's no selection to read"));
        chosen = {first, second};
        keep_end = true;
    } else {
        return tl::make_unexpected(CommandError::bad_params("invalid reading scope"));
    }
    std::vector<ReadingSentence> sentences =
        read_aloud_sentences(document, chosen.start, chosen.end, reader.skip_citations);
    // A caret with nothing readable after it starts over from the top of its story. A real
    // selection gets no such fallback, so the command fails rather than read text outside it.
    if (sentences.empty() && selection.collapsed())
        sentences = read_aloud_sentences(document, doc::story_start_pos(document, selection.focus.story),
                                         std::nullopt, reader.skip_citations);
    if (sentences.empty())
        return tl::make_unexpected(CommandError::failed("there's nothing to read"));
    // Remembered for read_aloud_set_skip_citations, which has to stop at the same end when it
    // rebuilds the list.
    reader.limit = keep_end ? std::optional<doc::Pos>(second) : std::nullopt;
    reader.load_sentences(std::move(sentences));
    return reader.status_json();
}

// Goes by the loaded sentences, not the status: stopping keeps them, so play resumes at the kept
// index, or from the first sentence when the reading had run to its end. The parameters matter
// only while nothing is loaded.
[[nodiscard]] Result<json::Value> read_aloud_play_pause(Session& session, const json::Value& params)
{
    ReadAloudController& reader = session_reader(session);
    if (reader.sentence_count() == 0)
        return read_aloud_start(session, params);
    reader.toggle_play_pause();
    return reader.status_json();
}

// The step is clamped to the list: at index 4 of 5 sentences, the index stays 4. A stopped reader
// with sentences starts playing, a paused one stays paused.
[[nodiscard]] Result<json::Value> read_aloud_next(Session& session, const json::Value&)
{
    ReadAloudController& reader = session_reader(session);
    reader.move_sentence(1);
    return reader.status_json();
}

// After a reading has run out, the index equals the count, so with 5 sentences this goes from 5 to
// 4. The negative step also makes the worker look backwards past sentences that have no voice,
// instead of returning to the one just left.
[[nodiscard]] Result<json::Value> read_aloud_previous(Session& session, const json::Value&)
{
    ReadAloudController& reader = session_reader(session);
    reader.move_sentence(-1);
    return reader.status_json();
}

[[nodiscard]] Result<json::Value> read_aloud_stop(Session& session, const json::Value&)
{
    ReadAloudController& reader = session_reader(session);
    reader.stop_reading();
    return reader.status_json();
}

// A rate outside the range is clamped, not refused: 5 becomes 3. A sentence being spoken is
// interrupted and begun again at the new rate. A language with its own stored choice keeps that
// choice's rate.
[[nodiscard]] Result<json::Value> read_aloud_set_speed(Session& session, const json::Value& params)
{
    std::optional<float> rate;
    if (params.is_object()) {
        rate = finite_float(params.get("value"));
        if (!rate)
            rate = finite_float(params.get("rate"));
    }
    if (!rate)
        return tl::make_unexpected(CommandError::bad_params("`value` (number, 0.5…3) is required"));
    ReadAloudController& reader = session_reader(session);
    reader.set_rate(*rate);
    return reader.status_json();
}

[[nodiscard]] Result<json::Value> read_aloud_set_skip_citations(Session& session, const json::Value& params)
{
    ReadAloudController& reader = session_reader(session);
    const json::Value* value = params.get("value");
    const bool wanted = value && value->is_bool() ? value->boolean() : !reader.skip_citations;
    // Leaves early so that setting the same value again doesn't restart the current sentence.
    if (wanted == reader.skip_citations)
        return reader.status_json();
    reader.skip_citations = wanted;
    // Empty when the reader is stopped; then only the flag changes and the loaded list stays as it
    // was.
    if (const auto current = reader.current_sentence()) {
        const bool paused = reader.status() == ReadingStatus::Paused;
        std::vector<ReadingSentence> rebuilt =
            read_aloud_sentences(session.document, current->start, reader.limit, reader.skip_citations);
        // When nothing is left to read under the new setting, the old list stays loaded.
        if (!rebuilt.empty()) {
            reader.load_sentences(std::move(rebuilt));
            // Loading always sets the reader playing, so a paused one is toggled back; its status
            // had to be taken before the load.
            if (paused)
                reader.toggle_play_pause();
        }
    }
    return reader.status_json();
}

[[nodiscard]] Result<json::Value> read_aloud_status(Session& session, const json::Value&)
{
    return session_reader(session).status_json();
}

// Storing replaces a language's whole entry, so the handler starts from the stored choice and
// changes only the parts given.
[[nodiscard]] Result<json::Value> read_aloud_set_voice(Session& session, const json::Value& params)
{
    const json::Value* lang = params.get("lang");
    if (!lang || !lang->is_string() || !is_reading_language_tag(lang->str()))
        return tl::make_unexpected(CommandError::bad_params("`lang` (BCP 47) is required"));
    ReadAloudController& reader = session_reader(session);
    LanguageVoice choice;
    // A new entry copies the general rate and keeps it: made at 1.5, it stays at 1.5 when the
    // general speed later becomes 2.
    choice.rate = reader.rate();
    for (const auto& [key, stored] : reader.language_voices())
        if (base::equals_ignore_ascii_case(key, lang->str())) {
            choice = stored;
            break;
        }
    // A null voice goes back to the automatic choice for the language.
    if (const auto* voice = params.get("voice"); voice && voice->is_null()) {
        choice.voice.reset();
    } else if (voice && voice->is_string()) {
        // Refused here because set_language_voice would quietly drop an overlong id and fall back
        // to the automatic choice.
        if (voice->str().size() > kMaxVoiceIdBytes)
            return tl::make_unexpected(CommandError::bad_params("voice id too long"));
        choice.voice = std::string(voice->str());
    }
    if (const auto rate = finite_float(params.get("rate")))
        choice.rate = *rate;
    reader.set_language_voice(lang->str(), std::move(choice));
    return reader.status_json();
}

constexpr ParamSpec kFollowParams[] = {
    {.name = "value", .type = ParamType::Boolean, .required = true, .description = "the page follows the reading"}};

[[nodiscard]] Result<json::Value> read_aloud_set_follow(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kFollowParams)));
    ReadAloudController& reader = session_reader(session);
    // The dereference relies on `value` being declared required in kFollowParams.
    reader.follow_text = *params.boolean("value");
    return reader.status_json();
}

constexpr std::string_view kSpeech = "Review › Speech";

// These must match the texts compared in read_aloud_start; a new scope needs a branch there too.
constexpr std::string_view kScopes[] = {"selection", "caret", "document"};
// Shared by review.readAloud and readAloud.playPause, which hands its parameters on to
// read_aloud_start.
constexpr ParamSpec kStartParams[] = {
    {.name = "skipCitations", .type = ParamType::Boolean},
    {.name = "scope", .type = ParamType::String, .choices = kScopes, .description = "other texts are refused"},
};
constexpr ParamSpec kSpeedParams[] = {
    {.name = "value", .type = ParamType::Number, .description = "0.5-3, 1 is normal"},
    {.name = "rate", .type = ParamType::Number, .description = "the same as value, read when value is not given"},
};
constexpr ParamSpec kSkipCitationsParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};
// `voice` is declared Any because null and absent differ: null clears the stored voice, absent
// keeps it.
constexpr ParamSpec kVoiceParams[] = {
    {.name = "lang", .type = ParamType::String, .required = true, .description = "a BCP 47 language tag"},
    {.name = "voice", .type = ParamType::Any, .description = "a voice id of the system, or null for the automatic choice"},
    {.name = "rate", .type = ParamType::Number},
};

constexpr std::array kReadAloudCommands = {
    CommandSpec{"review.readAloud", "Read Aloud", kSpeech, "Mod+Alt+Space",
                R"({"skipCitations"?: bool, "scope"?: "selection"|"caret"|"document"})", always_available,
                read_aloud_start, false, {}, declare_params(kStartParams)},
    CommandSpec{"readAloud.playPause", "Play/Pause", kSpeech, "", R"({"skipCitations"?: bool, "scope"?: "selection"|"caret"|"document"} (when nothing is being read, as review.readAloud))",
                always_available, read_aloud_play_pause, false, {}, declare_params(kStartParams)},
    CommandSpec{"readAloud.next", "Next Sentence", kSpeech, "", "{}", always_available, read_aloud_next, false, {},
                kNoParams},
    CommandSpec{"readAloud.previous", "Previous Sentence", kSpeech, "", "{}", always_available, read_aloud_previous, false, {},
                kNoParams},
    CommandSpec{"readAloud.stop", "Stop Reading", kSpeech, "", "{}", always_available, read_aloud_stop, false, {},
                kNoParams},
    CommandSpec{"readAloud.speed", "Reading Speed", kSpeech, "", R"({"value": number (0.5…3, 1 = normal)})",
                always_available, read_aloud_set_speed, false, {}, declare_params(kSpeedParams)},
    CommandSpec{"readAloud.skipCitations", "Skip Citations and Bibliography", kSpeech, "", R"({"value"?: bool})",
                always_available, read_aloud_set_skip_citations, false, {}, declare_params(kSkipCitationsParams)},
    CommandSpec{"readAloud.status", "Read Aloud Status", kSpeech, "", "{}", always_available, read_aloud_status, false, {},
                kNoParams},
    CommandSpec{"readAloud.voice", "Read Aloud", kSpeech, "",
                R"({"lang": "BCP 47", "voice"?: "OS voice id"|null, "rate"?: number})", always_available,
                read_aloud_set_voice, false, {}, declare_params(kVoiceParams)},
    CommandSpec{"readAloud.follow", "Read Aloud", kSpeech, "", R"({"value": bool})", always_available,
                read_aloud_set_follow, false, {}, declare_params(kFollowParams)},
};

}

// The span points into a constant with static storage, so it stays valid for the whole run.
std::span<const CommandSpec> read_aloud_commands() { return kReadAloudCommands; }

}
