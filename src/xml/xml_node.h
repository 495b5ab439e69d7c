#pragma once

#include "xml/xml_list.h"
#include "xml/xml_name.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::xml {

struct XmlChild;

using XmlAttr = std::pair<XmlName, std::string>;

// One element of a parsed OOXML part. Names carry the canonical prefix of their namespace ("w:p"),
// whatever prefix the file used, so readers compare plain strings. There are no parent links, and a
// tree is a plain value: a parsed tree's lists lie in its parse's arena, which the root's children
// keep alive, and a node copied or moved out of it takes its own copy (see XmlList).
struct XmlNode {
    XmlName name;
    XmlList<XmlAttr> attrs;       // document order, namespace declarations left out; only "?:" keys repeat
    XmlList<XmlChild> children;   // elements and texts in document order; two texts are never adjacent

    // The first attribute named exactly `key`; failing that, for a prefixed key, the first attribute
    // named by its local part alone ("w:val" finds "val", "val" never finds "w:val").
    [[nodiscard]] std::optional<std::string_view> attr(std::string_view key) const;
    // The name after its last ":", or the whole name.
    [[nodiscard]] std::string_view local_name() const;
    // The direct text children joined; descendants' text is not included.
    [[nodiscard]] std::string text() const;
    // The text of the whole subtree in document order, down to 256 levels below this node.
    [[nodiscard]] std::string all_text() const;
    [[nodiscard]] std::string deep_text() const { return all_text(); }
    // The first child element named exactly `element_name`.
    [[nodiscard]] const XmlNode* child(std::string_view element_name) const;
    // The same for a name the caller made once: two kept names compare by identity, not by text,
    // which is what a lookup made on every run of a part wants.
    [[nodiscard]] const XmlNode* child_named(const XmlName& element_name) const;
    // The "w:val" attribute of the first child element named `element_name`.
    [[nodiscard]] std::optional<std::string_view> child_val(std::string_view element_name) const;
    // The first descendant element of that name, depth first in document order, at most 257 levels
    // down; the node itself is never compared.
    [[nodiscard]] const XmlNode* find(std::string_view element_name) const;
    // The subtree as XML text; elements and attributes of unknown namespaces ("?:") are left out.
    [[nodiscard]] std::string to_xml() const;

    friend bool operator==(const XmlNode& a, const XmlNode& b);
};

struct XmlChild {
    std::variant<XmlNode, std::string> value;  // an element or a text run

    XmlChild(XmlNode element) : value(std::move(element)) {}
    XmlChild(std::string text) : value(std::move(text)) {}
    XmlChild(const char* text) : value(std::string(text)) {}
    // Builds the element or text in its place: the parser makes millions of children, and a
    // temporary moved into each one costs as much again as filling it.
    template <typename T, typename... Args>
    explicit XmlChild(std::in_place_type_t<T> type, Args&&... args) : value(type, std::forward<Args>(args)...)
    {
    }

    [[nodiscard]] const XmlNode* element() const { return std::get_if<XmlNode>(&value); }
    [[nodiscard]] XmlNode* element() { return std::get_if<XmlNode>(&value); }
    [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&value); }

    friend bool operator==(const XmlChild&, const XmlChild&) = default;
};

static_assert(sizeof(XmlList<XmlChild>) == 16, "a node's lists stay a pointer and two counts");

// Walks stop this many levels below the node they start from, the parser's nesting bound, so every
// tree the parser builds is walked whole and no walk recurses without bound.
inline constexpr std::size_t kMaxXmlWalkDepth = 256;

// Appends the node's XML; `depth` is the node's level below the walk's start (callers pass 0).
void write_xml_tree(const XmlNode& node, std::string& out, std::size_t depth = 0);
// Appends the unescaped text of every text child below the node, in document order.
void collect_xml_text(const XmlNode& node, std::string& out, std::size_t depth = 0);

// Adds text as the parser does: to the last child when that is a text, else as a new text child.
void append_text(XmlNode& node, std::string_view text);

}
