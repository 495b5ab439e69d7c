#pragma once

// What the program knows about its eight provider kinds without asking them: the constant table of
// kinds, the built-in model catalogue each ships with, the reader of a provider's model-list reply,
// MiniMax's media modalities and the notes the model chooser shows.

#include "ai-config/config.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ai {

enum class CatalogAccess : std::uint8_t { Public, Credential, BuiltInOnly, LocalServer };
[[nodiscard]] std::string_view catalog_access_label(CatalogAccess access);

struct ProviderKind {
    std::string_view id;
    std::string_view display_name;
    std::string_view default_base_url;
    std::string_view default_credential_env;
    Protocol protocol;
    CatalogAccess catalog_access;
};

[[nodiscard]] std::span<const ProviderKind> provider_kinds();
[[nodiscard]] const ProviderKind* provider_kind_from_name(std::string_view name);

enum class CatalogSource : std::uint8_t { BuiltIn, Live };

struct CatalogSnapshot {
    std::string provider_id;
    std::string source_url;
    std::vector<CatalogModel> models;
    std::uint64_t fetched_at = 0;
    CatalogSource source = CatalogSource::BuiltIn;
    bool complete = false;
    friend bool operator==(const CatalogSnapshot&, const CatalogSnapshot&) = default;
};

inline constexpr std::uint64_t kBuiltinCatalogDate = 1792713600;  // 2026-10-23 00:00:00 UTC
inline constexpr std::size_t kModelListBodyLimit = 8'388'608;
inline constexpr std::size_t kModelListEntryLimit = 2048;

[[nodiscard]] std::optional<CatalogSnapshot> builtin_catalog(std::string_view provider_id);
// One model-list reply of the provider: UnsupportedProvider, InvalidCatalog or LimitExceeded; one bad
// element refuses the whole reply, so the caller keeps the catalogue it had.
[[nodiscard]] tl::expected<CatalogSnapshot, CatalogError> parse_model_list(std::string_view provider_id,
                                                                           std::string_view body,
                                                                           std::uint64_t fetched_at);
[[nodiscard]] std::pair<std::vector<std::string>, std::vector<std::string>>
minimax_model_modalities(std::string_view provider_id, std::string_view model_id);
[[nodiscard]] std::optional<std::string_view> model_note(std::string_view provider_id, std::string_view model_id);

}
