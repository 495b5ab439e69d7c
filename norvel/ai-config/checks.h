#pragma once

// The checks every row of the AI settings passes before it is stored or used, the value rules they
// are built from, and the normalisation of stored profiles. Everything works on bytes or Unicode
// scalar values exactly; nothing is case-folded unless said.

#include "ai-config/config.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ai {

struct BaseUrl {
    std::string host;  // an IPv6 address without its brackets
    bool secure = false;
};

[[nodiscard]] ConfigResult<void> validate_profile(const AiProfile& profile);
void normalize_profile(AiProfile& profile);
[[nodiscard]] ConfigResult<void> validate_instruction_text(std::optional<std::string_view> text);
[[nodiscard]] ConfigResult<void> validate_catalog(const Catalog& catalog);

[[nodiscard]] std::optional<BaseUrl> check_base_url(std::string_view text);
// "localhost" in any case, or a loopback or private-network IPv4 or IPv6 address.
[[nodiscard]] bool is_local_host(std::string_view host);
[[nodiscard]] bool check_model_id(std::string_view text);
[[nodiscard]] bool check_display_text(std::string_view text, std::size_t limit);
[[nodiscard]] bool is_credential_env_form(std::string_view text);

// Removes what an application's routes may not hold against the stored profiles; the count of
// removed or cleared items.
std::uint64_t prune_app_routes(AppRoutes& routes, const std::vector<AiProfile>& profiles);

}
