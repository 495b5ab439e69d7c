/*
 * Builds small Word packages in memory for the reader's tests, and gives checked access to the
 * paragraphs read back. make_docx wraps the body with document_xml, writes a relationship for each
 * related part, adds the parts themselves and zips the lot; the result is the bytes of a whole
 * file.
 */
#include "read_docx_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvera::docx {
namespace read_docx_fixtures {

std::string document_xml(std::string_view body) { return "<w:document " + std::string(kNs) + "><w:body>" + std::string(body) + "</w:body></w:document>"; }
std::string part_xml(std::string_view root, std::string_view inner)
{
    return "<" + std::string(root) + " " + std::string(kNs) + ">" + std::string(inner) + "</" + std::string(root) + ">";
}

std::vector<std::uint8_t> make_docx(std::string_view body, const std::vector<Related>& related,
                                    std::vector<test::ZipEntry> extra)
{
    // These are the relationships of the main document. The package's own, in _rels/.rels, do no
    // more than point to word/document.xml.
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int n = 1;
    std::vector<test::ZipEntry> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"word/document.xml\"/>"
                        "</Relationships>"},
        {"word/document.xml", document_xml(body)},
    };
    // Ids count up from rId1 in the order of `related`, whatever the type, so a body that says
    // r:id="rId2" means the second entry. Reordering a test's list changes what its references
    // point to.
    for (const auto& r : related) {
        std::string type = r.full_type.empty() ? std::string(kRel) + r.type : r.full_type;
        rels += "<Relationship Id=\"rId" + std::to_string(n++) + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"" +
                (r.external ? " TargetMode=\"External\"" : "") + "/>";
        // An entry without XML gets its relationship but no part in the zip, as suits an external
        // target.
        if (!r.xml.empty())
            entries.push_back({"word/" + r.target, r.xml});
    }
    rels += "</Relationships>";
    entries.push_back({"word/_rels/document.xml.rels", rels});
    for (auto& e : extra)
        entries.push_back(std::move(e));
    return test::make_zip(entries);
}

const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i)
{
    // Static, so that the reference returned after a failure stays valid once the function has
    // returned. ADD_FAILURE lets the test carry on, which is why something has to be returned.
    static const doc::Paragraph empty;
    if (i >= blocks.size() || !blocks[i]->paragraph()) {
        ADD_FAILURE() << "no paragraph at " << i;
        return empty;
    }
    return *blocks[i]->paragraph();
}

}
}
