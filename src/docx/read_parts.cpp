/*
 * Builds the style sheet, the list definitions, the notes and the comments of a document from
 * their XML parts and stores them in ctx.doc. Styles must be read before numbering, because
 * numbering definitions can borrow their levels through a style of the finished sheet. Notes and
 * comments read their content as stories, register it as document parts and record in ctx which
 * file id became which part or comment. Fixed caps and the budget behind charge_built bound the
 * work: when one runs out, reading stops or skips and what was already built is kept.
 */
#include "docx/read_parts.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/props/prop_values.h"
#include "doc/props/overlay.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"
#include "docx/read_blocks.h"
#include "docx/read_budget.h"
#include "docx/read_props.h"
#include "docx/read_table.h"
#include "docx/read_values.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace calvera::docx {

namespace {

constexpr std::size_t kMaxStyles = 10'000;
constexpr std::size_t kMaxLists = 10'000;
constexpr std::size_t kMaxLevelTextChars = 64;
// Notes test size() > kMaxParts and comments size() >= kMaxParts + 1, which is the same limit:
// nothing is added once there are 50,000 parts.
constexpr std::size_t kMaxParts = 49'999;
constexpr std::size_t kMaxLatentStylesBytes = 1'048'576;
// Stands in when the document defaults give no font size.
constexpr float kDefaultFontSize = 10;
// Marks a list reference that gives a level but no list. read_styles_part replaces or removes it
// in the styles and in the default paragraph properties, so that it is not taken for a real list
// number.
constexpr std::uint32_t kLevelOnlyNum = 4294967295u;

std::uint64_t level_text_bytes(const std::vector<doc::Level>& levels)
{
    std::uint64_t bytes = 0;
    for (const doc::Level& level : levels)
        bytes += level.text.size();
    return bytes;
}

// The names Word writes in lower case for its built-in styles, shown as the user knows them.
std::string display_style_name(std::string_view name)
{
    // Names match exactly, case included; one found in neither table is returned unchanged.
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
    for (const auto& [file, display] : kNames)
        if (file == name)
            return std::string(display);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kFamilies = {{
        {"heading ", "Heading "}, {"toc ", "TOC "}, {"index ", "Index "}}};
    // Exactly one digit may follow the prefix: "heading 1" becomes "Heading 1", while "heading 10"
    // is one character too long and stays as it is.
    for (const auto& [prefix, display] : kFamilies)
        if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '0' && name.back() <= '9')
            return std::string(display) + name.back();
    return std::string(name);
}

// The id a default style of each kind normally has. read_styles_part compares against it, so that
// only a default with another id is marked.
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

doc::StyleKind style_kind(std::string_view type)
{
    if (type == "character")
        return doc::StyleKind::Character;
    if (type == "table")
        return doc::StyleKind::Table;
    if (type == "numbering")
        return doc::StyleKind::Numbering;
    // An unknown type is read as a paragraph style, the same as a missing type attribute.
    return doc::StyleKind::Paragraph;
}

doc::LevelSuffix level_suffix(std::string_view v)
{
    if (v == "space")
        return doc::LevelSuffix::Space;
    if (v == "nothing")
        return doc::LevelSuffix::Nothing;
    // Covers "tab" itself and any value not recognised.
    return doc::LevelSuffix::Tab;
}

// Definition and template ids: exactly eight hexadecimal digits, kept in upper case.
doc::OptStr hex_id(std::string_view v)
{
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    if (v.size() != 8 || !std::all_of(v.begin(), v.end(), hex))
        return {};
    std::string out(v);
    for (char& c : out)
        c = base::ascii_upper(c);
    return doc::OptStr(out);
}

// Clamping comes before the cast because the cast alone would wrap: -5 becomes 0 and 5000000000
// becomes 4294967295.
std::uint32_t clamp_u32(std::int64_t v) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 4294967295)); }

// What a level is where the file says nothing: unlike a level made in the editor, it has no label
// text and no indent of its own.
doc::Level file_default_level()
{
    doc::Level level;
    level.text.clear();
    level.indent = 0;
    level.hanging = 0;
    return level;
}

// Starts from the file defaults, so a child that is absent leaves its default in place. An
// override read through here is therefore a complete level, not a set of changes to the
// definition's level.
doc::Level read_level(ReaderContext& ctx, const XmlNode& lvl)
{
    doc::Level level = file_default_level();
    if (const XmlNode* el = lvl.child("w:start"))
        if (auto v = int_attr(*el, "w:val"))
            level.start = clamp_u32(*v);
    if (auto v = lvl.child_val("w:numFmt"))
        level.format = doc::numformat_from_name(*v);
    if (const XmlNode* el = lvl.child("w:lvlText"))
        level.text = std::string(base::utf8::take_chars(el->attr("w:val").value_or(""), kMaxLevelTextChars));
    if (auto v = lvl.child_val("w:lvlJc"))
        level.align = parse_jc(*v);
    if (auto v = lvl.child_val("w:suff"))
        level.suffix = level_suffix(*v);
    // Zero turns restarting off, and 1 to 9 also name the level to restart after. Any other
    // number, such as 12, turns restarting on with no level named; the range test also keeps the
    // narrowing to eight bits exact.
    if (const XmlNode* el = lvl.child("w:lvlRestart"))
        if (auto v = int_attr(*el, "w:val")) {
            level.restart = *v != 0;
            level.restartAfter = *v >= 1 && *v <= 9 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*v))
                                                    : std::nullopt;
        }
    if (const XmlNode* el = lvl.child("w:isLgl"))
        level.legal = attr_on_off(*el);
    if (auto v = lvl.child_val("w:pStyle"); v && !v->empty())
        level.style = lookup_style_id(ctx, *v);
    if (const XmlNode* ppr = lvl.child("w:pPr")) {
        if (const XmlNode* ind = ppr->child("w:ind")) {
            // w:left wins over w:start, which is read only when w:left gives no length.
            if (auto v = len_attr(*ind, "w:left", doc::kTwipsPerPoint))
                level.indent = *v;
            else if (auto start = len_attr(*ind, "w:start", doc::kTwipsPerPoint))
                level.indent = *start;
            // A first-line indent is stored as a negative hanging one: w:firstLine="360", in
            // twentieths of a point, gives -18. It counts only when w:hanging gives no length.
            if (auto v = len_attr(*ind, "w:hanging", doc::kTwipsPerPoint))
                level.hanging = *v;
            else if (auto first = len_attr(*ind, "w:firstLine", doc::kTwipsPerPoint))
                level.hanging = -*first;
        }
        // Only the stop marked as the number's own tab places the text after the label.
        if (const XmlNode* tabs = ppr->child("w:tabs"))
            for (const XmlChild& tc : tabs->children)
                if (const XmlNode* tab = tc.element(); tab && tab->name == "w:tab" && tab->attr("w:val") == "num") {
                    if (auto pos = len_attr(*tab, "w:pos", doc::kTwipsPerPoint))
                        level.tab = std::clamp(*pos, -doc::kMaxLength, doc::kMaxLength);
                    // The first number tab ends the search even if its position could not be read.
                    break;
                }
    }
    if (const XmlNode* rpr = lvl.child("w:rPr"))
        level.chr = read_props(ctx, *rpr);
    return level;
}

constexpr std::size_t kMaxTableStyleRegions = 64;
constexpr std::int64_t kMaxBandSize = 1000;

// The table-wide formatting of a table style and its conditional regions. The whole-table region's
// text formatting belongs to the style itself and is merged into it.
std::optional<doc::TableStyleParts> read_table_style_parts(ReaderContext& ctx, const XmlNode& el, doc::Style& style)
{
    doc::TableStyleParts parts;
    if (const XmlNode* tbl_pr = el.child("w:tblPr")) {
        doc::TableProps table = read_table_props(ctx, *tbl_pr);
        if (table.borders)
            parts.borders = *table.borders;
        parts.fill = table.shading;
        parts.cellMargins = table.cellMargins;
        // A band size of zero or less is ignored and leaves the default; a large one is cut to
        // kMaxBandSize before it is narrowed.
        if (const XmlNode* band = tbl_pr->child("w:tblStyleRowBandSize"))
            if (auto v = int_attr(*band, "w:val"); v && *v > 0)
                parts.bandSize = static_cast<std::uint32_t>(std::min(*v, kMaxBandSize));
    }
    std::size_t visited = 0;
    for (const XmlChild& c : el.children) {
        const XmlNode* pr = c.element();
        if (!pr || pr->name != "w:tblStylePr")
            continue;
        // Counts each region element met, including those whose type is unknown, so that unusable
        // ones cannot prolong the loop.
        if (++visited > kMaxTableStyleRegions)
            break;
        auto region = doc::parse_table_region(pr->attr("w:type").value_or(""));
        if (!region)
            continue;
        doc::PartFormat format;
        if (const XmlNode* rpr = pr->child("w:rPr"))
            format.chr = read_props(ctx, *rpr);
        if (const XmlNode* tc_pr = pr->child("w:tcPr")) {
            doc::CellProps cell = read_cell_props(ctx, *tc_pr);
            format.fill = cell.shading;
            if (cell.borders)
                format.borders = *cell.borders;
            format.vAlign = cell.valign;
        }
        // Kept outside the block because the whole-table case below needs all the paragraph
        // properties; the other regions keep only the alignment.
        doc::ParaProps para;
        if (const XmlNode* ppr = pr->child("w:pPr")) {
            para = read_para_props(ctx, *ppr).props;
            format.align = para.align;
        }
        if (*region != doc::TableRegion::WholeTable) {
            doc::set_table_style_region(parts, *region, std::move(format));
            continue;
        }
        // The style already holds its own paragraph and text properties here, and the region's are
        // laid over them.
        doc::overlay_para_props(style.para, para);
        doc::overlay_char_props(style.chr, format.chr);
        // A fill or table borders given by the region replace those read from the table properties
        // above; the borders are replaced as a set, not merged side by side.
        if (format.fill)
            parts.fill = format.fill;
        if (const XmlNode* tbl_pr = pr->child("w:tblPr"))
            if (const XmlNode* borders = tbl_pr->child("w:tblBorders"))
                parts.borders = read_borders(*borders);
        // Alignment also stays as a whole-table region that carries nothing else, since the
        // region's text formatting has already gone into the style.
        if (format.align) {
            doc::PartFormat align_only;
            align_only.align = format.align;
            parts.regions.insert_or_assign(doc::TableRegion::WholeTable, std::move(align_only));
        }
    }
    // Parts equal to the default mean that nothing was set, and the style then gets no table
    // record.
    if (parts == doc::TableStyleParts{})
        return std::nullopt;
    return parts;
}

// Accepts digits with one optional leading plus sign, and no blanks: "+7" gives 7, while "+", "7 "
// and "4294967296" give nothing.
std::optional<std::uint32_t> parse_u32(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps the value below 2^32 before the next multiplication, so
        // the 64-bit sum cannot overflow however long the text is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The limit of eight characters includes a leading plus sign. "7FFFFFFE" is the largest id
// accepted; "7FFFFFFF" and "00000000" fall outside the range.
bool valid_durable_id(std::string_view v)
{
    if (v.empty() || v.size() > 8)
        return false;
    std::string_view digits = v.front() == '+' ? v.substr(1) : v;
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = base::ascii_hex_value(c);
        if (d < 0)
            return false;
        value = value * 16 + d;
    }
    return value >= 1 && value <= 2147483646;
}

// Checks the length and the characters only, not that they form a date; an empty string passes.
bool valid_utc_date(std::string_view v)
{
    if (v.size() > 40)
        return false;
    for (char c : v)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' ||
              c == '.' || c == '+'))
            return false;
    return true;
}

}

void read_styles_part(ReaderContext& ctx, const XmlNode& root)
{
    // The file's default paragraph style and "Normal" name the same style from here on.
    bool has_normal = false;
    for (const XmlChild& c : root.children)
        if (const XmlNode* el = c.element(); el && el->name == "w:style" && el->attr("w:styleId") == std::optional<std::string_view>("Normal"))
            has_normal = true;
    // With a style already called "Normal", mapping another id onto that name would make two
    // styles share it, so nothing is mapped.
    if (!has_normal)
        for (const XmlChild& c : root.children) {
            const XmlNode* el = c.element();
            if (!el || el->name != "w:style" || el->attr("w:type") != std::optional<std::string_view>("paragraph"))
                continue;
            auto def = el->attr("w:default");
            if (def != std::optional<std::string_view>("1") && def != std::optional<std::string_view>("true"))
                continue;
            // This has to come before the properties and styles below are read, as their ids are
            // resolved with the same context.
            if (auto id = el->attr("w:styleId"))
                ctx.styleIds.insert_or_assign(std::string(*id), "Normal");
            // The first default paragraph style settles the matter, even when it has no id to map.
            break;
        }

    doc::StyleSheet sheet = doc::empty_style_sheet();
    sheet.defaultParaPresent = false;
    if (const XmlNode* defaults = root.child("w:docDefaults")) {
        if (const XmlNode* r = defaults->child("w:rPrDefault"))
            if (const XmlNode* rpr = r->child("w:rPr"))
                sheet.defaultChr = read_props(ctx, *rpr);
        if (const XmlNode* p = defaults->child("w:pPrDefault")) {
            // Set even when the element is empty, so that empty paragraph defaults can be told
            // from absent ones.
            sheet.defaultParaPresent = true;
            if (const XmlNode* ppr = p->child("w:pPr"))
                sheet.defaultPara = read_para_props(ctx, *ppr).props;
        }
    }
    if (!sheet.defaultChr.size)
        sheet.defaultChr.size = kDefaultFontSize;
    if (const XmlNode* latent = root.child("w:latentStyles")) {
        std::string xml;
        write_xml_tree(*latent, xml);
        // The latent styles are kept whole or not at all. The size is tested first, so an
        // oversized block is not charged to the budget.
        if (xml.size() <= kMaxLatentStylesBytes && charge_built(0, xml.size()))
            sheet.latentStyles = xml;
    }
    std::size_t count = 0;
    std::set<std::string, std::less<>> ids_seen;  // the first style with an id wins
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el || el->name != "w:style")
            continue;
        // Counts each style element, including those skipped below for a missing or repeated id.
        if (++count > kMaxStyles)
            break;
        auto id = el->attr("w:styleId");
        if (!id || id->empty())
            continue;
        doc::Style style;
        style.id = lookup_style_id(ctx, *id);
        // Compares ids after the lookup, so two file ids that resolve to the same style count as
        // duplicates.
        if (!ids_seen.insert(style.id).second)
            continue;
        style.kind = style_kind(el->attr("w:type").value_or("paragraph"));
        if (const XmlNode* name = el->child("w:name"); name && name->attr("w:val"))
            style.name = display_style_name(*name->attr("w:val"));
        else
            style.name = style.id;
        // An empty value counts as no reference. Ids go through the same lookup as the style's
        // own, so that a reference to a renamed style still finds it.
        auto reference = [&](std::string_view child) -> doc::OptStr {
            auto v = el->child_val(child);
            if (!v || v->empty())
                return {};
            return doc::OptStr(lookup_style_id(ctx, *v));
        };
        style.basedOn = reference("w:basedOn");
        // A style based on itself becomes one without a base; longer loops are left to the chain
        // walk below.
        if (style.basedOn == style.id)
            style.basedOn.reset();
        style.next = reference("w:next");
        style.linked = reference("w:link");
        if (const XmlNode* p = el->child("w:uiPriority"))
            if (auto v = int_attr(*p, "w:val"))
                style.priority = clamp_u32(*v);
        style.quick = child_on_off(*el, "w:qFormat").value_or(false);
        style.hidden = child_on_off(*el, "w:semiHidden").value_or(false) || child_on_off(*el, "w:hidden").value_or(false);
        auto custom = el->attr("w:customStyle");
        // A style counts as built in unless it is explicitly marked custom, so a missing attribute
        // means built in.
        style.builtin = !(custom == std::optional<std::string_view>("1") || custom == std::optional<std::string_view>("true"));
        style.locked = child_on_off(*el, "w:locked").value_or(false);
        auto def = el->attr("w:default");
        // A default with the usual id needs no mark: "TableNormal" as the default table style
        // gives false, while a default table style with any other id gives true.
        style.isDefault = (def == std::optional<std::string_view>("1") || def == std::optional<std::string_view>("true")) &&
                          style.id != conventional_default_id(style.kind);
        if (const XmlNode* ppr = el->child("w:pPr"))
            style.para = read_para_props(ctx, *ppr).props;
        if (const XmlNode* rpr = el->child("w:rPr"))
            style.chr = read_props(ctx, *rpr);
        // Must follow the two reads above: this call merges whole-table formatting into style.para
        // and style.chr, and a later assignment would wipe it out.
        if (style.kind == doc::StyleKind::Table)
            if (auto parts = read_table_style_parts(ctx, *el, style))
                style.table = std::move(*parts);
        // Styles count as paragraphs do: a sheet of short elements builds records far larger than them.
        if (!charge_built(1, style.id.size() + style.name.size()))
            break;
        sheet.styles.push_back(std::move(style));
    }

    // A level-only list reference takes its list from the nearest ancestor that names one, within
    // the chain the model walks: at most kMaxStyleChain styles, ending at a missing id or a repeat.
    // The ancestors are found through an index, as a sheet of many styles would otherwise cost a
    // walk over the whole sheet for every step of every chain.
    std::unordered_map<std::string_view, doc::Style*> by_id;
    // The index holds views of the ids and pointers into sheet.styles, so the vector must not grow
    // or be reordered until the chains are resolved. Adding the missing quick styles therefore
    // comes after them.
    for (auto& style : sheet.styles)
        by_id.try_emplace(style.id, &style);
    auto find_style = [&](const doc::OptStr& id) -> const doc::Style* {
        if (!id)
            return nullptr;
        auto it = by_id.find(id.view());
        return it == by_id.end() ? nullptr : it->second;
    };
    // Only the list number is filled in; the level stays the style's own. If C is based on B and B
    // on A, C and B give only a level and A names list 5, then C passes B, finds 5 at A and takes
    // it.
    for (auto& style : sheet.styles) {
        auto& numbering = style.para.numbering;
        if (!numbering || numbering->num != kLevelOnlyNum)
            continue;
        std::optional<std::uint32_t> num;
        std::array<const doc::Style*, doc::kMaxStyleChain> seen{};
        std::size_t count = 0;
        for (const doc::Style* s = find_style(style.basedOn); s && !num && count < seen.size(); s = find_style(s->basedOn)) {
            // Meeting a style twice means that the chain loops; the walk then ends with no list
            // found.
            if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(count), s) != seen.begin() + static_cast<std::ptrdiff_t>(count))
                break;
            seen[count++] = s;
            if (const auto& n = s->para.numbering; n && n->num != kLevelOnlyNum)
                num = n->num;
        }
        if (num)
            numbering->num = *num;
        else
            numbering.reset();
    }
    // The defaults have no ancestor to take a list from, so a level-only reference is simply
    // removed.
    if (sheet.defaultPara.numbering && sheet.defaultPara.numbering->num == kLevelOnlyNum)
        sheet.defaultPara.numbering.reset();
    // A file that marks no style for the gallery would leave it empty; the built-in marks stand in.
    if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const doc::Style& s) { return s.quick; }))
        doc::add_missing_quick_styles(sheet.styles);
    // From here read_numbering_part can find the styles that its links name.
    ctx.doc.styles = base::Cow<doc::StyleSheet>(std::move(sheet));
}

void read_numbering_part(ReaderContext& ctx, const XmlNode& root)
{
    doc::Numbering numbering;
    // Links are only collected while reading, because the list a link leads to may come later in
    // the part.
    std::vector<std::pair<std::uint32_t, std::string>> style_links;  // (abstract id, numbering style)
    std::size_t abstracts_seen = 0;
    std::size_t nums_seen = 0;
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        if (el->name == "w:abstractNum") {
            // The cap counts every definition met, usable or not, so skipped ones cannot stretch it.
            if (abstracts_seen++ >= kMaxLists)
                continue;
            auto id = int_attr(*el, "w:abstractNumId");
            if (!id)
                continue;
            doc::AbstractNum abs;
            abs.id = clamp_u32(*id);
            if (auto v = el->child_val("w:name"))
                abs.name = *v;
            // All levels exist from the start, so a definition that writes only some has defaults
            // for the rest, and the index below stays within the vector.
            abs.levels.assign(doc::kListLevels, file_default_level());
            if (auto v = el->child_val("w:nsid"))
                abs.nsid = hex_id(*v);
            if (auto v = el->child_val("w:tmpl"))
                abs.tmpl = hex_id(*v);
            // "multilevel" is what the writer puts for a definition with more than one level anyway.
            if (auto v = el->child_val("w:multiLevelType"); v && (*v == "singleLevel" || *v == "hybridMultilevel"))
                abs.multi_level_type = *v;
            if (auto v = el->child_val("w:numStyleLink"))
                style_links.emplace_back(abs.id, std::string(*v));
            for (const XmlChild& lc : el->children) {
                const XmlNode* lvl = lc.element();
                if (!lvl || lvl->name != "w:lvl")
                    continue;
                // A level without a readable number is level 0; numbers past the last level are ignored.
                auto ilvl = std::max<std::int64_t>(int_attr(*lvl, "w:ilvl").value_or(0), 0);
                if (ilvl >= static_cast<std::int64_t>(doc::kListLevels))
                    continue;
                // When a level is written twice, the later one replaces the earlier.
                abs.levels[static_cast<std::size_t>(ilvl)] = read_level(ctx, *lvl);
            }
            // Each definition holds all its levels, written or not, so one short element builds nine
            // records; they count as the paragraphs of a story do.
            if (!charge_built(1 + abs.levels.size(), abs.name.view().size() + level_text_bytes(abs.levels)))
                break;
            // Definitions sharing an id are all kept; every lookup by id takes the first.
            numbering.abstracts.push_back(std::move(abs));
        } else if (el->name == "w:num") {
            // Lists have a counter of their own, so a part full of definitions does not use up
            // their allowance.
            if (nums_seen++ >= kMaxLists)
                continue;
            auto id = int_attr(*el, "w:numId");
            const XmlNode* a = el->child("w:abstractNumId");
            auto abstract_id = a ? int_attr(*a, "w:val") : std::nullopt;
            // A list needs both its own id and that of its definition. Whether the definition
            // exists is not tested here.
            if (!id || !abstract_id)
                continue;
            doc::Num num;
            num.id = clamp_u32(*id);
            num.abstractId = clamp_u32(*abstract_id);
            std::size_t overrides_seen = 0;
            for (const XmlChild& oc : el->children) {
                const XmlNode* ov = oc.element();
                if (!ov || ov->name != "w:lvlOverride")
                    continue;
                // At most as many overrides are looked at as there are levels, whether or not they
                // repeat a level.
                if (overrides_seen++ >= doc::kListLevels)
                    break;
                // Out-of-range levels are clamped here, whereas a definition ignores those past
                // the last: w:ilvl="12" becomes level 8. The clamp also makes the cast to eight
                // bits exact.
                auto level = static_cast<std::uint8_t>(
                    std::clamp<std::int64_t>(int_attr(*ov, "w:ilvl").value_or(0), 0, doc::kListLevels - 1));
                const XmlNode* lvl = ov->child("w:lvl");
                std::optional<std::int64_t> start;
                if (const XmlNode* so = ov->child("w:startOverride"))
                    start = int_attr(*so, "w:val");
                // An explicit start override wins; failing that, the start written in the
                // replacement level counts as one, so the list restarts from it either way.
                if (!start && lvl)
                    if (const XmlNode* ls = lvl->child("w:start"))
                        start = int_attr(*ls, "w:val");
                if (start)
                    num.startOverrides.emplace_back(level, clamp_u32(*start));
                if (lvl)
                    num.levelOverrides.emplace_back(level, read_level(ctx, *lvl));
            }
            std::uint64_t override_text = 0;
            for (const auto& entry : num.levelOverrides)
                override_text += entry.second.text.size();
            if (!charge_built(1 + num.levelOverrides.size(), override_text))
                break;
            numbering.nums.push_back(std::move(num));
        }
    }
    // A definition that links to a numbering style takes its levels from the list that style uses.
    auto abstract_by_id = [&](std::uint32_t id) -> doc::AbstractNum* {
        for (auto& a : numbering.abstracts)
            if (a.id == id)
                return &a;
        return nullptr;
    };
    // Example: definition 3 links to a style whose numbering names list 7, and list 7 uses
    // definition 1, so the levels of 1 are copied into 3. Links are handled in file order and
    // followed one step, so a source gives whatever levels it has at that moment.
    for (const auto& [abstract_id, link] : style_links) {
        const doc::Style* style = doc::style_by_exact_id(*ctx.doc.styles, lookup_style_id(ctx, link));
        if (!style || !style->para.numbering)
            continue;
        auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                [&](const doc::Num& n) { return n.id == style->para.numbering->num; });
        // A list that leads back to the same definition has nothing to offer, and the definition
        // keeps its own levels.
        if (num == numbering.nums.end() || num->abstractId == abstract_id)
            continue;
        const doc::AbstractNum* source = abstract_by_id(num->abstractId);
        doc::AbstractNum* target = abstract_by_id(abstract_id);
        if (source && target)
            target->levels = source->levels;
    }
    ctx.doc.numbering = base::Cow<doc::Numbering>(std::move(numbering));
}

// Typed notes fill the document's separator slots and do not become parts; ordinary ones become
// parts that the body finds through the id map in ctx. The same loop serves footnotes and
// endnotes, with element name, kinds, map and slots chosen up front.
void read_notes_part(ReaderContext& ctx, const XmlNode& root, std::span<const Relationship> rels, bool footnotes)
{
    std::string_view element = footnotes ? "w:footnote" : "w:endnote";
    auto kind = footnotes ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
    auto part_kind = footnotes ? doc::PartKind::Footnote : doc::PartKind::Endnote;
    auto& ids = footnotes ? ctx.footnoteIds : ctx.endnoteIds;
    doc::NoteSeparators& separators = footnotes ? ctx.doc.footnoteSeparators : ctx.doc.endnoteSeparators;
    for (const XmlChild& c : root.children) {
        const XmlNode* note = c.element();
        if (!note || note->name != element)
            continue;
        auto type = note->attr("w:type");
        if (type && *type != "normal") {
            std::optional<doc::BlockList>* slot = *type == "separator"              ? &separators.separator
                                                  : *type == "continuationSeparator" ? &separators.continuationSeparator
                                                  : *type == "continuationNotice"   ? &separators.continuationNotice
                                                                                    : nullptr;
            // An unknown type has no slot, and a slot already filled keeps its first content.
            if (!slot || *slot)
                continue;
            // The flag is raised only around this one story, so the notes read after it are not
            // treated as separators.
            ctx.readingSeparator = true;
            doc::BlockList blocks = read_story_blocks(ctx, *note, rels);
            ctx.readingSeparator = false;
            // A stored separator has at least one block: an empty story gets a new paragraph.
            if (blocks.empty())
                blocks.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
            *slot = std::move(blocks);
            continue;
        }
        auto id = int_attr(*note, "w:id");
        // Without a readable id no reference could find the note, so it is skipped before a part
        // is made for it.
        if (!id)
            continue;
        if (ctx.doc.parts->size() > kMaxParts)
            break;
        // The part is added first so that the note's own reference mark can name it.
        std::uint32_t part = doc::add_part_or_zero(ctx.doc, part_kind, {});
        // Zero means that no part was added, and the notes after this one are not attempted.
        if (part == 0)
            break;
        ctx.currentNote = std::make_pair(kind, part);
        doc::BlockList blocks = read_story_blocks(ctx, *note, rels);
        // Cleared at once, so that content read later is not taken to belong to this note.
        ctx.currentNote.reset();
        if (blocks.empty())
            blocks.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
        // The part is looked up by number only now, so no pointer into the parts is held while the
        // story is being read.
        ctx.doc.parts.make_mut().get(part)->blocks = std::move(blocks);
        // When an id is repeated, references lead to the later note.
        ids[*id] = part;
    }
}

// The main loop creates the comments and indexes them by paragraph id. The extension trees, each
// of which may be absent, then add threading and resolved state, durable ids and UTC dates. The
// durable ids must be handled before the dates, which are matched through them.
void read_comments_part(ReaderContext& ctx, const XmlNode& root, std::span<const Relationship> rels,
                        const CommentExtensions& ext)
{
    doc::CommentMap comments;
    // Both maps lead to comment ids: by_para from the paragraph id of a comment's last paragraph,
    // by_durable from the upper-case durable id.
    std::map<std::string, std::uint32_t, std::less<>> by_para;
    std::map<std::string, std::uint32_t, std::less<>> by_durable;
    std::set<std::uint32_t> taken;  // ids handed out through the w:id table
    std::uint32_t next_free = 0;
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el || el->name != "w:comment")
            continue;
        if (ctx.doc.parts->size() >= kMaxParts + 1)
            break;
        std::string wid(el->attr("w:id").value_or(""));
        // Ids are compared as text and the first comment with an id wins. A missing id reads as
        // empty text, so of several comments without one only the first is kept.
        if (ctx.commentIds.contains(wid))
            continue;
        std::optional<std::uint32_t> id = parse_u32(wid);
        // A number that is unreadable or already in use is replaced by the lowest free one. With
        // "5" and then "+5", which both parse to 5, the first keeps 5 and the second gets 0; a
        // later "0" finds that taken and gets 1.
        if (!id || comments.contains(*id)) {
            // next_free only moves upwards, as comments are not removed here, so the search does
            // not start over for each comment.
            while (comments.contains(next_free) || taken.contains(next_free))
                ++next_free;
            id = next_free;
        }
        doc::Comment comment;
        comment.author = std::string(el->attr("w:author").value_or(""));
        comment.initials = std::string(el->attr("w:initials").value_or(""));
        comment.date = std::string(el->attr("w:date").value_or(""));
        if (!charge_built(1, comment.author.size() + comment.initials.size() + comment.date.size()))
            break;
        doc::BlockList blocks = read_story_blocks(ctx, *el, rels);
        comment.part = doc::add_part_or_zero(ctx.doc, doc::PartKind::Comment, std::move(blocks));
        const XmlNode* last = nullptr;
        // Only paragraphs directly under the comment count, and the last one gives the id by which
        // the extension trees refer to the comment.
        for (const XmlChild& pc : el->children)
            if (const XmlNode* p = pc.element(); p && p->name == "w:p")
                last = p;
        if (last)
            if (auto para = last->attr("w14:paraId"))
                by_para.insert_or_assign(std::string(*para), *id);
        comments.insert_or_assign(*id, std::move(comment));
        ctx.commentIds.emplace(std::move(wid), *id);
        taken.insert(*id);
    }
    // Matches on the part after the last colon, so the attribute is found under any prefix or
    // none. The first match wins, and the view returned points into the element.
    auto first_attr = [](const XmlNode& el, std::string_view local) -> std::optional<std::string_view> {
        for (const auto& [name, value] : el.attrs) {
            auto colon = name.rfind(':');
            if ((colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1)) == local)
                return value;
        }
        return std::nullopt;
    };
    if (ext.extended)
        for (const XmlChild& c : ext.extended->children) {
            const XmlNode* ex = c.element();
            if (!ex || ex->local_name() != "commentEx")
                continue;
            auto it = by_para.find(ex->attr("w15:paraId").value_or(""));
            if (it == by_para.end())
                continue;
            // Cannot be null: each id in by_para belongs to a comment stored in the same pass of
            // the main loop.
            doc::Comment* comment = comments.get(it->second);
            // Cleared first, so when an element is repeated for one comment, the last decides the
            // parent. An unknown parent, or the comment itself, leaves it without one.
            comment->parent.reset();
            if (auto parent = ex->attr("w15:paraIdParent"))
                if (auto p = by_para.find(*parent); p != by_para.end() && p->second != it->second)
                    comment->parent = p->second;
            auto done = ex->attr("w15:done");
            comment->resolved = done == std::optional<std::string_view>("true") || done == std::optional<std::string_view>("1");
        }
    if (ext.ids)
        for (const XmlChild& c : ext.ids->children) {
            const XmlNode* el = c.element();
            if (!el || el->local_name() != "commentId")
                continue;
            auto para = first_attr(*el, "paraId");
            auto it = para ? by_para.find(*para) : by_para.end();
            if (it == by_para.end())
                continue;
            auto durable = first_attr(*el, "durableId");
            // An id that fails the test is neither stored nor indexed, so a date that refers to it
            // finds no comment.
            if (!durable || !valid_durable_id(*durable))
                continue;
            // Upper case is used both here and in the loop below, so ids differing only in letter
            // case match.
            std::string upper;
            for (char ch : *durable)
                upper += base::ascii_upper(ch);
            comments.get(it->second)->durableId = upper;
            by_durable.insert_or_assign(upper, it->second);
        }
    if (ext.extensible)
        for (const XmlChild& c : ext.extensible->children) {
            const XmlNode* el = c.element();
            if (!el || el->local_name() != "commentExtensible")
                continue;
            auto durable = first_attr(*el, "durableId");
            if (!durable)
                continue;
            std::string upper;
            for (char ch : *durable)
                upper += base::ascii_upper(ch);
            auto it = by_durable.find(upper);
            // A date is attached only through a durable id that the previous loop accepted.
            if (it == by_durable.end())
                continue;
            auto date = first_attr(*el, "dateUtc");
            // A rejected date leaves the field as it was, and the comment itself stays.
            if (date && valid_utc_date(*date))
                comments.get(it->second)->dateUtc = *date;
        }
    ctx.doc.comments = base::Cow<doc::CommentMap>(std::move(comments));
}

}
