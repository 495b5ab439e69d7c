#pragma once

// Shaper results kept across paragraphs. The shaper is a pure function of the face, the features,
// the direction, the text of the segment and the few characters around it that joining looks at,
// so a result stored under exactly those is the result a fresh call would give. Documents repeat
// much of their text (list labels, headings, boilerplate, table cells), and shaping is most of what
// laying out a new paragraph costs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_feature_t;

namespace calvera::layout {

struct ShapeCacheGlyph {
    std::uint32_t cluster = 0;  // character index relative to the segment's start
    std::uint32_t glyph = 0;
    std::int32_t x_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};

class ShapeCache {
public:
    // The characters the shaper may read on either side of a segment: more than it looks at, so
    // that a stored result never depended on a character the key leaves out.
    static constexpr std::size_t kContext = 8;

    ShapeCache() = default;
    // A cache that keeps only segments of at most `longest` characters: one paragraph's own cache,
    // in which a long segment never comes back.
    explicit ShapeCache(std::size_t longest) : m_longest(longest) {}

    // Whether a segment of this many characters can be found or stored at all; when not, the
    // caller skips the key and the copy.
    [[nodiscard]] bool keeps(std::size_t characters) const { return characters <= m_longest; }

    // Builds the key of one shaper call in the cache's scratch key; `find` and `store` use it.
    // `script` is the shaper's script tag the call runs with.
    void set_key(std::uint32_t face_id, bool rtl, std::uint32_t script, const hb_feature_t* features,
                 unsigned feature_count, const char32_t* text, std::size_t size, std::size_t begin, std::size_t end);
    [[nodiscard]] const std::vector<ShapeCacheGlyph>* find() const;
    // The hash of the key last set.
    [[nodiscard]] std::size_t key_hash() const { return std::hash<std::u32string>{}(m_key); }
    void store(std::vector<ShapeCacheGlyph> glyphs);

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    void clear();

private:
    // Keys compare as bytes: the character traits compare wide strings one character at a time.
    struct KeyEqual {
        bool operator()(const std::u32string& a, const std::u32string& b) const
        {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char32_t)) == 0;
        }
    };

    std::u32string m_key;
    std::unordered_map<std::u32string, std::vector<ShapeCacheGlyph>, std::hash<std::u32string>, KeyEqual> m_entries;
    std::size_t m_stored = 0;  // characters of keys and glyphs held, the bound of the cache's size
    std::size_t m_longest = static_cast<std::size_t>(-1);
};

}
