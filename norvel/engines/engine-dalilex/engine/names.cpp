/*
 * Loads a tab-separated list of names and answers a word with its proper-name readings.
 * names_tsv_path picks the file, parse_names_index keys its entries by name without marks or
 * tatweel, and shared_names_index keeps one parsed table per path for the whole process.
 * proper_name_readings strips the word's marks, looks up what remains after each clitic split,
 * then filters, sorts and converts the matches. Both sides must strip marks in the same way, or
 * lookups miss. A mutex guards the cache, while the tables are const and shared through
 * shared_ptr.
 */
#include "engines/engine-dalilex/engine/names.h"

#include "engines/dalilex/ranking/closed_class.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace calvera::dalilex::engine {

namespace {

using text::from_chars;
using text::to_chars;

// Removes ASCII white space only. The result is a view into the caller's text and must not outlive
// it.
std::string_view trim(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_tabs(std::string_view line)
{
    // Empty fields are kept so that later columns stay in position: "a\t\tb" gives three fields,
    // and an empty line gives one empty field.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return out;
        start = tab + 1;
    }
}

bool is_mark_or_combining(char32_t c) { return text::is_arabic_mark(c) || (c >= 0x0300 && c <= 0x036F); }

// Bytes of multi-byte UTF-8 characters lie outside A to Z, so Arabic text passes through
// unchanged.
std::string lower_ascii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// " Female" gives "f". An unknown or empty value gives an empty code, which proper_name_readings
// treats as not feminine.
std::string gender_code(std::string_view gender)
{
    const std::string g = lower_ascii(trim(gender));
    if (g == "m" || g == "male" || g == "masculine" || g == "ذكر")
        return "m";
    if (g == "f" || g == "female" || g == "feminine" || g == "أنثى")
        return "f";
    return {};
}

std::mutex g_cache_lock;
// Callers must hold g_cache_lock while they use the returned map.
std::map<std::string, std::shared_ptr<const NamesIndex>>& cache()
{
    // Never destroyed: a background worker may still be looking names up while the process exits.
    static auto* c = new std::map<std::string, std::shared_ptr<const NamesIndex>>;
    return *c;
}

}

bool is_letter(char32_t c)
{
    // Marks are rejected first because Unicode counts some Arabic vowel signs as alphabetic, and
    // they would pass the last test.
    if (is_mark_or_combining(c))
        return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    // Code points below 0xAA that are not ASCII letters, such as digits and punctuation, are
    // refused without asking ICU.
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

NamesIndex parse_names_index(std::string_view text)
{
    NamesIndex index;
    // A byte order mark left in place would become part of the first header name, and that column
    // would not be found.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // With <=, an empty text or one ending in a newline runs one more round with an empty line,
    // which is dropped. Blank lines are skipped, so the header is the first line with content.
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    if (lines.empty())
        return index;
    const auto header = split_tabs(lines.front());
    // Columns are found by exact header name, so their order in the file is free. Without name_ar
    // the index is empty, and this is not reported as an error.
    auto column = [&](std::string_view name) -> std::optional<std::size_t> {
        const auto at = std::find(header.begin(), header.end(), name);
        return at == header.end() ? std::nullopt : std::optional<std::size_t>(at - header.begin());
    };
    const auto name_col = column("name_ar");
    if (!name_col)
        return index;
    const auto vocalized_col = column("name_ar_vocalized");
    const auto id_col = column("id");
    const auto gender_col = column("gender");
    const auto votes_col = column("votes");
    const auto basis_col = column("basis");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = split_tabs(lines[i]);
        auto field = [&](const std::optional<std::size_t>& col) -> std::string_view {
            // A row shorter than the header reads as empty in its missing columns instead of
            // running past the end.
            return col && *col < fields.size() ? fields[*col] : std::string_view();
        };
        NameIndexEntry entry;
        entry.name = text::normalize_arabic_marks(trim(field(name_col)));
        entry.vocalized = text::normalize_arabic_marks(field(vocalized_col));
        entry.id = std::string(field(id_col));
        entry.gender = std::string(field(gender_col));
        entry.votes = std::string(field(votes_col));
        entry.basis = std::string(field(basis_col));
        std::string untatweeled;
        for (char32_t c : to_chars(text::normalize_arabic_marks(entry.name))) {
            // Tatweel is dropped from the key only; entry.name keeps it for display. A name
            // written "مـحمد" is therefore found under "محمد".
            if (c != text::kTatweel)
                text::append_char(untatweeled, c);
        }
        const std::string key = text::strip_diacritics(untatweeled);
        const std::u32string key_chars = to_chars(key);
        // A key with a space, digit or punctuation is skipped, so names of several words do not
        // enter the index.
        if (key.empty() || !std::all_of(key_chars.begin(), key_chars.end(), is_letter))
            continue;
        // Several entries can share one key, for example with different vowels, and they stay in
        // file order.
        index[key].push_back(std::move(entry));
    }
    return index;
}

std::optional<std::string> names_tsv_path(const std::optional<std::string>& explicit_path, bool disabled)
{
    if (disabled)
        return std::nullopt;
    std::string path;
    // An empty explicit path counts as not given and falls back to the environment variable. The
    // disabled flag overrides both.
    if (explicit_path && !explicit_path->empty()) {
        path = *explicit_path;
    } else if (const char* env = std::getenv("DALILEX_NAMES_TSV")) {
        path = env;
    }
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    // The error_code form does not throw, so a missing file or a directory simply means no names.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    // The canonical path is the cache key later, so different spellings of one file share a table.
    // If it cannot be resolved, the given path is used.
    const auto canonical = std::filesystem::canonical(path, ec);
    return ec ? path : canonical.string();
}

Result<std::shared_ptr<const NamesIndex>> shared_names_index(const std::string& names_path)
{
    // The lock is held through reading and parsing, so threads asking for the same file parse it
    // once. Failures are not cached and the next call tries again, while a file changed after a
    // successful load is not read again.
    std::lock_guard lock(g_cache_lock);
    if (auto hit = cache().find(names_path); hit != cache().end())
        return hit->second;
    std::ifstream in(names_path, std::ios::binary);
    if (!in)
        return tl::make_unexpected(DictionaryError::io(std::strerror(errno)));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return tl::make_unexpected(DictionaryError::io("read failed"));
    auto index = std::make_shared<const NamesIndex>(parse_names_index(buffer.str()));
    cache().emplace(names_path, index);
    return index;
}

Result<std::vector<ranking::RankedReading>> proper_name_readings(const ranking::RankingResources& resources,
                                                                 std::string_view word, const std::string& names_path)
{
    std::vector<ranking::RankedReading> out;
    const std::string bare = text::strip_diacritics(word);
    const std::u32string letters = to_chars(bare);
    // Words of fewer than two letters return before the names file is touched.
    if (letters.size() < 2)
        return out;
    auto index = shared_names_index(names_path);
    if (!index)
        return tl::make_unexpected(index.error());

    struct Accepted {
        // Points into the table, which the local shared_ptr index keeps alive until the readings
        // are built.
        const NameIndexEntry* entry;
        std::vector<std::string> piece_ids;
        std::u32string stem;
    };
    std::vector<Accepted> accepted;
    // One name id is accepted once per sequence of clitic ids, so the same name may still appear
    // under different prefixes.
    std::set<std::pair<std::string, std::vector<std::string>>> taken;
    for (const ranking::CliticSplit& split : ranking::clitic_splits(letters, resources.noun_prefixes, 2)) {
        const std::u32string stem_chars = letters.substr(split.position);
        const auto entries = (*index)->find(from_chars(stem_chars));
        if (entries == (*index)->end())
            continue;
        std::vector<std::string> ids;
        for (const auto& [form, id] : split.pieces)
            ids.push_back(id);
        for (const NameIndexEntry& entry : entries->second) {
            // Only a word without clitics is compared with the vocalized name, since a prefix
            // would add letters that the name lacks. An unmarked word, or an entry without
            // vocalization, passes.
            if (split.pieces.empty()) {
                const bool plain = from_chars(stem_chars) == word;
                if (!plain && !entry.vocalized.empty() && !text::vocalized_forms_agree(word, entry.vocalized))
                    continue;
            }
            if (!taken.emplace(entry.id, ids).second)
                continue;
            accepted.push_back({&entry, ids, stem_chars});
        }
    }
    // Readings with fewer clitics come first, then clitic ids and name ids decide. Ids compare as
    // text, so "10" sorts before "2".
    std::stable_sort(accepted.begin(), accepted.end(), [](const Accepted& a, const Accepted& b) {
        if (a.piece_ids.size() != b.piece_ids.size())
            return a.piece_ids.size() < b.piece_ids.size();
        if (a.piece_ids != b.piece_ids)
            return a.piece_ids < b.piece_ids;
        return a.entry->id < b.entry->id;
    });
    for (const Accepted& a : accepted) {
        ranking::NameReading name;
        name.pos = "proper_name";
        name.source = "names-draft";
        name.id = a.entry->id;
        name.name = a.entry->name;
        name.vocalized = a.entry->vocalized;
        name.votes = a.entry->votes;
        name.basis = a.entry->basis;
        name.sex = a.entry->gender;
        name.prefix = a.piece_ids;
        name.gender = gender_code(a.entry->gender);
        const bool feminine = name.gender == "f";
        // A final ة is enough whatever the gender, while other feminine names need four letters:
        // "زينب" qualifies and "هند" does not. Letters are counted on the stem without clitics.
        const bool diptote = (!a.stem.empty() && a.stem.back() == U'\u0629') || (feminine && a.stem.size() >= 4);
        name.declension = diptote ? "diptote" : "";
        if (diptote)
            name.diptote = true;
        name.grammar_basis = "rule-draft: proper-name feminine ending or semantic femininity";
        // The number of clitics is passed along as the tier value, 0 for a bare name.
        out.push_back(ranking::new_ranked_reading("proper_name", "name_tier", a.piece_ids.size(), ranking::name_reading_to_json(name)));
    }
    return out;
}

}
