/*
 * Builds a WordprocessingML body by string concatenation and packs XML parts into an in-memory zip
 * with libzip. The body and its package are each made on first use and kept until the process
 * ends, the package from the kept body. Fetch them before a timed loop, or its first iteration
 * pays for the building.
 */
#pragma once

// The body of a generated 300-page document (3,000 paragraphs of mixed Latin and Arabic formatting
// and 50 tables), shared by the benchmarks that parse it and that read it into the model.

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace calvera::bench {

inline std::string generated_document()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"><w:body>";
    // Appends straight to xml, so a call must come where a paragraph may stand. Run 0 is plain, 1
    // bold, 2 italic and coloured, 3 bold with the Arabic text.
    auto paragraph = [&](int i) {
        xml += "<w:p w14:paraId=\"" + std::to_string(10000000 + i) + "\" w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Normal\"/>"
               "<w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:jc w:val=\"both\"/></w:pPr>";
        for (int r = 0; r < 4; ++r) {
            xml += "<w:r><w:rPr>";
            if (r % 2)
                xml += "<w:b/><w:bCs/>";
            if (r == 2)
                xml += "<w:i/><w:color w:val=\"1F3864\"/>";
            xml += "<w:rFonts w:ascii=\"Calibri\" w:cs=\"Arial\"/><w:sz w:val=\"24\"/><w:rtl w:val=\"0\"/></w:rPr>"
                   "<w:t xml:space=\"preserve\">";
            xml += r == 3 ? "\xD9\x86\xD8\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A &amp; more text here, "
                          : "Lorem ipsum dolor sit amet, consectetur adipiscing elit &lt;tag&gt; ";
            xml += "</w:t></w:r>";
        }
        xml += "</w:p>";
    };
    for (int i = 0; i < 3000; ++i) {
        paragraph(i);
        // True at i = 59, 119 and so on up to 2999, which gives the 50 tables; their 4 x 2 cells
        // add 400 paragraphs to the 3,000.
        if (i % 60 == 59) {
            xml += "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
            for (int row = 0; row < 4; ++row) {
                xml += "<w:tr>";
                for (int cell = 0; cell < 2; ++cell) {
                    xml += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>";
                    paragraph(i);
                    xml += "</w:tc>";
                }
                xml += "</w:tr>";
            }
            xml += "</w:tbl>";
        }
    }
    xml += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return xml;
}


inline const std::string& document()
{
    static const std::string xml = generated_document();
    return xml;
}

// Borrows its name and text, so both must outlive the zip_of call that reads them.
struct PackagePart {
    const char* name;
    const std::string& xml;
};

// A package of the given parts, deflated as word processors store them.
inline std::vector<std::uint8_t> zip_of(std::initializer_list<PackagePart> parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The opened archive takes over the first reference to the buffer and zip_close drops it; this
    // extra one keeps the bytes readable until zip_source_free.
    zip_source_keep(buffer);
    // With a final 0, zip_source_buffer leaves the text's memory to its owner; libzip reads and
    // deflates it only in zip_close.
    for (const PackagePart& part : parts)
        zip_file_add(archive, part.name, zip_source_buffer(archive, part.xml.data(), part.xml.size(), 0), 0);
    zip_close(archive);
    std::vector<std::uint8_t> out;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    // The position at the end is the archive's size.
    out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    // Without this rewind the read would start at the end and fill nothing.
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

inline std::vector<std::uint8_t> zip_of(const char* name, const std::string& xml) { return zip_of({{name, xml}}); }

// The generated body in a package.
inline const std::vector<std::uint8_t>& package()
{
    static const std::vector<std::uint8_t> bytes = zip_of("word/document.xml", document());
    return bytes;
}

}
