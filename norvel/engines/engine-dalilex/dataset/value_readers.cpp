/*
 * Reads loosely typed JSON values as texts, whole numbers and truth values, and cuts text into
 * pieces by letter count without parting a letter from its marks. One conversion to text underlies
 * the others: the variants for missing and for false values first decide whether there is a value
 * and then call it, and it leaves numbers and containers to the canonical JSON writer. The
 * functions keep no changing state and leave their input as it is; results are copies, except for
 * the member lookup that returns a reference.
 */
#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/engine-dalilex/dataset/validation.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace calvera::dalilex::dataset {

namespace {

// A fixed ASCII set, independent of the locale, so the bytes of multi-byte characters never match.
bool is_outer_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}

// The special spellings hold for the outermost value only: null gives "None", but an array holding
// null gives "[null]", and texts inside containers keep their quotes.
std::string json_text(const json::Value& v)
{
    if (v.is_null())
        return "None";
    if (v.is_bool())
        return *v.as_bool() ? "True" : "False";
    if (v.is_string())
        return std::string(v.str());
    return canonical_json_text(v);
}

bool json_truthy(const json::Value& v)
{
    switch (v.type()) {
    case json::Value::Type::Null: return false;
    case json::Value::Type::Bool: return *v.as_bool();
    case json::Value::Type::U64: return v.u64() != 0;
    case json::Value::Type::I64: return v.i64() != 0;
    case json::Value::Type::F64: return v.f64() != 0.0 || std::isnan(v.f64());
    // Only the length counts, so the texts "0" and "False" are true while the number 0 is false.
    case json::Value::Type::String: return !v.str().empty();
    case json::Value::Type::Array: return !v.as_array()->empty();
    case json::Value::Type::Object: return !v.as_object()->empty();
    }
    return false;
}

std::optional<std::int64_t> json_as_int(const json::Value& v)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    switch (v.type()) {
    case json::Value::Type::Bool: return *v.as_bool() ? 1 : 0;
    case json::Value::Type::I64: return v.i64();
    // A value above the signed maximum is held at that maximum, where a plain cast would turn it
    // negative.
    case json::Value::Type::U64: return v.u64() > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(v.u64());
    case json::Value::Type::F64: {
        const double d = v.f64();
        // 3.0 passes and 3.5 gives none, as do infinity and NaN.
        if (!std::isfinite(d) || std::trunc(d) != d)
            return std::nullopt;
        // As a double this literal is 2^63, one more than the signed maximum. Casting it would be
        // undefined, so it is caught with >=; the next lower double, 2^63 - 1024, still fits.
        if (d >= 9223372036854775807.0)
            return kMax;
        if (d <= -9223372036854775808.0)
            return kMin;
        return static_cast<std::int64_t>(d);
    }
    case json::Value::Type::String: {
        std::string_view t = v.str();
        while (!t.empty() && is_outer_space(t.front()))
            t.remove_prefix(1);
        while (!t.empty() && is_outer_space(t.back()))
            t.remove_suffix(1);
        // from_chars reads a minus sign but no plus sign, so one plus is dropped here: "+5" gives
        // 5, while "++5" still starts with a plus and gives none.
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        // The text must not be empty from here on, because the check after parsing reads its first
        // character.
        if (t.empty() || t == "-")
            return std::nullopt;
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        // The whole text must be used up, so "12a" and "3.0" give none. A number too large for 64
        // bits also gives none, where a JSON number would be saturated.
        if (ec != std::errc() || end != t.data() + t.size() || t.front() == '+')
            return std::nullopt;
        return n;
    }
    default: return std::nullopt;
    }
}

json::Value json_text_or_unknown(const json::Value& v)
{
    if (v.is_null())
        return json::Value("unknown");
    if (v.is_string())
        return json::Value(v.str().empty() ? std::string("unknown") : std::string(v.str()));
    if (const json::Array* items = v.as_array()) {
        if (items->empty())
            return json::Value("unknown");
        // Items are joined by their plain text: [1, "a", null] gives "1|a|None".
        std::string joined;
        for (std::size_t i = 0; i < items->size(); ++i)
            joined += (i ? "|" : "") + json_text((*items)[i]);
        return json::Value(joined);
    }
    // False and zero are values here and give "False" and "0", not "unknown".
    return json::Value(json_text(v));
}

// The number 0 gives empty text, whereas the text "0" is kept.
std::string json_text_if_truthy(const json::Value& v) { return json_truthy(v) ? json_text(v) : std::string(); }

const json::Value& json_get(const json::Value& v, std::string_view key)
{
    // The reference returned for an absent member needs an object that outlives the call, so one
    // null is kept for the whole process.
    static const json::Value null;
    const json::Value* member = v.get(key);
    return member ? *member : null;
}

std::string json_get_str(const json::Value& v, std::string_view key)
{
    const json::Value* member = v.get(key);
    // Nothing is converted: a member holding the number 5 gives empty text, the same as an absent
    // one.
    return member && member->is_string() ? std::string(member->str()) : std::string();
}

// Builds a new value from the bottom up. Keys are copied unchanged and array items keep their
// order.
json::Value normalize_json_marks(const json::Value& v)
{
    if (v.is_string())
        return json::Value(text::normalize_arabic_marks(v.str()));
    if (const json::Array* items = v.as_array()) {
        json::Array out;
        for (const auto& item : *items)
            out.push_back(normalize_json_marks(item));
        return json::Value(std::move(out));
    }
    if (const json::Object* object = v.as_object()) {
        json::Object out;
        for (const auto& member : object->members())
            out.set(member.key, normalize_json_marks(member.value));
        return json::Value(std::move(out));
    }
    return v;
}

// The label must match byte for byte, so one with extra spaces or vowel marks gives none.
std::optional<std::string> ending_class_code(std::string_view label)
{
    struct Code {
        std::string_view label;
        std::string_view code;
    };
    static constexpr Code kCodes[] = {
        {"صحيح", "triptote"},           {"تاء مربوطة", "triptote"},       {"منقوص", "defective"},
        {"مقصور ثلاثي واوي", "maqsur"}, {"مقصور ثلاثي يائي", "maqsur"}, {"مقصور فوق الثلاثي", "maqsur"},
        {"ممدود همزته أصلية", "mamdud"}, {"ممدود همزته منقلبة", "mamdud"}, {"ممدود همزته للتأنيث", "mamdud"},
    };
    for (const auto& c : kCodes) {
        if (c.label == label)
            return std::string(c.code);
    }
    return std::nullopt;
}

// An empty prefix in the list matches every text, and an empty list matches none.
bool starts_with_any(std::span<const std::string_view> prefixes, std::string_view t)
{
    for (std::string_view p : prefixes) {
        if (t.starts_with(p))
            return true;
    }
    return false;
}

// Returns exactly one piece per count. For a letter B with a mark, then Y and T, the counts 1 and
// 2 give B with its mark, and YT. Text left after the last count is dropped; if the text runs out
// early, the remaining pieces are short or empty.
std::vector<std::string> split_by_letter_counts(std::string_view t, std::span<const std::size_t> counts)
{
    // The pieces are cut from the text's own bytes rather than from a copy of its characters; a
    // malformed sequence reads as U+FFFD and is written so, as a copy of the characters would give.
    std::vector<std::string> out;
    out.reserve(counts.size());
    std::size_t at = 0;
    // Looks at the character at `at` without moving. The caller must check first that text is
    // left.
    const auto next = [&]() {
        const base::utf8::Decoded d = base::utf8::decode(t, at);
        return std::pair{d, text::is_arabic_mark(d.scalar)};
    };
    // Moves `at` past the character, so `d` must have been decoded at the current position.
    const auto take = [&](std::string& piece, const base::utf8::Decoded& d) {
        if (d.valid)
            piece.append(t.substr(at, d.length));
        else
            base::utf8::append(piece, d.scalar);
        at += d.length;
    };
    for (std::size_t piece = 0; piece < counts.size(); ++piece) {
        std::string taken;
        // Marks before the first letter belong to the first piece.
        if (piece == 0 || counts[piece] == 0) {
            // A later piece of count 0 comes out empty, since the piece before it has already
            // taken the marks up to the next letter.
            while (at < t.size()) {
                const auto [d, mark] = next();
                if (!mark)
                    break;
                take(taken, d);
            }
        }
        // This always starts on a character that is no mark, because the marks before it are used
        // up. Whatever is no mark, a space included, counts as a letter.
        for (std::size_t letters = 0; letters < counts[piece] && at < t.size();) {
            take(taken, next().first);
            ++letters;
            // Marks go with the letter before them and are not counted, so the next piece begins
            // at a letter.
            while (at < t.size()) {
                const auto [d, mark] = next();
                if (!mark)
                    break;
                take(taken, d);
            }
        }
        out.push_back(std::move(taken));
    }
    return out;
}

// Both views are copied into the object, so it does not depend on the caller's buffers.
json::Value piece_object(std::string_view t, std::string_view affix_id)
{
    json::Object o;
    o.set("affix_id", json::Value(std::string(affix_id)));
    o.set("text", json::Value(std::string(t)));
    return json::Value(std::move(o));
}

}
