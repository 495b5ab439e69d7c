/*
 * Finds the case of the words in a sentence and writes the matching short vowel on a word's last
 * letter when its readings allow it. load_case_pack comes first and yields the pack that the other
 * steps need. check_case_ending analyses the sentence as a whole and returns one token per word;
 * case_ending_verdict then takes a word with its token and returns the vowelled word or a code
 * saying why not. Cases and bases travel between the steps as small numbers that index tables
 * here. The pack opened last is shared between calls under a mutex.
 */
#include "engines/engine-dalilex/case_ending/case_ending.h"

#include "engines/dalilex-core/text/arabic_letters.h"
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/records.h"

#include "base/sha256.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>

namespace calvera::dalilex::case_ending {

namespace {

namespace roles = orq::roles;

using text::kDamma;
using text::kFatha;
using text::kKasra;
using text::kShadda;

// Turns the text into code points so that letters and marks can be compared and cut singly. The
// loop advances by the reported length, so it relies on that never being zero.
std::u32string decode(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

std::string encode(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += base::utf8::encode(c);
    return out;
}

// The set that bare_word removes, without the tatweel. A word ending in a tatweel therefore has it
// as its last letter, and apply_case_vowel refuses the word.
bool is_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// The letters that take a written vowel; the long vowels, alif forms and tatweel do not.
bool carries_vowel(char32_t c)
{
    // The first range includes the teh marbuta, 0x0629. The second stops at 0x0647 because waw,
    // alef maksura and ya follow it.
    return c == 0x0621 || c == 0x0624 || c == 0x0626 || (c >= 0x0628 && c <= 0x063F) || (c >= 0x0641 && c <= 0x0647);
}

// Used on the expected digest, so upper-case hex or a line break after it does not count as a
// mismatch.
std::string lower_trimmed(std::string_view text)
{
    const auto outer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && outer(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && outer(text.back()))
        text.remove_suffix(1);
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The zeros are fillers. A case_ of 0 also selects the damma, so the status has to be tested
// before the case is used.
CaseEndingToken unmapped(std::string role) { return CaseEndingToken{CaseEndingToken::Status::Unmapped, 0, {}, std::move(role), false, 0}; }

// The codes are positions in kBases of case_token_from_role, so the two must change together.
std::optional<std::uint8_t> basis_code(roles::Basis::Kind kind)
{
    switch (kind) {
    case roles::Basis::Kind::ClosedList:
        return 0;
    case roles::Basis::Kind::Position:
        return 1;
    case roles::Basis::Kind::LetterEnding:
        return 2;
    case roles::Basis::Kind::OrderAndMarks:
        return 3;
    default:
        return std::nullopt;
    }
}

// One reading with another declension is enough to make this false. The test for empty is needed
// because all_of holds on an empty list.
bool indeclinable(const roles::RoleToken& token)
{
    return !token.readings.empty() && std::all_of(token.readings.begin(), token.readings.end(), [](const roles::LatticeReading& r) {
        return r.declension.find("indeclinable") != std::string::npos;
    });
}

std::vector<RoleRecord> analyse_case_roles(const CasePack& pack, const std::vector<std::string>& tokens)
{
    std::vector<roles::LatticeToken> lattice;
    lattice.reserve(tokens.size());
    for (const std::string& word : tokens)
        lattice.push_back(roles::lattice_token(*pack.pack, pack.valence, word, pack.switches));
    const orq::provider::SwitchMap switches = orq::provider::default_rule_switches();
    const roles::LatticeView view(lattice);
    const roles::RoleAnalysis analysis = roles::assign_roles(view, pack.closed, switches);
    std::vector<RoleRecord> records;
    for (std::size_t i = 0; i < analysis.verdicts.size(); ++i) {
        const roles::TokenVerdict& v = analysis.verdicts[i];
        RoleRecord record;
        const auto role = roles::unique_role(v);
        // Without a single role a record is still pushed, so that record i keeps belonging to
        // verdict i.
        if (!role) {
            record.role = "UNMAPPED";
            records.push_back(std::move(record));
            continue;
        }
        record.unassigned = false;
        record.role = std::string(roles::role_name(*role));
        // A role that implies no case (a verb, an adjective whose noun is undecided) has no ending to write.
        const auto c = roles::token_case(analysis, i);
        // 5 lies past the last case index, and case_token_from_role turns it into an unmapped
        // token.
        record.case_kind = c ? static_cast<std::uint8_t>(*c) : 5;
        for (const roles::Basis& b : v.bases) {
            // Assigns, then tests whether there is a code and not what it is, so code 0 ends the
            // search too. The first basis with a code wins; with none, the token ends up unmapped.
            if ((record.basis = basis_code(b.kind)))
                break;
        }
        record.governor = v.governor;
        record.mabni = i < analysis.tokens.size() && indeclinable(analysis.tokens[i]);
        records.push_back(std::move(record));
    }
    return records;
}

CaseEndingVerdict code(std::string c) { return CaseEndingVerdict{std::nullopt, std::move(c)}; }

bool plain_nominal(const roles::LatticeReading& r, bool inflecting_suffix)
{
    if (!roles::is_nominal(r.klass))
        return false;
    // A singular takes its case on the last letter; an unstated number only when the word does not
    // end like a dual or a sound plural, whose case is in those letters.
    if (r.number.empty() ? inflecting_suffix : r.number != "singular")
        return false;
    // An unstated declension passes. A diptote may pass with the triptotes because it takes the
    // kasra like them once it has the article, which verdict_from_readings requires first.
    if (!r.declension.empty() && r.declension != "triptote" && r.declension != "diptote")
        return false;
    return !r.pronoun;
}

}

std::string fmt_case_pack_error(const CasePackError& e)
{
    switch (e.kind) {
    case CasePackError::Kind::Unreadable:
        return "case pack missing or unreadable: " + e.path + " (" + e.error + ")";
    case CasePackError::Kind::SizeMismatch:
        return "case pack size differs: " + e.path + " has " + std::to_string(e.actual_size) + " bytes, expected " +
               std::to_string(e.expected_size);
    case CasePackError::Kind::DigestMismatch:
        return "case pack SHA-256 differs: " + e.path + " is " + e.actual_digest + ", expected " + e.expected_digest;
    case CasePackError::Kind::LoadFailed:
        return "case pack could not be loaded: " + e.path + " (" + e.error + ")";
    }
    return {};
}

tl::expected<CasePack, CasePackError> load_case_pack(const std::string& path, std::string_view expected_sha256, std::uint64_t expected_size)
{
    // Returns the unexpected wrapper, so the size and digest branches can still add their details
    // through value().
    const auto fail = [&](CasePackError::Kind kind, std::string error = {}) {
        CasePackError e;
        e.kind = kind;
        e.path = path;
        e.error = std::move(error);
        return tl::make_unexpected(std::move(e));
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(CasePackError::Kind::Unreadable, std::strerror(errno));
    base::Sha256 digest;
    std::uint64_t size = 0;
    std::vector<char> block(64 * 1024);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = in.gcount();
        digest.update(block.data(), static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    if (in.bad())
        return fail(CasePackError::Kind::Unreadable, std::strerror(errno));
    // Tested before the digest, so a file that was cut short is reported with its byte counts.
    if (size != expected_size) {
        auto e = fail(CasePackError::Kind::SizeMismatch);
        e.value().expected_size = expected_size;
        e.value().actual_size = size;
        return e;
    }
    const std::string actual = digest.finish_hex();
    if (lower_trimmed(expected_sha256) != actual) {
        auto e = fail(CasePackError::Kind::DigestMismatch);
        e.value().expected_digest = std::string(expected_sha256);
        e.value().actual_digest = actual;
        return e;
    }
    // Opening reads every entry and list of the pack into memory, far more work than checking a
    // paragraph, and a review asks paragraph by paragraph: the pack opened last is handed out again
    // while the file at its path still has the size and digest it was opened with (checked above
    // on every call). Its caches take their own locks, so concurrent checks may share it.
    static std::mutex kept_mutex;
    static std::optional<std::pair<std::string, CasePack>> kept;
    // Path and digest form the key together, so the same content under another path is opened
    // anew.
    std::string key = path + '\n' + actual;
    {
        // Released before the pack is opened, so a slow load does not hold up other callers. Two
        // threads that miss together may both load, and the one that finishes last has its pack
        // kept.
        const std::scoped_lock lock(kept_mutex);
        if (kept && kept->first == key)
            return kept->second;
    }
    auto pack = orq::provider::open_orq_pack(path);
    if (!pack)
        return fail(CasePackError::Kind::LoadFailed, pack.error());
    auto valence = orq::provider::load_verb_valence(path);
    if (!valence)
        return fail(CasePackError::Kind::LoadFailed, valence.error());
    auto closed = orq::roles::load_closed_lists();
    if (!closed)
        return fail(CasePackError::Kind::LoadFailed, closed.error());
    CasePack opened{std::make_shared<const orq::provider::OrqPack>(std::move(*pack)), std::move(*valence),
                    std::make_shared<const orq::roles::ClosedLists>(std::move(*closed)), orq::provider::default_rule_switches()};
    const std::scoped_lock lock(kept_mutex);
    // Replaces the pack kept before; copies handed out earlier keep theirs alive through the
    // shared pointer.
    kept.emplace(std::move(key), opened);
    return opened;
}

CaseEndingToken case_token_from_role(const RoleRecord& record, std::size_t token_count)
{
    if (record.unassigned || record.case_kind >= 5 || !record.basis || *record.basis > 3)
        return unmapped(record.role);
    // Indexed by the record's case number and skips 3: case 2 stays 2, case 3 becomes 4.
    // verdict_from_readings writes a vowel for 0 to 2, so the last two end as
    // END-NOT-NOMINAL-CASE.
    static constexpr std::array<std::uint8_t, 5> kCases = {0, 1, 2, 4, 5};
    static constexpr std::array<std::string_view, 4> kBases = {"closed_list", "position", "letter_ending", "order_and_marks"};
    CaseEndingToken t;
    // A governor index outside the sentence counts as none. The token then holds governor 0, which
    // the status alone tells apart from a real governor at word 0.
    const bool governed = record.governor && *record.governor < token_count;
    t.status = governed ? CaseEndingToken::Status::Governed : CaseEndingToken::Status::NotGoverned;
    t.governor = governed ? *record.governor : 0;
    t.basis = std::string(kBases[*record.basis]);
    t.role = record.role;
    t.mabni = record.mabni;
    t.case_ = kCases[record.case_kind];
    return t;
}

// The result has exactly token_count entries, so token i can be used with word i: surplus records
// are cut and missing ones become unmapped.
std::vector<CaseEndingToken> case_tokens_from_records(const std::vector<RoleRecord>& records, std::size_t token_count)
{
    std::vector<CaseEndingToken> out;
    out.reserve(token_count);
    for (std::size_t i = 0; i < records.size() && i < token_count; ++i)
        out.push_back(case_token_from_role(records[i], token_count));
    while (out.size() < token_count)
        out.push_back(unmapped("UNMAPPED"));
    return out;
}

std::vector<CaseEndingToken> check_case_ending(const CasePack& pack, const std::vector<std::string>& tokens)
{
    std::vector<RoleRecord> records;
    try {
        records = analyse_case_roles(pack, tokens);
    } catch (...) {
        // A fault of the rule engine must not stop the tester; nothing of its partial work is trusted.
        records.clear();
    }
    // After a fault the records are empty, so the whole sentence comes back unmapped and its
    // verdicts read END-NOT-CERTAIN.
    return case_tokens_from_records(records, tokens.size());
}

std::string bare_word(std::string_view word)
{
    std::u32string out;
    for (char32_t c : decode(word)) {
        if ((c >= 0x064B && c <= 0x065F) || c == 0x0640 || c == 0x0670)
            continue;
        out.push_back(c);
    }
    return encode(out);
}

// A match of spelling, not proof of a dual or plural: لسان ends in ان and is a singular. That is
// why plain_nominal uses it just for readings that state no number.
bool ends_with_inflecting_suffix(std::string_view word)
{
    const std::string bare = bare_word(word);
    static constexpr std::string_view kPairs[] = {"ات", "ان", "ين", "ون"};
    return std::any_of(std::begin(kPairs), std::end(kPairs), [&](std::string_view pair) { return std::string_view(bare).ends_with(pair); });
}

// Accepts a plain alif or an alif wasla before the lam, with marks removed first. الكتاب passes;
// والكتاب starts with a waw and does not.
bool has_definite_article(std::string_view word)
{
    const std::u32string bare = decode(bare_word(word));
    return bare.size() >= 2 && (bare[0] == 0x0627 || bare[0] == 0x0671) && bare[1] == 0x0644;
}

std::optional<std::string> apply_case_vowel(std::string_view word, char32_t vowel)
{
    std::u32string stem = decode(word);
    std::size_t letter = stem.size();
    // Steps back over the trailing marks, so `letter` ends one past the last letter. It reaches 0
    // when the word is empty or holds nothing but marks.
    while (letter > 0 && is_mark(stem[letter - 1]))
        --letter;
    if (letter == 0)
        return std::nullopt;
    // The vowels and sukun after the last letter give way to the case vowel; a shadda stays. Canonical
    // order writes a vowel before the shadda (قُّ) and most keyboards after it (قّـُ), so both are read.
    bool shadda = false;
    for (std::size_t i = letter; i < stem.size(); ++i) {
        const char32_t c = stem[i];
        if (c == kShadda)
            shadda = true;
        else if (!((c >= 0x064B && c <= 0x0650) || c == 0x0652))
            return std::nullopt;
    }
    if (!carries_vowel(stem[letter - 1]))
        return std::nullopt;
    // Cuts the marks after the last letter and leaves those inside the word. The shadda goes back
    // before the vowel whatever the input order was: الحقّ with a kasra ends in qaf, shadda,
    // kasra.
    stem.resize(letter);
    if (shadda)
        stem.push_back(kShadda);
    stem.push_back(vowel);
    return encode(stem);
}

// The order of the tests decides which code is given. The first three must not look at `lattice`,
// because case_ending_verdict passes an empty one for them.
CaseEndingVerdict verdict_from_readings(std::string_view word, const CaseEndingToken& token, const roles::LatticeToken& lattice)
{
    if (token.status == CaseEndingToken::Status::Unmapped)
        return code("END-NOT-CERTAIN");
    if (token.mabni)
        return code("END-MABNI");
    if (token.case_ >= 3)
        return code("END-NOT-NOMINAL-CASE");
    static constexpr char32_t kVowels[] = {kDamma, kFatha, kKasra};
    // The index stays within the three vowels because a case of 3 or more has returned above.
    const char32_t vowel = kVowels[token.case_];
    if (lattice.readings.empty())
        return code("END-NO-READING");
    // A split-off proclitic gives this code even when the article follows it.
    if ((lattice.split && lattice.split->proclitic) || !has_definite_article(word))
        return code("END-NOT-DEFINITE");
    const bool suffix = ends_with_inflecting_suffix(word);
    // Written only when every reading of the word takes its case on the last letter.
    if (!std::all_of(lattice.readings.begin(), lattice.readings.end(), [&](const roles::LatticeReading& r) { return plain_nominal(r, suffix); }))
        return code("END-NOT-PLAIN-TRIPTOTE");
    auto written = apply_case_vowel(word, vowel);
    if (!written)
        return code("END-FINAL-LETTER");
    return CaseEndingVerdict{std::move(written), {}};
}

CaseEndingVerdict case_ending_verdict(const CasePack& pack, std::string_view word, const CaseEndingToken& token)
{
    // Repeats the first three tests of verdict_from_readings to spare the lookup, so a change to
    // one must be made in both. If this let through a case missing there, the empty lattice would
    // give END-NO-READING.
    if (token.status == CaseEndingToken::Status::Unmapped || token.mabni || token.case_ >= 3)
        return verdict_from_readings(word, token, {});
    const roles::LatticeToken lattice = roles::lattice_token(*pack.pack, pack.valence, word, pack.switches);
    return verdict_from_readings(word, token, lattice);
}

}
