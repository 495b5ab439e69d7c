#include "layout/para/space_lookups.h"

#include "fonts/harfbuzz_face.h"

#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

namespace calvera::layout {

namespace {

// OpenType layout tables (ISO/IEC 14496-22 §6.2): the lookup flag bit that skips base glyphs, and
// the lookup types that wrap another lookup or match contexts.
constexpr std::uint16_t kIgnoreBaseGlyphs = 0x0002;
constexpr std::uint16_t kGsubExtension = 7;
constexpr std::uint16_t kGposExtension = 9;
constexpr std::uint16_t kGsubContext = 5;
constexpr std::uint16_t kGsubChainContext = 6;
constexpr std::uint16_t kGposContext = 7;
constexpr std::uint16_t kGposChainContext = 8;
constexpr std::uint16_t kClassContextFormat = 2;

struct BlobClose {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct SetClose {
    void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};
struct PlanClose {
    void operator()(hb_shape_plan_t* plan) const { hb_shape_plan_destroy(plan); }
};
using SetPtr = std::unique_ptr<hb_set_t, SetClose>;

// A table read with every offset checked against its length; a read outside it gives none.
class TableReader {
public:
    explicit TableReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<std::uint32_t> u16(std::size_t at) const
    {
        if (at > m_bytes.size() || m_bytes.size() - at < 2)
            return std::nullopt;
        return std::uint32_t{m_bytes[at]} << 8 | m_bytes[at + 1];
    }
    std::optional<std::uint32_t> u32(std::size_t at) const
    {
        const auto high = u16(at);
        const auto low = u16(at + 2);
        if (!high || !low)
            return std::nullopt;
        return *high << 16 | *low;
    }

    // The class of a glyph in the class definition at `at`; none when the table is broken.
    std::optional<std::uint32_t> glyph_class(std::size_t at, std::uint32_t glyph) const
    {
        const auto format = u16(at);
        if (format == 1u) {
            const auto start = u16(at + 2);
            const auto count = u16(at + 4);
            if (!start || !count)
                return std::nullopt;
            if (glyph < *start || glyph - *start >= *count)
                return 0u;
            return u16(at + 6 + 2 * std::size_t{glyph - *start});
        }
        if (format == 2u) {
            const auto ranges = u16(at + 2);
            if (!ranges)
                return std::nullopt;
            for (std::size_t r = 0; r < *ranges; ++r) {
                const std::size_t record = at + 4 + 6 * r;
                const auto first = u16(record);
                const auto last = u16(record + 2);
                if (!first || !last)
                    return std::nullopt;
                if (glyph >= *first && glyph <= *last)
                    return u16(record + 4);
            }
            return 0u;
        }
        return std::nullopt;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

// What the shaper's glyph collection leaves out: a class-based context matches a glyph missing
// from its class definitions as class 0, which the collection never lists, and a lookup that
// skips base glyphs steps over the space without naming it.
bool lookup_may_see_space(const TableReader& table, bool gsub, std::uint32_t lookup, std::uint32_t space)
{
    const auto list = table.u16(8);
    if (!list)
        return true;
    const auto count = table.u16(*list);
    if (!count || lookup >= *count)
        return true;
    const auto offset = table.u16(*list + 2 + 2 * std::size_t{lookup});
    if (!offset)
        return true;
    const std::size_t at = *list + *offset;
    const auto type = table.u16(at);
    const auto flag = table.u16(at + 2);
    const auto subtables = table.u16(at + 4);
    if (!type || !flag || !subtables || (*flag & kIgnoreBaseGlyphs) != 0)
        return true;
    for (std::size_t s = 0; s < *subtables; ++s) {
        const auto sub_offset = table.u16(at + 6 + 2 * s);
        if (!sub_offset)
            return true;
        std::size_t sub = at + *sub_offset;
        std::uint32_t sub_type = *type;
        if (sub_type == (gsub ? kGsubExtension : kGposExtension)) {
            const auto inner_type = table.u16(sub + 2);
            const auto inner = table.u32(sub + 4);
            if (!inner_type || !inner)
                return true;
            sub_type = *inner_type;
            sub += *inner;
        }
        const bool context = sub_type == (gsub ? kGsubContext : kGposContext);
        const bool chain = sub_type == (gsub ? kGsubChainContext : kGposChainContext);
        if ((!context && !chain) || table.u16(sub) != kClassContextFormat)
            continue;
        // Context: one class definition at 4. Chained: backtrack, input and lookahead at 4, 6, 8.
        for (std::size_t k = 0; k < (chain ? 3u : 1u); ++k) {
            const auto class_def = table.u16(sub + 4 + 2 * k);
            if (!class_def)
                return true;
            if (*class_def == 0)
                continue;
            const auto cls = table.glyph_class(sub + *class_def, space);
            if (!cls || *cls == 0)
                return true;
        }
    }
    return false;
}

bool table_may_see_space(hb_face_t* face, hb_shape_plan_t* plan, hb_tag_t tag, hb_codepoint_t space)
{
    SetPtr lookups{hb_set_create()};
    hb_ot_shape_plan_collect_lookups(plan, tag, lookups.get());
    if (hb_set_is_empty(lookups.get()))
        return false;
    const std::unique_ptr<hb_blob_t, BlobClose> blob{hb_face_reference_table(face, tag)};
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    const TableReader table(std::span(reinterpret_cast<const std::uint8_t*>(data), length));
    const bool gsub = tag == HB_OT_TAG_GSUB;
    SetPtr before{hb_set_create()};
    SetPtr input{hb_set_create()};
    SetPtr after{hb_set_create()};
    SetPtr output{hb_set_create()};
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups.get(), &lookup);) {
        hb_set_clear(before.get());
        hb_set_clear(input.get());
        hb_set_clear(after.get());
        hb_set_clear(output.get());
        hb_ot_layout_lookup_collect_glyphs(face, tag, lookup, before.get(), input.get(), after.get(), output.get());
        if (hb_set_has(before.get(), space) || hb_set_has(input.get(), space) || hb_set_has(after.get(), space) ||
            hb_set_has(output.get(), space) || lookup_may_see_space(table, gsub, lookup, space))
            return true;
    }
    return false;
}

bool kerning_requested(const hb_feature_t* features, unsigned count)
{
    for (unsigned f = 0; f < count; ++f) {
        if (features[f].tag == HB_TAG('k', 'e', 'r', 'n') && features[f].value == 0)
            return false;
    }
    return true;
}

bool has_table(hb_face_t* face, hb_tag_t tag)
{
    const std::unique_ptr<hb_blob_t, BlobClose> blob{hb_face_reference_table(face, tag)};
    return hb_blob_get_length(blob.get()) > 0;
}

bool compute(const fonts::FontFace& face, bool rtl, std::uint32_t script, const hb_feature_t* features,
             unsigned feature_count)
{
    hb_face_t* hface = fonts::face_hb_face(face);
    hb_font_t* font = fonts::face_hb_font(face);
    if (!hface || !font)
        return false;
    // The shaper prefers the AAT tables where a face has them, and their state machines are not
    // looked into here.
    if (hb_aat_layout_has_substitution(hface) || hb_aat_layout_has_positioning(hface) ||
        hb_aat_layout_has_tracking(hface))
        return false;
    hb_codepoint_t space = 0;
    if (!hb_font_get_nominal_glyph(font, U' ', &space))
        return false;
    const hb_ot_layout_glyph_class_t space_class = hb_ot_layout_get_glyph_class(hface, space);
    if (space_class != HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED && space_class != HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH)
        return false;
    if (kerning_requested(features, feature_count) && has_table(hface, HB_TAG('k', 'e', 'r', 'n')))
        return false;

    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    props.script = static_cast<hb_script_t>(script);
    props.language = hb_language_get_default();
    const std::unique_ptr<hb_shape_plan_t, PlanClose> plan{
        hb_shape_plan_create_cached(hface, &props, features, feature_count, nullptr)};
    return !table_may_see_space(hface, plan.get(), HB_OT_TAG_GSUB, space) &&
           !table_may_see_space(hface, plan.get(), HB_OT_TAG_GPOS, space);
}

struct Key {
    std::uint32_t face = 0;
    std::uint32_t script = 0;
    std::uint32_t feature_tag = 0;
    std::uint32_t feature_value = 0;
    bool rtl = false;
    bool has_feature = false;

    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const
    {
        std::uint64_t h = (std::uint64_t{k.face} << 32 | k.script) * 0x9E3779B97F4A7C15ull;
        h ^= (std::uint64_t{k.feature_tag} << 32 | k.feature_value) + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h ^ (k.rtl ? 1u : 0u) ^ (k.has_feature ? 2u : 0u));
    }
};

}

bool shapes_apart_at_spaces(const fonts::FontFace& face, bool rtl, std::uint32_t script, const hb_feature_t* features,
                            unsigned feature_count)
{
    if (feature_count > 1)
        return false;
    Key key{face.id, script, 0, 0, rtl, feature_count == 1};
    if (feature_count == 1) {
        key.feature_tag = features[0].tag;
        key.feature_value = features[0].value;
        // A feature over part of the text would tell the words apart by where they stand.
        if (features[0].start != HB_FEATURE_GLOBAL_START || features[0].end != HB_FEATURE_GLOBAL_END)
            return false;
    }
    // Faces never change and their ids are never reused, so each thread keeps its answers.
    thread_local std::unordered_map<Key, bool, KeyHash> known;
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    const bool apart = compute(face, rtl, script, features, feature_count);
    known.emplace(key, apart);
    return apart;
}

}
