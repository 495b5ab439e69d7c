/*
 * Works out the final paragraph and run formats by laying property records over one another. Both
 * resolvers start from the sheet's defaults, then add the optional `extra` layer, the style chain
 * and last the direct properties, so the order of the calls decides which value wins. Style ids
 * are removed from layers along the way, because the chain has already been expanded. Paragraph
 * resolving also calls run resolving when an indent is given in characters and needs a character
 * height.
 */
#include "doc/resolve.h"

#include "doc/overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calvera::doc {
namespace {

// Stops closer than this to a new stop are taken to mean the same position: files round positions
// to twips differently.
constexpr float kTabMergeDistance = 0.5f;
constexpr float kFallbackCharHeight = 12;
constexpr float kMaxIndent = 1584;

// The running paragraph record takes one style's `para`, its tab list merged with the inherited one.
void overlay_para_layer(ParaProps& running, const ParaProps& layer)
{
    // With a tab list on both sides a plain overlay would not combine them, so a copy of the layer
    // carries the merged list. In other cases no copy is needed.
    if (running.tabs && layer.tabs) {
        ParaProps merged = layer;
        merged.tabs = merge_tab_stops(*running.tabs, *layer.tabs);
        overlay_para_props(running, merged);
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

// Character styles in the chain are skipped here; a run's own style is handled in
// resolve_char_style.
void apply_chain_chr(const StyleChain& chain, CharProps& chr)
{
    for (const Style* style : chain) {
        if (style->kind == StyleKind::Paragraph)
            overlay_char_props(chr, style->chr);
    }
}

// Overlays a copy without its `style`: the style of a layer is resolved by the chain, not inherited.
template <typename Props, typename Overlay>
void overlay_without_style(Props& running, const Props& layer, Overlay overlay)
{
    if (!layer.style) {
        overlay(running, layer);
        return;
    }
    Props copy = layer;
    copy.style.reset();
    overlay(running, copy);
}

}

// The result may view the text inside `props`, so it must not outlive that record.
std::string_view paragraph_style_id(const ParaProps& props)
{
    return props.style ? props.style.view() : kNormalStyleId;
}

// An added stop displaces inherited ones near it: inherited 72 and 144 with added 72.3 give 144,
// 72.3. The result is not sorted, since added stops go at the end.
std::vector<TabStop> merge_tab_stops(const std::vector<TabStop>& inherited, const std::vector<TabStop>& added)
{
    std::vector<TabStop> merged;
    merged.reserve(inherited.size() + added.size());
    for (const TabStop& stop : inherited) {
        const bool replaced = std::any_of(added.begin(), added.end(), [&](const TabStop& other) {
            // Written as a negation so that a distance that is not a number counts as a match and
            // the inherited stop is dropped. Stops exactly 0.5 apart are both kept.
            return !(std::fabs(stop.pos - other.pos) >= kTabMergeDistance);
        });
        if (!replaced)
            merged.push_back(stop);
    }
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

// Lays the chain over the records the caller passes in, not over the sheet's defaults.
StyleProps apply_style_chain(const StyleSheet& sheet, std::string_view id, ParaProps para, CharProps chr)
{
    const StyleChain chain = style_chain(sheet, id);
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
    ParaProps para = sheet.defaultPara;
    if (extra)
        overlay_without_style(para, *extra, overlay_para_props);
    apply_chain_para(style_chain(sheet, style_id), para);
    // Cleared before the direct layer, so no style id from the defaults or the chain is left
    // behind.
    para.style.reset();
    overlay_para_layer(para, direct);

    ResolvedParaFormat resolved = resolve_para_format(para, style_id);

    const auto& chars = resolved.indentChars;
    if (chars[0] != 0 || chars[1] != 0 || chars[2] != 0) {
        // The height comes from the paragraph's style alone, without `extra` or direct run
        // formatting. At size 10.5, a left indent of 2 characters becomes 21 points and replaces
        // the value in points; a zero count leaves its indent alone.
        float height = resolve_char_style(sheet, style_id, nullptr, CharProps{}).size;
        // The finite test comes first because std::clamp would let a NaN through.
        height = std::isfinite(height) ? std::clamp(height, 1.0f, 1638.0f) : kFallbackCharHeight;
        float* const points[] = {&resolved.indentLeft, &resolved.indentRight, &resolved.indentFirst};
        for (std::size_t i = 0; i < 3; ++i) {
            if (chars[i] != 0)
                *points[i] = std::clamp(chars[i] * height, -kMaxIndent, kMaxIndent);
        }
    }
    return resolved;
}

ResolvedRunFormat resolve_char_style(const StyleSheet& sheet, std::optional<std::string_view> paragraph_style,
                                     const CharProps* extra, const CharProps& direct)
{
    CharProps chr = sheet.defaultChr;
    if (extra)
        overlay_without_style(chr, *extra, overlay_char_props);
    apply_chain_chr(style_chain(sheet, paragraph_style.value_or(kNormalStyleId)), chr);
    if (direct.style) {
        // A run whose style names a paragraph style takes that style's character properties.
        for (const Style* style : style_chain(sheet, direct.style.view())) {
            if (style->kind == StyleKind::Paragraph || style->kind == StyleKind::Character)
                overlay_char_props(chr, style->chr);
        }
    }
    // The run's style was expanded just above, so only the remaining direct properties are laid on
    // top.
    overlay_without_style(chr, direct, overlay_char_props);
    return resolve_run_format(chr);
}

}
