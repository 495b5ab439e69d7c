/*
 * Turns a dictionary's JSON answer into checked readings, and sentences into hash keys. The
 * engine's answer goes through map_dictionary_json(), which pairs each typed reading with its JSON
 * object by reading_id, fits the pieces to the word and validates the result. One reading that
 * fails makes the whole call fail, so callers get no partial list. The sentence key is separate
 * work: it reduces a sentence to a plain form before hashing, so that differences in vowel marks
 * or spacing do not matter.
 */
#include "engines/cv-grammar/irab/mapping.h"

#include "engines/engine-dalilex/adapter/dictionary_adapter.h"
#include "engines/engine-dalilex/readings/readings_query.h"

#include "base/case_map.h"
#include "base/sha256.h"
#include "base/utf8.h"

namespace calvera::cvgrammar::irab {

namespace {

namespace adapter = dalilex::adapter;

tl::unexpected<IrabMappingError> unavailable(std::string text)
{
    return tl::make_unexpected(IrabMappingError{IrabMappingError::Kind::EngineUnavailable, std::move(text), {}});
}
tl::unexpected<IrabMappingError> invalid(const IrabAnswerError& e) { return tl::make_unexpected(IrabMappingError{IrabMappingError::Kind::InvalidData, {}, e}); }

FeatureValue feature(const adapter::FeatureValue& v)
{
    if (std::holds_alternative<adapter::NotApplicable>(v))
        return FeatureNotApplicable{};
    if (const auto* one = std::get_if<std::string>(&v))
        return *one;
    if (const auto* many = std::get_if<std::vector<std::string>>(&v))
        return *many;
    // Whatever is neither marked as not applicable nor holds text counts as unknown.
    return FeatureUnknown{};
}

// These features come without a basis, so it is set to "unknown"; based() uses the dictionary's
// basis where there is one.
Attribute<FeatureValue> plain(const adapter::FeatureValue& v) { return {feature(v), "unknown"}; }
Attribute<FeatureValue> based(const adapter::BasedFeature& v) { return {feature(v.value), v.basis.value_or("unknown")}; }

// A missing member and a value that is not a boolean both count as false.
bool is_true(const json::Value* v) { return v && v->is_bool() && v->boolean(); }

bool same_id(const json::Value& item, std::string_view id)
{
    const json::Value* rid = item.get("reading_id");
    return rid && rid->is_string() && rid->str() == id;
}

// One unlocated piece is enough to mark the whole reading, since the pieces must cover the word
// without a gap.
bool unlocated(const json::Value& object)
{
    if (is_true(object.get("unlocated")))
        return true;
    const json::Value* pieces = object.get("pieces");
    if (!pieces || !pieces->as_array())
        return false;
    for (const json::Value& p : *pieces->as_array())
        if (p.is_object() && is_true(p.get("unlocated")))
            return true;
    return false;
}

// Zero-width characters are absent on purpose: dropped_from_key() removes them, so they never
// separate words.
bool is_whitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028
        || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Covers Arabic vowel marks, the tatweel, zero-width characters and direction controls, so a
// vowelled sentence and its bare spelling get the same key.
bool dropped_from_key(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x061C || c == 0x0640 || c == 0x0670 || (c >= 0x08CA && c <= 0x08FF)
        || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED)
        || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}

std::string IrabMappingError::display() const
{
    if (kind == Kind::InvalidData)
        return "invalid I'rab data: " + irab_answer_error_text(answer_error);
    return "engine unavailable: " + text;
}

PieceKind piece_kind(std::string_view kind)
{
    if (kind == "prefix")
        return PieceKind::Prefix;
    if (kind == "suffix")
        return PieceKind::Suffix;
    if (kind == "pronoun_subject")
        return PieceKind::SubjectPronoun;
    if (kind == "pronoun_object")
        return PieceKind::ObjectPronoun;
    if (kind == "pronoun_possessive")
        return PieceKind::PossessivePronoun;
    return PieceKind::Other;
}

tl::expected<MappedReadings, IrabMappingError> map_dictionary_json(const json::Value& answer, std::string_view word)
{
    if (!answer.is_object())
        return unavailable("dictionary answer has no readings list");
    if (const json::Value* error = answer.get("error"))
        return unavailable(error->to_compact());
    const json::Value* list = answer.get("readings");
    if (!list || !list->as_array())
        return unavailable("dictionary answer has no readings list");
    auto typed = adapter::readings_from_answer(answer);
    if (!typed)
        return unavailable(typed.error().text());
    const json::Array& objects = *list->as_array();
    MappedReadings out;
    for (const adapter::DictionaryReading& d : *typed) {
        // objects.size() stands for "not found" until a matching object turns up.
        std::size_t at = objects.size();
        for (std::size_t k = 0; k < objects.size(); ++k)
            if (same_id(objects[k], d.reading_id)) {
                at = k;
                break;
            }
        if (at == objects.size() || d.reading_id.empty() || d.reading_id == "unknown")
            return unavailable("dictionary reading id mismatch");
        // The id is the only link between a typed reading and its object, so a second object with
        // the same id would leave the pairing open.
        for (std::size_t k = at + 1; k < objects.size(); ++k)
            if (same_id(objects[k], d.reading_id))
                return unavailable("duplicate dictionary reading id");
        const json::Value& object = objects[at];

        IrabReading r;
        r.lemma = plain(d.lemma);
        r.pos = {std::string(d.pos), "unknown"};
        r.person = plain(d.person);
        r.tense = plain(d.tense);
        r.mood = plain(d.mood);
        r.voice = plain(d.voice);
        r.gender = based(d.gender);
        r.number = based(d.number);
        r.state = based(d.state);
        r.case_kind = based(d.case_kind);
        r.declension = based(d.declension);
        r.via_variant = {d.via_variant, "unknown"};
        r.sources = {d.sources, "unknown"};
        r.text = std::string(word);

        std::vector<adapter::ReadingPiece> pieces = d.pieces;
        // Without usable positions the reading gets one stem over the whole word. An empty word
        // gets no piece at all and still passes the coverage test, as 0 equals 0.
        if (unlocated(object)) {
            pieces.clear();
            if (!word.empty())
                pieces.push_back({"stem", std::string(word), std::nullopt, 0, word.size()});
        }
        // The first pass checks the dictionary's own spans, with `s` as the end of the piece
        // before. It has to run before the spans are widened below, which would hide a fault in
        // them.
        std::size_t s = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const auto& p = pieces[i];
            if (auto f = check_piece(word, i, s, static_cast<std::size_t>(p.start), static_cast<std::size_t>(p.end), p.text, false))
                return invalid(*f);
            s = static_cast<std::size_t>(p.end);
        }
        if (s != word.size())
            return invalid(IrabAnswerError{IrabAnswerError::Kind::IncompleteCoverage, 0, 0, 0, 0, s, word.size()});
        // The second pass gives the marks after a piece to that piece. If the stem is bytes 0 to
        // 6, the suffix 6 to 10, and bytes 6 to 8 are a mark, the stem becomes 0 to 8 and the
        // suffix 8 to 10.
        std::size_t off = 0;
        for (const auto& p : pieces) {
            std::size_t e = static_cast<std::size_t>(p.end);
            while (e < word.size()) {
                const auto dcode = base::utf8::decode(word, e);
                if (!is_irab_mark(dcode.scalar))
                    break;
                e += dcode.length;
            }
            // A piece swallowed whole by the marks of the one before it stays empty and fails below.
            e = std::max(e, off);
            r.pieces.push_back(MappedPiece{std::string(word.substr(off, e - off)), p.affix_id, off, e, piece_kind(p.kind)});
            off = e;
        }
        // Validated again because the widening has changed the spans and texts checked above.
        if (auto ok = validate_irab_answer(r); !ok)
            return invalid(ok.error());
        out.emplace_back(std::move(r), object);
    }
    return out;
}

tl::expected<MappedReadings, IrabMappingError> map_dictionary_answer(const adapter::DictionaryEngine& engine, std::string_view word)
{
    // The ranker and engine pointers must be set, as both are dereferenced here.
    auto answer = dalilex::readings::query_readings(*engine.ranker, *engine.engine, engine.config, word, engine.options);
    if (!answer)
        return unavailable(adapter::readings_to_string(answer.error()).text());
    return map_dictionary_json(*answer, word);
}

std::string irab_sentence_key(std::string_view sentence)
{
    // NFC has to come before marks are dropped: 0x0627 followed by 0x0654 composes to 0x0623,
    // which is kept. Otherwise 0x0654 would be dropped and the two spellings would get different
    // keys.
    const std::string text = base::unicode_nfc(sentence);
    std::string out;
    // A space is written only once another kept character follows, so runs shrink to one space and
    // both ends are trimmed: "  a \t b " becomes "a b".
    bool space_due = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const std::string_view raw = std::string_view(text).substr(i, d.length);
        i += d.length;
        // Leaves space_due as it is, so a dropped mark between two spaces does not split the run.
        if (dropped_from_key(d.scalar))
            continue;
        if (is_whitespace(d.scalar)) {
            space_due = space_due || !out.empty();
            continue;
        }
        if (space_due) {
            out += ' ';
            space_due = false;
        }
        // Alef wasla is written as plain alef, so both spellings share a key. Changing any of
        // these rules changes the keys, and those computed earlier stop matching.
        if (d.scalar == 0x0671)
            out += base::utf8::encode(0x0627);
        else
            out.append(raw);
    }
    return base::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
}

}
