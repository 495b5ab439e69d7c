/*
 * Maps a language tag or locale name to one of a fixed table of languages and hands out one shared
 * spelling engine for each. hunspell_language_for finds the table row, and hunspell_engine_for
 * uses its position as the index of a slot that is filled on first use. The engines created here
 * use plain_word_filter to decide which words reach the child process.
 */
#include "proof/hunspell/hunspell_languages.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace calvera::proof::hunspell {

namespace {

using namespace std::string_view_literals;

constexpr std::array kEnglish = {"en_US"sv, "en"sv, "en-US"sv};
constexpr std::array kArabic = {"ar"sv, "ar_SA"sv};
constexpr std::array kFrench = {"fr_FR"sv, "fr"sv};
constexpr std::array kGerman = {"de_DE"sv, "de"sv};
constexpr std::array kSpanish = {"es_ES"sv, "es"sv};
constexpr std::array kItalian = {"it_IT"sv, "it"sv};
constexpr std::array kPolish = {"pl_PL"sv, "pl"sv};
constexpr std::array kRussian = {"ru_RU"sv, "ru"sv};
constexpr std::array kCzech = {"cs_CZ"sv, "cs"sv};
constexpr std::array kCroatian = {"hr_HR"sv, "hr"sv};
constexpr std::array kPortugal = {"pt_PT"sv};
constexpr std::array kBrazil = {"pt_BR"sv};
constexpr std::array kTurkish = {"tr_TR"sv, "tr"sv};
constexpr std::array kBulgarian = {"bg_BG"sv, "bg"sv};

// "pt" alone means Portugal's spelling, the first of the two.
const std::array<HunspellLanguage, 14> kLanguages = {{
    {"en", kEnglish, EngineKind::English},
    {"ar", kArabic, EngineKind::Arabic},
    {"fr", kFrench, EngineKind::PackLanguage},
    {"de", kGerman, EngineKind::PackLanguage},
    {"es", kSpanish, EngineKind::PackLanguage},
    {"it", kItalian, EngineKind::PackLanguage},
    {"pl", kPolish, EngineKind::PackLanguage},
    {"ru", kRussian, EngineKind::PackLanguage},
    {"cs", kCzech, EngineKind::PackLanguage},
    {"hr", kCroatian, EngineKind::PackLanguage},
    {"pt-PT", kPortugal, EngineKind::PackLanguage},
    {"pt-BR", kBrazil, EngineKind::PackLanguage},
    {"tr", kTurkish, EngineKind::PackLanguage},
    {"bg", kBulgarian, EngineKind::PackLanguage},
}};

// Slot i belongs to kLanguages[i] and stays null until that language is first asked for. The mutex
// covers the test and the filling, so two threads can't create two engines for one language.
struct Engines {
    std::mutex mutex;
    std::array<std::shared_ptr<HunspellEngine>, kLanguages.size()> engines;
};

Engines& engines()
{
    static Engines instance;
    return instance;
}

}

const HunspellLanguage* hunspell_language_for(std::string_view raw_tag)
{
    // Locale names ("pt_BR") reach here as well as language tags.
    std::string tag(raw_tag);
    std::replace(tag.begin(), tag.end(), '_', '-');
    // The whole tag is tried first, so "pt_BR", now "pt-BR", finds Brazil before the primary
    // subtag is looked at.
    for (const HunspellLanguage& l : kLanguages) {
        if (base::equals_ignore_ascii_case(l.code, tag))
            return &l;
    }
    const std::string_view primary = std::string_view(tag).substr(0, tag.find('-'));
    // Neither Portuguese code equals the bare "pt", so "pt" or "pt-AO" is sent to row 10, which
    // must stay pt-PT if the table changes.
    if (base::equals_ignore_ascii_case(primary, "pt"))
        return &kLanguages[10];
    // Falls back to the language without its region: "en-GB" ends at "en".
    for (const HunspellLanguage& l : kLanguages) {
        if (base::equals_ignore_ascii_case(l.code, primary))
            return &l;
    }
    return nullptr;
}

std::shared_ptr<HunspellEngine> hunspell_engine_for(std::string_view tag)
{
    const HunspellLanguage* language = hunspell_language_for(tag);
    if (!language)
        return nullptr;
    Engines& e = engines();
    std::lock_guard lock(e.mutex);
    auto& slot = e.engines[static_cast<std::size_t>(language - kLanguages.data())];
    if (!slot) {
        HunspellEngineConfig config;
        config.language = std::string(language->code);
        for (std::string_view locale : language->locales)
            config.locale_names.emplace_back(locale);
        if (language->kind == EngineKind::English)
            config.companion_dictionaries = {"en-GB", "en_GB"};
        config.word_filter = plain_word_filter;
        config.kind = language->kind;
        // With a full registry this stores null, so the caller gets null and the next call tries
        // again.
        slot = new_hunspell_engine(std::move(config));
    }
    return slot;
}

// Accepts a word with at least one letter and no control, whitespace or replacement character.
// "mp3" and "don't" pass; "123" and the empty string don't.
bool plain_word_filter(std::string_view word)
{
    bool letter = false;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = base::utf8::decode(word, i);
        const char32_t c = d.scalar;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || base::is_unicode_whitespace(c) || c == 0xFFFD)
            return false;
        // Letters of every script lie above the ASCII punctuation; in ASCII only a-z and A-Z count.
        if (c >= 0xC0 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            letter = true;
        // A decoded length of zero still advances by one byte, or the loop would never end.
        i += d.length == 0 ? 1 : d.length;
    }
    return letter;
}

}
