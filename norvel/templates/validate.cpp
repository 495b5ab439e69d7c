/*
 * Decides whether catalogue records are fit for use, stopping at the first failure. Checks nest: a
 * manifest runs the template check on each record, which in turn runs the checks for page
 * defaults, texts, lists, asset paths and digests. The smaller checks also stand alone, because
 * user templates go through the metadata, path and page ones without the id rules. Page margins
 * are tested twice, in millimetres against the actual paper and as fractions of the page.
 */
#include "templates/validate.h"

#include "base/utf8.h"
#include "packs/portable_path.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace calvera::templates {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Both characters must already be known digits; callers test that first.
int two_digits(char a, char b) { return (a - '0') * 10 + (b - '0'); }

// Accepts "01" to "24"; "00" and "25" are refused.
bool is_category_digits(char a, char b)
{
    if (!is_digit(a) || !is_digit(b))
        return false;
    const int n = two_digits(a, b);
    return n >= 1 && n <= 24;
}

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Covers the C0 controls, DEL at 0x7F and the C1 range up to 0x9F. Tab, line feed and carriage
// return are let through by the caller.
bool is_c1_or_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Takes pointers because an initializer list of strings would copy each text.
Result<void> check_texts(std::initializer_list<const std::string*> texts)
{
    for (const auto* t : texts)
        TRY(validate_metadata_text(*t));
    return {};
}

}

PaperTwips paper_twips(PageSize size)
{
    switch (size) {
    case PageSize::A4: return {11906, 16838};
    case PageSize::Letter: return {12240, 15840};
    case PageSize::DL: return {6236, 12472};
    case PageSize::C5: return {9184, 12983};
    case PageSize::Custom: return {0, 0};
    }
    return {0, 0};
}

PaperMm paper_mm(PageSize size)
{
    const auto t = paper_twips(size);
    // 1440 twips make an inch of 25.4 mm, so an A4 width of 11906 becomes about 210.01 mm.
    return {t.width * 25.4 / 1440.0, t.height * 25.4 / 1440.0};
}

Result<void> validate_metadata_text(std::string_view text)
{
    // The limit is in bytes, not characters, and comes first so that oversized text is refused
    // without being decoded.
    if (text.size() > kMaxMetadataTextBytes)
        return invalid("Oversized or invalid metadata text");
    std::size_t at = 0;
    while (at < text.size()) {
        const auto d = base::utf8::decode(text, at);
        at += d.length;
        if (!d.valid)
            return invalid("Oversized or invalid metadata text");
        const char32_t c = d.scalar;
        if (is_c1_or_control(c) && c != U'\t' && c != U'\n' && c != U'\r')
            return invalid("Oversized or invalid metadata text");
    }
    return {};
}

Result<void> validate_metadata_list(std::span<const std::string> list)
{
    if (list.size() > kMaxMetadataListEntries)
        return invalid("Oversized metadata list");
    for (const auto& entry : list)
        TRY(validate_metadata_text(entry));
    return {};
}

bool is_valid_category_code(std::string_view code)
{
    // The length test must stay first: it makes the indexing valid for shorter input.
    return code.size() == 3 && code[0] == 'C' && is_category_digits(code[1], code[2]);
}

bool is_valid_template_id(std::string_view id)
{
    // "C07-12" passes; "C07-00" fails because numbering starts at 01, and "C25-01" fails on the
    // category.
    return id.size() == 6 && id[0] == 'C' && is_category_digits(id[1], id[2]) && id[3] == '-' && is_digit(id[4]) &&
           is_digit(id[5]) && two_digits(id[4], id[5]) != 0;
}

Result<void> validate_asset_path(std::string_view path)
{
    const auto fault = packs::portable_path_fault(path);
    if (!fault)
        return {};
    switch (*fault) {
    case packs::PathFault::Unsafe: return invalid("Unsafe asset path");
    case packs::PathFault::NotRelative: return invalid("Asset path must be relative");
    case packs::PathFault::UnsafeComponent: return invalid("Unsafe asset path component");
    }
    // Reached only for a fault value outside the switch, which is thus refused and not let
    // through.
    return invalid("Unsafe asset path");
}

Result<void> validate_file_digest(std::string_view digest, std::uint64_t size)
{
    // An empty file is refused along with one over 64 MiB, so a record cannot describe a template
    // without content.
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), is_hex) || size < 1 ||
        size > kMaxTemplateFileBytes)
        return invalid("Invalid file hash or size");
    return {};
}

// Custom stock must bring both dimensions and a fixed size must bring neither, so the paper has a
// single source. The fractional margins are checked even when millimetre margins are given.
Result<void> validate_page_defaults(const PageDefaults& d)
{
    // An unset value fails as well, so the dereference after this test is valid.
    const auto bounded = [](const std::optional<double>& v) {
        return v && std::isfinite(*v) && *v > 0 && *v <= kMaxCustomPaperMm;
    };
    PaperMm paper;
    if (d.size == PageSize::Custom) {
        if (!bounded(d.width_mm) || !bounded(d.height_mm))
            return invalid("Custom stock requires bounded width_mm and height_mm");
        paper = {*d.width_mm, *d.height_mm};
    } else {
        if (d.width_mm || d.height_mm)
            return invalid("Physical dimensions require Custom stock");
        paper = paper_mm(d.size);
    }
    if (d.margins_mm) {
        const auto& m = *d.margins_mm;
        const bool positive = std::isfinite(m.top) && std::isfinite(m.bottom) && std::isfinite(m.start) &&
                              std::isfinite(m.end) && m.top > 0 && m.bottom > 0 && m.start > 0 && m.end > 0;
        // Paper sizes are held in portrait, so landscape swaps the sides. On A4, top 110 and
        // bottom 105 add up to 215 mm: that fits the portrait height of 297 but not the landscape
        // height of 210.
        const bool landscape = d.orientation == Orientation::Landscape;
        const double page_h = landscape ? paper.width : paper.height;
        const double page_w = landscape ? paper.height : paper.width;
        // Margins that add up to exactly the page side are refused too, since nothing would be
        // left between them.
        if (!positive || !(m.top + m.bottom < page_h) || !(m.start + m.end < page_w))
            return invalid("Physical margins leave no content area");
    }
    // With at most 0.25 on each side, opposite margins take no more than half the page.
    const auto fraction = [](double v) { return std::isfinite(v) && v > 0 && v <= kMaxMarginFraction; };
    const auto& f = d.margins;
    if (!fraction(f.top) || !fraction(f.bottom) || !fraction(f.start) || !fraction(f.end))
        return invalid("Margins must be positive fractions <= 0.25");
    return {};
}

Result<void> validate_template(const Template& t)
{
    // The hyphen is part of the prefix, tying the id to its category: "C07-12" belongs to "C07"
    // and is refused under "C08".
    if (!is_valid_template_id(t.id) || !is_valid_category_code(t.category) || !t.id.starts_with(t.category + "-"))
        return invalid("Invalid template id/category");
    TRY(validate_page_defaults(t.page_defaults));
    // A template without variants skips this test, so its page choices may be empty.
    if (!t.variants.empty()) {
        const auto has = [](const auto& list, auto v) { return std::find(list.begin(), list.end(), v) != list.end(); };
        if (!has(t.page_sizes, t.page_defaults.size) || !has(t.orientations, t.page_defaults.orientation))
            return invalid("Page choices must include authored defaults");
    }
    TRY(check_texts({&t.name_ar, &t.name_en, &t.subject_ar, &t.subject_en, &t.details_ar, &t.details_en, &t.family,
                     &t.priority}));
    for (const auto* list : {&t.keywords_ar, &t.keywords_en, &t.tags_ar, &t.tags_en, &t.aliases_ar, &t.aliases_en,
                             &t.branding_tags})
        TRY(validate_metadata_list(*list));
    if (t.variants.size() > kMaxVariants)
        return invalid("Expected at most 3 language variants");
    // One flag per language, indexed by the enum's value. A fourth language would need a larger
    // array as well as a higher kMaxVariants.
    bool seen[3] = {false, false, false};
    for (const auto& v : t.variants) {
        auto& was = seen[std::to_underlying(v.language)];
        if (was)
            return invalid("Duplicate language variant");
        was = true;
        TRY(validate_asset_path(v.file));
        TRY(validate_file_digest(v.sha256, v.size));
        if (v.preview)
            TRY(validate_asset_path(*v.preview));
        // Counts how many of the three example fields are set. One or two are refused, because an
        // example could then not be located or verified.
        const int given = int(v.example_file.has_value()) + int(v.example_sha256.has_value()) +
                          int(v.example_size.has_value());
        if (given != 0 && given != 3)
            return invalid("Incomplete example integrity metadata");
        if (given == 3) {
            TRY(validate_asset_path(*v.example_file));
            TRY(validate_file_digest(*v.example_sha256, *v.example_size));
        }
    }
    return {};
}

Result<void> validate_manifest(const Manifest& manifest)
{
    if (manifest.schema != 1 || manifest.templates.size() > kMaxTemplates)
        return invalid("Unsupported or oversized manifest");
    // The set holds views into the manifest's own id strings, which stay alive and unchanged for
    // the whole loop.
    std::set<std::string_view> ids;
    for (const auto& t : manifest.templates) {
        TRY(validate_template(t));
        if (!ids.insert(t.id).second)
            return invalid("Duplicate template id");
    }
    return {};
}

}
