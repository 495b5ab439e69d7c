/*
 * Keeps shaped glyph runs under a flat string key built from the inputs of the shaper call. The
 * caller sets the key first, and lookup and store both work on that one scratch key, so a miss can
 * be stored without rebuilding it as long as no other key is set in between.
 */
#include "layout/para/shape_cache.h"

#include <hb.h>

#include <algorithm>
#include <utility>

namespace calvera::layout {

namespace {

// About 8 MB of keys and glyphs, counted in characters; past it the cache starts again rather
// than tracking ages.
constexpr std::size_t kMaxStored = std::size_t{1} << 21;

}

void ShapeCache::set_key(std::uint32_t face_id, bool rtl, std::uint32_t script, const hb_feature_t* features,
                         unsigned feature_count, const char32_t* text, std::size_t size, std::size_t begin,
                         std::size_t end)
{
    // Needs begin <= end <= size, or the unsigned subtractions wrap. With size 20, begin 3 and end
    // 10, before is 3 and after is 8.
    const std::size_t before = std::min(begin, kContext);
    const std::size_t after = std::min(size - end, kContext);
    m_key.clear();
    m_key.push_back(static_cast<char32_t>(face_id));
    m_key.push_back(static_cast<char32_t>(rtl ? 1 : 0));
    m_key.push_back(static_cast<char32_t>(script));
    m_key.push_back(static_cast<char32_t>(feature_count));
    for (unsigned f = 0; f < feature_count; ++f) {
        m_key.push_back(static_cast<char32_t>(features[f].tag));
        m_key.push_back(static_cast<char32_t>(features[f].value));
        m_key.push_back(static_cast<char32_t>(features[f].start));
        m_key.push_back(static_cast<char32_t>(features[f].end));
    }
    // Both lengths are needed to tell apart equal characters that are divided differently into
    // context and segment.
    m_key.push_back(static_cast<char32_t>(before));
    m_key.push_back(static_cast<char32_t>(end - begin));
    m_key.append(text + begin - before, text + end + after);
}

const std::vector<ShapeCacheGlyph>* ShapeCache::find() const
{
    const auto found = m_entries.find(m_key);
    return found == m_entries.end() ? nullptr : &found->second;
}

void ShapeCache::store(std::vector<ShapeCacheGlyph> glyphs)
{
    // A glyph counts as 20 / 4 = 5 characters, so a 14-character key with 4 glyphs costs 34.
    const std::size_t cost = m_key.size() + glyphs.size() * (sizeof(ShapeCacheGlyph) / sizeof(char32_t));
    // Clearing leaves the scratch key intact for the insertion below, but pointers from earlier
    // lookups dangle.
    if (m_stored + cost > kMaxStored)
        clear();
    m_stored += cost;
    m_entries.insert_or_assign(m_key, std::move(glyphs));
}

void ShapeCache::clear()
{
    m_entries.clear();
    m_stored = 0;
}

}
