/*
 * Cuts a written Arabic word into pieces for one reading. The word first becomes letter clusters
 * that remember their byte starts; matching then compares bare letters only, so vowel marks,
 * spaces and tatweel in the query do not matter. A window of clusters shrinks from both sides:
 * prefixes from the front, suffixes from the back, then a verb's subject ending, and the remainder
 * is the stem. A piece that cannot be matched marks the result as unlocated, but pieces already
 * cut are kept. Cluster positions turn into byte offsets at the very end.
 */
#include "engines/engine-dalilex/readings/raw_pieces.h"

#include "engines/engine-dalilex/dataset/affix_pieces.h"
#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>
#include <array>
#include <set>

namespace calvera::dalilex::readings {

namespace {

std::string member_text(const json::Value& v, std::string_view key)
{
    const json::Value* m = v.get(key);
    return m && m->is_string() ? std::string(m->str()) : std::string();
}

bool member_is(const json::Value& v, std::string_view key, std::string_view text)
{
    const json::Value* m = v.get(key);
    return m && m->is_string() && m->str() == text;
}

std::string field(const dataset::TableRow& row, const char* column)
{
    const auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

std::size_t char_count(std::string_view t) { return text::to_chars(t).size(); }

std::string without_spaces_and_tatweel(std::string_view t)
{
    std::u32string out;
    for (char32_t c : text::to_chars(t)) {
        if (c == U'\u0640' || c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' || c == U'\u00a0')
            continue;
        out.push_back(c);
    }
    return text::from_chars(out);
}

// Counts the clusters at the end of [a, b) whose keys join to exactly the given text. The count
// stays below b - a, so at least one cluster is left for the stem. For "ها" at the end of five
// clusters, k = 1 gives "ا", k = 2 gives "ها", and 2 is returned. Empty text, or a window of fewer
// than two clusters, gives none.
std::optional<std::size_t> count_trailing_match(const std::vector<RawCluster>& clusters, std::size_t a, std::size_t b,
                                                std::string_view text)
{
    if (text.empty() || b < a + 2)
        return std::nullopt;
    for (std::size_t k = 1; k < b - a; ++k) {
        std::string joined;
        for (std::size_t i = b - k; i < b; ++i)
            joined += clusters[i].key;
        if (joined == text)
            return k;
        // Keys are never empty, so a longer tail only grows and cannot match any more.
        if (joined.size() > text.size())
            break;
    }
    return std::nullopt;
}

bool affix_row_has_form(const dataset::TableRow& row, std::string_view form)
{
    if (field(row, "form_vowelized") == form)
        return true;
    std::string part;
    const std::string allomorphs = field(row, "allomorphs");
    // The loop runs one step past the end so that the last part, which has no '|' behind it, is
    // compared too.
    for (std::size_t i = 0; i <= allomorphs.size(); ++i) {
        if (i == allomorphs.size() || allomorphs[i] == '|') {
            if (part == form)
                return true;
            part.clear();
        } else {
            part += allomorphs[i];
        }
    }
    return false;
}

bool holds(std::string_view text, std::u32string_view marks)
{
    for (char32_t c : text::to_chars(text))
        if (marks.find(c) != std::u32string_view::npos)
            return true;
    return false;
}

// Skips the first count of letters and returns the next ones with their marks, or an empty string
// when the split gives fewer than two parts.
std::string second_part(std::string_view text, std::size_t first, std::size_t second)
{
    const std::array<std::size_t, 2> counts{first, second};
    const std::vector<std::string> parts = dataset::split_by_letter_counts(text, counts);
    return parts.size() > 1 ? parts[1] : std::string();
}

// The id and the pronoun nature of a suffix the reading names without its id.
std::pair<std::string, bool> infer_suffix(const json::Value& reading, const std::vector<dataset::TableRow>& rows,
                                          const std::string& bare, std::size_t placed)
{
    const json::Value* vocalized_member = reading.get("vocalized");
    const std::string v = vocalized_member && vocalized_member->is_string() ? std::string(vocalized_member->str()) : "unknown";
    const std::size_t vn = char_count(text::strip_diacritics(v));
    const std::size_t sn = char_count(bare);
    // Letters in front of this suffix: all letters less its own and those of the suffixes already
    // cut behind it. For كِتَابُهُمْ with "هم" and nothing placed, 6 - 2 - 0 = 4 letters are
    // skipped and the vowelled هُمْ is compared with the table. The test before the subtraction
    // keeps the unsigned result from wrapping round.
    const std::size_t before = vn > sn + placed ? vn - sn - placed : 0;
    const std::string sv = second_part(v, before, sn);

    // The host narrows which affix rows may fit. Whatever is neither verb nor particle counts as a
    // noun, and a verb whose tense is none of the three below passes no host at all.
    std::optional<std::string> host = "noun";
    if (member_is(reading, "pos", "verb")) {
        const std::string tense = member_text(reading, "tense");
        host = tense == "imperative" ? std::optional<std::string>("verb_imperative")
               : tense == "present"  ? std::optional<std::string>("verb_imperfect")
               : tense == "past"     ? std::optional<std::string>("verb_past")
                                     : std::nullopt;
    } else if (member_is(reading, "pos", "particle")) {
        host = "particle";
    }
    std::set<std::string> ids;
    for (const auto& row : rows)
        if (dataset::affix_row_fits_bare(row, "suffix", bare, host) && affix_row_has_form(row, sv))
            ids.insert(field(row, "id"));
    // An id is given only when exactly one distinct id fits. Several fitting ids leave it
    // "unknown", yet the suffix still counts as a pronoun if all of them are pronoun ids. The
    // emptiness test matters because all_of is true for an empty set.
    std::string id = ids.size() == 1 ? *ids.begin() : std::string("unknown");
    bool pronoun = !ids.empty() && std::all_of(ids.begin(), ids.end(), [](const std::string& i) {
        return i.size() >= 8 && i.starts_with("afx_pag_");
    });

    // The speaker's yeh doubled onto a noun's final yeh (مُعَلِّمِيَّ, عَيْنَيَّ): a possessive, though no
    // slot row spells it so.
    const std::string sl = second_part(v, vn > sn + placed + 1 ? vn - sn - placed - 1 : 0, 1);
    const std::string lemma = member_text(reading, "lemma");
    const std::string lemma_bare = text::strip_diacritics(lemma);
    const std::size_t ln = char_count(lemma_bare);
    // The letter before the lemma's last one, with its marks. The lemma counts as ending in a
    // plain yeh when this letter carries no fatha, damma, sukun or tanween; a kasra or a missing
    // mark is accepted.
    const std::string lp = second_part(lemma, ln > 2 ? ln - 2 : 0, 1);
    const bool plain_yeh = lemma_bare.size() > 1 && lemma_bare.ends_with("ي") && !holds(lp, U"\u064e\u064f\u0652\u064b\u064c\u064d");
    const std::string number = member_text(reading, "number");
    // What the letter before the suffix must show depends on the number: a fatha for a dual, a
    // kasra for a singular whose lemma ends in a plain yeh. A plural is judged by its plural kind
    // instead. In عَيْنَيَّ the suffix slice is يَّ and the letter before it is نَ, so a dual
    // passes. Any other number fails.
    bool number_ok = false;
    if (number == "dual")
        number_ok = holds(sl, U"\u064e");
    else if (number == "plural")
        number_ok = member_is(reading, "plural_kind", "sound_m");
    else if (number == "singular")
        number_ok = plain_yeh && holds(sl, U"\u0650");
    // The yeh itself must carry both shadda and fatha. When all conditions hold, this overrides
    // whatever the table lookup found.
    if (member_is(reading, "pos", "noun") && member_is(reading, "state", "idafa") && bare == "ي" && holds(sv, U"\u0651")
        && number_ok && holds(sv, U"\u064e")) {
        id = "afx_pag_1s";
        pronoun = true;
    }
    return {id, pronoun};
}

}

// The first pass opens a cluster at each character that is not a mark, so marks stay with their
// letter; a mark at the very start opens one itself. The second pass computes the keys and drops
// clusters without a letter. Starts remain byte offsets into the original word: كَتَبَ gives 0, 4
// and 8, as each letter and each fatha takes two bytes.
std::vector<RawCluster> raw_clusters(std::string_view word)
{
    std::vector<RawCluster> all;
    std::size_t offset = 0;
    for (char32_t c : text::to_chars(word)) {
        // The length of the character in UTF-8, which turns decoded characters back into byte
        // offsets.
        const std::size_t size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (!text::is_arabic_mark(c) || all.empty())
            all.push_back({offset, {}});
        offset += size;
    }
    std::vector<RawCluster> kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The end comes from the uncut list, so a dropped space or tatweel does not leak into its
        // neighbour's key. Only entries up to i have been moved from, so the next start is still
        // readable.
        const std::size_t end = i + 1 < all.size() ? all[i + 1].start : word.size();
        all[i].key = without_spaces_and_tatweel(text::strip_diacritics(text::normalize_arabic_marks(word.substr(all[i].start, end - all[i].start))));
        if (!all[i].key.empty())
            kept.push_back(std::move(all[i]));
    }
    return kept;
}

// The written endings that mark a verb's subject. The alternatives of one person end in different
// letters, so at most one can match a given word end. The short forms serve verbs whose final
// letter is dropped, as و for وا before an attached object pronoun. An empty list means that no
// written ending is expected, which callers do not treat as a failure.
std::vector<std::string> subject_suffixes(std::string_view tense, std::string_view person)
{
    const auto is = [&](std::initializer_list<std::string_view> set) {
        return std::find(set.begin(), set.end(), person) != set.end();
    };
    if (tense == "past") {
        if (is({"1s", "2ms", "2fs"}))
            return {"ت"};
        if (is({"1p"}))
            return {"نا"};
        if (is({"2md", "2fd"}))
            return {"تما"};
        if (is({"2mp"}))
            return {"تم"};
        if (is({"2fp"}))
            return {"تن"};
        if (is({"3md", "3fd"}))
            return {"ا"};
        if (is({"3mp"}))
            return {"وا", "و"};
        if (is({"3fp"}))
            return {"ن"};
    } else if (tense == "present" || tense == "imperative") {
        if (is({"2fs"}))
            return {"ين", "ي"};
        if (is({"2md", "2fd", "3md", "3fd"}))
            return {"ان", "ا"};
        if (is({"2mp", "3mp"}))
            return {"ون", "وا", "و"};
        if (is({"2fp", "3fp"}))
            return {"ن"};
    }
    return {};
}

json::Value located_piece_objects(std::string_view word, const std::vector<RawCluster>& clusters, bool unlocated,
                                  const std::vector<RawPiece>& pieces)
{
    json::Array out;
    out.reserve(pieces.size());
    for (const RawPiece& p : pieces) {
        // The first piece starts at byte 0 and the last ends at the word's end, whatever the
        // clusters say, so dropped spaces or tatweel at the edges are still covered. Elsewhere a
        // piece ends where the next cluster starts, which leaves no gaps between adjoining pieces.
        // A nonzero "from" must be a valid cluster index.
        const std::size_t start = p.from == 0 ? 0 : clusters[p.from].start;
        const std::size_t end = p.to == clusters.size() ? word.size() : clusters[p.to].start;
        // The members in the byte order of their keys, which an object keeps, so nothing is sorted.
        std::vector<json::Member> members;
        members.reserve(5);
        if (p.affix_id && !p.affix_id->empty() && *p.affix_id != "unknown")
            members.push_back({"affix_id", json::Value(*p.affix_id)});
        members.push_back({"end", json::Value(static_cast<std::uint64_t>(end))});
        members.push_back({"kind", json::Value(p.kind)});
        members.push_back({"start", json::Value(static_cast<std::uint64_t>(start))});
        members.push_back({"text", json::Value(word.substr(start, end - start))});
        if (p.kind == "stem")
            members.push_back({"unlocated", json::Value(unlocated)});
        out.push_back(json::Value(json::Object::from_unsorted(std::move(members))));
    }
    return json::Value(std::move(out));
}

json::Value build_raw_pieces(std::string_view word, const json::Value& reading, const std::vector<dataset::TableRow>& affix_rows)
{
    return build_raw_pieces(word, raw_clusters(word), reading, affix_rows);
}

json::Value build_raw_pieces(std::string_view word, const std::vector<RawCluster>& clusters, const json::Value& reading,
                             const std::vector<dataset::TableRow>& affix_rows)
{
    const std::size_t n = clusters.size();
    const json::Value* prefix = reading.get("prefix");
    const json::Value* suffix = reading.get("suffix");
    const bool is_verb = member_is(reading, "pos", "verb");
    const std::string tense = member_text(reading, "tense");
    const std::string person = member_text(reading, "person");
    // The word holds no letters, for example only tatweel. An empty word gives no pieces;
    // otherwise the whole text becomes one stem, unlocated if the reading names affixes or expects
    // a subject ending, since none of them can be placed.
    if (n == 0) {
        if (word.empty())
            return json::Value(json::Array{});
        const bool unlocated = (prefix && prefix->as_array() && !prefix->as_array()->empty())
                               || (suffix && suffix->as_array() && !suffix->as_array()->empty())
                               || (is_verb && !subject_suffixes(tense, person).empty());
        json::Value piece = json::Value::object({{"start", json::Value(0)},
                                                 {"end", json::Value(static_cast<std::uint64_t>(word.size()))},
                                                 {"kind", json::Value("stem")},
                                                 {"text", json::Value(word)},
                                                 {"unlocated", json::Value(unlocated)}});
        return json::Value(json::Array{std::move(piece)});
    }
    bool unlocated = false;
    // The clusters not yet assigned are [p, e). Both ends move only after a successful match.
    std::size_t p = 0;
    std::size_t e = n;
    std::vector<RawPiece> front;
    std::vector<RawPiece> back;  // in the order found, outermost first

    if (prefix && prefix->as_array()) {
        for (const json::Value& element : *prefix->as_array()) {
            const std::string t = member_text(element, "text");
            const std::string b = text::strip_diacritics(t);
            // A prefix without known letters cannot be measured, and the place of the next one
            // depends on it, so the search stops here.
            if (b.empty() || t == "unknown") {
                unlocated = true;
                break;
            }
            std::string joined;
            std::size_t q = p;
            bool found = false;
            // Adds clusters until their keys spell the prefix, and gives up at the first letter
            // that departs from it. For "ال" the keys join to "ا", then "ال", and q ends two
            // clusters further on.
            while (q < n) {
                joined += clusters[q++].key;
                if (joined == b) {
                    found = true;
                    break;
                }
                if (joined.size() > b.size() || !b.starts_with(joined))
                    break;
            }
            // A prefix that would use up the whole word is refused, because the stem needs at
            // least one cluster.
            if (!found || q == n) {
                unlocated = true;
                break;
            }
            const json::Value* id = element.get("affix_id");
            front.push_back({"prefix", p, q, id && id->is_string() ? std::optional<std::string>(std::string(id->str())) : std::nullopt});
            p = q;
        }
    }

    if (suffix && suffix->as_array()) {
        std::size_t placed = 0;
        const json::Array& items = *suffix->as_array();
        // Suffixes are listed in reading order but cut from the word's end, so the last one goes
        // first.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const std::string t = member_text(*it, "text");
            const std::string b = text::strip_diacritics(t);
            if (t == "unknown") {
                unlocated = true;
                break;
            }
            const std::optional<std::size_t> k = count_trailing_match(clusters, p, e, b);
            if (!k) {
                unlocated = true;
                break;
            }
            const json::Value* given = it->get("affix_id");
            std::string id = given && given->is_string() ? std::string(given->str()) : "unknown";
            // The same pronoun is an object on a verb and a possessive on everything else.
            const std::string pronoun_kind = is_verb ? "pronoun_object" : "pronoun_possessive";
            std::string kind = "suffix";
            if (id == "unknown") {
                auto [inferred, pronoun] = infer_suffix(reading, affix_rows, b, placed);
                id = inferred;
                kind = pronoun ? pronoun_kind : "suffix";
            } else if (id.size() > 7 && id.starts_with("afx_pag_")) {
                kind = pronoun_kind;
            }
            back.push_back({kind, e - *k, e, id});
            e -= *k;
            // Counted only after the inference above, which needs the letters behind the current
            // suffix without its own.
            placed += char_count(b);
        }
    }

    // The subject ending stands inside any object pronoun, so it can be matched only after the
    // suffixes are cut. In كتبوه the ه goes first; then وا fails, و matches, and the stem is كتب.
    if (is_verb) {
        const std::vector<std::string> endings = subject_suffixes(tense, person);
        bool matched = false;
        for (const std::string& c : endings) {
            if (const auto k = count_trailing_match(clusters, p, e, c)) {
                back.push_back({"pronoun_subject", e - *k, e, "afx_subj_" + person});
                e -= *k;
                matched = true;
                break;
            }
        }
        if (!endings.empty() && !matched)
            unlocated = true;
        // The feminine ت stands before the dual alif, so it is looked for after that alif is cut:
        // كتبتا loses ا, then ت. Not finding it does not mark the stem as unlocated.
        if (tense == "past" && (person == "3fs" || person == "3fd")) {
            if (const auto k = count_trailing_match(clusters, p, e, "ت")) {
                back.push_back({"suffix", e - *k, e, std::string("afx_past_feminine")});
                e -= *k;
            }
        }
    }

    std::vector<RawPiece> pieces = std::move(front);
    // The stem is never empty here, since both prefix and trailing matches leave a cluster over.
    // The back pieces were found from the outside in and are reversed to follow in word order.
    pieces.push_back({"stem", p, e, std::nullopt});
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        pieces.push_back(*it);
    return located_piece_objects(word, clusters, unlocated, pieces);
}

}
