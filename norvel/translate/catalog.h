#pragma once

// The translation model catalogue: the packs the program knows, one per direction, with each file's
// address, sizes and SHA-256 digests. Read and validated once per process from the built-in
// document; one broken rule makes the whole catalogue unusable, so no partial list is ever offered.

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::translate {

inline constexpr std::size_t kMaxPackIdBytes = 39;
inline constexpr std::uint64_t kMaxModelFileBytes = 83'886'080;
inline constexpr std::string_view kModelLicense = "MPL-2.0";
// Every file's address starts with the model publisher's attachment server and this path.
inline constexpr std::string_view kModelDownloadBase =
    "https://firefox-settings-attachments.cdn.mozilla.net/main-workspace/translations-models-v2/";

struct ModelFile {
    std::string role;
    std::string name;
    std::string url;
    std::uint64_t bytes = 0;
    std::string sha256;
    std::uint64_t decompressed_bytes = 0;
    std::string decompressed_sha256;

    friend bool operator==(const ModelFile&, const ModelFile&) = default;
};

struct ModelPack {
    std::string id;
    std::string source;
    std::string target;
    bool enabled = false;
    std::string architecture;
    std::string license;
    std::string license_url;
    std::uint64_t download_bytes = 0;
    std::vector<ModelFile> files;

    friend bool operator==(const ModelPack&, const ModelPack&) = default;
};

using Catalog = std::vector<ModelPack>;

// The catalogue could not be read or broke a rule; the reason is not kept.
struct CatalogInvalid {
    friend bool operator==(const CatalogInvalid&, const CatalogInvalid&) = default;
};

// The file name a role's file is installed under; none for a role outside the table.
[[nodiscard]] std::optional<std::string_view> installed_file_name(std::string_view role);

[[nodiscard]] tl::expected<Catalog, CatalogInvalid> read_translation_catalog(std::string_view document);
// The built-in catalogue, built on first use and shared read-only for the rest of the process.
[[nodiscard]] const tl::expected<Catalog, CatalogInvalid>& translation_catalog();

// Byte-exact, first in catalogue order.
[[nodiscard]] const ModelPack* find_pack(const Catalog& catalog, std::string_view id);

// Two lowercase hexadecimal digits per byte.
[[nodiscard]] std::string digest_hex(std::span<const std::uint8_t> digest);

// The licence text every installed pack carries, exactly as built in.
[[nodiscard]] std::string_view model_license_text();

}
