/*
 * Turns short texts into what the Word 2003 XML tests compare or feed in: shared bytes, parsed
 * DOCX elements and relationship parts.
 */
#include "word2003_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace calvera::docx {
namespace word2003_fixtures {

// The PNG signature and three more bytes: enough to be recognised by its start, but not an image
// that decodes.
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

base::Bytes shared(std::string_view text)
{
    return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

XmlNode docx_xml(std::string_view root, std::string_view inner)
{
    const std::string text = "<" + std::string(root) + std::string(kDocxNamespaces) + ">" + std::string(inner) + "</" +
                             std::string(root) + ">";
    auto node = parse_xml(text);
    EXPECT_TRUE(node) << (node ? "" : node.error().message());
    // EXPECT_TRUE does not stop the test, so a failed parse must still return a node.
    return node ? *node : XmlNode{};
}

std::string rels_xml(std::string_view entries)
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(entries) + "</Relationships>";
}

}
}
