/*
 * Turns the "prefix" or "suffix" value of a reading into piece objects that pair a text with an
 * affix id. A list is looked up id by id. A text is stripped of its marks, cut into slots by a
 * recursive search over the slot table, and the cut with the fewest pieces is carried back onto
 * the vocalised text. The cuts are kept in a memo that the data set holds behind a lock, so
 * readings with the same side, host and bare text share one search. Whatever cannot be decided
 * gets the id "unknown" instead of an error.
 */
#include "engines/engine-dalilex/dataset/affix_pieces.h"

#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/text_lines.h"
#include "base/utf8.h"

#include <algorithm>
#include <set>

namespace calvera::dalilex::dataset {

namespace {

// A missing column reads as an empty string, so callers cannot tell it from a blank cell.
std::string field(const TableRow& row, const char* column)
{
    const auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

const std::string kFormBare = "form_bare";

// A row of the slot table that may hold a piece of the text being cut: its side and host fit, and
// its bare form occurs in the text. Only these are tried for each piece, rather than the whole table
// for every piece.
struct SlotCandidate {
    std::size_t row;
    // A view into the table row, so the candidates must not outlive the slot table they were built
    // from.
    std::string_view form;
    std::int64_t order;
};

// Depth-first search over the cuts of `bare` from `at` onward. `bound` is the lowest order among
// the rows of the piece before, and a slot fits only when its order is strictly higher. Taking the
// lowest leaves the most room: after a piece whose rows have orders 2 and 5, a slot of order 3
// still fits.
void search(const std::vector<SlotCandidate>& slots, const std::u32string& bare, std::size_t at, std::int64_t bound,
            std::vector<AffixSegment>& current, std::vector<std::vector<AffixSegment>>& out)
{
    // The whole text is used up, so the pieces gathered so far form one complete cut. An empty
    // text gets here at once and yields a single cut without pieces.
    if (at == bare.size()) {
        out.push_back(current);
        return;
    }
    // Ends run from the longest piece down, which gives the order of the results. A piece has at
    // least one character, so each recursion moves forward and the search ends.
    for (std::size_t end = bare.size(); end > at; --end) {
        const std::string piece = text::from_chars(bare.substr(at, end - at));
        AffixSegment segment{piece, {}};
        std::int64_t lowest = 0;
        for (const SlotCandidate& slot : slots) {
            if (slot.form != piece || slot.order <= bound)
                continue;
            // An empty row list marks the first match, so the order has to be taken before the row
            // is pushed.
            lowest = segment.rows.empty() ? slot.order : std::min(lowest, slot.order);
            segment.rows.push_back(slot.row);
        }
        if (segment.rows.empty())
            continue;
        current.push_back(std::move(segment));
        search(slots, bare, end, lowest, current, out);
        current.pop_back();
    }
}

// Gives the host name that the slot table's "host" column is compared with. No value means the
// host is undecided, as for a verb without a tense, and then rows of every host are accepted. A
// part of speech other than particle or verb counts as a noun.
std::optional<std::string> host_kind(const ReadingsDataSet& data, const json::Value& row, std::string_view pos)
{
    if (pos == "particle")
        return "particle";
    if (pos != "verb")
        return "noun";
    const json::Value tense = json_get(row, "tense_id");
    if (tense.is_null())
        return std::nullopt;
    const std::string label = id_label(data, "tense_id", tense);
    if (label == "imperative")
        return "verb_imperative";
    if (label == "present")
        return "verb_imperfect";
    if (label == "past")
        return "verb_past";
    return std::nullopt;
}

}

std::string id_label(const ReadingsDataSet& data, std::string_view column, const json::Value& value)
{
    const std::optional<std::int64_t> id = json_as_int(value);
    // A boolean is refused even when it could be read as a number, so true never picks up the
    // label of an id.
    if (!id || value.type() == json::Value::Type::Bool)
        return "unknown";
    const auto it = data.arabize_ids.find({std::string(column), *id});
    return it == data.arabize_ids.end() ? "unknown" : it->second;
}

json::Value allowed_or_unknown(const ReadingsDataSet& data, std::string_view key, const json::Value& value)
{
    // A key that is absent, or whose entry is not an array, also ends in "unknown".
    if (const json::Value* allowed = data.enums.get(key); allowed && allowed->as_array()) {
        for (const json::Value& v : *allowed->as_array()) {
            if (v == value)
                return value;
        }
    }
    return json::Value("unknown");
}

std::int64_t row_slot_order(const TableRow& row)
{
    // A blank or malformed order counts as 0. That passes the starting bound of -1 but no bound
    // set by an earlier piece, so such a row can only be the first piece of a cut.
    return parse_whole_number(base::trim_whitespace(field(row, "slot_order"))).value_or(0);
}

bool affix_row_fits_bare(const TableRow& row, std::string_view side, std::string_view bare, const std::optional<std::string>& host)
{
    if (field(row, "side") != side || field(row, "form_bare") != bare)
        return false;
    if (!host)
        return true;
    // The host cell lists its hosts separated by '|', and "any" in the list matches whichever host
    // is asked for.
    for (const std::string& h : base::split_fields(field(row, "host"), '|')) {
        if (h == "any" || h == *host)
            return true;
    }
    return false;
}

std::vector<std::vector<AffixSegment>> affix_segmentations(const std::vector<TableRow>& slots, std::string_view side,
                                                           const std::optional<std::string>& host, std::string_view bare)
{
    std::vector<std::vector<AffixSegment>> out;
    std::vector<AffixSegment> current;
    // Cutting works on code points, so a piece never ends inside the bytes of a letter.
    const std::u32string chars = text::to_chars(bare);
    // Every piece tried is a run of these characters, so a row whose bare form is not in their text
    // holds none of them (a row without a bare form holds only the empty piece, which is never tried).
    const std::string whole = text::from_chars(chars);
    std::vector<SlotCandidate> candidates;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto form = slots[i].find(kFormBare);
        if (form == slots[i].end() || form->second.empty() || whole.find(form->second) == std::string::npos)
            continue;
        // The row's own bare form is passed in, so only the side and the host can rule it out
        // here.
        if (!affix_row_fits_bare(slots[i], side, form->second, host))
            continue;
        candidates.push_back({i, form->second, row_slot_order(slots[i])});
    }
    search(candidates, chars, 0, -1, current, out);
    return out;
}

namespace {

constexpr std::size_t kSegmentationMemoEntries = 4096;

std::shared_ptr<const AffixSegmentations> memo_segmentations(const ReadingsDataSet& data, std::string_view side,
                                                             const std::optional<std::string>& host, std::string_view bare)
{
    // Side, host and bare text joined with separators none of them holds.
    std::string key(side);
    key += '\x1F';
    // A marker of its own for an undecided host keeps that key apart from a named host, whose
    // search accepts fewer rows.
    key += host ? *host : std::string_view("\x1E");
    key += '\x1F';
    key += bare;
    SegmentationMemo& memo = *data.segmentations;
    {
        // The lock covers only the lookup and is released while the cuts are made. Two threads may
        // therefore cut the same text at once; both results are equal, and each caller gets a
        // valid one. Shared ownership keeps a result alive after the memo is cleared.
        std::lock_guard lock(memo.lock);
        if (const auto hit = memo.entries.find(key); hit != memo.entries.end())
            return hit->second;
    }
    auto made = std::make_shared<const AffixSegmentations>(affix_segmentations(data.affix_slots, side, host, bare));
    std::lock_guard lock(memo.lock);
    // Bounded for a process that meets affixes without end; they are a small closed set in practice.
    if (memo.entries.size() >= kSegmentationMemoEntries)
        memo.entries.clear();
    memo.entries.emplace(std::move(key), made);
    return made;
}

}

std::vector<json::Value> affix_pieces(const ReadingsDataSet& data, const json::Value& value, std::string_view side,
                                      const json::Value& row, std::string_view pos)
{
    std::vector<json::Value> out;
    // No affix gives no pieces, which differs from one piece marked "unknown".
    if (value.is_null() || (value.is_string() && value.str().empty()) || (value.as_array() && value.as_array()->empty()))
        return out;
    if (const json::Array* items = value.as_array()) {
        for (const json::Value& item : *items) {
            const std::string t = json_text(item);
            // An id is tried as a slot first and as a pronoun second, and each item yields exactly
            // one piece, so the output keeps the length and order of the list.
            if (const auto slot = data.affix_slot_index.find(t); slot != data.affix_slot_index.end()) {
                out.push_back(piece_object(text::normalize_arabic_marks(field(data.affix_slots[slot->second], "form_vowelized")), t));
            } else if (const auto pronoun = data.pronouns.find(t); pronoun != data.pronouns.end()) {
                const std::vector<std::string> refs = base::split_fields(field(pronoun->second, "affix_ref"), '|');
                std::string form = field(pronoun->second, "form_vowelized");
                if (form.empty())
                    form = field(pronoun->second, "form_bare");
                if (form.empty())
                    form = t;
                // A pronoun that refers to several slots, as in "x|y", keeps its text but gets no
                // id, since neither slot can be preferred.
                const bool single = refs.size() == 1 && data.affix_slot_index.contains(refs[0]);
                out.push_back(piece_object(text::normalize_arabic_marks(form), single ? refs[0] : "unknown"));
            } else {
                out.push_back(piece_object("unknown", "unknown"));
            }
        }
        return out;
    }
    const std::string vocalized = text::normalize_arabic_marks(json_text(value));
    const std::string bare = text::strip_diacritics(vocalized);
    // The value consists of marks only, so there are no letters to cut. It is matched whole
    // against the vowelled forms, and only a single matching row gives an id.
    if (bare.empty()) {
        std::vector<const TableRow*> rows;
        for (const TableRow& r : data.affix_slots) {
            if (field(r, "side") == side && field(r, "form_vowelized") == vocalized)
                rows.push_back(&r);
        }
        out.push_back(piece_object(vocalized, rows.size() == 1 ? field(*rows[0], "id") : std::string("unknown")));
        return out;
    }
    const std::shared_ptr<const AffixSegmentations> memo = memo_segmentations(data, side, host_kind(data, row, pos), bare);
    const AffixSegmentations& segmentations = *memo;
    if (segmentations.empty()) {
        out.push_back(piece_object(vocalized, "unknown"));
        return out;
    }
    // The cut with the fewest pieces wins. The search yields each cut once, so two cuts tied for
    // the fewest differ in some piece: three letters cut as 1+2 and as 2+1 leave the whole text as
    // one "unknown" piece.
    std::size_t fewest = segmentations.front().size();
    for (const auto& s : segmentations)
        fewest = std::min(fewest, s.size());
    const std::vector<AffixSegment>* first = nullptr;
    for (const auto& s : segmentations) {
        if (s.size() != fewest)
            continue;
        if (!first) {
            first = &s;
            continue;
        }
        for (std::size_t i = 0; i < fewest; ++i) {
            if (s[i].text != (*first)[i].text) {
                out.push_back(piece_object(vocalized, "unknown"));
                return out;
            }
        }
    }
    std::vector<std::size_t> counts;
    // Letter counts carry the cut over to the vocalised text, where the marks between the letters
    // would shift plain offsets.
    for (const AffixSegment& segment : *first)
        counts.push_back(text::to_chars(segment.text).size());
    const std::vector<std::string> cut = split_by_letter_counts(vocalized, counts);
    for (std::size_t i = 0; i < first->size() && i < cut.size(); ++i) {
        const AffixSegment& segment = (*first)[i];
        // The set merges rows that share an id, so the piece is "unknown" only when its rows name
        // different ids.
        std::set<std::string> ids;
        for (std::size_t r : segment.rows)
            ids.insert(field(data.affix_slots[r], "id"));
        out.push_back(piece_object(cut[i].empty() ? segment.text : cut[i], ids.size() == 1 ? *ids.begin() : std::string("unknown")));
    }
    return out;
}

}
