#pragma once

// The catalogue of proofing packs the pack service offers (Hunspell dictionaries, one pack per
// locale, every file pinned by size and digest), the "pack.json" record an installation leaves in
// each pack, and the check that a pack folder holds a whole, untouched pack.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::proof {

struct PackFile {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
    friend bool operator==(const PackFile&, const PackFile&) = default;
};

struct PackEntry {
    std::string locale;
    std::string route;
    std::string name_en;
    std::string name_ar;
    std::string spdx;
    std::string attribution;
    std::vector<PackFile> files;
    std::optional<std::string> hold;
    std::uint64_t size = 0;
    bool offered = false;
    friend bool operator==(const PackEntry&, const PackEntry&) = default;
};

struct PackCatalog {
    std::string root;
    std::vector<PackEntry> packs;
};

inline constexpr std::size_t kMaxCatalogPacks = 255;

// Structure and types only; the characters, bounds and digests are judged at installation. Errors
// name the missing or mistyped key ("missing locale"), or are "no packs", "no files", "name",
// "size", "offered", "too many packs"; a syntax error is the JSON reader's message with its line
// and column.
[[nodiscard]] tl::expected<PackCatalog, std::string> parse_pack_catalog(std::string_view text);
// The program's own catalogue text.
[[nodiscard]] std::string_view builtin_pack_catalog_text();

// "pack.json": two-space indentation, keys in ascending order.
[[nodiscard]] std::string pack_json_text(const PackEntry& pack);
// A regular "pack.json" and every pinned file of its size and lower-case digest; no link for the
// folder or any file.
[[nodiscard]] bool verify_pack_files(std::span<const PackFile> files, const std::string& folder);

}
