/*
 * Builds small documents from texts, runs and blocks, and turns what the writer produces back into
 * strings that tests can search. Reading the body goes through the written parts, finds the main
 * one by name and cuts out the markup between the body's start tag and its last section
 * properties.
 */
#include "write_docx_fixtures.h"

#include "doc/construct.h"

namespace calvera::docx {
namespace write_docx_fixtures {

doc::Paragraph para(std::string_view text, const CharProps& props)
{
    return doc::paragraph_from_text(text, props);
}

doc::Paragraph para_runs(const std::vector<std::pair<std::string, CharProps>>& runs)
{
    doc::Paragraph p = doc::new_paragraph();
    auto edit = p.edit();
    // Text and runs are both emptied, so that no run left from the new paragraph counts towards
    // lengths the given runs have to add up to.
    edit.text().clear();
    edit.runs().clear();
    for (const auto& [text, props] : runs) {
        edit.text() += text;
        // Run lengths are in bytes, and together they must equal the size of the text.
        edit.runs().push_back({text.size(), props});
    }
    return p;
}

doc::Document doc_with(std::vector<doc::Block> blocks)
{
    doc::Document d = doc::new_document();
    d.body.clear();
    for (auto& b : blocks)
        d.body.push_back(doc::share_block(std::move(b)));
    return d;
}

std::string part_text(const DocxParts& parts, std::string_view name)
{
    for (const auto& part : parts)
        if (part.name == name)
            return std::string(part.bytes.begin(), part.bytes.end());
    // A part that is absent and one that is empty look the same to the caller.
    return {};
}

std::vector<std::string> part_names(const DocxParts& parts)
{
    std::vector<std::string> names;
    for (const auto& part : parts)
        names.push_back(part.name);
    return names;
}

std::string body_xml(const doc::Document& d)
{
    const DocxParts parts = write_story(d).value();
    const std::string xml = part_text(parts, "word/document.xml");
    // The 8 is the length of the tag itself, so the result starts behind it.
    const std::size_t start = xml.find("<w:body>") + 8;
    // Searched from the end, because earlier sections can have section properties of their own
    // within the body.
    const std::size_t end = xml.rfind("<w:sectPr>");
    return xml.substr(start, end - start);
}

}
}
