#include "render/glyph_cache_gate.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>

namespace calvera::render {

namespace {

// The library's cache holds 512 pages of 32 glyphs of one scaled font each, and drops pages only
// once a 513th is added (a test keeps these figures in check against the library we run on).
// Admitted glyphs are counted in those pages, once for their scaled font and once for the face's
// unscaled font the file writer makes for its subsets, and drawers stay side by side while the
// count stays under three quarters of the cache: the rest is room for what no drawer admits.
constexpr std::size_t kGlyphsPerPage = 32;
constexpr std::size_t kPagesSideBySide = 384;
constexpr std::size_t kFaceCopies = 1;
// Glyph ids are 16-bit in every font format the library reads.
constexpr std::size_t kMaxGlyphs = 65536;
constexpr std::size_t kWords = kMaxGlyphs / 64;

struct Bits {
    std::vector<std::uint64_t> words = std::vector<std::uint64_t>(kWords, 0);
    std::size_t count = 0;
    // True when the glyph was not there before.
    bool add(std::uint32_t glyph)
    {
        std::uint64_t& word = words[glyph / 64];
        const std::uint64_t bit = std::uint64_t(1) << (glyph % 64);
        if (word & bit)
            return false;
        word |= bit;
        ++count;
        return true;
    }
};

struct Registry {
    std::mutex lock;
    std::unordered_map<GlyphCacheGate::FontKey, Bits, GlyphCacheGate::FontKeyHash> of_font;
    std::unordered_map<const void*, Bits> of_face;
    std::size_t pages = 0;
    std::atomic<bool> full{false};
    std::shared_mutex gate;
};

Registry& registry()
{
    static Registry* const r = new Registry;  // never destroyed: drawers may still end at exit
    return *r;
}

thread_local GlyphCacheGate* t_holder = nullptr;

}

std::size_t GlyphCacheGate::FontKeyHash::operator()(const FontKey& key) const
{
    std::size_t h = std::hash<const void*>{}(key.face);
    const auto mix = [&h](double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h ^= std::hash<std::uint64_t>{}(bits) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    for (double v : key.font)
        mix(v);
    for (double v : key.ctm)
        mix(v);
    mix(key.device[0]);
    mix(key.device[1]);
    h ^= key.options * 31 + std::size_t(key.surface);
    return h;
}

GlyphCacheGate::~GlyphCacheGate()
{
    leave();
    if (m_options)
        cairo_font_options_destroy(m_options);
}

bool GlyphCacheGate::alone_from_now_on() { return registry().full.load(std::memory_order_acquire); }

void GlyphCacheGate::enter()
{
    if (m_hold != Hold::None)
        return;
    if (t_holder) {
        m_outer = t_holder;
        m_hold = Hold::Nested;
        return;
    }
    Registry& r = registry();
    if (!r.full.load(std::memory_order_acquire)) {
        r.gate.lock_shared();
        // Full since: what the others admitted may no longer fit, so this one waits for them.
        if (!r.full.load(std::memory_order_acquire)) {
            m_hold = Hold::Shared;
            t_holder = this;
            return;
        }
        r.gate.unlock_shared();
    }
    r.gate.lock();
    m_hold = Hold::Alone;
    t_holder = this;
}

void GlyphCacheGate::leave()
{
    Registry& r = registry();
    switch (m_hold) {
    case Hold::None: return;
    case Hold::Nested: m_outer = nullptr; break;
    case Hold::Shared:
        r.gate.unlock_shared();
        t_holder = nullptr;
        break;
    case Hold::Alone:
        r.gate.unlock();
        t_holder = nullptr;
        break;
    }
    m_hold = Hold::None;
}

void GlyphCacheGate::make_alone()
{
    if (m_hold != Hold::Shared)
        return;
    // Nothing of the library's is held between its calls, so the hold can be given up here.
    Registry& r = registry();
    r.gate.unlock_shared();
    r.gate.lock();
    m_hold = Hold::Alone;
}

void GlyphCacheGate::admit(cairo_t* cr, std::span<const cairo_glyph_t> glyphs)
{
    if (m_hold == Hold::Nested) {
        m_outer->admit(cr, glyphs);
        return;
    }
    if (m_hold != Hold::Shared)
        return;
    Registry& r = registry();
    if (r.full.load(std::memory_order_acquire)) {
        make_alone();
        return;
    }
    // The library's key of a scaled font: face, font matrix, the linear part of the matrix to
    // device space, and the options merged with the surface's.
    FontKey key;
    key.face = cairo_get_font_face(cr);
    cairo_matrix_t m;
    cairo_get_font_matrix(cr, &m);
    key.font[0] = m.xx, key.font[1] = m.yx, key.font[2] = m.xy, key.font[3] = m.yy;
    cairo_get_matrix(cr, &m);
    key.ctm[0] = m.xx, key.ctm[1] = m.yx, key.ctm[2] = m.xy, key.ctm[3] = m.yy;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_get_device_scale(target, &key.device[0], &key.device[1]);
    key.surface = int(cairo_surface_get_type(target));
    if (!m_options)
        m_options = cairo_font_options_create();
    cairo_get_font_options(cr, m_options);
    key.options = cairo_font_options_hash(m_options);

    auto [seen, made] = m_seen.try_emplace(key);
    std::vector<std::uint64_t>& bits = seen->second;
    if (made)
        bits.assign(kWords, 0);
    m_fresh.clear();
    // The writer reserves the empty glyph of every font it subsets.
    if (made)
        m_fresh.push_back(0);
    for (const cairo_glyph_t& g : glyphs) {
        if (g.index >= kMaxGlyphs) {
            r.full.store(true, std::memory_order_release);
            make_alone();
            return;
        }
        const auto id = std::uint32_t(g.index);
        if (!(bits[id / 64] & (std::uint64_t(1) << (id % 64))))
            m_fresh.push_back(id);
    }
    if (m_fresh.empty())
        return;
    bool full = false;
    {
        const std::lock_guard guard(r.lock);
        // Another drawer may have filled it since this one looked.
        full = r.full.load(std::memory_order_relaxed);
        if (!full) {
            Bits& font = r.of_font[key];
            Bits& face = r.of_face[key.face];
            for (const std::uint32_t id : m_fresh) {
                bits[id / 64] |= std::uint64_t(1) << (id % 64);
                if (font.add(id) && font.count % kGlyphsPerPage == 1)
                    ++r.pages;
                if (face.add(id) && face.count % kGlyphsPerPage == 1)
                    r.pages += kFaceCopies;
            }
            full = r.pages > kPagesSideBySide;
        }
        if (full) {
            r.full.store(true, std::memory_order_release);
            // No drawer goes side by side again, so the counts are no longer needed.
            r.of_font.clear();
            r.of_face.clear();
        }
    }
    if (full) {
        m_seen.clear();
        make_alone();
    }
}

}
