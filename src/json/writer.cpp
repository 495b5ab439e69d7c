/*
 * Turns one stream of calls into indented text, compact text or a Value tree. write_value() walks
 * a tree and makes those calls: key() comes before each member's value, element() before each
 * array item, and every begin needs its matching end. The text writers keep a stack with one flag
 * per open container, telling whether a comma is due. CompactWriter either passes pieces to its
 * sink or, for a StringSink, writes straight into the string, where m_used marks the end of the
 * real text and the bytes beyond it are spare room. TreeWriter keeps unfinished containers on a
 * stack and places each one in its parent when it ends.
 */
#include "json/writer.h"

#include "base/try.h"
#include "json/number.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace calvera::json {

namespace {

// The escape of each byte: 0 none, a letter for the short forms, 'u' for \u00XX.
constexpr auto kEscape = [] {
    // All control bytes get the long form first, then those with a short form are overwritten, so
    // the order matters. Bytes from 0x80 up stay 0, which lets UTF-8 text through unchanged.
    std::array<char, 256> t{};
    for (int i = 0; i < 0x20; ++i)
        t[static_cast<std::size_t>(i)] = 'u';
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

// Calls emit(piece) for the runs between escapes and for each escape, as the compact form
// writes them: one write per run, one per escape.
template <typename Emit>
[[nodiscard]] Result<void> escaped_pieces(std::string_view text, Emit&& emit)
{
    // The text a"b comes out as three pieces: a, then \", then b. Each escape lives in a local
    // buffer, so emit must use the piece before it returns. Empty text emits nothing.
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const char esc = kEscape[byte];
        if (!esc)
            continue;
        if (start < i)
            TRY(emit(text.substr(start, i - start)));
        if (esc == 'u') {
            const char buf[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            TRY(emit(std::string_view(buf, 6)));
        } else {
            const char buf[2] = {'\\', esc};
            TRY(emit(std::string_view(buf, 2)));
        }
        start = i + 1;
    }
    if (start < text.size())
        TRY(emit(text.substr(start)));
    return {};
}

// Each byte value as an element after the first: a comma, then its digits (1 to 3).
struct ByteText {
    char text[4];
    std::uint8_t size;
};

// Built at compile time: 7 is stored as ",7" with size 2 and 255 as ",255" with size 4. Copying a
// fixed 3 or 4 bytes and then advancing by the size avoids a loop over the digits.
constexpr auto kByteText = [] {
    std::array<ByteText, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        ByteText& e = t[v];
        e.text[0] = ',';
        std::uint8_t n = 1;
        if (v >= 100)
            e.text[n++] = static_cast<char>('0' + v / 100);
        if (v >= 10)
            e.text[n++] = static_cast<char>('0' + v / 10 % 10);
        e.text[n++] = static_cast<char>('0' + v % 10);
        e.size = n;
    }
    return t;
}();

// Texts up to this size (with their quotes) are laid out on the stack and written at once.
constexpr std::size_t kShortText = 256;

// Whether a byte of the text needs an escape, eight bytes at a time.
bool needs_escape(std::string_view text)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // Nonzero exactly when some byte of v is zero. XOR with a word full of one character turns
    // each match into a zero byte, so the same test finds quotes and backslashes.
    auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        // The last term finds bytes below 0x20: subtracting 0x20 from 0x1F borrows and sets the
        // high bit, while 0x20 gives 0. Masking with ~w drops bytes that had the high bit set from
        // the start.
        if (zero_byte(w ^ (kOnes * '"')) | zero_byte(w ^ (kOnes * '\\')) | ((w - kOnes * 0x20) & ~w & kHigh))
            return true;
    }
    // The last 0 to 7 bytes go through the table one at a time.
    for (; i < text.size(); ++i) {
        if (kEscape[static_cast<unsigned char>(text[i])])
            return true;
    }
    return false;
}

void append_string(std::string& out, std::string_view text)
{
    out.push_back('"');
    if (!needs_escape(text)) {
        out.append(text);
        out.push_back('"');
        return;
    }
    // The callback only appends and reports success, so no error can reach MUST.
    MUST(escaped_pieces(text, [&](std::string_view piece) -> Result<void> {
        out.append(piece);
        return {};
    }));
    out.push_back('"');
}

}

void append_quoted_string(std::string& out, std::string_view text) { append_string(out, text); }

Result<void> Writer::value(const Value& v) { return write_value(*this, v); }

// The general form, one call per number. PrettyWriter and CompactWriter lay out the same text from
// kByteText instead.
Result<void> Writer::byte_array(std::span<const std::uint8_t> bytes)
{
    TRY(begin_array());
    for (std::uint8_t byte : bytes) {
        TRY(element());
        TRY(u64(byte));
    }
    return end_array();
}

// Recurses once per nesting level, so deep trees use stack in proportion. The first failing call
// ends the walk and leaves the open containers unclosed.
[[nodiscard]] Result<void> write_value(Writer& w, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return w.null();
    case Value::Type::Bool: return w.boolean(v.boolean());
    case Value::Type::U64: return w.u64(v.u64());
    case Value::Type::I64: return w.i64(v.i64());
    case Value::Type::F64: return w.f64(v.f64());
    case Value::Type::String: return w.string(v.str());
    case Value::Type::Array:
        TRY(w.begin_array());
        for (const auto& item : *v.as_array()) {
            TRY(w.element());
            TRY(write_value(w, item));
        }
        return w.end_array();
    case Value::Type::Object:
        TRY(w.begin_object());
        for (const auto& member : *v.as_object()) {
            TRY(w.key(member.key));
            TRY(write_value(w, member.value));
        }
        return w.end_object();
    }
    return {};
}

// Pretty.

void PrettyWriter::separate()
{
    // At the top level the stack is empty and nothing is written. Inside a container each item
    // starts a new line, indented two spaces per open container, with a comma after the item
    // before it.
    if (!m_has_members.empty()) {
        m_out.append(m_has_members.back() ? ",\n" : "\n");
        m_has_members.back() = true;
    }
    m_out.append(2 * m_has_members.size(), ' ');
}

void PrettyWriter::close(char bracket)
{
    const bool had = m_has_members.back();
    // Popped before the indent is computed, so that the bracket lines up with the line that opened
    // the container. An empty container skips the line break and comes out as {} or [].
    m_has_members.pop_back();
    if (had) {
        m_out.push_back('\n');
        m_out.append(2 * m_has_members.size(), ' ');
    }
    m_out.push_back(bracket);
}

Result<void> PrettyWriter::null()
{
    m_out.append("null");
    return {};
}

Result<void> PrettyWriter::boolean(bool v)
{
    m_out.append(v ? "true" : "false");
    return {};
}

Result<void> PrettyWriter::u64(std::uint64_t v)
{
    // The format functions return the number of characters they put in the buffer, which is the
    // length appended.
    char buf[kNumberBufferSize];
    m_out.append(buf, format_u64(v, buf));
    return {};
}

Result<void> PrettyWriter::i64(std::int64_t v)
{
    char buf[kNumberBufferSize];
    m_out.append(buf, format_i64(v, buf));
    return {};
}

Result<void> PrettyWriter::f32(float v)
{
    char buf[kNumberBufferSize];
    m_out.append(buf, format_f32(v, buf));
    return {};
}

Result<void> PrettyWriter::f64(double v)
{
    char buf[kNumberBufferSize];
    m_out.append(buf, format_f64(v, buf));
    return {};
}

Result<void> PrettyWriter::string(std::string_view v)
{
    append_string(m_out, v);
    return {};
}

Result<void> PrettyWriter::begin_object()
{
    m_out.push_back('{');
    m_has_members.push_back(false);
    return {};
}

Result<void> PrettyWriter::key(std::string_view k)
{
    separate();
    append_string(m_out, k);
    m_out.append(": ");
    return {};
}

Result<void> PrettyWriter::quoted_key(std::string_view quoted)
{
    separate();
    m_out.append(quoted);
    // The quoted form already ends in its colon, so only the space is missing.
    m_out.push_back(' ');
    return {};
}

Result<void> PrettyWriter::end_object()
{
    close('}');
    return {};
}

Result<void> PrettyWriter::begin_array()
{
    m_out.push_back('[');
    m_has_members.push_back(false);
    return {};
}

Result<void> PrettyWriter::element()
{
    separate();
    return {};
}

Result<void> PrettyWriter::end_array()
{
    close(']');
    return {};
}

Result<void> PrettyWriter::byte_array(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        m_out.append("[]");
        return {};
    }
    // One element a line: ",\n", the indent, the digits; the first without its comma.
    const std::size_t indent = 2 * (m_has_members.size() + 1);
    const std::size_t start = m_out.size();
    // Sized for the longest case, then cut to what was used. An element takes at most a comma, a
    // line break, the indent and 3 digits, hence indent + 5; the brackets and the last line fit in
    // the rest.
    m_out.resize(start + 1 + bytes.size() * (indent + 5) + indent + 2);
    char* o = m_out.data() + start;
    *o++ = '[';
    bool first = true;
    for (std::uint8_t byte : bytes) {
        const ByteText& e = kByteText[byte];
        if (!first)
            *o++ = ',';
        first = false;
        *o++ = '\n';
        std::memset(o, ' ', indent);
        o += indent;
        // Skips the comma held in the table and copies 3 bytes whatever the length; the step below
        // counts only the real digits, and the next write covers the surplus.
        std::memcpy(o, e.text + 1, 3);
        o += e.size - 1;
    }
    *o++ = '\n';
    // The closing bracket sits one level further out than the elements.
    std::memset(o, ' ', indent - 2);
    o += indent - 2;
    *o++ = ']';
    m_out.resize(static_cast<std::size_t>(o - m_out.data()));
    return {};
}

// Compact.

CompactWriter::CompactWriter(Sink& sink) : m_sink(sink), m_text(dynamic_cast<StringSink*>(&sink)) {}

// The sink must outlive the writer, because it is used once more here.
CompactWriter::~CompactWriter()
{
    if (m_text)
        m_text->settle();
}

// Returns a place with at least n writable bytes after the text written so far. The string may
// move, so pointers from before the call are no longer good; only bytes below m_used are kept.
char* CompactWriter::grow(std::size_t n)
{
    StringSink& sink = *m_text;
    std::string& out = sink.m_out;
    if (!sink.m_open) {
        // On opening, the string's present size is the end of the text. From then on its size
        // includes spare room and m_used has to be kept up to date instead.
        sink.m_used = out.size();
        sink.m_open = true;
    }
    if (out.size() - sink.m_used < n) {
        // Doubling keeps the number of reallocations low over a long text. An empty string asked
        // for 5 bytes grows to at least 512.
        const std::size_t grown = std::max({out.capacity(), sink.m_used + n, std::size_t{256}});
        // Past what was written the bytes are only ever written, so they need no zeros first
        // (filling megabytes of text with zeros cost a tenth of the writing).
        out.resize(sink.m_used);
        out.resize_and_overwrite(grown * 2, [](char*, std::size_t size) { return size; });
    }
    return out.data() + sink.m_used;
}

Result<void> CompactWriter::put(std::string_view bytes)
{
    if (!m_text)
        return m_sink.write(bytes);
    // Room is asked for before m_used is touched, since opening the text sets m_used.
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    m_text->m_used += bytes.size();
    return {};
}

Result<void> CompactWriter::separate()
{
    if (!m_has_members.empty()) {
        // The first item only raises the flag; later ones write the comma. With no container open
        // nothing happens.
        if (m_has_members.back())
            TRY(put_char(','));
        m_has_members.back() = true;
    }
    return {};
}

Result<void> CompactWriter::null() { return put("null"); }

Result<void> CompactWriter::boolean(bool v)
{
    if (!m_text)
        return put(v ? "true" : "false");
    // Fixed sizes, so that the copies are plain stores.
    char* o = room(5);
    if (v) {
        std::memcpy(o, "true", 4);
        m_text->m_used += 4;
    } else {
        std::memcpy(o, "false", 5);
        m_text->m_used += 5;
    }
    return {};
}

template <typename Format>
Result<void> CompactWriter::number(Format format)
{
    // Without text to write into, the digits pass through a local buffer.
    if (!m_text) {
        char buf[kNumberBufferSize];
        return put(std::string_view(buf, format(buf)));
    }
    // The right side of += is evaluated first, so m_used is read only after the room has been made
    // and the text opened.
    m_text->m_used += format(room(kNumberBufferSize));
    return {};
}

Result<void> CompactWriter::u64(std::uint64_t v)
{
    return number([v](char* out) { return format_u64(v, out); });
}

Result<void> CompactWriter::i64(std::int64_t v)
{
    return number([v](char* out) { return format_i64(v, out); });
}

Result<void> CompactWriter::f32(float v)
{
    return number([v](char* out) { return format_f32(v, out); });
}

Result<void> CompactWriter::f64(double v)
{
    return number([v](char* out) { return format_f64(v, out); });
}

// Copies clean blocks of 16, then 8 bytes, and goes byte by byte from the first block that needs
// an escape. Until m_used is set, the bytes written are not yet part of the text.
void CompactWriter::append_quoted(std::string_view v)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    auto zero_byte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    // The quotes and every byte once; an escape asks for the room of its longest form.
    char* o = room(v.size() + 2);
    *o++ = '"';
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step where the machine has the registers for it.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i below_space = _mm_set1_epi8(0x1F);
    for (; i + 16 <= v.size(); i += 16) {
        // An unaligned load, as the text may start at any address.
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data() + i));
        // Unsigned "at most 0x1F": the minimum with 0x1F equals the byte.
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(w, below_space), w);
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, backslash)), control);
        // The block is left unwritten; the narrower loops take it up again from the same i.
        if (_mm_movemask_epi8(stops) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), w);
        o += 16;
    }
#endif
    for (; i + 8 <= v.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, v.data() + i, 8);
        if (zero_byte(w ^ (kOnes * '"')) | zero_byte(w ^ (kOnes * '\\')) | ((w - kOnes * 0x20) & ~w & kHigh))
            break;
        std::memcpy(o, &w, 8);
        o += 8;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    for (; i < v.size(); ++i) {
        const auto byte = static_cast<unsigned char>(v[i]);
        const char esc = kEscape[byte];
        if (!esc) {
            *o++ = v[i];
            continue;
        }
        // Growing keeps only the bytes below m_used, so what has been written must be counted
        // first. The string may then move, which is why o is fetched anew.
        m_text->m_used = static_cast<std::size_t>(o - m_text->m_out.data());
        // Six bytes for the longest escape, the rest of the text including this byte, and the
        // closing quote.
        o = room(6 + (v.size() - i) + 1);
        *o++ = '\\';
        if (esc == 'u') {
            *o++ = 'u';
            *o++ = '0';
            *o++ = '0';
            *o++ = kHex[byte >> 4];
            *o++ = kHex[byte & 0xF];
        } else {
            *o++ = esc;
        }
    }
    *o++ = '"';
    m_text->m_used = static_cast<std::size_t>(o - m_text->m_out.data());
}

Result<void> CompactWriter::string(std::string_view v)
{
    if (m_text) {
        append_quoted(v);
        return {};
    }
    // Text without escapes (nearly all of it) goes out with its quotes in one piece.
    if (v.size() <= kShortText - 2 && !needs_escape(v)) {
        char buf[kShortText];
        buf[0] = '"';
        std::memcpy(buf + 1, v.data(), v.size());
        buf[v.size() + 1] = '"';
        return put(std::string_view(buf, v.size() + 2));
    }
    TRY(put("\""));
    TRY(escaped_pieces(v, [&](std::string_view piece) { return put(piece); }));
    return put("\"");
}

Result<void> CompactWriter::begin_object()
{
    TRY(put_char('{'));
    m_has_members.push_back(false);
    return {};
}

Result<void> CompactWriter::key(std::string_view k)
{
    if (m_text && !m_has_members.empty()) {
        TRY(separate());
        append_quoted(k);
        return put_char(':');
    }
    // The separator, the key and the colon in one piece.
    if (k.size() <= kShortText - 4 && !needs_escape(k) && !m_has_members.empty()) {
        char buf[kShortText];
        std::size_t n = 0;
        if (m_has_members.back())
            buf[n++] = ',';
        m_has_members.back() = true;
        buf[n++] = '"';
        std::memcpy(buf + n, k.data(), k.size());
        n += k.size();
        buf[n++] = '"';
        buf[n++] = ':';
        return put(std::string_view(buf, n));
    }
    TRY(separate());
    TRY(string(k));
    return put(":");
}

Result<void> CompactWriter::quoted_key(std::string_view quoted)
{
    if (!m_text && quoted.size() >= kShortText)
        return key(quoted.substr(1, quoted.size() - 3));
    // Needs an open object, since the stack's top is read without a test.
    const bool comma = m_has_members.back();
    m_has_members.back() = true;
    if (m_text) {
        // In whole words, past the key's end: the room asked for and the padding after the key
        // both hold the extra bytes, and only the key's bytes are counted as written.
        char* o = room(quoted.size() + 1 + 8);
        *o = ',';
        // The comma is always stored, but the position moves on only if one is due; otherwise the
        // key's first bytes cover it. A 5-byte key then takes a single 8-byte copy, and the text
        // grows by 5 or 6.
        o += comma;
        for (std::size_t i = 0; i < quoted.size(); i += 8)
            std::memcpy(o + i, quoted.data() + i, 8);
        m_text->m_used += comma + quoted.size();
        return {};
    }
    // One piece, as key() writes it.
    if (!comma)
        return put(quoted);
    // Longer keys have left through key(), so at most 255 bytes and the comma fit exactly.
    char buf[kShortText];
    buf[0] = ',';
    std::memcpy(buf + 1, quoted.data(), quoted.size());
    return put(std::string_view(buf, quoted.size() + 1));
}

Result<void> CompactWriter::end_object()
{
    m_has_members.pop_back();
    return put_char('}');
}

Result<void> CompactWriter::begin_array()
{
    TRY(put_char('['));
    m_has_members.push_back(false);
    return {};
}

Result<void> CompactWriter::element() { return separate(); }

Result<void> CompactWriter::end_array()
{
    m_has_members.pop_back();
    return put_char(']');
}

// Looks for an equal record of the same kind that was written earlier and copies its text instead
// of formatting it again. When it returns false it has added nothing to the text.
bool CompactWriter::write_repeat(const void* kind, const void* record, SameRecord same)
{
    if (!m_text)
        return false;
    for (std::size_t k = 0; k < m_written.size(); ++k) {
        // Walks back from the newest entry. With 4 slots and the next one at 1, the order is 0, 3,
        // 2, 1.
        const Written& w = m_written[(m_next_written + m_written.size() - 1 - k) % m_written.size()];
        // The same address counts as a match at once; otherwise same() compares the contents.
        if (w.kind != kind || (w.kept->record != record && !same(w.kept->record, record)))
            continue;
        char* o = room(w.size);
        // A text taken from the sink meanwhile holds the bytes no more.
        if (w.start + w.size > m_text->m_used)
            return false;
        // The source is an offset, resolved only now, because making room may have moved the
        // string.
        std::memcpy(o, m_text->m_out.data() + w.start, w.size);
        m_text->m_used += w.size;
        return true;
    }
    return false;
}

// Gives the offset at which the next output begins, to be passed to remember_written() as start
// once the record is written. An offset stays good when the string moves, where a pointer would
// not.
std::optional<std::size_t> CompactWriter::text_mark()
{
    if (!m_text)
        return std::nullopt;
    (void)room(0);  // opens the text for writing in place
    return m_text->m_used;
}

void CompactWriter::remember_written(const void* kind, std::size_t start, std::unique_ptr<Kept> kept)
{
    Written& w = m_written[m_next_written];
    // Takes the slot of the oldest entry and frees what that one kept. The size is everything
    // written since start, so this has to be called before anything else is written.
    w = Written{kind, start, m_text->m_used - start, std::move(kept)};
    m_next_written = (m_next_written + 1) % m_written.size();
}

Result<void> CompactWriter::byte_array(std::span<const std::uint8_t> bytes)
{
    // Through a buffer of fixed size, so that a large medium costs no text of its own size.
    constexpr std::size_t kChunk = 1 << 16;
    char buf[kChunk];
    char* o = buf;
    *o++ = '[';
    bool first = true;
    for (std::uint8_t byte : bytes) {
        // At least 8 bytes stay free after this test, enough for a 4-byte copy and the closing
        // bracket.
        if (static_cast<std::size_t>(o - buf) > kChunk - 8) {
            TRY(put(std::string_view(buf, static_cast<std::size_t>(o - buf))));
            o = buf;
        }
        const ByteText& e = kByteText[byte];
        // Only the very first byte goes without its comma. Emptying the buffer leaves the flag
        // alone, so the comma between two chunks is not lost.
        if (first) {
            std::memcpy(o, e.text + 1, 3);
            o += e.size - 1;
            first = false;
        } else {
            std::memcpy(o, e.text, 4);
            o += e.size;
        }
    }
    *o++ = ']';
    return put(std::string_view(buf, static_cast<std::size_t>(o - buf)));
}

// Tree.

Result<void> TreeWriter::f32(float v)
{
    // JSON has no form for NaN or infinity, so both become null.
    if (!std::isfinite(v))
        return place(Value());
    return place(Value(static_cast<double>(v)));
}

Result<void> TreeWriter::f64(double v)
{
    if (!std::isfinite(v))
        return place(Value());
    return place(Value(v));
}

Result<void> TreeWriter::begin_object()
{
    m_stack.push_back(Frame{Value(Object()), {}});
    return {};
}

Result<void> TreeWriter::key(std::string_view k)
{
    // Held in the frame until place() stores the next value under it, so each member needs its own
    // key() call first.
    m_stack.back().key.assign(k);
    return {};
}

Result<void> TreeWriter::end_object()
{
    // The finished container is moved out and its frame popped before place() runs, so that it
    // lands in its parent, or in the root if it was outermost.
    Value done = std::move(m_stack.back().container);
    m_stack.pop_back();
    return place(std::move(done));
}

Result<void> TreeWriter::begin_array()
{
    m_stack.push_back(Frame{Value(Array()), {}});
    return {};
}

// The frame's container carries its own type, so both kinds end in the same way.
Result<void> TreeWriter::end_array() { return end_object(); }

Result<void> TreeWriter::place(Value v)
{
    // With no container open, the value becomes the root and replaces any earlier one.
    if (m_stack.empty()) {
        m_root = std::move(v);
        return {};
    }
    Frame& top = m_stack.back();
    // Moves the key out of the frame; a repeated key replaces the earlier value, as Object::set()
    // does.
    if (top.container.is_object())
        top.container.as_object()->set(std::move(top.key), std::move(v));
    else
        top.container.as_array()->push_back(std::move(v));
    return {};
}

}
