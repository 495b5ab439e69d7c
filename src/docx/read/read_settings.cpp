/*
 * Copies the document settings part into the settings record that the document holds.
 * read_settings parses the part, then walks the root's children and dispatches on the element
 * name, either storing a switch directly or calling a helper for zoom, compatibility, protection,
 * notes, math or the template. Numbers are brought into range before they are stored, and many
 * unusable values leave the field as it was. Changes are made in place, so what the part does not
 * mention keeps its earlier value.
 */
#include "docx/read/read_settings.h"

#include "base/utf8.h"
#include "doc/lists/number_format.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_section.h"
#include "docx/read/read_values.h"
#include "docx/warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace calvera::docx {

namespace {

constexpr float kMaxSettingLength = doc::kMaxLength;  // points: 22 inches
constexpr std::int64_t kMaxConsecutiveHyphens = 32767;
// A longer target is dropped whole, since a shortened path would name something else.
constexpr std::size_t kMaxTemplateBytes = 32768;
// Longer values are left out of the hash list one by one; the rest of the protection is still
// kept.
constexpr std::size_t kMaxHashValueBytes = 1024;
constexpr std::string_view kWordUri = "http://schemas.microsoft.com/office/word";

// A setting without a uri is accepted, but one with a different uri is not, because the same name
// there belongs to another vocabulary.
bool is_compatibility_mode(const XmlNode& setting)
{
    if (setting.attr(w::kName) != std::optional<std::string_view>("compatibilityMode"))
        return false;
    auto uri = setting.attr(w::kUri);
    return !uri || *uri == kWordUri;
}

// "w:val" in twips (or with a unit), when it gives a finite length.
std::optional<float> read_measure(const XmlNode& element)
{
    auto v = len_attr(element, w::kVal, doc::kTwipsPerPoint);
    // Without this test an infinite length would pass the callers' lower bounds and be stored as
    // the maximum; this way it is ignored.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// Negative numbers become 0 and large ones the 32-bit maximum, so the cast cannot wrap round to an
// unrelated value.
std::uint32_t clamp_u32(std::int64_t v)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Gives nothing for a plain 100 percent without a fit, which is the same as having no zoom
// setting.
std::optional<doc::Zoom> read_zoom(const XmlNode& el)
{
    std::uint32_t percent = 100;
    if (auto text = el.attr(w::kPercent)) {
        std::string_view t = *text;
        // The percentage may be written with or without its sign: "75%" and "75" both give 75.
        // Then 5 is raised to 10 and 900 lowered to 500, while unreadable text leaves 100.
        while (!t.empty() && t.back() == '%')
            t.remove_suffix(1);
        if (auto v = attr_int(t))
            percent = std::clamp<std::uint32_t>(clamp_u32(*v), 10, 500);
    }
    std::optional<doc::ZoomFit> fit;
    auto val = el.attr(w::kVal);
    if (val == std::optional<std::string_view>("fullPage"))
        fit = doc::ZoomFit::OnePage;
    else if (val == std::optional<std::string_view>("bestFit"))
        fit = doc::ZoomFit::PageWidth;
    else if (val == std::optional<std::string_view>("textFit"))
        fit = doc::ZoomFit::TextWidth;
    if (!fit && percent == 100)
        return std::nullopt;
    return doc::Zoom{percent, fit};
}

// The two spacing flags are assigned whether or not their elements are present, so absence clears
// them. The compatibility mode changes only when a readable value is found.
void read_compat(doc::Settings& s, const XmlNode& compat)
{
    const XmlNode* allow = compat.child(w::kAllowSpaceOfSameStyleInTable);
    s.allowSpaceOfSameStyleInTable = allow && attr_on_off(*allow);
    for (const XmlChild& c : compat.children) {
        const XmlNode* setting = c.element();
        if (!setting || setting->name != w::kCompatSetting || !is_compatibility_mode(*setting))
            continue;
        // Kept within 11 to 99, so 15 stays 15 and 9 becomes 11.
        if (auto v = int_attr(*setting, w::kVal))
            s.compatMode = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::max<std::int64_t>(*v, 0), 11, 99));
        // The first matching setting decides, even if its value could not be read; later
        // duplicates are not looked at.
        break;
    }
    // One switched-on element is enough, and a later one that is switched off does not undo it.
    bool sum = false;
    for (const XmlChild& c : compat.children)
        if (const XmlNode* el = c.element(); el && el->name == w::kDoNotUseHTMLParagraphAutoSpacing && attr_on_off(*el))
            sum = true;
    s.sumParagraphSpacing = sum;
}

// A missing attribute counts as off; a present one counts as on unless it holds one of the three
// off words.
bool enforced(std::optional<std::string_view> v)
{
    return v && *v != "0" && *v != "false" && *v != "off";
}

// Leaves the record untouched unless protection is enforced and restricts something, be it
// editing, formatting or both.
void read_protection(doc::Settings& s, const XmlNode& el)
{
    if (!enforced(el.attr(w::kEnforcement)))
        return;
    std::optional<std::string_view> edit;
    if (auto v = el.attr(w::kEdit); v && (*v == "readOnly" || *v == "comments" || *v == "trackedChanges" || *v == "forms"))
        edit = *v;
    const bool formatting = enforced(el.attr(w::kFormatting));
    if (!edit && !formatting)
        return;
    // With formatting alone protected, the edit kind is stored as "none", so the record still
    // shows that protection is in force.
    s.protection = doc::OptStr(std::string(edit.value_or("none")));
    s.protectFormatting = formatting;
    // Covers the attribute names of more than one way to describe the password hash. Those present
    // are kept as name and value text, in the order of this list.
    static constexpr std::array<std::string_view, 16> kHashAttrs = {
        w::kAlgorithmName,     w::kHashValue,        w::kSaltValue,          w::kSpinCount,
        w::kCryptProviderType, w::kCryptAlgorithmClass, w::kCryptAlgorithmType, w::kCryptAlgorithmSid,
        w::kCryptSpinCount,    w::kCryptProvider,     w::kAlgIdExt,           w::kAlgIdExtSource,
        w::kCryptProviderTypeExt, w::kCryptProviderTypeExtSource, w::kHash,   w::kSalt};
    std::vector<std::pair<std::string, std::string>> hash;
    for (std::string_view name : kHashAttrs)
        if (auto v = el.attr(name); v && !v->empty() && v->size() <= kMaxHashValueBytes)
            hash.emplace_back(std::string(name), std::string(*v));
    s.protectHash = std::move(hash);
}

// The first relationship with the matching id decides. Its target is trimmed before the tests, so
// one made of blanks counts as empty and gives no template.
doc::OptStr attached_template(const XmlNode& el, std::span<const Relationship> rels)
{
    auto id = el.attr("r:id");
    if (!id)
        return {};
    for (const auto& rel : rels) {
        if (rel.id != *id)
            continue;
        std::string_view target = base::trim_whitespace(rel.target);
        if (target.empty() || target.size() > kMaxTemplateBytes)
            return {};
        return doc::OptStr(std::string(target));
    }
    return {};
}

// The format goes to its own field and keeps its old value when the element names none, whereas
// the other note settings are replaced as a whole.
void read_note_settings(const XmlNode& el, doc::NumFormat& format, doc::NoteProps& props)
{
    if (auto v = el.child_val(w::kNumFmt))
        format = doc::numformat_from_name(*v);
    props = read_note_props(el, false);
}

// A missing child and a child without a value look the same to the caller. Where the difference
// matters, the child must be fetched directly.
std::optional<std::string_view> math_val(const XmlNode& el, std::string_view child)
{
    const XmlNode* c = el.child(child);
    if (!c)
        return std::nullopt;
    return c->attr("m:val");
}

}

// Words that are not recognised leave the defaults of doc::MathProps in place.
doc::MathProps read_math_pr(const XmlNode& math_pr)
{
    doc::MathProps m;
    if (auto v = math_val(math_pr, "m:brkBin")) {
        if (*v == "after")
            m.brkBin = doc::MathBreakBin::After;
        else if (*v == "repeat")
            m.brkBin = doc::MathBreakBin::Repeat;
    }
    if (auto v = math_val(math_pr, "m:brkBinSub")) {
        if (*v == "-+")
            m.brkBinSub = doc::MathBreakBinSub::MinusPlus;
        else if (*v == "+-")
            m.brkBinSub = doc::MathBreakBinSub::PlusMinus;
    }
    // Given in twips and stored in points, so 1440 becomes 72. A negative indent is ignored and a
    // long one is cut to the maximum.
    if (auto v = math_val(math_pr, "m:wrapIndent"))
        if (auto len = attr_f64(*v, doc::kTwipsPerPoint); len && *len >= 0)
            m.wrapIndent = std::min(*len, kMaxSettingLength);
    // The bare element means on, so its presence has to be told apart from a missing value;
    // math_val would merge the two.
    if (const XmlNode* right = math_pr.child("m:wrapRight")) {
        auto v = right->attr("m:val");
        m.wrapRight = !v || !(*v == "0" || *v == "off" || *v == "false");
    }
    return m;
}

void read_settings(ReaderContext& ctx, std::string_view part_name)
{
    auto parsed = read_xml_part(ctx.package, part_name);
    if (!parsed) {
        warn(kReadLogTarget, "docx: ignoring unreadable settings: " + parsed.error().message());
        return;
    }
    // Parsing succeeded but there is no such part, which is not an error and gets no warning.
    if (!*parsed)
        return;
    const XmlNode& root = **parsed;
    const auto rels = read_relationships(ctx.package, part_name);

    // Taken only after both early returns, so a missing or unreadable part leaves the record
    // unmodified.
    doc::Settings& s = ctx.doc.settings.make_mut();
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        if (n == w::kZoom) {
            s.zoom = read_zoom(*el);
        } else if (n == w::kCompat) {
            read_compat(s, *el);
        } else if (n == "m:mathPr") {
            s.math = read_math_pr(*el);
        } else if (n == w::kFootnotePr) {
            read_note_settings(*el, s.footnoteFormat, s.footnotePr);
        } else if (n == w::kEndnotePr) {
            read_note_settings(*el, s.endnoteFormat, s.endnotePr);
        } else if (n == w::kLinkStyles) {
            s.linkStyles = attr_on_off(*el);
        } else if (n == w::kMirrorMargins) {
            s.mirrorMargins = attr_on_off(*el);
        } else if (n == w::kTrackRevisions) {
            s.trackChanges = attr_on_off(*el);
        } else if (n == w::kAutoHyphenation) {
            s.autoHyphenation = attr_on_off(*el);
        } else if (n == w::kRemoveDateAndTime) {
            s.removeDateTime = attr_on_off(*el);
        } else if (n == w::kEvenAndOddHeaders) {
            s.evenOddHeaders = attr_on_off(*el);
        } else if (n == w::kRemovePersonalInformation) {
            s.removePersonalInfo = attr_on_off(*el);
        } else if (n == w::kDoNotHyphenateCaps) {
            // The element forbids what the field allows, hence the negation.
            s.hyphenateCaps = !attr_on_off(*el);
        } else if (n == w::kDefaultTabStop) {
            // Zero and negative stops are ignored, while a tiny positive one is raised: 10 twips
            // is half a point and becomes 1. The floor keeps tab stops from crowding together.
            if (auto v = read_measure(*el); v && *v > 0)
                s.defaultTab = std::clamp(*v, 1.0f, kMaxSettingLength);
        } else if (n == w::kHyphenationZone) {
            // Unlike the tab stop and the grid spacings, zero is a valid value here and is stored.
            if (auto v = read_measure(*el); v && *v >= 0)
                s.hyphenationZone = std::min(*v, kMaxSettingLength);
        } else if (n == w::kDrawingGridHorizontalSpacing) {
            if (auto v = read_measure(*el); v && *v > 0)
                s.gridH = std::clamp(*v, 0.5f, kMaxSettingLength);
        } else if (n == w::kDrawingGridVerticalSpacing) {
            if (auto v = read_measure(*el); v && *v > 0)
                s.gridV = std::clamp(*v, 0.5f, kMaxSettingLength);
        } else if (n == w::kConsecutiveHyphenLimit) {
            // A negative limit becomes 0 and one above 32,767 is lowered to that.
            if (auto v = int_attr(*el, w::kVal))
                s.consecutiveHyphenLimit = std::min<std::uint32_t>(clamp_u32(*v), kMaxConsecutiveHyphens);
        } else if (n == w::kAttachedTemplate) {
            s.attachedTemplate = attached_template(*el, rels);
        } else if (n == w::kDocumentProtection) {
            read_protection(s, *el);
        }
    }
}

}
