// Arbitrary bytes as the content.xml or the styles.xml of a package the harness zips (the first
// byte chooses which, the other part is a small fixed one), so that the fuzzer works on the XML
// rather than on the archive. Every document read must write and read again.

#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kContent =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
    "<text:p text:style-name=\"P\">a</text:p></office:text></office:body></office:document-content>";
constexpr std::string_view kStyles =
    "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"><office:styles/></office:document-styles>";

std::vector<std::uint8_t> zip_package(std::string_view content, std::string_view styles)
{
    std::vector<std::uint8_t> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return out;
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(buffer);
        return out;
    }
    const std::pair<const char*, std::string_view> entries[] = {
        {"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}, {"styles.xml", styles}};
    for (const auto& [name, bytes] : entries) {
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!data || zip_file_add(archive, name, data, ZIP_FL_ENC_UTF_8) < 0)
            std::abort();
    }
    if (zip_close(archive) < 0)
        std::abort();
    if (zip_source_open(buffer) == 0) {
        std::uint8_t chunk[65536];
        for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
            out.insert(out.end(), chunk, chunk + n);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats::odt;
    if (size == 0)
        return 0;
    const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool as_styles = (data[0] & 1) != 0;
    const auto package = as_styles ? zip_package(kContent, xml) : zip_package(xml, kStyles);
    const auto document = read_odt(package);
    if (!document)
        std::abort();  // a package with a content part always opens
    const auto written = write_odt(*document, 0);
    if (!written || !read_odt(*written))
        std::abort();
    return 0;
}
