#pragma once

// Where a document's revisions lie and the exact form of every file of a store root: one folder per
// document named by the SHA-256 of its path, numbered manifests listing its revisions, and
// compressed objects named by the digest of their bytes.

#include "base/sha256.h"
#include "docstore/store_error.h"
#include "json/field_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docstore {

inline constexpr std::string_view kBesideFileFolder = ".norvel-revisions";
inline constexpr std::string_view kProfileStoreFolder = "revisions";
inline constexpr std::string_view kStoreLockName = "store.lock";
inline constexpr std::size_t kMaxManifestRevisions = 1001;
inline constexpr std::size_t kMaxGenerations = 4096;
inline constexpr std::size_t kMaxInventory = 10'000;
inline constexpr std::size_t kMaxLabelChars = 128;

struct StoreRevision {
    std::uint64_t sequence = 0;
    std::string digest;
    std::uint64_t saved_at = 0;  // seconds since 1970-01-01 00:00 UTC
    std::uint64_t bytes = 0;
    std::string label;

    friend bool operator==(const StoreRevision&, const StoreRevision&) = default;
};

struct StoreManifest {
    std::uint32_t schema = 1;
    std::string source;  // the absolute path hashed into the folder's name
    std::vector<StoreRevision> revisions;  // oldest first

    friend bool operator==(const StoreManifest&, const StoreManifest&) = default;
};

// What decides where a document's store root lies.
struct StoreLocation {
    std::optional<std::string> location;
    bool besideFile = false;
};

struct Generation {
    std::uint64_t number = 0;
    std::string path;
};

using base::sha256_hex;
[[nodiscard]] bool is_file_id(std::string_view text);
// "save the document before choosing an adjacent history folder" for a document beside which
// nothing can lie.
[[nodiscard]] Result<std::string> revision_store_dir(const StoreLocation& settings, std::string_view profile_folder,
                                                     const std::optional<std::string>& document);
[[nodiscard]] Result<std::string> revision_file_id(std::string_view path);
[[nodiscard]] Result<std::string> document_folder(std::string_view root, std::string_view file_id);
// One entry of a folder: its name as the folder holds it, and as shown (invalid UTF-8 replaced).
struct FolderEntry {
    std::string name;
    std::string shown;
};
// Every entry but "." and "..", in the folder's order.
[[nodiscard]] Result<std::vector<FolderEntry>> list_folder(std::string_view folder);
// Newest first; "too many manifest generations".
[[nodiscard]] Result<std::vector<Generation>> list_generations(std::string_view folder);
[[nodiscard]] std::optional<std::uint64_t> generation_from_name(std::string_view name);
[[nodiscard]] std::string manifest_file_name(std::uint64_t generation);
[[nodiscard]] std::string manifest_to_json(const StoreManifest& manifest);
[[nodiscard]] Result<StoreManifest> manifest_from_json(std::span<const std::uint8_t> bytes);

}

namespace calvera::json {

template <>
struct Record<docstore::StoreRevision> {
    using R = docstore::StoreRevision;
    static constexpr std::string_view name = "StoreRevision";
    static constexpr auto fields = json::make_fields(field("sequence", &R::sequence, Presence::Required, Omit::Never),
                                                     field("digest", &R::digest, Presence::Required, Omit::Never),
                                                     field("saved_at", &R::saved_at, Presence::Required, Omit::Never),
                                                     field("bytes", &R::bytes, Presence::Required, Omit::Never),
                                                     field("label", &R::label, Presence::Required, Omit::Never));
};

template <>
struct Record<docstore::StoreManifest> {
    using R = docstore::StoreManifest;
    static constexpr std::string_view name = "StoreManifest";
    static constexpr auto fields = json::make_fields(field("schema", &R::schema, Presence::Required, Omit::Never),
                                                     field("source", &R::source, Presence::Required, Omit::Never),
                                                     field("revisions", &R::revisions, Presence::Required, Omit::Never));
};

}
