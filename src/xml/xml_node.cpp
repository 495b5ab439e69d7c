/*
 * Hands out the arena memory that node lists are built in, and implements the searches, text
 * gathering and XML writing done on a finished tree. The recursive walks carry their depth as an
 * argument and stop quietly past kMaxXmlWalkDepth, so deeper content is left out with no error.
 * Lookups return pointers and views into the tree, which hold only while the nodes they came from
 * stay unchanged.
 */
#include "xml/xml_node.h"

#include "doc/props/wordml_names.h"
#include "xml/xml_write.h"

namespace calvera::xml {

void* XmlArena::allocate(std::size_t bytes, std::size_t align)
{
    // The mask works only for a power-of-two alignment. With an address ending in 5 and an
    // alignment of 8, misalign is 5 and pad is 3.
    const auto misalign = reinterpret_cast<std::uintptr_t>(m_next) & (align - 1);
    const std::size_t pad = misalign ? align - misalign : 0;
    if (pad + bytes > m_left) {
        // Blocks grow with the tree, so a large part takes few of them; a list larger than a block
        // gets one of its own.
        m_block_size = std::min<std::size_t>(m_block_size * 2, 1024 * 1024);
        // Adding align leaves room for any padding, so the repeated call below fits and does not
        // recurse again.
        const std::size_t size = std::max(m_block_size, bytes + align);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        // Whatever was left of the previous block stays unused from here on; the block itself is
        // kept in m_blocks, so earlier allocations remain valid.
        m_next = m_blocks.back().get();
        m_left = size;
        return allocate(bytes, align);
    }
    std::byte* at = m_next + pad;
    m_next = at + bytes;
    m_left -= pad + bytes;
    return at;
}

namespace {

// Such a name cannot be written back: '?' is not allowed in an XML name.
bool is_unknown_namespace(std::string_view name)
{
    return name.starts_with("?:");
}

const XmlNode* find_below(const XmlNode& node, std::string_view name, std::size_t depth)
{
    // Depth 0 compares the children of the start node and depth 256 still compares its own, which
    // is how a match can lie 257 levels down.
    if (depth > kMaxXmlWalkDepth)
        return nullptr;
    for (const auto& child : node.children) {
        const XmlNode* element = child.element();
        if (!element)
            continue;
        // Testing an element before descending into it, and descending before its next sibling,
        // gives document order: in <a><b><c/></b><c/></a> a search for "c" returns the one inside
        // b.
        if (element->name == name)
            return element;
        if (const XmlNode* found = find_below(*element, name, depth + 1))
            return found;
    }
    return nullptr;
}

}

// The exact name is tried on all attributes before the fallback starts, so a "w:val" written after
// a "val" still wins. An attribute with an empty value gives an empty view, not nullopt.
std::optional<std::string_view> XmlNode::attr(std::string_view key) const
{
    for (const auto& [k, v] : attrs)
        if (k.view() == key)
            return std::string_view(v);
    auto colon = key.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto local = key.substr(colon + 1);
    for (const auto& [k, v] : attrs)
        if (k.view() == local)
            return std::string_view(v);
    return std::nullopt;
}

std::string_view XmlNode::local_name() const
{
    std::string_view n = name;
    // For "w:p" the colon is at 1 and the result is "p", a view into this node's name.
    auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string XmlNode::text() const
{
    std::string out;
    for (const auto& child : children)
        if (const std::string* t = child.text())
            out += *t;
    return out;
}

std::string XmlNode::all_text() const
{
    std::string out;
    collect_xml_text(*this, out, 0);
    return out;
}

const XmlNode* XmlNode::child(std::string_view element_name) const
{
    for (const auto& c : children)
        if (const XmlNode* element = c.element(); element && element->name == element_name)
            return element;
    return nullptr;
}

const XmlNode* XmlNode::child_named(const XmlName& element_name) const
{
    // The loop reads like the one in child, but the parameter's type selects the comparison of two
    // XmlNames, which looks at the text only when one of them is an own copy.
    for (const auto& c : children)
        if (const XmlNode* element = c.element(); element && element->name == element_name)
            return element;
    return nullptr;
}

// Only the first child of that name is asked: when it lacks the attribute the result is nullopt,
// even if a later sibling has it.
std::optional<std::string_view> XmlNode::child_val(std::string_view element_name) const
{
    const XmlNode* c = child(element_name);
    return c ? c->attr(w::kVal) : std::nullopt;
}

const XmlNode* XmlNode::find(std::string_view element_name) const
{
    return find_below(*this, element_name, 0);
}

std::string XmlNode::to_xml() const
{
    std::string out;
    write_xml_tree(*this, out, 0);
    return out;
}

bool operator==(const XmlNode& a, const XmlNode& b)
{
    // Names come first, so differing elements are told apart before their lists are compared.
    return a.name == b.name && a.attrs == b.attrs && a.children == b.children;
}

void write_xml_tree(const XmlNode& node, std::string& out, std::size_t depth)
{
    // An element of an unknown namespace is dropped with its whole subtree, known descendants
    // included.
    if (depth > kMaxXmlWalkDepth || is_unknown_namespace(node.name))
        return;
    out += '<';
    out += node.name;
    for (const auto& [key, value] : node.attrs) {
        if (is_unknown_namespace(key))
            continue;
        out += ' ';
        out += key;
        out += "=\"";
        xml_escape_into(out, value);
        out += '"';
    }
    // Tests the children held, not those written, so an element whose only child is left out comes
    // out as <a></a> rather than <a/>.
    if (node.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const auto& child : node.children) {
        // A child is either text or an element, so element() is not null in the other branch.
        if (const std::string* t = child.text())
            xml_escape_into(out, *t);
        else
            write_xml_tree(*child.element(), out, depth + 1);
    }
    out += "</";
    out += node.name;
    out += '>';
}

void collect_xml_text(const XmlNode& node, std::string& out, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    for (const auto& child : node.children) {
        if (const std::string* t = child.text())
            out += *t;
        else
            collect_xml_text(*child.element(), out, depth + 1);
    }
}

// Appending "ab" and then "c" leaves one text child "abc"; after an element child, "c" starts a
// new one. Empty text on a node without children still adds a text child.
void append_text(XmlNode& node, std::string_view text)
{
    if (!node.children.empty()) {
        if (auto* last = std::get_if<std::string>(&node.children.back().value)) {
            *last += text;
            return;
        }
    }
    node.children.emplace_back(std::in_place_type<std::string>, text);
}

}
