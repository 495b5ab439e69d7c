/*
 * Builds one-paragraph documents from strings and inline objects, writes them, and returns the XML
 * of a part as text to search in. The document builder wraps the paragraph builder, and the body
 * text is cut out of the main part of the written package.
 */
#include "write_inline_fixtures.h"

#include "doc/construct.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace write_inline_fixtures {

doc::Paragraph paragraph_of(const std::vector<Item>& items, const doc::CharProps& props)
{
    doc::Paragraph para = doc::new_paragraph();
    for (const Item& item : items) {
        // The length is read anew for each item, so every insertion lands at the current end and
        // the items keep their order.
        const std::uint64_t end = para.text().size();
        if (const auto* text = std::get_if<std::string>(&item))
            (void)doc::insert_text_in_paragraph(para, end, *text, props).value();
        else
            EXPECT_TRUE(doc::insert_object_in_paragraph(para, end, std::get<IO>(item), props));
    }
    return para;
}

doc::Document document_of(const std::vector<Item>& items, const doc::CharProps& props)
{
    doc::Document d = doc::new_document();
    // Leaves the built paragraph as the only block, so tests can replace it as body[0].
    d.body.clear();
    d.body.push_back(doc::share_block(paragraph_of(items, props)));
    return d;
}

std::string part_text(const doc::Document& d, std::string_view name)
{
    const DocxParts parts = write_story(d).value();
    for (const auto& part : parts)
        if (part.name == name)
            return std::string(part.bytes.begin(), part.bytes.end());
    return {};
}

std::string body_xml(const doc::Document& d)
{
    const std::string xml = part_text(d, "word/document.xml");
    // Both tags are matched without attributes and at their first occurrence, which suits a body
    // with a single section.
    const auto from = xml.find("<w:body>");
    const auto to = xml.find("<w:sectPr>");
    return xml.substr(from, to - from);
}

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

}
}
