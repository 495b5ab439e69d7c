/*
 * Layers defaults, table style, style chain and direct formatting into one effective paragraph or
 * run format. The free functions walk the style chain on each call, while StyleResolver keeps
 * chains and flattened records per style id; both go through the same helpers, which is what keeps
 * their results equal. The layers beneath the direct formatting are flattened into a record first,
 * and the direct layer is then resolved over it, mostly without a copy. Paragraphs need a last
 * step that turns character indents into points, for which the style's text has to be resolved
 * too.
 */
#include "doc/props/resolve.h"

#include "doc/props/bounds.h"
#include "doc/props/overlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace calvera::doc {
namespace {

// Stops closer than this to a new stop are taken to mean the same position: files round positions
// to twips differently.
constexpr float kTabMergeDistance = 0.5f;
// Stands in only for a text size that is not finite.
constexpr float kFallbackCharHeight = 12;
constexpr float kMaxIndent = kMaxLength;

// The running paragraph record takes one layer, its tab list merged with the inherited one.
void overlay_para_layer(ParaProps& running, const ParaProps& layer)
{
    // The plain overlay would replace the running list with the layer's, so the merged list is
    // built first, while the inherited stops still exist, and put back afterwards. If only one
    // side has tabs, the overlay alone gives the right list.
    if (running.tabs && layer.tabs) {
        std::vector<TabStop> merged = merge_tab_stops(*running.tabs, *layer.tabs);
        overlay_para_props(running, layer);
        running.tabs = std::move(merged);
    } else {
        overlay_para_props(running, layer);
    }
}

void apply_chain_para(const StyleChain& chain, ParaProps& para)
{
    for (const Style* style : chain) {
        if (style->kind == StyleKind::Paragraph)
            overlay_para_layer(para, style->para);
    }
}

void apply_chain_chr(const StyleChain& chain, CharProps& chr)
{
    for (const Style* style : chain) {
        if (style->kind == StyleKind::Paragraph)
            overlay_char_props(chr, style->chr);
    }
}

// The `style` of the layers lands in the running records unread: the chains are chosen by the style
// ids given, a run's character style comes from its own direct record, and the resolved formats take
// no style from the records.

ParaProps para_beneath_direct(const StyleSheet& sheet, const StyleChain& chain, const ParaProps* extra)
{
    ParaProps para = sheet.defaultPara;
    // The table style's layer goes on before the chain, so whatever a paragraph style sets wins
    // over it.
    if (extra)
        overlay_para_props(para, *extra);
    apply_chain_para(chain, para);
    return para;
}

CharProps text_base_of(const StyleSheet& sheet, const StyleChain& chain, const CharProps* extra)
{
    CharProps chr = sheet.defaultChr;
    if (extra)
        overlay_char_props(chr, *extra);
    apply_chain_chr(chain, chr);
    // The base must not appear to name a character style picked up from the defaults or a
    // paragraph style.
    chr.style.reset();
    return chr;
}

// The chain lookup is passed in, so the free functions can walk the sheet and the resolver can
// answer from its entries.
template <typename Chains>
ResolvedRunFormat run_from_base(const CharProps& base, const CharProps& direct, Chains&& chains)
{
    // The common case: without a character style the base is read in place and not copied.
    if (!direct.style)
        return resolve_run_format_over(base, direct);
    CharProps chr = base;
    // A run whose style names a paragraph style takes that style's character properties.
    for (const Style* style : chains(direct.style.view())) {
        // Styles of other kinds in the chain are passed over.
        if (style->kind == StyleKind::Paragraph || style->kind == StyleKind::Character)
            overlay_char_props(chr, style->chr);
    }
    return resolve_run_format_over(chr, direct);
}

ResolvedParaFormat resolve_beneath_direct(const ParaProps& beneath, const ParaProps& direct, std::string_view style_id)
{
    // Resolving over a base takes one tab list whole, so two lists need a real merged copy. That
    // cost is paid only when both sides have tabs.
    if (beneath.tabs && direct.tabs) {
        ParaProps para = beneath;
        overlay_para_layer(para, direct);
        return resolve_para_format(para, style_id);
    }
    return resolve_para_format_over(beneath, direct, style_id);
}

// Indents in characters become points at the size of the paragraph style's text.
template <typename TextSize>
void indents_from_chars(ResolvedParaFormat& resolved, TextSize&& text_size)
{
    const auto& chars = resolved.indentChars;
    if (chars[0] == 0 && chars[1] == 0 && chars[2] == 0)
        return;
    // Asked for only now, since finding the size means resolving a run and most calls have
    // returned above.
    float height = text_size();
    height = std::isfinite(height) ? std::clamp(height, 1.0f, kMaxFontSize) : kFallbackCharHeight;
    float* const points[] = {&resolved.indentLeft, &resolved.indentRight, &resolved.indentFirst};
    for (std::size_t i = 0; i < 3; ++i) {
        // A character indent replaces the one in points, and a zero leaves it alone. At 12 pt, 2
        // characters give 24 pt and a first-line value of -1 gives -12 pt, a hanging indent.
        if (chars[i] != 0)
            *points[i] = std::clamp(chars[i] * height, -kMaxIndent, kMaxIndent);
    }
}

}

std::string_view paragraph_style_id(const ParaProps& props)
{
    // The result is a view: when the style is set it may point into `props`, so it should not
    // outlive that record.
    return props.style ? props.style.view() : kNormalStyleId;
}

std::vector<TabStop> merge_tab_stops(const std::vector<TabStop>& inherited, const std::vector<TabStop>& added)
{
    std::vector<TabStop> merged;
    merged.reserve(inherited.size() + added.size());
    for (const TabStop& stop : inherited) {
        const bool replaced = std::any_of(added.begin(), added.end(), [&](const TabStop& other) {
            // Written as a negated >= so that a NaN distance also counts as replaced. A new stop
            // at 36.3 replaces an inherited one at 36; one at 36.5 is exactly 0.5 away and leaves
            // it in place.
            return !(std::fabs(stop.pos - other.pos) >= kTabMergeDistance);
        });
        if (!replaced)
            merged.push_back(stop);
    }
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

StyleProps apply_style_chain(const StyleSheet& sheet, std::string_view id, ParaProps para, CharProps chr)
{
    const StyleChain chain = style_chain(sheet, id);
    // One walk feeds both records, so they see the same styles in the same order.
    for (const Style* style : chain) {
        if (style->kind != StyleKind::Paragraph)
            continue;
        overlay_para_layer(para, style->para);
        overlay_char_props(chr, style->chr);
    }
    para.style.reset();
    return StyleProps{std::move(para), std::move(chr)};
}

ResolvedParaFormat resolve_para_style(const StyleSheet& sheet, const ParaProps& direct, const ParaProps* extra)
{
    const std::string_view style_id = paragraph_style_id(direct);
    const StyleChain chain = style_chain(sheet, style_id);
    ResolvedParaFormat resolved = resolve_beneath_direct(para_beneath_direct(sheet, chain, extra), direct, style_id);
    // The size comes from the style's text alone: neither the table style's layer nor any run
    // formatting changes the width of an indent.
    indents_from_chars(resolved, [&] {
        return run_from_base(text_base_of(sheet, chain, nullptr), CharProps{},
                             [&](std::string_view id) { return style_chain(sheet, id); })
            .size;
    });
    return resolved;
}

ResolvedRunFormat resolve_char_style(const StyleSheet& sheet, std::optional<std::string_view> paragraph_style,
                                     const CharProps* extra, const CharProps& direct)
{
    const CharProps base = text_base_of(sheet, style_chain(sheet, paragraph_style.value_or(kNormalStyleId)), extra);
    return run_from_base(base, direct, [&](std::string_view id) { return style_chain(sheet, id); });
}

// What is remembered for one style id. The chain points at styles inside the sheet; the two
// records are filled on first use.
struct StyleResolver::Entry {
    std::string id;
    StyleChain chain;
    std::optional<ParaProps> para;  // defaults and the chain, without an extra layer
    std::optional<CharProps> text;  // the text base, without an extra layer
};

StyleResolver::StyleResolver(const StyleSheet& sheet) : m_sheet(&sheet) {}
// Defined here, as are the moves, because destroying the entries needs the complete Entry type.
StyleResolver::~StyleResolver() = default;
StyleResolver::StyleResolver(StyleResolver&&) noexcept = default;
StyleResolver& StyleResolver::operator=(StyleResolver&&) noexcept = default;

// Finds or creates the entry. Entries are held by pointer, so references to them survive the
// growth of the vector. An id that names no style gets an entry as well.
StyleResolver::Entry& StyleResolver::entry(std::string_view id)
{
    // A document uses a handful of distinct styles; a linear search beats hashing the id.
    for (const auto& entry : m_entries) {
        if (entry->id == id)
            return *entry;
    }
    auto entry = std::make_unique<Entry>();
    entry->id = id;
    entry->chain = style_chain(*m_sheet, id);
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}

const StyleChain& StyleResolver::chain(std::string_view id)
{
    return entry(id).chain;
}

ResolvedParaFormat StyleResolver::para(const ParaProps& direct, const ParaProps* extra)
{
    const std::string_view style_id = paragraph_style_id(direct);
    Entry& e = entry(style_id);
    ResolvedParaFormat resolved;
    // Extra layers differ from cell to cell, so this result is not kept; only the chain is reused.
    if (extra) {
        resolved = resolve_beneath_direct(para_beneath_direct(*m_sheet, e.chain, extra), direct, style_id);
    } else {
        if (!e.para)
            e.para = para_beneath_direct(*m_sheet, e.chain, nullptr);
        resolved = resolve_beneath_direct(*e.para, direct, style_id);
    }
    // This may look up and add further entries while `e` is still in use, which is fine as entries
    // do not move.
    indents_from_chars(resolved, [&] { return run(text_base(style_id), CharProps{}).size; });
    return resolved;
}

const CharProps& StyleResolver::text_base(std::optional<std::string_view> paragraph_style)
{
    Entry& e = entry(paragraph_style.value_or(kNormalStyleId));
    if (!e.text)
        e.text = text_base_of(*m_sheet, e.chain, nullptr);
    return *e.text;
}

CharProps StyleResolver::text_base(std::optional<std::string_view> paragraph_style, const CharProps* extra)
{
    if (!extra)
        return text_base(paragraph_style);
    return text_base_of(*m_sheet, chain(paragraph_style.value_or(kNormalStyleId)), extra);
}

ResolvedRunFormat StyleResolver::run(const CharProps& base, const CharProps& direct)
{
    // The spelled-out return type matters: a deduced one would copy the chain for every styled
    // run.
    return run_from_base(base, direct, [&](std::string_view id) -> const StyleChain& { return chain(id); });
}

}
