#pragma once

// Drawing markup parsed the way a story part declares its namespaces, so fragments can use every
// prefix of the written roots (a, pic, wps, wpg, wpc, v, o, w10 ...).

#include "docx/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::docx::test {

inline std::string story_namespaces()
{
    std::string out;
    for (const auto& [name, value] : root_namespace_attrs())
        if (name.starts_with("xmlns:"))
            out += " " + name + "=\"" + value + "\"";
    return out;
}

inline XmlNode drawing_element(std::string_view xml)
{
    std::string text(xml);
    text.insert(text.find_first_of(" />", 1), story_namespaces());
    auto node = parse_xml(text);
    EXPECT_TRUE(node) << (node ? "" : node.error().message());
    return node ? std::move(*node) : XmlNode{};
}

}
