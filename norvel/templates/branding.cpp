/*
 * Hands the gallery's values to resolve_branding_fields and turns any unmatched one into an error.
 */
#include "templates/branding.h"

#include "base/try.h"

namespace calvera::templates {

Result<BrandingPlan> map_branding(const Template& t, const GalleryBranding& values)
{
    BrandingFields fields;
    fields.company_name = values.company_name;
    fields.logo_wordmark = values.logo_wordmark;
    fields.contact = values.contact_details;
    BrandingPlan plan = TRY(resolve_branding_fields(t, fields));
    // A value left empty is never listed as unmatched.
    if (!plan.unmatched.empty())
        return invalid(std::string(kBrandingNeedsControls));
    return plan;
}

}
