/*
 * Works out the ascent and descent of a face from its font tables and remembers them.
 * face_vertical_metrics looks in a mutex-guarded cache by face id and on a miss calls measure
 * without the lock, so two threads may measure the same face at once.
 */
#include "fonts/metrics.h"

#include "fonts/internal.h"

#include <hb.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace calvera::fonts {

namespace {

struct MetricsCache {
    std::mutex lock;
    std::unordered_map<std::uint32_t, VerticalMetrics> entries;
};

MetricsCache& metrics_cache()
{
    static MetricsCache* cache = new MetricsCache;  // face ids are never reused, so entries never go stale
    return *cache;
}

// With upem 1000, ascent 1100 and descent 300 pass because 1400 is within 2000; a sum of 2001
// fails, and so does ascent 0.
bool plausible(double a, double d, double upem)
{
    return a > 0 && a + d <= 2 * upem;
}

VerticalMetrics measure(const FontFace& face)
{
    VerticalMetrics fallback{std::max(face.ascent, 1.0), std::fabs(face.descent)};
    if (!face.internals || !face.internals->face)
        return fallback;
    double upem = std::max(face.units_per_em, 1.0);
    auto hhea = detail::face_table(face, HB_TAG('h', 'h', 'e', 'a'));
    if (hhea.size() >= 36) {
        double gap = detail::read_i16(hhea, 8);
        double a = detail::read_i16(hhea, 4) + (gap > 0 ? gap : 0);
        double d = std::fabs(double(detail::read_i16(hhea, 6)));
        if (plausible(a, d, upem))
            return {a, d};
    }
    auto os2 = detail::face_table(face, HB_TAG('O', 'S', '/', '2'));
    if (os2.size() >= 78) {
        // The win values are unsigned and the descent already counts downwards as positive, so no
        // sign is dropped as for 'hhea'.
        double a = detail::read_u16(os2, 74);
        double d = detail::read_u16(os2, 76);
        if (plausible(a, d, upem))
            return {a, d};
    }
    return fallback;
}

}

VerticalMetrics face_vertical_metrics(const FontFace& face)
{
    auto& cache = metrics_cache();
    {
        std::lock_guard lock(cache.lock);
        auto it = cache.entries.find(face.id);
        if (it != cache.entries.end())
            return it->second;
    }
    VerticalMetrics m = measure(face);
    std::lock_guard lock(cache.lock);
    cache.entries[face.id] = m;
    return m;
}

}
