#pragma once

// The JSON form of a whole document, and the recovery snapshot that carries one. A document is
// saved to a ".json" file in the pretty form and opened from one; a recovery snapshot is one
// compact object holding a format version, what names the copy, its generation and the document.
// Every key of the document is optional on reading: an absent one takes the value a new blank
// document has.

#include "doc/document.h"
#include "json/error.h"
#include "json/field_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::json {
class ByteStream;
class Reader;
class Sink;
class Value;
class Writer;
}

namespace calvera::jsonform {

// What names a recovery copy: its record's id (32 hexadecimal digits, checked by the recovery
// code), the name the recovery list shows and when it was taken ("2026-01-31T09:05:00Z").
struct RecoveryInfo {
    std::string id;
    std::string name;
    std::string savedAt;

    friend bool operator==(const RecoveryInfo&, const RecoveryInfo&) = default;
};

struct Snapshot {
    std::uint32_t version = 0;
    RecoveryInfo info;
    std::uint64_t generation = 0;
    doc::Document document;
};

// The document member of a snapshot: read over a new blank document, as a ".json" file is.
struct DocumentCodec {
    [[nodiscard]] static json::Result<void> read(json::Reader& r, doc::Document& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const doc::Document& v);
};

// A document from the bytes of a ".json" file (UTF-8, no byte order mark).
[[nodiscard]] json::Result<doc::Document> read_document_json(std::string_view text);
// The same for a document file opened by a user: a record that names no body (any JSON object
// without "body", or an empty array) is some other JSON file, refused with "missing field
// `body`" rather than opened as a blank document that a save would then write over it.
[[nodiscard]] json::Result<doc::Document> read_document_file_json(std::string_view text);
[[nodiscard]] json::Result<doc::Document> read_document_value(const json::Value& value);
// The pretty form, as a ".json" file holds it: no newline at the end.
[[nodiscard]] std::string write_document_pretty(const doc::Document& document);
[[nodiscard]] json::Result<void> write_document_compact(const doc::Document& document, json::Sink& sink);

// One snapshot read from a stream through `buffer`, at most `limit` bytes ("input too large"
// beyond); only white space may follow it.
[[nodiscard]] json::Result<Snapshot> read_snapshot_json(json::ByteStream& stream, std::span<char> buffer,
                                                        std::size_t limit);
[[nodiscard]] json::Result<Snapshot> read_snapshot_text(std::string_view text);
// The snapshot object in compact form, every byte through the sink; the first failure of the sink
// ends the write and is returned unchanged.
[[nodiscard]] json::Result<void> write_snapshot_compact(std::uint32_t version, const RecoveryInfo& info,
                                                        std::uint64_t generation, const doc::Document& document,
                                                        json::Sink& sink);
[[nodiscard]] json::Value recovery_info_to_json(const RecoveryInfo& info);

// Deep equality of two documents: as operator==, with media and passthrough compared by their
// bytes rather than by which buffer holds them (a document read back holds buffers of its own).
[[nodiscard]] bool documents_equal(const doc::Document& a, const doc::Document& b);

}

namespace calvera::json {

template <>
struct Record<jsonform::RecoveryInfo> {
    using T = jsonform::RecoveryInfo;
    static constexpr std::string_view name = "RecoveryInfo";
    static constexpr auto fields = json::make_fields(field("id", &T::id, Presence::Required, Omit::Never),
                                                     field("name", &T::name, Presence::Required, Omit::Never),
                                                     field("savedAt", &T::savedAt, Presence::Required, Omit::Never));
};

template <>
struct Record<jsonform::Snapshot> {
    using T = jsonform::Snapshot;
    static constexpr std::string_view name = "Snapshot";
    static constexpr auto fields = json::make_fields(
        field("version", &T::version, Presence::Required, Omit::Never),
        field("info", &T::info, Presence::Required, Omit::Never),
        field("generation", &T::generation, Presence::Required, Omit::Never),
        field<jsonform::DocumentCodec>("document", &T::document, Presence::Required, Omit::Never));
};

}
