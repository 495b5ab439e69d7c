#pragma once

// The checks every template record passes before use. Each is pure and returns the first failure
// as an Invalid error with a fixed text; nothing is repaired or skipped.

#include "packs/portable_path.h"
#include "templates/manifest.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::templates {

inline constexpr std::size_t kMaxTemplates = 4096;
inline constexpr std::size_t kMaxMetadataTextBytes = 16384;
inline constexpr std::size_t kMaxMetadataListEntries = 256;
inline constexpr std::size_t kMaxVariants = 3;
inline constexpr std::uint64_t kMaxTemplateFileBytes = 64u << 20;
inline constexpr std::size_t kMaxAssetPathBytes = packs::kMaxPortablePathBytes;
inline constexpr double kMaxCustomPaperMm = 1000.0;
inline constexpr double kMaxMarginFraction = 0.25;

// Portrait paper in millimetres; Custom stock takes the page defaults' own.
struct PaperMm {
    double width = 0;
    double height = 0;
};
// The portrait paper of a fixed size, from its size in twips (1440 per inch).
[[nodiscard]] PaperMm paper_mm(PageSize size);
struct PaperTwips {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
[[nodiscard]] PaperTwips paper_twips(PageSize size);  // zero for Custom

[[nodiscard]] Result<void> validate_manifest(const Manifest& manifest);
[[nodiscard]] Result<void> validate_template(const Template& t);
[[nodiscard]] Result<void> validate_page_defaults(const PageDefaults& defaults);
[[nodiscard]] Result<void> validate_metadata_text(std::string_view text);
[[nodiscard]] Result<void> validate_metadata_list(std::span<const std::string> list);
[[nodiscard]] bool is_valid_category_code(std::string_view code);
[[nodiscard]] bool is_valid_template_id(std::string_view id);
[[nodiscard]] Result<void> validate_asset_path(std::string_view path);
[[nodiscard]] Result<void> validate_file_digest(std::string_view digest, std::uint64_t size);

}
