/*
 * Builds the grouped list of font families for a picker and paints each row with the family's name
 * set in its own font. The list is kept in one static cache and rebuilt when a hash of its inputs
 * changes, for example when the font scan completes. The row painter looks for a name's picture in
 * the state's texture cache, makes it on a miss if the frame's budget allows, and otherwise writes
 * the name as plain text. Pictures go through the document preview renderer, and their darkness
 * then becomes the alpha of the ink colour.
 */
#include "ui/chrome/font_picker.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/state/interface_records.h"
#include "ui/theme/text_scripts.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/widgets/picture_texture.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// The paragraph's script is judged by its opening: enough to tell, and bounded for long paragraphs.
constexpr std::size_t kScriptSampleCharacters = 400;
// The picture strip: wider than the box, so a long name runs to the list's edge rather than stopping short.
constexpr float kPictureWidth = 240;
constexpr float kPictureHeight = 20;
constexpr float kRowPadding = 8;  // from the row's leading edge to the name

// Holds a single list, so a change of language or direction replaces it. The built flag keeps an
// unfilled cache from matching a key that happens to be 0.
struct PickerCache {
    std::uint64_t key = 0;
    bool built = false;
    FontPickerList list;
};

PickerCache& picker_cache()
{
    // The interface thread alone builds and reads the list.
    static PickerCache cache;
    return cache;
}

// Folds one value into a running hash, wrapping at 64 bits. Order counts, so the same recent fonts
// in another order give another key.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull; }

// The closing 0xFF, a byte UTF-8 text never contains, marks where a name ends: "ab" then "c"
// hashes differently from "a" then "bc".
std::uint64_t mix_text(std::uint64_t h, std::string_view text)
{
    for (unsigned char c : text)
        h = mix(h, c);
    return mix(h, 0xFF);
}

// Rounds to hundredths so that tiny float differences share a key: 1.25 gives "125" and 1.5 gives
// "150".
std::string number_key(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))); }

}

// Counts lead bytes and stops at the one that would exceed the count, so the last character keeps
// its continuation bytes. For "aéb" and a count of 2 it returns the three bytes of "aé". The
// result views the caller's text and must not outlive it.
std::string_view leading_characters(std::string_view text, std::size_t count)
{
    std::size_t at = 0, seen = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if ((lead & 0xC0) != 0x80) {
            if (seen == count)
                break;
            ++seen;
        }
        ++at;
    }
    return text.substr(0, at);
}

// An Arabic context settles the answer at once; otherwise the paragraph at the selection's focus
// decides, and a focus without a paragraph counts as not Arabic.
bool typography_text_is_arabic(const AppState& state, bool arabic_context)
{
    if (arabic_context)
        return true;
    const doc::Pos& focus = state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, focus.story, focus.path);
    if (!paragraph)
        return false;
    return dominant_script(leading_characters(paragraph->text(), kScriptSampleCharacters)) == TextScript::Arabic;
}

// The returned reference points into the static cache, so a later call that rebuilds the list
// changes what the caller sees through it.
const FontPickerList& font_picker_list(AppState& state, bool arabic)
{
    fonts::FontDb& db = fonts::font_db();
    const std::vector<std::string> families =
        font_family_list(state.font_families, db, state.interface_language,
                         fonts::document_fonts_in(*state.session.document.passthrough));
    const std::uint64_t generation = fonts::font_generation(db);
    const FontScanStatus status = font_scan_status(generation, families);
    // Stands before the cache check, so a cached provisional list does not keep the scan from
    // being started.
    if (!status.complete)
        start_font_scan(families, generation);
    const std::vector<std::string> recent = typography_prefs(state.ui).recentFonts;

    std::uint64_t key = mix(0xCBF29CE484222325ull, generation);
    key = mix_text(key, state.interface_language);
    // Only completion enters the key, not partial progress: a list built during the scan stays as
    // it is until the scan ends, then is rebuilt once.
    key = mix(key, status.complete ? 1 : 2);
    key = mix(key, arabic ? 3 : 4);
    for (const std::string& name : recent)
        key = mix_text(key, name);
    key = mix(key, families.size());
    PickerCache& cache = picker_cache();
    if (cache.built && cache.key == key)
        return cache.list;
    const std::shared_ptr<const FontCoverageMap> results = status.results;
    const FontCoverageLookup lookup = [&](std::string_view family) { return font_scan_lookup(*results, family); };
    cache.list = FontPickerList{group_font_families(families, recent, lookup, arabic, status.complete), status.complete, arabic};
    // Recorded after the list is assigned, so an exception while grouping leaves the old key with
    // the old list.
    cache.key = key;
    cache.built = true;
    return cache.list;
}

std::optional<render::Pixmap> render_font_name_picture(std::string_view family, std::string_view text, float width,
                                                       float height, float size, std::uint32_t ink, bool rtl,
                                                       float pixels_per_point)
{
    // The text is left in its default colour because the conversion below reads darkness; the ink
    // is applied only there.
    doc::CharProps props;
    props.font = base::OptStr(family);
    // A complex-script name (an Arabic family's own name) takes the complex-script font and size.
    props.fontCs = base::OptStr(family);
    props.size = size;
    props.sizeCs = size;
    doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
    doc::ParaProps direct;
    direct.spaceBefore = 0.0f;
    direct.spaceAfter = 0.0f;
    direct.align = rtl ? doc::ParaAlign::Right : doc::ParaAlign::Left;
    paragraph.edit().set_props(direct);
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    std::optional<render::Pixmap> picture =
        render_doc_preview(doc::new_document(), std::move(blocks), false, width, height, pixels_per_point, 0);
    if (!picture)
        return picture;
    // Black text on the white page: how dark a pixel is tells how much of it the glyphs cover, which
    // becomes the alpha of the ink.
    const std::uint8_t r = ink & 0xFF, g = (ink >> 8) & 0xFF, b = (ink >> 16) & 0xFF, a = (ink >> 24) & 0xFF;
    for (std::size_t i = 0; i + 3 < picture->data.size(); i += 4) {
        // The weights add up to 1000, so white stays 255 and gives no cover. A grey of 128 on an
        // opaque pixel gives cover 127, and with an ink alpha of 128 the result is 63. This must
        // be read before the colour bytes are overwritten.
        const std::uint32_t light = (picture->data[i] * 299u + picture->data[i + 1] * 587u + picture->data[i + 2] * 114u) / 1000u;
        const std::uint32_t cover = (255u - std::min<std::uint32_t>(light, 255u)) * picture->data[i + 3] / 255u;
        picture->data[i] = r;
        picture->data[i + 1] = g;
        picture->data[i + 2] = b;
        picture->data[i + 3] = static_cast<std::uint8_t>(cover * a / 255u);
    }
    return picture;
}

// The painter keeps references to the state and the list, so both must outlive it. Ink, group
// colours and direction are copied, so a theme change needs a new painter.
ComboRowPainter font_row_painter(AppState& state, const FontPickerList& list, const ThemePalette& palette, bool rtl)
{
    const FontGroupColours colours{palette.border, palette.text_muted, palette.window_fill};
    return ComboRowPainter{
        kFontRowHeight, [&state, &list, colours, rtl, ink = palette.text](const std::string& item, const Rect& row,
                                                                           ComboRowPlace place) {
            StyleGalleryMemory& memory = preview_memory(state);
            const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
            // The density is a divisor further down, so a zero, negative or non-finite scale falls
            // back to 1.
            const float density = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
            const std::string family = font_family_of_localised(state.font_families, item);
            // Names everything that varies a picture's pixels, so a new theme ink or display
            // density gets its own texture instead of a stale one.
            const std::string key = "fontrow:" + family + ":" + item + ":" + number_key(density) + ":" +
                                    std::to_string(ink) + (rtl ? ":r" : "");
            bool drawn = false;
            if (!memory.textures.find(key)) {
                // Spreads rendering over frames, as a long list would otherwise render all its
                // visible names at once. A refused row stores nothing and so tries again at its
                // next paint.
                if (memory.budget.take(static_cast<std::uint64_t>(ImGui::GetFrameCount()))) {
                    if (auto pixels = render_font_name_picture(family, item, kPictureWidth, kPictureHeight,
                                                               kFontRowTextSize, ink, rtl, density)) {
                        memory.textures.insert(key, upload_rgba_texture(pixels->width, pixels->height, pixels->data.data()),
                                               pixels->width, pixels->height);
                    }
                } else {
                    memory.wants_frame = true;
                }
            }
            // Looked up afresh so that a picture made just above shows in this same frame.
            const auto texture = memory.textures.find(key);
            const auto size = memory.textures.size_of(key);
            if (texture && *texture != 0 && size && size->width > 0) {
                const float w = static_cast<float>(size->width) / density, h = static_cast<float>(size->height) / density;
                // A narrow row crops the picture instead of squeezing it: for a picture 240 wide
                // in a row of 200, 184 is shown and the texture coordinates cover 184/240 of it.
                const float shown = std::min(w, std::max(0.0f, row.width() - 2 * kRowPadding));
                const float x = rtl ? row.max.x - kRowPadding - shown : row.min.x + kRowPadding;
                const float y = row.min.y + (row.height() - h) / 2;
                // In the Arabic interface the picture's text stands at its right end: show that part.
                const float u0 = rtl ? 1 - shown / w : 0, u1 = rtl ? 1 : shown / w;
                ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*texture)),
                                                     ImVec2(x, y), ImVec2(x + shown, y + h), ImVec2(u0, 0), ImVec2(u1, 1));
                drawn = true;
            } else {
                const float y = row.min.y + (row.height() - ImGui::GetFontSize()) / 2;
                const float tw = ImGui::CalcTextSize(item.c_str()).x;
                const float x = rtl ? row.max.x - kRowPadding - tw : row.min.x + kRowPadding;
                ImGui::GetWindowDrawList()->AddText(ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), item.c_str());
                drawn = true;
            }
            // The groups describe the whole list; a list filtered by typing is one run of matches.
            if (!place.filtered) {
                // Drawn after the name, so the header lies on top where they meet.
                if (const auto header = list.groups.headers.find(item); header != list.groups.headers.end())
                    draw_font_group_header(ImGui::GetWindowDrawList(), row, header->second, place.first, list.arabic, rtl,
                                           colours);
            }
            return drawn;
        }};
}

}
