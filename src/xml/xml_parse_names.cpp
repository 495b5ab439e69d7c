/*
 * Rewrites names as written into table prefixes, so documents that pick different prefixes for one
 * namespace yield the same names. Declarations go on a scope stack with their URI already looked
 * up, and names and requirement lists are resolved against that stack. A cached name holds only
 * while the bindings stand, so a new declaration ends by forgetting the cache. Repeated attributes
 * are judged by the rewritten names, since two spellings can become one.
 */
#include "xml/xml_parse_internal.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::xml::parse_detail {

namespace {

constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

constexpr std::size_t kMaxRequirementTokens = 64;
constexpr std::size_t kMaxRequirementTokenBytes = 128;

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

template <typename Table>
std::optional<std::string_view> search(const Table& table, std::string_view uri)
{
    for (const auto& ns : table)
        if (ns.uri == uri)
            return ns.prefix;
    return std::nullopt;
}

// Earlier tables win. "?" stands for every URI found in none of them, so unrelated namespaces can
// share it.
std::string_view search_tables(std::span<const std::span<const XmlNamespace>> tables, std::string_view uri)
{
    for (const auto& table : tables) {
        if (auto p = search(table, uri))
            return *p;
    }
    return "?";
}

}

// Does not check whether the spelling is already present: a second add takes a second slot. The
// returned reference lasts until the next growth.
const XmlName& NameCache::add(std::string_view written, XmlName name)
{
    // At most half the slots are filled, so the probe below must meet a free one. With 64 slots,
    // the 33rd name doubles the table first.
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    std::size_t i = hash(written) & (m_slots.size() - 1);
    while (m_slots[i].used)
        i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = Slot{written, std::move(name), true};
    ++m_used;
    return m_slots[i].name;
}

void NameCache::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    // The size stays a power of two, which the masking in add relies on.
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    // The add calls below count each name again.
    m_used = 0;
    for (auto& slot : old)
        if (slot.used)
            add(slot.written, std::move(slot.name));
}

void Builder::drop_repeats(XmlNode& node)
{
    auto& attrs = node.attrs;
    // Equal "?:" names may come from different unknown namespaces, so they are no proof of a
    // repeat.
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
        // Stability keeps equal names in document order, so the first of each run survives: names
        // b, a, b give order 1, 0, 2 and mark index 2.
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

void Builder::declare(std::string_view prefix, std::string_view raw_uri)
{
    Binding b;
    b.prefix = std::string(prefix);
    b.uri = attr_value(raw_uri);
    // An empty URI is still pushed, so that it hides an outer declaration of the same prefix.
    b.canonical = b.uri.empty() ? std::string_view() : search_tables(m_tables.names, b.uri);
    m_scope.push_back(std::move(b));
    forget_names();
}

const Binding* Builder::resolve(std::string_view prefix) const
{
    // Searched from the back, so the innermost declaration wins; one with an empty URI ends the
    // search as undeclared.
    for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
        if (it->prefix == prefix)
            return it->uri.empty() ? nullptr : &*it;
    }
    if (prefix == "xml")
        return &xml_binding();
    return nullptr;
}

const Binding& Builder::xml_binding()
{
    static const Binding binding{"xml", std::string(kXmlNamespaceUri), "xml"};
    return binding;
}

// If x is bound to a URI whose table prefix is w, "x:p" becomes "w:p". The default namespace
// applies to elements only, so an unprefixed attribute stays bare.
std::string Builder::qualified_name(std::string_view written, bool is_element) const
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

bool Builder::starts_name(std::string_view name)
{
    // The name must not be empty; the caller tests that first.
    auto c = static_cast<unsigned char>(name[0]);
    return c >= 0x80 || c == '_' || c == ':' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Builder::canonical_requirements(std::string_view value) const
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
        // One token too many or too long turns the whole value into a single "?".
        if (tokens.size() > kMaxRequirementTokens || tokens.back().size() > kMaxRequirementTokenBytes)
            return "?";
    }
    std::string out;
    for (auto token : tokens) {
        if (!out.empty())
            out += ' ';
        // Without a colon the whole token is the prefix. An empty prefix, as in ":a", gives "?"
        // instead of reaching the default namespace.
        auto prefix = token.substr(0, token.find(':'));
        const Binding* b = prefix.empty() ? nullptr : resolve(prefix);
        out += b ? search_tables(m_tables.requirements, b->uri) : std::string_view("?");
    }
    return out;
}

}
