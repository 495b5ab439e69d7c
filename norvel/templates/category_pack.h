#pragma once

// The plan of one category's template pack, derived from the catalogue: the files to fetch with
// their pins and the exact manifest the installed folder must hold, and the check of an installed
// pack against that plan.

#include "templates/manifest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::templates {

inline constexpr std::size_t kMaxPackAssets = 2048;
inline constexpr std::uint64_t kMaxPackBytes = 512u << 20;
inline constexpr std::size_t kMaxPackManifestBytes = 16u << 20;

struct PackAsset {
    std::string path;
    std::string sha256;  // lower case
    std::uint64_t size = 0;
    friend bool operator==(const PackAsset&, const PackAsset&) = default;
};

struct CategoryPack {
    std::string code;
    std::string manifest;           // stored byte for byte in the pack folder
    std::vector<PackAsset> assets;  // each path once, in byte order of the path
    std::uint64_t total_bytes = 0;
};

enum class PackInstallState : std::uint8_t { Missing = 0, Mismatch = 1, Installed = 2 };

// None when the category has no template with variants.
[[nodiscard]] Result<std::optional<CategoryPack>> build_category_pack(const Manifest& catalogue, std::string_view code);
[[nodiscard]] std::string category_pack_dir(const std::string& packs, std::string_view code);
// The path and each of its parents are real folders where they exist.
[[nodiscard]] bool check_pack_path(const std::string& path);
[[nodiscard]] bool verify_category_pack(const CategoryPack& pack, const std::string& folder);
[[nodiscard]] PackInstallState category_pack_state(const std::string& packs, const CategoryPack& pack);

}
