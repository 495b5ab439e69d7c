#pragma once

// The interface's own text layer. The toolkit rasterises Latin-1 by itself, unshaped and left to
// right; everything else (Arabic above all) is shaped here on the interface faces, ordered by the
// bidirectional algorithm, rasterised into a region of the toolkit's font texture and drawn either
// as quads of our own or, for the toolkit's stock widgets, as private-use characters whose glyphs
// we add to the toolkit's font.

#include "ui/shell/shell.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// One directional run of a line, byte offsets into its text.
struct TextRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool rtl = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs of one line in the order they appear on screen, left to right; no runs for an empty
// text. Levels come from the bidirectional algorithm at paragraph level 1 when `rtl_paragraph`.
[[nodiscard]] std::vector<TextRun> visual_runs(std::string_view text, bool rtl_paragraph);

// The text holds a character the toolkit's own font does not rasterise (anything above U+00FF,
// apart from the few punctuation marks it carries), so it must go through this layer.
[[nodiscard]] bool needs_text_layer(std::string_view text);

// A box in the glyph region, in texels.
struct AtlasBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const AtlasBox&, const AtlasBox&) = default;
};

// Shelf packing of glyph boxes into a fixed region. When the region is full, the shelf used least
// recently (and not in the current frame) is emptied and reused, so glyphs drawn in this frame
// never move.
class ShelfPacker {
public:
    ShelfPacker(int width, int height);

    // The box of a key already placed, marked as used in `frame`.
    [[nodiscard]] std::optional<AtlasBox> find(std::uint64_t key, std::uint64_t frame);
    // Places a w × h box for `key` (not placed yet); none when it is larger than the region or
    // every shelf that could hold it is in use this frame.
    [[nodiscard]] std::optional<AtlasBox> place(std::uint64_t key, int w, int h, std::uint64_t frame);
    // Keys whose boxes were given up since the last call.
    [[nodiscard]] std::vector<std::uint64_t> take_evicted();
    [[nodiscard]] std::size_t size() const { return m_where.size(); }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int used = 0;
        std::uint64_t last_frame = 0;
        std::vector<std::uint64_t> keys;
    };
    int m_width;
    int m_height;
    int m_next_y = 0;
    std::vector<Shelf> m_shelves;
    std::map<std::uint64_t, std::pair<std::size_t, AtlasBox>> m_where;  // key → shelf, box
    std::vector<std::uint64_t> m_evicted;
};

// What one private-use character stands for: a rasterised glyph with its placement relative to the
// pen, in whole pixels, and the pen's advance after it.
struct PrivateUseKey {
    std::uint64_t glyph = 0;  // the glyph cache key
    int advance = 0;
    int x0 = 0;
    int y0 = 0;
    friend auto operator<=>(const PrivateUseKey&, const PrivateUseKey&) = default;
};

// The characters U+F000–U+F8FF carry shaped labels; U+E000–U+EFFF stays free for icon faces.
inline constexpr char32_t kLabelCodeFirst = 0xF000;
inline constexpr std::size_t kLabelCodeCount = 0x900;

// Hands out private-use characters for placed glyphs. A full range gives back the character used
// least recently outside the current frame.
class PrivateUseMap {
public:
    PrivateUseMap(char32_t first, std::size_t count);

    struct Code {
        char32_t code = 0;
        bool fresh = false;  // newly given to this key: its glyph must be (re)defined
    };
    [[nodiscard]] std::optional<Code> code_for(const PrivateUseKey& key, std::uint64_t frame);
    // Drops every character standing for the glyph (its bitmap is gone); returns them.
    std::vector<char32_t> forget_glyph(std::uint64_t glyph);
    [[nodiscard]] std::optional<PrivateUseKey> key_of(char32_t code) const;

private:
    struct Slot {
        std::optional<PrivateUseKey> key;
        std::uint64_t last_frame = 0;
    };
    char32_t m_first;
    std::vector<Slot> m_slots;
    std::size_t m_next_unused = 0;
    std::map<PrivateUseKey, std::size_t> m_by_key;
};

// One shaped glyph on a line laid out in whole pixels: the pen before it, the glyph's offset from
// the pen (y down), and the byte offset of its cluster in the text.
struct ShapedGlyph {
    std::uint8_t face = 0;
    std::uint32_t glyph = 0;
    int pen = 0;
    int dx = 0;
    int dy = 0;
    std::size_t cluster = 0;
    friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;  // visual order, left to right
    int width = 0;
    int ascent = 0;   // baseline below the line's top
    int height = 0;
};

// The text layer of one window: interface faces, glyph cache and the private-use font glyphs.
// Lives on the interface thread with the toolkit's context it was made in.
class TextLayer {
public:
    // Loads the Latin interface face (the font module's compiled-in Source Sans 3) and Noto Sans
    // Arabic from the system's font folders, and reserves the glyph region in the toolkit's font
    // atlas; call it before the atlas is built. Characters neither face has come from the font
    // module's fallback faces (CJK among them) when first met.
    [[nodiscard]] static std::unique_ptr<TextLayer> create();
    ~TextLayer();
    TextLayer(const TextLayer&) = delete;
    TextLayer& operator=(const TextLayer&) = delete;

    // For a Chinese, Japanese or Korean interface ("zh…", "ja…", "ko…"): when the interface's faces
    // lack CJK characters of `texts` (or, with none missing there, of a sample text of the
    // language's own), finds the system's CJK face for them once and prefers it from then on.
    // Returns whether such a face is in use.
    bool prepare_for_language(std::string_view language, const std::vector<std::string>& texts);
    // The same face in any interface language, once East Asian text is to be drawn (the guide
    // text of the Phonetic Guide): Chinese or Korean first for those languages, Japanese otherwise.
    bool prepare_east_asian(std::string_view language);

    // After the atlas is built: finds the region in the atlas's pixels.
    void atlas_built();
    // Starts a frame: glyphs used from now on stay where they are until the next call.
    void begin_frame();
    // Sends the glyphs rasterised this frame to the font texture; call after the toolkit has made
    // its texture and before the draw data is rendered.
    void upload();

    // Shapes one line at `pixel_size`.
    [[nodiscard]] ShapedLine shape(std::string_view text, float pixel_size, bool rtl_paragraph);
    // Draws a line with its top-left corner at `top_left` into the current window's draw list;
    // `colour` packs red in the low byte, alpha in the high one. Returns the line's width.
    float draw(Point2 top_left, std::string_view text, float pixel_size, std::uint32_t colour, bool rtl_paragraph);
    // The same for a line shaped before at `pixel_size`.
    void draw(Point2 top_left, const ShapedLine& line, float pixel_size, std::uint32_t colour);
    // The label to give a stock widget for `text`: the text itself when the toolkit draws it well,
    // otherwise the shaped line as private-use characters followed by "###" and the text, so that
    // the widget's id stays the text's.
    [[nodiscard]] std::string widget_label(std::string_view text, bool rtl_paragraph);

    [[nodiscard]] bool has_arabic_face() const;
    [[nodiscard]] std::size_t cached_glyphs() const;

    // Whether a system CJK face stands among the interface faces.
    [[nodiscard]] bool has_east_asian_face() const;

private:
    struct Impl;
    explicit TextLayer(std::unique_ptr<Impl> impl);
    bool prepare_cjk(bool chinese, bool korean, const std::vector<std::string>& texts);
    std::unique_ptr<Impl> m_impl;
};

// The layer the frame host made current for this frame, or null (no window, or outside a frame).
[[nodiscard]] TextLayer* current_text_layer();

class CurrentTextLayer {
public:
    explicit CurrentTextLayer(TextLayer* layer);
    ~CurrentTextLayer();
    CurrentTextLayer(const CurrentTextLayer&) = delete;
    CurrentTextLayer& operator=(const CurrentTextLayer&) = delete;

private:
    TextLayer* m_previous;
};

// `widget_label` through the current layer; the text itself when there is none.
[[nodiscard]] std::string widget_label(std::string_view text, bool rtl_paragraph = false);

// A label laid out in the current window like the toolkit's own text, shaped and bidirectional:
// at the interface size when `pixel_size` is 0; right-aligned to the available width when `rtl`.
void bidi_label(std::string_view text, bool rtl, float pixel_size = 0);

// One line of interface text: the toolkit's own label when it draws the text well, otherwise a
// bidirectional label, right to left when its first strong character is.
void interface_text(std::string_view text);

}
