/*
 * Turns font bytes into faces that can be measured and shaped, and keeps a registry of faces by
 * id. make_face wraps the bytes in a HarfBuzz blob, face and font, applies variations, reads
 * metrics, weight and slant, and works out the values used to rank faces. HarfBuzz reads the bytes
 * in place, so the blob keeps shared bytes alive. Ids come from one process-wide counter, and
 * face_by_id uses them as slot numbers.
 */
#include "fonts/font_face.h"

#include "base/utf8.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/internal.h"
#include "fonts/names.h"

#include <hb-ot.h>
#include <hb.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <shared_mutex>

namespace calvera::fonts {

namespace {

// Starts at 1, so the first face does not get id 0.
std::atomic<std::uint32_t> g_next_face_id{1};

// Slots are indexed by face id; those of faces not registered stay null.
struct Registry {
    std::shared_mutex lock;
    std::vector<FaceRef> slots;
};

Registry& registry()
{
    static Registry* r = new Registry;  // faces registered stay until the process exits
    return *r;
}

// HarfBuzz calls this when the blob's last reference goes. It frees the handle made in make_blob,
// and with it that hold on the bytes.
void release_shared(void* user_data)
{
    delete static_cast<base::Bytes*>(user_data);
}

// The blob points at the bytes without copying them. Static bytes need no owner, while shared ones
// get a heap-allocated handle that lives as long as the blob.
hb_blob_t* make_blob(const FontData& data)
{
    auto bytes = data.bytes();
    if (bytes.empty())
        return hb_blob_get_empty();
    if (data.is_static())
        return hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    return hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                          HB_MEMORY_MODE_READONLY, new base::Bytes(data.shared()), release_shared);
}

// A missing table gives an empty vector, so the size checks made by callers also test for
// presence.
std::vector<std::uint8_t> table_bytes(hb_face_t* face, std::uint32_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char* p = hb_blob_get_data(blob, &length);
    std::vector<std::uint8_t> out(p, p + length);
    hb_blob_destroy(blob);
    return out;
}

// Distance from the regular weight 400: 700 gives 300 and 350 gives 50. NaN and huge values are
// handled first, because converting them to an integer is undefined.
std::int32_t weight_distance_of(float weight)
{
    if (std::isnan(weight))
        return 0;
    double d = std::fabs(double(weight) - 400.0);
    if (d >= 2147483647.0)
        return 2147483647;
    return static_cast<std::int32_t>(d);
}

}

FontData FontData::from_static(std::span<const std::uint8_t> bytes)
{
    FontData d;
    d.m_bytes = bytes;
    return d;
}

FontData FontData::from_shared(base::Bytes bytes)
{
    FontData d;
    if (bytes) {
        // The span is taken before the handle is moved away; the bytes themselves stay where they
        // are.
        d.m_bytes = std::span<const std::uint8_t>(bytes->data(), bytes->size());
        d.m_shared = std::move(bytes);
    }
    return d;
}

// Released in the reverse order of creation: the font holds a reference to the face, and the face
// to the blob.
detail::FaceInternals::~FaceInternals()
{
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

FontFace::FontFace() = default;
FontFace::~FontFace() = default;

std::string debug_string(const FontFace& face)
{
    return "FontFace(" + face.family + " " + face.style + ")";
}

std::vector<std::uint8_t> detail::face_table(const FontFace& face, std::uint32_t tag)
{
    if (!face.internals || !face.internals->face)
        return {};
    return table_bytes(face.internals->face, tag);
}

hb_face_t* face_hb_face(const FontFace& face)
{
    return face.internals ? face.internals->face : nullptr;
}

hb_font_t* face_hb_font(const FontFace& face)
{
    return face.internals ? face.internals->font : nullptr;
}

std::uint32_t peek_next_face_id()
{
    return g_next_face_id.load();
}

// Returns null when the index is out of range or the face has no glyphs, which covers empty data
// too. These checks come before an id is drawn, so a failed call uses none up.
std::shared_ptr<FontFace> make_face(FontData data, std::uint32_t index, std::string family, std::string style,
                                    std::string legacy_family, std::vector<Variation> variations)
{
    auto internals = std::make_unique<detail::FaceInternals>();
    internals->blob = make_blob(data);
    if (index >= hb_face_count(internals->blob))
        return nullptr;
    internals->face = hb_face_create(internals->blob, index);
    if (hb_face_get_glyph_count(internals->face) == 0)
        return nullptr;
    hb_face_make_immutable(internals->face);
    internals->font = hb_font_create(internals->face);

    auto face = std::make_shared<FontFace>();
    hb_face_t* hface = internals->face;
    hb_font_t* font = internals->font;

    if (!variations.empty()) {
        std::vector<hb_variation_t> settings;
        for (const auto& v : variations)
            settings.push_back({v.tag, v.value});
        // An fvar header takes 16 bytes; with less, the font is left at its default. Variations
        // must be set before the font is made immutable and before the metrics are read, so that
        // these match the chosen instance.
        if (table_bytes(hface, HB_TAG('f', 'v', 'a', 'r')).size() >= 16)
            hb_font_set_variations(font, settings.data(), static_cast<unsigned>(settings.size()));
        unsigned length = 0;
        const int* coords = hb_font_get_var_coords_normalized(font, &length);
        if (coords)
            face->coords.assign(coords, coords + length);
    }
    hb_font_make_immutable(font);

    unsigned upem = hb_face_get_upem(hface);
    face->units_per_em = upem == 0 ? 1.0 : double(upem);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(font, &extents);
    face->ascent = extents.ascender;
    // HarfBuzz gives the descender as negative below the baseline, so -212 becomes a descent of
    // 212.
    face->descent = -double(extents.descender);
    hb_position_t cap = 0;
    hb_position_t x = 0;
    bool has_cap = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap);
    bool has_x = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_X_HEIGHT, &x);
    // A missing, zero or negative height is estimated from the ascent: an ascent of 1000 gives a
    // cap height of 720 and an x-height of 500.
    face->cap_height = has_cap && cap > 0 ? double(cap) : face->ascent * 0.72;
    face->x_height = has_x && x > 0 ? double(x) : face->ascent * 0.5;

    auto os2 = table_bytes(hface, HB_TAG('O', 'S', '/', '2'));
    auto head = table_bytes(hface, HB_TAG('h', 'e', 'a', 'd'));
    std::uint16_t mac_style = head.size() >= 46 ? detail::read_u16(head, 44) : 0;
    // Later sources override earlier ones: the default 400, the bold bit in head, the OS/2 weight
    // class, the style name of a varied face, and last an explicit wght value.
    float weight = 400;
    if (os2.size() >= 6)
        weight = detail::read_u16(os2, 4);
    else if (mac_style & 1)
        weight = 700;
    // The OS/2 weight describes the font's default instance, so a varied face goes by its style
    // name instead.
    if (!variations.empty())
        weight = style_weight(style);
    std::optional<float> ital;
    std::optional<float> slnt;
    for (const auto& v : variations) {
        if (v.tag == make_tag('w', 'g', 'h', 't'))
            weight = v.value;
        else if (v.tag == make_tag('i', 't', 'a', 'l'))
            ital = v.value;
        else if (v.tag == make_tag('s', 'l', 'n', 't'))
            slnt = v.value;
    }
    // An ital or slnt value decides alone, ital first, whatever the name says: slnt -12 is italic,
    // 0 is upright. Otherwise the italic and oblique bits in OS/2, or the head bit when OS/2 is
    // too short, are joined with the style name.
    bool italic = false;
    if (ital) {
        italic = *ital >= 0.5f;
    } else if (slnt) {
        italic = std::fabs(*slnt) > 0.1f;
    } else {
        bool said_italic = false;
        if (os2.size() >= 64)
            said_italic = (detail::read_u16(os2, 62) & ((1u << 0) | (1u << 9))) != 0;
        else
            said_italic = (mac_style & 2) != 0;
        italic = said_italic || style_is_italic(style);
    }

    // A GSUB header alone takes 10 bytes, so a shorter table counts as none.
    internals->has_gsub = table_bytes(hface, HB_TAG('G', 'S', 'U', 'B')).size() >= 10;
    {
        // Only the length is kept; the inner block frees the copied table at once.
        auto cmap = table_bytes(hface, HB_TAG('c', 'm', 'a', 'p'));
        internals->cmap_length = static_cast<std::uint32_t>(cmap.size());
    }
    internals->arabic_rank = arabic_family_rank(family);
    internals->ui_family = base::equals_ignore_ascii_case(family, "Source Sans 3");
    internals->weight_distance = weight_distance_of(weight);
    internals->lower_family = base::to_ascii_lower(family);
    internals->letter_class = detail::letter_class_of(os2, internals->lower_family);

    // The names are moved only now, because the ranks, weight and slant above still read them.
    face->family = std::move(family);
    face->style = std::move(style);
    face->legacy_family = std::move(legacy_family);
    face->index = index;
    face->data = std::move(data);
    face->variations = std::move(variations);
    face->weight = weight;
    face->italic = italic;
    face->internals = std::move(internals);
    face->id = g_next_face_id.fetch_add(1);
    return face;
}

// Takes the name first, then the PANOSE bytes, then the IBM class; lower_family must already be in
// lower case. "sans" is tested before "serif" so that a name with "sans serif" counts as sans.
detail::LetterClass detail::letter_class_of(std::span<const std::uint8_t> os2, std::string_view lower_family)
{
    auto named = [&](std::string_view word) { return lower_family.find(word) != std::string_view::npos; };
    if (named("sans") || named("kufi"))
        return LetterClass::Sans;
    if (named("serif") || named("naskh"))
        return LetterClass::Serif;
    if (os2.size() >= 34) {
        const std::uint8_t family_type = os2[32];
        const std::uint8_t serif_style = os2[33];
        // Family type 2 is Latin text. Serif style 3 gives Serif and 11 gives Sans, while 14
        // decides nothing and leaves it to the class byte below.
        if (family_type == 2 && serif_style >= 2 && serif_style <= 10)
            return LetterClass::Serif;
        if (family_type == 2 && serif_style >= 11 && serif_style <= 13)
            return LetterClass::Sans;
    }
    if (os2.size() >= 32) {
        const std::uint8_t ibm_class = os2[30];
        if ((ibm_class >= 1 && ibm_class <= 5) || ibm_class == 7)
            return LetterClass::Serif;
        if (ibm_class == 8)
            return LetterClass::Sans;
    }
    return LetterClass::Unknown;
}

// Registers the face on first use and returns a reference that stays valid after the lock is
// released, since a filled slot is never replaced.
const FontFace& face_by_id(const FaceRef& face)
{
    auto& r = registry();
    std::uint32_t id = face->id;
    {
        std::shared_lock lock(r.lock);
        if (id < r.slots.size() && r.slots[id])
            return *r.slots[id];
    }
    std::unique_lock lock(r.lock);
    // Id 7 with three slots grows the table to eight. The slot is tested again because another
    // thread may have filled it between the two locks.
    if (r.slots.size() < std::size_t(id) + 1)
        r.slots.resize(std::size_t(id) + 1);
    if (!r.slots[id])
        r.slots[id] = face;
    return *r.slots[id];
}

}
