/*
 * Answers layout's hyphenation questions: which language code a tag stands for, where a word may
 * break, and whether a text looks Vietnamese. Break points come from the proofing library as
 * character indices, are turned into byte offsets and are then kept in a cache shared by all
 * threads. The cache is split into shards, each with its own lock, and a word's key decides its
 * shard. The Vietnamese test is separate from the cache and works on letters alone, word by word.
 */
#include "layout/para/hyphenation.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <unordered_map>

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

bool is_combining_diacritic(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

bool is_vietnamese_letter(char32_t c)
{
    // These letters and marks lie outside the contiguous range tested in the default case, so they
    // are listed one by one.
    switch (c) {
    case 0x0128: case 0x0129: case 0x0168: case 0x0169: case 0x01A0: case 0x01A1: case 0x01AF: case 0x01B0:
    case 0x0309: case 0x031B: case 0x0323:
        return true;
    default:
        return c >= 0x1EA0 && c <= 0x1EF9;
    }
}

bool is_word_char(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Combining marks belong to the word, so text in decomposed form is not cut at its accents.
    if (is_combining_diacritic(c))
        return true;
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC))
        return true;
    const auto type = u_charType(cp);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}

ProofLang language_code(std::optional<std::string_view> tag)
{
    // A missing tag gives value 0, English, unlike an unknown tag, which gives 11.
    if (!tag)
        return {};
    std::string_view primary = *tag;
    // Region and script are cut off at the first separator: "pt-BR" becomes "pt" and gives 3. A
    // tag without a separator is compared whole.
    if (auto cut = primary.find_first_of("-_"); cut != std::string_view::npos)
        primary = primary.substr(0, cut);
    struct Row {
        std::string_view code;
        std::uint8_t value;
    };
    static constexpr std::array<Row, 21> kRows = {{
        {"en", 0}, {"eng", 0}, {"pl", 1}, {"pol", 1}, {"bg", 2}, {"bul", 2}, {"pt", 3}, {"por", 3},
        {"it", 4}, {"ita", 4}, {"hr", 5}, {"hrv", 5}, {"tr", 6}, {"tur", 6}, {"ru", 7}, {"rus", 7},
        {"cs", 8}, {"ces", 8}, {"cze", 8}, {"ar", 9}, {"ara", 9},
    }};
    for (const auto& row : kRows) {
        if (base::equals_ignore_ascii_case(row.code, primary))
            return ProofLang{row.value, 0};
    }
    // TODO: 10 with the dictionary's variant once installed Hunspell dictionaries are known here.
    return ProofLang{11, 0};
}

namespace {

// Words repeat: a page of text holds a few hundred distinct ones, and a relayout asks for every
// word again. The answers are kept per language and options, in shards so that paragraphs laid
// out on several threads seldom wait for each other, each emptied when it grows past its bound.
inline constexpr std::size_t kHyphenCacheShards = 16;
inline constexpr std::size_t kHyphenCacheShardWords = 8192;

// The mutex guards the map and must be held for every read or write of it.
struct HyphenCacheShard {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<std::size_t>> points;
};

void cache_key(std::string& key, std::string_view word, const HyphenOptions& options,
               proof::hyphen::HyphenLang language)
{
    // Five fixed bytes come before the word, so no separator is needed and the same word under
    // other options or in another language gets its own entry.
    key.clear();
    key.push_back(static_cast<char>(language));
    key.push_back(static_cast<char>(std::min<std::uint32_t>(options.min_word, 255)));
    key.push_back(static_cast<char>(std::min<std::uint32_t>(options.min_before, 255)));
    key.push_back(static_cast<char>(std::min<std::uint32_t>(options.min_after, 255)));
    key.push_back(options.enabled ? 1 : 0);
    key.append(word);
}

std::vector<std::size_t> compute_points(std::string_view word, const HyphenOptions& options,
                                        proof::hyphen::HyphenLang language)
{
    const proof::hyphen::HyphenationOptions o{options.min_word, options.min_before, options.min_after, options.enabled};
    std::vector<std::size_t> points = proof::hyphen::hyphenation_points(word, o, language);
    // Character indices to byte offsets, in one walk: the points ascend.
    std::size_t index = 0;
    // Index and offset carry over from one point to the next, so the word is walked once. In
    // "étude" the first letter takes two bytes, so a point at index 1 becomes offset 2. Points out
    // of ascending order would come out wrong.
    std::size_t offset = 0;
    for (std::size_t& p : points) {
        while (index < p && offset < word.size()) {
            offset = utf8::next_boundary(word, offset);
            ++index;
        }
        p = offset;
    }
    return points;
}

}

std::vector<std::size_t> hyphenation_points(std::string_view word, const HyphenOptions& options,
                                            proof::hyphen::HyphenLang language)
{
    // One set of shards serves the whole process, while each thread builds its keys in a buffer of
    // its own.
    static std::array<HyphenCacheShard, kHyphenCacheShards> shards;
    thread_local std::string key;  // keeps its buffer: a hit allocates nothing for the key
    cache_key(key, word, options, language);
    HyphenCacheShard& shard = shards[std::hash<std::string>{}(key) % kHyphenCacheShards];
    {
        // The lock is released before the points are computed, so a slow word does not hold up
        // other threads that use this shard. The answer is copied out while the lock is still
        // held.
        std::lock_guard lock(shard.mutex);
        if (auto it = shard.points.find(key); it != shard.points.end())
            return it->second;
    }
    std::vector<std::size_t> points = compute_points(word, options, language);
    std::lock_guard lock(shard.mutex);
    // A full shard is emptied as a whole instead of tracking which words are old. Callers hold
    // copies, so nothing they use goes away.
    if (shard.points.size() >= kHyphenCacheShardWords)
        shard.points.clear();
    // Two threads may have computed the same word at once; emplace keeps the entry that came
    // first.
    shard.points.emplace(key, points);
    return points;
}

bool word_has_vietnamese_letters(std::string_view word)
{
    // Two combining marks in a row also count as Vietnamese: a decomposed "ế" is "e" with a
    // circumflex and then an acute. A single accent proves nothing, since many languages use one.
    bool previous_combining = false;
    for (std::size_t i = 0; i < word.size();) {
        if (static_cast<unsigned char>(word[i]) < 0x80) {
            previous_combining = false;
            ++i;
            continue;
        }
        const auto d = utf8::decode(word, i);
        i += d.length;
        if (!d.valid) {
            // A broken byte separates marks, so those on either side of it do not count as a pair.
            previous_combining = false;
            continue;
        }
        if (is_vietnamese_letter(d.scalar))
            return true;
        const bool combining = is_combining_diacritic(d.scalar);
        if (combining && previous_combining)
            return true;
        previous_combining = combining;
    }
    return false;
}

bool looks_vietnamese(std::string_view text)
{
    // Every Vietnamese-specific letter and combining mark lies at U+0128 or above, whose UTF-8
    // forms all start with a byte of 0xC4 or more: text without one needs no word scan.
    if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC4; }))
        return false;
    std::size_t words = 0;
    std::size_t vietnamese = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        auto d = utf8::decode(text, i);
        // Anything that is not part of a word is skipped here, so `start` always lies on a word
        // character and each counted word is nonempty.
        if (!d.valid || !is_word_char(d.scalar)) {
            i += d.length;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size()) {
            d = utf8::decode(text, i);
            if (!d.valid || !is_word_char(d.scalar))
                break;
            i += d.length;
        }
        ++words;
        if (word_has_vietnamese_letters(text.substr(start, i - start)))
            ++vietnamese;
    }
    // At least one word in six must qualify: 2 of 12 passes, 2 of 13 does not.
    if (vietnamese == 0 || 6 * vietnamese < words)
        return false;
    // From four words on, a single hit is not enough, as it may be a borrowed name: 1 of 5 passes
    // the ratio but is refused here, while 1 of 3 is accepted.
    return words < 4 || vietnamese >= 2;
}

}
