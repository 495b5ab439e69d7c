/*
 * Builds the two standard property parts of a .docx package as XML strings: core properties, such
 * as title and dates, and application properties, such as word and paragraph counts. Both writers
 * only read the document and return the finished part. The application part also restores property
 * lines that were stored with the document as tab-separated text, which kept_text_lines splits
 * first. The removePersonalInfo setting makes both leave out the entries that name a person or
 * firm.
 */
#include "docx/write_context.h"

#include "base/utf8.h"
#include "doc/construct.h"

#include <algorithm>
#include <array>

namespace calvera::docx {

namespace {

// Stored lines with a key outside this list are dropped. The key becomes an element name in
// write_app_props_part, so the list also keeps arbitrary text out of the markup. Application,
// Words, Paragraphs and DocSecurity must stay off it, or a stored line could repeat an element
// that is written fresh.
constexpr std::array<std::string_view, 8> kKeptAppKeys = {"Manager",   "Company",       "Template",      "ScaleCrop",
                                                          "SharedDoc", "HyperlinkBase", "LinksUpToDate", "HyperlinksChanged"};

void text_element(std::string& out, std::string_view name, std::string_view text)
{
    xml_text_element(out, name, {}, text);
}

}  // namespace

// Returns nullopt when the key is absent or its bytes are null, but an empty vector when the
// stored text is empty. For example, "a\r\n\r\n" gives "a" and "": the blank line in the middle is
// kept, and the empty rest after the last newline is not.
std::optional<std::vector<std::string>> kept_text_lines(const doc::Document& document, std::string_view key)
{
    const auto it = document.passthrough->find(std::string(key));
    if (it == document.passthrough->end() || !it->second)
        return std::nullopt;
    const std::string text =
        base::utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Only a line that ended in a newline loses its carriage return; on an unterminated last
        // line it is content.
        if (!last && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (!(last && line.empty()))
            lines.push_back(std::move(line));
        if (last)
            break;
        start = end + 1;
    }
    return lines;
}

std::string write_core_props_part(const doc::Document& document)
{
    const doc::CoreProps& core = *document.core;
    const bool anonymous = document.settings->removePersonalInfo;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "cp:coreProperties",
                  {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
                   {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                   {"xmlns:dcterms", "http://purl.org/dc/terms/"},
                   {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
                   {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
    // Empty values produce no element at all, so an unset property stays unset for the reader.
    auto optional = [&](std::string_view name, const std::string& value) {
        if (!value.empty())
            text_element(out, name, value);
    };
    optional("dc:title", core.title);
    optional("dc:subject", core.subject);
    if (!anonymous)
        optional("dc:creator", core.creator);
    optional("cp:keywords", core.keywords);
    optional("dc:description", core.description);
    if (!anonymous)
        optional("cp:lastModifiedBy", core.lastModifiedBy);
    optional("cp:category", core.category);
    // Zero stands for no revision, so the element is left out.
    if (core.revision != 0)
        text_element(out, "cp:revision", std::to_string(core.revision));
    if (!core.created.empty())
        xml_text_element(out, "dcterms:created", {{"xsi:type", "dcterms:W3CDTF"}}, core.created);
    if (!core.modified.empty())
        xml_text_element(out, "dcterms:modified", {{"xsi:type", "dcterms:W3CDTF"}}, core.modified);
    xml_end_tag(out, "cp:coreProperties");
    return out;
}

std::string write_app_props_part(const doc::Document& document)
{
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "Properties",
                  {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
                   {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}});
    text_element(out, "Application", "Norvel Calvera");
    text_element(out, "Words", std::to_string(doc::story_word_count(document, doc::StoryRef::body())));
    text_element(out, "Paragraphs", std::to_string(doc::paragraph_count(document.body)));
    text_element(out, "DocSecurity", "0");
    if (auto lines = kept_text_lines(document, "scribova:app.kept")) {
        for (const std::string& line : *lines) {
            // The first tab splits key from value, so a value may hold further tabs.
            // "Template\tNormal.dotm" has its tab at 8, which gives the key "Template" and the
            // text "Normal.dotm". Lines without a tab are skipped.
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            const std::string_view key(line.data(), tab);
            if (std::find(kKeptAppKeys.begin(), kKeptAppKeys.end(), key) == kKeptAppKeys.end())
                continue;
            if (document.settings->removePersonalInfo && (key == "Company" || key == "Manager"))
                continue;
            text_element(out, key, std::string_view(line).substr(tab + 1));
        }
    }
    xml_end_tag(out, "Properties");
    return out;
}

}
