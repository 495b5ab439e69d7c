#include "engine/cmd/review/speech_words.h"

#include "base/utf8.h"

#if __has_include(<espeak-ng/speak_lib.h>)
#include <espeak-ng/speak_lib.h>
#define CALVERA_HAVE_ESPEAK_HEADER 1
#endif

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace calvera::engine {

namespace {

// A sentence of the reader is cut at about 600 characters; anything much longer is not one of
// ours, and its events would only grow the list.
constexpr std::size_t kMaxMarkedTextBytes = 64 * 1024;
constexpr std::size_t kMaxWordMarks = 4096;

#ifdef CALVERA_HAVE_ESPEAK_HEADER

// The synthesiser's library is opened at run time, not linked: it brings the sound servers'
// client libraries with it, which the command-line program must not load unless it reads aloud.
// The speech itself still comes from the speech program; the library only times the words, with
// the same voice and speed, and plays nothing.
struct Synthesiser {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) set_callback = nullptr;
    decltype(&espeak_SetVoiceByName) set_voice = nullptr;
    decltype(&espeak_SetParameter) set_parameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    bool ready = false;
};

struct Collected {
    std::vector<SpokenWordMark> marks;
};

int collect_events(short*, int, espeak_EVENT* events)
{
    for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD || !event->user_data)
            continue;
        auto& collected = *static_cast<Collected*>(event->user_data);
        // Positions count characters from 1.
        if (event->text_position < 1 || event->length < 0 || event->audio_position < 0 ||
            collected.marks.size() >= kMaxWordMarks)
            continue;
        collected.marks.push_back({static_cast<std::size_t>(event->text_position - 1),
                                   static_cast<std::size_t>(event->length),
                                   static_cast<std::uint32_t>(event->audio_position)});
    }
    return 0;
}

// The library keeps one voice and one set of parameters for the whole process.
std::mutex& synthesiser_mutex()
{
    static std::mutex mutex;
    return mutex;
}

Synthesiser& synthesiser()
{
    static Synthesiser s = [] {
        Synthesiser loaded;
        void* library = ::dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return loaded;
        loaded.initialize = reinterpret_cast<decltype(&espeak_Initialize)>(::dlsym(library, "espeak_Initialize"));
        loaded.set_callback =
            reinterpret_cast<decltype(&espeak_SetSynthCallback)>(::dlsym(library, "espeak_SetSynthCallback"));
        loaded.set_voice = reinterpret_cast<decltype(&espeak_SetVoiceByName)>(::dlsym(library, "espeak_SetVoiceByName"));
        loaded.set_parameter = reinterpret_cast<decltype(&espeak_SetParameter)>(::dlsym(library, "espeak_SetParameter"));
        loaded.synth = reinterpret_cast<decltype(&espeak_Synth)>(::dlsym(library, "espeak_Synth"));
        if (!loaded.initialize || !loaded.set_callback || !loaded.set_voice || !loaded.set_parameter || !loaded.synth)
            return loaded;
        // Synchronous output hands every block of samples and its events to the callback and plays
        // nothing; without the flag a missing data folder would end the whole process.
        if (loaded.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0)
            return loaded;
        loaded.set_callback(collect_events);
        loaded.ready = true;
        return loaded;
    }();
    return s;
}

#endif

}

std::optional<std::vector<SpokenWordMark>> speech_word_marks(std::string_view text, std::string_view voice, int speed)
{
#ifdef CALVERA_HAVE_ESPEAK_HEADER
    if (text.empty() || text.size() > kMaxMarkedTextBytes || voice.empty() || voice.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::lock_guard lock(synthesiser_mutex());
    Synthesiser& s = synthesiser();
    if (!s.ready)
        return std::nullopt;
    // A voice the library does not know would time the words with whatever voice it had before.
    if (s.set_voice(std::string(voice).c_str()) != EE_OK)
        return std::nullopt;
    if (s.set_parameter(espeakRATE, speed, 0) != EE_OK)
        return std::nullopt;
    const std::string terminated(text);
    Collected collected;
    if (s.synth(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                &collected) != EE_OK)
        return std::nullopt;
    return std::move(collected.marks);
#else
    (void)text;
    (void)voice;
    (void)speed;
    return std::nullopt;
#endif
}

std::optional<SourceChar> next_matching_char(std::size_t& cursor, std::span<const SourceChar> chars, char32_t wanted)
{
    while (cursor < chars.size()) {
        const SourceChar& here = chars[cursor++];
        if (wanted == U' ' ? base::is_unicode_whitespace(here.c) : here.c == wanted)
            return here;
    }
    return std::nullopt;
}

std::vector<TimedWord> timed_words(std::string_view spoken, std::span<const SourceChar> source, const doc::Pos& at,
                                   std::span<const SpokenWordMark> marks)
{
    // Each spoken character is found in turn among the source characters: the spoken text is the
    // source with a few pieces dropped (empty brackets, doubled blanks), never with new ones.
    std::vector<std::optional<SourceChar>> found;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < spoken.size();) {
        const auto decoded = base::utf8::decode(spoken, i);
        i += decoded.length;
        found.push_back(next_matching_char(cursor, source, decoded.scalar));
    }
    std::vector<TimedWord> words;
    for (const SpokenWordMark& mark : marks) {
        const std::size_t first = std::min(mark.start, found.size());
        const std::size_t last = std::min(mark.start + std::max<std::size_t>(mark.length, 1), found.size());
        std::optional<std::uint64_t> from;
        std::optional<std::uint64_t> to;
        for (std::size_t k = first; k < last; ++k) {
            if (!found[k])
                continue;
            if (!from)
                from = found[k]->from;
            to = found[k]->to();
        }
        if (!from || *to < *from)
            continue;
        words.push_back({mark.ms, doc::Pos{at.story, at.path, *from}, doc::Pos{at.story, at.path, *to}});
    }
    // Events come in time order; a list that is not would make the word at a time ambiguous.
    std::stable_sort(words.begin(), words.end(), [](const TimedWord& a, const TimedWord& b) { return a.ms < b.ms; });
    return words;
}

const TimedWord* word_at(std::span<const TimedWord> words, std::uint64_t elapsed_ms)
{
    const auto after = std::upper_bound(words.begin(), words.end(), elapsed_ms,
                                        [](std::uint64_t ms, const TimedWord& word) { return ms < word.ms; });
    if (after == words.begin())
        return nullptr;
    return &*std::prev(after);
}

}
