#pragma once

// What the parser's units share; only they include it. xml_parse.cpp holds the entry points and
// the tree parser's reading loop, whose pieces are written in the class below so that they inline
// into one another there; the other units hold whole pieces of work the loop hands off (a text's
// references), and what it meets only on a first meeting or on rare input. xml_parse_text.cpp decodes references, CDATA, UTF-8 faults and UTF-16;
// xml_parse_names.cpp resolves what written names stand for; xml_parse_scan.cpp is the markup scan
// that repairs what the tree parser refuses, and the tree parser's reading of a DOCTYPE;
// xml_parse_stretches.cpp reads a long root in stretches on other threads and joins them.

#include "base/utf8.h"
#include "xml/xml_error.h"
#include "xml/xml_list.h"
#include "xml/xml_node.h"
#include "xml/xml_parse.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::xml::parse_detail {

namespace utf8 = base::utf8;

// The byte classes the markup scan asks about, one look-up each: tags are most of an OOXML part's
// bytes and the scan walks them a byte at a time.
enum : std::uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kTagStop = 8 };

inline constexpr std::array<std::uint8_t, 256> kByteClass = [] {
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

inline bool has_class(char c, std::uint8_t cls)
{
    return (kByteClass[static_cast<unsigned char>(c)] & cls) != 0;
}

inline bool is_space(char c)
{
    return has_class(c, kSpace);
}

inline bool is_name_start(char c)
{
    return has_class(c, kNameStart);
}

inline bool is_name_char(char c)
{
    return has_class(c, kNameChar);
}

// The fault of a text that is not UTF-8, in the words of utf8_fault, looked for from `i` on: the
// bytes before it are known to be ASCII or well-formed.
[[nodiscard]] std::optional<std::string> utf8_fault_from(std::string_view text, std::size_t i);

// The texts follow the wording users of other tools know for UTF-8 faults; the index counts from
// the start of the text piece being decoded.
inline std::optional<std::string> utf8_fault(std::string_view text)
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
    return utf8_fault_from(text, i);
}

// The bytes that keep an attribute value from being taken as it is written.
inline constexpr std::array<bool, 256> kAttrValueSpecial = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c >= 0x80 || c == '&' || c == '\t' || c == '\n' || c == '\r';
    return table;
}();

// A value that holds a reference, a tab, a line break or a high byte, normalised as attr_value says.
[[nodiscard]] std::string attr_value_special(std::string_view raw);

// An attribute value with its references resolved and its blanks normalised (XML 1.0 §3.3.3 for
// CDATA attributes); a value that cannot be resolved or is not UTF-8 is decoded lossily as written.
inline std::string attr_value(std::string_view raw)
{
    bool plain = true;
    for (char c : raw) {
        if (kAttrValueSpecial[static_cast<unsigned char>(c)]) {
            plain = false;
            break;
        }
    }
    if (plain) [[likely]]
        return std::string(raw);
    return attr_value_special(raw);
}

// Text holding an ampersand, with its references resolved into `out`: character references and the
// five predefined entities become their characters; other entities are dropped, never expanded, so
// a DOCTYPE's entity declarations cannot make the tree grow.
[[nodiscard]] Result<void> resolve_references(std::string_view raw, std::string& out);

[[nodiscard]] std::string utf16_to_utf8(std::span<const std::uint8_t> bytes, bool little_endian);

// An attribute as its start tag writes it: name and raw value, both views into the markup.
using AttrView = std::pair<std::string_view, std::string_view>;

struct Binding {
    std::string prefix;  // as written; empty for the default namespace
    std::string uri;     // empty when the declaration undoes a binding
    std::string_view canonical;
};

// Written names to what they stand for, in open addressing: a part's names are few and short, and
// the general hash map spent more on hashing and chaining than the look-up saves.
class NameCache {
public:
    [[nodiscard]] const XmlName* find(std::string_view written) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = hash(written) & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (same_name(slot.written, written))
                return &slot.name;
        }
    }

    // Once for each name and scope, so out of line (xml_parse_names.cpp), as is growing.
    const XmlName& add(std::string_view written, XmlName name);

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
        XmlName name;
        bool used = false;
    };

    // Names are short, so they are compared in a few word loads rather than through a call.
    static bool same_name(std::string_view a, std::string_view b)
    {
        const std::size_t n = a.size();
        if (n != b.size())
            return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                if (std::memcmp(p + i, q + i, 8) != 0)
                    return false;
            return std::memcmp(p + n - 8, q + n - 8, 8) == 0;
        }
        if (n >= 4)
            return std::memcmp(p, q, 4) == 0 && std::memcmp(p + n - 4, q + n - 4, 4) == 0;
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] != q[i])
                return false;
        return true;
    }

    // Names are short and met once per tag, so the hash reads the length and the first and last
    // bytes in a few words rather than walking every byte; names alike in all of those only share
    // a probe sequence, and the comparison tells them apart.
    static std::size_t hash(std::string_view text)
    {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t lo;
            std::uint32_t hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + n - 4, 4);
            a = lo;
            b = hi;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                a = (a << 8) | static_cast<unsigned char>(p[i]);
        }
        std::uint64_t h = (a ^ (n * 0x9e3779b97f4a7c15u)) * 0xff51afd7ed558ccdu;
        h = (h ^ (h >> 32) ^ b) * 0xc4ceb9fe1a85ec53u;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// Names and attributes of the elements the tree parser opens. What every tag calls is written here;
// what a name met for the first time in its scope calls, and declarations, in xml_parse_names.cpp.
class Builder {
public:
    Builder(const NamespaceTables& tables, ParseReport& report) : m_tables(tables), m_report(report) {}

    // Declarations in the tag come into scope before any name of the tag is resolved.
    // The node's lists come from `arena`, or from the heap when there is none (the root's).
    void open_element(std::string_view name, std::span<const AttrView> tag_attrs, XmlNode& node, XmlArena* arena)
    {
        std::size_t count = 0;
        for (const auto& [key, value] : tag_attrs) {
            if (key.starts_with("xmlns")) {
                if (key.size() == 5) {
                    declare("", value);
                    continue;
                }
                if (key[5] == ':') {
                    declare(key.substr(6), value);
                    continue;
                }
            }
            ++count;
        }
        node.name = cached_name(name, true);
        if (count == 0)
            return;
        if (arena)
            node.attrs.borrow(*arena, count);
        else
            node.attrs.reserve(count);
        for (const auto& [key, value] : tag_attrs) {
            if (key == "xmlns" || key.starts_with("xmlns:"))
                continue;
            node.attrs.emplace_back_in_place(cached_name(key, false), attr_value(value));
        }
        if (count > 1)
            drop_repeated_attributes(node);
        if (node.name == "mc:Choice") {
            for (auto& [key, value] : node.attrs)
                if (key == "Requires")
                    value = canonical_requirements(value);
        }
    }

    std::size_t scope_mark() const { return m_scope.size(); }
    // A stretch of content read apart starts with the declarations of the element it lies in.
    [[nodiscard]] const std::vector<Binding>& scope() const { return m_scope; }
    void inherit_scope(std::vector<Binding> scope) { m_scope = std::move(scope); }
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
    const XmlName& cached_name(std::string_view written, bool is_element)
    {
        NameCache& cache = is_element ? m_element_names : m_attribute_names;
        if (const XmlName* known = cache.find(written))
            return *known;
        return cache.add(written, XmlName(qualified_name(written, is_element)));
    }

    void forget_names()
    {
        m_element_names.clear();
        m_attribute_names.clear();
    }

    // Whether two attributes of the element share a name that is not exempt, found without
    // allocating: nearly every element has none.
    static bool has_repeat(const XmlList<XmlAttr>& attrs)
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
        drop_repeats(node);
    }
    // The rest of drop_repeated_attributes, for an element whose attributes do repeat.
    void drop_repeats(XmlNode& node);

    void declare(std::string_view prefix, std::string_view raw_uri);
    // The binding in force for a written prefix, or none (undeclared or undone).
    const Binding* resolve(std::string_view prefix) const;
    static const Binding& xml_binding();
    // Elements take the default namespace when unprefixed; attributes never do.
    std::string qualified_name(std::string_view written, bool is_element) const;
    static bool starts_name(std::string_view name);
    // So that readers choosing between mc:Choice and mc:Fallback compare requirements in canonical
    // prefixes, whatever prefixes the file bound.
    std::string canonical_requirements(std::string_view value) const;

    const NamespaceTables& m_tables;
    ParseReport& m_report;
    std::vector<Binding> m_scope;
    NameCache m_element_names;
    NameCache m_attribute_names;
};

// As append_text does for a node: two texts are never adjacent.
inline void append_text_child(XmlList<XmlChild>& children, std::string_view text)
{
    if (!children.empty()) {
        if (auto* last = std::get_if<std::string>(&children.back().value)) {
            *last += text;
            return;
        }
    }
    children.emplace_back_in_place(std::in_place_type<std::string>, text);
}

inline void append_text_child(XmlList<XmlChild>& children, std::string&& text)
{
    if (!children.empty()) {
        if (auto* last = std::get_if<std::string>(&children.back().value)) {
            *last += text;
            return;
        }
    }
    children.emplace_back_in_place(std::in_place_type<std::string>, std::move(text));
}

// A child of an element still open in the direct pass, kept until the element closes and its list
// can be made to the child count. Moving one takes what it borrowed from the arena without copying,
// where moving an XmlChild would copy its borrowed lists.
struct PendingChild {
    XmlChild child;

    PendingChild() : child(std::in_place_type<XmlNode>) {}
    explicit PendingChild(std::string_view text) : child(std::in_place_type<std::string>, text) {}
    explicit PendingChild(std::string&& text) : child(std::in_place_type<std::string>, std::move(text)) {}
    PendingChild(PendingChild&& other) noexcept : child(std::in_place_type<XmlNode>) { place(other.child, *this); }
    PendingChild& operator=(PendingChild&&) = delete;

    [[nodiscard]] XmlNode& node() { return *child.element(); }

    static void place(XmlChild& from, PendingChild& to)
    {
        if (auto* text = std::get_if<std::string>(&from.value)) {
            to.child.value.emplace<std::string>(std::move(*text));
            return;
        }
        take_node(*from.element(), *to.child.element());
    }

    // Appends the child to its element's final list.
    void place_in(XmlList<XmlChild>& children)
    {
        if (auto* text = std::get_if<std::string>(&child.value)) {
            children.emplace_back_in_place(std::in_place_type<std::string>, std::move(*text));
            return;
        }
        take_node(*child.element(), *children.emplace_back_in_place(std::in_place_type<XmlNode>).element());
    }

    // `to` is a node just made, so a swap of names leaves `from` the empty one.
    static void take_node(XmlNode& from, XmlNode& to)
    {
        to.name.swap(from.name);
        to.attrs.adopt(from.attrs);
        to.children.adopt(from.children);
    }
};

// The pending children of the direct pass, in blocks that never move: a list grown by doubling
// copies what it holds at each step and leaves the old storage behind in the heap, which for the
// half million paragraphs of a long body, read by several threads at once, held as much again.
class PendingList {
public:
    PendingList() = default;
    PendingList(const PendingList&) = delete;
    PendingList& operator=(const PendingList&) = delete;
    ~PendingList()
    {
        while (m_size > 0)
            pop_back();
    }

    [[nodiscard]] std::size_t size() const { return m_size; }
    PendingChild& operator[](std::size_t i) { return slot(i); }
    PendingChild& back() { return slot(m_size - 1); }

    template <typename... Args>
    PendingChild& emplace_back(Args&&... args)
    {
        if (m_size == m_blocks.size() * kBlock)
            m_blocks.push_back(std::make_unique<Block>());
        PendingChild* made = new (&slot_storage(m_size)) PendingChild(std::forward<Args>(args)...);
        ++m_size;
        return *made;
    }
    // The blocks stay for the children that come next.
    void pop_back() { slot(--m_size).~PendingChild(); }

private:
    static constexpr std::size_t kBlock = 512;
    struct Block {
        alignas(PendingChild) std::byte bytes[kBlock * sizeof(PendingChild)];
    };

    std::byte& slot_storage(std::size_t i) { return m_blocks[i / kBlock]->bytes[(i % kBlock) * sizeof(PendingChild)]; }
    PendingChild& slot(std::size_t i) { return *std::launder(reinterpret_cast<PendingChild*>(&slot_storage(i))); }

    std::vector<std::unique_ptr<Block>> m_blocks;
    std::size_t m_size = 0;
};

// The children an open element has so far in the direct pass: the pending ones from `begin` on.
struct PendingLevel {
    PendingList& pending;
    std::size_t begin;
};

inline void append_text_child(PendingLevel& level, std::string_view text)
{
    if (level.pending.size() > level.begin) {
        if (auto* last = std::get_if<std::string>(&level.pending.back().child.value)) {
            *last += text;
            return;
        }
    }
    level.pending.emplace_back(text);
}

inline void append_text_child(PendingLevel& level, std::string&& text)
{
    if (level.pending.size() > level.begin) {
        if (auto* last = std::get_if<std::string>(&level.pending.back().child.value)) {
            *last += text;
            return;
        }
    }
    level.pending.emplace_back(std::move(text));
}

// Text as the file holds it, with its references resolved (see resolve_references).
template <typename Children>
[[nodiscard]] Result<void> append_raw_text(Children& children, std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos) {
        if (auto fault = utf8_fault(raw))
            return tl::make_unexpected(Error::malformed(std::move(*fault)));
        append_text_child(children, raw);
        return {};
    }
    std::string out;
    if (auto resolved = resolve_references(raw, out); !resolved)
        return resolved;
    if (!out.empty())
        append_text_child(children, std::move(out));
    return {};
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
    // For each element in document order, how many children it holds as far as the scan can tell:
    // its elements, and each stretch of text or CDATA between two tags. Two stretches the tree
    // joins count twice, so this is room enough for the tree's list, allocated once.
    std::vector<std::uint32_t> child_counts;
};

// A pass over the markup before the tree parser runs. It enforces the element and nesting bounds
// before any node is allocated, and finds where the root element ends: nothing after the root is
// part of the document, so what follows it (trailing garbage included) is never parsed. An end tag
// closes the innermost open element whatever name it carries (writers that lose track of their
// nesting still produce files with a meaning), so a mismatched name is rewritten to the one the
// tree parser expects; faulty attributes are repaired as scan_attributes says.
[[nodiscard]] Result<Markup> scan_markup(std::string_view s, std::size_t max_elements);

// The input up to `length` with the repairs made.
[[nodiscard]] std::string apply_repairs(std::string_view s, std::size_t length, const std::vector<Repair>& repairs);

// An end tag of a stretch read apart that closes an element opened before the stretch.
struct StretchClose {
    std::string_view name;  // as written
    std::size_t pending;    // the stretch's pending children before it, which the closed element takes
    std::size_t elements;   // the stretch's elements up to it
};

struct StretchWork;

// The tree parser. It follows the markup rules the format's files have always been read under:
// an embedded NUL ends the input, a comment, processing instruction, CDATA section or DOCTYPE must
// be complete, a start tag's name and attributes must be well-formed, and an end tag must name
// the innermost open element (the markup scan has rewritten those that did not). The tree is
// built as the markup is read. Faults of the tree itself (a text that is not UTF-8, a stray
// ampersand, a bound crossed) are held until the end, because a fault of the markup later on is
// the one reported.
class TreeParser {
public:
    TreeParser(std::string_view text, std::span<const std::uint32_t> child_counts, const NamespaceTables& tables,
               ParseReport& report, std::size_t max_elements)
        : TreeParser(text, child_counts, tables, report, max_elements, false)
    {
    }

    // For the direct pass, which reads the input as it lies, without the markup scan.
    TreeParser(std::string_view text, const NamespaceTables& tables, ParseReport& report, std::size_t max_elements)
        : TreeParser(text, {}, tables, report, max_elements, true)
    {
    }

    // For one stretch of a long input in the direct pass: from `begin` to the text's end, read as
    // content of an element opened before it, with `scope` declared. Its end tags may close
    // elements it never saw open; joining checks them against the elements that are.
    TreeParser(std::string_view text, std::size_t begin, std::vector<Binding> scope, const NamespaceTables& tables,
               ParseReport& report, std::size_t max_elements, const std::atomic<bool>& cancel)
        : TreeParser(text, {}, tables, report, max_elements, true)
    {
        m_stretch = true;
        m_have_root = true;
        m_begin = begin;
        m_cancel = &cancel;
        m_builder.inherit_scope(std::move(scope));
        m_root_scope = m_builder.scope_mark();
    }

    TreeParser(const TreeParser&) = delete;
    TreeParser& operator=(const TreeParser&) = delete;
    ~TreeParser();

    // Lets the direct pass hand stretches of a long root to other threads.
    void read_in_stretches(std::size_t threads, std::size_t stretch_bytes)
    {
        m_threads = threads;
        m_stretch_bytes = std::max<std::size_t>(stretch_bytes, 1);
    }

    // A stretch read whole: its end is the end of a token, and nothing it holds needs the
    // context it was read without (a fault, a declaration still in scope, a repeated attribute).
    [[nodiscard]] bool parse_stretch();

    // The root element, or the first fault. A fault of the markup leaves the report as it was, as
    // no tree counts as read; otherwise it tells what the tree holds up to its end or first fault.
    [[nodiscard]] Result<XmlNode> parse()
    {
        const bool complete = parse_markup();
        if (!complete) {
            // A fault at the end of the input is reported at its last byte.
            if (m_fault_offset == m_n && m_n > 0)
                --m_fault_offset;
            // Elements still open at the end of the input are closed there: files cut short after
            // the last paragraph keep what they hold.
            const bool unclosed_at_end = m_fault == kEndMismatch && m_fault_offset + 1 >= m_n;
            if (!unclosed_at_end) {
                m_report.repeated_attributes = m_repeated_before;
                m_report.first_repeated = std::move(m_first_repeated_before);
                return tl::make_unexpected(
                    Error::malformed(std::string(m_fault) + " at byte " + std::to_string(m_fault_offset)));
            }
        }
        while (!m_open.empty())
            close_element();
        if (!m_have_root)
            return tl::make_unexpected(Error::malformed("no root element"));
        m_report.elements = m_elements;
        if (m_tree_fault)
            return tl::make_unexpected(std::move(*m_tree_fault));
        return std::move(m_root);
    }

    // The direct pass: the tree in one reading of clean markup, which is nearly every part. Whatever
    // the markup scan would have a say in (a repair, a mismatched end tag, a DOCTYPE, a bound near,
    // any fault, markup cut short) ends it without a tree, and the report as it was, so that the
    // caller reads the input again through the scan; a tree it does give is the one that reading
    // would give. The root's end is where the scan would have cut the input.
    [[nodiscard]] std::optional<XmlNode> parse_direct()
    {
        if (!parse_markup_direct() || m_tree_fault) {
            m_report.repeated_attributes = m_repeated_before;
            m_report.first_repeated = std::move(m_first_repeated_before);
            return std::nullopt;
        }
        m_report.elements = m_elements;
        m_report.joined_stretches = m_joined;
        return std::move(m_root);
    }

private:
    TreeParser(std::string_view text, std::span<const std::uint32_t> child_counts, const NamespaceTables& tables,
               ParseReport& report, std::size_t max_elements, bool direct)
        : m_s(text.data())
        , m_n(text.size())
        , m_tables(tables)
        , m_report(report)
        , m_repeated_before(report.repeated_attributes)
        , m_first_repeated_before(report.first_repeated)
        , m_builder(tables, report)
        , m_max_elements(max_elements)
        , m_child_counts(child_counts)
        , m_direct(direct)
    {
    }

    static constexpr const char* kUnrecognizedTag = "Could not determine tag type";
    static constexpr const char* kBadPi = "Error parsing document declaration/processing instruction";
    static constexpr const char* kBadComment = "Error parsing comment";
    static constexpr const char* kBadCdata = "Error parsing CDATA section";
    static constexpr const char* kBadDoctype = "Error parsing document type declaration";
    static constexpr const char* kBadStartElement = "Error parsing start element tag";
    static constexpr const char* kBadAttribute = "Error parsing element attribute";
    static constexpr const char* kBadEndElement = "Error parsing end element tag";
    static constexpr const char* kEndMismatch = "Start-end tags mismatch";

    struct Open {
        std::string_view name;
        XmlNode* node;  // null for an element not built: after the root, or after a fault of the tree
        std::size_t scope_mark;
        // In the direct pass, where the node lies among the pending children (kRootSlot: the root),
        // as a pointer there would not survive the pending list's growth.
        std::size_t slot = 0;
    };
    static constexpr std::size_t kRootSlot = std::numeric_limits<std::size_t>::max();

    // The byte at `i`, or NUL past the end: the input ends at its first NUL either way.
    char at(std::size_t i) const { return i < m_n ? m_s[i] : '\0'; }
    bool symbol_at(std::size_t i) const { return i < m_n && is_name_char(m_s[i]); }
    bool start_symbol_at(std::size_t i) const { return i < m_n && is_name_start(m_s[i]); }
    std::size_t skip_space(std::size_t i) const
    {
        while (i < m_n && is_space(m_s[i]))
            ++i;
        return i;
    }
    // The first `a` `b` `c` from `i` on, or the input's end (its first NUL).
    std::size_t find3(std::size_t i, char a, char b, char c) const
    {
        while (i < m_n && m_s[i] != '\0' && !(m_s[i] == a && at(i + 1) == b && at(i + 2) == c))
            ++i;
        return i;
    }

    bool fail(const char* what, std::size_t offset)
    {
        m_fault = what;
        m_fault_offset = offset;
        return false;
    }

    bool parse_markup()
    {
        std::size_t s = 0;
        while (at(s) != '\0') {
            if (m_s[s] == '<') {
                ++s;
            } else if (!m_open.empty()) {
                const std::size_t end = text_end(s);
                on_text(std::string_view(m_s + s, end - s));
                if (at(end) == '\0')
                    return finish(end);
                s = end + 1;
                if (at(s) == '\0')
                    return finish(s);
            } else {
                // Outside the root, text is passed over.
                const void* lt = std::memchr(m_s + s, '<', m_n - s);
                const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - m_s) : m_n;
                const void* nul = std::memchr(m_s + s, '\0', end - s);
                if (nul || end == m_n)
                    return finish(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - m_s) : m_n);
                s = end + 1;
            }
            if (!tag(s))
                return false;
        }
        return finish(s);
    }

    // As parse_markup, ending at the root's end, and failing at anything the scan would have changed.
    bool parse_markup_direct()
    {
        std::size_t s = 0;
        while (at(s) != '\0') {
            if (m_s[s] == '<') {
                if (s >= m_next_begin && join_stretch(s)) {
                    if (m_open.empty())
                        return true;
                    continue;
                }
                ++s;
            } else if (!m_open.empty()) {
                const std::size_t end = text_end(s);
                on_text(std::string_view(m_s + s, end - s));
                if (m_tree_fault || at(end) == '\0' || at(end + 1) == '\0')
                    return false;
                s = end;
                continue;
            } else {
                const void* lt = std::memchr(m_s + s, '<', m_n - s);
                if (!lt)
                    return false;
                const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lt) - m_s);
                if (std::memchr(m_s + s, '\0', end - s))
                    return false;
                s = end + 1;
            }
            if (!tag(s))
                return false;
            if (m_have_root && m_open.empty())
                return true;
            if (m_threads > 1 && m_have_root)
                plan_stretches(s);
        }
        return false;
    }

    // Where a start tag begins at `from` or after, or npos.
    std::size_t next_start_tag(std::size_t from) const
    {
        while (from < m_n) {
            const void* lt = std::memchr(m_s + from, '<', m_n - from);
            if (!lt)
                break;
            from = static_cast<std::size_t>(static_cast<const char*>(lt) - m_s);
            if (start_symbol_at(from + 1))
                return from;
            ++from;
        }
        return std::string_view::npos;
    }

    void plan_stretches(std::size_t from);
    bool join_stretch(std::size_t& s);

    bool finish(std::size_t s) { return m_open.empty() || fail(kEndMismatch, s); }

    // Where a text from `s` ends: at '<' or at the input's end.
    std::size_t text_end(std::size_t s) const
    {
        const void* lt = std::memchr(m_s + s, '<', m_n - s);
        const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - m_s) : m_n;
        const void* nul = std::memchr(m_s + s, '\0', end - s);
        return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - m_s) : end;
    }

    // A tag from just after its '<'.
    bool tag(std::size_t& s)
    {
        const char c = at(s);
        if (start_symbol_at(s))
            return start_tag(s);
        if (c == '/')
            return end_tag(s);
        if (c == '?')
            return instruction(s);
        if (c == '!')
            return exclamation(s);
        return fail(kUnrecognizedTag, s);
    }

    // The position is read and moved in a local: a byte loop through the reference would store it
    // and reload the input's bounds at every byte.
    bool start_tag(std::size_t& pos)
    {
        std::size_t s = pos;
        const std::size_t name_begin = s;
        while (symbol_at(s))
            ++s;
        const std::string_view name(m_s + name_begin, s - name_begin);
        const char ch = at(s);
        ++s;
        m_attrs.clear();
        bool empty = false;
        if (ch == '>') {
        } else if (is_space(ch)) {
            while (true) {
                s = skip_space(s);
                const char a = at(s);
                if (start_symbol_at(s)) {
                    const std::size_t key_begin = s;
                    while (symbol_at(s))
                        ++s;
                    const std::string_view key(m_s + key_begin, s - key_begin);
                    char after = at(s);
                    ++s;
                    if (is_space(after)) {
                        s = skip_space(s);
                        after = at(s);
                        ++s;
                    }
                    if (after != '=')
                        return fail(kBadAttribute, s);
                    s = skip_space(s);
                    const char quote = at(s);
                    if (quote != '"' && quote != '\'')
                        return fail(kBadAttribute, s);
                    const std::size_t value_begin = ++s;
                    while (s < m_n && m_s[s] != quote && m_s[s] != '\0')
                        ++s;
                    if (at(s) != quote)
                        return fail(kBadAttribute, value_begin);
                    m_attrs.emplace_back(key, std::string_view(m_s + value_begin, s - value_begin));
                    ++s;
                    if (start_symbol_at(s))
                        return fail(kBadAttribute, s);
                } else if (a == '/') {
                    ++s;
                    if (at(s) != '>')
                        return fail(kBadStartElement, s);
                    ++s;
                    empty = true;
                    break;
                } else if (a == '>') {
                    ++s;
                    break;
                } else {
                    return fail(kBadStartElement, s);
                }
            }
        } else if (ch == '/') {
            if (at(s) != '>')
                return fail(kBadStartElement, s);
            ++s;
            empty = true;
        } else {
            // Past a NUL, the fault is reported at the NUL.
            return fail(kBadStartElement, ch == '\0' ? s - 1 : s);
        }
        pos = s;
        return open_element(name, empty);
    }

    bool end_tag(std::size_t& pos)
    {
        std::size_t s = pos;
        const std::size_t mark = ++s;
        if (m_open.empty())
            return m_stretch ? close_outside(pos) : fail(kEndMismatch, mark);
        const std::string_view name = m_open.back().name;
        std::size_t k = 0;
        for (; symbol_at(s); ++s, ++k)
            if (k >= name.size() || m_s[s] != name[k])
                return fail(kEndMismatch, mark);
        if (k < name.size())
            return fail(kEndMismatch, mark);
        close_element();
        s = skip_space(s);
        if (at(s) != '>')
            return fail(kBadEndElement, s);
        pos = s + 1;
        return true;
    }

    // In a stretch, an end tag with nothing of the stretch open closes an element opened before it.
    bool close_outside(std::size_t& pos)
    {
        std::size_t s = pos + 1;
        const std::size_t begin = s;
        while (symbol_at(s))
            ++s;
        const std::string_view name(m_s + begin, s - begin);
        s = skip_space(s);
        if (at(s) != '>')
            return false;
        m_closes.push_back({name, m_pending.size(), m_elements});
        m_close_mark = m_pending.size();
        ++m_closed;
        pos = s + 1;
        return true;
    }

    bool instruction(std::size_t& s)
    {
        ++s;
        if (!start_symbol_at(s))
            return fail(kBadPi, s);
        while (symbol_at(s))
            ++s;
        if (at(s) == '\0')
            return fail(kBadPi, s);
        while (at(s) != '\0' && !(m_s[s] == '?' && at(s + 1) == '>'))
            ++s;
        if (at(s) == '\0')
            return fail(kBadPi, s);
        s += 2;
        return true;
    }

    bool exclamation(std::size_t& s)
    {
        ++s;
        if (at(s) == '-') {
            ++s;
            if (at(s) != '-')
                return fail(kBadComment, s);
            s = find3(s + 1, '-', '-', '>');
            if (at(s) == '\0')
                return fail(kBadComment, s);
            s += 3;
            return true;
        }
        if (at(s) == '[') {
            for (char c : std::string_view("CDATA[")) {
                if (at(++s) != c)
                    return fail(kBadCdata, s);
            }
            const std::size_t begin = ++s;
            s = find3(s, ']', ']', '>');
            if (at(s) == '\0')
                return fail(kBadCdata, s);
            on_cdata(std::string_view(m_s + begin, s - begin));
            s += 3;
            return true;
        }
        if (std::string_view(m_s + s, std::min<std::size_t>(7, m_n - s)) == "DOCTYPE") {
            // The scan and this parser find a DOCTYPE's end by rules of their own.
            if (m_direct)
                return false;
            s -= 2;
            if (!m_open.empty())
                return fail(kBadDoctype, s);
            if (!doctype_group(s))
                return false;
            ++s;
            return true;
        }
        return fail(kUnrecognizedTag, s);
    }

    // A DOCTYPE from its '<' to its closing '>'; nothing in it is read. Rare in the parts of a
    // document, so read out of line, beside the markup scan's own DOCTYPE rules.
    bool doctype_group(std::size_t& s);
    bool doctype_primitive(std::size_t& s);
    bool doctype_ignore(std::size_t& s);

    void hold_fault(Error error) { m_tree_fault = std::move(error); }

    // Whether the element opening now is built: inside the root only, and only up to the tree's
    // first fault.
    bool builds_next() const
    {
        if (m_tree_fault)
            return false;
        return m_open.empty() ? !m_have_root : m_open.back().node != nullptr;
    }

    bool open_element(std::string_view name, bool empty)
    {
        if (m_direct)
            return open_direct(name, empty);
        XmlNode* node = nullptr;
        std::size_t mark = 0;
        if (builds_next()) {
            if (!m_have_root) {
                m_have_root = true;
                m_elements = 1;
                node = &m_root;
            } else if (++m_elements > m_max_elements) {
                // The markup scan has checked both bounds; these hold them should the two passes
                // ever disagree about a malformed input.
                hold_fault(Error::limit("too many XML elements"));
            } else if (m_open.size() > kMaxXmlNesting) {
                hold_fault(Error::limit("XML nesting too deep"));
            } else {
                // Made in its place: a node moved in from outside costs as much as filling it.
                node = m_open.back().node->children.emplace_back_in_place(std::in_place_type<XmlNode>).element();
            }
            if (node) {
                mark = m_builder.scope_mark();
                m_builder.open_element(name, m_attrs, *node, node == &m_root ? nullptr : m_arena.get());
                if (empty)
                    m_builder.close_scope(mark);
            }
        }
        if (empty)
            return true;
        // The scan and this parser meet the same elements in the same order but on malformed
        // input, where a wrong count costs only a reallocation.
        if (node) {
            const std::size_t count = m_elements - 1 < m_child_counts.size() ? m_child_counts[m_elements - 1] : 0;
            if (node == &m_root)
                node->children = XmlList<XmlChild>::keeping(m_arena, count);
            else
                node->children.borrow(*m_arena, count);
        }
        m_open.push_back({name, node, mark});
        return true;
    }

    // The scan refuses a nesting as deep as its bound, this parser one level deeper: the direct pass
    // leaves both to them.
    bool open_direct(std::string_view name, bool empty)
    {
        XmlNode* node = &m_root;
        std::size_t slot = kRootSlot;
        if (++m_elements > m_max_elements || m_open.size() >= kMaxXmlNesting)
            return false;
        if (m_stretch)
            m_deepest = std::max(m_deepest, static_cast<std::ptrdiff_t>(m_open.size()) - static_cast<std::ptrdiff_t>(m_closed));
        if (!m_have_root) {
            m_have_root = true;
        } else {
            slot = m_pending.size();
            node = &m_pending.emplace_back().node();
        }
        const std::size_t mark = m_builder.scope_mark();
        m_builder.open_element(name, m_attrs, *node, slot == kRootSlot ? nullptr : m_arena.get());
        if (empty) {
            m_builder.close_scope(mark);
            return true;
        }
        m_open.push_back({name, nullptr, mark, slot});
        return true;
    }

    // The element's children, pending until now, go to a list of their number.
    void close_direct(const Open& top)
    {
        const bool root = top.slot == kRootSlot;
        XmlNode& node = root ? m_root : m_pending[top.slot].node();
        const std::size_t first = root ? 0 : top.slot + 1;
        const std::size_t count = m_pending.size() - first;
        if (root)
            node.children = XmlList<XmlChild>::keeping(m_arena, count);
        else
            node.children.borrow(*m_arena, count);
        for (std::size_t i = first; i < m_pending.size(); ++i)
            m_pending[i].place_in(node.children);
        while (m_pending.size() > first)
            m_pending.pop_back();
        m_builder.close_scope(top.scope_mark);
    }

    // A list of children grows only while its element is the innermost one open, so the nodes of
    // open elements, which the stack points to, never move.
    void close_element()
    {
        const Open top = m_open.back();
        m_open.pop_back();
        if (m_direct)
            return close_direct(top);
        if (top.node)
            m_builder.close_scope(top.scope_mark);
    }

    XmlList<XmlChild>* text_level()
    {
        if (m_open.empty() || !m_open.back().node || m_tree_fault)
            return nullptr;
        return &m_open.back().node->children;
    }

    void on_text(std::string_view raw)
    {
        if (m_direct) {
            PendingLevel level{m_pending, pending_begin()};
            if (auto appended = append_raw_text(level, raw); !appended)
                hold_fault(std::move(appended).error());
            return;
        }
        if (auto* level = text_level()) {
            if (auto appended = append_raw_text(*level, raw); !appended)
                hold_fault(std::move(appended).error());
        }
    }

    // Where the innermost open element's pending children begin.
    std::size_t pending_begin() const
    {
        if (m_open.empty())
            return m_close_mark;
        const std::size_t slot = m_open.back().slot;
        return slot == kRootSlot ? 0 : slot + 1;
    }

    // CDATA is rare in a document's parts: read out of line, with the other decoding of text.
    void on_cdata(std::string_view content);

    const char* m_s;
    std::size_t m_n;
    const NamespaceTables& m_tables;
    ParseReport& m_report;
    std::size_t m_repeated_before;
    std::string m_first_repeated_before;
    Builder m_builder;
    std::size_t m_max_elements;
    std::span<const std::uint32_t> m_child_counts;  // the scan's, by element in document order
    std::vector<AttrView> m_attrs;
    std::vector<Open> m_open;
    // Declared before the root, so that the root's lists, which live in the arena, go first.
    std::shared_ptr<XmlArena> m_arena = std::make_shared<XmlArena>();
    XmlNode m_root;
    bool m_have_root = false;
    std::size_t m_elements = 0;
    std::optional<Error> m_tree_fault;
    bool m_direct;
    PendingList m_pending;  // the direct pass's children of open elements, innermost last
    const char* m_fault = nullptr;
    std::size_t m_fault_offset = 0;

    // The direct pass over a long input: the stretches other threads read, the next one to join,
    // and the declarations in scope where they begin.
    std::size_t m_threads = 1;
    std::size_t m_stretch_bytes = 1;
    std::shared_ptr<StretchWork> m_work;
    std::size_t m_next_stretch = 0;
    std::size_t m_next_begin = std::string_view::npos;
    std::size_t m_root_scope = 0;
    std::size_t m_joined = 0;
    // A stretch's own reading.
    bool m_stretch = false;
    std::size_t m_begin = 0;
    std::size_t m_close_mark = 0;  // where the pending children of the element closed last begin
    std::size_t m_closed = 0;
    // The deepest an element opens below the stretch's starting level, which may lie above it.
    std::ptrdiff_t m_deepest = std::numeric_limits<std::ptrdiff_t>::min() / 2;
    std::vector<StretchClose> m_closes;
    const std::atomic<bool>* m_cancel = nullptr;
};

}
