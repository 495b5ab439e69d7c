#pragma once

// The 24 fixed template categories. Manifests and packs refer to them by code and cannot add any.

#include <optional>
#include <span>
#include <string_view>

namespace calvera::templates {

struct TemplateCategory {
    std::string_view code;
    std::string_view name_en;
    std::string_view name_ar;
};

[[nodiscard]] std::span<const TemplateCategory> template_categories();
// Exact, case-sensitive: the codes found are the ones is_valid_category_code accepts.
[[nodiscard]] std::optional<TemplateCategory> template_category_by_code(std::string_view code);

}
