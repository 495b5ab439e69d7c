/*
 * Finds a face usable for equation layout and decodes its OpenType MATH table from raw big-endian
 * bytes. math_face tries the requested family, then a built-in list, and asks math_data about a
 * matching face; math_data fetches the table, hands it to parse_math_table and keeps the outcome
 * by face id. The parser reads the constants first, then per-glyph values and stretchy
 * constructions, both keyed through parse_coverage. Two caches hold results behind separate
 * mutexes. Neither mutex is held while resolving or parsing, so two threads may do the same work
 * at once.
 */
#include "fonts/math.h"

#include "base/utf8.h"
#include "fonts/font_db.h"
#include "fonts/internal.h"
#include "fonts/matching.h"
#include "fonts/resolve.h"

#include <hb.h>

#include <mutex>
#include <string>

namespace calvera::fonts {

namespace {

// Tried in this order after the requested family, so moving an entry changes which installed font
// supplies the math data.
constexpr std::string_view kMathFamilies[] = {
    "Cambria Math",         "STIX Two Math",     "XITS Math",           "Libertinus Math",
    "TeX Gyre Termes Math", "TeX Gyre Pagella Math", "Latin Modern Math", "DejaVu Math TeX Gyre",
    "Asana Math",           "Noto Sans Math",
};

// Coverage indices from this one up are not kept: no font has that many glyphs in one table.
constexpr std::size_t kMaxCoverageIndex = 70'000;

// Bounds-checked big-endian reads: every offset in the table comes from the file.
struct Reader {
    // Borrowed bytes: a Reader must not outlive the table it was built on.
    std::span<const std::uint8_t> d;

    // The offset is tested first, so the subtraction cannot wrap and no sum can overflow. With 10
    // bytes, offset 8 and length 2 fit, offset 9 and length 2 do not.
    bool fits(std::size_t at, std::size_t len) const { return at <= d.size() && len <= d.size() - at; }
    std::optional<std::uint16_t> u16(std::size_t at) const
    {
        if (!fits(at, 2))
            return std::nullopt;
        return detail::read_u16(d, at);
    }
    std::uint16_t u16_or(std::size_t at, std::uint16_t fallback) const { return u16(at).value_or(fallback); }
    std::int16_t i16_or(std::size_t at, std::int16_t fallback) const
    {
        auto v = u16(at);
        return v ? static_cast<std::int16_t>(*v) : fallback;
    }
};

// Handles the layout shared by the italic correction and top accent tables: coverage offset,
// count, then records. Record i belongs to the glyph at coverage index i, so the shorter of the
// two lists ends the loop. An unusable header gives an empty map.
std::unordered_map<std::uint32_t, std::int16_t> parse_value_table(const Reader& r, std::size_t p)
{
    std::unordered_map<std::uint32_t, std::int16_t> out;
    auto cov_off = r.u16(p);
    auto count = r.u16(p + 2);
    if (!cov_off || *cov_off == 0 || p + *cov_off >= r.d.size() || !count)
        return out;
    auto coverage = parse_coverage(r.d, p + *cov_off);
    for (std::size_t i = 0; i < *count && i < coverage.size(); ++i) {
        // A record is a 16-bit value followed by a 16-bit device table offset; only the value is
        // kept.
        std::size_t rec = p + 4 + 4 * i;
        if (!r.fits(rec, 4))
            break;
        if (coverage[i] != kNoCoverageGlyph)
            out[coverage[i]] = static_cast<std::int16_t>(detail::read_u16(r.d, rec));
    }
    return out;
}

// Both the coverage offset and the construction offsets count from base, the start of
// MathVariants. A zero or out-of-range construction offset skips that glyph only, while an
// unusable coverage gives an empty map.
std::unordered_map<std::uint32_t, GlyphConstruction> parse_constructions(const Reader& r, std::size_t base,
                                                                         std::size_t coverage_field, std::size_t count,
                                                                         std::size_t offsets)
{
    std::unordered_map<std::uint32_t, GlyphConstruction> out;
    auto cov_off = r.u16(coverage_field);
    if (!cov_off || *cov_off == 0 || base + *cov_off >= r.d.size())
        return out;
    auto coverage = parse_coverage(r.d, base + *cov_off);
    for (std::size_t i = 0; i < count && i < coverage.size(); ++i) {
        auto off = r.u16(offsets + 2 * i);
        if (!off || *off == 0)
            continue;
        std::size_t h = base + *off;
        if (h >= r.d.size())
            continue;
        GlyphConstruction c;
        // The variant count sits at h + 2, after the assembly offset, and glyph and advance pairs
        // follow from h + 4. A cut table keeps the pairs that fit.
        if (auto v = r.u16(h + 2); v && r.fits(h, 4)) {
            std::size_t n = std::min<std::size_t>(*v, kMaxMathVariants);
            for (std::size_t k = 0; k < n; ++k) {
                std::size_t rec = h + 4 + 4 * k;
                if (!r.fits(rec, 4))
                    break;
                c.variants.push_back({detail::read_u16(r.d, rec), detail::read_u16(r.d, rec + 2)});
            }
        }
        // The assembly offset counts from h, not from base. The assembly opens with a 4-byte
        // italics correction, which is skipped, then the part count at a + 4 and 10-byte parts
        // from a + 6.
        if (auto a_off = r.u16(h); a_off && *a_off != 0) {
            std::size_t a = h + *a_off;
            if (a < r.d.size() && r.fits(a, 6)) {
                std::size_t n = std::min<std::size_t>(detail::read_u16(r.d, a + 4), kMaxMathParts);
                for (std::size_t k = 0; k < n; ++k) {
                    std::size_t rec = a + 6 + 10 * k;
                    if (!r.fits(rec, 10))
                        break;
                    GlyphPart part;
                    part.glyph = detail::read_u16(r.d, rec);
                    part.start_connector = detail::read_u16(r.d, rec + 2);
                    part.end_connector = detail::read_u16(r.d, rec + 4);
                    part.full_advance = detail::read_u16(r.d, rec + 6);
                    // Bit 0 of the part flags marks an extender, a piece that can be repeated or
                    // left out to reach a length.
                    part.extender = (detail::read_u16(r.d, rec + 8) & 1) != 0;
                    c.parts.push_back(part);
                }
            }
        }
        if (coverage[i] != kNoCoverageGlyph)
            out[coverage[i]] = std::move(c);
    }
    return out;
}

struct MathDataCache {
    std::mutex lock;
    // A null value is a real entry: the face was examined and gave no math data.
    std::unordered_map<std::uint32_t, MathDataRef> entries;
};

MathDataCache& data_cache()
{
    // Allocated once and never freed, so the cache stays usable while other statics are destroyed
    // at exit.
    static auto* cache = new MathDataCache;
    return *cache;
}

}

// Format 1 is a plain list, so position equals index. Format 2 ranges carry their own first index:
// glyphs 10 to 12 starting at index 5 give a list of 8, with gaps at 0 to 4 and the glyphs at 5, 6
// and 7. Other formats give an empty list, and a cut table keeps what came before the cut.
std::vector<std::uint32_t> parse_coverage(std::span<const std::uint8_t> table, std::size_t offset)
{
    Reader r{table};
    std::vector<std::uint32_t> out;
    auto format = r.u16(offset);
    auto count = r.u16(offset + 2);
    if (!format || !count)
        return out;
    if (*format == 1) {
        for (std::size_t i = 0; i < *count; ++i) {
            auto g = r.u16(offset + 4 + 2 * i);
            if (!g)
                break;
            out.push_back(*g);
        }
    } else if (*format == 2) {
        for (std::size_t i = 0; i < *count; ++i) {
            std::size_t rec = offset + 4 + 6 * i;
            if (!r.fits(rec, 6))
                break;
            std::uint32_t start = detail::read_u16(table, rec);
            std::uint32_t end = detail::read_u16(table, rec + 2);
            std::size_t index = detail::read_u16(table, rec + 4);
            if (end < start)
                continue;
            // The 32-bit g lets a range ending at 0xFFFF finish, where a 16-bit counter would wrap
            // to 0.
            for (std::uint32_t g = start; g <= end; ++g, ++index) {
                if (index >= kMaxCoverageIndex)
                    break;
                if (out.size() <= index)
                    out.resize(index + 1, kNoCoverageGlyph);
                out[index] = g;
            }
        }
    }
    return out;
}

std::optional<MathData> parse_math_table(std::span<const std::uint8_t> table)
{
    Reader r{table};
    std::size_t n = table.size();
    if (n <= 1 || detail::read_u16(table, 0) != 1)
        return std::nullopt;
    if (n <= 5)
        return std::nullopt;
    std::size_t c = detail::read_u16(table, 4);
    // The four fields read next take 8 bytes, and they have no further checks of their own.
    if (c == 0 || c + 8 > n)
        return std::nullopt;
    MathData m;
    m.script_percent_scale_down = static_cast<std::int16_t>(detail::read_u16(table, c));
    m.script_script_percent_scale_down = static_cast<std::int16_t>(detail::read_u16(table, c + 2));
    m.delimited_sub_formula_min_height = detail::read_u16(table, c + 4);
    m.display_operator_min_height = detail::read_u16(table, c + 6);
    // Records are 4 bytes apart from c + 8, and only the leading 2-byte value has to fit. The last
    // one, i = 50, has its value at c + 208, which puts the radical percent at c + 212.
    for (std::size_t i = 0; i < kMathConstantCount; ++i)
        m.constants[i] = c + 10 + 4 * i <= n ? float(static_cast<std::int16_t>(detail::read_u16(table, c + 8 + 4 * i)))
                                             : 0.0f;
    m.radical_degree_bottom_raise_percent = c + 214 <= n ? float(r.i16_or(c + 212, 60)) : 60.0f;

    if (auto gi = r.u16(6); gi && *gi != 0 && *gi < n) {
        if (auto italics = r.u16(*gi); italics && *italics != 0 && *gi + std::size_t(*italics) < n)
            m.italic_corrections = parse_value_table(r, *gi + std::size_t(*italics));
        if (auto accents = r.u16(*gi + 2); accents && *accents != 0 && *gi + std::size_t(*accents) < n)
            m.top_accent_attachments = parse_value_table(r, *gi + std::size_t(*accents));
    }
    if (n > 9) {
        std::size_t base = detail::read_u16(table, 8);
        if (base != 0 && base < n) {
            m.min_connector_overlap = r.u16_or(base, 0);
            std::size_t vertical = r.u16_or(base + 6, 0);
            std::size_t horizontal = r.u16_or(base + 8, 0);
            m.vertical_constructions = parse_constructions(r, base, base + 2, vertical, base + 10);
            // Both directions share one offset array with the vertical entries first: 3 vertical
            // glyphs put the first horizontal offset at base + 16.
            m.horizontal_constructions =
                parse_constructions(r, base, base + 4, horizontal, base + 10 + 2 * vertical);
        }
    }
    return m;
}

MathDataRef math_data(const FontFace& face)
{
    auto& cache = data_cache();
    {
        std::lock_guard lock(cache.lock);
        auto it = cache.entries.find(face.id);
        if (it != cache.entries.end())
            return it->second;
    }
    MathDataRef data;
    auto table = detail::face_table(face, HB_TAG('M', 'A', 'T', 'H'));
    if (!table.empty())
        if (auto parsed = parse_math_table(table))
            data = std::make_shared<const MathData>(std::move(*parsed));
    std::lock_guard lock(cache.lock);
    // Threads that raced here store equal data, and the shared pointer keeps an overwritten result
    // alive for its holders.
    cache.entries[face.id] = data;
    return data;
}

MathFaceResult math_face(FontDb& db, std::string_view family)
{
    auto& s = db.state();
    {
        std::lock_guard lock(s.math_lock);
        auto it = s.math_faces.find(family);
        if (it != s.math_faces.end())
            return it->second;
    }
    MathFaceResult result;
    auto try_family = [&](std::string_view candidate) {
        if (!family_is_known(db, candidate))
            return false;
        FaceRef face = resolve_face(db, candidate, "Regular");
        // A face of any other family that resolve_face hands back is rejected, so a substitute is
        // not mistaken for the candidate.
        if (!face || !base::equals_ignore_ascii_case(face->family, candidate))
            return false;
        auto data = math_data(*face);
        if (!data)
            return false;
        result = {&face_by_id(face), std::move(data)};
        return true;
    };
    bool found = try_family(family);
    for (auto candidate : kMathFamilies) {
        if (found)
            break;
        found = try_family(candidate);
    }
    if (!found)
        result = {resolve_family(db, family, false, false).face, nullptr};
    std::lock_guard lock(s.math_lock);
    // emplace leaves an entry that another thread stored in the meantime. Fallback results are
    // remembered too, under the requested name.
    s.math_faces.emplace(std::string(family), result);
    return result;
}

MathFaceResult math_face(std::string_view family)
{
    return math_face(font_db(), family);
}

}
