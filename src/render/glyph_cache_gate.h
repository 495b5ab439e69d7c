#pragma once

// The one way into the 2D library's glyph cache for every drawer of the process. Internal to the
// drawing output: only render and pdf sources include it.
//
// The library keeps one glyph cache for the whole process, shared by the scaled fonts of every
// surface, in pages of glyphs of one scaled font. The version we build on makes room in it by
// taking the lock of the font whose page it drops while it holds the cache, and a thread drawing
// with that font holds the font's lock while it waits for the cache: two drawers then wait on each
// other for good, all the sooner the more distinct glyphs they draw. Separate faces do not help,
// the cache is one. It only ever makes room when it is full, though, so while every glyph drawn so
// far fits in it with room to spare, drawers go side by side. Each drawer counts the glyphs it is
// about to give the library (admit); once what was admitted may no longer fit, every drawer draws
// alone from then on, for the rest of the process.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace calvera::render {

class GlyphCacheGate {
public:
    GlyphCacheGate() = default;
    GlyphCacheGate(const GlyphCacheGate&) = delete;
    GlyphCacheGate& operator=(const GlyphCacheGate&) = delete;
    ~GlyphCacheGate();

    // Held across everything that may look up, add or drop glyphs: drawing text, sending a page
    // out, finishing and destroying a file. Never held while waiting for anything else. A gate
    // entered on a thread that already holds another shares that one's hold.
    void enter();
    void leave();
    // Before `cr` shows, measures or outlines `glyphs` with its current font; the gate must be
    // entered. May turn a shared hold into one alone.
    void admit(cairo_t* cr, std::span<const cairo_glyph_t> glyphs);

    // Whether drawers go one at a time now (for benchmarks and tests).
    [[nodiscard]] static bool alone_from_now_on();

    struct FontKey {
        const void* face = nullptr;
        double font[4] = {};
        double ctm[4] = {};
        double device[2] = {};
        unsigned long options = 0;
        int surface = 0;
        bool operator==(const FontKey&) const = default;
    };
    struct FontKeyHash {
        std::size_t operator()(const FontKey& key) const;
    };

private:
    enum class Hold : std::uint8_t { None, Shared, Alone, Nested };
    void make_alone();

    Hold m_hold = Hold::None;
    GlyphCacheGate* m_outer = nullptr;
    // The glyphs this gate admitted, by scaled font: most runs bring none new, and those need no
    // word with the other drawers.
    std::unordered_map<FontKey, std::vector<std::uint64_t>, FontKeyHash> m_seen;
    std::vector<std::uint32_t> m_fresh;
    cairo_font_options_t* m_options = nullptr;  // scratch for reading a context's options
};

// A gate entered for a scope and left however the scope ends. A gate kept per thread outlives the
// drawing that entered it, and the thread goes on to other work (a pool's worker does): left
// entered by an escaping exception, it would hold the cache's lock for good, or share the hold of
// a gate that is gone.
class GlyphCacheGateScope {
public:
    explicit GlyphCacheGateScope(GlyphCacheGate& gate) : m_gate(gate) { m_gate.enter(); }
    ~GlyphCacheGateScope() { m_gate.leave(); }
    GlyphCacheGateScope(const GlyphCacheGateScope&) = delete;
    GlyphCacheGateScope& operator=(const GlyphCacheGateScope&) = delete;

private:
    GlyphCacheGate& m_gate;
};

}
