/*
 * Builds a doc::SectionProps record from a section element, starting at read_section. The children
 * are taken in document order and handed to small readers that convert, bound and default the
 * attributes, so a repeated plain setting overrides the earlier one. Header and footer references
 * go further: the part they name is read into the document's part list and the record keeps its
 * number. ReaderContext carries the state those reads share, the map of parts already entered and
 * the current nesting depth. A tracked change runs the same code over the old properties, without
 * stories.
 */
#include "docx/read/read_blocks.h"
#include "docx/read/read_docx.h"
#include "docx/ooxml_words.h"
#include "doc/props/bounds.h"
#include "docx/read/read_props.h"
#include "docx/read/read_revisions.h"
#include "docx/read/read_section.h"
#include "docx/read/read_values.h"

#include "doc/construct.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <cmath>

namespace calvera::docx {

namespace {

// Headers may hold text boxes whose stories hold fields naming headers again; the chain of parts
// being read is bounded.
constexpr std::uint32_t kMaxHeaderFooterDepth = 3;
// The test against it is "greater than", so a new part is still added when 49,999 exist and
// refused from 50,000 on.
constexpr std::size_t kMaxParts = 49'999;
// Bounds both the stated column count and the number of explicit widths kept, so the count stays
// within 1 to 45 on either path.
constexpr std::int64_t kMaxColumnCount = 45;
// In points, half an inch. A smaller side is ignored and the value before it stays; it is not
// raised to this minimum.
constexpr float kMinPageSide = 36;
constexpr float kMaxGridPitch = doc::kMaxLength;
// In points; stands in for a line pitch that is missing, zero or negative.
constexpr float kDefaultGridPitch = 18;
constexpr std::int64_t kMaxCharSpace = doc::kMaxCharSpace;
constexpr std::int64_t kMaxLineNumberCount = 100;
// Limits the value as written. One is added afterwards, so the stored start can reach 32,768.
constexpr std::int64_t kMaxLineNumberStart = 32'767;
constexpr std::int64_t kMaxNoteStart = 32'767;

// Present and not exactly "false", "off" or "0".
bool on_unless_off_word(std::optional<std::string_view> v) { return v && *v != "false" && *v != "off" && *v != "0"; }

// Resolves the reference through the relationships to a part number, reading the part on first
// use. An empty result means there is nothing to point at, and the caller then leaves its slot as
// it was.
std::optional<std::uint32_t> read_header_footer(ReaderContext& ctx, const XmlNode& ref, Rels rels, bool header)
{
    auto id = ref.attr("r:id");
    if (!id)
        return std::nullopt;
    const Relationship* rel = nullptr;
    for (const auto& r : rels)
        if (r.id == *id) {
            rel = &r;
            break;
        }
    if (!rel || rel->external)
        return std::nullopt;
    // Sections can share a header, so a target seen before gives the number already assigned. The
    // lookup comes before the limits below, so known parts still resolve once those limits are
    // reached.
    if (auto it = ctx.headerFooterParts.find(rel->target); it != ctx.headerFooterParts.end())
        return it->second;
    // The depth test passes at 3 and refuses at 4. It concerns parts nested in one another, while
    // the size test concerns the whole document.
    if (ctx.doc.parts->size() > kMaxParts || ctx.headerFooterDepth > kMaxHeaderFooterDepth)
        return std::nullopt;
    // The part is entered before it is read, so that a header whose own sections name it again is
    // not read a second time.
    std::uint32_t part = doc::add_part_or_zero(ctx.doc, header ? doc::PartKind::Header : doc::PartKind::Footer, {});
    if (part == 0)
        return std::nullopt;
    ctx.headerFooterParts.emplace(rel->target, part);
    // From here on a failure still returns the part. It already has a number and an entry in the
    // map, so it stays in the document with no blocks.
    base::Bytes bytes = take_story_part(ctx, rel->target);
    if (!bytes)
        return part;
    auto xml = parse_xml(std::move(bytes));
    if (!xml)
        return part;
    auto part_rels = read_relationships(ctx.package, rel->target);
    // The counter covers just the nested block read, which can lead back into this method. The two
    // steps must stay paired, or later headers at the same level would be refused too early.
    ++ctx.headerFooterDepth;
    doc::BlockList blocks = read_story_blocks(ctx, *xml, part_rels, true);
    --ctx.headerFooterDepth;
    // The part is fetched by number after the read, because nested reads can add parts to the same
    // list and a reference taken earlier might not survive that.
    if (!blocks.empty())
        ctx.doc.parts.make_mut().get(part)->blocks = std::move(blocks);
    return part;
}

void read_page_size(const XmlNode& el, doc::SectionProps& p)
{
    if (auto w = len_attr(el, w::kW, doc::kTwipsPerPoint); w && *w >= kMinPageSide)
        p.pageW = *w;
    if (auto h = len_attr(el, w::kH, doc::kTwipsPerPoint); h && *h >= kMinPageSide)
        p.pageH = *h;
    auto orient = el.attr(w::kOrient);
    // A stated orientation wins over the shape of the page. Without one, 792 by 612 points counts
    // as landscape, and a square page as portrait.
    p.landscape = orient ? *orient == "landscape" : p.pageW > p.pageH;
}

void read_page_margins(const XmlNode& el, doc::SectionProps& p)
{
    // Uses the page size known so far, so a size element that follows the margins does not change
    // this limit.
    const float limit = std::max(p.pageW, p.pageH);
    auto side = [&](std::string_view name, float& field) {
        // The sign is dropped: -1440 twips becomes 72 points. A missing attribute keeps the
        // field's value, which is still held to the limit.
        if (auto v = len_attr(el, name, doc::kTwipsPerPoint))
            field = std::fabs(*v);
        field = std::min(field, limit);
    };
    side(w::kTop, p.marginTop);
    side(w::kBottom, p.marginBottom);
    side(w::kLeft, p.marginLeft);
    side(w::kRight, p.marginRight);
    side(w::kHeader, p.header);
    side(w::kFooter, p.footer);
    side(w::kGutter, p.gutter);
}

doc::Columns read_columns(const XmlNode& el)
{
    doc::Columns cols;
    cols.count = static_cast<std::uint32_t>(std::clamp<std::int64_t>(int_attr(el, w::kNum).value_or(1), 1, kMaxColumnCount));
    if (auto v = len_attr(el, w::kSpace, doc::kTwipsPerPoint))
        cols.space = std::max(*v, 0.0f);
    cols.separator = on_unless_off_word(el.attr(w::kSep));
    // Explicit widths count only when equal width is switched off in so many words; a missing
    // attribute means equal columns.
    if (auto equal = el.attr(w::kEqualWidth); equal && !on_unless_off_word(equal)) {
        // A width or gap that is missing or negative is stored as 0, so the column keeps its place
        // in the list.
        auto positive = [](std::optional<float> v) { return v && *v > 0 ? *v : 0.0f; };
        for (const XmlChild& c : el.children) {
            if (cols.widths.size() >= static_cast<std::size_t>(kMaxColumnCount))
                break;
            if (const XmlNode* col = c.element(); col && col->name == w::kCol)
                cols.widths.emplace_back(positive(len_attr(*col, w::kW, doc::kTwipsPerPoint)), positive(len_attr(*col, w::kSpace, doc::kTwipsPerPoint)));
        }
        // The columns found override the stated number: a count of 2 with three column elements
        // gives 3. With none found, the stated number stands.
        if (!cols.widths.empty())
            cols.count = static_cast<std::uint32_t>(cols.widths.size());
    }
    return cols;
}

doc::DocGrid read_doc_grid(const XmlNode& el)
{
    doc::DocGrid grid;
    if (auto v = el.attr(w::kType))
        grid.type = parse_doc_grid_type_word(*v);
    auto pitch = len_attr(el, w::kLinePitch, doc::kTwipsPerPoint);
    grid.linePitch = pitch && *pitch > 0 ? std::min(*pitch, kMaxGridPitch) : kDefaultGridPitch;
    // The clamp runs on 64 bits before the cast, so an oversized value ends at the limit and does
    // not wrap. Negative values are kept, as characters can be tightened too.
    if (auto v = int_attr(el, w::kCharSpace))
        grid.charSpace = static_cast<std::int32_t>(std::clamp<std::int64_t>(*v, -kMaxCharSpace, kMaxCharSpace));
    return grid;
}

doc::LineNumbers read_line_numbers(const XmlNode& el)
{
    doc::LineNumbers ln;
    if (auto v = int_attr(el, w::kCountBy))
        ln.countBy = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 1, kMaxLineNumberCount));
    // The written start is one less than the stored one: 0 becomes 1 and 4 becomes 5. Negative
    // values are first raised to 0.
    if (auto v = int_attr(el, w::kStart))
        ln.start = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, kMaxLineNumberStart) + 1);
    if (auto v = len_attr(el, w::kDistance, doc::kTwipsPerPoint))
        ln.distance = std::max(*v, 0.0f);
    ln.restart = parse_line_number_restart(el.attr(w::kRestart).value_or("newPage"));
    return ln;
}

void read_page_numbers(const XmlNode& el, doc::SectionProps& p)
{
    // Start and format are reset first, so a second element replaces the first as a whole and
    // leaves nothing of it behind.
    p.pageNumStart.reset();
    if (auto v = int_attr(el, w::kStart))
        p.pageNumStart = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 4294967295));
    p.pageNumFormat = doc::NumFormat::Decimal;
    if (auto v = el.attr(w::kFmt))
        p.pageNumFormat = doc::numformat_from_name(*v);
    // An empty element is remembered too, so that it is written back.
    p.pageNumSet = !p.pageNumStart && p.pageNumFormat == doc::NumFormat::Decimal;
}

// Unknown or missing words fall back to offsets from the text, display on all pages and borders in
// front.
void read_page_borders(const XmlNode& el, doc::SectionProps& p)
{
    p.pageBorders = read_borders(el);
    p.pgOffsetFrom = el.attr(w::kOffsetFrom) == std::optional<std::string_view>("page") ? doc::PageBorderOffset::Page
                                                                                       : doc::PageBorderOffset::Text;
    auto display = el.attr(w::kDisplay);
    p.pgDisplay = display == std::optional<std::string_view>("firstPage")      ? doc::PageBorderDisplay::FirstPage
                  : display == std::optional<std::string_view>("notFirstPage") ? doc::PageBorderDisplay::NotFirstPage
                                                                               : doc::PageBorderDisplay::AllPages;
    p.pgZOrder = el.attr(w::kZOrder) == std::optional<std::string_view>("back") ? doc::PageBorderZOrder::Back
                                                                               : doc::PageBorderZOrder::Front;
}

// Fills the record from its defaults. With `with_stories` false, header and footer references are
// passed over, so reading old properties adds no parts to the document.
doc::SectionProps read_section_props(ReaderContext& ctx, const XmlNode& s, Rels rels, bool with_stories)
{
    doc::SectionProps p;
    for (const XmlChild& c : s.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        if (n == w::kType) {
            p.start = parse_section_start(el->attr(w::kVal).value_or("nextPage"));
        } else if (n == w::kPgSz) {
            read_page_size(*el, p);
        } else if (n == w::kPgMar) {
            read_page_margins(*el, p);
        } else if (n == w::kCols) {
            p.columns = read_columns(*el);
        } else if (n == w::kTitlePg) {
            p.titlePage = attr_on_off(*el);
        } else if (n == w::kPgNumType) {
            read_page_numbers(*el, p);
        } else if (n == w::kLnNumType) {
            p.lineNumbers = read_line_numbers(*el);
        } else if (n == w::kDocGrid) {
            p.docGrid = read_doc_grid(*el);
        } else if (n == w::kVAlign) {
            p.valign = parse_page_valign(el->attr(w::kVal).value_or("top"));
        } else if (n == w::kFormProt) {
            p.formProt = attr_on_off(*el);
        } else if (n == w::kPgBorders) {
            read_page_borders(*el, p);
        } else if (n == w::kBidi) {
            p.rtl = attr_on_off(*el);
        } else if (n == w::kTextDirection) {
            auto v = el->attr(w::kVal);
            p.textDirection = parse_text_direction(v.value_or(""));
            // "lrTb" is the default direction; it is remembered so that it is written back.
            p.textDirectionSet = v == std::optional<std::string_view>("lrTb");
        } else if (n == w::kFootnotePr) {
            p.footnotePr = read_note_props(*el, true);
        } else if (n == w::kEndnotePr) {
            p.endnotePr = read_note_props(*el, true);
        } else if (with_stories && (n == w::kHeaderReference || n == w::kFooterReference)) {
            bool header = n == w::kHeaderReference;
            // An unresolved reference is skipped, so an earlier one of the same type keeps its
            // slot. A type other than "first" or "even" lands in the primary slot.
            auto part = read_header_footer(ctx, *el, rels, header);
            if (!part)
                continue;
            doc::HeaderSet& set = header ? p.headers : p.footers;
            std::string_view type = el->attr(w::kType).value_or("default");
            if (type == "first")
                set.first = part;
            else if (type == "even")
                set.even = part;
            else
                set.primary = part;
        }
    }
    // The old properties go through this same method, so both states are bounded and defaulted
    // alike.
    if (auto change = read_format_change<doc::SectionProps>(ctx, s, w::kSectPrChange, w::kSectPr,
                                                   [&](const XmlNode& old) { return read_section_props(ctx, old, rels, false); }))
        p.fmtChange = std::move(*change);
    return p;
}

}

// Words that are not recognised leave the defaults of doc::NoteProps in place. The number format
// is optional because the document settings keep theirs in a separate field.
doc::NoteProps read_note_props(const XmlNode& el, bool with_format)
{
    doc::NoteProps out;
    if (auto v = el.child_val(w::kPos))
        if (auto pos = find_note_pos(*v))
            out.pos = *pos;
    if (with_format)
        if (auto v = el.child_val(w::kNumFmt))
            out.numFmt = doc::numformat_from_name(*v);
    if (const XmlNode* start = el.child(w::kNumStart))
        if (auto v = int_attr(*start, w::kVal))
            out.numStart = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 1, kMaxNoteStart));
    if (auto v = el.child_val(w::kNumRestart))
        if (auto restart = find_note_restart(*v))
            out.numRestart = *restart;
    return out;
}

doc::SectionProps read_section(ReaderContext& ctx, const XmlNode& sect_pr, Rels rels)
{
    return read_section_props(ctx, sect_pr, rels, true);
}

}
