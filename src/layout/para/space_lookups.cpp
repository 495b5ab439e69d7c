#include "layout/para/space_lookups.h"

#include "fonts/harfbuzz_face.h"

#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace calvera::layout {

namespace {

// Answers a thread keeps: far more than the faces and scripts of any one document.
constexpr std::size_t kMaxKnownSplits = 4096;
// OpenType layout tables (ISO/IEC 14496-22 §6.2): the lookup flag bit that skips base glyphs, and
// the lookup types that wrap another lookup or match contexts.
constexpr std::uint16_t kIgnoreBaseGlyphs = 0x0002;
constexpr std::uint16_t kGsubExtension = 7;
constexpr std::uint16_t kGposExtension = 9;
constexpr std::uint16_t kGsubContext = 5;
constexpr std::uint16_t kGsubChainContext = 6;
constexpr std::uint16_t kGposContext = 7;
constexpr std::uint16_t kGposChainContext = 8;
constexpr std::uint16_t kGposPair = 2;
constexpr std::uint16_t kClassContextFormat = 2;

struct BlobClose {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct SetClose {
    void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};
struct BufferClose {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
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

// How a lookup may involve the space glyph.
enum class SpaceUse : std::uint8_t {
    None,
    Pairs,  // only as one glyph of an adjacent pair that is kerned
    Any,
};

// What the shaper's glyph collection leaves out: a class-based context matches a glyph missing
// from its class definitions as class 0, which the collection never lists, and a lookup that
// skips base glyphs steps over the space without naming it. Pairs: every subtable adjusts pairs.
SpaceUse lookup_space_use(const TableReader& table, bool gsub, std::uint32_t lookup, std::uint32_t space)
{
    const auto list = table.u16(8);
    if (!list)
        return SpaceUse::Any;
    const auto count = table.u16(*list);
    if (!count || lookup >= *count)
        return SpaceUse::Any;
    const auto offset = table.u16(*list + 2 + 2 * std::size_t{lookup});
    if (!offset)
        return SpaceUse::Any;
    const std::size_t at = *list + *offset;
    const auto type = table.u16(at);
    const auto flag = table.u16(at + 2);
    const auto subtables = table.u16(at + 4);
    if (!type || !flag || !subtables || (*flag & kIgnoreBaseGlyphs) != 0)
        return SpaceUse::Any;
    bool pairs = !gsub;
    for (std::size_t s = 0; s < *subtables; ++s) {
        const auto sub_offset = table.u16(at + 6 + 2 * s);
        if (!sub_offset)
            return SpaceUse::Any;
        std::size_t sub = at + *sub_offset;
        std::uint32_t sub_type = *type;
        if (sub_type == (gsub ? kGsubExtension : kGposExtension)) {
            const auto inner_type = table.u16(sub + 2);
            const auto inner = table.u32(sub + 4);
            if (!inner_type || !inner)
                return SpaceUse::Any;
            sub_type = *inner_type;
            sub += *inner;
        }
        pairs = pairs && sub_type == kGposPair;
        const bool context = sub_type == (gsub ? kGsubContext : kGposContext);
        const bool chain = sub_type == (gsub ? kGsubChainContext : kGposChainContext);
        if ((!context && !chain) || table.u16(sub) != kClassContextFormat)
            continue;
        // Context: one class definition at 4. Chained: backtrack, input and lookahead at 4, 6, 8.
        for (std::size_t k = 0; k < (chain ? 3u : 1u); ++k) {
            const auto class_def = table.u16(sub + 4 + 2 * k);
            if (!class_def)
                return SpaceUse::Any;
            if (*class_def == 0)
                continue;
            const auto cls = table.glyph_class(sub + *class_def, space);
            if (!cls || *cls == 0)
                return SpaceUse::Any;
        }
    }
    return pairs ? SpaceUse::Pairs : SpaceUse::None;
}

// The widest use of the space among the plan's lookups of one table; the input glyphs of all of
// them are added to `inputs` when given.
SpaceUse table_space_use(hb_face_t* face, hb_shape_plan_t* plan, hb_tag_t tag, hb_codepoint_t space, hb_set_t* inputs)
{
    SetPtr lookups{hb_set_create()};
    hb_ot_shape_plan_collect_lookups(plan, tag, lookups.get());
    if (hb_set_is_empty(lookups.get()))
        return SpaceUse::None;
    const std::unique_ptr<hb_blob_t, BlobClose> blob{hb_face_reference_table(face, tag)};
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    const TableReader table(std::span(reinterpret_cast<const std::uint8_t*>(data), length));
    const bool gsub = tag == HB_OT_TAG_GSUB;
    SetPtr before{hb_set_create()};
    SetPtr input{hb_set_create()};
    SetPtr after{hb_set_create()};
    SetPtr output{hb_set_create()};
    SpaceUse widest = SpaceUse::None;
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups.get(), &lookup);) {
        hb_set_clear(before.get());
        hb_set_clear(input.get());
        hb_set_clear(after.get());
        hb_set_clear(output.get());
        hb_ot_layout_lookup_collect_glyphs(face, tag, lookup, before.get(), input.get(), after.get(), output.get());
        if (inputs)
            hb_set_union(inputs, input.get());
        const SpaceUse raw = lookup_space_use(table, gsub, lookup, space);
        const bool named = hb_set_has(before.get(), space) || hb_set_has(input.get(), space) ||
                           hb_set_has(after.get(), space) || hb_set_has(output.get(), space);
        if (raw == SpaceUse::Any)
            return SpaceUse::Any;
        if (named)
            widest = raw == SpaceUse::Pairs ? SpaceUse::Pairs : SpaceUse::Any;
        if (widest == SpaceUse::Any)
            return widest;
    }
    return widest;
}

// A legacy kerning table of pairs only (the OpenType form, formats 0 and 2), which kerns a space
// with its neighbours and nothing further.
bool kern_table_of_pairs(hb_face_t* face)
{
    const std::unique_ptr<hb_blob_t, BlobClose> blob{hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'))};
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    const TableReader table(std::span(reinterpret_cast<const std::uint8_t*>(data), length));
    const auto version = table.u16(0);
    const auto count = table.u16(2);
    if (version != 0u || !count)
        return false;
    std::size_t at = 4;
    for (std::size_t k = 0; k < *count; ++k) {
        const auto sub_length = table.u16(at + 2);
        const auto coverage = table.u16(at + 4);
        if (!sub_length || !coverage || *sub_length < 6)
            return false;
        const std::uint32_t format = *coverage >> 8;
        if (format != 0 && format != 2)
            return false;
        at += *sub_length;
    }
    return true;
}

bool kerning_requested(const hb_feature_t* features, unsigned count)
{
    for (unsigned f = 0; f < count; ++f) {
        if (features[f].tag == HB_TAG('k', 'e', 'r', 'n') && features[f].value == 0)
            return false;
    }
    return true;
}

bool base_glyph(hb_face_t* face, hb_codepoint_t glyph)
{
    const hb_ot_layout_glyph_class_t cls = hb_ot_layout_get_glyph_class(face, glyph);
    return cls == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED || cls == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH;
}

bool has_table(hb_face_t* face, hb_tag_t tag)
{
    const std::unique_ptr<hb_blob_t, BlobClose> blob{hb_face_reference_table(face, tag)};
    return hb_blob_get_length(blob.get()) > 0;
}

// Whether the space and the character shaped together come out otherwise than each shaped by itself:
// they kern, or the pair could not be told apart.
bool kerns_after_space(hb_font_t* font, const hb_segment_properties_t& props, const hb_feature_t* features,
                       unsigned feature_count, char32_t c)
{
    struct Shaped {
        hb_codepoint_t glyph;
        hb_position_t advance;
        hb_position_t x_offset;
        hb_position_t y_offset;
        bool operator==(const Shaped&) const = default;
    };
    auto shape = [&](std::u32string_view text, std::array<Shaped, 2>& out) {
        std::unique_ptr<hb_buffer_t, BufferClose> buffer{hb_buffer_create()};
        hb_buffer_add_codepoints(buffer.get(), reinterpret_cast<const hb_codepoint_t*>(text.data()),
                                 static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_set_segment_properties(buffer.get(), &props);
        hb_shape(font, buffer.get(), features, feature_count);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        if (count != text.size())
            return false;
        for (unsigned g = 0; g < count; ++g) {
            if (infos[g].cluster >= out.size())
                return false;
            out[infos[g].cluster] = {infos[g].codepoint, positions[g].x_advance, positions[g].x_offset,
                                     positions[g].y_offset};
        }
        return true;
    };
    const char32_t pair[] = {U' ', c};
    std::array<Shaped, 2> together{};
    std::array<Shaped, 2> space{};
    std::array<Shaped, 2> alone{};
    if (!shape({pair, 2}, together) || !shape({pair, 1}, space) || !shape({pair + 1, 1}, alone))
        return true;
    return !(together[0] == space[0] && together[1] == alone[0]);
}

SpaceSplit compute(const fonts::FontFace& face, bool rtl, std::uint32_t script, const hb_feature_t* features,
                   unsigned feature_count)
{
    SpaceSplit split;
    hb_face_t* hface = fonts::face_hb_face(face);
    hb_font_t* font = fonts::face_hb_font(face);
    if (!hface || !font)
        return split;
    // The shaper prefers the AAT tables where a face has them, and their state machines are not
    // looked into here.
    if (hb_aat_layout_has_substitution(hface) || hb_aat_layout_has_positioning(hface) ||
        hb_aat_layout_has_tracking(hface))
        return split;
    hb_codepoint_t space = 0;
    if (!hb_font_get_nominal_glyph(font, U' ', &space) || !base_glyph(hface, space))
        return split;
    bool pairs = false;
    if (kerning_requested(features, feature_count) && has_table(hface, HB_TAG('k', 'e', 'r', 'n'))) {
        if (!kern_table_of_pairs(hface))
            return split;
        pairs = true;
    }

    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    props.script = static_cast<hb_script_t>(script);
    props.language = hb_language_get_default();
    const std::unique_ptr<hb_shape_plan_t, PlanClose> plan{
        hb_shape_plan_create_cached(hface, &props, features, feature_count, nullptr)};
    SetPtr substituted{hb_set_create()};
    if (table_space_use(hface, plan.get(), HB_OT_TAG_GSUB, space, substituted.get()) != SpaceUse::None)
        return split;
    const SpaceUse gpos = table_space_use(hface, plan.get(), HB_OT_TAG_GPOS, space, nullptr);
    if (gpos == SpaceUse::Any)
        return split;
    split.allowed = true;
    if (gpos == SpaceUse::None && !pairs)
        return split;

    // The space kerns with some glyphs: a word may begin only with a character whose glyph no
    // substitution changes and that does not kern with the space before it.
    split.pairs_only = true;
    for (char32_t c = U'!'; c < 0x7F; ++c) {
        hb_codepoint_t glyph = 0;
        split.safe_start[c] = hb_font_get_nominal_glyph(font, c, &glyph) && base_glyph(hface, glyph) &&
                              !hb_set_has(substituted.get(), glyph) &&
                              !kerns_after_space(font, props, features, feature_count, c);
    }
    return split;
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

SpaceSplit space_split(const fonts::FontFace& face, bool rtl, std::uint32_t script, const hb_feature_t* features,
                       unsigned feature_count)
{
    if (feature_count > 1)
        return {};
    Key key{face.id, script, 0, 0, rtl, feature_count == 1};
    if (feature_count == 1) {
        key.feature_tag = features[0].tag;
        key.feature_value = features[0].value;
        // A feature over part of the text would tell the words apart by where they stand.
        if (features[0].start != HB_FEATURE_GLOBAL_START || features[0].end != HB_FEATURE_GLOBAL_END)
            return {};
    }
    // Faces never change and their ids are never reused, so each thread keeps its answers. The
    // thread may be a pool's worker that lives for the process and lays out document after
    // document, each with faces of its own: past a bound, the answers start afresh.
    thread_local std::unordered_map<Key, SpaceSplit, KeyHash> known;
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    if (known.size() >= kMaxKnownSplits)
        known.clear();
    return known.emplace(key, compute(face, rtl, script, features, feature_count)).first->second;
}

}
