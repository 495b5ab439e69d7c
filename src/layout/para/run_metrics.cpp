/*
 * Gives each font use in a paragraph an index into its list of metrics records, so that clusters
 * with equal style, face and flags share one. A lookup settles the face, hashes the main
 * properties, and compares the candidates under that hash in full before it computes and appends a
 * new record. Where no face is given, or a fallback face must be measured as the style's own, the
 * family name first passes through the Cambria substitution.
 */
#include "layout/para/run_metrics.h"

#include "base/utf8.h"
#include "fonts/metrics.h"
#include "fonts/resolve.h"
#include "layout/para/para_build.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>

namespace calvera::layout {

namespace {

// A style that hashes equal to more records than this simply gets a record of its own.
constexpr std::size_t kMaxCandidateScan = 64;

// A 10 point superscript is thus set at 6.5 points and raised 3.3; a subscript is lowered 1.4.
constexpr float kScriptSizeFactor = 0.65f;
constexpr float kSmallCapsSizeFactor = 0.8f;
constexpr float kSuperscriptRise = 0.33f;
constexpr float kSubscriptDrop = 0.14f;
// An explicit face of at least this weight counts as bold already and gets no synthetic
// emboldening.
constexpr float kBoldWeight = 600;

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    // splitmix64's finaliser over the running value: cheap, and every input bit reaches every output bit.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h;
}

// Covers only part of the style and leaves out the fallback flag, so equal hashes do not prove
// equal uses; run_metrics_index compares the rest.
std::uint64_t key_hash(const RunStyle& style, std::uint32_t face_id, bool small_caps)
{
    std::uint64_t h = mix(face_id, small_caps ? 1 : 0);
    h = mix(h, std::hash<std::string>{}(style.font));
    h = mix(h, std::bit_cast<std::uint32_t>(style.size));
    h = mix(h, (style.bold ? 1u : 0u) | (style.italic ? 2u : 0u) | (std::uint32_t(style.vertAlign) << 2));
    return h;
}

}

namespace {

// family_or_cambria without copying the name.
std::string_view family_or_cambria_view(const std::vector<std::string>& roman_fonts, const std::string& name)
{
    // The returned view borrows from `name`, which must outlive it.
    if (roman_fonts.empty())
        return name;
    bool declared = std::any_of(roman_fonts.begin(), roman_fonts.end(),
                                [&](const std::string& roman) { return base::equals_ignore_ascii_case(roman, name); });
    if (!declared || fonts::family_installed(name) || fonts::family_installed(fonts::strip_family_script_suffix(name)))
        return name;
    // A roman font is kept out of the general sans-serif substitutes only: a name with substitutes
    // of its own (Times New Roman's metric twin, an Arabic family's faces) keeps them, or a
    // document set in Times would be measured in Cambria's metrics.
    if (fonts::has_named_substitutes(name))
        return name;
    return "Cambria";
}

}

std::string family_or_cambria(const std::vector<std::string>& roman_fonts, const std::string& name)
{
    return std::string(family_or_cambria_view(roman_fonts, name));
}

std::uint32_t run_metrics_index(ParaBuild& build, const RunStyleRef& style, FacePtr face, bool small_caps,
                                FaceOrigin origin)
{
    const RunStyle& s = *style;
    FacePtr used = face;
    bool synthetic_bold = false;
    bool synthetic_italic = false;
    // The origin matters only with an explicit face; without one the use counts as chosen.
    const bool fallback = face && origin == FaceOrigin::Fallback;
    if (face) {
        synthetic_bold = s.bold && face->weight < kBoldWeight;
        synthetic_italic = s.italic && !face->italic;
    } else {
        fonts::ResolvedFace resolved =
            fonts::resolve_family(family_or_cambria_view(build.roman_fonts, s.font), s.bold, s.italic);
        used = resolved.face;
        synthetic_bold = resolved.synthetic_bold;
        synthetic_italic = resolved.synthetic_italic;
    }

    std::uint64_t hash = key_hash(s, used->id, small_caps);
    // Creates an empty list the first time a hash is seen. The reference is used again at the end
    // to register the new record.
    std::vector<MetricsCandidate>& candidates = build.metrics_index[hash];
    std::vector<RunMetrics>& records = build.para.run_metrics;
    std::size_t scanned = 0;
    for (auto it = candidates.rbegin(); it != candidates.rend() && scanned < kMaxCandidateScan; ++it, ++scanned) {
        // The fallback flag must match even for the same face, because it decides whose ascent and
        // descent the record holds.
        if (it->small_caps != small_caps || it->fallback != fallback)
            continue;
        const RunMetrics& record = records[it->index];
        if (record.face->id != used->id)
            continue;
        // The pointer test spares the full comparison when the same style object comes back; equal
        // copies, such as those hidden_run makes, still match by value.
        if (record.style == style || *record.style == s)
            return it->index;
    }

    RunMetrics record;
    record.face = used;
    record.style = style;
    bool script = s.vertAlign == doc::VertAlign::Superscript || s.vertAlign == doc::VertAlign::Subscript;
    // The factors multiply: small capitals in a 10 point superscript come to 10 * 0.65 * 0.8 =
    // 5.2.
    record.size = s.size * (script ? kScriptSizeFactor : 1.0f) * (small_caps ? kSmallCapsSizeFactor : 1.0f);
    record.synthetic_bold = synthetic_bold;
    record.synthetic_italic = synthetic_italic;
    FacePtr measured = used;
    if (fallback)
        measured = fonts::resolve_family(family_or_cambria_view(build.roman_fonts, s.font), s.bold, s.italic).face;
    fonts::VerticalMetrics metrics = fonts::face_vertical_metrics(*measured);
    // Converts font units to points at the scaled size, so a superscript also has a smaller
    // ascent. The lower bound of 1 prevents a division by zero.
    double scale = record.size / std::max(measured->units_per_em, 1.0);
    record.ascent = static_cast<float>(metrics.ascent * scale);
    record.descent = static_cast<float>(metrics.descent * scale);
    // The shift is taken from the unscaled style size and added to the style's own position: a 10
    // point superscript with position 2 rises 5.3.
    record.rise = s.position;
    if (s.vertAlign == doc::VertAlign::Superscript)
        record.rise += kSuperscriptRise * s.size;
    else if (s.vertAlign == doc::VertAlign::Subscript)
        record.rise -= kSubscriptDrop * s.size;

    std::size_t index = records.size();
    records.push_back(std::move(record));
    auto index32 = index > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                    : static_cast<std::uint32_t>(index);
    // Registered under the same hash, so the next equal use finds this record instead of adding
    // another.
    candidates.push_back({index32, small_caps, fallback});
    return index32;
}

}
