// The in-memory dictionaries: loading the system's Italian and Portuguese pairs, checking a word,
// and the Italian corrections the review offers for a misspelt one.

#include "proof/hunspell/affix_dictionary.h"
#include "proof/hunspell/dictionary_loading.h"
#include "proof/lang/affix_languages.h"
#include "proof/lang/affix_suggestions.h"
#include "proof/paragraph_spelling.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace calvera::proof;

// The search takes a list of locales; here it gets just one, so no other locale's files can stand
// in for it.
std::optional<hunspell::DictionaryFiles> files_of(const char* locale)
{
    return hunspell::find_hunspell_dictionary(std::vector<std::string>{locale});
}

// The dictionary is loaded on the first request for its locale and then kept until the program
// ends, so the benchmarks that look words up don't time the load. Null means that the files
// weren't found or didn't load. The cache owns the object and callers only borrow the pointer.
const hunspell::AffixDictionary* loaded(const char* locale)
{
    static std::map<std::string, std::unique_ptr<hunspell::AffixDictionary>> cache;
    // A new locale gets an empty slot here. When the load fails the slot stays empty, so the next
    // call for that locale tries again instead of remembering the failure.
    auto& slot = cache[locale];
    if (!slot) {
        const auto files = files_of(locale);
        if (!files)
            return nullptr;
        auto dict = hunspell::load_hunspell_dictionary(*files);
        if (!dict)
            return nullptr;
        slot = std::make_unique<hunspell::AffixDictionary>(std::move(*dict));
    }
    return slot.get();
}

// Each iteration times a full load from the files, which are located once before the loop so that
// the search for them isn't counted. The probe distance is worked out after the loop, on the copy
// that loaded() keeps, and adds nothing to the measured time.
void BM_LoadDictionary(benchmark::State& state, const char* locale)
{
    const auto files = files_of(locale);
    if (!files) {
        state.SkipWithError("dictionary not installed");
        return;
    }
    std::size_t stems = 0;
    for (auto _ : state) {
        auto dict = hunspell::load_hunspell_dictionary(*files);
        // A load that fails counts as zero stems and doesn't stop the run, so a "stems" counter of
        // 0 shows that the last load gave nothing.
        stems = dict ? dict->stem_count() : 0;
        benchmark::DoNotOptimize(stems);
    }
    state.counters["stems"] = static_cast<double>(stems);
    // How far a stem lies from its home slot: the cost of every exact lookup.
    if (const auto* dict = loaded(locale)) {
        const auto size = dict->stem_index.size();
        double total = 0;
        for (std::size_t slot = 0; slot < size; ++slot) {
            const auto number = dict->stem_index[slot];
            // Empty slots have no stem to measure; the mean below divides by the number of stems,
            // not by the size of the table.
            if (number == hunspell::kEmptyStemSlot)
                continue;
            const auto home = hunspell::stem_slot(hunspell::stem_hash(dict->stem(number)), size);
            // A stem whose probe ran past the end of the table sits in a slot below its home.
            // Adding size first keeps the unsigned subtraction from going under zero: with size
            // 10, home 8 and slot 1, (1 + 10 - 8) % 10 gives a distance of 3.
            total += static_cast<double>((slot + size - home) % size);
        }
        state.counters["mean_probe_distance"] = total / static_cast<double>(dict->stem_count());
    }
}
// The count is fixed at three loads; without it the library would choose the number of iterations
// itself.
BENCHMARK_CAPTURE(BM_LoadDictionary, it_IT, "it_IT")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadDictionary, pt_BR, "pt_BR")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItalianWordCheck(benchmark::State& state)
{
    const auto* dict = loaded("it_IT");
    if (dict == nullptr) {
        state.SkipWithError("dictionary not installed");
        return;
    }
    // Correct and misspelt words are mixed, so the time is an average over both outcomes, with the
    // accented "perché" beside the bare "perche".
    const std::vector<std::string> words = {"casa",       "parlavano", "perché", "perche",   "bellissimo",
                                            "università", "giornalle", "Roma",   "famiglie", "lavorro"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hunspell::word_known_any_case(*dict, words[i++ % words.size()], dict->forbidden_flags));
}
BENCHMARK(BM_ItalianWordCheck)->Unit(benchmark::kMicrosecond);

void BM_ItalianSuggestions(benchmark::State& state)
{
    const auto* dict = loaded("it_IT");
    if (dict == nullptr) {
        state.SkipWithError("dictionary not installed");
        return;
    }
    // These are all misspelt, since a correct word would not show what finding corrections costs.
    const std::vector<std::string> words = {"perche", "citta", "propio", "famigla", "scuolla", "efficente"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(italian_suggestions(*dict, words[i++ % words.size()], 5));
}
BENCHMARK(BM_ItalianSuggestions)->Unit(benchmark::kMillisecond);

// A keystroke's re-check of an Italian paragraph of about 80 words, answered in memory.
void BM_ItalianParagraphRecheck(benchmark::State& state)
{
    // This check must come before the wait below, which has no time limit of its own.
    if (italian_dictionary()->stem_count() == 0) {
        state.SkipWithError("dictionary not installed");
        return;
    }
    // Timing starts only once the loaded dictionary is at hand, so the loop doesn't measure a
    // paragraph answered without it.
    while (!loaded_italian_dictionary())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string text;
    const char* words[] = {"la",      "squadra", "ha",       "misurato", "il",     "livello", "del",    "fiume",
                           "durante", "la",      "primavera", "dell’anno", "scorso", "e",      "l'ha",   "confrontato",
                           "con",     "i",       "dati",     "degli",    "anni",   "precedenti", "perche", "citta"};
    // The 24 words go round three times and then 8 more follow, which makes 80. "perche" and
    // "citta" close the list, so each occurs three times. Both the curved and the straight
    // apostrophe are among the words.
    for (int i = 0; i < 80; ++i) {
        if (!text.empty())
            text += ' ';
        text += words[i % std::size(words)];
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(proof_paragraph_spelling(text, {}, "it-IT", {}));
}
BENCHMARK(BM_ItalianParagraphRecheck)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
