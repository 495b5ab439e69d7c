/*
 * Builds in memory the packages the embedded-object tests read, and answers the questions they put
 * to the result. object_markup writes the content of one run, naming a picture and an object by
 * relationship id; object_package puts such runs into a zip whose relationships lead those ids to
 * the bytes of png_bytes and ole_bytes. The ids given to the markup must be rId1 and rId2 unless
 * the caller relates others through extra_rels. The lookup functions then work on a document that
 * was read or on a package opened again after a save.
 */
#include "embedded_object_fixtures.h"

#include <algorithm>

namespace calvera::docx {
namespace embedded_object_fixtures {

std::string png_bytes()
{
    static constexpr unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
        0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is given because the data holds zero bytes, at which a string made from the
    // pointer alone would end.
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

std::string ole_bytes()
{
    const std::vector<std::uint8_t> native = {8, 0, 0, 0, 2, 0, 'a', 0, 0, 0};
    // The hex escape ends before the "O", which is no hex digit, so the stream's name starts with
    // a single byte of value 1.
    const auto file = test::make_compound_file_with({{"\x01Ole10Native", native}});
    return std::string(file.begin(), file.end());
}

std::string object_markup(std::string_view picture_id, std::string_view object_id, std::string_view shape)
{
    // The shape number ties the o:OLEObject to its v:shape through ShapeID. The original size is
    // in twentieths of a point, so 2000 by 1000 agrees with the 100pt by 50pt of the style. Only
    // the o prefix is declared here; w, v and r must come from the element around it.
    return "<w:object xmlns:o=\"" + std::string(kOfficeNs) +
           "\" w:dxaOrig=\"2000\" w:dyaOrig=\"1000\"><v:shape id=\"_x0000_i" + std::string(shape) +
           "\" type=\"#_x0000_t75\" style=\"width:100pt;height:50pt\" o:ole=\"\"><v:imagedata r:id=\"" +
           std::string(picture_id) + "\" o:title=\"\"/></v:shape><o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"_x0000_i" +
           std::string(shape) + "\" DrawAspect=\"Content\" ObjectID=\"_1" + std::string(shape) + "\" r:id=\"" +
           std::string(object_id) + "\"/></w:object>";
}

std::vector<std::uint8_t> object_package(const std::vector<std::string>& runs, std::string_view extra_rels)
{
    std::string body;
    // Each run gets a paragraph of its own, so the block at index i of the body holds runs[i].
    for (const std::string& run : runs)
        body += "<w:p><w:r>" + run + "</w:r></w:p>";
    // extra_rels is pasted in as it stands: it must be whole Relationship elements with ids other
    // than rId1 and rId2.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + std::string(kImageType) + "\" Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + std::string(kOleType) + "\" Target=\"embeddings/oleObject1.bin\"/>" +
        std::string(extra_rels) + "</Relationships>";
    return test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "<Default Extension=\"bin\" ContentType=\"" + std::string(kOleContentType) + "\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml",
         "<w:document " + std::string(test::kReadNs) + "><w:body>" + body + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/media/image1.png", png_bytes()},
        {"word/embeddings/oleObject1.bin", ole_bytes()},
    });
}

bool has_warning(const test::ReadWarnings& warnings, std::string_view message)
{
    // Only the end has to match, so a warning may carry a context in front of the message.
    return std::any_of(warnings.seen().begin(), warnings.seen().end(),
                       [&](const std::string& seen) { return seen.ends_with(message); });
}

std::vector<const IO*> objects_of(const doc::Document& d)
{
    // The pointers lead into the document, which must outlive them unchanged. Blocks that are no
    // paragraph are passed over, with whatever they hold.
    std::vector<const IO*> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                out.push_back(&object);
    return out;
}

std::string part_text(const PartTable& table, std::string_view name)
{
    const base::Bytes* bytes = find_part(table, name);
    // A part that is absent gives the same empty string as an empty one.
    return bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

std::vector<std::string> targets_of_type(const PartTable& table, std::string_view type)
{
    std::vector<std::string> out;
    for (const Relationship& rel : read_relationships(table, "word/document.xml"))
        if (rel.rel_type == type)
            out.push_back(rel.target);
    return out;
}

}
}
