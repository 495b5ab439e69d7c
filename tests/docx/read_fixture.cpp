/*
 * Turns XML text into packages in memory and reads them back, so that tests can state just the
 * markup they care about. docx_with_body makes the smallest package and read_body reads it;
 * make_word_package adds relationships and further parts. The helpers that read or look something
 * up report a failure to the running test and then return a stand-by value, so the caller carries
 * on. ReadWarnings keeps its messages in one static list, which is shared by its instances.
 */
#include "read_fixture.h"

#include <memory>

namespace calvera::docx::test {

// The declarations go in right after the element name, found as the first space, slash or closing
// bracket past the opening one: "<w14:glow/>" becomes "<w14:glow xmlns:w=... />". The text must
// therefore start with the element itself, with no XML declaration or white space before it.
XmlNode parse_element(std::string_view xml)
{
    std::string text(xml);
    std::size_t end = text.find_first_of(" />", 1);
    text.insert(end, " " + std::string(kReadNs));
    auto node = parse_xml(text);
    EXPECT_TRUE(node) << (node ? "" : node.error().message());
    return node ? std::move(*node) : XmlNode{};
}

// The body is pasted in as it stands, so it has to be well-formed and use prefixes that kReadNs
// declares. The main part gets no relationships; use make_word_package for a body that refers to
// some.
std::vector<std::uint8_t> docx_with_body(std::string_view body)
{
    std::string document = "<w:document " + std::string(kReadNs) + "><w:body>" + std::string(body) +
                           "</w:body></w:document>";
    return make_zip({
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", document},
    });
}

doc::Document read_package_ok(const std::vector<std::uint8_t>& bytes)
{
    auto doc = read_docx(bytes);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::new_document();
}

doc::Document read_body(std::string_view body) { return read_package_ok(docx_with_body(body)); }

// The reference points into the caller's blocks, so the document must be held in a variable for as
// long as the paragraph is used. The fallback is static to keep its reference valid after the
// return.
const doc::Paragraph& paragraph_at(const doc::BlockList& blocks, std::size_t i)
{
    static const doc::Paragraph empty;
    if (i >= blocks.size() || !blocks[i]->paragraph()) {
        ADD_FAILURE() << "no paragraph at " << i;
        return empty;
    }
    return *blocks[i]->paragraph();
}

std::string relationship_type(const Related& r)
{
    return r.full_type.empty() ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + r.type
                               : r.full_type;
}

std::string relationships_xml(const std::vector<Related>& related)
{
    std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < related.size(); ++i) {
        // Ids come from the position alone, so inserting an entry renumbers those after it and the
        // markup that names them must follow. Types and targets are not escaped here and must
        // already be fit for an attribute.
        out += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + relationship_type(related[i]) +
               "\" Target=\"" + related[i].target + "\"";
        if (related[i].external)
            out += " TargetMode=\"External\"";
        out += "/>";
    }
    return out + "</Relationships>";
}

std::string word_part(std::string_view root, std::string_view inner)
{
    return "<" + std::string(root) + " " + std::string(kReadNs) + ">" + std::string(inner) + "</" +
           std::string(root) + ">";
}

std::vector<std::uint8_t> make_word_package(std::string_view body, const std::vector<Related>& related,
                                            const std::vector<Related>& package_related, std::vector<ZipEntry> extra)
{
    // The main document takes rId1 in the package's relationships, so the entries of
    // package_related start at rId2. Those in related have a part of their own and start at rId1.
    std::vector<Related> package_rels = {{"officeDocument", "word/document.xml"}};
    package_rels.insert(package_rels.end(), package_related.begin(), package_related.end());
    std::vector<ZipEntry> entries = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels", relationships_xml(package_rels)},
        {"word/document.xml", "<w:document " + std::string(kReadNs) + "><w:body>" + std::string(body) +
                                  "</w:body></w:document>"},
    };
    if (!related.empty())
        entries.push_back({"word/_rels/document.xml.rels", relationships_xml(related)});
    // An entry that is external or has no xml gets its relationship but no part, which lets a test
    // build a relationship that leads nowhere. The target is simply appended to "word/", so it
    // must be a plain path below that folder.
    for (const Related& r : related)
        if (!r.xml.empty() && !r.external)
            entries.push_back({"word/" + r.target, r.xml});
    for (const Related& r : package_related)
        if (!r.xml.empty() && !r.external)
            entries.push_back({r.target, r.xml});
    for (ZipEntry& entry : extra)
        entries.push_back(std::move(entry));
    return make_zip(entries);
}

PartTable part_table(const std::vector<std::pair<std::string, std::string>>& parts)
{
    PartTable table;
    // A name given twice keeps the later content.
    for (const auto& [name, xml] : parts)
        table[name] = std::make_shared<const std::vector<std::uint8_t>>(xml.begin(), xml.end());
    return table;
}

// The list outlives each object, so it is emptied before the sink is set; otherwise warnings from
// an earlier test would show up in this one. The sink captures nothing and reaches the list
// through store(). Keep one instance alive at a time: a second would empty the first one's list,
// and whichever ends first removes the sink for both.
ReadWarnings::ReadWarnings()
{
    store().clear();
    set_warning_sink([](std::string_view target, std::string_view message) {
        store().push_back(std::string(target) + " " + std::string(message));
    });
}

ReadWarnings::~ReadWarnings() { set_warning_sink(nullptr); }

std::vector<std::string>& ReadWarnings::store()
{
    static std::vector<std::string> warnings;
    return warnings;
}

}
