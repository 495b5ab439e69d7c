/*
 * Fills the document settings and the reader context with font names, theme values and the colour
 * mapping. Each of the three readers gets its part through part_root and returns when there is no
 * root, leaving earlier values in place. read_theme writes colours and Latin fonts to the settings
 * first and then copies them from there to the context, so a value the theme does not name is the
 * one the settings already had. Theme fonts without a field in the model are saved as the part's
 * raw bytes.
 */
#include "docx/read/read_fonts.h"

#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_passthrough.h"

#include <array>

namespace calvera::docx {

namespace {

constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::size_t kMaxRomanFonts = 2000;
// Counted in bytes, so a name in a non-Latin script reaches the limit with fewer characters. A
// longer name is skipped, not shortened.
constexpr std::size_t kMaxFontNameBytes = 256;
// The twelve theme colours share one order in the three tables below: an index into one means the
// same slot in the others and in the stored colours.
constexpr std::size_t kThemeSlots = 12;

std::optional<XmlNode> part_root(const ReaderContext& ctx, std::string_view part_name)
{
    auto root = read_xml_part(ctx.package, part_name);
    // The result has two layers, a read that may fail and a root that may be absent. Both cases
    // end as none for the callers.
    if (!root || !*root)
        return std::nullopt;
    return std::move(**root);
}

// An "a:srgbClr" that does not read falls back to the "a:sysClr" beside it.
std::optional<doc::Rgb> scheme_slot_color(const XmlNode& slot)
{
    if (const XmlNode* srgb = slot.child("a:srgbClr"))
        if (auto rgb = doc::parse_color(srgb->attr("val").value_or("")))
            return rgb;
    // "lastClr" holds the concrete colour last used for the system colour, so no system lookup is
    // needed.
    if (const XmlNode* sys = slot.child("a:sysClr"))
        if (auto rgb = doc::parse_color(sys->attr("lastClr").value_or("")))
            return rgb;
    return std::nullopt;
}

// Accepts a null font. A missing element and an empty typeface both give an empty string, which
// callers treat as not named.
std::string typeface(const XmlNode* font, std::string_view child)
{
    const XmlNode* el = font ? font->child(child) : nullptr;
    return el ? std::string(el->attr("typeface").value_or("")) : std::string();
}

// Per-script fonts and East Asian or complex-script typefaces have no field in the model; a theme
// that names any is kept whole so that saving writes it back unchanged.
bool font_scheme_has_unmodelled(const XmlNode& scheme)
{
    for (const XmlChild& c : scheme.children) {
        const XmlNode* font = c.element();
        if (!font)
            continue;
        // One such font anywhere in the scheme is enough, since the part is kept whole or not at
        // all.
        if (font->child("a:font"))
            return true;
        if (!typeface(font, "a:ea").empty() || !typeface(font, "a:cs").empty())
            return true;
    }
    return false;
}

void set_slot(ReaderContext& ctx, ThemeFont slot, std::string value)
{
    ctx.themeFonts[static_cast<std::size_t>(slot)] = std::move(value);
}

}

std::optional<std::string> related_part_name(std::span<const Relationship> rels, std::string_view word)
{
    const std::string type = std::string(kRelBase) + std::string(word);
    // The first relationship of the type decides: if it is external the answer is none, even when
    // a later one points inside the package.
    for (const auto& rel : rels)
        if (rel_type_matches(rel.rel_type, type))
            return rel.external ? std::nullopt : std::optional<std::string>(rel.target);
    return std::nullopt;
}

void read_font_table(ReaderContext& ctx, std::string_view part_name)
{
    // Embedded font files hang off the font table; keeping the part with what it relates to lets a
    // save write them back unchanged.
    (void)embed_part(ctx, part_name);
    auto root = part_root(ctx, part_name);
    if (!root)
        return;
    std::vector<std::string> names;
    for (const XmlChild& c : root->children) {
        // The limit counts accepted names, not the fonts looked at.
        if (names.size() >= kMaxRomanFonts)
            break;
        const XmlNode* font = c.element();
        if (!font || font->name != w::kFont)
            continue;
        const XmlNode* family = font->child(w::kFamily);
        // A missing attribute compares unequal to "roman", so a font without a family value is
        // skipped as well.
        if (!family || family->attr(w::kVal) != std::optional<std::string_view>("roman"))
            continue;
        auto name = font->attr(w::kName);
        if (!name || name->empty() || name->size() > kMaxFontNameBytes)
            continue;
        names.emplace_back(*name);
    }
    // Replaces the list even when no name was found: a readable table without roman fonts leaves
    // it empty, while an unreadable one leaves it as it was.
    ctx.doc.settings.make_mut().romanFonts = std::move(names);
}

void read_theme(ReaderContext& ctx, std::string_view part_name)
{
    auto root = part_root(ctx, part_name);
    if (!root)
        return;
    if (auto name = root->attr("name"); name && !name->empty())
        ctx.doc.settings.make_mut().themeName = std::string(*name);
    const XmlNode* elements = root->child("a:themeElements");
    if (!elements)
        return;
    if (const XmlNode* scheme = elements->child("a:clrScheme")) {
        static constexpr std::array<std::string_view, kThemeSlots> kSlots = {
            "a:dk1",      "a:lt1",      "a:dk2",      "a:lt2",      "a:accent1", "a:accent2",
            "a:accent3",  "a:accent4",  "a:accent5",  "a:accent6",  "a:hlink",   "a:folHlink"};
        // Starts from the colours already set, so a slot that is missing or does not parse keeps
        // its value. Slots added by the resize begin as black.
        std::vector<doc::Rgb> colors = ctx.doc.settings->themeColors;
        colors.resize(kThemeSlots, doc::Rgb{0, 0, 0});
        for (std::size_t i = 0; i < kSlots.size(); ++i)
            if (const XmlNode* slot = scheme->child(kSlots[i]))
                if (auto rgb = scheme_slot_color(*slot))
                    colors[i] = *rgb;
        ctx.doc.settings.make_mut().themeColors = std::move(colors);
    }
    if (const XmlNode* fonts = elements->child("a:fontScheme")) {
        // The part's own bytes are stored, not markup rebuilt from the parsed tree.
        if (font_scheme_has_unmodelled(*fonts))
            if (const base::Bytes* bytes = find_part(ctx.package, part_name))
                ctx.doc.passthrough.make_mut().insert_or_assign("scribova:theme.orig", *bytes);
        // Either element may be missing; typeface then returns an empty string.
        const XmlNode* major = fonts->child("a:majorFont");
        const XmlNode* minor = fonts->child("a:minorFont");
        if (auto latin = typeface(major, "a:latin"); !latin.empty())
            ctx.doc.settings.make_mut().majorFont = std::move(latin);
        if (auto latin = typeface(minor, "a:latin"); !latin.empty())
            ctx.doc.settings.make_mut().minorFont = std::move(latin);
        // These four slots are set even when empty, unlike the Latin fonts above, which change
        // only when the theme names one.
        set_slot(ctx, ThemeFont::MajorCs, typeface(major, "a:cs"));
        set_slot(ctx, ThemeFont::MinorCs, typeface(minor, "a:cs"));
        set_slot(ctx, ThemeFont::MajorEa, typeface(major, "a:ea"));
        set_slot(ctx, ThemeFont::MinorEa, typeface(minor, "a:ea"));
    }
    // Runs for a theme without a font scheme too, so the context then gets the fonts the settings
    // already hold.
    set_slot(ctx, ThemeFont::MajorLatin, ctx.doc.settings->majorFont);
    set_slot(ctx, ThemeFont::MinorLatin, ctx.doc.settings->minorFont);
    ctx.themeColors = ctx.doc.settings->themeColors;
}

void read_color_mapping(ReaderContext& ctx, std::string_view settings_part_name)
{
    auto root = part_root(ctx, settings_part_name);
    if (!root)
        return;
    const XmlNode* map = root->child(w::kClrSchemeMapping);
    if (!map)
        return;
    static constexpr std::array<std::string_view, kThemeSlots> kKeys = {
        w::kT1,      w::kBg1,     w::kT2,      w::kBg2,     w::kAccent1,   w::kAccent2,
        w::kAccent3, w::kAccent4, w::kAccent5, w::kAccent6, w::kHyperlink, w::kFollowedHyperlink};
    static constexpr std::array<std::string_view, kThemeSlots> kValues = {
        "dark1",   "light1",  "dark2",   "light2",  "accent1",   "accent2",
        "accent3", "accent4", "accent5", "accent6", "hyperlink", "followedHyperlink"};
    // Each key starts out mapped to its own slot, and an absent key or unknown value leaves it so.
    // With t1 set to "light1" and bg1 to "dark1", entry 0 becomes 1 and entry 1 becomes 0, which
    // swaps text and background.
    std::array<std::uint8_t, kThemeSlots> out{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (auto v = map->attr(kKeys[i]))
            for (std::size_t slot = 0; slot < kValues.size(); ++slot)
                if (kValues[slot] == *v)
                    out[i] = static_cast<std::uint8_t>(slot);
    ctx.colorMap = out;
}

}
