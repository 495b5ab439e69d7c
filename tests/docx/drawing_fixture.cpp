/*
 * Parses drawing fragments for the tests after adding the xmlns declarations of the written roots
 * to their outermost element.
 */
#include "drawing_fixture.h"

namespace calvera::docx::test {

std::string story_namespaces()
{
    std::string out;
    for (const auto& [name, value] : root_namespace_attrs())
        if (name.starts_with("xmlns:"))
            out += " " + name + "=\"" + value + "\"";
    return out;
}

XmlNode drawing_element(std::string_view xml)
{
    std::string text(xml);
    // The search starts past '<', so in "<a:ln w=..." the declarations land directly after "a:ln".
    text.insert(text.find_first_of(" />", 1), story_namespaces());
    auto node = parse_xml(text);
    EXPECT_TRUE(node) << (node ? "" : node.error().message());
    return node ? std::move(*node) : XmlNode{};
}

}
