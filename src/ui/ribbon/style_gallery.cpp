/*
 * Turns paragraph styles and style sets into small pictures and keeps the resulting textures. The
 * render functions build a throwaway document, lay it out, rasterise its first page and return
 * straight-alpha pixels. The key functions name the inputs of such a picture, and
 * StyleTextureCache holds textures under those names and releases them through its callback.
 * Inside a quick-style key the fingerprint stands for the style sheet and theme, so an edited
 * style leads to a new key and not to a changed entry. The remaining functions limit the pictures
 * made per frame and do the strip's scroll and tile arithmetic.
 */
#include "ui/ribbon/style_gallery.h"


#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/props/resolve.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "json/writer.h"
#include "jsonform/members_json.h"
#include "layout/doc_layout.h"
#include "layout/layout_options.h"
#include "layout/page_stream.h"
#include "render/render_page.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::ui {

namespace {

// The picture of a quick-style tile, in points: a wide strip so that long sample text in a large
// style is cut by the tile rather than wrapped.
constexpr float kTileRenderWidth = 220;
// With the margin, a tile's picture covers 222 by 31 points: the margin counts on both sides but
// only once in the height, at the top.
constexpr float kTileRenderHeight = 30;
constexpr float kTileRenderMargin = 1;
constexpr std::uint32_t kMaxPreviewSide = 16000;

}

// std::to_chars gives the shortest text that reads back as the same float, whatever the locale, so
// 1.5 becomes "1.5" and two different scales cannot share a key.
std::string preview_key_number(float value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Rounds up so that a partly covered last pixel is kept: 31 points at density 1.5 are 46.5 and
// give 47.
std::uint32_t preview_pixel_side(float points, float density)
{
    const double pixels = std::ceil(static_cast<double>(points) * density);
    // Written as a negation so that NaN, for which every comparison is false, ends here along with
    // zero and negative sizes. Infinity goes on to the upper limit, which is tested before the
    // cast.
    if (!(pixels >= 1))
        return 1;
    return pixels > kMaxPreviewSide ? kMaxPreviewSide : static_cast<std::uint32_t>(pixels);
}

// Sorts pointers into the sheet, not the styles themselves; the entries returned hold their own
// strings and do not depend on the sheet afterwards.
std::vector<StyleGalleryEntry> quick_style_entries(const doc::StyleSheet& sheet)
{
    std::vector<const doc::Style*> chosen;
    for (const doc::Style& style : sheet.styles) {
        if (style.quick && !style.hidden && style.kind != doc::StyleKind::Table)
            chosen.push_back(&style);
    }
    std::ranges::stable_sort(chosen, [](const doc::Style* a, const doc::Style* b) {
        const std::uint32_t pa = a->priority.value_or(99), pb = b->priority.value_or(99);
        if (pa != pb)
            return pa < pb;
        return a->name < b->name;
    });
    std::vector<StyleGalleryEntry> entries;
    entries.reserve(chosen.size());
    for (const doc::Style* style : chosen)
        entries.push_back({style->id, style->name, style->builtin});
    return entries;
}

namespace {

// `b` must be from 1 to 63: with 0 the right shift would be by 64, which is undefined for a 64-bit
// value.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// Mixes the four words in place. The additions wrap modulo 2^64 by design, and each step reads
// what earlier ones wrote, so the order is part of the hash.
void sip_round(std::uint64_t (&v)[4])
{
    v[0] += v[1];
    v[1] = rotl(v[1], 13);
    v[1] ^= v[0];
    v[0] = rotl(v[0], 32);
    v[2] += v[3];
    v[3] = rotl(v[3], 16);
    v[3] ^= v[2];
    v[0] += v[3];
    v[3] = rotl(v[3], 21);
    v[3] ^= v[0];
    v[2] += v[1];
    v[1] = rotl(v[1], 17);
    v[1] ^= v[2];
    v[2] = rotl(v[2], 32);
}

// SipHash-1-3 (one compression round, three finalisation rounds) with both keys zero: a cheap
// hash that spreads small edits of a long text over all 64 bits.
std::uint64_t siphash13(std::string_view bytes)
{
    std::uint64_t v[4] = {0x736f6d6570736575ull, 0x646f72616e646f6dull, 0x6c7967656e657261ull, 0x7465646279746573ull};
    const std::size_t whole = bytes.size() / 8 * 8;
    // Assembles up to eight bytes with the first one lowest, whatever the machine's byte order.
    // The cast to unsigned char stops bytes above 127 from being sign-extended over the higher
    // bits.
    const auto word_at = [&](std::size_t at, std::size_t count) {
        std::uint64_t m = 0;
        for (std::size_t i = 0; i < count; ++i)
            m |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
        return m;
    };
    for (std::size_t at = 0; at < whole; at += 8) {
        const std::uint64_t m = word_at(at, 8);
        v[3] ^= m;
        sip_round(v);
        v[0] ^= m;
    }
    // The final word holds the 0 to 7 bytes left over, with the length modulo 256 in its top byte.
    // For 13 bytes, `whole` is 8, five bytes fill the low end and 13 goes on top, so texts that
    // differ only in trailing zero bytes still give different words.
    const std::uint64_t last = word_at(whole, bytes.size() - whole) | (std::uint64_t{bytes.size() & 0xFF} << 56);
    v[3] ^= last;
    sip_round(v);
    v[0] ^= last;
    v[2] ^= 0xFF;
    for (int i = 0; i < 3; ++i)
        sip_round(v);
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

}

std::uint64_t style_sheet_fingerprint(const doc::StyleSheet& sheet, std::span<const doc::Rgb> theme_colours)
{
    // The sheet and the theme colours as one compact JSON array: every field the pictures could
    // depend on is in it. A sheet that cannot be written hashes as no text at all.
    json::StringSink sink;
    std::string text;
    // For two colours the finished text has the form [sheet,[[0,0,0],[255,255,255]]]. The sink is
    // emptied into `text` only after all three writes have succeeded.
    if (sink.write("[") && jsonform::write_style_sheet_compact(sheet, sink) && sink.write(",[")) {
        text = sink.take();
        for (std::size_t i = 0; i < theme_colours.size(); ++i) {
            const doc::Rgb& c = theme_colours[i];
            text += (i ? ",[" : "[") + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
        }
        text += "]]";
    }
    // Added on both paths, so the hash input is at least one byte long.
    text.push_back(static_cast<char>(0xFF));
    return siphash13(text);
}

// A style "Heading1" with fingerprint 42 at scale 1.5 in "en" on a light page gives
// "style:Heading1:42:1.5:en:false". Any new input that changes the picture has to be added here,
// or the cache will go on returning the earlier one.
std::string quick_style_key(std::string_view id, std::uint64_t fingerprint, float pixels_per_point,
                            std::string_view language, bool dark_page)
{
    std::string key = "style:";
    key += id;
    key += ':';
    key += std::to_string(fingerprint);
    key += ':';
    key += preview_key_number(pixels_per_point);
    key += ':';
    key += language;
    key += dark_page ? ":true" : ":false";
    return key;
}

void unpremultiply_pixels(render::Pixmap& pixmap)
{
    for (std::size_t i = 0; i + 3 < pixmap.data.size(); i += 4) {
        const std::uint32_t a = pixmap.data[i + 3];
        // Alpha 0 would divide by zero, and at 255 the colour is already straight.
        if (a == 0 || a == 255)
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to the nearest value: colour 64 at alpha 128 gives (16320 + 64)
            // / 128 = 128. The limit to 255 below covers a colour larger than its alpha.
            const std::uint32_t straight = (pixmap.data[i + c] * 255u + a / 2) / a;
            pixmap.data[i + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, straight));
        }
    }
}

// Copies styles, numbering and theme colours from the template into a new document, so the
// template's own body and page setup play no part.
std::optional<render::Pixmap> render_doc_preview(const doc::Document& templ, doc::BlockList blocks, bool dark_page,
                                                 float width, float height, float pixels_per_point, float margin)
{
    doc::Document preview = doc::new_document();
    preview.styles = templ.styles;
    preview.numbering = templ.numbering;
    // Styles may take their colours from the theme, which the settings hold.
    preview.settings.make_mut().themeColors = templ.settings->themeColors;
    preview.body = std::move(blocks);
    // An empty list gets one empty paragraph, so the layout still has a block to place.
    if (preview.body.empty())
        preview.body.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
    doc::SectionProps& section = preview.lastSection;
    section.pageW = width + 2 * margin;
    // The page height is fixed and does not follow `height`, which only decides how much of the
    // page's top is rasterised.
    section.pageH = kPreviewPageHeight;
    section.marginTop = margin;
    section.marginBottom = 0;
    section.marginLeft = margin;
    section.marginRight = margin;

    layout::DocLayout laid_out;
    layout::LayoutContext context;
    layout::layout_document_until(laid_out, preview, context, layout::print_layout_options(layout::NumeralMode::Arabic),
                                  0);
    if (laid_out.pages.empty())
        return std::nullopt;
    // Replaces NaN, infinity, zero and negative scales before the value reaches both the pixel
    // sizes and the transform, which must agree.
    const float density = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1.0f;
    const std::uint32_t w = preview_pixel_side(width + 2 * margin, density);
    const std::uint32_t h = preview_pixel_side(height + margin, density);
    const render::PageTransform transform{density, 0, 0, density, 0, 0};
    render::RenderOptions options;
    options.dark_page = dark_page;
    // A picture this small is drawn faster by one thread than split over several.
    options.threads = 1;
    render::Pixmap pixmap = render::render_page(preview, laid_out.pages.front(), w, h, transform, options);
    // The buffer must hold exactly four bytes per pixel, as unpremultiply_pixels steps through it
    // in fours.
    if (pixmap.data.size() != std::size_t{pixmap.width} * pixmap.height * 4)
        return std::nullopt;
    unpremultiply_pixels(pixmap);
    return pixmap;
}

std::optional<render::Pixmap> render_quick_style_preview(const doc::Document& document, std::string_view style_id,
                                                         std::string_view sample, bool dark_page,
                                                         float pixels_per_point)
{
    // The template carries only what a picture reads of the document: its styles, lists and theme.
    // Shading is taken off every style, since a paragraph's own record cannot say "none" over it.
    doc::Document templ;
    templ.styles = document.styles;
    templ.numbering = document.numbering;
    templ.settings = document.settings;
    for (doc::Style& style : templ.styles.make_mut().styles)
        style.para.shading.reset();
    doc::Paragraph paragraph = doc::paragraph_from_text(sample, doc::CharProps{});
    doc::ParaProps direct;
    direct.style = base::OptStr(style_id);
    // Resolved through the whole style chain because the hanging indent may be inherited and not
    // set on the style itself.
    const doc::ResolvedParaFormat effective = doc::resolve_para_style(*document.styles, direct);
    direct.spaceBefore = 0.0f;
    direct.align = doc::ParaAlign::Left;
    const float first = effective.indentFirst;
    // A first-line indent of -18 gives a left indent of 18, so the first line starts at 18 - 18 =
    // 0 and not outside the page margin. A positive or non-finite indent gives 0.
    direct.indentLeft = std::isfinite(first) && first < 0 ? -first : 0.0f;
    // Plain records: no borders and no shading, whatever the style gives.
    direct.borders = base::Box<doc::Borders>(doc::Borders{});
    paragraph.edit().set_props(direct);
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    return render_doc_preview(templ, std::move(blocks), dark_page, kTileRenderWidth, kTileRenderHeight,
                              pixels_per_point, kTileRenderMargin);
}

namespace {

// `name` goes into the command and the cache key and must stay as the command knows it; `label` is
// only the English text for display.
constexpr StyleSetEntry kStyleSets[] = {
    {"default", tr_noop("Default")}, {"basic", tr_noop("Basic")},       {"lines", tr_noop("Lines")},
    {"shaded", tr_noop("Shaded")},   {"casual", tr_noop("Casual")},     {"centered", tr_noop("Centered")},
    {"minimalist", tr_noop("Minimalist")},
};

// The style-set picture, in points before its scale: three short paragraphs on a narrow page.
constexpr float kSetRenderWidth = 120;
constexpr float kSetRenderHeight = 110;
constexpr float kSetRenderMargin = 6;
// At density 2 the scale is 0.84, so the 132 by 116 points of the picture become 111 by 98 pixels.
constexpr float kSetScale = 0.42f;

// An empty `style` leaves the paragraph without any properties of its own, which is how the body
// line is made.
doc::SharedBlock styled_paragraph(std::string_view text, std::string_view style)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    if (!style.empty()) {
        doc::ParaProps props;
        props.style = base::OptStr(style);
        paragraph.edit().set_props(props);
    }
    return doc::share_block(doc::Block(std::move(paragraph)));
}

}

std::span<const StyleSetEntry> style_set_entries() { return kStyleSets; }

// Needs neither a fingerprint nor a dark flag: the picture starts from a blank document and is
// rendered with dark_page false.
std::string style_set_key(std::string_view name, float pixels_per_point, std::string_view language)
{
    std::string key = "set:";
    key += name;
    key += ':';
    key += preview_key_number(pixels_per_point);
    key += ':';
    key += language;
    return key;
}

std::optional<render::Pixmap> render_style_set_preview(std::string_view name, std::string_view title,
                                                       std::string_view heading, std::string_view body,
                                                       float pixels_per_point)
{
    // The set is applied by its own command in a session of its own, so the picture shows exactly
    // what choosing the tile would give a blank document.
    engine::Session scratch = engine::session_new(doc::new_document());
    if (!engine::execute(scratch, "design.styleSet", json::Value::object({{"name", std::string(name)}})))
        return std::nullopt;
    doc::BlockList blocks;
    blocks.push_back(styled_paragraph(title, "Title"));
    blocks.push_back(styled_paragraph(heading, "Heading1"));
    blocks.push_back(styled_paragraph(body, ""));
    // Checked here as well as in render_doc_preview, because an unusable value times kSetScale
    // would be replaced there by 1 and lose the reduction.
    const float density = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1.0f;
    return render_doc_preview(scratch.document, std::move(blocks), false, kSetRenderWidth, kSetRenderHeight,
                              density * kSetScale, kSetRenderMargin);
}

// Nine calls with the same frame number succeed and the tenth is refused. Any different number,
// even a lower one, starts a new count.
bool PreviewBudget::take(std::uint64_t frame)
{
    if (m_started && frame == m_frame && m_used >= kPreviewsPerFrame)
        return false;
    if (!m_started || frame != m_frame) {
        m_started = true;
        m_frame = frame;
        m_used = 0;
    }
    ++m_used;
    return true;
}

std::optional<std::uint32_t> StyleTextureCache::find(const std::string& key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second.texture;
}

std::optional<StyleTextureCache::Size> StyleTextureCache::size_of(const std::string& key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second.size;
}

// Takes over the texture: it is released later by clear(), or at once if the key already has
// another one. Since a full map is emptied first, a texture number got from find() earlier may be
// released by this call.
void StyleTextureCache::insert(std::string key, std::uint32_t texture, std::uint32_t width, std::uint32_t height)
{
    if (m_entries.size() > kStyleTextureLimit)
        clear();
    const auto [it, added] = m_entries.try_emplace(std::move(key), Entry{texture, {width, height}});
    // The same number inserted again under its key is not released, as the kept entry still uses
    // it.
    if (!added) {
        // Keys carry everything a picture depends on, so a second picture under one is the same
        // picture: the one kept stays and the new texture goes.
        if (m_release && texture != it->second.texture)
            m_release(texture);
    }
}

// Also run by the destructor, so the release callback must still be usable when the cache is
// destroyed.
void StyleTextureCache::clear()
{
    if (m_release) {
        for (const auto& [key, entry] : m_entries)
            m_release(entry.texture);
    }
    m_entries.clear();
}

// Theme colours are not compared, so a change to them is noticed only if the revision moves too.
// Revision 0 means nothing is stored and computes the digest on each call.
std::uint64_t current_fingerprint(StyleGalleryMemory& memory, const doc::StyleSheet& sheet, std::uint64_t revision,
                                  std::span<const doc::Rgb> theme_colours)
{
    // A session put in place of another may repeat its revision numbers with other styles; the
    // sheet's own address tells them apart.
    if (memory.fingerprint_revision == 0 || memory.fingerprint_revision != revision ||
        memory.fingerprint_sheet != &sheet) {
        memory.fingerprint = style_sheet_fingerprint(sheet, theme_colours);
        memory.fingerprint_revision = revision;
        memory.fingerprint_sheet = &sheet;
    }
    return memory.fingerprint;
}

// Pulls a stored position back when the list has become shorter: 12 with 10 entries gives 9.
std::size_t first_visible_entry(std::size_t stored, std::size_t entries)
{
    return entries == 0 ? 0 : std::min(stored, entries - 1);
}

// The comparison comes before the subtraction because the type is unsigned: 4 - 6 would wrap to a
// huge index, whereas this gives 0.
std::size_t scrolled_up(std::size_t first, std::size_t columns) { return first > columns ? first - columns : 0; }

// With 10 entries and 6 columns, going down from 6 gives min(9, 12) = 9, so at least one entry
// stays in view.
std::size_t scrolled_down(std::size_t first, std::size_t columns, std::size_t entries)
{
    return entries == 0 ? 0 : std::min(entries - 1, first + columns);
}

// Tile 2 has offset 3 + 76 * 2 = 155 and so spans 155 to 229 from the leading edge; with rtl the
// same distances are taken back from strip.max.x.
Rect quick_style_tile_rect(const Rect& strip, std::size_t k, bool rtl)
{
    const float offset = 3 + kQuickStylePitch * static_cast<float>(k);
    const float top = strip.min.y + 3, bottom = strip.max.y - 3;
    if (rtl)
        return Rect{{strip.max.x - offset - kQuickStyleTileWidth, top}, {strip.max.x - offset, bottom}};
    return Rect{{strip.min.x + offset, top}, {strip.min.x + offset + kQuickStyleTileWidth, bottom}};
}

}
