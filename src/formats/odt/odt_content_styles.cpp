/*
 * Resolves style names into the paragraph and span properties that the element handlers use. A
 * name becomes a chain of styles through its parents, and the front of the chain takes precedence:
 * single values come from the first style that has one, while span properties are overlaid from
 * the far end forward. style_info computes the whole result once for each name and keeps it in
 * m_style_info, so handlers should ask it rather than walk chains themselves.
 */
#include "formats/odt/odt_reader_internal.h"

#include <algorithm>
#include <utility>

namespace calvera::formats::odt::content {

// Lowercases the name and turns the escape "_20_" into a space, so "Heading_20_1" becomes "heading
// 1". Other escapes stay as they are.
std::string decode_style_name(std::string_view name)
{
    std::string lower = base::to_ascii_lower(name);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        if (lower.compare(i, 4, "_20_") == 0) {
            out += ' ';
            i += 4;
        } else {
            out += lower[i++];
        }
    }
    return out;
}

std::uint8_t clamp_heading(std::uint64_t level)
{
    return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(level, 1, flow::kMaxHeadingLevel));
}

std::optional<KindMatch> kind_of_style_name(std::string_view raw)
{
    const std::string name = decode_style_name(raw);
    if (name.starts_with("heading ")) {
        // "Heading_20_2" leaves "2" and gives a level 2 heading. If the rest does not parse as a
        // number, the name has no kind.
        const auto n = parse_unsigned(base::trim_whitespace(std::string_view(name).substr(8)), 255);
        if (!n)
            return std::nullopt;
        return KindMatch{ParaKind::Heading, clamp_heading(*n)};
    }
    if (name == "title")
        return KindMatch{ParaKind::Title, 0};
    if (name == "quote" || name == "quotations")
        return KindMatch{ParaKind::Quote, 0};
    if (name == "code" || name == "source text" || name == "preformatted text")
        return KindMatch{ParaKind::Code, 0};
    return std::nullopt;
}

// Copies just the properties the style sets; the others keep what the span already had.
void overlay_text_props(const OdtStyle& style, SpanStyle& span)
{
    if (style.font_family)
        span.font = *style.font_family;
    if (style.font_size)
        span.size = style.font_size;
    if (style.color)
        span.color = style.color;
    if (style.background)
        span.background = style.background;
    const std::pair<const std::optional<bool>*, bool*> flags[] = {
        {&style.bold, &span.bold},           {&style.italic, &span.italic},
        {&style.underline, &span.underline}, {&style.strike, &span.strike},
        {&style.monospace, &span.code},      {&style.superscript, &span.superscript},
        {&style.subscript, &span.subscript},
    };
    // The outer test asks whether the style states the flag, the inner value what it states. A
    // style with bold set to false therefore clears an inherited bold.
    for (const auto& [from, to] : flags)
        if (*from)
            *to = **from;
}

StyleChain ContentPass::style_chain(std::string_view name) const { return odt_parent_chain(m_styles, name); }

SpanStyle ContentPass::span_props_for_style(std::string_view name, SpanStyle base)
{
    const StyleChain& chain = style_info(name).chain;
    // Goes from the far end to the front, so the nearest style is written last and wins. What no
    // style sets, such as a link in base, survives.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        overlay_text_props(**it, base);
    return base;
}

std::optional<doc::Rgb> ContentPass::chain_cell_background(const StyleChain& chain)
{
    for (const OdtStyle* style : chain)
        if (style->cell_shading)
            return style->cell_shading;
    return std::nullopt;
}

std::optional<bool> ContentPass::chain_rtl(const StyleChain& chain)
{
    for (const OdtStyle* style : chain)
        if (style->rtl)
            return style->rtl;
    return std::nullopt;
}

std::optional<doc::Columns> ContentPass::chain_columns(const StyleChain& chain)
{
    for (const OdtStyle* style : chain)
        if (style->columns)
            return style->columns;
    return std::nullopt;
}

// Gives the section a style's master page calls for, or nothing when the pass is not at top level,
// or the name is missing, empty or unknown. An empty name thus causes no break.
std::optional<doc::SectionProps> ContentPass::master_page_section(const ParaStyleInfo& info) const
{
    if (!at_top_level())
        return std::nullopt;
    if (!info.master || info.master->empty())
        return std::nullopt;
    const auto it = m_masters.find(*info.master);
    if (it == m_masters.end())
        return std::nullopt;
    doc::SectionProps section = it->second;
    // The page number comes from the paragraph style, not the master page. Without one, numbering
    // is left to run on.
    section.pageNumStart = info.number ? info.number->number : std::nullopt;
    section.pageNumSet = section.pageNumStart.has_value();
    return section;
}

ParaStyleInfo ContentPass::para_style_info(const StyleChain& chain)
{
    ParaStyleInfo info;
    // Index of the style that gave the kind, or the chain's length if none did. It bounds the
    // overlay further down.
    std::size_t found = chain.size();
    for (std::size_t i = 0; i < chain.size() && !info.kind; ++i) {
        const OdtStyle& style = *chain[i];
        // At each style the display name is tried first, then the internal name, then the outline
        // level. A nearer style that matches by any of these beats one further up.
        info.kind = kind_of_style_name(style.display_name ? *style.display_name : style.name);
        if (!info.kind)
            info.kind = kind_of_style_name(style.name);
        if (!info.kind && style.outline_level && *style.outline_level >= 1 && *style.outline_level <= 10)
            info.kind = KindMatch{ParaKind::Heading, clamp_heading(*style.outline_level)};
        if (info.kind)
            found = i;
    }
    for (const OdtStyle* style : chain)
        if (style->align) {
            info.align = style->align;
            break;
        }
    // Looks no further than the leading automatic styles. A break set on a named style is not
    // turned into a break on the paragraph itself.
    for (const OdtStyle* style : chain) {
        if (!style->automatic)
            break;
        if (style->page_break_before) {
            info.page_break_before = true;
            break;
        }
    }
    info.rule = std::any_of(chain.begin(), chain.end(), [](const OdtStyle* s) { return s->border_bottom; });
    // Overlays just the styles nearer than the one that gave the kind. For a chain P1,
    // Heading_20_1, Heading, found is 1 and only P1 counts, so the heading's own look is not
    // repeated as direct formatting on its spans.
    for (std::size_t i = found; i-- > 0;) {
        const OdtStyle& style = *chain[i];
        // Without a recognised kind the whole chain is overlaid, and the named "Standard" style
        // would put its look on the spans as direct formatting.
        if (style.name == "Standard" && !style.automatic)
            continue;
        overlay_text_props(style, info.base);
    }
    info.rtl = chain_rtl(chain);
    for (const OdtStyle* style : chain)
        if (style->master_page) {
            info.master = style->master_page;
            break;
        }
    for (const OdtStyle* style : chain)
        if (style->page_number) {
            info.number = style->page_number;
            break;
        }
    return info;
}

const ParaStyleInfo& ContentPass::style_info(std::string_view name)
{
    if (const auto it = m_style_info.find(name); it != m_style_info.end())
        return it->second;
    StyleChain chain = style_chain(name);
    ParaStyleInfo info = para_style_info(chain);
    info.look = chain_look(chain);
    // The chain is moved in last, since the two calls before it still read it.
    info.chain = std::move(chain);
    return m_style_info.emplace(std::string(name), std::move(info)).first->second;
}

}
