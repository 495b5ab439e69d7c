/*
 * Builds the font pickers' name list in two layers and keeps both in the caller's cache. The first
 * layer, with the two maps between family and localised names, comes from the font database and is
 * remade when the language or the font generation changes. The second adds the families of the
 * current document and is remade when the first is, or when another set of document fonts is
 * passed.
 */
#include "ui/widgets/font_family_cache.h"

#include "doc/citation.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "fonts/matching.h"

#include <algorithm>

namespace calvera::ui {

namespace {

// The families of the built-in styles, offered whether or not a face of them is installed.
constexpr std::string_view kStyleFamilies[] = {"Aptos", "Aptos Display"};

void refresh(FontFamilyCache& cache, fonts::FontDb& db, std::string_view language)
{
    const std::uint64_t generation = fonts::font_generation(db);
    // The optional tells a new cache from a filled one, since its initial language and generation
    // could equal the ones asked for.
    if (cache.installed_families && cache.language == language && cache.generation == generation)
        return;
    cache.generation = generation;
    // The display list was copied from the installed one, so it must be dropped with it;
    // font_family_list then builds it again.
    cache.display_families.reset();
    std::vector<std::string> names;
    for (std::string& name : fonts::picker_family_names(db, language)) {
        if (!name.starts_with('.'))
            names.push_back(std::move(name));
    }
    for (std::string_view family : kStyleFamilies) {
        if (std::ranges::find(names, family) == names.end())
            names.emplace_back(family);
    }
    cache.installed_families = sorted_picker_names(std::move(names));
    cache.localised_to_family.clear();
    cache.family_to_localised.clear();
    for (const auto& [family, localised] : fonts::localized_family_pairs(db, language)) {
        // The key is lower-cased as in font_family_of_localised, which makes that lookup ignore
        // case; if two families share a localised name, the later pair wins.
        cache.localised_to_family[doc::unicode_lower(localised)] = family;
        cache.family_to_localised[family] = localised;
    }
    cache.language = std::string(language);
}

}

std::vector<std::string> sorted_picker_names(std::vector<std::string> names)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(doc::unicode_lower(name), std::move(name));
    // The stable sort keeps names with the same lower-cased form in their incoming order. Only
    // equal neighbours are dropped below: Cairo, Amiri, Cairo gives Amiri, Cairo, while Cairo and
    // cairo both stay.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, std::string>::first);
    std::vector<std::string> out;
    for (auto& [key, name] : keyed) {
        if (out.empty() || out.back() != name)
            out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> font_family_list(FontFamilyCache& cache, fonts::FontDb& db, std::string_view language,
                                          std::shared_ptr<const fonts::DocumentFonts> own)
{
    refresh(cache, db, language);
    // The document's fonts are compared by pointer. The cache holds a share of them, so their
    // address cannot be reused by another document's fonts while it is remembered here.
    if (!cache.display_families || own != cache.own_fonts) {
        std::vector<std::string> names = *cache.installed_families;
        if (own) {
            for (const fonts::FaceRef& face : own->faces()) {
                if (!face->family.empty() && !face->family.starts_with('.'))
                    names.push_back(face->family);
            }
            // A family appears once for each of its faces, so the joined list needs the sort and
            // repeat removal again.
            names = sorted_picker_names(std::move(names));
        }
        cache.display_families = std::move(names);
        cache.own_fonts = std::move(own);
    }
    return *cache.display_families;
}

std::string font_display_name(FontFamilyCache& cache, fonts::FontDb& db, std::string_view language,
                              std::string_view family)
{
    refresh(cache, db, language);
    const auto it = cache.family_to_localised.find(std::string(family));
    return it != cache.family_to_localised.end() ? it->second : std::string(family);
}

std::string font_family_of_localised(const FontFamilyCache& cache, std::string_view name)
{
    // The cache is not refreshed here: the answer follows the language of the last refresh, and
    // before the first one every name comes back unchanged.
    const auto it = cache.localised_to_family.find(doc::unicode_lower(name));
    return it != cache.localised_to_family.end() ? it->second : std::string(name);
}

}
