// Feeds arbitrary XML to the read driver as the parts of an already opened package, so that the
// mutations reach the element readers instead of being stopped by zip checksums. The input is cut
// at form feeds: the main document first, then styles, numbering, footnotes, endnotes, comments,
// settings, a header, the font table and the theme, each one reachable through the relationships.

#include "docx/read/read_docx.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Slot {
    std::string_view name;
    std::string_view type;
};

constexpr std::array<Slot, 10> kSlots = {{
    {"word/document.xml", ""},
    {"word/styles.xml", "styles"},
    {"word/numbering.xml", "numbering"},
    {"word/footnotes.xml", "footnotes"},
    {"word/endnotes.xml", "endnotes"},
    {"word/comments.xml", "comments"},
    {"word/settings.xml", "settings"},
    {"word/header1.xml", "header"},
    {"word/fontTable.xml", "fontTable"},
    {"word/theme/theme1.xml", "theme"},
}};

calvera::base::Bytes bytes_of(std::string_view text)
{
    return calvera::base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    docx::PartTable table;
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < kSlots.size() && !input.empty(); ++i) {
        auto cut = input.find('\f');
        table[std::string(kSlots[i].name)] = bytes_of(input.substr(0, cut));
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
        if (i > 0)
            rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + std::string(kRels) +
                    std::string(kSlots[i].type) + "\" Target=\"" + std::string(kSlots[i].name.substr(5)) + "\"/>";
    }
    rels += "</Relationships>";
    table["word/_rels/document.xml.rels"] = bytes_of(rels);
    (void)docx::read_document_parts(table);
    return 0;
}
