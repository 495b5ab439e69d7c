/*
 * Settles a page choice and a set of branding values against a template, in two functions that do
 * not depend on each other. The page path first refuses a variant or geometry the template does
 * not list, then finds the paper size, turns it, and only then works out the margins, since
 * proportional ones are fractions of the turned page. The branding path pairs each given value
 * with the tags that accept it and reports the rest by name instead of failing.
 */
#include "templates/apply.h"

#include "templates/validate.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace calvera::templates {

namespace {

// NaN, zero and negative values become 0. The upper limit is tested before the cast because
// converting an out-of-range double to an integer is undefined.
std::uint32_t clamp_round(double v)
{
    if (std::isnan(v) || v <= 0)
        return 0;
    const double r = std::nearbyint(v);  // the default rounding mode: half to even
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}

// An inch is 1440 twips or 25.4 mm, so 210 mm is 11905.51 and gives 11906.
std::uint32_t mm_to_twips(double mm) { return clamp_round(mm * 1440.0 / 25.4); }

Result<TemplatePageSetup> apply_template_page_setup(const Template& t, const Variant& variant, PageSize size,
                                                    Orientation orientation)
{
    const auto& d = t.page_defaults;
    TRY(validate_page_defaults(d));
    TRY(validate_asset_path(variant.file));
    // File, language and hash must all agree, so a variant from another template, or one with a
    // changed hash, is refused.
    const bool belongs = std::any_of(t.variants.begin(), t.variants.end(), [&](const Variant& v) {
        return v.file == variant.file && v.language == variant.language && v.sha256 == variant.sha256;
    });
    if (!belongs)
        return invalid("Variant does not belong to template");
    const bool offered = std::find(t.page_sizes.begin(), t.page_sizes.end(), size) != t.page_sizes.end() &&
                         std::find(t.orientations.begin(), t.orientations.end(), orientation) != t.orientations.end();
    // The lock only chooses the message; the template's own lists decide what is allowed.
    if (!offered)
        return invalid(t.page_lock ? "Page geometry is locked for this template" : "Unsupported page setup");

    std::uint32_t paper_w = 0;
    std::uint32_t paper_h = 0;
    if (size == PageSize::Custom) {
        if (!d.width_mm)
            return invalid("Missing custom width");
        if (!d.height_mm)
            return invalid("Missing custom height");
        paper_w = mm_to_twips(*d.width_mm);
        paper_h = mm_to_twips(*d.height_mm);
    } else {
        const auto paper = paper_twips(size);
        paper_w = static_cast<std::uint32_t>(paper.width);
        paper_h = static_cast<std::uint32_t>(paper.height);
    }
    TemplatePageSetup out;
    out.file = variant.file;
    out.language = variant.language;
    const bool landscape = orientation == Orientation::Landscape;
    // Sizes are stored upright, so landscape swaps them: a custom 100 by 200 mm page becomes 200
    // mm wide.
    out.width = landscape ? paper_h : paper_w;
    out.height = landscape ? paper_w : paper_h;
    // Margins in millimetres take precedence over proportional ones. In the other branch, a start
    // margin of 0.1 on a width of 11906 is 1190.6 and gives 1191.
    if (d.margins_mm) {
        out.top = mm_to_twips(d.margins_mm->top);
        out.bottom = mm_to_twips(d.margins_mm->bottom);
        out.start = mm_to_twips(d.margins_mm->start);
        out.end = mm_to_twips(d.margins_mm->end);
    } else {
        out.top = clamp_round(d.margins.top * out.height);
        out.bottom = clamp_round(d.margins.bottom * out.height);
        out.start = clamp_round(d.margins.start * out.width);
        out.end = clamp_round(d.margins.end * out.width);
    }
    // Lines begin at the left in English and at the right in Arabic and bilingual variants.
    const bool left_to_right = variant.language == Language::En;
    out.left = left_to_right ? out.start : out.end;
    out.right = left_to_right ? out.end : out.start;
    return out;
}

Result<BrandingPlan> resolve_branding_fields(const Template& t, const BrandingFields& f)
{
    // Ties a field's reported name and value to the tag names that accept it, without their
    // language prefix.
    struct Row {
        std::string_view canonical;
        const std::string* value;
        std::initializer_list<std::string_view> tags;
    };
    const Row rows[] = {
        {"company_name", &f.company_name,
         {"sender_organization", "organization_name", "organization_short", "register_organization", "supplier_name"}},
        {"logo_wordmark", &f.logo_wordmark, {"logo_wordmark"}},
        {"address", &f.address, {"sender_address", "sender_address_line", "postal_address", "supplier_address"}},
        {"email", &f.email, {"email_address"}},
        {"website", &f.website, {"website_address"}},
        {"phone", &f.phone, {"phone_number", "telephone"}},
        {"contact", &f.contact, {"sender_contact", "contact_address"}},
    };
    BrandingPlan plan;
    for (const auto& row : rows) {
        TRY(validate_metadata_text(*row.value));
        if (row.value->empty())
            continue;
        bool placed = false;
        for (const auto& entry : t.branding_tags) {
            // Only tags shaped like "ar:name" or "en:name" take part, and others are passed over
            // silently. "en:telephone" is looked up as "telephone" and takes the phone value.
            if (entry.size() < 3 || entry.find(':') != 2 || !(entry.starts_with("ar") || entry.starts_with("en")))
                continue;
            const std::string_view name = std::string_view(entry).substr(3);
            if (std::find(row.tags.begin(), row.tags.end(), name) != row.tags.end()) {
                // There is no break after a match, so the Arabic and English tags of one field
                // both receive the value.
                plan.replacements.emplace_back(entry, *row.value);
                placed = true;
            }
        }
        if (!placed)
            plan.unmatched.emplace_back(row.canonical);
    }
    // An image or a colour has no row above, so when given it is reported as unmatched, whatever
    // tags the template has.
    if (f.logo_image)
        plan.unmatched.emplace_back("logo_image");
    if (!f.colour.empty()) {
        // The leading # is optional, and front() is allowed because the colour is not empty here.
        const std::string_view digits = std::string_view(f.colour).substr(f.colour.front() == '#' ? 1 : 0);
        if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), is_hex))
            return invalid("Brand colour must be six hexadecimal digits");
        plan.unmatched.emplace_back("colour");
    }
    // Pairs were gathered field by field; sorting puts them in tag order.
    std::stable_sort(plan.replacements.begin(), plan.replacements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return plan;
}

}
