#pragma once

// The three branding values the template gallery offers, and the plan of which content controls of
// a template take them.

#include "templates/apply.h"
#include "templates/manifest.h"

#include <string>
#include <string_view>

namespace calvera::templates {

// The reason a creation stops when a value the user typed has no control to go to: dropping it
// would leave the user believing the document carries it.
inline constexpr std::string_view kBrandingNeedsControls = "Branding fields require matching template controls.";

struct GalleryBranding {
    std::string company_name;
    std::string logo_wordmark;
    std::string contact_details;

    [[nodiscard]] bool empty() const { return company_name.empty() && logo_wordmark.empty() && contact_details.empty(); }
};

// The (tag, value) pairs of the template's controls in tag order. Fails with a value's validation
// message, or with kBrandingNeedsControls when a value the user gave matches no tag of the template.
[[nodiscard]] Result<BrandingPlan> map_branding(const Template& t, const GalleryBranding& values);

}
