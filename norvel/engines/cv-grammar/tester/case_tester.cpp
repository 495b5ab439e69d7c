/*
 * Checks the case endings of a text sentence by sentence and returns one JSON row for each word.
 * tester_case_worker finds and opens the data, cuts the text at sentence ends, splits each
 * sentence into tokens and passes the words to the case analysis; tester_case_row then turns each
 * analysis into a row, and proposal adds a vowelled form where its strict conditions hold. The
 * case pack is required, while missing readings only leave the proposals null. Token offsets are
 * bytes, first counted within the sentence and then shifted to the whole text.
 */
#include "engines/cv-grammar/tester/case_tester.h"

#include "base/path_candidates.h"
#include "engines/cv-grammar/lexicon/proclitics.h"
#include "engines/cv-grammar/lexicon/text_scalars.h"
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"
#include "engines/engine-dalilex/case_ending/case_ending.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engines/cv-grammar/tester_case_pin.h"
#include "engines/cv-grammar/tester_readings_pin.h"

#ifndef CALVERA_TESTER_READINGS_SHA256
#define CALVERA_TESTER_READINGS_SHA256 ""
#endif

namespace calvera::cvgrammar::tester {

namespace {

namespace ce = dalilex::case_ending;
namespace ad = dalilex::adapter;

// This name and the tag below are only reported in the result; the pack is looked up under
// kTesterCasePackFileName.
constexpr std::string_view kPackFile = "nvlex-ar-core-tester-beta2-20261118r4.pack";
constexpr std::string_view kEnginesTag = "engines-cv-tester-20261118c";

// Covers the tanwins, short vowels, shadda and sukun, and the dagger alef U+0670. These are the
// signs ignored when two spellings are compared letter by letter.
bool vowel_mark(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0670; }

// Judges a single character without its neighbours, so "3.5" is cut after the point and "..."
// yields three sentence ends. Besides the ASCII signs it takes the Arabic question mark and full
// stop and the Unicode line and paragraph separators.
bool sentence_end(char32_t c)
{
    return c == '\n' || c == '\r' || c == '!' || c == '.' || c == '?' || c == 0x061F || c == 0x06D4 || c == 0x2028 || c == 0x2029;
}

std::size_t saturating_add(std::size_t a, std::size_t b) { return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b; }

std::string without_vowel_marks(std::string_view text)
{
    std::string out;
    for (const TextScalar& s : text_scalars(text))
        if (!vowel_mark(s.c))
            out.append(text.substr(s.at, s.length));
    return out;
}

// Each character of the word found, in order, in the form.
bool in_order(std::string_view word, std::string_view form)
{
    // The search only moves forward, and a matched character is used up. Bare كتب is found in
    // كَتَبَ, but كُتب is not, because the form has no damma.
    const std::vector<TextScalar> f = text_scalars(form);
    std::size_t k = 0;
    for (const TextScalar& s : text_scalars(word)) {
        while (k < f.size() && f[k].c != s.c)
            ++k;
        if (k == f.size())
            return false;
        ++k;
    }
    return true;
}

// Everything above 1 reads as genitive here, so callers must rule out values above 2 first, as
// proposal does.
std::string_view case_key(std::uint8_t c) { return c == 0 ? "nom" : c == 1 ? "acc" : "gen"; }

const char* case_label(std::uint8_t c)
{
    switch (c) {
    case 0: return "مرفوع (nominative)";
    case 1: return "منصوب (accusative)";
    case 2: return "مجرور (genitive)";
    default: return nullptr;
    }
}

// The form both sources agree on for the word in its case, or none.
std::optional<std::string> proposal(const ce::CasePack& pack, const ad::DictionaryEngine* readings, bool readings_pinned,
                                    const std::string& word, const ce::CaseEndingToken& analysis)
{
    // Readings whose digest does not match the expected one count as no source at all.
    if (!readings || !readings_pinned)
        return std::nullopt;
    // A word with no mapped analysis, an indeclinable one or a case outside 0 to 2 has no ending
    // to propose.
    if (analysis.status == ce::CaseEndingToken::Status::Unmapped || analysis.mabni || analysis.case_ > 2)
        return std::nullopt;
    const ce::CaseEndingVerdict verdict = ce::case_ending_verdict(pack, word, analysis);
    if (!verdict.word)
        return std::nullopt;
    const auto found = ad::readings_json(*readings, word);
    if (!found)
        return std::nullopt;
    std::optional<std::string> agreed;
    std::size_t kept = 0;
    for (const ad::DictionaryReading& r : *found) {
        // Verbs, built words and particles without case forms are passed over, so they do not
        // block a noun reading of the same spelling. Any other reading without case forms ends the
        // proposal below.
        if (!r.case_forms && (r.pos == "verb" || r.pos == "built_word" || r.pos == "particle"))
            continue;
        const auto* state = std::get_if<std::string>(&r.state.value);
        // One reading that is not plainly definite, is a mere candidate or was reached through a
        // variant spelling refuses the whole word, since the doubt cannot be settled here.
        if (!state || *state != "def" || r.candidate || r.via_variant || !r.case_forms)
            return std::nullopt;
        const json::Value* def = r.case_forms->get("def");
        // Picks the definite form in the analysed case; case 1, for example, reads "acc" under
        // "def".
        const json::Value* form = def && def->is_object() ? def->get(case_key(analysis.case_)) : nullptr;
        if (!form || !form->is_string() || form->str().empty() || form->str() == "n/a" || form->str() == "unknown")
            return std::nullopt;
        // All readings that take part must give the same form; two different vowellings mean the
        // word is ambiguous.
        if (agreed && *agreed != form->str())
            return std::nullopt;
        agreed = std::string(form->str());
        ++kept;
    }
    // The readings' form must also equal the verdict's word byte for byte. A word whose readings
    // were all passed over has kept at 0 and stops here.
    if (kept == 0 || !agreed || *agreed != *verdict.word)
        return std::nullopt;
    // A proposal may change marks only, never letters.
    if (without_vowel_marks(*agreed) != without_vowel_marks(word))
        return std::nullopt;
    const std::vector<char32_t> ending = trailing_case_marks(*agreed);
    const std::vector<char32_t> written = trailing_case_marks(word);
    // The form must show a case ending, and an ending already written must be the same one. A word
    // ending in damma gets no proposal with a final kasra, while a word with no ending mark
    // passes.
    if (ending.empty() || (!written.empty() && written != ending))
        return std::nullopt;
    // Marks inside the word must reappear in the form, so the proposal only adds to what was
    // typed. A word already equal to the form needs none.
    if (!in_order(word, *agreed) || word == *agreed)
        return std::nullopt;
    return agreed;
}

// Expects analyses in token order. A token beyond their end keeps just its index, offsets and
// word.
json::Value tester_case_row(std::size_t index, const std::vector<TesterToken>& tokens, const std::vector<ce::CaseEndingToken>& analyses)
{
    const TesterToken& token = tokens[index];
    json::Value row = json::Value::object({{"token", index}, {"start", token.start}, {"end", token.end}, {"word", token.text}});
    if (index < analyses.size()) {
        const ce::CaseEndingToken& a = analyses[index];
        // The word that gives the case is what a reader checks the suggestion against.
        if (a.status == ce::CaseEndingToken::Status::Governed && a.governor < tokens.size())
            row.set("governorWord", tokens[a.governor].text);
        row.set("status", a.status == ce::CaseEndingToken::Status::Governed      ? "governed"
                              : a.status == ce::CaseEndingToken::Status::NotGoverned ? "not-governed"
                                                                                     : "unmapped");
        row.set("mabni", a.mabni);
        // An unmapped analysis gets a null label whatever its case number says.
        const char* label = a.status == ce::CaseEndingToken::Status::Unmapped ? nullptr : case_label(a.case_);
        row.set("caseLabel", label ? json::Value(label) : json::Value(nullptr));
        row.set("role", a.role);
    }
    return row;
}

}

tl::expected<std::vector<TesterToken>, TesterError> tester_sentence_tokens(std::string_view text)
{
    if (text.size() > kMaxTesterBytes)
        return tl::make_unexpected(TesterError{true, "Tester case sentence is too long"});
    std::vector<TesterToken> tokens;
    std::optional<std::size_t> from;
    // Ends the open token just before byte `at` and returns false once 500 tokens are stored, so
    // the 501st refuses the text. "ab cd" gives the byte ranges 0 to 2 and 3 to 5.
    const auto close = [&](std::size_t at) -> bool {
        if (tokens.size() == kMaxTesterTokens)
            return false;
        tokens.push_back({std::string(text.substr(*from, at - *from)), *from, at});
        from.reset();
        return true;
    };
    for (const TextScalar& s : text_scalars(text)) {
        if (base::is_unicode_whitespace(s.c)) {
            if (from && !close(s.at))
                return tl::make_unexpected(TesterError{true, "Tester case sentence has too many tokens"});
        } else if (!from) {
            from = s.at;
        }
    }
    // A token that runs to the end of the text has no white space to close it.
    if (from && !close(text.size()))
        return tl::make_unexpected(TesterError{true, "Tester case sentence has too many tokens"});
    return tokens;
}

bool text_lacks_harakat(std::string_view text)
{
    // Words are the runs of letters, digits, marks and tatweel; punctuation and spaces part them.
    std::size_t words = 0;
    std::size_t vowelled = 0;
    bool in_word = false;
    bool has_letter = false;
    bool has_vowel = false;
    const auto finish = [&] {
        // A run made only of marks or tatweel has no letter and is not counted as a word.
        if (in_word && has_letter) {
            ++words;
            vowelled += has_vowel ? 1 : 0;
        }
        in_word = has_letter = has_vowel = false;
    };
    for (const TextScalar& s : text_scalars(text)) {
        const bool letter = (s.c < 0x80 && std::isalnum(static_cast<int>(s.c))) || (s.c >= 0xAA && u_isalnum(static_cast<UChar32>(s.c)));
        const bool mark = is_arabic_vowel_mark(s.c) || s.c == 0x0640 || (s.c >= 0x06D6 && s.c <= 0x06ED);
        if (letter || mark) {
            in_word = true;
            has_letter = has_letter || letter;
            // Narrower than the test for a mark: a dagger alef or a Quranic sign keeps the word
            // going but does not make it vowelled.
            has_vowel = has_vowel || (s.c >= 0x064B && s.c <= 0x0652);
        } else {
            finish();
        }
    }
    finish();
    // Doubling avoids a rounded half: 1 vowelled word of 3 gives 2 < 3 and is true, 2 of 4 gives 4
    // < 4 and is false.
    return words > 0 && 2 * vowelled < words;
}

std::vector<char32_t> trailing_case_marks(std::string_view word)
{
    std::vector<TextScalar> s = text_scalars(word);
    while (!s.empty() && base::is_unicode_whitespace(s.back().c))
        s.pop_back();
    std::size_t begin = 0;
    while (begin < s.size() && base::is_unicode_whitespace(s[begin].c))
        ++begin;
    std::size_t end = s.size();
    // A final alef hides the tanwin before it, so it is stepped over when the marks right before
    // it include U+064B: كتابًا yields that mark. Without one the alef stays, and the collecting
    // loop below stops at it.
    if (end > begin && s[end - 1].c == 0x0627) {
        for (std::size_t i = end - 1; i > begin && is_arabic_vowel_mark(s[i - 1].c); --i) {
            if (s[i - 1].c == 0x064B) {
                --end;
                break;
            }
        }
    }
    std::vector<char32_t> out;
    for (std::size_t i = end; i > begin && is_arabic_vowel_mark(s[i - 1].c); --i) {
        const char32_t c = s[i - 1].c;
        // Shadda, U+0651, is left out because it doubles a letter and says nothing about case.
        if ((c >= 0x064B && c <= 0x0650) || c == 0x0652)
            out.push_back(c);
    }
    return out;
}

ShippedPackPin shipped_case_pack_pin() { return {kTesterCasePackSize, kTesterCasePackSha256}; }

std::string_view built_readings_data_hash() { return kTesterReadingsDataHash; }

std::string_view shipped_readings_data_hash()
{
    constexpr std::string_view set_by_packager = CALVERA_TESTER_READINGS_SHA256;
    return set_by_packager.empty() ? kTesterReadingsDataHash : set_by_packager;
}

// Candidate order is priority: the resource folder comes first in both lists. No file is touched
// here, so the paths may not exist.
TesterSources installed_tester_sources(const std::optional<std::string>& resource_dir, const std::optional<std::string>& packs_folder)
{
    namespace fs = std::filesystem;
    TesterSources sources;
    if (resource_dir && !resource_dir->empty())
        sources.pack_candidates.push_back((fs::path(*resource_dir) / "proofing" / "lex" / kTesterCasePackFileName).string());
    if (packs_folder && !packs_folder->empty()) {
        // The pack is sought in a sibling of the packs folder: "/a/packs" leads to "/a/lex". A
        // bare relative name has no parent and adds no candidate.
        const fs::path parent = fs::path(*packs_folder).parent_path();
        if (!parent.empty())
            sources.pack_candidates.push_back((parent / "lex" / kTesterCasePackFileName).string());
    }
    sources.pack_sha256 = kTesterCasePackSha256;
    sources.pack_size = kTesterCasePackSize;
    const fs::path readings = fs::path("dictionaries") / "arabic-readings" / "db";
    if (resource_dir && !resource_dir->empty())
        sources.readings_candidates.push_back((fs::path(*resource_dir) / readings).string());
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const fs::path user = fs::path("Norvel") / "NorvelCalvera" / readings;
    // A non-empty XDG_DATA_HOME replaces the default under HOME, so at most one user folder is
    // added.
    if (xdg && *xdg)
        sources.readings_candidates.push_back((fs::path(xdg) / user).string());
    else if (home)
        sources.readings_candidates.push_back((fs::path(home) / ".local" / "share" / user).string());
    sources.readings_sha256 = shipped_readings_data_hash();
    return sources;
}

tl::expected<json::Value, std::string> tester_case_worker(const std::string& text, const TesterSources& sources)
{
    const std::optional<std::string> pack_path = base::first_regular_file(sources.pack_candidates);
    if (!pack_path)
        return tl::make_unexpected(std::string("Tester case data is not installed"));
    // The tokens are dropped; the call applies the size and token limits to the whole text, before
    // any data is opened. The later calls see single sentences and could not notice a total above
    // 500.
    if (auto checked = tester_sentence_tokens(text); !checked)
        return tl::make_unexpected(checked.error().display());

    std::optional<ad::DictionaryEngine> readings;
    // Takes the first folder that opens and skips those that fail. Finding none is not an error.
    if (!sources.readings_sha256.empty())
        for (const std::string& folder : sources.readings_candidates)
            if (auto opened = ad::open_dalilex_engine(folder, sources.readings_sha256)) {
                readings = std::move(*opened);
                break;
            }
    const bool pinned = readings && readings->data_hash == sources.readings_sha256;

    auto pack = ce::load_case_pack(*pack_path, sources.pack_sha256, sources.pack_size);
    if (!pack)
        return tl::make_unexpected("Tester case data could not be opened: " + ce::fmt_case_pack_error(pack.error()));

    // Sentences end just after a terminator; the white space after it opens the next one.
    std::vector<std::pair<std::size_t, std::string_view>> sentences;
    // Start of the sentence being gathered. "A. B" gives "A." at 0 and " B" at 2.
    std::size_t from = 0;
    for (const TextScalar& s : text_scalars(text)) {
        if (sentence_end(s.c)) {
            sentences.emplace_back(from, std::string_view(text).substr(from, s.at + s.length - from));
            from = s.at + s.length;
        }
    }
    // Keeps a last sentence that has no terminator.
    if (from < text.size())
        sentences.emplace_back(from, std::string_view(text).substr(from));

    json::Array rows;
    for (const auto& [start, sentence] : sentences) {
        auto tokens = tester_sentence_tokens(sentence);
        if (!tokens)
            return tl::make_unexpected(tokens.error().display());
        std::vector<std::string> words;
        for (TesterToken& t : *tokens) {
            words.push_back(t.text);
            // Shifts the offsets from the sentence to the whole text: B in " B" starts at 1, and
            // adding the sentence start 2 gives 3.
            t.start = saturating_add(t.start, start);
            t.end = saturating_add(t.end, start);
        }
        // Each sentence is analysed alone, so governor and token indexes count from its first word
        // and start again at 0 in the next. The row's sentenceStart tells equal indexes apart.
        const std::vector<ce::CaseEndingToken> analyses = ce::check_case_ending(*pack, words);
        const bool lacks = text_lacks_harakat(sentence);
        for (std::size_t i = 0; i < tokens->size(); ++i) {
            json::Value row = tester_case_row(i, *tokens, analyses);
            if (!row.is_object()) {
                rows.push_back(std::move(row));
                continue;
            }
            std::optional<std::string> proposed;
            if (const auto index = row.get("token") ? row.get("token")->as_u64() : std::nullopt;
                index && *index < tokens->size() && *index < analyses.size())
                proposed = proposal(*pack, readings ? &*readings : nullptr, pinned, (*tokens)[*index].text, analyses[*index]);
            row.set("sentenceStart", start);
            row.set("lessCertainNoVowels", lacks);
            row.set("proposedMark", proposed ? json::Value(*proposed) : json::Value(nullptr));
            // Reports the digest of the data that was opened, even for words with no proposal.
            row.set("readingsDataHash", readings ? json::Value(readings->data_hash) : json::Value(nullptr));
            row.set("enginesTag", std::string(kEnginesTag));
            rows.push_back(std::move(row));
        }
    }
    // The digest and size are the expected values from the sources, the same ones load_case_pack
    // was given.
    return json::Value::object({{"endingRows", json::Value(std::move(rows))},
                                {"reportKey", "tester.caseEndings"},
                                {"packFile", std::string(kPackFile)},
                                {"packSha256", sources.pack_sha256},
                                {"packSize", sources.pack_size}});
}

}
