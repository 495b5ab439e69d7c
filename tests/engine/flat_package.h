/*
 * Wraps a WordprocessingML body in the XML of a Flat OPC package, with a package relationship
 * pointing to the main document part, and returns the text as bytes.
 */
#pragma once

// A Flat OPC package holding only a main part, so a test can read a body written as Word writes it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine::testing {

// The body is pasted in unescaped, so it must be well-formed markup. Besides pkg, only the w
// prefix is declared around it; another prefix needs its own declaration inside the body.
inline std::vector<std::uint8_t> flat_package(std::string_view body)
{
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string text =
        R"(<?xml version="1.0"?><pkg:package xmlns:pkg="http://schemas.microsoft.com/office/2006/xmlPackage">)"
        R"(<pkg:part pkg:name="/_rels/.rels" pkg:contentType="application/vnd.openxmlformats-package.relationships+xml"><pkg:xmlData>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" )"
        R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(</Relationships></pkg:xmlData></pkg:part>)"
        R"(<pkg:part pkg:name="/word/document.xml" pkg:contentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"><pkg:xmlData>)"
        R"(<w:document xmlns:w=")" + w + R"("><w:body>)" + std::string(body) +
        R"(</w:body></w:document></pkg:xmlData></pkg:part></pkg:package>)";
    // Copies the characters one for one, without a terminating null.
    return {text.begin(), text.end()};
}

}
