/*
 * Checks how a tree of XML nodes is queried, searched, written as XML and taken apart. Most trees
 * are built by hand with element, while chain gives the deep ones that reach the depth bounds of
 * find, all_text and to_xml. Two tests bring in the parser: one parses what to_xml wrote and
 * compares the trees, the other keeps parts of a parsed tree after its root is destroyed.
 */
#include "xml/xml_node.h"

#include "xml/xml_parse.h"

#include <gtest/gtest.h>

namespace calvera::xml {
namespace {

XmlNode element(std::string name, std::vector<XmlAttr> attrs = {}, std::vector<XmlChild> children = {})
{
    return XmlNode{std::move(name), std::move(attrs), std::move(children)};
}

// Builds from the inside out: the innermost element holds the only text, and each pass wraps the
// node so far in the next outer one. chain(3) gives <e0><e1><e2>t2</e2></e1></e0>. levels must be
// at least 1, since levels - 1 is unsigned.
XmlNode chain(std::size_t levels)
{
    XmlNode node = element("e" + std::to_string(levels - 1), {}, {"t" + std::to_string(levels - 1)});
    // i is compared before it is lowered, so the body sees levels - 2 down to 0 and never a
    // wrapped value.
    for (std::size_t i = levels - 1; i-- > 0;)
        node = element("e" + std::to_string(i), {}, {std::move(node)});
    return node;
}

TEST(XmlNode, AttrFallsBackToTheUnprefixedKeyOnly)
{
    auto node = element("w:x", {{"val", "plain"}, {"r:id", "rId1"}});
    EXPECT_EQ(node.attr("w:val"), "plain");
    EXPECT_EQ(node.attr("val"), "plain");
    // The fallback goes one way: w:val may find a bare val, but neither id nor w:id may find r:id.
    EXPECT_EQ(node.attr("id"), std::nullopt);
    EXPECT_EQ(node.attr("w:id"), std::nullopt);
    EXPECT_EQ(node.attr("r:id"), "rId1");
    auto both = element("w:x", {{"val", "plain"}, {"w:val", "prefixed"}});
    EXPECT_EQ(both.attr("w:val"), "prefixed");
}

TEST(XmlNode, ReadsChildrenAndTheirValues)
{
    auto node = element("w:rPr", {}, {"t1", element("w:sz", {{"w:val", "24"}}), element("w:b"), "t2", element("w:sz", {{"w:val", "30"}})});
    EXPECT_EQ(node.local_name(), "rPr");
    EXPECT_EQ(element("plain").local_name(), "plain");
    // Of the two w:sz children the first one answers. A child without w:val and a child that does
    // not exist both give nullopt.
    EXPECT_EQ(node.child_val("w:sz"), "24");
    EXPECT_EQ(node.child_val("w:b"), std::nullopt);
    EXPECT_EQ(node.child_val("w:i"), std::nullopt);
    EXPECT_EQ(node.text(), "t1t2");
}

// A name past the bound on kept names holds its own copy, so that the identity of two kept names
// can be no shortcut for it: it must still find, and be found by, a name of the same text.
TEST(XmlNode, ChildNamedFindsWhatChildFinds)
{
    const std::string long_name(300, 'n');
    auto node = element("w:r", {}, {"text", element("w:rPr", {{"k", "first"}}), element(long_name, {{"k", "long"}}),
                                    element("w:rPr", {{"k", "second"}})});
    for (const std::string& name : {std::string("w:rPr"), long_name, std::string("w:t"), long_name + "x", std::string()}) {
        SCOPED_TRACE(name.substr(0, 8));
        const XmlName wanted(name);
        // The results are pointers, so both searches must give the very same node, or both null.
        EXPECT_EQ(node.child_named(wanted), node.child(name));
    }
    EXPECT_EQ(node.child_named(XmlName(long_name))->attr("k"), "long");
    EXPECT_EQ(node.child_named(XmlName("w:rPr"))->attr("k"), "first");
    EXPECT_EQ(element("w:r").child_named(XmlName("w:rPr")), nullptr);
}

TEST(XmlNode, FindSearchesDepthFirstAndNeverTheStart)
{
    auto deep = element("w:t", {{"k", "deep"}});
    auto node = element("w:t", {}, {element("w:r", {}, {element("w:x", {}, {deep})}), element("w:t", {{"k", "direct"}})});
    ASSERT_NE(node.find("w:t"), nullptr);
    // The match inside w:r wins over the direct child because w:r stands earlier: order in the
    // tree decides, not nearness to the start.
    EXPECT_EQ(node.find("w:t")->attr("k"), "deep");
    EXPECT_EQ(element("w:t").find("w:t"), nullptr);
    EXPECT_EQ(node.find("w:missing"), nullptr);

    auto long_chain = chain(300);
    // e0 is the start, so e257, 257 levels below it, is the deepest element find reaches.
    EXPECT_NE(long_chain.find("e257"), nullptr);
    EXPECT_EQ(long_chain.find("e258"), nullptr);
}

TEST(XmlNode, AllTextStopsAtTheWalkDepth)
{
    auto node = element("w:p", {}, {"a", element("w:r", {}, {element("w:t", {}, {"b"})}), "c"});
    EXPECT_EQ(node.all_text(), "abc");
    auto text = chain(300).all_text();
    EXPECT_EQ(text, "");  // only the innermost element holds text, 299 levels down
    // With 257 elements the text sits in e256, 256 levels below the start, which the walk still
    // reaches.
    auto shallow = chain(257).all_text();
    EXPECT_EQ(shallow, "t256");
}

TEST(WriteXmlTree, WritesTheTreeWithEscapesAndWithoutUnknownNamespaces)
{
    struct Case {
        XmlNode node;
        std::string_view xml;
    };
    // An element without children is written self-closed, but one whose only child is an empty
    // text or an element left out gets both tags. Names under the ? prefix are left out: an
    // attribute alone, an element with all it holds, so a root under it writes nothing.
    const Case cases[] = {
        {element("w:b", {{"w:val", "0"}}), "<w:b w:val=\"0\"/>"},
        {element("w:t", {}, {""}), "<w:t></w:t>"},
        {element("w:t", {}, {"<&\"\"\n"}), "<w:t>&lt;&amp;&quot;&quot;&#10;</w:t>"},
        {element("w:r", {{"?:x", "1"}, {"w:y", "2"}}, {element("?:ext", {}, {"gone"}), "kept"}), "<w:r w:y=\"2\">kept</w:r>"},
        {element("w:r", {}, {element("?:ext")}), "<w:r></w:r>"},
        {element("?:ext", {}, {"gone"}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(c.node.to_xml(), c.xml);
    }
}

TEST(WriteXmlTree, KeepsTwoHundredFiftySevenLevels)
{
    auto xml = chain(300).to_xml();
    EXPECT_NE(xml.find("<e256>"), std::string::npos);
    EXPECT_EQ(xml.find("<e257"), std::string::npos);
    // e256 is the 257th level. Its child e257 is dropped, yet e256 still has a child and so gets a
    // start and an end tag.
    EXPECT_NE(xml.find("<e255><e256></e256></e255>"), std::string::npos);
}

TEST(WriteXmlTree, RoundTripsThroughTheParser)
{
    auto node = element("w:document", {{"w:a", "x\ty\nz\r \"'<>&"}},
                        {element("w:body", {}, {element("w:p", {}, {element("w:t", {{"xml:space", "preserve"}}, {" \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 & <b> "})}), "\n"})});
    std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    auto inner = node.to_xml();
    // to_xml writes prefixes without declaring them, so the declaration of w is put in after the
    // root's name. Without it the parser would drop the w prefixes and the trees would differ.
    xml += inner.substr(std::string_view("<w:document").size());
    const XmlNamespace w[] = {{"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"}};
    const std::span<const XmlNamespace> tables[] = {w};
    auto parsed = parse_xml(xml, NamespaceTables{tables, {}});
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(*parsed, node);
}

// A parsed tree's lists lie in its parse's storage: whatever leaves the tree, by copy or move, and
// whatever is added to it, must stand alone once the root is gone (the sanitizers see a dangling
// node).
TEST(XmlNode, PartsTakenFromAParsedTreeOutliveIt)
{
    const std::string xml = "<r a=\"1\"><p k=\"v\"><t>one &amp; two, long enough to leave the string</t><b/></p>"
                            "<p k=\"w\"><t>second</t></p>tail</r>";
    const XmlNode expected = element(
        "r", {{"a", "1"}},
        {element("p", {{"k", "v"}}, {element("t", {}, {"one & two, long enough to leave the string"}), element("b")}),
         element("p", {{"k", "w"}}, {element("t", {}, {"second"})}), "tail"});
    const auto parse = [&] {
        auto parsed = parse_xml(xml, NamespaceTables{});
        EXPECT_TRUE(parsed.has_value());
        return parsed ? std::move(*parsed) : XmlNode{};
    };

    XmlNode copied;
    XmlNode moved;
    XmlList<XmlChild> children;
    XmlNode grown;
    {
        // root and whole live only in this block, so every check after it reads nodes whose tree
        // is gone.
        XmlNode root = parse();
        ASSERT_EQ(root, expected);
        copied = *root.children[0].element();
        moved = std::move(*root.children[1].element());
        // Changes the element while it is still part of the parsed tree, so its lists mix parsed
        // and added entries before it is moved out. copied was taken earlier and must not show
        // these changes.
        XmlNode& first = *root.children[0].element();
        first.children.emplace_back(element("added", {{"n", "1"}}));
        first.attrs.emplace_back("k2", "v2");
        erase_if(first.children, [](const XmlChild& c) { return c.element() && c.element()->name == "b"; });
        grown = std::move(first);
        // root has been taken apart by now, so the complete list of children comes from a second
        // parse.
        XmlNode whole = parse();
        children = std::move(whole.children);
    }
    EXPECT_EQ(copied, *expected.children[0].element());
    EXPECT_EQ(moved, *expected.children[1].element());
    EXPECT_EQ(children, expected.children);
    EXPECT_EQ(grown.to_xml(), "<p k=\"v\" k2=\"v2\"><t>one &amp; two, long enough to leave the string</t><added n=\"1\"/></p>");
    children.emplace_back("more");
    EXPECT_EQ(children.back(), XmlChild("more"));
}

}
}
