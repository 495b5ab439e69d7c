/*
 * Reads a PDF that has a classic cross-reference table into a File, and encodes text strings.
 * read_file works from the file's end: xref_pointer finds where the table lies, the table gives
 * the place of each object, the trailer follows it, and the objects are then sorted by offset to
 * cut out their bodies. Bodies stay unparsed until File::value_of runs a Parser over one and keeps
 * the result. What is read consists of views into the caller's text, so those bytes must outlive
 * the File and its Values. A table, trailer or object header out of shape gives no File at all
 * rather than a partial one.
 */
#include "pdf/pdf_finish_internal.h"

#include <algorithm>
#include <charconv>

namespace calvera::pdf::finish_detail {

// White space and comments may alternate. A comment is left at its line end, which the next turn
// of the outer loop takes as white space.
void Parser::skip_space()
{
    while (m_at < m_text.size()) {
        if (is_space(m_text[m_at])) {
            ++m_at;
        } else if (m_text[m_at] == '%') {
            while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r')
                ++m_at;
        } else {
            break;
        }
    }
}

// The word must be followed by a space, a delimiter or the end of the text, so "R" does not match
// the start of "RG". On a mismatch the position has moved past leading space and no further.
bool Parser::keyword(std::string_view word)
{
    skip_space();
    if (m_text.substr(m_at, word.size()) != word)
        return false;
    const std::size_t end = m_at + word.size();
    if (end < m_text.size() && !is_space(m_text[end]) && !is_delimiter(m_text[end]))
        return false;
    m_at = end;
    return true;
}

// Takes unsigned digits: a sign or a number past 64 bits fails, and "12.5" gives 12 with the
// position left at the point.
std::optional<std::uint64_t> Parser::integer()
{
    skip_space();
    std::uint64_t v = 0;
    const char* begin = m_text.data() + m_at;
    const auto [end, ec] = std::from_chars(begin, m_text.data() + m_text.size(), v);
    if (ec != std::errc() || end == begin)
        return std::nullopt;
    m_at += std::size_t(end - begin);
    return v;
}

// Chooses by the first character and calls itself for nested values. After a failure the position
// is wherever parsing stopped, so the caller has to give up. Strings, numbers and keywords come
// back as Other, with their raw text alone.
std::optional<Value> Parser::value(int depth)
{
    // Bounds the recursion, so deeply nested input fails here instead of using up the stack.
    if (depth > kMaxNesting)
        return std::nullopt;
    skip_space();
    if (m_at >= m_text.size())
        return std::nullopt;
    const std::size_t start = m_at;
    Value v;
    const char c = m_text[m_at];
    // Tested before the single '<' below, which opens a hexadecimal string.
    if (c == '<' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '<') {
        m_at += 2;
        v.kind = Value::Kind::Dict;
        while (true) {
            skip_space();
            if (m_text.substr(m_at, 2) == ">>") {
                m_at += 2;
                break;
            }
            auto key = value(depth + 1);
            if (!key || key->kind != Value::Kind::Name)
                return std::nullopt;
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            // Both lists grow together: Value::get relies on keys[i] belonging to items[i].
            v.keys.push_back(key->raw);
            v.items.push_back(std::move(*item));
        }
    } else if (c == '[') {
        ++m_at;
        v.kind = Value::Kind::Array;
        while (true) {
            skip_space();
            if (m_at < m_text.size() && m_text[m_at] == ']') {
                ++m_at;
                break;
            }
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            v.items.push_back(std::move(*item));
        }
    } else if (c == '<') {
        const std::size_t end = m_text.find('>', m_at);
        if (end == std::string_view::npos)
            return std::nullopt;
        m_at = end + 1;
    } else if (c == '(') {
        if (!literal_string())
            return std::nullopt;
    } else if (c == '/') {
        ++m_at;
        while (m_at < m_text.size() && !is_space(m_text[m_at]) && !is_delimiter(m_text[m_at]))
            ++m_at;
        v.kind = Value::Kind::Name;
    } else if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') {
        // A closing bracket where a value should start, as in "[ 1 >>", fails the whole value.
        return std::nullopt;
    } else {
        // A number, a reference "n g R", or a keyword (true, false, null).
        while (m_at < m_text.size() && !is_space(m_text[m_at]) && !is_delimiter(m_text[m_at]))
            ++m_at;
        if (m_at == start)
            return std::nullopt;
        const std::string_view word = m_text.substr(start, m_at - start);
        std::uint32_t number = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
        if (ec == std::errc() && end == word.data() + word.size()) {
            // A second parser looks ahead, because "12 0 R" and a plain list of numbers begin
            // alike. In "[12 0 5]" no R follows, so the position stays after 12 and 0 becomes the
            // next item.
            Parser ahead(m_text, m_at);
            if (ahead.integer() && ahead.keyword("R")) {
                m_at = ahead.at();
                v.kind = Value::Kind::Ref;
                v.ref = number;
            }
        }
    }
    // Runs from the value's first character to its last, brackets included and surrounding space
    // left out.
    v.raw = m_text.substr(start, m_at - start);
    return v;
}

bool Parser::literal_string()
{
    // Scanning starts on the opening parenthesis, so "(a(b)c)" counts 1, 2, 1, 0 and ends at the
    // matching one.
    int open = 0;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at++];
        if (c == '\\') {
            // An escaped parenthesis must not be counted. After a backslash at the very end this
            // steps past the text, which ends the loop and fails the string.
            ++m_at;
        } else if (c == '(') {
            ++open;
        } else if (c == ')' && --open == 0) {
            return true;
        }
    }
    return false;
}

const Value* File::value_of(std::uint32_t number)
{
    Object* o = object(number);
    if (!o)
        return nullptr;
    // The entry is made before parsing, so a body that does not parse stays null and is not tried
    // again. The map holds pointers to the Values, so a Value keeps its address as the map grows.
    // This lookup writes to the File: two threads must not share one.
    auto [it, made] = parsed.try_emplace(number);
    if (made) {
        // A stream's body begins with its dictionary and the parser stops after that, so stream
        // data is not parsed.
        Parser p(o->body);
        if (auto v = p.value())
            it->second = std::make_unique<Value>(std::move(*v));
    }
    return it->second.get();
}

const Value* File::dict(const Value* v)
{
    // Follows a single reference; an object that is itself just a reference gives null.
    if (v && v->kind == Value::Kind::Ref)
        v = value_of(v->ref);
    return v && v->kind == Value::Kind::Dict ? v : nullptr;
}

std::optional<XrefPointer> xref_pointer(std::string_view text)
{
    // The search covers the whole text, but a hit before the last 1024 bytes is refused. Shorter
    // files are accepted from their start.
    const std::size_t tail = text.size() > 1024 ? text.size() - 1024 : 0;
    const std::size_t startxref = text.rfind("startxref");
    if (startxref == std::string_view::npos || startxref < tail)
        return std::nullopt;
    Parser p(text, startxref + 9);
    const auto offset = p.integer();
    if (!offset)
        return std::nullopt;
    return XrefPointer{startxref, *offset};
}

std::optional<File> read_file(std::string_view text)
{
    File file;
    file.text = text;
    const std::optional<XrefPointer> pointer = xref_pointer(text);
    if (!pointer || pointer->offset >= text.size())
        return std::nullopt;
    const std::uint64_t xref = pointer->offset;
    Parser p(text, std::size_t(xref));
    if (!p.keyword("xref"))
        return std::nullopt;
    while (true) {
        // The section header is tried on a copy: at "trailer" the integers fail and `p` still
        // stands before that word. A header "0 6" announces objects 0 to 5.
        Parser section = p;
        const auto first = section.integer();
        const auto count = section.integer();
        if (!first || !count)
            break;
        // Written as a subtraction so that the sum cannot wrap, and checked before the resize so
        // that a huge count claims no memory.
        if (*first > kMaxObjects || *count > kMaxObjects - *first)
            return std::nullopt;
        if (file.objects.size() < *first + *count)
            file.objects.resize(std::size_t(*first + *count));
        section.skip_space();
        std::size_t at = section.at();
        for (std::uint64_t i = 0; i < *count; ++i) {
            // Each entry is "oooooooooo ggggg n" and two characters of line end: 20 bytes.
            if (text.size() - at < 20)
                return std::nullopt;
            const std::string_view entry = text.substr(at, 20);
            std::uint64_t offset = 0;
            std::uint32_t generation = 0;
            // The digits must fill both fixed-width fields, so a number padded with spaces is
            // refused.
            if (std::from_chars(entry.data(), entry.data() + 10, offset).ptr != entry.data() + 10 ||
                std::from_chars(entry.data() + 11, entry.data() + 16, generation).ptr != entry.data() + 16)
                return std::nullopt;
            const std::uint64_t number = *first + i;
            if (entry[17] == 'n' && number != 0) {
                // Offset 0 marks an unused number in Object, so an object in use cannot have it.
                // Objects also have to lie before the table, since the last one is measured up to
                // it.
                if (generation != 0 || offset == 0 || offset >= xref)
                    return std::nullopt;
                file.objects[number].offset = std::size_t(offset);
            } else if (entry[17] != 'f') {
                return std::nullopt;
            }
            at += 20;
        }
        p = Parser(text, at);
    }
    if (!p.keyword("trailer"))
        return std::nullopt;
    auto trailer = p.value();
    // With /Prev, further objects would be listed in an older table; with /Encrypt, strings and
    // streams would not be plain. Neither kind is read here.
    if (!trailer || trailer->kind != Value::Kind::Dict || trailer->get("/Prev") || trailer->get("/Encrypt"))
        return std::nullopt;
    file.trailer = std::move(*trailer);
    const Value* root = file.trailer.get("/Root");
    if (!root || root->kind != Value::Kind::Ref)
        return std::nullopt;

    // Each object runs to the last "endobj" before the next one starts, so that no byte of a
    // stream's data is taken for a keyword.
    std::vector<std::uint32_t>& by_offset = file.in_file_order;
    for (std::uint32_t n = 1; n < file.objects.size(); ++n) {
        if (file.objects[n].offset != 0)
            by_offset.push_back(n);
    }
    std::sort(by_offset.begin(), by_offset.end(),
              [&](std::uint32_t a, std::uint32_t b) { return file.objects[a].offset < file.objects[b].offset; });
    for (std::size_t i = 0; i < by_offset.size(); ++i) {
        Object& o = file.objects[by_offset[i]];
        const std::size_t limit = i + 1 < by_offset.size() ? file.objects[by_offset[i + 1]].offset : std::size_t(xref);
        if (i + 1 < by_offset.size() && limit == o.offset)
            return std::nullopt;
        Parser header(text, o.offset);
        const auto number = header.integer();
        const auto generation = header.integer();
        // The object's own "n 0 obj" must agree with the table, which catches an offset that
        // points elsewhere.
        if (number != by_offset[i] || generation != 0 || !header.keyword("obj"))
            return std::nullopt;
        const std::string_view span = text.substr(header.at(), limit - header.at());
        const std::size_t endobj = span.rfind("endobj");
        if (endobj == std::string_view::npos)
            return std::nullopt;
        std::string_view body = span.substr(0, endobj);
        while (!body.empty() && is_space(body.front()))
            body.remove_prefix(1);
        while (!body.empty() && is_space(body.back()))
            body.remove_suffix(1);
        o.body = body;
        o.end = header.at() + endobj + 6;
        o.stream = body.ends_with("endstream");
    }
    return file;
}

std::string text_string(std::string_view utf8)
{
    // An empty string passes this test and becomes "()".
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        std::string out = "(";
        for (const char c : utf8) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + ")";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    auto unit = [&](std::uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(u >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6 && i + 1 < utf8.size()) {
            // The leading byte gives the length and the top bits: C3 A9 becomes 0x3 << 6 | 0x29 =
            // 0xE9, written 00E9. A byte that starts no complete sequence becomes U+FFFD and is
            // skipped alone.
            cp = (b & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu), length = 2;
        } else if ((b >> 4) == 0xE && i + 2 < utf8.size()) {
            cp = (b & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu),
            length = 3;
        } else if ((b >> 3) == 0x1E && i + 3 < utf8.size()) {
            cp = (b & 0x07u) << 18 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12 |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu),
            length = 4;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Code points above U+FFFF take two units: U+1F600 leaves 0xF600, which gives D83D and
            // DE00.
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp > 0x10FFFF ? 0xFFFD : cp);
        }
        i += length;
    }
    return out + ">";
}

}
