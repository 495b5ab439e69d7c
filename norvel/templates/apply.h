#pragma once

// What a new document takes from its template before the variant's file opens: the page
// geometry of the user's choice in twips, and the branding values placed on the template's tags.

#include "templates/manifest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::templates {

struct TemplatePageSetup {
    std::string file;
    std::uint32_t width = 0;  // twips, after orientation
    std::uint32_t height = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    std::uint32_t left = 0;  // start or end, by the variant's writing direction
    std::uint32_t right = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    Language language = Language::Ar;
    friend bool operator==(const TemplatePageSetup&, const TemplatePageSetup&) = default;
};

struct BrandingFields {
    std::string company_name;
    std::string logo_wordmark;
    std::string address;
    std::string email;
    std::string website;
    std::string phone;
    std::string contact;
    std::optional<std::vector<std::uint8_t>> logo_image;
    std::string colour;
};

struct BrandingPlan {
    std::vector<std::pair<std::string, std::string>> replacements;  // (whole tag, value), by tag
    std::vector<std::string> unmatched;  // canonical names of given fields no control takes
};

// Millimetres to twips, rounded half to even and clamped to the 32-bit range.
[[nodiscard]] std::uint32_t mm_to_twips(double mm);

[[nodiscard]] Result<TemplatePageSetup> apply_template_page_setup(const Template& t, const Variant& variant,
                                                                  PageSize size, Orientation orientation);
[[nodiscard]] Result<BrandingPlan> resolve_branding_fields(const Template& t, const BrandingFields& fields);

}
