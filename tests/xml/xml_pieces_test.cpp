/*
 * Checks that a document cut at the children of its body still reads like the whole. A fixed
 * document is parsed in full, then cut at several piece sizes, and each piece is parsed between
 * the cut's ancestors and closing text so that its children can be compared with those of the full
 * parse. The head is compared the same way for what precedes the body. A second test expects no
 * cut from texts of other shapes.
 */
#include "xml/xml_pieces.h"

#include "xml/xml_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::xml {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kX = "urn:example:x";

// The document declares x on the body, not on the root, so a piece holding x:extra has its prefix
// bound only if the ancestors text repeats the body's declarations.
constexpr XmlNamespace kNames[] = {{"w", kW}, {"x", kX}};

XmlNode parse(std::string_view text)
{
    const std::span<const XmlNamespace> names[] = {kNames};
    ParseOptions options;
    options.threads = 1;
    ParseReport report;
    auto tree = parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          NamespaceTables{names, names}, options, report);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this function
    // must return a node. After a failure the caller gets an empty node and carries on.
    EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error().message());
    return tree ? std::move(*tree) : XmlNode{};
}

// The body's children as the pieces give them, one piece parsed at a time.
std::vector<XmlChild> children_by_pieces(const ContainerPieces& cut)
{
    std::vector<XmlChild> children;
    for (std::string_view piece : cut.pieces) {
        // A piece is a bare run of siblings. The ancestors text opens the root and the body and
        // the closing text ends both, so the parsed root has the body as its one child.
        const XmlNode root = parse(cut.ancestors + std::string(piece) + cut.closing);
        EXPECT_EQ(root.children.size(), 1u);
        // The expectation above does not stop the loop, so this keeps children[0] from being read
        // when there is none.
        if (root.children.size() != 1 || !root.children[0].element())
            continue;
        for (const XmlChild& child : root.children[0].element()->children)
            children.push_back(child);
    }
    return children;
}

// Markup the cut must step over without taking it for a child's edge: comments and CDATA holding
// tags, attribute values holding ">" and "/>", a processing instruction, an element of the
// container's name deeper down, and a prefix declared on the body.
const std::string kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <w:body> -->\n"
    "<w:document xmlns:w=\"" + std::string(kW) + "\">"
    "<w:background w:color=\"FF0000\"><w:body/></w:background>\n"
    "<w:body xmlns:x=\"" + std::string(kX) + "\">\n"
    "  <w:p><w:r><w:t>one &amp; two</w:t></w:r></w:p>\n"
    "  <!-- </w:body> <w:p> -->\n"
    "  <w:p x:note=\"a > b\" w:v='/>'><w:r><w:t><![CDATA[</w:p><w:p>]]></w:t></w:r></w:p>\n"
    "  <?pi </w:body>?>"
    "  <w:tbl><w:tr><w:tc><w:body><w:p/></w:body></w:tc></w:tr></w:tbl>\n"
    "  <w:p/><x:extra x:a=\"1\"/>text between<w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr>\n"
    "</w:body>\n</w:document>\n";

TEST(CutContainer, PiecesReadAsTheWholeBodyReads)
{
    const XmlNode whole = parse(kDocument);
    std::size_t at = 0;
    // Only direct children of the root are looked at, so the w:body inside w:background is not
    // taken for the real one.
    while (at < whole.children.size() && !(whole.children[at].element() && whole.children[at].element()->name == "w:body"))
        ++at;
    ASSERT_LT(at, whole.children.size());
    const XmlNode& body = *whole.children[at].element();

    for (std::size_t piece_bytes : {1, 40, 100, 100000}) {
        SCOPED_TRACE(piece_bytes);
        const auto cut = cut_container(kDocument, "body", piece_bytes);
        ASSERT_TRUE(cut.has_value());
        if (piece_bytes == 1) {
            EXPECT_EQ(cut->pieces.size(), 7u);  // the text before the first child, then one a child
        }
        if (piece_bytes == 100000) {
            EXPECT_EQ(cut->pieces.size(), 1u);
        }

        std::string joined;
        for (std::string_view piece : cut->pieces)
            joined += piece;
        // Searching with the attribute passes over the w:body in the leading comment and in
        // w:background. The content begins with the newline right after the start tag, and rfind
        // passes over the closing tags in the comment, the CDATA's neighbours and the nested
        // table.
        const std::size_t content = kDocument.find('\n', kDocument.find("<w:body xmlns:x"));
        EXPECT_EQ(joined, kDocument.substr(content, kDocument.rfind("</w:body>") - content));
        // The first piece starts with the white space after the body's tag, so the check begins at
        // 1. Whatever stands between two children must stay at the tail of the earlier piece, as
        // "text between" does after x:extra.
        for (std::size_t i = 1; i < cut->pieces.size(); ++i)
            EXPECT_TRUE(cut->pieces[i].starts_with("<w:") || cut->pieces[i].starts_with("<x:")) << cut->pieces[i];

        const std::vector<XmlChild> children = children_by_pieces(*cut);
        // The four-iterator form also fails when the two counts differ.
        EXPECT_TRUE(std::equal(children.begin(), children.end(), body.children.begin(), body.children.end()));

        // The head is the root up to an empty body, all before it as the whole tree has it.
        const XmlNode head = parse(std::string(cut->head) + cut->closing);
        ASSERT_EQ(head.children.size(), at + 1);
        // The length comes from the first range alone; the earlier check that at is within
        // whole.children keeps the second range long enough.
        EXPECT_TRUE(std::equal(head.children.begin(), head.children.begin() + at, whole.children.begin()));
        const XmlNode* head_body = head.children[at].element();
        ASSERT_NE(head_body, nullptr);
        EXPECT_EQ(head_body->name, "w:body");
        EXPECT_TRUE(head_body->children.empty());
        EXPECT_TRUE(head_body->attrs == body.attrs);
    }
}

TEST(CutContainer, LeavesOtherShapesWhole)
{
    const std::string root = "<w:document xmlns:w=\"" + std::string(kW) + "\">";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no body", root + "<w:other><w:p/></w:other></w:document>"},
        {"body only deeper down", root + "<w:x><w:body><w:p/></w:body></w:x></w:document>"},
        {"empty body", root + "<w:body/></w:document>"},
        {"body left open", root + "<w:body><w:p/>"},
        {"root left open", root + "<w:body><w:p/></w:body>"},
        {"body closed by another name", root + "<w:body><w:p/></w:bodyx></w:document>"},
        {"root closed by another name", root + "<w:body><w:p/></w:body></w:documentx>"},
        {"element after the body", root + "<w:body><w:p/></w:body><w:background/></w:document>"},
        {"text after the body", root + "<w:body><w:p/></w:body>x</w:document>"},
        {"document type", "<!DOCTYPE w:document [<!ENTITY e \"x\">]>" + root + "<w:body><w:p/></w:body></w:document>"},
        {"UTF-16", "\xFF\xFE<\0w\0"},
        {"stray <", root + "<w:body><w:p>a < b</w:p></w:body></w:document>"},
        {"unterminated comment", root + "<w:body><!-- </w:body></w:document>"},
        {"unterminated attribute", root + "<w:body><w:p w:a=\"x></w:p></w:body></w:document>"},
        {"no root", "<?xml version=\"1.0\"?>"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(cut_container(c.text, "body", 1).has_value()) << c.what;
}

}
}
