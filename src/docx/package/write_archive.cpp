/*
 * Packs the parts into a ZIP archive held in memory, using libzip. The archive is written into a
 * growable buffer source, closed, and then the same buffer is reopened and read out into the
 * returned bytes. Failures at each stage come back as a DocxError carrying libzip's message.
 */
#include "docx/package/write_archive.h"

#include "base/utf8.h"

#include <zip.h>

#include <memory>

namespace calvera::docx {

namespace {

using Bytes = std::vector<std::uint8_t>;

}

// Deflate's fastest level: about ten times quicker than the usual 6 on the repetitive markup of a
// long document, for archives about a third larger. Every reader inflates any level alike.
constexpr zip_uint32_t kDeflateLevel = 1;

Result<Bytes> pack_parts(const DocxParts& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        DocxError failure = DocxError::zip(zip_error_strerror(&error));
        zip_error_fini(&error);
        return tl::unexpected(std::move(failure));
    }
    // The open archive takes over one reference to the buffer and releases it on close. This extra
    // reference, dropped by the guard, keeps the buffer alive so that it can be read afterwards.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        DocxError failure = DocxError::zip(zip_error_strerror(&error));
        zip_error_fini(&error);
        return tl::unexpected(std::move(failure));
    }
    zip_error_fini(&error);
    auto fail = [&]() -> tl::unexpected<DocxError> {
        // The message belongs to the archive, so it is copied before the archive is discarded.
        DocxError failure = DocxError::zip(zip_strerror(archive));
        zip_discard(archive);
        return tl::unexpected(std::move(failure));
    };
    for (const PackagePart& part : parts) {
        // The final 0 means libzip neither copies nor frees the bytes. They are read during
        // zip_close, so the parts must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
        if (!data)
            return fail();
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Adding a file hands over its source on success alone; after a failure it still has
            // to be freed here.
            zip_source_free(data);
            return fail();
        }
        const auto i = static_cast<zip_uint64_t>(index);
        const std::string lower = base::to_ascii_lower(part.name);
        // These formats are already compressed, so deflating them again would cost time for little
        // gain.
        const bool stored = lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") ||
                            lower.ends_with(".gif") || lower.ends_with(".webp");
        // 1980-01-01 00:00:00, the earliest DOS date: time 0, date (0 << 9) | (1 << 5) | 1.
        const zip_int32_t method = stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // The fixed date keeps the clock out of the archive. The Unix mode sits in the upper 16
        // bits of the attributes: 0100644 is a regular file, writable by its owner and readable by
        // others.
        if (zip_set_file_compression(archive, i, method, stored ? 0 : kDeflateLevel) < 0 ||
            zip_file_set_dostime(archive, i, 0, 0x21, 0) < 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) < 0)
            return fail();
    }
    // Compression and writing happen here. A failed close leaves the archive open, so discarding
    // it in the failure path is still right.
    if (zip_close(archive) < 0)
        return fail();

    if (zip_source_open(buffer) < 0)
        return tl::unexpected(DocxError::zip(zip_error_strerror(zip_source_error(buffer))));
    Bytes out;
    std::uint8_t chunk[65536];
    for (;;) {
        // A read gives the number of bytes copied, 0 at the end and a negative value on error.
        const zip_int64_t n = zip_source_read(buffer, chunk, sizeof chunk);
        if (n < 0) {
            DocxError failure = DocxError::zip(zip_error_strerror(zip_source_error(buffer)));
            zip_source_close(buffer);
            return tl::unexpected(std::move(failure));
        }
        if (n == 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_source_close(buffer);
    return out;
}

}
