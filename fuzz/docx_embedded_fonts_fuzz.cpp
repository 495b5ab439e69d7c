// Feeds arbitrary kept parts to the embedded-font reader: the input is the font table, the
// embedded-parts record and the font data, separated by NUL bytes; every part the record names
// holds the font data.

#include "doc/construct.h"
#include "docx/package/embedded_fonts.h"
#include "docx/package/kept_parts.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto first = input.find('\0');
    if (first == std::string_view::npos)
        return 0;
    const auto second = input.find('\0', first + 1);
    const std::string_view table = input.substr(0, first);
    const std::string_view record = input.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                              : second - first - 1);
    const std::string_view font = second == std::string_view::npos ? std::string_view() : input.substr(second + 1);
    const auto bytes_of = [](std::string_view text) {
        return base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    doc::Document document = doc::new_document();
    auto& kept = document.passthrough.make_mut();
    kept.insert_or_assign("word/fontTable.xml", bytes_of(table));
    kept.insert_or_assign(std::string(docx::kEmbeddedPartsKey), bytes_of(record));
    for (const auto& [name, part] : docx::parse_embedded_parts_manifest(record))
        for (const auto& rel : part.rels)
            kept.insert_or_assign(rel.target, bytes_of(font));
    const auto fonts = docx::read_embedded_fonts(document);
    if (fonts.size() > docx::kMaxEmbeddedFonts)
        __builtin_trap();
    return 0;
}
