#include "proof/paragraph_spelling.h"

#include "base/arabic_letters.h"
#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/hunspell/arabic_readings_worker.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/lang/affix_languages.h"
#include "proof/lang/affix_suggestions.h"
#include "proof/lang/english_words.h"
#include "proof/lang/russian_spelling.h"
#include "proof/lang/russian_supplement.h"
#include "proof/lang/turkish_dictionary.h"
#include "proof/optional_languages.h"
#include "proof/paragraph_proofing.h"
#include "proof/personal_dictionary.h"
#include "proof/script_language.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace calvera::proof {

namespace {

bool is_word_char(char32_t c)
{
    return is_letter(c) || is_number_char(c) || c == '\'' || c == 0x2019 || c == 0x0640 || (c >= 0x0610 && c <= 0x061A)
           || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool is_trimmed_edge(char32_t c) { return c == '\'' || c == '-' || c == 0x2019; }

struct Char {
    char32_t c;
    std::size_t at;
    std::size_t length;
};

std::vector<Char> chars_of(std::string_view text)
{
    std::vector<Char> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        out.push_back({d.scalar, i, d.length});
        i += d.length;
    }
    return out;
}

bool is_white_space(char32_t c) { return base::is_unicode_whitespace(c); }

}

std::vector<WordSpan> split_words(std::string_view text)
{
    std::vector<WordSpan> spans;
    std::optional<std::size_t> open;
    auto close = [&](std::size_t end) {
        if (!open)
            return;
        std::size_t s = *open;
        std::size_t e = end;
        // Quotes, apostrophes and hyphens at the edges belong to the sentence, not the word.
        while (s < e) {
            const auto d = base::utf8::decode(text, s);
            if (!is_trimmed_edge(d.scalar))
                break;
            s += d.length;
        }
        while (e > s) {
            const std::size_t p = base::utf8::prev_boundary(text, e);
            if (!is_trimmed_edge(base::utf8::decode(text, p).scalar))
                break;
            e = p;
        }
        if (s < e)
            spans.push_back({s, e});
        open.reset();
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (is_word_char(d.scalar) || d.scalar == '-') {
            if (!open)
                open = i;
        } else {
            close(i);
        }
        i += d.length;
    }
    close(text.size());
    return spans;
}

bool should_skip_word(std::string_view word, const SpellingOptions& options)
{
    auto chars = chars_of(word);
    auto alnum = [](char32_t c) { return is_letter(c) || is_number_char(c); };
    std::size_t b = 0, e = chars.size();
    while (b < e && !alnum(chars[b].c) && chars[b].c != '\'')
        ++b;
    while (e > b && !alnum(chars[e - 1].c) && chars[e - 1].c != '\'')
        --e;
    while (b < e && chars[b].c == '\'')
        ++b;
    while (e > b && chars[e - 1].c == '\'')
        --e;
    if (e - b < 2)
        return true;
    bool letter = false, digit = false, upper = false, lower = false;
    for (std::size_t i = b; i < e; ++i) {
        const char32_t c = chars[i].c;
        letter = letter || is_letter(c);
        digit = digit || (c >= '0' && c <= '9');
        upper = upper || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c)));
        lower = lower || (c >= 'a' && c <= 'z') || (c >= 0xAA && u_isULowercase(static_cast<UChar32>(c)));
    }
    if (!letter)
        return true;
    if (options.ignore_numbers && digit)
        return true;
    return options.ignore_uppercase && upper && !lower;
}

bool in_internet_token(std::string_view text, WordSpan span)
{
    std::size_t s = span.start;
    while (s > 0) {
        const std::size_t p = base::utf8::prev_boundary(text, s);
        if (is_white_space(base::utf8::decode(text, p).scalar))
            break;
        s = p;
    }
    std::size_t e = span.end;
    while (e < text.size()) {
        const auto d = base::utf8::decode(text, e);
        if (is_white_space(d.scalar))
            break;
        e += d.length;
    }
    const std::string_view token = text.substr(s, e - s);
    return token.contains("://") || token.contains('@') || (token.size() > 3 && token.starts_with("www."));
}

std::string_view spelling_message(std::string_view lang)
{
    const std::string_view primary = lang.substr(0, lang.find_first_of("-_"));
    struct Message {
        std::string_view lang;
        std::string_view text;
    };
    static constexpr Message kMessages[] = {
        {"pl", "Możliwy błąd pisowni"},
        {"pt", "Possível erro de ortografia"},
        {"it", "Possibile errore di ortografia"},
        {"hr", "Moguća pravopisna pogreška"},
        {"tr", "Olası yazım hatası"},
        {"ru", "Возможна орфографическая ошибка"},
        {"cs", "Možná pravopisná chyba"},
        {"ar", "خطأ إملائي محتمل"},
    };
    for (const Message& m : kMessages) {
        if (m.lang == primary)
            return m.text;
    }
    return "Possible spelling mistake";
}

ParagraphSpelling proof_paragraph_spelling(std::string_view text, std::vector<LanguageRun> runs,
                                           std::string_view default_lang, const SpellingOptions& options)
{
    ParagraphSpelling out;
    if (text.size() > kMaxProofedParagraphBytes || base::trim_whitespace(text).empty())
        return out;
    std::erase_if(runs, [](const LanguageRun& r) { return r.start >= r.end; });
    std::stable_sort(runs.begin(), runs.end(), [](const LanguageRun& a, const LanguageRun& b) { return a.start < b.start; });
    auto run_at = [&](std::uint64_t at) -> const LanguageRun* {
        auto it = std::upper_bound(runs.begin(), runs.end(), at, [](std::uint64_t p, const LanguageRun& r) { return p < r.end; });
        return it != runs.end() && it->start <= at ? &*it : nullptr;
    };
    bool arabic_queued = false;                    // the paragraph went to the readings worker
    for (const WordSpan& span : split_words(text)) {
        const std::string_view word = text.substr(span.start, span.end - span.start);
        if (should_skip_word(word, options) || (options.ignore_internet && in_internet_token(text, span)))
            continue;
        const LanguageRun* run = run_at(span.start);
        if (run && run->skip)
            continue;
        std::string lang(run && !run->lang.empty() ? std::string_view(run->lang) : default_lang);
        if (automatic_language_detection() && !lang.empty())
            lang = guess_arabic_script_language(word, lang);
        // Italian, Polish, Czech and Croatian answer from their dictionary in memory once it is
        // loaded, which knows elided and apostrophe forms the process splits apart and answers at
        // once; until then, or without a usable dictionary (the in-memory reader refuses one whose
        // affix file compounds), the process answers.
        // Russian too: in memory it also knows words behind prefixes, compounds and е written for ё.
        if (const auto code = proof_language_of(lang);
            code == "it" || code == "pl" || code == "cs" || code == "hr" || code == "ru") {
            const auto dict = code == "it"   ? loaded_italian_dictionary()
                              : code == "pl" ? loaded_polish_dictionary()
                              : code == "cs" ? loaded_czech_dictionary()
                              : code == "ru" ? loaded_russian_dictionary()
                                             : loaded_croatian_dictionary();
            if (dict && dict->stem_count() > 0) {
                const bool right = code == "it"   ? italian_word_ok(*dict, word)
                                   : code == "pl" ? polish_word_ok(*dict, word)
                                   : code == "cs" ? czech_word_ok(*dict, word)
                                   : code == "ru" ? russian_word_ok(*dict, word)
                                                  : croatian_word_ok(*dict, word);
                if (!right)
                    out.findings.push_back({span.start, span.end, std::string(spelling_message(code)), code,
                                            FindingKind::Spelling});
                continue;
            }
        }
        // Turkish likewise: its dictionary has one suffix per stem and no compounds, so the form
        // in memory knows every word the process knows.
        if (proof_language_of(lang) == "tr") {
            if (const auto dict = loaded_turkish_dictionary(); dict && !dict->stems.empty()) {
                if (!turkish_word_ok(*dict, word))
                    out.findings.push_back({span.start, span.end, std::string(spelling_message("tr")), "tr",
                                            FindingKind::Spelling});
                continue;
            }
        }
        auto engine = hunspell::hunspell_engine_for(lang);
        if (!engine)
            engine = optional_languages().engine_for_tag(lang);
        if (!engine)
            continue;
        // English: the program decides what it has answered, the built-in layer the rest, so that
        // English is checked from the first pass and while the program is missing. Marks made by
        // the built-in layer while an answer is on its way are not final: the pass runs again.
        if (hunspell::hunspell_engine_config(*engine).language == "en") {
            bool awaiting = false;
            if (!english_word_ok(word, options, &awaiting))
                out.findings.push_back({span.start, span.end, std::string(spelling_message("en")), "en",
                                        FindingKind::Spelling});
            if (awaiting && !out.pending) {
                out.pending = true;
                out.pending_lang = "en";
            }
            continue;
        }
        // Words newer than the dictionary the system ships are known to the program's own list.
        const bool russian = hunspell::hunspell_engine_config(*engine).language == "ru";
        // Arabic words are decided by the readings worker, which also knows words with attested
        // readings that Hunspell rejects; without it they go to the Hunspell engine as other words do.
        hunspell::ArabicReadingsWorker* readings = nullptr;
        if (hunspell::hunspell_engine_config(*engine).language == "ar" && !hunspell::arabic_readings_worker().unavailable())
            readings = &hunspell::arabic_readings_worker();
        // A hyphenated compound is right when each of its pieces is.
        bool wrong = false;
        std::size_t piece_start = 0;
        while (piece_start <= word.size()) {
            const std::size_t hyphen = word.find('-', piece_start);
            const std::string_view piece = word.substr(piece_start, hyphen == std::string_view::npos ? std::string_view::npos : hyphen - piece_start);
            if (readings && !piece.empty() && !should_skip_word(piece, options) && base::has_arabic_letter(piece)) {
                // The worker never checks personal words, so no verdict would come for them.
                const bool personal = user_dictionary_contains(base::unicode_lower(piece));
                if (!personal && !readings->verdict_known(piece)) {
                    // The newest paragraph goes first; the worker's answer marks it again.
                    if (!arabic_queued)
                        (void)readings->set_pending_text(text);
                    arabic_queued = true;
                    if (!out.pending) {
                        out.pending = true;
                        out.pending_lang = "ar";
                    }
                } else if (!personal) {
                    wrong = wrong || readings->combined_word_verdict(piece) == hunspell::kTesterMisspelled;
                }
            } else if (!piece.empty() && !should_skip_word(piece, options)) {
                const auto verdict = hunspell::hunspell_check_word(*engine, piece);
                wrong = wrong || (verdict == hunspell::Verdict::Misspelled && !(russian && russian_supplement_knows(piece)));
                if (verdict == hunspell::Verdict::NotKnown && !out.pending) {
                    out.pending = true;
                    out.pending_lang = hunspell::hunspell_engine_config(*engine).language;
                }
            }
            if (hyphen == std::string_view::npos)
                break;
            piece_start = hyphen + 1;
        }
        if (wrong) {
            const std::string code(hunspell::hunspell_engine_config(*engine).language);
            out.findings.push_back({span.start, span.end, std::string(spelling_message(code)), code, FindingKind::Spelling});
        }
    }
    return out;
}

namespace {

// Languages whose corrections come from the dictionary in memory, at once and ranked for the
// language, where the process would have nothing to offer until its answer arrives.
enum class MemoryLanguage { None, Italian, PortugueseBrazil, Russian, Croatian, Polish, Czech };

MemoryLanguage memory_language(std::string_view tag)
{
    const auto code = proof_language_of(tag);
    if (code == "it")
        return MemoryLanguage::Italian;
    if (code == "ru")
        return MemoryLanguage::Russian;
    if (code == "hr")
        return MemoryLanguage::Croatian;
    if (code == "pl")
        return MemoryLanguage::Polish;
    if (code == "cs")
        return MemoryLanguage::Czech;
    // The in-memory Portuguese dictionary is Brazil's; European Portuguese spells differently.
    if (code == "pt" && tag.size() >= 5 && (tag[2] == '-' || tag[2] == '_')
        && base::equals_ignore_ascii_case(tag.substr(3, 2), "BR"))
        return MemoryLanguage::PortugueseBrazil;
    return MemoryLanguage::None;
}

// Null while the language's dictionary is still loading in the background: asking for
// suggestions never waits for a load, the process answers meanwhile.
SharedAffixDictionary memory_dictionary(MemoryLanguage language)
{
    switch (language) {
    case MemoryLanguage::Italian:
        return loaded_italian_dictionary();
    case MemoryLanguage::PortugueseBrazil:
        return loaded_portuguese_dictionary();
    case MemoryLanguage::Russian:
        return loaded_russian_dictionary();
    case MemoryLanguage::Croatian:
        return loaded_croatian_dictionary();
    case MemoryLanguage::Polish:
        return loaded_polish_dictionary();
    case MemoryLanguage::Czech:
        return loaded_czech_dictionary();
    case MemoryLanguage::None:
        break;
    }
    return nullptr;
}

std::vector<std::string> memory_suggestions(MemoryLanguage language, const hunspell::AffixDictionary& dict,
                                            std::string_view word, std::size_t limit)
{
    switch (language) {
    case MemoryLanguage::Italian:
        return italian_suggestions(dict, word, limit);
    case MemoryLanguage::PortugueseBrazil:
        return suggest_portuguese(dict, word, limit);
    case MemoryLanguage::Russian:
        return suggest_russian(dict, word, limit);
    case MemoryLanguage::Croatian:
        return suggest_croatian(dict, word, limit);
    case MemoryLanguage::Polish:
        return suggest_polish(dict, word, limit);
    case MemoryLanguage::Czech:
        return suggest_czech(dict, word, limit);
    case MemoryLanguage::None:
        break;
    }
    return {};
}

// A review that lists every issue asks again for the same words, and each answer costs tens of
// milliseconds: answers are kept, a bounded number of them, for the dictionary they came from.
std::vector<std::string> cached_memory_suggestions(MemoryLanguage language, std::string_view word, std::size_t limit)
{
    constexpr std::size_t kMaxCachedWords = 2048;
    struct Answer {
        // Weak, so that a dropped dictionary is freed; the control block it keeps is never reused.
        std::weak_ptr<const hunspell::AffixDictionary> dict;
        std::vector<std::string> list;
    };
    static std::mutex lock;
    static std::unordered_map<std::string, Answer> answers;
    const auto dict = memory_dictionary(language);
    if (!dict)
        return {};
    std::string key = std::to_string(static_cast<int>(language)) + ' ' + std::to_string(limit) + ' ' + std::string(word);
    {
        std::lock_guard guard(lock);
        // Only while the dictionary it came from is still the language's.
        if (const auto it = answers.find(key);
            it != answers.end() && !it->second.dict.owner_before(dict) && !dict.owner_before(it->second.dict))
            return it->second.list;
    }
    auto list = memory_suggestions(language, *dict, word, limit);
    std::lock_guard guard(lock);
    if (answers.size() >= kMaxCachedWords)
        answers.clear();
    answers.insert_or_assign(std::move(key), Answer{dict, list});
    return list;
}

}

std::vector<std::string> suggestions_for_word(std::string_view word, std::string_view tag, std::size_t limit)
{
    // The word was marked in the language detection chose for it, so its corrections come from there.
    const std::string lang = automatic_language_detection() && !tag.empty() ? guess_arabic_script_language(word, tag)
                                                                            : std::string(tag);
    // Italian corrections come at once from the dictionary in memory, accents first, where the
    // process would have nothing to offer until its answer arrives.
    if (limit > 0 && proof_language_of(lang) == "tr") {
        if (const auto turkish = loaded_turkish_dictionary()) {
            if (auto list = turkish_suggestions(*turkish, word, limit); !list.empty())
                return list;
        }
    }
    if (const auto language = memory_language(lang); limit > 0 && language != MemoryLanguage::None) {
        if (auto list = cached_memory_suggestions(language, word, limit); !list.empty())
            return list;
    }
    if (limit > 0 && proof_language_of(lang) == "en")
        return english_suggestions(word, limit);
    auto engine = hunspell::hunspell_engine_for(lang);
    if (!engine)
        engine = optional_languages().engine_for_tag(lang);
    if (!engine || limit == 0)
        return {};
    // The readings worker prepared them with its verdict; none while it has none.
    if (hunspell::hunspell_engine_config(*engine).language == "ar" && !hunspell::arabic_readings_worker().unavailable())
        return hunspell::arabic_readings_worker().cached_word_suggestions(word, limit);
    return hunspell::hunspell_suggestions(*engine, word, limit);
}

}
