/*
 * Produces the settings and theme parts of the package from the document model. add_settings_parts
 * drives the work: write_settings_part generates the settings XML, recording the attached template
 * in the registry it is given, and merges the result into the stored settings part if there is
 * one. write_theme_part builds the theme anew from the model's name and colours, taking just the
 * font scheme from a kept theme. Both parts are then linked from the main part's relationships and
 * added to the package.
 */
#include "docx/write/write_context.h"
#include "docx/write/write_docx_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/xml.h"
#include "docx/package/kept_parts.h"
#include "docx/package/settings_merge.h"

#include <algorithm>
#include <cmath>

namespace calvera::docx {

namespace {

// The protection attributes that may be copied from the model's protectHash, in the order they are
// written. A key of protectHash that is not listed here does not reach the output.
constexpr std::string_view kHashNames[] = {
    w::kAlgorithmName,        w::kHashValue,       w::kSaltValue,        w::kSpinCount,
    w::kCryptProviderType,    w::kCryptAlgorithmClass, w::kCryptAlgorithmType, w::kCryptAlgorithmSid,
    w::kCryptSpinCount,       w::kCryptProvider,   w::kAlgIdExt,         w::kAlgIdExtSource,
    w::kCryptProviderTypeExt, w::kCryptProviderTypeExtSource, w::kHash,  w::kSalt,
};

// The order is that of the children of a:clrScheme in the schema, and the position is also the
// index into themeColors and kDefaultThemeColors, so these lists have to stay in step.
constexpr std::string_view kColorSlots[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                            "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};

bool differs(float value, float standard) { return std::isfinite(value) && std::fabs(value - standard) > 0.01f; }

void note_refs(std::string& out, std::string_view group, std::string_view entry, const doc::NoteProps& props,
               const doc::NoteSeparators& seps, bool collected)
{
    xml_start_tag(out, group);
    write_note_props(out, props);
    // The separator notes are named by id, so these ids have to agree with the notes of the same
    // kind in their own part. Either the caller's flag or separators held by the model bring in -1
    // and 0; id 1 also needs a continuation notice.
    if (collected || !seps.empty()) {
        xml_empty_tag(out, entry, {{w::kId, "-1"}});
        xml_empty_tag(out, entry, {{w::kId, "0"}});
        if (seps.continuationNotice)
            xml_empty_tag(out, entry, {{w::kId, "1"}});
    }
    xml_end_tag(out, group);
}

// The kept font scheme with the document's two fonts put in, or nothing when the kept theme has
// none to give.
std::optional<std::string> kept_font_scheme(const doc::Document& document)
{
    const auto it = document.passthrough->find("scribova:theme.orig");
    if (it == document.passthrough->end() || !it->second)
        return std::nullopt;
    auto root = parse_xml(std::span<const std::uint8_t>(*it->second));
    if (!root)
        return std::nullopt;
    const XmlNode* elements = root->child("a:themeElements");
    const XmlNode* scheme = elements ? elements->child("a:fontScheme") : nullptr;
    if (!scheme)
        return std::nullopt;
    // The edits below go into a copy, as the lookup gives a const view of the parsed tree.
    XmlNode copy = *scheme;
    const doc::Settings& settings = *document.settings;
    // Changes the first a:latin of the first element named by the slot and leaves its siblings
    // alone, so the kept East Asian, complex script and per-script fonts survive. If the slot or
    // its a:latin is absent, nothing is added.
    auto set_latin = [&](std::string_view slot, const std::string& font) {
        for (XmlChild& child : copy.children) {
            XmlNode* node = std::get_if<XmlNode>(&child.value);
            if (!node || node->name != slot)
                continue;
            for (XmlChild& inner : node->children) {
                XmlNode* latin = std::get_if<XmlNode>(&inner.value);
                if (!latin || latin->name != "a:latin")
                    continue;
                // Removing before appending leaves exactly one typeface attribute, as XML forbids
                // duplicates. It may move to the end of the list, which has no meaning in XML; the
                // other attributes stay.
                erase_if(latin->attrs, [](const XmlAttr& a) { return a.first == "typeface"; });
                latin->attrs.emplace_back("typeface", font);
                break;
            }
            break;
        }
    };
    set_latin("a:majorFont", settings.majorFont);
    set_latin("a:minorFont", settings.minorFont);
    std::string out;
    write_xml_tree(copy, out);
    return out;
}

}  // namespace

namespace {

// Appends the children of w:settings in the sequence the schema prescribes, so a new element has
// to go in at its schema position and not simply at the end. Most flags are written just when they
// depart from the default that an absent element stands for.
std::string generated_settings_part(const doc::Document& document, RelationshipRegistry& rels,
                                    bool footnotes_collected, bool endnotes_collected)
{
    const doc::Settings& s = *document.settings;
    // The relationship is made before any markup because its id is needed further down. A template
    // path that is blank after trimming yields neither a relationship nor an element.
    std::optional<std::string> template_id;
    if (s.attachedTemplate) {
        const std::string_view target = base::trim_whitespace(*s.attachedTemplate);
        if (!target.empty())
            template_id = add_relationship(
                rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate", target,
                true);
    }
    std::string out(kXmlDeclaration);
    xml_start_tag(out, w::kSettings, root_namespace_attrs());
    {
        // Without a zoom record the percentage is 100; stored values are held to 10 through 500,
        // so 0 becomes 10 and 1000 becomes 500.
        const std::uint32_t percent = std::clamp<std::uint32_t>(s.zoom ? s.zoom->percent : 100, 10, 500);
        const std::string text = std::to_string(percent);
        if (s.zoom && s.zoom->fit) {
            static constexpr std::string_view fits[] = {"fullPage", "bestFit", "textFit"};
            // The array follows the numeric order of the fit enumeration. The remainder keeps the
            // index inside the array for any stored value: 3 would select "fullPage".
            xml_empty_tag(out, w::kZoom, {{w::kVal, fits[static_cast<std::size_t>(*s.zoom->fit) % 3]}, {w::kPercent, text}});
        } else {
            xml_empty_tag(out, w::kZoom, {{w::kPercent, text}});
        }
    }
    if (s.removePersonalInfo)
        out += "<w:removePersonalInformation/>";
    if (s.removeDateTime)
        out += "<w:removeDateAndTime/>";
    // Word shows a page background only when this flag is present, so either a colour or a picture
    // turns it on.
    if (s.pageColor || s.pagePicture)
        out += "<w:displayBackgroundShape/>";
    if (s.mirrorMargins)
        out += "<w:mirrorMargins/>";
    if (template_id)
        xml_empty_tag(out, w::kAttachedTemplate, {{"r:id", *template_id}});
    if (s.linkStyles)
        out += "<w:linkStyles/>";
    if (s.trackChanges)
        out += "<w:trackRevisions/>";
    if (s.protection) {
        OwnedAttrs attrs;
        // For "none" the edit attribute is left out but enforcement is still written, which lets
        // the formatting restriction stand alone.
        if (*s.protection != "none")
            attrs.emplace_back(w::kEdit, std::string(*s.protection));
        if (s.protectFormatting)
            attrs.emplace_back(w::kFormatting, "1");
        attrs.emplace_back(w::kEnforcement, "1");
        // Going through the names first gives a fixed attribute order whatever the order of
        // protectHash. The break takes the first of several entries with one key, so no attribute
        // is written twice.
        for (std::string_view name : kHashNames) {
            for (const auto& [key, value] : s.protectHash) {
                if (key == name) {
                    attrs.emplace_back(key, value);
                    break;
                }
            }
        }
        xml_empty_tag(out, w::kDocumentProtection, attrs);
    }
    // Written without a comparison to a standard value. The lower bound is 1 point, so a tab of 0
    // comes out as 20 twips.
    xml_val_element(out, w::kDefaultTabStop, twips_text(s.defaultTab, 1, doc::kMaxLength));
    if (s.autoHyphenation)
        out += "<w:autoHyphenation/>";
    // A limit of 0 is expressed by leaving the element out; larger values are capped, so 40000
    // becomes 32767.
    if (s.consecutiveHyphenLimit != 0)
        xml_val_element(out, w::kConsecutiveHyphenLimit, std::to_string(std::min<std::uint32_t>(s.consecutiveHyphenLimit, 32767)));
    // 18 points are 360 twips, the value a reader assumes when the element is absent.
    if (differs(s.hyphenationZone, 18))
        xml_val_element(out, w::kHyphenationZone, twips_text(s.hyphenationZone, 0, doc::kMaxLength));
    if (!s.hyphenateCaps)
        out += "<w:doNotHyphenateCaps/>";
    if (s.evenOddHeaders)
        out += "<w:evenAndOddHeaders/>";
    // The grid spacings default to 9 points, or 180 twips. One that differs is held to at least
    // half a point, or 10 twips.
    if (differs(s.gridH, 9))
        xml_val_element(out, w::kDrawingGridHorizontalSpacing, twips_text(s.gridH, 0.5, doc::kMaxLength));
    if (differs(s.gridV, 9))
        xml_val_element(out, w::kDrawingGridVerticalSpacing, twips_text(s.gridV, 0.5, doc::kMaxLength));
    xml_val_element(out, w::kCharacterSpacingControl, "doNotCompress");
    note_refs(out, w::kFootnotePr, w::kFootnote, s.footnotePr, document.footnoteSeparators, footnotes_collected);
    note_refs(out, w::kEndnotePr, w::kEndnote, s.endnotePr, document.endnoteSeparators, endnotes_collected);
    out += "<w:compat>";
    if (s.sumParagraphSpacing)
        out += "<w:doNotUseHTMLParagraphAutoSpacing/>";
    if (s.allowSpaceOfSameStyleInTable)
        out += "<w:allowSpaceOfSameStyleInTable/>";
    // Modes outside 11 to 15 move to the nearer end: 0 is written as 11 and 16 as 15.
    const std::string mode = std::to_string(std::clamp<std::uint32_t>(s.compatMode, 11, 15));
    xml_empty_tag(out, w::kCompatSetting,
                  {{w::kName, "compatibilityMode"}, {w::kUri, "http://schemas.microsoft.com/office/word"}, {w::kVal, mode}});
    out += "</w:compat>";
    if (s.math)
        write_math_props(out, *s.math);
    xml_end_tag(out, w::kSettings);
    return out;
}

}  // namespace

void write_math_props(std::string& out, const doc::MathProps& math)
{
    // Both arrays follow the numeric order of their enumerations, and the remainder below keeps
    // the index in range.
    static constexpr std::string_view bins[] = {"before", "after", "repeat"};
    static constexpr std::string_view subs[] = {"--", "-+", "+-"};
    xml_start_tag(out, "m:mathPr");
    xml_empty_tag(out, "m:brkBin", {{"m:val", bins[static_cast<std::size_t>(math.brkBin) % 3]}});
    xml_empty_tag(out, "m:brkBinSub", {{"m:val", subs[static_cast<std::size_t>(math.brkBinSub) % 3]}});
    // The schema allows wrapRight or wrapIndent but not both, so a set wrapRight drops the indent.
    if (math.wrapRight) {
        xml_empty_tag(out, "m:wrapRight");
    } else {
        // Twips; a value that is not a number stands for the one-inch default.
        const double points = std::isfinite(math.wrapIndent) ? std::clamp<double>(math.wrapIndent, 0, doc::kMaxLength) : 72;
        // The default of 72 points gives 1440 here. Infinities take that default as well, while a
        // finite negative indent becomes 0.
        xml_empty_tag(out, "m:wrapIndent", {{"m:val", std::to_string(std::lround(doc::points_to_twips(points)))}});
    }
    xml_end_tag(out, "m:mathPr");
}

std::string write_settings_part(const doc::Document& document, RelationshipRegistry& rels, bool footnotes_collected,
                                bool endnotes_collected)
{
    // Generating comes first in either case: it records the template relationship in rels, and the
    // merge needs the finished text that refers to its id.
    std::string generated = generated_settings_part(document, rels, footnotes_collected, endnotes_collected);
    // The settings part that was read carries what the model does not; the generated elements are
    // merged into it, and when that cannot be done safely the generated part stands alone.
    if (const base::Bytes* stored = document.passthrough->get(std::string(kSettingsOrigKey)); stored && *stored)
        if (auto merged = merge_settings(bytes_text(*stored), generated))
            return std::move(*merged);
    return generated;
}

std::string write_theme_part(const doc::Document& document)
{
    const doc::Settings& s = *document.settings;
    const std::string name = s.themeName.empty() ? std::string("Norvel Calvera") : s.themeName;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "a:theme", {{"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"}, {"name", name}});
    out += "<a:themeElements>";
    xml_start_tag(out, "a:clrScheme", {{"name", name}});
    for (std::size_t i = 0; i < std::size(kColorSlots); ++i) {
        // Missing colours are filled slot by slot: with four theme colours, dk1 to lt2 come from
        // the document and accent1 onward from the defaults.
        const doc::Rgb color = i < s.themeColors.size() ? s.themeColors[i] : doc::kDefaultThemeColors[i];
        const std::string element = "a:" + std::string(kColorSlots[i]);
        xml_start_tag(out, element);
        xml_empty_tag(out, "a:srgbClr", {{"val", hex_color(color)}});
        xml_end_tag(out, element);
    }
    out += "</a:clrScheme>";
    // The kept scheme is pasted in as text with its a: prefix, which resolves through the
    // namespace declared on the root above. It keeps its own name attribute, while a generated
    // scheme takes the theme's name.
    if (auto kept = kept_font_scheme(document)) {
        out += *kept;
    } else {
        xml_start_tag(out, "a:fontScheme", {{"name", name}});
        out += "<a:majorFont>";
        xml_empty_tag(out, "a:latin", {{"typeface", s.majorFont}});
        out += "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont>";
        xml_empty_tag(out, "a:latin", {{"typeface", s.minorFont}});
        out += "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>";
    }
    xml_start_tag(out, "a:fmtScheme", {{"name", name}});
    // phClr is a placeholder that stands for the colour of the shape using the style.
    constexpr std::string_view solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    out += "<a:fillStyleLst>";
    // The schema asks for at least three entries in each of the four style lists, which is why a
    // plain fill is repeated here and in the background list.
    for (int i = 0; i < 3; ++i)
        out += solid;
    out += "</a:fillStyleLst><a:lnStyleLst>";
    // Line widths are in EMU, 12700 to the point, so these are half a point, one point and one and
    // a half.
    for (const char* width : {"6350", "12700", "19050"}) {
        out += "\t<a:ln w=\"";
        out += width;
        out += "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
               "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
    }
    out += "</a:lnStyleLst><a:effectStyleLst>";
    for (int i = 0; i < 3; ++i)
        out += "<a:effectStyle><a:effectLst/></a:effectStyle>";
    out += "</a:effectStyleLst><a:bgFillStyleLst>";
    for (int i = 0; i < 3; ++i)
        out += solid;
    out += "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
    return out;
}

namespace write_docx_detail {

void add_settings_parts(const doc::Document& document, RelationshipRegistry& main_rels, DocxParts& parts,
                        Overrides& overrides)
{
    // The settings part has its own registry, because relationship ids are local to the part that
    // uses them.
    RelationshipRegistry settings_rels;
    // This call fills settings_rels, so it has to run before the registry is moved into the
    // package below. With both flags false, the separator ids appear only if the model holds
    // separators.
    std::string settings = write_settings_part(document, settings_rels, false, false);
    (void)add_relationship(main_rels,
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings",
                           "settings.xml");
    // The part name is given from the package root, while the relationship target above is
    // relative to the folder of the main part; the two have to name the same place.
    add_package_part(parts, overrides, "word/settings.xml", to_bytes(settings), word_type("settings+xml"),
                     std::move(settings_rels));
    (void)add_relationship(main_rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
                           "theme/theme1.xml");
    // The theme is written without relationships of its own, hence the empty registry.
    add_package_part(parts, overrides, "word/theme/theme1.xml", to_bytes(write_theme_part(document)),
                     "application/vnd.openxmlformats-officedocument.theme+xml", {});
}

}

}
