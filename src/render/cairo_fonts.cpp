#include "render/cairo_fonts.h"

#include "fonts/glyphs.h"

#include "fonts/harfbuzz_face.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace calvera::render {

namespace {

struct FontTable {
    std::mutex lock;
    FT_Library library = nullptr;
    // By face id and slot.
    std::unordered_map<std::uint64_t, std::unique_ptr<CairoFont>> fonts;
    std::unordered_map<std::uint64_t, bool> failed;
    std::uint32_t leased = 0;  // a bit per slot
    std::uint32_t next_shared = 0;
};

FontTable& table()
{
    static FontTable* t = [] {
        auto* t = new FontTable();  // never destroyed: font faces outlive every drawing
        FT_Init_FreeType(&t->library);
        return t;
    }();
    return *t;
}

const cairo_user_data_key_t kFtFaceKey{};

void done_ft_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}

std::optional<base::Bytes> pinned_instance(const fonts::FontFace& face)
{
    if (face.variations.empty())
        return std::nullopt;
    hb_face_t* hb = fonts::face_hb_face(face);
    if (!hb)
        return std::nullopt;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return std::nullopt;
    // Every glyph under its own id, so that the shaped glyph ids stay valid in the instance.
    hb_set_invert(hb_subset_input_unicode_set(input));
    hb_set_invert(hb_subset_input_glyph_set(input));
    hb_set_clear(hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG));
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE |
                                         HB_SUBSET_FLAGS_GLYPH_NAMES | HB_SUBSET_FLAGS_NAME_LEGACY);
    unsigned axis_count = hb_ot_var_get_axis_count(hb);
    std::vector<hb_ot_var_axis_info_t> axes(axis_count);
    hb_ot_var_get_axis_infos(hb, 0, &axis_count, axes.data());
    for (unsigned i = 0; i < axis_count; ++i) {
        float value = axes[i].default_value;
        for (const auto& v : face.variations) {
            if (v.tag == axes[i].tag)
                value = v.value;
        }
        hb_subset_input_pin_axis_location(input, hb, axes[i].tag, value);
    }
    hb_face_t* out = hb_subset_or_fail(hb, input);
    hb_subset_input_destroy(input);
    if (!out)
        return std::nullopt;
    hb_blob_t* blob = hb_face_reference_blob(out);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::optional<base::Bytes> result;
    if (data && length > 0)
        result = base::make_bytes(std::vector<std::uint8_t>(data, data + length));
    hb_blob_destroy(blob);
    hb_face_destroy(out);
    return result;
}

std::optional<std::string> embedding_refusal(const fonts::FontFace& face)
{
    hb_face_t* hb = fonts::face_hb_face(face);
    if (!hb)
        return "the font does not load";
    hb_blob_t* os2 = hb_face_reference_table(hb, HB_TAG('O', 'S', '/', '2'));
    unsigned length = 0;
    const auto* d = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(os2, &length));
    std::optional<std::string> refusal;
    // fsType (OpenType OS/2, offset 8): only "restricted licence" with no other bit forbids embedding.
    if (d && length >= 10) {
        const unsigned fs_type = unsigned(d[8] << 8 | d[9]);
        if ((fs_type & 0x000F) == 0x0002)
            refusal = "its licence forbids embedding";
    }
    hb_blob_destroy(os2);
    return refusal;
}

FontSlot::FontSlot()
{
    FontTable& t = table();
    const std::lock_guard guard(t.lock);
    for (std::uint32_t i = 0; i < kFontSlots; ++i) {
        if (!(t.leased & (1U << i))) {
            t.leased |= 1U << i;
            m_index = i;
            m_leased = true;
            return;
        }
    }
    m_index = t.next_shared++ % kFontSlots;
}

FontSlot::~FontSlot()
{
    if (!m_leased)
        return;
    FontTable& t = table();
    const std::lock_guard guard(t.lock);
    t.leased &= ~(1U << m_index);
}

namespace {

// The font file with its 'COLR' table hidden under another tag. FreeType calls a face with layered
// colour glyphs a colour face, and the 2D library then writes its glyphs into a PDF as pictures
// in one colour; hidden, the glyphs are plain outlines, embedded as such, and the layers are drawn
// one by one in their colours. Null when the table directory cannot be read.
base::Bytes with_colour_layers_hidden(const base::Bytes& bytes, std::uint32_t index)
{
    const std::vector<std::uint8_t>& b = *bytes;
    auto u32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at > b.size() || b.size() - at < 4)
            return std::nullopt;
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    std::size_t directory = 0;
    if (u32(0) == 0x74746366U) {  // 'ttcf': the face's directory is listed after the header
        const auto count = u32(8);
        if (!count || index >= *count)
            return nullptr;
        const auto at = u32(12 + std::size_t(index) * 4);
        if (!at)
            return nullptr;
        directory = *at;
    }
    const auto head = u32(directory + 4);
    if (!head)
        return nullptr;
    const std::size_t tables = *head >> 16;
    auto copy = std::make_shared<std::vector<std::uint8_t>>(b);
    bool hidden = false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = directory + 12 + i * 16;
        if (u32(record) == 0x434F4C52U) {  // 'COLR' becomes 'COLx', which no reader knows
            (*copy)[record + 3] = 'x';
            hidden = true;
        }
    }
    return hidden ? base::Bytes(std::move(copy)) : nullptr;
}

}

const CairoFont* cairo_font_for(const fonts::FontFace& face, std::uint32_t slot)
{
    FontTable& t = table();
    const std::uint64_t key = std::uint64_t(face.id) << 8 | (slot % kFontSlots);
    {
        std::lock_guard guard(t.lock);
        if (auto it = t.fonts.find(key); it != t.fonts.end())
            return it->second.get();
        if (t.failed.contains(key))
            return nullptr;
    }
    base::Bytes bytes;
    std::uint32_t index = face.index;
    // Another slot's file serves this one: a pinned instance is made once.
    const CairoFont* sibling = nullptr;
    {
        std::lock_guard guard(t.lock);
        for (std::uint32_t other = 0; other < kFontSlots && !sibling; ++other) {
            if (auto it = t.fonts.find(std::uint64_t(face.id) << 8 | other); it != t.fonts.end())
                sibling = it->second.get();
        }
    }
    if (sibling) {
        bytes = sibling->bytes;
        index = sibling->index;
    } else if (auto pinned = pinned_instance(face)) {
        bytes = *pinned;
        index = 0;
    } else if (face.data.shared()) {
        bytes = face.data.shared();
    } else {
        const auto span = face.data.bytes();
        bytes = base::make_bytes(std::vector<std::uint8_t>(span.begin(), span.end()));
    }
    // Layered colour glyphs are drawn layer by layer; bitmap colour glyphs (emoji strikes) are
    // left to the library, which draws those itself.
    if (!sibling && fonts::face_has_colour_layers(face) && !fonts::face_has_colour_bitmaps(face))
        if (base::Bytes plain = with_colour_layers_hidden(bytes, index))
            bytes = std::move(plain);

    std::lock_guard guard(t.lock);
    if (auto it = t.fonts.find(key); it != t.fonts.end())
        return it->second.get();
    FT_Face ft = nullptr;
    if (!t.library || FT_New_Memory_Face(t.library, bytes->data(), FT_Long(bytes->size()), FT_Long(index), &ft) != 0) {
        t.failed[key] = true;
        return nullptr;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cf, &kFtFaceKey, ft, done_ft_face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cf);
        FT_Done_Face(ft);
        t.failed[key] = true;
        return nullptr;
    }
    auto font = std::make_unique<CairoFont>(CairoFont{cf, bytes, index});
    const CairoFont* result = font.get();
    t.fonts.emplace(key, std::move(font));
    return result;
}

}
