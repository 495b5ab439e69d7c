/*
 * Keeps two process-wide sets of lower-case words, each behind its own lock, and moves the
 * personal set to and from a file. Edits lower-case the word, change the set under an exclusive
 * lock, and bump the proofing generation once the lock is free, only if the set really changed.
 * Lookups take shared locks. File lines pass through the same cleaning as clean_dictionary_word
 * gives its callers, and a save merges, removes, takes a sorted copy and writes, in that order.
 */
#include "proof/personal_dictionary.h"

#include "base/case_map.h"
#include "base/string_hash.h"
#include "base/text_lines.h"
#include "base/utf8.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <unordered_set>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;

using WordSet = std::unordered_set<std::string, base::StringHash, std::equal_to<>>;

// Each set has its own lock and no operation holds both, so a lookup never waits on the other set.
struct GuardedSet {
    mutable std::shared_mutex lock;
    WordSet words;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
GuardedSet& personal_words()
{
    static GuardedSet set;
    return set;
}

GuardedSet& ignored_words()
{
    static GuardedSet set;
    return set;
}

// Decoding a file lossily turns bad bytes into U+FFFD, so refusing that character also drops
// damaged lines. Line breaks fall under the control characters; one inside a word would split it
// in two when the file is read back.
bool refused_character(const utf8::Decoded& decoded)
{
    const char32_t c = decoded.scalar;
    return !decoded.valid || c == utf8::kReplacement || c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
           base::is_unicode_whitespace(c);
}

// Lowering happens before the lock is taken, which keeps the exclusive hold short. False means the
// word was already there, so callers leave the generation alone.
bool insert_lower(GuardedSet& set, std::string_view word)
{
    std::string lowered = base::unicode_lower(word);
    std::unique_lock guard(set.lock);
    return set.words.insert(std::move(lowered)).second;
}

// Adds file words under one hold of the lock, stopping at the capacity; `skip` words are passed
// over. Returns the words that were new.
std::vector<std::string> merge_file_words(const std::vector<std::string>& file_words, const WordSet* skip)
{
    std::vector<std::string> added;
    auto& set = personal_words();
    std::unique_lock guard(set.lock);
    for (const auto& word : file_words) {
        if (skip && skip->contains(word))
            continue;
        // Tested before each insert, so merging can fill the set but not overfill it: with 99,999
        // words held and two new ones in the file, the first goes in and the second ends the loop.
        if (set.words.size() >= kMaxUserDictionaryWords)
            break;
        // A word repeated in the file is inserted once, so it is also reported once.
        if (set.words.insert(word).second)
            added.push_back(word);
    }
    return added;
}

std::string dictionary_file_text(const std::vector<std::string>& words)
{
    // One byte more per word for its newline: "ab" and "c" need 3 + 2 = 5 bytes, reserved in one
    // go.
    std::size_t size = 0;
    for (const auto& word : words)
        size += word.size() + 1;
    std::string text;
    text.reserve(size);
    for (const auto& word : words) {
        text += word;
        text += '\n';
    }
    return text;
}

// The dictionary file may be the first thing written into a new settings folder.
[[nodiscard]] base::FileResult<void> create_parent_folder(std::string_view path)
{
    const std::filesystem::path parent = std::filesystem::path(std::string(path)).parent_path();
    // A bare file name has no folder part, so there is nothing to create.
    if (parent.empty())
        return {};
    // A folder that already exists is no error but makes the call return false, so the error code
    // decides and not the result.
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        return tl::make_unexpected(base::FileError::from_errno(error.value(), parent.string()));
    return {};
}

// The words are the user's own: a failed save leaves the old file whole, and a file that other
// people could not read before stays so.
constexpr base::AtomicWriteOptions kDictionarySave = base::kDocumentSave;

}

std::optional<std::string> clean_dictionary_word(std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    if (trimmed.empty())
        return std::nullopt;
    // Counts decoded characters, not bytes, and counts them before lowering. The 64th character
    // passes and the 65th refuses the word.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < trimmed.size();) {
        const auto decoded = utf8::decode(trimmed, at);
        if (refused_character(decoded) || ++characters > kMaxDictionaryWordLength)
            return std::nullopt;
        at += decoded.length;
    }
    return base::unicode_lower(trimmed);
}

void add_user_dictionary_word(std::string_view word)
{
    if (insert_lower(personal_words(), word))
        bump_proofing_generation();
}

bool remove_user_dictionary_word(std::string_view word)
{
    const std::string lowered = base::unicode_lower(word);
    auto& set = personal_words();
    bool removed = false;
    {
        std::unique_lock guard(set.lock);
        removed = set.words.erase(lowered) > 0;
    }
    // The bump follows the change, so whoever sees the new generation and looks again finds the
    // word gone.
    if (removed)
        bump_proofing_generation();
    return removed;
}

void add_ignored_word(std::string_view word)
{
    if (insert_lower(ignored_words(), word))
        bump_proofing_generation();
}

std::vector<std::string> user_dictionary_words()
{
    std::vector<std::string> words;
    {
        const auto& set = personal_words();
        std::shared_lock guard(set.lock);
        words.assign(set.words.begin(), set.words.end());
    }
    // Sorting works on the copy after the lock is released, so other threads are not held up by
    // it.
    std::stable_sort(words.begin(), words.end());
    return words;
}

bool user_dictionary_contains(std::string_view word)
{
    {
        const auto& set = personal_words();
        std::shared_lock guard(set.lock);
        // The set looks up a string_view directly, without building a string for each word asked
        // about. The block ends the first lock before the second is taken.
        if (set.words.find(word) != set.words.end())
            return true;
    }
    const auto& set = ignored_words();
    std::shared_lock guard(set.lock);
    return set.words.find(word) != set.words.end();
}

std::vector<std::string> read_dictionary_file(std::string_view path)
{
    auto bytes = base::read_file_prefix(path, kMaxUserDictionaryFileBytes);
    if (!bytes)
        return {};
    const std::string text =
        utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::vector<std::string> words;
    base::for_each_line(text, [&](std::string_view line) {
        if (auto word = clean_dictionary_word(line))
            words.push_back(std::move(*word));
        // The cap counts duplicates too, since the list is not a set.
        return words.size() < kMaxUserDictionaryWords;
    });
    return words;
}

std::vector<std::string> load_user_dictionary(std::string_view path)
{
    auto added = merge_file_words(read_dictionary_file(path), nullptr);
    if (!added.empty())
        bump_proofing_generation();
    return added;
}

// With "alpha" and "beta" in memory, "beta" and "gamma" in the file and "Beta" removed, the merge
// adds only "gamma", then "beta" leaves memory, and the file becomes "alpha" and "gamma".
base::FileResult<void> save_user_dictionary(std::string_view path, std::span<const std::string> removed)
{
    WordSet gone;
    for (const auto& word : removed)
        gone.insert(base::unicode_lower(word));

    // Read before taking the lock: no lock is held while a file is read or written.
    const auto file_words = read_dictionary_file(path);
    // Without the skip set, the file's old copy of a removed word would come back into memory and
    // be reported as new.
    bool changed = !merge_file_words(file_words, &gone).empty();
    {
        auto& set = personal_words();
        std::unique_lock guard(set.lock);
        // The erase stands left of the "||" so that it runs for every word; the other way round,
        // the first change would stop all later removals.
        for (const auto& word : gone)
            changed = set.words.erase(word) > 0 || changed;
    }
    // Memory has changed whether or not the write below succeeds, so the bump does not wait for
    // it.
    if (changed)
        bump_proofing_generation();

    const std::string text = dictionary_file_text(user_dictionary_words());
    if (auto created = create_parent_folder(path); !created)
        return created;
    return base::atomic_write(path, text, kDictionarySave);
}

namespace detail {

void clear_dictionary_sets()
{
    for (GuardedSet* set : {&personal_words(), &ignored_words()}) {
        std::unique_lock guard(set->lock);
        set->words.clear();
    }
}

}

}
