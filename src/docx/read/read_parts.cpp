/*
 * Builds the document's style sheet from the root of the styles part and stores it in
 * ctx.doc.styles. The alias for the default paragraph style is settled first, then the document
 * defaults and each style element are read. List references that give only a level are resolved
 * after that, since a style may be based on one that comes later in the file. The sheet is moved
 * into the document as the last step.
 */
#include "docx/read/read_parts.h"
#include "docx/read/read_parts_internal.h"

#include "doc/props/wordml_names.h"
#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_props.h"
#include "docx/read/read_context.h"
#include "docx/read/read_values.h"
#include "docx/warnings.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace calvera::docx {

namespace {

using read_parts_detail::clamp_u32;
using read_parts_detail::read_table_style_parts;

constexpr std::size_t kMaxStyles = 10'000;
constexpr std::size_t kMaxLatentStylesBytes = 1'048'576;
constexpr float kDefaultFontSize = 10;
// Stands in a numbering's num when the reference gives a level but no list. The end of
// read_styles_part replaces it or drops the numbering.
constexpr std::uint32_t kLevelOnlyNum = 4294967295u;

// The names Word writes in lower case for its built-in styles, shown as the user knows them.
std::string display_style_name(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kNames = {{
        {"caption", "Caption"}, {"header", "Header"}, {"footer", "Footer"}, {"footnote text", "Footnote Text"},
        {"footnote reference", "Footnote Reference"}, {"endnote text", "Endnote Text"},
        {"endnote reference", "Endnote Reference"}, {"annotation text", "Annotation Text"},
        {"annotation reference", "Annotation Reference"}, {"annotation subject", "Annotation Subject"},
        {"table of figures", "Table of Figures"}, {"normal indent", "Normal Indent"}, {"line number", "Line Number"},
        {"page number", "Page Number"}, {"index heading", "Index Heading"}, {"envelope address", "Envelope Address"},
        {"envelope return", "Envelope Return"}, {"toa heading", "TOA Heading"},
        {"table of authorities", "Table of Authorities"},
    }};
    // The match is exact and case-sensitive, so a name already capitalised falls through and is
    // returned unchanged.
    for (const auto& [file, display] : kNames)
        if (file == name)
            return std::string(display);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kFamilies = {{
        {"heading ", "Heading "}, {"toc ", "TOC "}, {"index ", "Index "}}};
    // Exactly one digit may follow the prefix: "heading 1" becomes "Heading 1", while "heading 10"
    // keeps its spelling.
    for (const auto& [prefix, display] : kFamilies)
        if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '0' && name.back() <= '9')
            return std::string(display) + name.back();
    return std::string(name);
}

std::string_view conventional_default_id(doc::StyleKind kind)
{
    switch (kind) {
    case doc::StyleKind::Character:
        return "DefaultParagraphFont";
    case doc::StyleKind::Table:
        return "TableNormal";
    case doc::StyleKind::Numbering:
        return "NoList";
    case doc::StyleKind::Paragraph:
        break;
    }
    return "Normal";
}

// A type that is not recognised is read as a paragraph style, as is a missing one through the
// caller's value_or.
doc::StyleKind style_kind(std::string_view type)
{
    if (type == "character")
        return doc::StyleKind::Character;
    if (type == "table")
        return doc::StyleKind::Table;
    if (type == "numbering")
        return doc::StyleKind::Numbering;
    return doc::StyleKind::Paragraph;
}

}

void read_styles_part(ReaderContext& ctx, const XmlNode& root)
{
    // The file's default paragraph style and "Normal" name the same style from here on.
    bool has_normal = false;
    for (const XmlChild& c : root.children)
        if (const XmlNode* el = c.element(); el && el->name == w::kStyle && el->attr(w::kStyleId) == std::optional<std::string_view>("Normal"))
            has_normal = true;
    // A file with its own "Normal" gets no alias, as two styles would then claim that id.
    if (!has_normal)
        for (const XmlChild& c : root.children) {
            const XmlNode* el = c.element();
            if (!el || el->name != w::kStyle || el->attr(w::kType) != std::optional<std::string_view>("paragraph"))
                continue;
            auto def = el->attr(w::kDefault);
            if (def != std::optional<std::string_view>("1") && def != std::optional<std::string_view>("true"))
                continue;
            if (auto id = el->attr(w::kStyleId))
                ctx.styleIds.insert_or_assign(std::string(*id), "Normal");
            // The search ends at the first default paragraph style even when it has no id, in
            // which case no alias is made.
            break;
        }

    doc::StyleSheet sheet = doc::empty_style_sheet();
    sheet.defaultParaPresent = false;
    if (const XmlNode* defaults = root.child(w::kDocDefaults)) {
        if (const XmlNode* r = defaults->child(w::kRPrDefault))
            if (const XmlNode* rpr = r->child(w::kRPr))
                sheet.defaultChr = read_props(ctx, *rpr);
        if (const XmlNode* p = defaults->child(w::kPPrDefault)) {
            // Set by the pPrDefault element alone, so an empty one still counts as present.
            sheet.defaultParaPresent = true;
            if (const XmlNode* ppr = p->child(w::kPPr))
                sheet.defaultPara = read_para_props(ctx, *ppr).props;
        }
    }
    // Applies both when the file has no document defaults and when its run defaults leave out the
    // size.
    if (!sheet.defaultChr.size)
        sheet.defaultChr.size = kDefaultFontSize;
    if (const XmlNode* latent = root.child(w::kLatentStyles)) {
        std::string xml;
        write_xml_tree(*latent, xml);
        // The size is tested first, so text over the limit is dropped without being charged to the
        // budget.
        if (xml.size() <= kMaxLatentStylesBytes && charge_built(0, xml.size()))
            sheet.latentStyles = xml;
    }
    std::size_t count = 0;
    std::set<std::string, std::less<>> ids_seen;  // the first style with an id wins
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el || el->name != w::kStyle)
            continue;
        // Elements skipped below for a missing or repeated id count too. The 10,000th is still
        // read; the next one ends the loop and sets stylesCut.
        if (++count > kMaxStyles) {
            docx::warn(kReadLogTarget, "docx: more than 10000 styles; the rest are dropped");
            ctx.stylesCut = true;
            break;
        }
        auto id = el->attr(w::kStyleId);
        if (!id || id->empty())
            continue;
        doc::Style style;
        style.id = lookup_style_id(ctx, *id);
        // Compared after the lookup, so two file ids that lead to the same model id also count as
        // duplicates.
        if (!ids_seen.insert(style.id).second)
            continue;
        style.kind = style_kind(el->attr(w::kType).value_or("paragraph"));
        if (const XmlNode* name = el->child(w::kName); name && name->attr(w::kVal))
            style.name = display_style_name(*name->attr(w::kVal));
        else
            style.name = style.id;
        // References go through the same lookup as style.id, so they still match a style whose id
        // was changed. A missing or empty value gives no reference.
        auto reference = [&](std::string_view child) -> doc::OptStr {
            auto v = el->child_val(child);
            if (!v || v->empty())
                return {};
            return doc::OptStr(lookup_style_id(ctx, *v));
        };
        style.basedOn = reference(w::kBasedOn);
        // A style based on itself is treated as having no base. Longer loops stay in the sheet and
        // are caught in the walk below.
        if (style.basedOn == style.id)
            style.basedOn.reset();
        style.next = reference(w::kNext);
        style.linked = reference(w::kLink);
        if (const XmlNode* p = el->child(w::kUiPriority))
            if (auto v = int_attr(*p, w::kVal))
                style.priority = clamp_u32(*v);
        style.quick = child_on_off(*el, w::kQFormat).value_or(false);
        style.hidden = child_on_off(*el, w::kSemiHidden).value_or(false) || child_on_off(*el, w::kHidden).value_or(false);
        auto custom = el->attr(w::kCustomStyle);
        // Without the customStyle attribute a style counts as built in.
        style.builtin = !(custom == std::optional<std::string_view>("1") || custom == std::optional<std::string_view>("true"));
        style.locked = child_on_off(*el, w::kLocked).value_or(false);
        auto def = el->attr(w::kDefault);
        // The flag marks a default whose id differs from the usual one for its kind: a table style
        // "TableNormal" marked as default leaves it false.
        style.isDefault = (def == std::optional<std::string_view>("1") || def == std::optional<std::string_view>("true")) &&
                          style.id != conventional_default_id(style.kind);
        if (const XmlNode* ppr = el->child(w::kPPr))
            style.para = read_para_props(ctx, *ppr).props;
        if (const XmlNode* rpr = el->child(w::kRPr))
            style.chr = read_props(ctx, *rpr);
        if (style.kind == doc::StyleKind::Table)
            if (auto parts = read_table_style_parts(ctx, *el, style))
                style.table = std::move(*parts);
        // Styles count as paragraphs do: a sheet of short elements builds records far larger than them.
        if (!charge_built(1, style.id.size() + style.name.size()))
            break;
        // A refused charge leaves the loop before this point, so the styles already added are kept
        // and the current one is dropped.
        sheet.styles.push_back(std::move(style));
    }

    // A level-only list reference takes its list from the nearest ancestor that names one, within
    // the chain the model walks: at most kMaxStyleChain styles, ending at a missing id or a repeat.
    // The ancestors are found through an index, as a sheet of many styles would otherwise cost a
    // walk over the whole sheet for every step of every chain.
    std::unordered_map<std::string_view, doc::Style*> by_id;
    // The index holds pointers into sheet.styles and views of its ids, so the list must not grow
    // or be reordered until the walks are done.
    for (auto& style : sheet.styles)
        by_id.try_emplace(style.id, &style);
    auto find_style = [&](const doc::OptStr& id) -> const doc::Style* {
        if (!id)
            return nullptr;
        auto it = by_id.find(id.view());
        return it == by_id.end() ? nullptr : it->second;
    };
    // For example, if C and its base B give only a level and B's base A names list 5, C takes 5
    // and keeps its own level. An ancestor earlier in the sheet is already resolved, so the number
    // found there may itself be inherited.
    for (auto& style : sheet.styles) {
        auto& numbering = style.para.numbering;
        if (!numbering || numbering->num != kLevelOnlyNum)
            continue;
        std::optional<std::uint32_t> num;
        // Serves as both the loop check and the length limit of the walk.
        std::array<const doc::Style*, doc::kMaxStyleChain> seen{};
        std::size_t count = 0;
        for (const doc::Style* s = find_style(style.basedOn); s && !num && count < seen.size(); s = find_style(s->basedOn)) {
            // Ends a loop such as A to B to A. The starting style is not in seen at first, so it
            // may be visited once, which does no harm as its own num is still level-only.
            if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(count), s) != seen.begin() + static_cast<std::ptrdiff_t>(count))
                break;
            seen[count++] = s;
            if (const auto& n = s->para.numbering; n && n->num != kLevelOnlyNum)
                num = n->num;
        }
        // With no list found in the chain, the whole numbering goes, level included, so the marker
        // value does not stay behind as a list number.
        if (num)
            numbering->num = *num;
        else
            numbering.reset();
    }
    // The document defaults have no base style to take a list from, so a level-only reference here
    // is simply dropped.
    if (sheet.defaultPara.numbering && sheet.defaultPara.numbering->num == kLevelOnlyNum)
        sheet.defaultPara.numbering.reset();
    // A file that marks no style for the gallery would leave it empty; the built-in marks stand in.
    if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const doc::Style& s) { return s.quick; }))
        doc::add_missing_quick_styles(sheet.styles);
    ctx.doc.styles = base::Cow<doc::StyleSheet>(std::move(sheet));
}

}
