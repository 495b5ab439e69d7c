/*
 * Builds the English texts of JSON reading errors. A reader states what it found as an Unexpected
 * and what it wanted as an Expected; describe and Expected::str turn these into words, and the
 * invalid_* functions join them into one sentence. The result can then be wrapped in an Error,
 * whose message() adds the position if there is one. The functions keep no state and return new
 * strings, so the views passed in need to live only until the call returns.
 */
#include "json/error.h"

#include "base/utf8.h"
#include "json/number.h"

#include <unicode/uchar.h>

#include <charconv>

namespace calvera::json {

namespace {

// Found strings are quoted as a debug form: quotes, backslashes and control characters escaped,
// and characters that would not show (format, separator, unassigned, combining marks that would
// join the quote) as \u{hex}, so the message shows exactly what was read.
bool shows_plainly(char32_t c)
{
    // The plain space is itself a space separator and would be escaped by the switch; other
    // spaces, such as U+00A0, are.
    if (c == ' ')
        return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_GENERAL_OTHER_TYPES:  // unassigned
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
        return false;
    default:
        return !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
    }
}

void append_debug_string(std::string& out, std::string_view text)
{
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Printable ASCII is copied without decoding. The quote and the backslash are held back so
        // that they reach the escapes below.
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case 0: out.append("\\0"); break;
        default:
            if (shows_plainly(c)) {
                // Copies the bytes as they stood in the input rather than encoding the character
                // again.
                out.append(text.substr(i, d.length));
            } else {
                char buf[16];
                auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
                out.append("\\u{");
                out.append(buf, r.ptr);
                out.push_back('}');
            }
        }
        // The loop ends only if decode reports a length of at least 1 for whatever it meets.
        i += d.length;
    }
    out.push_back('"');
}

}

std::string Error::message() const
{
    if (!m_position)
        return m_text;
    return m_text + " at line " + std::to_string(m_position->line) + " column " + std::to_string(m_position->column);
}

// Only the member that belongs to `kind` is read; the others keep their defaults and mean nothing.
// A string is shown in escaped double quotes, numbers and booleans in backticks.
std::string describe(const Unexpected& found)
{
    using K = Unexpected::Kind;
    switch (found.kind) {
    case K::Null: return "null";
    case K::Bool: return found.boolean ? "boolean `true`" : "boolean `false`";
    case K::Unsigned: return "integer `" + std::to_string(found.unsigned_value) + "`";
    case K::Signed: return "integer `" + std::to_string(found.signed_value) + "`";
    case K::Float: return "floating point `" + display_float(found.float_value) + "`";
    case K::String: {
        std::string out = "string ";
        append_debug_string(out, found.string);
        return out;
    }
    case K::Sequence: return "sequence";
    case K::Map: return "map";
    case K::UnitVariant: return "unit variant";
    }
    // Reached only by a value outside the enumeration, since each listed kind returns above.
    return "null";
}

std::string Expected::str() const
{
    std::string out;
    // One reservation for the full length. The pieces are joined without separators, so a piece
    // must bring its own spaces, as "struct " does, and an empty piece adds nothing.
    out.reserve(a.size() + b.size() + c.size());
    out.append(a);
    out.append(b);
    out.append(c);
    return out;
}

// For a found `true` and the pieces "struct " and "PropChange" this gives "invalid type: boolean
// `true`, expected struct PropChange".
std::string invalid_type(const Unexpected& found, const Expected& expected)
{
    return "invalid type: " + describe(found) + ", expected " + expected.str();
}

std::string invalid_value(const Unexpected& found, const Expected& expected)
{
    return "invalid value: " + describe(found) + ", expected " + expected.str();
}

// The expectation has to state the wanted count itself: with the text of elements_in_sequence(2),
// a length of 3 reads "invalid length 3, expected 2 elements in sequence". Expected holds only
// views, so that string must stay alive during the call.
std::string invalid_length(std::size_t length, const Expected& expected)
{
    return "invalid length " + std::to_string(length) + ", expected " + expected.str();
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names)
{
    std::string out = "unknown variant `";
    out.append(name);
    // An empty list needs its own ending, as there is nothing to name after "expected".
    if (names.empty()) {
        out.append("`, there are no variants");
        return out;
    }
    out.append("`, expected ");
    if (names.size() == 1) {
        out.append("`").append(names[0]).append("`");
    } else if (names.size() == 2) {
        out.append("`").append(names[0]).append("` or `").append(names[1]).append("`");
    } else {
        out.append("one of ");
        // Names are listed in the order given, so the caller's table decides the wording.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i)
                out.append(", ");
            out.append("`").append(names[i]).append("`");
        }
    }
    return out;
}

std::string elements_in_sequence(std::size_t count)
{
    return count == 1 ? std::string("1 element in sequence") : std::to_string(count) + " elements in sequence";
}

}
