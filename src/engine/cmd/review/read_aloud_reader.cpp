#include "engine/cmd/review/read_aloud_reader.h"

#include "base/files.h"
#include "base/process.h"
#include "base/thread.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "engine/cmd/routines.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace calvera::engine {

namespace {

using Lock = std::unique_lock<std::mutex>;

// Under the lock: whatever the worker is saying is now out of date.
void wake(SpeechState& state)
{
    state.spoken_word.reset();
    ++state.change_count;
    state.wake.notify_all();
}

void speak_loop(const std::shared_ptr<SpeechState>& shared, bool hold_only);

void start_worker(const std::shared_ptr<SpeechState>& shared, bool worker_flag)
{
    SpeechState& state = *shared;
    Lock lock(state.mutex);
    if (state.status != ReadingStatus::Playing || state.worker_running)
        return;
    state.worker_running = true;
    // The thread keeps its own reference, so the state outlives a controller that is dropped
    // while a sentence is still being spoken.
    const bool started = base::spawn_thread("read-aloud", [shared, worker_flag] { speak_loop(shared, worker_flag); });
    if (!started) {
        state.worker_running = false;
        state.status = ReadingStatus::Stopped;
        state.error = fmt::format("couldn't start Read Aloud: {}", std::strerror(EAGAIN));
    }
}

enum class Outcome : std::uint8_t { Done, Interrupted, Failed };

struct Spoken {
    Outcome outcome = Outcome::Done;
    std::string error;
};

// Whether the controller changed anything since `seen`; takes the lock for the look only. While
// nothing changed, the word being said (when there is one) becomes the spoken word.
bool changed_since(SpeechState& state, std::uint64_t seen, const TimedWord* word)
{
    Lock lock(state.mutex);
    if (state.change_count != seen)
        return true;
    if (word)
        state.spoken_word = std::pair{word->start, word->end};
    return false;
}

// The speech program's last line of standard error, so a failure it explains is told apart from
// one it does not (a voice it cannot load, an audio device it cannot open). Bounded, because the
// program may write without end, and whitespace and control characters flattened, because the
// line ends up in a one-line error.
class ErrorTail {
public:
    static constexpr std::size_t kMaxLineBytes = 300;

    void feed(std::string_view bytes)
    {
        for (char c : bytes) {
            if (c == '\n') {
                end_line();
            } else if (m_current.size() < kMaxLineBytes) {
                m_current.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
            } else {
                m_cut = true;
            }
        }
    }

    // The last line that holds more than white space, valid UTF-8; empty when there is none.
    [[nodiscard]] std::string last_line()
    {
        end_line();
        return m_last;
    }

private:
    void end_line()
    {
        // A line cut at the bound may end inside a character: its last character goes whole.
        if (m_cut && static_cast<unsigned char>(m_current.back()) >= 0x80) {
            while (!m_current.empty() && (static_cast<unsigned char>(m_current.back()) & 0xC0) == 0x80)
                m_current.pop_back();
            if (!m_current.empty())
                m_current.pop_back();
        }
        const std::string line = base::utf8::decode_lossy(m_current);
        m_current.clear();
        m_cut = false;
        const std::string_view trimmed = base::trim_whitespace(line);
        if (!trimmed.empty())
            m_last = std::string(trimmed);
    }

    std::string m_current;
    std::string m_last;
    bool m_cut = false;
};

// Reads what the pipe holds now, without waiting for more; at most a pipe's worth per call, so a
// program that never stops writing cannot keep the reader from noticing a pause.
void drain(int fd, ErrorTail& tail)
{
    char buffer[4096];
    for (int reads = 0; reads < 16;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            tail.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            ++reads;
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

std::string exit_description(const base::process::ExitStatus& status)
{
    if (status.code)
        return fmt::format("exit status {}", *status.code);
    return fmt::format("signal {} ({})", status.signal.value_or(0), ::strsignal(status.signal.value_or(0)));
}

Spoken speak_sentence(SpeechState& state, const SpeechPrograms& programs, const ReadingSentence& sentence,
                      const std::string& voice, float rate, std::uint64_t seen)
{
    const std::string& text = sentence.text;
    const int speed = static_cast<int>(rate * 180.0f);
    base::process::Command command;
    command.lookup = base::process::Lookup::SearchPath;
    command.args = {"-s", std::to_string(speed), "-v", voice, "--stdin"};
    command.in = base::process::Stdio::pipe();
    command.err = base::process::Stdio::pipe();
    std::optional<base::process::Child> child;
    std::string last_error = std::strerror(ENOENT);
    for (const std::string& name : programs.names) {
        command.program = name;
        auto started = base::process::Child::spawn(command);
        if (started) {
            child = std::move(*started);
            break;
        }
        last_error = started.error().message();
    }
    if (!child)
        return {Outcome::Failed, fmt::format("Read Aloud couldn't start the speech program: {}", last_error)};
    const base::UniqueFd err(child->take_stderr());
    ::fcntl(err.get(), F_SETFL, ::fcntl(err.get(), F_GETFL) | O_NONBLOCK);
    ErrorTail tail;
    // The text goes whole through the pipe, never on a command line; a failed write only ends the
    // writing, and the program's own exit decides how the sentence went. The speech programs read
    // all their input before they say a word, so none fills its error pipe while this write waits.
    const int in = child->take_stdin();
    (void)base::write_all(in, std::string_view(text));
    ::close(in);
    // The program starts speaking as soon as it has its text, so the words are timed from here;
    // they are worked out while it starts, so a long sentence is not held back by them.
    const auto began = std::chrono::steady_clock::now();
    std::vector<TimedWord> words;
    if (!sentence.source.empty()) {
        if (auto marks = speech_word_marks(text, voice, speed))
            words = timed_words(text, sentence.source, sentence.start, *marks);
    }
    while (true) {
        auto polled = child->try_wait();
        if (!polled) {
            child->kill();
            return {Outcome::Failed, polled.error().message()};
        }
        // Drained on every poll, so a program that writes much never stalls on a full pipe; read
        // after the look at its end, so everything it wrote before it ended is in.
        drain(err.get(), tail);
        if (*polled) {
            if ((*polled)->success())
                return {Outcome::Done, {}};
            std::string error = fmt::format("Read Aloud speech program exited with {}", exit_description(**polled));
            if (const std::string line = tail.last_line(); !line.empty())
                error += fmt::format(": {}", line);
            return {Outcome::Failed, std::move(error)};
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
        if (changed_since(state, seen, word_at(words, static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed, 0))))) {
            child->kill();
            return {Outcome::Interrupted, {}};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// Moves the index onto a sentence that can be spoken: back when the last move went back, else
// forward; past the end when there is none.
void align_index(SpeechState& state, const std::vector<bool>& speakable)
{
    const std::size_t count = state.sentences.size();
    if (state.backwards) {
        std::size_t i = std::min(state.index, count == 0 ? 0 : count - 1);
        while (count != 0 && !speakable[i] && i > 0)
            --i;
        if (count != 0 && speakable[i]) {
            state.index = i;
        } else {
            std::size_t j = state.index;
            while (j < count && !speakable[j])
                ++j;
            state.index = j;
        }
    } else {
        std::size_t i = state.index;
        while (i < count && !speakable[i])
            ++i;
        state.index = i;
    }
    state.backwards = false;
    state.spoken_word.reset();
}

void end_worker(SpeechState& state)
{
    state.worker_running = false;
    state.wake.notify_all();
}

void speak_loop(const std::shared_ptr<SpeechState>& shared, bool hold_only)
{
    SpeechState& state = *shared;
    std::optional<std::uint64_t> planned;
    std::vector<bool> speakable;
    std::vector<VoiceInfo> installed;
    Lock lock(state.mutex);
    while (true) {
        state.wake.wait(lock, [&] { return state.status != ReadingStatus::Paused; });
        if (state.status == ReadingStatus::Stopped) {
            end_worker(state);
            return;
        }
        if (!hold_only && planned != state.change_count) {
            const std::uint64_t asked = state.change_count;
            const SpeechPrograms programs = state.programs;
            lock.unlock();
            std::optional<std::vector<VoiceInfo>> voices = query_installed_voices(programs);
            lock.lock();
            if (state.change_count != asked || state.status != ReadingStatus::Playing)
                continue;
            if (voices) {
                installed = std::move(*voices);
                const VoiceCoverage coverage = voice_coverage(state.sentences, installed, state.voices);
                speakable.assign(state.sentences.size(), false);
                for (std::size_t i : coverage.speakable)
                    speakable[i] = true;
                state.missing_languages = coverage.missing;
            } else {
                // No speech program starts: every sentence is tried, so the reading ends with the
                // error that says so rather than silently as if nothing had a voice.
                installed.clear();
                speakable.assign(state.sentences.size(), true);
            }
            planned = state.change_count;
        }
        if (hold_only)
            speakable.assign(state.sentences.size(), true);
        align_index(state, speakable);
        if (state.index >= state.sentences.size()) {
            state.status = ReadingStatus::Stopped;
            end_worker(state);
            return;
        }
        const ReadingSentence sentence = state.sentences[state.index];
        const auto chosen = voice_choice_for_language(state.voices, sentence.lang);
        const float rate = chosen ? chosen->rate : state.rate;
        const std::uint64_t seen_changes = state.change_count;
        const std::uint64_t seen_generation = state.position_generation;
        const SpeechPrograms programs = state.programs;
        Spoken spoken;
        if (hold_only) {
            state.wake.wait(lock, [&] { return state.change_count != seen_changes; });
            spoken.outcome = Outcome::Interrupted;
        } else {
            lock.unlock();
            std::optional<std::string_view> voice_id;
            if (chosen && chosen->voice)
                voice_id = *chosen->voice;
            const auto voice = find_voice_for_language(installed, sentence.lang, voice_id);
            // The voice goes by its id: the speech program refuses the display name its own list
            // shows ("English_(America)"), and would end every sentence with an error.
            spoken = speak_sentence(state, programs, sentence, voice ? voice->id : sentence.lang, rate, seen_changes);
            lock.lock();
        }
        if (state.change_count == seen_changes) {
            if (spoken.outcome == Outcome::Done) {
                state.spoken_word.reset();
                ++state.index;
                if (state.index >= state.sentences.size()) {
                    state.status = ReadingStatus::Stopped;
                    end_worker(state);
                    return;
                }
            } else if (spoken.outcome == Outcome::Failed) {
                state.status = ReadingStatus::Stopped;
                state.error = spoken.error;
                end_worker(state);
                return;
            }
        } else if (spoken.outcome == Outcome::Done && state.position_generation == seen_generation &&
                   state.status != ReadingStatus::Stopped) {
            // The sentence ended just as something else changed (the rate, a voice): it was heard
            // whole, so the reading goes on after it.
            ++state.index;
            state.spoken_word.reset();
        }
    }
}

}

float normal_reading_rate(float value)
{
    if (!std::isfinite(value))
        return 1.0f;
    return std::clamp(value, 0.5f, 3.0f);
}

std::string_view reading_status_name(ReadingStatus status)
{
    switch (status) {
    case ReadingStatus::Playing:
        return "playing";
    case ReadingStatus::Paused:
        return "paused";
    case ReadingStatus::Stopped:
        break;
    }
    return "stopped";
}

json::Value reading_sentence_json(const ReadingSentence& sentence)
{
    return json::Value::object({{"text", sentence.text},
                                {"lang", sentence.lang},
                                {"start", pos_value(sentence.start)},
                                {"end", pos_value(sentence.end)}});
}

bool is_reading_language_tag(std::string_view tag)
{
    if (tag.empty() || tag.size() > 64)
        return false;
    return std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

ReadAloudController::ReadAloudController() : m_state(std::make_shared<SpeechState>()) {}

ReadAloudController::~ReadAloudController()
{
    // Releasing the reader silences it: the worker sees the change within one poll and kills the
    // speech program.
    Lock lock(m_state->mutex);
    m_state->status = ReadingStatus::Stopped;
    ++m_state->change_count;
    m_state->wake.notify_all();
}

void ReadAloudController::ensure_worker() { start_worker(m_state, worker_flag); }

void ReadAloudController::load_sentences(std::vector<ReadingSentence> sentences)
{
    open = true;
    {
        Lock lock(m_state->mutex);
        SpeechState& s = *m_state;
        s.status = sentences.empty() ? ReadingStatus::Stopped : ReadingStatus::Playing;
        ++s.position_generation;
        s.sentences = std::move(sentences);
        s.index = 0;
        s.backwards = false;
        s.error.reset();
        s.missing_languages.clear();
        wake(s);
    }
    ensure_worker();
}

void ReadAloudController::toggle_play_pause()
{
    {
        Lock lock(m_state->mutex);
        SpeechState& s = *m_state;
        if (s.status == ReadingStatus::Playing) {
            s.status = ReadingStatus::Paused;
        } else if (!s.sentences.empty()) {
            if (s.index >= s.sentences.size()) {
                ++s.position_generation;
                s.index = 0;
                s.backwards = false;
            }
            s.status = ReadingStatus::Playing;
        } else {
            s.status = ReadingStatus::Stopped;
        }
        wake(s);
    }
    ensure_worker();
}

void ReadAloudController::move_sentence(std::int64_t n)
{
    {
        Lock lock(m_state->mutex);
        SpeechState& s = *m_state;
        ++s.position_generation;
        const std::size_t count = s.sentences.size();
        if (count == 0) {
            s.index = 0;
        } else {
            const auto base = static_cast<std::int64_t>(std::min(s.index, count));
            std::int64_t target = 0;
            if (__builtin_add_overflow(base, n, &target))
                target = n < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
            s.index = static_cast<std::size_t>(std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(count) - 1));
        }
        s.backwards = n < 0;
        if (s.status == ReadingStatus::Stopped && count != 0)
            s.status = ReadingStatus::Playing;
        wake(s);
    }
    ensure_worker();
}

void ReadAloudController::stop_reading()
{
    open = false;
    {
        Lock lock(m_state->mutex);
        m_state->status = ReadingStatus::Stopped;
        ++m_state->position_generation;
        wake(*m_state);
    }
    ensure_worker();
}

void ReadAloudController::set_rate(float value)
{
    const float rate = normal_reading_rate(value);
    bool playing = false;
    {
        Lock lock(m_state->mutex);
        playing = m_state->status == ReadingStatus::Playing;
    }
    {
        Lock lock(m_state->mutex);
        m_state->rate = rate;
        if (playing)
            wake(*m_state);
    }
    if (playing)
        ensure_worker();
}

void ReadAloudController::set_language_voice(std::string_view lang, LanguageVoice choice)
{
    if (!is_reading_language_tag(lang))
        return;
    {
        Lock lock(m_state->mutex);
        if (m_state->voices.size() >= kMaxLanguageVoices) {
            const bool known = std::any_of(m_state->voices.begin(), m_state->voices.end(), [&](const auto& entry) {
                return base::equals_ignore_ascii_case(entry.first, lang);
            });
            if (!known)
                return;
        }
    }
    if (choice.voice && choice.voice->size() > kMaxVoiceIdBytes)
        choice.voice.reset();
    choice.rate = normal_reading_rate(choice.rate);
    {
        Lock lock(m_state->mutex);
        auto& voices = m_state->voices;
        for (auto it = voices.begin(); it != voices.end();)
            it = base::equals_ignore_ascii_case(it->first, lang) ? voices.erase(it) : std::next(it);
        voices.insert_or_assign(std::string(lang), std::move(choice));
        wake(*m_state);
    }
    ensure_worker();
}

std::map<std::string, LanguageVoice, std::less<>> ReadAloudController::language_voices() const
{
    Lock lock(m_state->mutex);
    return m_state->voices;
}

std::vector<std::string> ReadAloudController::missing_languages() const
{
    Lock lock(m_state->mutex);
    return m_state->missing_languages;
}

std::optional<std::string> ReadAloudController::last_error() const
{
    Lock lock(m_state->mutex);
    return m_state->error;
}

std::optional<ReadingSentence> ReadAloudController::current_sentence() const
{
    Lock lock(m_state->mutex);
    if (m_state->status == ReadingStatus::Stopped || m_state->index >= m_state->sentences.size())
        return std::nullopt;
    return m_state->sentences[m_state->index];
}

std::optional<std::pair<doc::Pos, doc::Pos>> ReadAloudController::follow_range() const
{
    Lock lock(m_state->mutex);
    if (m_state->status == ReadingStatus::Stopped)
        return std::nullopt;
    if (m_state->spoken_word)
        return m_state->spoken_word;
    if (m_state->index < m_state->sentences.size()) {
        const ReadingSentence& sentence = m_state->sentences[m_state->index];
        return std::pair{sentence.start, sentence.end};
    }
    return std::nullopt;
}

ReadingStatus ReadAloudController::status() const
{
    Lock lock(m_state->mutex);
    return m_state->status;
}

std::size_t ReadAloudController::sentence_count() const
{
    Lock lock(m_state->mutex);
    return m_state->sentences.size();
}

float ReadAloudController::rate() const
{
    Lock lock(m_state->mutex);
    return m_state->rate;
}

bool ReadAloudController::worker_running() const
{
    Lock lock(m_state->mutex);
    return m_state->worker_running;
}

json::Value ReadAloudController::status_json() const
{
    Lock lock(m_state->mutex);
    const SpeechState& s = *m_state;
    std::vector<json::Member> members;
    for (const auto& [tag, choice] : s.voices) {
        members.push_back({tag, json::Value::object({{"voice", choice.voice ? json::Value(*choice.voice) : json::Value()},
                                                     {"rate", static_cast<double>(choice.rate)}})});
    }
    json::Array missing;
    for (const std::string& tag : s.missing_languages)
        missing.emplace_back(tag);
    json::Value current;
    if (s.status != ReadingStatus::Stopped && s.index < s.sentences.size())
        current = reading_sentence_json(s.sentences[s.index]);
    return json::Value::object({
        {"state", reading_status_name(s.status)},
        {"open", open},
        {"index", s.index},
        {"count", s.sentences.size()},
        {"rate", std::isfinite(s.rate) ? json::Value(static_cast<double>(s.rate)) : json::Value()},
        {"skipCitations", skip_citations},
        {"followText", follow_text},
        {"languages", json::Value(json::Object::from_unsorted(std::move(members)))},
        {"missingLanguages", json::Value(std::move(missing))},
        {"current", std::move(current)},
        {"error", s.error ? json::Value(*s.error) : json::Value()},
        {"word", s.status != ReadingStatus::Stopped && s.spoken_word
                     ? json::Value::object({{"start", pos_value(s.spoken_word->first)},
                                            {"end", pos_value(s.spoken_word->second)}})
                     : json::Value()},
    });
}

}
