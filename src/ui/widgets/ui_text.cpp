/*
 * Shapes mixed-direction text with HarfBuzz, rasterises its glyphs with FreeType into a region
 * reserved in the toolkit's font atlas, and shows them as textured quads or as private-use
 * characters in widget labels. Text passes through directional runs, face choice and shaping to a
 * ShapedLine, whose glyphs are fetched or rasterised when it is drawn. The shelf packer and the
 * private-use map share one frame counter, so that what the current frame uses is not given away.
 * A layer is created before the atlas is built and told afterwards through atlas_built; then
 * begin_frame opens each frame and upload sends new texels to the texture.
 */
#include "ui/widgets/ui_text.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "fonts/fallback.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/matching.h"
#include "fonts/ui_fallback.h"
#include "layout/para/bidi_levels.h"
#include "layout/para/visual_order.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/widgets/field_hint.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace calvera::ui {

// ---------------------------------------------------------------------------------------------
// Directional runs

std::vector<TextRun> visual_runs(std::string_view text, bool rtl_paragraph)
{
    // Holds byte ranges of text in the order they stand on the screen from left to right; the
    // characters inside a run stay in logical order.
    std::vector<TextRun> runs;
    if (text.empty())
        return runs;
    if (!rtl_paragraph && !layout::has_rtl_chars(text)) {
        runs.push_back(TextRun{0, text.size(), false});
        return runs;
    }
    std::vector<std::uint8_t> levels;
    layout::bidi_levels_into(text, rtl_paragraph, levels);
    std::vector<TextRun> logical;
    std::vector<std::uint8_t> run_levels;
    // Neighbouring bytes of equal level form a run, and an odd level means right to left: levels 0
    // 0 1 1 0 give [0,2), [2,4) right to left, and [4,5).
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i + 1;
        while (j < text.size() && levels[j] == levels[i])
            ++j;
        logical.push_back(TextRun{i, j, (levels[i] & 1) != 0});
        run_levels.push_back(levels[i]);
        i = j;
    }
    runs.reserve(logical.size());
    for (const std::size_t index : layout::visual_order(run_levels))
        runs.push_back(logical[index]);
    return runs;
}

namespace {

// What the toolkit's font is built with beyond Latin-1 (see the frame host's glyph ranges).
bool toolkit_draws(char32_t c)
{
    // Below 0x20 just tab and line feed pass; above 0xFF it is a few dashes, quotes and the
    // ellipsis.
    return (c >= 0x20 && c <= 0xFF) || c == '\t' || c == '\n' || c == 0x2013 || c == 0x2014 ||
           (c >= 0x2018 && c <= 0x201D) || c == 0x2026;
}

}

// Stops at the first character the toolkit's font lacks: "café" stays with the toolkit, as é is
// 0xE9, while one Greek letter sends the whole text to the layer. Empty text gives false.
bool needs_text_layer(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        if (!toolkit_draws(d.scalar))
            return true;
        i += d.length;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Shelf packing

ShelfPacker::ShelfPacker(int width, int height) : m_width(width), m_height(height) {}

// Looking a key up counts as a use: the whole shelf is stamped with the frame, which keeps place
// from clearing it during that frame.
std::optional<AtlasBox> ShelfPacker::find(std::uint64_t key, std::uint64_t frame)
{
    const auto it = m_where.find(key);
    if (it == m_where.end())
        return std::nullopt;
    m_shelves[it->second.first].last_frame = frame;
    return it->second.second;
}

// Tries a shelf with room, then a new shelf, then the clearing of an old one. None means that the
// box has no area, exceeds the region, or found every tall enough shelf in use this frame. A key
// that still has a box must not be placed again, since its old shelf would keep the key and erase
// the new box when cleared.
std::optional<AtlasBox> ShelfPacker::place(std::uint64_t key, int w, int h, std::uint64_t frame)
{
    if (w <= 0 || h <= 0 || w > m_width || h > m_height)
        return std::nullopt;
    // Appends the box at the shelf's right end; the width and height must have been checked
    // before.
    auto put = [&](std::size_t index) {
        Shelf& shelf = m_shelves[index];
        const AtlasBox box{shelf.used, shelf.y, w, h};
        shelf.used += w;
        shelf.last_frame = frame;
        shelf.keys.push_back(key);
        m_where[key] = {index, box};
        return box;
    };
    // The lowest shelf with room that does not waste more than half its height.
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < m_shelves.size(); ++i) {
        const Shelf& s = m_shelves[i];
        // For h = 10 shelves of height 10 to 24 qualify. The added 4 matters for tiny boxes: h = 1
        // makes a shelf of height 4, which twice the height alone would refuse to the next such
        // box.
        if (s.height >= h && s.height <= 2 * h + 4 && s.used + w <= m_width &&
            (!best || s.height < m_shelves[*best].height))
            best = i;
    }
    if (best)
        return put(*best);
    // A new shelf, its height rounded up so that glyphs of near sizes share it.
    const int height = std::min((h + 3) / 4 * 4, m_height - m_next_y);
    // A box of height 9 asks for 12. With 10 rows left at the bottom the shelf is 10 high and
    // still made; with 8 left it is not.
    if (height >= h) {
        m_shelves.push_back(Shelf{m_next_y, height, 0, frame, {}});
        m_next_y += height;
        return put(m_shelves.size() - 1);
    }
    // Full: empty the shelf used least recently that can hold the box.
    std::optional<std::size_t> victim;
    // Shelves stamped with this frame are passed over, because quads already in a draw list point
    // at their texels. Of the rest the longest unused wins, and among equals the least tall.
    for (std::size_t i = 0; i < m_shelves.size(); ++i) {
        const Shelf& s = m_shelves[i];
        if (s.height < h || s.last_frame >= frame)
            continue;
        if (!victim || s.last_frame < m_shelves[*victim].last_frame ||
            (s.last_frame == m_shelves[*victim].last_frame && s.height < m_shelves[*victim].height))
            victim = i;
    }
    if (!victim)
        return std::nullopt;
    Shelf& shelf = m_shelves[*victim];
    // A shelf is cleared as a whole, so each key on it loses its box and is queued for the owner
    // of the cached glyphs.
    for (std::uint64_t k : shelf.keys) {
        m_where.erase(k);
        m_evicted.push_back(k);
    }
    shelf.keys.clear();
    shelf.used = 0;
    return put(*victim);
}

// Empties the queue, so an evicted key is reported once. It has to be drained after place, or
// cached glyphs would keep boxes that now hold other bitmaps.
std::vector<std::uint64_t> ShelfPacker::take_evicted()
{
    return std::exchange(m_evicted, {});
}

// ---------------------------------------------------------------------------------------------
// Private-use characters

PrivateUseMap::PrivateUseMap(char32_t first, std::size_t count) : m_first(first), m_slots(count) {}

// Gives out characters from the start of the range until each has been used, then takes over the
// slot unused for longest, but none used in this frame. A fresh code has to be defined in the font
// again, even if the same character stood for something else before. None means that every slot
// has served this frame.
std::optional<PrivateUseMap::Code> PrivateUseMap::code_for(const PrivateUseKey& key, std::uint64_t frame)
{
    if (const auto it = m_by_key.find(key); it != m_by_key.end()) {
        m_slots[it->second].last_frame = frame;
        return Code{m_first + static_cast<char32_t>(it->second), false};
    }
    std::optional<std::size_t> slot;
    if (m_next_unused < m_slots.size()) {
        slot = m_next_unused++;
    } else {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].last_frame < frame && (!slot || m_slots[i].last_frame < m_slots[*slot].last_frame))
                slot = i;
        }
    }
    if (!slot)
        return std::nullopt;
    Slot& s = m_slots[*slot];
    // The old key has to leave the map, or it would still lead to a character that now shows
    // another glyph. A slot freed by forget_glyph has no key left to remove.
    if (s.key)
        m_by_key.erase(*s.key);
    s.key = key;
    s.last_frame = frame;
    m_by_key[key] = *slot;
    return Code{m_first + static_cast<char32_t>(*slot), true};
}

// One glyph can own several characters, which differ in advance or offset. Keys sort by glyph
// first, so starting at the smallest key with this glyph meets all of them in one stretch.
std::vector<char32_t> PrivateUseMap::forget_glyph(std::uint64_t glyph)
{
    std::vector<char32_t> codes;
    auto it = m_by_key.lower_bound(PrivateUseKey{glyph, INT_MIN, INT_MIN, INT_MIN});
    while (it != m_by_key.end() && it->first.glyph == glyph) {
        m_slots[it->second].key.reset();
        // The frame counter starts at 1, so 0 makes the freed slot older than any used one and
        // among the first to be taken over.
        m_slots[it->second].last_frame = 0;
        codes.push_back(m_first + static_cast<char32_t>(it->second));
        it = m_by_key.erase(it);
    }
    return codes;
}

std::optional<PrivateUseKey> PrivateUseMap::key_of(char32_t code) const
{
    // The first test also keeps the unsigned subtraction from wrapping. A character in range that
    // is not given out at present yields an empty key.
    if (code < m_first || code - m_first >= m_slots.size())
        return std::nullopt;
    return m_slots[code - m_first].key;
}

// ---------------------------------------------------------------------------------------------
// The layer

namespace {

// Size in texels; at four bytes each the copy in Impl::pixels takes 2 MiB.
constexpr int kRegionWidth = 1024;
constexpr int kRegionHeight = 512;
// Slots are kept in one byte and have eight bits in glyph_key, so this must not pass 256.
constexpr std::size_t kMaxFaces = 24;

// Where the Arabic interface face lives below each font folder.
constexpr std::string_view kArabicFaceFiles[] = {
    "truetype/noto/NotoSansArabic-Regular.ttf",
    "opentype/noto/NotoSansArabic-Regular.ttf",
    "noto/NotoSansArabic-Regular.ttf",
};

// A font face and its FreeType counterpart, which ft_face opens on first use. FreeType reads the
// font bytes in place, so face has to outlive ft.
struct Face {
    fonts::FaceRef face;
    FT_Face ft = nullptr;
    long ft_size = -1;  // 26.6 pixels the FreeType face is set to
};

// One glyph rasterised at one size. Entries without a box are cached as well, so a space is not
// rendered again at each use.
struct GlyphEntry {
    std::optional<AtlasBox> box;  // none: nothing to draw (a space, or no room)
    int left = 0;                 // bitmap's left edge right of the pen
    int top = 0;                  // bitmap's top edge above the baseline
};

// Set and restored by CurrentTextLayer, separately for each thread; null where no layer is in
// force.
thread_local TextLayer* t_current = nullptr;

// Tries each folder with all the file layouts in turn. A file that cannot be read or opened as a
// face just moves the search on, and null means that none was usable.
fonts::FaceRef load_arabic_face()
{
    for (const std::string& dir : fonts::font_directories()) {
        for (std::string_view file : kArabicFaceFiles) {
            const std::string path = dir + "/" + std::string(file);
            auto bytes = fonts::read_font_file(path);
            if (!bytes)
                continue;
            auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
            auto face = fonts::make_face(fonts::FontData::from_shared(std::move(shared)), 0, "Noto Sans Arabic",
                                         "Regular", "Noto Sans Arabic", {});
            if (face)
                return face;
        }
    }
    return nullptr;
}

}

// Faces are appended and not removed or reordered, because shaped glyphs, cache keys and
// fallback_for hold slot numbers.
struct TextLayer::Impl {
    FT_Library ft = nullptr;
    std::vector<Face> faces;       // 0: Latin, then Arabic when found, then fallbacks as met
    bool has_arabic = false;
    std::vector<std::uint8_t> interface_slots{0};  // faces tried in order before any fallback
    bool cjk_prepared = false;
    std::map<char32_t, std::uint8_t> fallback_for;  // characters no interface face has
    // Uses the same keys as packer, so an evicted key names the entry to drop.
    std::map<std::uint64_t, GlyphEntry> glyphs;
    ShelfPacker packer{kRegionWidth, kRegionHeight};
    PrivateUseMap codes{kLabelCodeFirst, kLabelCodeCount};
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(kRegionWidth) * kRegionHeight * 4);
    std::vector<AtlasBox> dirty;
    std::uint64_t frame = 1;
    // Stays -1 when there was no toolkit context at creation; region_ready then stays false and
    // nothing is drawn.
    int region_rect = -1;
    int region_x = 0;
    int region_y = 0;
    bool region_ready = false;

    // Faces are closed before the library, since FT_Done_FreeType destroys any still open and
    // closing them later would touch freed memory.
    ~Impl()
    {
        for (Face& f : faces) {
            if (f.ft)
                FT_Done_Face(f.ft);
        }
        if (ft)
            FT_Done_FreeType(ft);
    }

    bool covers(std::uint8_t slot, char32_t c) const { return fonts::face_covers_char(*faces[slot].face, c); }

    // Spaces, punctuation, marks and joiners stay in the face of the text around them, so that a
    // run is not cut (and its joining lost) at every space; letters go to the interface faces first.
    static bool follows_its_neighbour(char32_t c)
    {
        const bool ascii_letter_or_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return (c < 0x80 && !ascii_letter_or_digit) || (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) ||
               c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x2000 && c <= 0x206F) ||
               (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE00 && c <= 0xFE0F);
    }

    // Asks the previous face first for characters that follow their neighbour, then the interface
    // faces, then the previous face for anything else it has. Coming before the remembered
    // fallbacks, that last step lets a word go on in one fallback face instead of changing face
    // between letters.
    std::uint8_t face_for(char32_t c, std::optional<std::uint8_t> previous)
    {
        if (previous && follows_its_neighbour(c) && covers(*previous, c))
            return *previous;
        for (std::uint8_t i : interface_slots) {
            if (covers(i, c))
                return i;
        }
        if (previous && covers(*previous, c))
            return *previous;
        if (const auto it = fallback_for.find(c); it != fallback_for.end())
            return it->second;
        // Stands when no other face is found or the list is full. The choice is remembered either
        // way, so the search is not repeated for this character until prepare_cjk clears the
        // memory.
        std::uint8_t slot = previous.value_or(0);
        if (fonts::FaceRef other = fonts::fallback_face(c, faces[0].face->id, false, false)) {
            // Compared by id, so a font found for many characters takes one slot.
            const auto same = std::find_if(faces.begin(), faces.end(), [&](const Face& f) { return f.face->id == other->id; });
            if (same != faces.end()) {
                slot = static_cast<std::uint8_t>(same - faces.begin());
            } else if (faces.size() < kMaxFaces) {
                faces.push_back(Face{std::move(other)});
                slot = static_cast<std::uint8_t>(faces.size() - 1);
            }
        }
        fallback_for[c] = slot;
        return slot;
    }

    // Pixels per em of every face for a line of the toolkit's size: the toolkit's sizes are the
    // Latin face's ascent plus descent.
    double em_for(float pixel_size) const
    {
        const fonts::FontFace& latin = *faces[0].face;
        const double extent = latin.ascent + latin.descent;
        // With ascent 1000, descent 300 and 1000 units per em, a size of 13 gives an em of 10
        // pixels. A face without usable metrics takes the size itself as the em.
        return extent > 0 ? pixel_size * latin.units_per_em / extent : pixel_size;
    }

    // Places the glyphs of one line from left to right, starting at pen 0. Each run is cut where
    // the face changes and every piece is shaped by itself. The pen keeps its fraction along the
    // whole line and is rounded per glyph, so rounding errors do not add up. Empty text gives no
    // glyphs and width 0, but still an ascent and a height.
    ShapedLine shape(std::string_view text, float pixel_size, bool rtl_paragraph)
    {
        ShapedLine line;
        const double em = em_for(pixel_size);
        // Refers to the face object and not to the vector's element, so it stays valid when
        // face_for appends a face.
        const fonts::FontFace& latin = *faces[0].face;
        line.ascent = static_cast<int>(std::lround(latin.ascent * em / latin.units_per_em));
        line.height = static_cast<int>(std::lround(pixel_size));
        double pen = 0;
        hb_buffer_t* buffer = hb_buffer_create();
        struct Segment {
            std::size_t begin, end;
            std::uint8_t face;
        };
        std::vector<Segment> segments;
        for (const TextRun& run : visual_runs(text, rtl_paragraph)) {
            segments.clear();
            std::optional<std::uint8_t> previous;
            for (std::size_t i = run.begin; i < run.end;) {
                const base::utf8::Decoded d = base::utf8::decode(text, i);
                const std::uint8_t face = face_for(d.scalar, previous);
                if (!segments.empty() && segments.back().face == face)
                    segments.back().end = i + d.length;
                else
                    segments.push_back(Segment{i, i + d.length, face});
                previous = face;
                i += d.length;
            }
            // Glyphs within a piece come back from HarfBuzz in visual order, but the pieces are
            // still in reading order: of A B C read right to left, C stands leftmost and goes
            // first.
            if (run.rtl)
                std::reverse(segments.begin(), segments.end());
            for (const Segment& seg : segments) {
                const fonts::FontFace& face = *faces[seg.face].face;
                hb_buffer_clear_contents(buffer);
                // The whole text is passed, with offset and length choosing the piece, so that
                // Arabic letters at a cut see their neighbours when joining forms are chosen, and
                // clusters are byte offsets into text.
                hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(seg.begin),
                                   static_cast<int>(seg.end - seg.begin));
                // Set before the guess, which fills in what is still unset, such as the script,
                // and leaves this direction alone.
                hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
                hb_buffer_guess_segment_properties(buffer);
                hb_shape(fonts::face_hb_font(face), buffer, nullptr, 0);
                unsigned count = 0;
                const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
                const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
                const double scale = em / face.units_per_em;
                for (unsigned i = 0; i < count; ++i) {
                    ShapedGlyph g;
                    g.face = seg.face;
                    g.glyph = info[i].codepoint;
                    g.pen = static_cast<int>(std::lround(pen));
                    // A pen of 10.4 with an offset of 0.3 gives pen 10 and dx 1. The vertical
                    // offset changes sign because HarfBuzz counts upwards and the screen
                    // downwards.
                    g.dx = static_cast<int>(std::lround(pen + pos[i].x_offset * scale)) - g.pen;
                    g.dy = -static_cast<int>(std::lround(pos[i].y_offset * scale));
                    g.cluster = info[i].cluster;
                    line.glyphs.push_back(g);
                    pen += pos[i].x_advance * scale;
                }
            }
        }
        hb_buffer_destroy(buffer);
        line.width = static_cast<int>(std::lround(pen));
        return line;
    }

    static std::uint64_t glyph_key(std::uint8_t face, std::uint32_t glyph, double em)
    {
        // The face takes the top byte, the em in quarter pixels the next 24 bits, and the glyph
        // the low 32. Ems of 13.5 and 13.6 both round to 54 quarters and share one bitmap.
        const auto quarter_px = static_cast<std::uint64_t>(std::lround(em * 4)) & 0xFFFFFF;
        return (std::uint64_t(face) << 56) | (quarter_px << 32) | glyph;
    }

    // Opens the library and the face when first needed. Null means failure; nothing is kept then,
    // so the next call tries again.
    FT_Face ft_face(std::uint8_t slot)
    {
        Face& f = faces[slot];
        if (f.ft)
            return f.ft;
        if (!ft && FT_Init_FreeType(&ft) != 0) {
            ft = nullptr;
            return nullptr;
        }
        const auto bytes = f.face->data.bytes();
        if (FT_New_Memory_Face(ft, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(f.face->index),
                               &f.ft) != 0)
            f.ft = nullptr;
        return f.ft;
    }

    // Drops what was cached for an evicted glyph and blanks its characters, whose texture
    // coordinates now point into reused space. Their advance is left alone, so a label that still
    // holds one keeps its width.
    void forget(std::uint64_t key)
    {
        glyphs.erase(key);
        ImFont* font = toolkit_font();
        for (char32_t code : codes.forget_glyph(key)) {
            if (!font)
                continue;
            // The character stays defined, as nothing, until it is given out again.
            if (auto* glyph = const_cast<ImFontGlyph*>(font->FindGlyphNoFallback(static_cast<ImWchar>(code)))) {
                glyph->Visible = 0;
                glyph->X0 = glyph->Y0 = glyph->X1 = glyph->Y1 = 0;
            }
        }
    }

    // The glyph's bitmap in the region, rasterised on first use.
    const GlyphEntry& glyph(std::uint8_t slot, std::uint32_t id, double em)
    {
        const std::uint64_t key = glyph_key(slot, id, em);
        if (auto it = glyphs.find(key); it != glyphs.end()) {
            // A hit still has to reach the packer, or the shelf would look unused and could be
            // cleared under this frame's quads.
            if (it->second.box)
                (void)packer.find(key, frame);
            return it->second;
        }
        GlyphEntry entry;
        FT_Face face = ft_face(slot);
        // FreeType takes 26.6 fixed point, so an em of 13.5 pixels is 864; at 72 dpi a point
        // equals a pixel.
        const long size = static_cast<long>(std::lround(em * 64));
        if (face && faces[slot].ft_size != size) {
            if (FT_Set_Char_Size(face, 0, size, 72, 72) == 0)
                faces[slot].ft_size = size;
        }
        // The size is compared again because setting it may have failed, and the glyph would then
        // be rendered at the size of an earlier one.
        if (face && faces[slot].ft_size == size && FT_Load_Glyph(face, id, FT_LOAD_TARGET_LIGHT) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
            entry.left = face->glyph->bitmap_left;
            entry.top = face->glyph->bitmap_top;
            // write reads one byte of coverage per pixel, so bitmaps of other kinds get no box.
            if (w > 0 && h > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // One texel of clear space right and below keeps filtering from neighbours.
                if (auto padded = packer.place(key, w + 1, h + 1, frame)) {
                    write(*padded, bitmap);
                    // The padding is left out here, so quads cover the bitmap alone.
                    entry.box = AtlasBox{padded->x, padded->y, w, h};
                }
                for (std::uint64_t gone : packer.take_evicted())
                    forget(gone);
            }
        }
        return glyphs[key] = entry;
    }

    // Stores white texels with the coverage as alpha, so that the vertex colour tints them. The
    // padding is written too, as alpha 0, which wipes what an evicted glyph left there.
    void write(const AtlasBox& padded, const FT_Bitmap& bitmap)
    {
        ImFontAtlas* atlas = ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr;
        for (int y = 0; y < padded.h; ++y) {
            for (int x = 0; x < padded.w; ++x) {
                std::uint8_t cover = 0;
                if (y < static_cast<int>(bitmap.rows) && x < static_cast<int>(bitmap.width))
                    cover = bitmap.buffer[y * bitmap.pitch + x];
                // Texel (3, 2) of the region starts at byte (2 * 1024 + 3) * 4 = 8204.
                const std::size_t at = (std::size_t(padded.y + y) * kRegionWidth + std::size_t(padded.x + x)) * 4;
                pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
                pixels[at + 3] = cover;
                // The atlas's own copy too, so a texture the renderer makes again still has them.
                if (region_ready && atlas) {
                    const std::size_t tx = std::size_t(region_x + padded.x + x), ty = std::size_t(region_y + padded.y + y);
                    const std::size_t texel = ty * std::size_t(atlas->TexWidth) + tx;
                    if (atlas->TexPixelsRGBA32)
                        atlas->TexPixelsRGBA32[texel] = IM_COL32(255, 255, 255, cover);
                    if (atlas->TexPixelsAlpha8)
                        atlas->TexPixelsAlpha8[texel] = cover;
                }
            }
        }
        dirty.push_back(padded);
    }

    // Private-use characters are defined in the first font, so labels made of them need that font
    // to be current when they are drawn.
    static ImFont* toolkit_font()
    {
        if (!ImGui::GetCurrentContext() || ImGui::GetIO().Fonts->Fonts.empty())
            return nullptr;
        return ImGui::GetIO().Fonts->Fonts[0];
    }

    // The entry must have a box, and the atlas texture must be the list's current one. Whole-pixel
    // corners with one texel per pixel keep the glyph sharp.
    void quad(ImDrawList* list, int x, int y, const GlyphEntry& e, ImU32 colour) const
    {
        const ImVec2 scale = ImGui::GetIO().Fonts->TexUvScale;
        const AtlasBox& b = *e.box;
        const ImVec2 a(static_cast<float>(x), static_cast<float>(y));
        const ImVec2 c(static_cast<float>(x + b.w), static_cast<float>(y + b.h));
        const ImVec2 uv_a(static_cast<float>(region_x + b.x) * scale.x, static_cast<float>(region_y + b.y) * scale.y);
        const ImVec2 uv_c(static_cast<float>(region_x + b.x + b.w) * scale.x,
                          static_cast<float>(region_y + b.y + b.h) * scale.y);
        list->PrimReserve(6, 4);
        list->PrimRectUV(a, c, uv_a, uv_c, colour);
    }

    void draw(ImDrawList* list, ImVec2 top_left, const ShapedLine& line, float pixel_size, ImU32 colour)
    {
        if (!region_ready || !list)
            return;
        const double em = em_for(pixel_size);
        // Rounding the origin down keeps all glyphs on whole pixels, as their offsets are
        // integers.
        const int x0 = static_cast<int>(std::floor(top_left.x)), y0 = static_cast<int>(std::floor(top_left.y));
        list->PushTextureID(ImGui::GetIO().Fonts->TexID);
        for (const ShapedGlyph& g : line.glyphs) {
            const GlyphEntry& e = glyph(g.face, g.glyph, em);
            // The baseline lies line.ascent below the top: with ascent 14, top 10 and no dy, the
            // bitmap starts 4 pixels down.
            if (e.box)
                quad(list, x0 + g.pen + g.dx + e.left, y0 + line.ascent + g.dy - e.top, e, colour);
        }
        list->PopTextureID();
    }

    // Builds a string a stock widget can draw: one private-use character per glyph in visual
    // order, then "###" and the text itself. The toolkit hides that tail and takes the widget's id
    // from it, so the id holds when the characters change. Text the toolkit can draw, or for which
    // the characters run out, comes back as it was.
    std::string widget_label(std::string_view text, bool rtl_paragraph)
    {
        ImFont* font = toolkit_font();
        if (!region_ready || !font || !needs_text_layer(text))
            return std::string(text);
        const ShapedLine line = shape(text, font->FontSize, rtl_paragraph);
        const double em = em_for(font->FontSize);
        const ImVec2 scale = ImGui::GetIO().Fonts->TexUvScale;
        std::string label;
        bool added = false;
        for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
            const ShapedGlyph& g = line.glyphs[i];
            // The toolkit adds up advances, so each is the distance to the next rounded pen: pens
            // 0, 7, 15 and width 22 give 7, 8, 7.
            const int next = i + 1 < line.glyphs.size() ? line.glyphs[i + 1].pen : line.width;
            const GlyphEntry& e = glyph(g.face, g.glyph, em);
            // A font glyph has a fixed place relative to the pen, so the same letter at another
            // offset needs a character of its own.
            PrivateUseKey key{glyph_key(g.face, g.glyph, em), next - g.pen, g.dx + e.left, line.ascent + g.dy - e.top};
            if (!e.box)
                key.glyph = 0;  // every empty glyph of one advance is the same character
            const auto code = codes.code_for(key, frame);
            if (!code)
                return std::string(text);
            if (code->fresh) {
                define(font, code->code, key, e, scale);
                added = true;
            }
            label += base::utf8::encode(code->code);
        }
        // The font finds added characters after its lookup is rebuilt; waiting until the loop is
        // done costs one rebuild per label.
        if (added)
            font->BuildLookupTable();
        label += "###";
        label += text;
        return label;
    }

    // Gives a private-use character its picture and advance. A known character is changed in
    // place, which keeps duplicates out of the glyph list; without a box it becomes an invisible
    // advance.
    void define(ImFont* font, char32_t code, const PrivateUseKey& key, const GlyphEntry& e, ImVec2 scale)
    {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        if (e.box) {
            x0 = static_cast<float>(key.x0);
            y0 = static_cast<float>(key.y0);
            x1 = x0 + static_cast<float>(e.box->w);
            y1 = y0 + static_cast<float>(e.box->h);
            u0 = static_cast<float>(region_x + e.box->x) * scale.x;
            v0 = static_cast<float>(region_y + e.box->y) * scale.y;
            u1 = static_cast<float>(region_x + e.box->x + e.box->w) * scale.x;
            v1 = static_cast<float>(region_y + e.box->y + e.box->h) * scale.y;
        }
        const auto wc = static_cast<ImWchar>(code);
        if (auto* glyph = const_cast<ImFontGlyph*>(font->FindGlyphNoFallback(wc))) {
            glyph->X0 = x0, glyph->Y0 = y0, glyph->X1 = x1, glyph->Y1 = y1;
            glyph->U0 = u0, glyph->V0 = v0, glyph->U1 = u1, glyph->V1 = v1;
            // The font keeps advances in a lookup array as well, which the rebuild in widget_label
            // brings up to date.
            glyph->AdvanceX = static_cast<float>(key.advance);
            glyph->Visible = (x0 != x1 && y0 != y1) ? 1 : 0;
            return;
        }
        // The lookup rebuild appends a tab glyph unless the last glyph is one; take it off first so
        // that the glyph list does not grow by one on every rebuild.
        if (!font->Glyphs.empty() && font->Glyphs.back().Codepoint == '\t')
            font->Glyphs.pop_back();
        font->AddGlyph(nullptr, wc, x0, y0, x1, y1, u0, v0, u1, v1, static_cast<float>(key.advance));
    }

    // Copies the boxes written since the last upload into the toolkit's texture. It needs the
    // current GL context and has to run before the frame is rendered, or new glyphs would show old
    // texels.
    void upload()
    {
        if (!region_ready || dirty.empty())
            return;
        const ImTextureID id = ImGui::GetIO().Fonts->TexID;
        if (!id)
            return;  // the renderer makes its texture from the atlas's copy, which has them
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id)));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // With the region's width as row length, a box is read straight out of pixels: one at (40,
        // 12) starts 12 rows down and 40 texels in.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, kRegionWidth);
        for (const AtlasBox& b : dirty) {
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, b.x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, b.y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, region_x + b.x, region_y + b.y, b.w, b.h, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.data());
        }
        // These settings belong to the GL context and would skew the next texture upload made
        // elsewhere.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        dirty.clear();
    }
};

// Slot 0 must be the Latin face, from which em_for takes its metrics, and slot 1 the Arabic one if
// found. The region is requested here and placed by the atlas build, so this has to come first.
// Without a toolkit context the layer can shape but not draw.
std::unique_ptr<TextLayer> TextLayer::create()
{
    auto impl = std::make_unique<Impl>();
    impl->faces.push_back(Face{fonts::builtin_fallback_face()});
    if (fonts::FaceRef arabic = load_arabic_face()) {
        impl->faces.push_back(Face{std::move(arabic)});
        impl->interface_slots.push_back(1);
        impl->has_arabic = true;
    } else {
        base::log::warn(kLogTarget, "interface text: Noto Sans Arabic not found; Arabic labels use fallback faces");
    }
    if (ImGui::GetCurrentContext()) {
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        // The region must fit beside the atlas's padding.
        if (atlas->TexDesiredWidth < 2 * kRegionWidth)
            atlas->TexDesiredWidth = 2 * kRegionWidth;
        impl->region_rect = atlas->AddCustomRectRegular(kRegionWidth, kRegionHeight);
    }
    return std::unique_ptr<TextLayer>(new TextLayer(std::move(impl)));
}

TextLayer::TextLayer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TextLayer::~TextLayer()
{
    if (t_current == this)
        t_current = nullptr;
}

// Learns where the build put the region. Until this succeeds, drawing does nothing and labels come
// back as plain text.
void TextLayer::atlas_built()
{
    if (m_impl->region_rect < 0 || !ImGui::GetCurrentContext())
        return;
    const ImFontAtlasCustomRect* rect = ImGui::GetIO().Fonts->GetCustomRectByIndex(m_impl->region_rect);
    if (!rect->IsPacked())
        return;
    m_impl->region_x = rect->X;
    m_impl->region_y = rect->Y;
    m_impl->region_ready = true;
}

// Matches "zh", "ko" and "ja" alone or with a suffix, as in "zh-TW" but not "zho". The result
// tells whether an East Asian face is in place, so other languages give true too once one has been
// added.
bool TextLayer::prepare_for_language(std::string_view language, const std::vector<std::string>& texts)
{
    auto is = [&](std::string_view code) {
        return language == code || (language.starts_with(code) && language.size() > 2 && language[2] == '-');
    };
    const bool chinese = is("zh"), korean = is("ko"), japanese = is("ja");
    if (m_impl->cjk_prepared || (!chinese && !korean && !japanese))
        return m_impl->cjk_prepared;
    return prepare_cjk(chinese, korean, texts);
}

// Unlike prepare_for_language, goes on for any language and treats all but Chinese and Korean as
// Japanese.
bool TextLayer::prepare_east_asian(std::string_view language)
{
    if (m_impl->cjk_prepared)
        return true;
    auto is = [&](std::string_view code) {
        return language == code || (language.starts_with(code) && language.size() > 2 && language[2] == '-');
    };
    return prepare_cjk(is("zh"), is("ko"), {});
}

// Collects the characters that neither the embedded nor the interface faces have and adds one font
// chosen for them. On false the faces are unchanged and a later call may try again.
bool TextLayer::prepare_cjk(bool chinese, bool korean, const std::vector<std::string>& texts)
{
    Impl& m = *m_impl;
    std::vector<fonts::FaceRef> own = fonts::embedded_cjk_faces(chinese, korean);
    for (std::uint8_t slot : m.interface_slots)
        own.push_back(m.faces[slot].face);
    std::vector<char32_t> missing = fonts::missing_interface_chars(texts, own);
    if (missing.empty()) {
        // "Settings" in the language itself; Japanese when the interface speaks none of the three.
        const std::vector<std::string> sample = {chinese ? "设置" : korean ? "설정" : "設定"};
        missing = fonts::missing_interface_chars(sample, own);
    }
    if (missing.empty() || m.faces.size() >= kMaxFaces)
        return false;
    base::log::info(kLogTarget, "interface text: " + std::to_string(missing.size()) + " characters lack a glyph");
    auto found = fonts::ui_font_fallback(chinese && !korean, korean, missing);
    if (!found)
        return false;
    const std::uint32_t index = found->face_index;
    std::string family = found->family;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(found->data));
    fonts::FaceRef face = fonts::make_face(fonts::FontData::from_shared(std::move(bytes)), index, family, "Regular",
                                           family, {});
    if (!face)
        return false;
    m.faces.push_back(Face{std::move(face)});
    // Asked after the Latin and Arabic faces but before any fallback.
    m.interface_slots.push_back(static_cast<std::uint8_t>(m.faces.size() - 1));
    // These choices were made without the new face and are looked up again when next met.
    m.fallback_for.clear();
    m.cjk_prepared = true;
    return true;
}

// Moving the counter on frees the shelves and characters of earlier frames for reuse; without it a
// full region would take no new glyphs.
void TextLayer::begin_frame()
{
    ++m_impl->frame;
}

void TextLayer::upload()
{
    m_impl->upload();
}

ShapedLine TextLayer::shape(std::string_view text, float pixel_size, bool rtl_paragraph)
{
    return m_impl->shape(text, pixel_size, rtl_paragraph);
}

// Returns the advance width of the line in pixels, even when nothing could be drawn.
float TextLayer::draw(Point2 top_left, std::string_view text, float pixel_size, std::uint32_t colour, bool rtl_paragraph)
{
    const ShapedLine line = m_impl->shape(text, pixel_size, rtl_paragraph);
    draw(top_left, line, pixel_size, colour);
    return static_cast<float>(line.width);
}

// The size must be the one the line was shaped with, because the pens are already in pixels while
// the glyphs are rasterised from this value.
void TextLayer::draw(Point2 top_left, const ShapedLine& line, float pixel_size, std::uint32_t colour)
{
    m_impl->draw(ImGui::GetWindowDrawList(), ImVec2(top_left.x, top_left.y), line, pixel_size, colour);
}

std::string TextLayer::widget_label(std::string_view text, bool rtl_paragraph)
{
    return m_impl->widget_label(text, rtl_paragraph);
}

bool TextLayer::has_arabic_face() const
{
    return m_impl->has_arabic;
}

bool TextLayer::has_east_asian_face() const
{
    return m_impl->cjk_prepared;
}

std::size_t TextLayer::cached_glyphs() const
{
    return m_impl->packer.size();
}

TextLayer* current_text_layer()
{
    return t_current;
}

// Scopes may nest and must end in reverse order, as each puts back the layer it found. A null
// layer turns shaping off within the scope.
CurrentTextLayer::CurrentTextLayer(TextLayer* layer) : m_previous(t_current)
{
    t_current = layer;
}

CurrentTextLayer::~CurrentTextLayer()
{
    t_current = m_previous;
}

// Notes the text as given, not the private-use characters it may turn into.
std::string widget_label(std::string_view text, bool rtl_paragraph)
{
    note_drawn_text(text);
    TextLayer* layer = current_text_layer();
    return layer ? layer->widget_label(text, rtl_paragraph) : std::string(text);
}

std::string hint_label(std::string_view text, bool rtl_paragraph)
{
    std::string label = widget_label(text, rtl_paragraph);
    // Only a shaped label carries the id; a text the toolkit draws itself is its own label.
    if (label != text)
        if (const std::size_t id = label.find("###"); id != std::string::npos)
            label.resize(id);
    return label;
}

// Draws each line as an item of its own, below the one before. A pixel_size of 0 or less means the
// current font size, and without a layer the toolkit's own font draws the text.
void bidi_label(std::string_view text, bool rtl, float pixel_size)
{
    note_drawn_text(text);
    TextLayer* layer = current_text_layer();
    if (!layer) {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        return;
    }
    const float size = pixel_size > 0 ? pixel_size : ImGui::GetFontSize();
    // One shaped line per line of the text: a line feed is no glyph.
    for (std::size_t start = 0; start <= text.size();) {
        // Because start may equal the size, empty text and a closing line feed still take up a
        // line: "a\n" has lines starting at 0 and 2.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        const ShapedLine line = layer->shape(part, size, rtl);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float avail = ImGui::GetContentRegionAvail().x;
        const auto width = static_cast<float>(line.width);
        const float x = rtl ? at.x + std::max(0.0f, avail - width) : at.x;
        layer->draw(Point2{x, at.y}, line, size, ImGui::GetColorU32(ImGuiCol_Text));
        // A right-to-left item claims the full available width, so that the text at its right end
        // lies inside it.
        ImGui::Dummy(ImVec2(rtl ? std::max(avail, width) : width, static_cast<float>(line.height)));
        start = end + 1;
    }
}

// Takes the direction from the first strong character. The text is noted once on either path,
// since bidi_label notes it itself.
void interface_text(std::string_view text)
{
    if (!current_text_layer() || !needs_text_layer(text)) {
        note_drawn_text(text);
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        return;
    }
    bidi_label(text, doc::first_strong_char_class(text));
}

}
