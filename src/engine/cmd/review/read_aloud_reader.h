#pragma once

// The document reader behind Read Aloud. A session's controller holds what is being read (the
// sentences, the position, playing or paused, the speaking rate and the voice chosen per
// language); a worker thread beside it speaks one sentence at a time through the external speech
// program, fed on standard input, and notices every change the controller makes through two
// counters, so no operation of the controller ever waits for speech.

#include "doc/document.h"
#include "engine/cmd/review/speech_words.h"
#include "json/value.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

struct ReadingSentence {
    std::string text;  // what is spoken and shown
    std::string lang;  // a BCP 47 tag
    doc::Pos start;
    doc::Pos end;
    // The paragraph's characters the text was made from, so a word the speech program is saying
    // can be found in the document; empty for a sentence made by hand, which is followed whole.
    std::vector<SourceChar> source;

    friend bool operator==(const ReadingSentence&, const ReadingSentence&) = default;
};

inline constexpr std::size_t kMaxVoiceIdBytes = 4096;
inline constexpr std::size_t kMaxLanguageVoices = 512;

struct LanguageVoice {
    std::optional<std::string> voice;  // none: a voice is picked for the language
    float rate = 1.0f;                 // within 0.5..3

    friend bool operator==(const LanguageVoice&, const LanguageVoice&) = default;
};

enum class ReadingStatus : std::uint8_t { Stopped, Playing, Paused };

// One voice of the speech program's voice list.
struct VoiceInfo {
    std::string id;        // the voice file, which the program takes after "-v"
    std::string name;      // shown to the user
    std::string language;  // with "-" as separator

    friend bool operator==(const VoiceInfo&, const VoiceInfo&) = default;
};

// The speech programs tried in turn, by name along PATH.
struct SpeechPrograms {
    std::vector<std::string> names{"espeak-ng", "espeak"};
};

// Shared by the controller and its worker; every member is guarded by `mutex`.
struct SpeechState {
    std::mutex mutex;
    std::condition_variable wake;

    std::vector<std::string> missing_languages;
    std::vector<ReadingSentence> sentences;
    std::optional<std::pair<doc::Pos, doc::Pos>> spoken_word;
    std::optional<std::string> error;
    std::size_t index = 0;
    std::map<std::string, LanguageVoice, std::less<>> voices;  // keys in byte order
    std::uint64_t change_count = 0;
    std::uint64_t position_generation = 0;
    float rate = 1.0f;
    bool backwards = false;
    bool worker_running = false;
    ReadingStatus status = ReadingStatus::Stopped;
    SpeechPrograms programs;
};

// One session's reader. Destroying it stops what it reads, so speech never outlives the session
// that started it.
class ReadAloudController {
public:
    ReadAloudController();
    ~ReadAloudController();
    ReadAloudController(const ReadAloudController&) = delete;
    ReadAloudController& operator=(const ReadAloudController&) = delete;

    std::optional<doc::Pos> limit;  // the end of the selection being read
    bool skip_citations = true;
    bool open = false;
    bool follow_text = true;
    // Handed to every worker: true speaks nothing and holds each sentence until the state changes.
    bool worker_flag = false;

    [[nodiscard]] const std::shared_ptr<SpeechState>& state() const { return m_state; }

    void load_sentences(std::vector<ReadingSentence> sentences);
    void toggle_play_pause();
    void move_sentence(std::int64_t n);
    void stop_reading();
    void set_rate(float value);
    void set_language_voice(std::string_view lang, LanguageVoice choice);

    [[nodiscard]] std::map<std::string, LanguageVoice, std::less<>> language_voices() const;
    [[nodiscard]] std::vector<std::string> missing_languages() const;
    [[nodiscard]] std::optional<std::string> last_error() const;
    [[nodiscard]] std::optional<ReadingSentence> current_sentence() const;
    [[nodiscard]] std::optional<std::pair<doc::Pos, doc::Pos>> follow_range() const;
    [[nodiscard]] ReadingStatus status() const;
    [[nodiscard]] std::size_t sentence_count() const;
    [[nodiscard]] float rate() const;
    [[nodiscard]] bool worker_running() const;
    [[nodiscard]] json::Value status_json() const;

private:
    void ensure_worker();

    std::shared_ptr<SpeechState> m_state;
};

// The rate in range: not finite gives 1, anything else is clamped to 0.5..3.
[[nodiscard]] float normal_reading_rate(float value);
[[nodiscard]] std::string_view reading_status_name(ReadingStatus status);
[[nodiscard]] json::Value reading_sentence_json(const ReadingSentence& sentence);
// A language tag the reader keeps: 1 to 64 bytes of ASCII letters, digits and "-".
[[nodiscard]] bool is_reading_language_tag(std::string_view tag);

// The voices and languages.
struct VoiceEntry {
    std::string file;
    std::string name;
    std::string language;
};
[[nodiscard]] std::optional<VoiceEntry> parse_voice_line(std::string_view line);
[[nodiscard]] std::vector<VoiceInfo> list_installed_voices(const SpeechPrograms& programs = {});
// The same, but none when no speech program could be started at all.
[[nodiscard]] std::optional<std::vector<VoiceInfo>> query_installed_voices(const SpeechPrograms& programs);
[[nodiscard]] std::string text_language(std::string_view given, std::string_view text,
                                        std::optional<std::string_view> fallback);
[[nodiscard]] std::vector<std::string> document_languages(const doc::Document& document, doc::StoryRef story);
[[nodiscard]] bool same_primary_language(std::string_view a, std::string_view b);
[[nodiscard]] std::optional<LanguageVoice> voice_choice_for_language(
    const std::map<std::string, LanguageVoice, std::less<>>& voices, std::string_view tag);
[[nodiscard]] std::optional<VoiceInfo> find_voice_for_language(const std::vector<VoiceInfo>& installed,
                                                               std::string_view tag,
                                                               std::optional<std::string_view> voice_id);
struct VoiceCoverage {
    std::vector<std::size_t> speakable;  // indices of the sentences that have a voice
    std::vector<std::string> missing;    // one tag per primary language without a voice
};
[[nodiscard]] VoiceCoverage voice_coverage(const std::vector<ReadingSentence>& sentences,
                                           const std::vector<VoiceInfo>& installed,
                                           const std::map<std::string, LanguageVoice, std::less<>>& voices);
void push_trimmed_span(const std::vector<char32_t>& chars, std::size_t start, std::size_t end,
                       std::vector<std::pair<std::size_t, std::size_t>>& spans);

// The sentences from `start` to the end of its story, or to `limit`; citations and bibliographies
// left out when `skip_citations` is set.
[[nodiscard]] std::vector<ReadingSentence> read_aloud_sentences(const doc::Document& document, const doc::Pos& start,
                                                                const std::optional<doc::Pos>& limit,
                                                                bool skip_citations);

}
