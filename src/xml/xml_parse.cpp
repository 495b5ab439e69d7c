#include "xml/xml_parse.h"

#include "base/assert.h"
#include "base/try.h"
#include "base/utf8.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace calvera::xml {

namespace {

namespace utf8 = base::utf8;

constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

constexpr std::size_t kMaxRequirementTokens = 64;

// Names and values are nearly always ASCII; only text with high bytes pays for validation.
std::string lossy(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return utf8::is_valid(text) ? std::string(text) : utf8::decode_lossy(text);
    }
    return std::string(text);
}

std::string joined(std::string_view prefix, std::string_view local)
{
    std::string out;
    out.reserve(prefix.size() + 1 + local.size());
    out += prefix;
    out += ':';
    out += local;
    return out;
}
constexpr std::size_t kMaxRequirementTokenBytes = 128;

template <typename Table>
std::optional<std::string_view> search(const Table& table, std::string_view uri)
{
    for (const auto& ns : table)
        if (ns.uri == uri)
            return ns.prefix;
    return std::nullopt;
}

std::string_view search_tables(std::span<const std::span<const XmlNamespace>> tables, std::string_view uri)
{
    for (const auto& table : tables) {
        if (auto p = search(table, uri))
            return *p;
    }
    return "?";
}

// The texts follow the wording users of other tools know for UTF-8 faults; the index counts from
// the start of the text piece being decoded.
std::optional<std::string> utf8_fault(std::string_view text)
{
    // Most texts are ASCII, or ASCII with two- and three-byte sequences (Arabic, Cyrillic, CJK
    // punctuation): those are checked here without the general decoder, which then sees only the
    // rest from the first byte that needs it.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            ++i;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            i += 2;
        } else if (b0 >= 0xE1 && b0 <= 0xEC && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            i += 3;
        } else {
            break;
        }
    }
    if (i == n)
        return std::nullopt;
    auto rest_bad = utf8::first_invalid(text.substr(i));
    if (!rest_bad)
        return std::nullopt;
    const std::size_t at = i + *rest_bad;
    auto decoded = utf8::decode(text, at);
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t needed = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        needed = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        needed = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        needed = 4;
    std::string message = "cannot decode input using UTF-8: ";
    if (needed != 0 && decoded.length < needed && at + decoded.length == text.size())
        message += "incomplete utf-8 byte sequence from index " + std::to_string(at);
    else
        message += "invalid utf-8 sequence of " + std::to_string(decoded.length) + " bytes from index " +
                   std::to_string(at);
    return message;
}

// "#65" or "#x41" without the ampersand and semicolon. NUL, surrogates and values past U+10FFFF
// denote no character.
std::optional<char32_t> char_ref(std::string_view body)
{
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    int base = 10;
    std::string_view digits = body.substr(1);
    if (digits[0] == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

std::optional<char> predefined_entity(std::string_view name)
{
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return std::nullopt;
}

// Attribute-value normalisation of XML 1.0 §3.3.3 for CDATA attributes: literal tabs and line breaks
// become spaces, references are resolved (so a line feed written as a reference stays one). Nothing
// when the value holds a reference that cannot be resolved or is not UTF-8.
std::optional<std::string> normalise_attr_value(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\t' || c == '\n') {
            out += ' ';
        } else if (c == '\r') {
            out += ' ';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (c == '&') {
            auto semi = raw.find(';', i + 1);
            if (semi == std::string_view::npos || semi == i + 1)
                return std::nullopt;
            auto name = raw.substr(i + 1, semi - i - 1);
            if (name[0] == '#') {
                auto scalar = char_ref(name);
                if (!scalar)
                    return std::nullopt;
                utf8::append(out, *scalar);
            } else if (auto ch = predefined_entity(name)) {
                out += *ch;
            } else {
                return std::nullopt;
            }
            i = semi;
        } else {
            out += c;
        }
    }
    if (!utf8::is_valid(out))
        return std::nullopt;
    return out;
}

std::string attr_value(std::string_view raw)
{
    bool plain = true;
    for (char c : raw) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || c == '&' || c == '\t' || c == '\n' || c == '\r') {
            plain = false;
            break;
        }
    }
    if (plain)
        return std::string(raw);
    if (auto value = normalise_attr_value(raw))
        return std::move(*value);
    return utf8::decode_lossy(raw);
}

struct Binding {
    std::string prefix;  // as written; empty for the default namespace
    std::string uri;     // empty when the declaration undoes a binding
    std::string_view canonical;
};

// Written names to what they stand for, in open addressing: a part's names are few and short, and
// the general hash map spent more on hashing and chaining than the look-up saves.
class NameCache {
public:
    [[nodiscard]] const std::string* find(std::string_view written) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = hash(written) & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.written == written)
                return &slot.name;
        }
    }

    const std::string& add(std::string_view written, std::string name)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        std::size_t i = hash(written) & (m_slots.size() - 1);
        while (m_slots[i].used)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{written, std::move(name), true};
        ++m_used;
        return m_slots[i].name;
    }

    void clear()
    {
        if (m_used == 0)
            return;
        for (auto& slot : m_slots)
            slot = Slot{};
        m_used = 0;
    }

private:
    struct Slot {
        std::string_view written;
        std::string name;
        bool used = false;
    };

    static std::size_t hash(std::string_view text)
    {
        std::uint64_t h = 0xcbf29ce484222325u;
        for (char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        m_used = 0;
        for (auto& slot : old)
            if (slot.used)
                add(slot.written, std::move(slot.name));
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

class Builder {
public:
    Builder(const NamespaceTables& tables, ParseReport& report) : m_tables(tables), m_report(report) {}

    [[nodiscard]] Result<void> open_element(pugi::xml_node element, XmlNode& node)
    {
        std::size_t count = 0;
        for (auto a = element.first_attribute(); a; a = a.next_attribute()) {
            std::string_view key = a.name();
            if (key.starts_with("xmlns")) {
                if (key.size() == 5) {
                    declare("", a.value());
                    continue;
                }
                if (key[5] == ':') {
                    declare(key.substr(6), a.value());
                    continue;
                }
            }
            ++count;
        }
        node.name = cached_name(element.name(), true);
        if (count == 0)
            return {};
        node.attrs.reserve(count);
        for (auto a = element.first_attribute(); a; a = a.next_attribute()) {
            std::string_view key = a.name();
            if (key == "xmlns" || key.starts_with("xmlns:"))
                continue;
            node.attrs.emplace_back(cached_name(key, false), attr_value(a.value()));
        }
        if (count > 1)
            drop_repeated_attributes(node);
        if (node.name == "mc:Choice") {
            for (auto& [key, value] : node.attrs)
                if (key == "Requires")
                    value = canonical_requirements(value);
        }
        return {};
    }

    std::size_t scope_mark() const { return m_scope.size(); }
    void close_scope(std::size_t mark)
    {
        if (mark == m_scope.size())
            return;
        m_scope.resize(mark);
        forget_names();
    }

private:
    // A part names a few dozen elements and attributes many thousand times over, and what a written
    // name stands for changes only where a namespace declaration comes into or goes out of scope, so
    // each written name is resolved once per scope. The keys view the parser's buffer, which outlives
    // the builder.
    const std::string& cached_name(std::string_view written, bool is_element)
    {
        NameCache& cache = is_element ? m_element_names : m_attribute_names;
        if (const std::string* known = cache.find(written))
            return *known;
        return cache.add(written, qualified_name(written, is_element));
    }

    void forget_names()
    {
        m_element_names.clear();
        m_attribute_names.clear();
    }

    // Whether two attributes of the element share a name that is not exempt, found without
    // allocating: nearly every element has none.
    static bool has_repeat(const std::vector<XmlAttr>& attrs)
    {
        if (attrs.size() > 16)
            return true;  // the general pass below decides
        for (std::size_t i = 1; i < attrs.size(); ++i) {
            if (attrs[i].first.starts_with("?:"))
                continue;
            for (std::size_t j = 0; j < i; ++j)
                if (attrs[j].first == attrs[i].first)
                    return true;
        }
        return false;
    }

    // The first of each name wins. Names of unknown namespaces ("?:") are exempt: two of them may
    // come from different namespaces, and the writer leaves them all out anyway.
    void drop_repeated_attributes(XmlNode& node)
    {
        auto& attrs = node.attrs;
        if (attrs.size() < 2 || !has_repeat(attrs))
            return;
        auto exempt = [](const XmlAttr& a) { return a.first.starts_with("?:"); };
        std::vector<bool> repeat(attrs.size(), false);
        bool any = false;
        if (attrs.size() <= 16) {
            for (std::size_t i = 1; i < attrs.size(); ++i) {
                if (exempt(attrs[i]))
                    continue;
                for (std::size_t j = 0; j < i && !repeat[i]; ++j)
                    repeat[i] = !repeat[j] && attrs[j].first == attrs[i].first;
                any = any || repeat[i];
            }
        } else {
            // A start tag may carry any number of attributes; a sort keeps the check linearithmic.
            std::vector<std::size_t> order(attrs.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return attrs[a].first < attrs[b].first; });
            for (std::size_t k = 1; k < order.size(); ++k) {
                if (!exempt(attrs[order[k]]) && attrs[order[k]].first == attrs[order[k - 1]].first) {
                    repeat[order[k]] = true;
                    any = true;
                }
            }
        }
        if (!any)
            return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < attrs.size(); ++i) {
            if (repeat[i]) {
                if (m_report.repeated_attributes++ == 0)
                    m_report.first_repeated = node.name + " " + attrs[i].first;
                continue;
            }
            if (kept != i)
                attrs[kept] = std::move(attrs[i]);
            ++kept;
        }
        attrs.resize(kept);
    }

    void declare(std::string_view prefix, std::string_view raw_uri)
    {
        Binding b;
        b.prefix = std::string(prefix);
        b.uri = attr_value(raw_uri);
        b.canonical = b.uri.empty() ? std::string_view() : search_tables(m_tables.names, b.uri);
        m_scope.push_back(std::move(b));
        forget_names();
    }

    // The binding in force for a written prefix, or none (undeclared or undone).
    const Binding* resolve(std::string_view prefix) const
    {
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
            if (it->prefix == prefix)
                return it->uri.empty() ? nullptr : &*it;
        }
        if (prefix == "xml")
            return &xml_binding();
        return nullptr;
    }

    static const Binding& xml_binding()
    {
        static const Binding binding{"xml", std::string(kXmlNamespaceUri), "xml"};
        return binding;
    }

    // Elements take the default namespace when unprefixed; attributes never do.
    std::string qualified_name(std::string_view written, bool is_element) const
    {
        auto colon = written.find(':');
        if (colon == std::string_view::npos) {
            if (is_element) {
                if (const Binding* b = resolve(""))
                    return joined(b->canonical, lossy(written));
            }
            return lossy(written);
        }
        auto local = written.substr(colon + 1);
        const Binding* b = resolve(written.substr(0, colon));
        if (!b) {
            // Dropping an undeclared prefix must still leave a name ("x:" or "x:1a" would not be
            // one), or the tree could not be written back as well-formed XML.
            if (local.empty() || !starts_name(local))
                return lossy(written);
            return lossy(local);
        }
        return joined(b->canonical, lossy(local));
    }

    static bool starts_name(std::string_view name)
    {
        auto c = static_cast<unsigned char>(name[0]);
        return c >= 0x80 || c == '_' || c == ':' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    // So that readers choosing between mc:Choice and mc:Fallback compare requirements in canonical
    // prefixes, whatever prefixes the file bound.
    std::string canonical_requirements(std::string_view value) const
    {
        std::vector<std::string_view> tokens;
        std::size_t i = 0;
        while (i < value.size()) {
            auto d = utf8::decode(value, i);
            if (d.valid && base::is_unicode_whitespace(d.scalar)) {
                i += d.length;
                continue;
            }
            std::size_t start = i;
            while (i < value.size()) {
                auto e = utf8::decode(value, i);
                if (e.valid && base::is_unicode_whitespace(e.scalar))
                    break;
                i += e.length;
            }
            tokens.push_back(value.substr(start, i - start));
            if (tokens.size() > kMaxRequirementTokens || tokens.back().size() > kMaxRequirementTokenBytes)
                return "?";
        }
        std::string out;
        for (auto token : tokens) {
            if (!out.empty())
                out += ' ';
            auto prefix = token.substr(0, token.find(':'));
            const Binding* b = prefix.empty() ? nullptr : resolve(prefix);
            out += b ? search_tables(m_tables.requirements, b->uri) : std::string_view("?");
        }
        return out;
    }

    const NamespaceTables& m_tables;
    ParseReport& m_report;
    std::vector<Binding> m_scope;
    NameCache m_element_names;
    NameCache m_attribute_names;
};

// As append_text does for a node: two texts are never adjacent.
void append_text_child(std::vector<XmlChild>& children, std::string_view text)
{
    if (!children.empty()) {
        if (auto* last = std::get_if<std::string>(&children.back().value)) {
            *last += text;
            return;
        }
    }
    children.emplace_back(std::string(text));
}

void append_text_child(std::vector<XmlChild>& children, std::string&& text)
{
    if (!children.empty()) {
        if (auto* last = std::get_if<std::string>(&children.back().value)) {
            *last += text;
            return;
        }
    }
    children.emplace_back(std::move(text));
}

// Text as the file holds it, with its references resolved: character references and the five
// predefined entities become their characters; other entities are dropped, never expanded, so a
// DOCTYPE's entity declarations cannot make the tree grow.
[[nodiscard]] Result<void> append_raw_text(std::vector<XmlChild>& children, std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos) {
        if (auto fault = utf8_fault(raw))
            return tl::make_unexpected(Error::malformed(std::move(*fault)));
        append_text_child(children, raw);
        return {};
    }
    std::string out;
    std::size_t pos = 0;
    while (pos <= raw.size()) {
        auto amp = raw.find('&', pos);
        auto piece = raw.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        if (auto fault = utf8_fault(piece))
            return tl::make_unexpected(Error::malformed(std::move(*fault)));
        out += piece;
        if (amp == std::string_view::npos)
            break;
        std::size_t end = amp + 1;
        while (end < raw.size() && raw[end] != ';' && raw[end] != '&' && raw[end] != '<' && raw[end] != ' ' &&
               raw[end] != '\t' && raw[end] != '\n' && raw[end] != '\r')
            ++end;
        if (end >= raw.size() || raw[end] != ';' || end == amp + 1)
            return tl::make_unexpected(Error::malformed("an ampersand in text does not begin a complete reference"));
        auto name = raw.substr(amp + 1, end - amp - 1);
        if (name[0] == '#') {
            if (auto scalar = char_ref(name))
                utf8::append(out, *scalar);
        } else {
            if (auto fault = utf8_fault(name))
                return tl::make_unexpected(Error::malformed(std::move(*fault)));
            if (auto ch = predefined_entity(name))
                out += *ch;
        }
        pos = end + 1;
    }
    if (!out.empty())
        append_text_child(children, std::move(out));
    return {};
}

std::size_t doctype_end(std::string_view s, std::size_t from)
{
    char quote = 0;
    std::size_t brackets = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            if (brackets > 0)
                --brackets;
        } else if (c == '>' && brackets == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The byte classes the markup scan asks about, one look-up each: tags are most of an OOXML part's
// bytes and the scan walks them a byte at a time.
enum : std::uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kTagStop = 8 };

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // The tree parser's name characters: letters, '_', ':' and every byte of a multi-byte
        // character begin a name; digits, '-' and '.' may follow.
        bool start = c >= 0x80 || c == '_' || c == ':' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        table[c] = static_cast<std::uint8_t>((space ? kSpace : 0) | (start ? kNameStart : 0) | (name ? kNameChar : 0) |
                                             (space || c == '>' || c == '/' ? kTagStop : 0));
    }
    return table;
}();

bool has_class(char c, std::uint8_t cls)
{
    return (kByteClass[static_cast<unsigned char>(c)] & cls) != 0;
}

bool is_space(char c)
{
    return has_class(c, kSpace);
}

bool is_name_start(char c)
{
    return has_class(c, kNameStart);
}

bool is_name_char(char c)
{
    return has_class(c, kNameChar);
}

// A change to the input before the tree parser sees it: bytes [begin, end) give way to the
// replacement (a view into the input, or a literal).
struct Repair {
    std::size_t begin;
    std::size_t end;
    std::string_view replacement;
};

struct Markup {
    std::size_t length = 0;        // up to the end of the root element, or the whole input
    std::vector<Repair> repairs;   // in input order, never overlapping
};

constexpr std::size_t kUnclosed = std::string_view::npos;

// Reads the attributes of a start tag from `from` (just after the element name) to its '>'. What
// the tree parser would refuse but files in the wild carry, and what the format's readers have always
// passed over, is repaired: a key without "=" or without a value, an unquoted value, and stray bytes
// are cut out; attributes written without a blank between them get one. Returns the offset of the
// '>' and whether the tag is empty, or kUnclosed when the input ends inside the tag.
std::size_t scan_attributes(std::string_view s, std::size_t from, std::vector<Repair>& repairs, bool& empty)
{
    std::size_t j = from;
    bool after_value = false;
    auto token_end = [&](std::size_t k) {
        while (k < s.size() && !has_class(s[k], kTagStop))
            ++k;
        return k;
    };
    while (true) {
        std::size_t blank = j;
        while (j < s.size() && is_space(s[j]))
            ++j;
        if (j >= s.size())
            return kUnclosed;
        char c = s[j];
        if (c == '>') {
            empty = false;
            return j;
        }
        if (c == '/') {
            if (j + 1 < s.size() && s[j + 1] == '>') {
                empty = true;
                return j + 1;
            }
            repairs.push_back({j, j + 1, {}});
            ++j;
            after_value = false;
            continue;
        }
        if (!is_name_start(c)) {
            auto end = std::max(token_end(j), j + 1);
            repairs.push_back({j, end, {}});
            j = end;
            after_value = false;
            continue;
        }
        std::size_t key_begin = j;
        while (j < s.size() && is_name_char(s[j]))
            ++j;
        std::size_t key_end = j;
        std::size_t k = key_end;
        while (k < s.size() && is_space(s[k]))
            ++k;
        if (k >= s.size())
            return kUnclosed;
        if (s[k] != '=') {
            repairs.push_back({key_begin, key_end, {}});
            after_value = false;
            continue;
        }
        std::size_t after_equals = ++k;
        while (k < s.size() && is_space(s[k]))
            ++k;
        if (k >= s.size())
            return kUnclosed;
        if (s[k] != '"' && s[k] != '\'') {
            // "b=1" loses its unquoted value with it; in "b= c='1'" the blank ends the faulty key.
            auto end = k > after_equals ? after_equals : token_end(k);
            repairs.push_back({key_begin, end, {}});
            j = end;
            after_value = false;
            continue;
        }
        auto close = s.find(s[k], k + 1);
        if (close == std::string_view::npos)
            return kUnclosed;
        if (after_value && blank == key_begin)
            repairs.push_back({key_begin, key_begin, " "});
        j = close + 1;
        after_value = true;
    }
}

// A pass over the markup before the tree parser runs. It enforces the element and nesting bounds
// before any node is allocated, and finds where the root element ends: nothing after the root is
// part of the document, so what follows it (trailing garbage included) is never parsed. An end tag
// closes the innermost open element whatever name it carries (writers that lose track of their
// nesting still produce files with a meaning), so a mismatched name is rewritten to the one the
// tree parser expects; faulty attributes are repaired as scan_attributes says.
// Counts what could still start an element from `from` on. When the markup pass meets a construct it
// cannot follow to its end, the tree parser might read that construct differently and go on
// building elements, so the element bound is then held by this plain count.
[[nodiscard]] Result<void> bound_remaining_elements(std::string_view s, std::size_t from, std::size_t elements,
                                                   std::size_t max_elements)
{
    for (std::size_t i = s.find('<', from); i != std::string_view::npos; i = s.find('<', i + 1)) {
        if (i + 1 < s.size() && is_name_start(s[i + 1]) && ++elements > max_elements)
            return tl::make_unexpected(Error::limit("too many XML elements"));
    }
    return {};
}

[[nodiscard]] Result<Markup> scan_markup(std::string_view s, std::size_t max_elements)
{
    Markup markup;
    markup.length = s.size();
    std::size_t i = 0;
    std::size_t elements = 0;
    std::vector<std::string_view> open;
    auto skip_past = [&](std::string_view terminator, std::size_t from) {
        auto at = s.find(terminator, from);
        return at == std::string_view::npos ? at : at + terminator.size();
    };
    while (true) {
        i = s.find('<', i);
        if (i == std::string_view::npos)
            return markup;
        char kind = i + 1 < s.size() ? s[i + 1] : '\0';
        std::size_t next;
        if (kind == '!') {
            auto rest = s.substr(i);
            if (rest.starts_with("<!--")) {
                next = skip_past("-->", i + 4);
            } else if (rest.starts_with("<![CDATA[")) {
                next = skip_past("]]>", i + 9);
            } else {
                next = doctype_end(s, i + 2);
                if (next != std::string_view::npos)
                    ++next;
            }
        } else if (kind == '?') {
            next = skip_past("?>", i + 2);
        } else if (kind == '/') {
            auto close = s.find('>', i + 2);
            if (close == std::string_view::npos) {
                TRY(bound_remaining_elements(s, i + 1, elements, max_elements));
                return markup;
            }
            next = close + 1;
            if (!open.empty()) {
                std::size_t name_end = close;
                while (name_end > i + 2 && is_space(s[name_end - 1]))
                    --name_end;
                if (s.substr(i + 2, name_end - (i + 2)) != open.back())
                    markup.repairs.push_back({i + 2, close, open.back()});
                open.pop_back();
                if (open.empty()) {
                    markup.length = next;
                    return markup;
                }
            }
        } else {
            if (++elements > max_elements)
                return tl::make_unexpected(Error::limit("too many XML elements"));
            std::size_t name_end = i + 1;
            while (name_end < s.size() && !has_class(s[name_end], kTagStop))
                ++name_end;
            bool empty = false;
            auto close = scan_attributes(s, name_end, markup.repairs, empty);
            if (close == kUnclosed) {
                TRY(bound_remaining_elements(s, i + 1, elements, max_elements));
                return markup;
            }
            if (empty) {
                if (open.empty()) {
                    markup.length = close + 1;
                    return markup;
                }
            } else {
                if (open.size() >= kMaxXmlNesting)
                    return tl::make_unexpected(Error::limit("XML nesting too deep"));
                open.push_back(s.substr(i + 1, name_end - (i + 1)));
            }
            next = close + 1;
        }
        if (next == std::string_view::npos) {
            TRY(bound_remaining_elements(s, i + 1, elements, max_elements));
            return markup;
        }
        i = next;
    }
}

std::string apply_repairs(std::string_view s, std::size_t length, const std::vector<Repair>& repairs)
{
    std::string fixed;
    fixed.reserve(length + repairs.size());
    std::size_t pos = 0;
    for (const auto& r : repairs) {
        if (r.begin >= length)
            break;
        fixed.append(s.substr(pos, r.begin - pos));
        fixed.append(r.replacement);
        pos = r.end;
    }
    if (pos < length)
        fixed.append(s.substr(pos, length - pos));
    return fixed;
}

std::string utf16_to_utf8(std::span<const std::uint8_t> bytes, bool little_endian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        return little_endian ? static_cast<char32_t>(bytes[i] | (bytes[i + 1] << 8))
                             : static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < bytes.size()) {
                char32_t low = unit(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            utf8::append(out, utf8::kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            utf8::append(out, utf8::kReplacement);
        } else {
            utf8::append(out, u);
        }
    }
    return out;
}

}

Result<XmlNode> parse_xml(std::string_view text, const NamespaceTables& tables)
{
    return parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), tables);
}

Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, const NamespaceTables& tables)
{
    ParseReport report;
    return parse_xml(bytes, tables, ParseOptions{}, report);
}

namespace {

// `input`, when given, holds `bytes` and is let go once the working copy is made.
[[nodiscard]] Result<XmlNode> parse_bytes(std::span<const std::uint8_t> bytes, base::Bytes* input,
                                          const NamespaceTables& tables, const ParseOptions& options,
                                          ParseReport& report)
{
    const std::size_t max_elements = std::min(options.max_elements, kMaxXmlElements);
    // UTF-16 is read in its UTF-8 form; UTF-8 is scanned where it lies.
    std::string converted;
    std::string_view text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        converted = utf16_to_utf8(bytes.subspan(2), true);
        text = converted;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        converted = utf16_to_utf8(bytes.subspan(2), false);
        text = converted;
    } else {
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes = bytes.subspan(3);
        text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    auto markup = TRY(scan_markup(text, max_elements));
    // The tree parser works in place, so it gets a copy it may write into: the markup up to the end
    // of the root, repaired, sized once with room for the terminator below.
    std::string buffer;
    std::size_t length = markup.length;
    if (!markup.repairs.empty()) {
        buffer = apply_repairs(text, length, markup.repairs);
        length = buffer.size();
    } else {
        buffer.reserve(length + 1);
        buffer.assign(text.substr(0, length));
    }
    // Nothing reads the input past this point.
    if (input)
        input->reset();
    converted = std::string();

    // Escapes, line ends and attribute values are left raw for our own code: the rules for references
    // in text (unknown entities dropped, a stray ampersand an error) and for attribute normalisation
    // are not the tree parser's.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_ws_pcdata;
    // The tree parser turns the last byte it is given into its terminator, so it gets a NUL to spend.
    buffer.resize(length);
    buffer.push_back('\0');
    pugi::xml_document document;
    auto parsed = document.load_buffer_inplace(buffer.data(), buffer.size(), kOptions, pugi::encoding_utf8);
    if (!parsed) {
        // Elements still open at the end of the input are closed there: files cut short after the
        // last paragraph keep what they hold. The tree parser reports that case at the input's last
        // byte, the one it swaps for its terminator.
        bool unclosed_at_end = parsed.status == pugi::status_end_element_mismatch &&
                               static_cast<std::size_t>(parsed.offset) + 1 >= length;
        if (parsed.status == pugi::status_no_document_element)
            return tl::make_unexpected(Error::malformed("no root element"));
        if (!unclosed_at_end)
            return tl::make_unexpected(Error::malformed(std::string(parsed.description()) + " at byte " +
                                                      std::to_string(parsed.offset)));
    }

    pugi::xml_node root_element;
    for (auto n = document.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) {
            root_element = n;
            break;
        }
    }
    if (!root_element)
        return tl::make_unexpected(Error::malformed("no root element"));

    // An explicit stack: nothing recurses while the tree is built. Each element's list of children
    // is reserved for the child nodes the tree parser holds before any of them is built: one
    // allocation per parent, of its final size (two texts the tree parser split and we join leave
    // one slot unused), with no growing and no copy into a list of the exact size. A list never
    // grows past its reservation, so an open element's node stays put in its parent's list.
    struct Frame {
        pugi::xml_node next;
        XmlNode* node;
        std::size_t scope_mark;
    };
    const auto reserve_children = [](pugi::xml_node first, XmlNode& node) {
        std::size_t count = 0;
        for (auto n = first; n; n = n.next_sibling()) {
            const auto type = n.type();
            if (type == pugi::node_element || type == pugi::node_pcdata || type == pugi::node_cdata)
                ++count;
        }
        node.children.reserve(count);
    };
    Builder builder(tables, report);
    XmlNode root;
    std::size_t& elements = report.elements;
    elements = 1;
    std::size_t mark = builder.scope_mark();
    TRY(builder.open_element(root_element, root));
    std::vector<Frame> stack;
    stack.reserve(64);
    reserve_children(root_element.first_child(), root);
    stack.push_back({root_element.first_child(), &root, mark});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (!top.next) {
            builder.close_scope(top.scope_mark);
            stack.pop_back();
            continue;
        }
        std::vector<XmlChild>& children = top.node->children;
        pugi::xml_node current = top.next;
        top.next = current.next_sibling();
        switch (current.type()) {
        case pugi::node_element: {
            // The markup scan has checked both bounds; these hold them should the two passes ever
            // disagree about a malformed input.
            if (++elements > max_elements)
                return tl::make_unexpected(Error::limit("too many XML elements"));
            if (stack.size() > kMaxXmlNesting)
                return tl::make_unexpected(Error::limit("XML nesting too deep"));
            CALVERA_ASSERT(children.size() < children.capacity());
            children.emplace_back(XmlNode{});
            XmlNode* node = children.back().element();
            std::size_t child_mark = builder.scope_mark();
            TRY(builder.open_element(current, *node));
            if (auto first = current.first_child()) {
                reserve_children(first, *node);
                stack.push_back({first, node, child_mark});
            } else {
                builder.close_scope(child_mark);
            }
            break;
        }
        case pugi::node_pcdata:
            TRY(append_raw_text(children, current.value()));
            break;
        case pugi::node_cdata: {
            std::string_view content = current.value();
            if (!content.empty())
                append_text_child(children, utf8::decode_lossy(content));
            break;
        }
        default:
            break;
        }
    }
    return root;
}

}

Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, const NamespaceTables& tables,
                          const ParseOptions& options, ParseReport& report)
{
    return parse_bytes(bytes, nullptr, tables, options, report);
}

Result<XmlNode> parse_xml(base::Bytes bytes, const NamespaceTables& tables, const ParseOptions& options,
                          ParseReport& report)
{
    if (!bytes)
        return parse_bytes({}, nullptr, tables, options, report);
    const std::span<const std::uint8_t> view(bytes->data(), bytes->size());
    return parse_bytes(view, &bytes, tables, options, report);
}

}
