/*
 * Builds and opens ODF zip packages in memory with libzip, so the tests need no files on disk. The
 * XML helpers wrap fragments into whole documents, text_package lists those documents as entries,
 * and zip_entries turns the list into bytes; unzip_entries goes the other way. A failed add or
 * close throws, while a package that cannot be opened reads as an empty list.
 */
#include "odt_test_package.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace calvera::formats::odt::testing {

std::vector<std::uint8_t> zip_entries(const std::vector<PackageEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close drops the archive's hold on this source. The extra reference keeps the buffer
    // alive, so that the finished bytes can be read from it below.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive)
        throw std::runtime_error("cannot start a test archive");
    for (const PackageEntry& entry : entries) {
        // The final 0 leaves the bytes with the caller. libzip reads them only in zip_close, so
        // the entries must stay alive and unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("cannot add a test entry");
    }
    if (zip_close(archive) < 0)
        throw std::runtime_error("cannot finish a test archive");
    std::vector<std::uint8_t> out;
    zip_source_open(buffer);
    std::uint8_t chunk[65536];
    for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
        out.insert(out.end(), chunk, chunk + n);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

std::vector<PackageEntry> unzip_entries(const std::vector<std::uint8_t>& package)
{
    std::vector<PackageEntry> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // After a failed open the source still belongs to the caller; after a successful one it
        // belongs to the archive, and zip_discard releases it.
        zip_source_free(source);
        return out;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        PackageEntry entry;
        entry.name = zip_get_name(archive, index, 0);
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        char chunk[65536];
        // An entry that cannot be opened still goes into the result, with its name and empty
        // bytes.
        for (zip_int64_t n; file && (n = zip_fread(file, chunk, sizeof chunk)) > 0;)
            entry.bytes.append(chunk, static_cast<std::size_t>(n));
        if (file)
            zip_fclose(file);
        out.push_back(std::move(entry));
    }
    zip_discard(archive);
    return out;
}

// Both arguments are pasted in unescaped, so they must be well-formed XML and use prefixes that
// kNs declares.
std::string content_xml(const std::string& body, const std::string& automatic_styles)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + kNs +
           "><office:automatic-styles>" + automatic_styles + "</office:automatic-styles><office:body><office:text>" +
           body + "</office:text></office:body></office:document-content>";
}

std::string styles_xml(const std::string& styles, const std::string& automatic, const std::string& masters)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles ") + kNs +
           "><office:styles>" + styles + "</office:styles><office:automatic-styles>" + automatic +
           "</office:automatic-styles><office:master-styles>" + masters +
           "</office:master-styles></office:document-styles>";
}

std::vector<std::uint8_t> text_package(const std::string& content, const std::string& styles, const std::string& meta)
{
    // zip_entries keeps this order, so mimetype becomes the first entry, the place ODF gives it.
    std::vector<PackageEntry> entries{{"mimetype", "application/vnd.oasis.opendocument.text"},
                                      {"content.xml", content}};
    if (!styles.empty())
        entries.push_back({"styles.xml", styles});
    if (!meta.empty())
        entries.push_back({"meta.xml", meta});
    return zip_entries(entries);
}

}
