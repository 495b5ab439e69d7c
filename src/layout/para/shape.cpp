#include "layout/para/shape.h"

#include "base/utf8.h"
#include "doc/text/segmentation.h"
#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"
#include "layout/para/char_ranges.h"
#include "layout/para/shape_cache.h"
#include "layout/para/space_lookups.h"

#include <hb.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <span>

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kSymbolPrivateBase = 0xF000;
// Arabic-Indic digits sit this far above the ASCII digits.
constexpr char32_t kArabicIndicShift = 0x0660 - U'0';
// Code points of pre- and post-context handed to the shaper around a rebuilt run.
constexpr std::size_t kContextChars = 8;

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_arabic_indic_digit(char32_t c) { return c >= 0x0660 && c <= 0x0669; }

bool is_unicode_space(char32_t c) { return base::is_unicode_whitespace(c); }

// Characters that never go looking for another face: controls, the soft hyphen and white space.
bool never_falls_back(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == kSoftHyphen || is_unicode_space(c);
}

bool is_lowercase(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool is_strong_rtl_class(UCharDirection d) { return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC; }

// Full upper-case mapping in the root locale, as code points; the character itself when it has none.
void upper_mapping(char32_t c, std::u32string& out)
{
    if (c < 0x80) {
        out.push_back(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return;
    }
    struct Close {
        void operator()(UCaseMap* map) const { ucasemap_close(map); }
    };
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<UCaseMap, Close> map{ucasemap_open("", 0, &status)};
    std::string one;
    utf8::append(one, c);
    char buffer[32];
    status = U_ZERO_ERROR;
    int32_t length = map ? ucasemap_utf8ToUpper(map.get(), buffer, sizeof buffer, one.data(),
                                                static_cast<int32_t>(one.size()), &status)
                         : 0;
    if (!map || U_FAILURE(status) || length <= 0 || length > static_cast<int32_t>(sizeof buffer)) {
        out.push_back(c);
        return;
    }
    std::string_view mapped(buffer, static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < mapped.size();) {
        auto d = decode_char(mapped, i);
        out.push_back(d.scalar);
        i += d.length;
    }
}

char32_t first_upper(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    std::u32string mapped;
    upper_mapping(c, mapped);
    return mapped.empty() ? c : mapped.front();
}

bool upper_lengthens(char32_t c)
{
    if (c < 0xB5)
        return false;
    std::u32string mapped;
    upper_mapping(c, mapped);
    return mapped.size() > 1;
}

bool same_face(FacePtr a, FacePtr b) { return a == b || (a && b && a->id == b->id); }

struct Item {
    std::size_t begin = 0;  // character indices into the piece
    std::size_t end = 0;
    FacePtr face = nullptr;  // null: the run style's own face
    bool lower = false;
    bool complex = false;
    bool rtl = false;
    // The face stands in for the style's own one (characters it lacks), so the line keeps the
    // style's face's ascent and descent. East Asian text keeps its face's own: its faces are
    // chosen by script, as a document's East Asian family would be.
    bool fallback = false;
};

struct ShapedGlyph {
    std::uint32_t cluster = 0;  // byte offset in the text that was shaped
    std::uint32_t glyph = 0;
    std::int32_t x_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};

struct BufferClose {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

hb_buffer_t* thread_buffer()
{
    thread_local std::unique_ptr<hb_buffer_t, BufferClose> buffer{hb_buffer_create()};
    return buffer.get();
}

// Kana and Bopomofo shape with the ideographs around them, and characters without a script of their
// own (spaces, punctuation, combining marks) stay with the script before them.
UScriptCode segment_script(char32_t c)
{
    // The Arabic letters, the tatweel U+0640 (of no script) left out.
    if ((c >= 0x0620 && c <= 0x063F) || (c >= 0x0641 && c <= 0x064A))
        return USCRIPT_ARABIC;
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status))
        return USCRIPT_COMMON;
    if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_BOPOMOFO ||
        script == USCRIPT_KATAKANA_OR_HIRAGANA)
        return USCRIPT_HAN;
    if (script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
        return USCRIPT_COMMON;
    return script;
}

// The text one shaper call sees: all of its code points (so that joining sees the neighbours of a
// segment) and, per code point, the byte offset its glyphs are reported at.
struct ShapeText {
    const char32_t* cps = nullptr;
    const std::uint32_t* offsets = nullptr;
    std::size_t size = 0;
};

struct ShapeParams {
    const fonts::FontFace* face = nullptr;
    const hb_feature_t* features = nullptr;
    unsigned feature_count = 0;
    ShapeCache* cache = nullptr;
};

struct ClusterGroup {
    std::uint32_t cluster;
    std::size_t begin;
    std::size_t end;
};

// Right-to-left output comes in visual order. Glyphs of one cluster keep the shaper's order among
// themselves; the clusters go back into logical order.
void to_logical_order(std::vector<ShapedGlyph>& out, std::size_t first, std::vector<ClusterGroup>& groups)
{
    groups.clear();
    bool descending = true;
    for (std::size_t g = first; g < out.size(); ++g) {
        if (!groups.empty() && out[groups.back().begin].cluster == out[g].cluster) {
            groups.back().end = g + 1;
            continue;
        }
        descending = descending && (groups.empty() || out[g].cluster < groups.back().cluster);
        groups.push_back({out[g].cluster, g, g + 1});
    }
    if (descending) {
        // The usual case, clusters strictly falling: the stable sort is a reversal of the groups,
        // done in place by reversing all glyphs and then each group back.
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        const std::size_t last = out.size() + first;
        for (const ClusterGroup& group : groups) {
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(last - group.end),
                         out.begin() + static_cast<std::ptrdiff_t>(last - group.begin));
        }
        return;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ClusterGroup& a, const ClusterGroup& b) { return a.cluster < b.cluster; });
    std::vector<ShapedGlyph> ordered;
    ordered.reserve(out.size() - first);
    for (const ClusterGroup& group : groups)
        ordered.insert(ordered.end(), out.begin() + static_cast<std::ptrdiff_t>(group.begin),
                       out.begin() + static_cast<std::ptrdiff_t>(group.end));
    std::copy(ordered.begin(), ordered.end(), out.begin() + static_cast<std::ptrdiff_t>(first));
}

// The script the shaper guesses for a segment: that of its first character that has one.
hb_script_t guessed_script(const char32_t* cps, std::size_t begin, std::size_t end)
{
    static hb_unicode_funcs_t* const unicode = hb_unicode_funcs_get_default();
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) {
            if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
                return HB_SCRIPT_LATIN;
            continue;  // the other ASCII characters are common to all scripts
        }
        if ((c >= 0x0620 && c <= 0x063F) || (c >= 0x0641 && c <= 0x064A))
            return HB_SCRIPT_ARABIC;  // the Arabic letters, the tatweel (of no script) left out
        const hb_script_t script = hb_unicode_script(unicode, c);
        if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN)
            return script;
    }
    return HB_SCRIPT_INVALID;
}

// One shaper call over [begin, end) with the whole text as context; the glyphs stay in the shaper's
// order (visual for right to left) in the thread's buffer until the next call.
std::span<const hb_glyph_info_t> run_shaper(hb_font_t* font, const ShapeText& text, std::size_t begin, std::size_t end,
                                            bool rtl, hb_script_t script, const ShapeParams& params,
                                            const hb_glyph_position_t*& positions)
{
    hb_buffer_t* buffer = thread_buffer();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(text.cps), static_cast<int>(text.size),
                             static_cast<unsigned>(begin), static_cast<int>(end - begin));
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // The script the guess would find, set so that a word alone shapes as it does among the others.
    hb_buffer_set_script(buffer, script);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, params.features, params.feature_count);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    positions = hb_buffer_get_glyph_positions(buffer, &count);
    return {infos, count};
}

// Grows a vector by at least `more`, keeping the doubling growth that repeated reserve calls of
// exact sizes would defeat: a paragraph's glyphs arrive a word or a piece at a time.
template <typename T>
void reserve_more(std::vector<T>& v, std::size_t more)
{
    if (v.capacity() - v.size() < more)
        v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

void append_shaped(const ShapeText& text, std::span<const hb_glyph_info_t> infos, const hb_glyph_position_t* positions,
                   std::vector<ShapedGlyph>& out)
{
    reserve_more(out, infos.size());
    for (std::size_t g = 0; g < infos.size(); ++g) {
        const std::uint32_t index = std::min<std::uint32_t>(infos[g].cluster, static_cast<std::uint32_t>(text.size - 1));
        out.push_back({text.offsets[index], infos[g].codepoint, positions[g].x_advance, positions[g].x_offset,
                       positions[g].y_offset});
    }
}

void append_stored(const ShapeText& text, std::size_t begin, const std::vector<ShapeCacheGlyph>& stored,
                   std::vector<ShapedGlyph>& out)
{
    reserve_more(out, stored.size());
    for (const ShapeCacheGlyph& glyph : stored) {
        const std::uint32_t index = std::min<std::uint32_t>(static_cast<std::uint32_t>(begin) + glyph.cluster,
                                                            static_cast<std::uint32_t>(text.size - 1));
        out.push_back({text.offsets[index], glyph.glyph, glyph.x_advance, glyph.x_offset, glyph.y_offset});
    }
}

std::vector<ShapeCacheGlyph> to_stored(std::span<const hb_glyph_info_t> infos, const hb_glyph_position_t* positions,
                                       std::size_t begin)
{
    std::vector<ShapeCacheGlyph> stored;
    stored.reserve(infos.size());
    for (std::size_t g = 0; g < infos.size(); ++g) {
        // Unsigned arithmetic gives the shaper's own value back on a hit in any case.
        stored.push_back({infos[g].cluster - static_cast<std::uint32_t>(begin), infos[g].codepoint,
                          positions[g].x_advance, positions[g].x_offset, positions[g].y_offset});
    }
    return stored;
}

bool all_spaces(const ShapeText& text, std::size_t begin, std::size_t end)
{
    return std::all_of(text.cps + begin, text.cps + end, [](char32_t c) { return c == U' '; });
}

// A character that starts a grapheme of its own, where a segment may be cut for the shaper.
bool starts_grapheme(char32_t c)
{
    if (c < 0x80)
        return c >= U' ' && c != 0x7F;
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
}

// The shaper's buffer holds a call's glyphs and their positions, about forty bytes a character, so
// one call over a line of megabytes without a break took a gigabyte at once. Longer stretches are
// shaped in pieces of at most this many characters; the shaper sees the characters on either side
// of each cut as context, so joining and contextual forms carry across it.
// A long piece of text is shaped a window of this size at a time, so the windows' hard edges fall
// where these pieces are cut.
constexpr std::size_t kLongestShapedPiece = kShapeWindow;

// Where the piece of [begin, end) that starts at `begin` ends: before a character that starts a
// grapheme, in the second half of the budget, or at the budget itself when none does (a mark then
// begins the next piece; no text holds sixteen thousand marks in a row).
std::size_t piece_end(const ShapeText& text, std::size_t begin, std::size_t end)
{
    if (end - begin <= kLongestShapedPiece)
        return end;
    const std::size_t limit = begin + kLongestShapedPiece;
    for (std::size_t cut = limit; cut > begin + kLongestShapedPiece / 2; --cut) {
        if (starts_grapheme(text.cps[cut]))
            return cut;
    }
    return limit;
}

// Scripts whose shaping is done within a word: the joining scripts stop joining at a space, and
// none of these builds syllables over one.
bool word_script(hb_script_t script)
{
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
           script == HB_SCRIPT_ARABIC || script == HB_SCRIPT_HEBREW || script == HB_SCRIPT_INVALID;
}

struct Word {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Keys a word by itself and its neighbours up to the nearest space on either side: nothing beyond
// a space reaches the word (joining stops there, and lookups never see the context).
void set_word_key(ShapeCache& cache, const ShapeText& text, const Word& word, bool rtl, hb_script_t script,
                  const ShapeParams& params)
{
    if (all_spaces(text, word.begin, word.end)) {
        cache.set_key(params.face->id, rtl, script, params.features, params.feature_count, text.cps + word.begin,
                      word.end - word.begin, 0, word.end - word.begin);
        return;
    }
    std::size_t low = word.begin;
    while (low > 0 && word.begin - low < ShapeCache::kContext) {
        if (text.cps[--low] == U' ')
            break;
    }
    std::size_t high = word.end;
    if (text.cps[word.end - 1] != U' ') {
        while (high < text.size && high - word.end < ShapeCache::kContext) {
            if (text.cps[high++] == U' ')
                break;
        }
    }
    cache.set_key(params.face->id, rtl, script, params.features, params.feature_count, text.cps + low, high - low,
                  word.begin - low, word.end - low);
}

// Shapes one segment in one call, through the cache when it keeps segments of its length; a
// segment longer than the shaper's piece in several.
void shape_segment(hb_font_t* font, const ShapeText& text, std::size_t begin, std::size_t end, bool rtl,
                   hb_script_t script, const ShapeParams& params, std::vector<ShapedGlyph>& out,
                   std::vector<ClusterGroup>& scratch)
{
    if (end - begin > kLongestShapedPiece) {
        // Each piece is put in logical order by itself, so the pieces follow each other as they are.
        for (std::size_t from = begin; from < end;) {
            const std::size_t to = piece_end(text, from, end);
            shape_segment(font, text, from, to, rtl, script, params, out, scratch);
            from = to;
        }
        return;
    }
    ShapeCache* cache = params.cache && params.cache->keeps(end - begin) ? params.cache : nullptr;
    if (cache) {
        // Spaces alone shape the same whatever stands around them: they have no script, so no
        // joining reaches them from the context, and lookups never see the context. Keyed without
        // it, one result serves every gap between words of a face. A segment of a script whose
        // joining stops at a space (a word set in a fallback face between the spaces of the run's
        // own face) is keyed by its context up to those spaces, as the words of a longer segment
        // are: the text beyond them cannot reach its glyphs, and the word recurs.
        if (all_spaces(text, begin, end) || word_script(script))
            set_word_key(*cache, text, Word{begin, end}, rtl, script, params);
        else
            cache->set_key(params.face->id, rtl, script, params.features, params.feature_count, text.cps, text.size,
                           begin, end);
        if (const auto* stored = cache->find()) {
            const std::size_t first = out.size();
            append_stored(text, begin, *stored, out);
            if (rtl)
                to_logical_order(out, first, scratch);
            return;
        }
    }
    const hb_glyph_position_t* positions = nullptr;
    const auto infos = run_shaper(font, text, begin, end, rtl, script, params, positions);
    const std::size_t first = out.size();
    append_shaped(text, infos, positions, out);
    if (cache)
        cache->store(to_stored(infos, positions, begin));
    if (rtl)
        to_logical_order(out, first, scratch);
}

// A word may begin at a character that starts a grapheme of its own and takes no part in the
// clusters of what stands before it.
bool starts_word(char32_t c)
{
    if (c < 0x80)
        return c > U' ' && c != 0x7F;
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
}


// Whether a key may be among those added since the last clear; a false yes costs one more shaper call.
class KeyFilter {
public:
    void add(std::size_t hash)
    {
        m_bits[(hash >> 6) % kWords] |= std::uint64_t{1} << (hash & 63);
        m_used = true;
    }
    bool has(std::size_t hash) const { return (m_bits[(hash >> 6) % kWords] >> (hash & 63)) & 1; }
    void clear()
    {
        if (m_used)
            m_bits.fill(0);
        m_used = false;
    }

private:
    static constexpr std::size_t kWords = 64;
    std::array<std::uint64_t, kWords> m_bits{};
    bool m_used = false;
};

// The glyphs [begin, end) of one call that belong to the word before index `word`.
struct WordGlyphs {
    std::size_t word = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Shapes a segment word by word, each word with the spaces after it, when the face's lookups never
// see a space: each word is then found in the cache or shaped with the words around it that were
// not, in one call whose glyphs are stored word by word. False, with nothing done, when the
// segment is one word or its face or script does not allow it.
bool shape_words(hb_font_t* font, const ShapeText& text, std::size_t begin, std::size_t end, bool rtl,
                 hb_script_t script, const ShapeParams& params, std::vector<ShapedGlyph>& out,
                 std::vector<ClusterGroup>& scratch)
{
    // A word after a space: the gaps between words of other faces are segments of spaces alone.
    bool word_after_space = false;
    for (std::size_t i = begin + 1; i < end && !word_after_space; ++i)
        word_after_space = text.cps[i - 1] == U' ' && text.cps[i] != U' ';
    if (!word_after_space || !word_script(script))
        return false;
    const SpaceSplit& split = space_split(*params.face, rtl, script, params.features, params.feature_count);
    if (!split.allowed)
        return false;
    thread_local std::vector<Word> words;
    words.clear();
    std::size_t word_start = begin;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const char32_t c = text.cps[i];
        if (text.cps[i - 1] == U' ' && c != U' ' && starts_word(c) && split.may_start(c)) {
            words.push_back({word_start, i});
            word_start = i;
        }
    }
    if (words.empty())
        return false;
    words.push_back({word_start, end});

    ShapeCache& cache = *params.cache;
    std::size_t missed = words.size();  // the first of the words waiting to be shaped together
    thread_local KeyFilter waiting;     // their keys
    waiting.clear();
    auto shape_missed = [&](std::size_t upto) {
        const std::size_t first_word = missed;
        missed = words.size();
        waiting.clear();
        if (first_word >= upto)
            return;
        const std::size_t from = words[first_word].begin;
        const std::size_t to = words[upto - 1].end;
        const hb_glyph_position_t* positions = nullptr;
        const auto infos = run_shaper(font, text, from, to, rtl, script, params, positions);
        const std::size_t first = out.size();
        append_shaped(text, infos, positions, out);
        if (rtl)
            to_logical_order(out, first, scratch);
        // Each word's glyphs stand together, the words in ascending order, or descending for right
        // to left; anything else is shaped right but not stored.
        thread_local std::vector<WordGlyphs> spans;
        spans.clear();
        for (std::size_t g = 0; g < infos.size();) {
            const auto after = std::upper_bound(words.begin() + static_cast<std::ptrdiff_t>(first_word),
                                                words.begin() + static_cast<std::ptrdiff_t>(upto), infos[g].cluster,
                                                [](std::size_t c, const Word& w) { return c < w.begin; });
            const auto word = static_cast<std::size_t>(after - words.begin());
            if (word == first_word || (!spans.empty() && (rtl ? word >= spans.back().word : word <= spans.back().word)))
                return;
            const Word& w = words[word - 1];
            if (infos[g].cluster >= w.end)
                return;
            std::size_t next = g + 1;
            while (next < infos.size() && infos[next].cluster >= w.begin && infos[next].cluster < w.end)
                ++next;
            spans.push_back({word, g, next});
            g = next;
        }
        for (const WordGlyphs& span : spans) {
            const Word& w = words[span.word - 1];
            if (!cache.keeps(w.end - w.begin))
                continue;
            set_word_key(cache, text, w, rtl, script, params);
            cache.store(to_stored(infos.subspan(span.begin, span.end - span.begin), positions + span.begin, w.begin));
        }
    };
    auto find = [&](const Word& w) -> const std::vector<ShapeCacheGlyph>* {
        if (!cache.keeps(w.end - w.begin))
            return nullptr;
        set_word_key(cache, text, w, rtl, script, params);
        return cache.find();
    };
    for (std::size_t k = 0; k < words.size(); ++k) {
        const Word& w = words[k];
        // The words waiting are shaped before they outgrow one bounded call of the shaper.
        if (missed < k && w.end - words[missed].begin > kLongestShapedPiece)
            shape_missed(k);
        const std::vector<ShapeCacheGlyph>* stored = find(w);
        // A word found, or one that repeats a word still waiting, first has the words waiting
        // shaped and stored (which may also empty the cache).
        if (missed < k && (stored || (cache.keeps(w.end - w.begin) && waiting.has(cache.key_hash())))) {
            shape_missed(k);
            stored = find(w);
        }
        if (!stored) {
            missed = std::min(missed, k);
            if (cache.keeps(w.end - w.begin))
                waiting.add(cache.key_hash());
            continue;
        }
        const std::size_t first = out.size();
        append_stored(text, w.begin, *stored, out);
        if (rtl)
            to_logical_order(out, first, scratch);
    }
    shape_missed(words.size());
    return true;
}

// Shapes [begin, end) of the text in one direction, split at script changes, appending glyphs in
// logical order.
void shape_direction_run(const ShapeText& text, std::size_t begin, std::size_t end, bool rtl,
                         const ShapeParams& params, std::vector<ShapedGlyph>& out,
                         std::vector<ClusterGroup>& scratch)
{
    if (begin >= end)
        return;
    // Most text has a glyph or fewer for each character: room for them all at once, so that the
    // calls below (a word or a piece at a time) rarely grow the list and never overshoot it much.
    reserve_more(out, end - begin);
    hb_font_t* font = fonts::face_hb_font(*params.face);
    if (!font) {
        // No shaper for this face: one glyph per character from the character map.
        for (std::size_t i = begin; i < end; ++i) {
            std::uint32_t glyph = fonts::glyph_for_char(*params.face, text.cps[i]);
            double advance = fonts::glyph_advance(*params.face, glyph);
            out.push_back({text.offsets[i], glyph, static_cast<std::int32_t>(advance), 0, 0});
        }
        return;
    }

    bool ascii = std::all_of(text.cps + begin, text.cps + end, [](char32_t c) { return c < 0x80; });
    std::size_t segment_start = begin;
    while (segment_start < end) {
        std::size_t segment_end = end;
        if (!ascii) {
            UScriptCode current = USCRIPT_COMMON;
            for (std::size_t i = segment_start; i < end; ++i) {
                UScriptCode script = segment_script(text.cps[i]);
                if (script == USCRIPT_COMMON)
                    continue;
                if (current == USCRIPT_COMMON) {
                    current = script;
                } else if (script != current) {
                    segment_end = i;
                    break;
                }
            }
        }

        const hb_script_t script = guessed_script(text.cps, segment_start, segment_end);
        if (!params.cache || !shape_words(font, text, segment_start, segment_end, rtl, script, params, out, scratch))
            shape_segment(font, text, segment_start, segment_end, rtl, script, params, out, scratch);
        segment_start = segment_end;
    }
}

// Shapes [begin, end) of the text. With the paragraph's levels the direction is given; without them
// the text is cut where a strong character of the other direction begins.
void shape_run_text(const ShapeText& text, std::size_t begin, std::size_t end, std::optional<bool> given_rtl,
                    const ShapeParams& params, std::vector<ShapedGlyph>& out, std::vector<ClusterGroup>& scratch)
{
    if (given_rtl) {
        shape_direction_run(text, begin, end, *given_rtl, params, out, scratch);
        return;
    }
    bool any_rtl = false;
    for (std::size_t i = begin; i < end && !any_rtl; ++i)
        any_rtl = text.cps[i] >= 0x0590 && is_strong_rtl_class(u_charDirection(static_cast<UChar32>(text.cps[i])));
    if (!any_rtl) {
        shape_direction_run(text, begin, end, false, params, out, scratch);
        return;
    }
    std::optional<bool> direction;
    std::size_t run_start = begin;
    for (std::size_t i = begin; i < end; ++i) {
        UCharDirection d = u_charDirection(static_cast<UChar32>(text.cps[i]));
        bool strong = d == U_LEFT_TO_RIGHT || is_strong_rtl_class(d);
        if (!strong)
            continue;
        bool rtl = d != U_LEFT_TO_RIGHT;
        if (!direction) {
            direction = rtl;
        } else if (rtl != *direction) {
            shape_direction_run(text, run_start, i, *direction, params, out, scratch);
            run_start = i;
            direction = rtl;
        }
    }
    shape_direction_run(text, run_start, end, direction.value_or(false), params, out, scratch);
}

// The per-character facts of one piece.
struct PieceText {
    std::vector<char32_t> stored;
    std::vector<std::uint32_t> offsets;  // byte offset of each character, then the piece's length
};

// Decodes text[from, to); the offsets are those in `text`.
void decode_piece(std::string_view text, PieceText& piece, std::size_t from = 0, std::size_t to = std::string_view::npos)
{
    to = std::min(to, text.size());
    piece.stored.resize(to - from);
    piece.offsets.resize(to - from + 1);
    std::size_t n = 0;
    for (std::size_t i = from; i < to;) {
        auto byte = static_cast<unsigned char>(text[i]);
        piece.offsets[n] = static_cast<std::uint32_t>(i);
        if (byte < 0x80) {
            piece.stored[n++] = byte;
            ++i;
            continue;
        }
        auto d = decode_char(text, i);
        piece.stored[n++] = d.scalar;
        i += d.length;
    }
    piece.offsets[n] = static_cast<std::uint32_t>(to);
    piece.stored.resize(n);
    piece.offsets.resize(n + 1);
}

}

char32_t displayed_digit(char32_t c, NumeralMode mode, bool rtl_context)
{
    switch (mode) {
    case NumeralMode::Hindi:
        return is_ascii_digit(c) ? c + kArabicIndicShift : c;
    case NumeralMode::Context:
        if (rtl_context)
            return is_ascii_digit(c) ? c + kArabicIndicShift : c;
        return is_arabic_indic_digit(c) ? c - kArabicIndicShift : c;
    case NumeralMode::Arabic:
    case NumeralMode::System:
        return is_arabic_indic_digit(c) ? c - kArabicIndicShift : c;
    case NumeralMode::Stored:
        return c;
    }
    return c;
}

namespace {

bool is_digit_neutral(char32_t c)
{
    return is_ascii_digit(c) || is_arabic_indic_digit(c) || (c >= 0x06F0 && c <= 0x06F9) || c == 0x066B ||
           c == 0x066C || c == U'\t' || c == U' ';
}

// Digits read right to left after right-to-left text, and before it at the start of a paragraph
// (a number that opens an Arabic sentence). Only the characters [first, last) get flags; `rtl_before`
// and `rtl_after` are the directions of the nearest characters that are not digits or neutrals on
// either side of them. Returns the direction of the last such character up to `last`.
bool digit_context(const PieceText& piece, const std::vector<std::uint8_t>& char_levels, std::size_t first,
                   std::size_t last, bool rtl_before, bool rtl_after, std::vector<std::uint8_t>& flags)
{
    flags.assign(piece.stored.size(), 0);
    bool last_rtl = rtl_before;
    for (std::size_t i = first; i < last; ++i) {
        char32_t c = piece.stored[i];
        if (!is_digit_neutral(c)) {
            last_rtl = char_levels[i] % 2 == 1;
            continue;
        }
        if ((is_ascii_digit(c) || is_arabic_indic_digit(c)) && (char_levels[i] % 2 == 1 || last_rtl))
            flags[i] = 1;
    }
    bool next_rtl = rtl_after;
    for (std::size_t i = last; i-- > first;) {
        char32_t c = piece.stored[i];
        if (!is_digit_neutral(c)) {
            next_rtl = char_levels[i] % 2 == 1;
            continue;
        }
        if ((is_ascii_digit(c) || is_arabic_indic_digit(c)) && next_rtl)
            flags[i] = 1;
    }
    return last_rtl;
}

// The grapheme starts of the shaped text.
void shaped_graphemes(std::string_view text, std::vector<std::size_t>& starts)
{
    starts.clear();
    // Pieces never hold CR or LF, so ASCII text is one grapheme per byte.
    if (std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        starts.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            starts[i] = i;
        return;
    }
    // Where every character is of break class Other, UAX #29 breaks between every two (GB999) and
    // the walk costs a property lookup per character instead of a break iterator. The scripts that
    // join clusters further (Myanmar, Khmer, Tai Tham) always take the full walk.
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            // Printable ASCII is of class Other.
            starts.push_back(i);
            ++i;
            continue;
        }
        auto d = decode_char(text, i);
        char32_t c = d.scalar;
        if (c >= 0x0620 && c <= 0x064A) {
            // The Arabic letters (and the tatweel) are of class Other too.
            starts.push_back(i);
            i += d.length;
            continue;
        }
        bool joining_script = (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
                              (c >= 0x1A20 && c <= 0x1AAF) || (c >= 0xA9E0 && c <= 0xA9FF) ||
                              (c >= 0xAA60 && c <= 0xAA7F);
        if (!d.valid || joining_script ||
            u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_OTHER) {
            starts = doc::grapheme_boundaries(text);
            return;
        }
        starts.push_back(i);
        i += d.length;
    }
}

// Buffers of one shape_text_piece call, kept by each thread so that a paragraph costs no
// allocation once they have grown to its size.
struct PieceScratch {
    PieceText piece;
    std::vector<Item> items;
    std::vector<std::uint8_t> char_levels;
    std::vector<std::uint8_t> context;
    std::vector<char32_t> lacking;
    std::vector<char32_t> digit_shaped;
    std::vector<char32_t> buffer_cps;
    std::vector<std::uint8_t> item_upper;
    std::vector<ShapedGlyph> glyphs;
    std::vector<std::size_t> starts;
    std::vector<ClusterGroup> groups;

    // A huge paragraph does not pin its memory for the rest of the thread's life.
    void trim()
    {
        constexpr std::size_t kKeep = 1 << 16;
        if (piece.stored.capacity() > kKeep || glyphs.capacity() > kKeep || starts.capacity() > kKeep)
            *this = PieceScratch{};
    }
};

// Hands out a thread's scratch buffers; a nested use (none today) gets buffers of its own.
class ScratchLease {
public:
    ScratchLease()
    {
        auto& p = pool();
        if (depth() == p.size())
            p.push_back(std::make_unique<PieceScratch>());
        m_scratch = p[depth()++].get();
    }
    ~ScratchLease()
    {
        m_scratch->trim();
        --depth();
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    PieceScratch& operator*() const { return *m_scratch; }

private:
    static std::vector<std::unique_ptr<PieceScratch>>& pool()
    {
        thread_local std::vector<std::unique_ptr<PieceScratch>> p;
        return p;
    }
    static std::size_t& depth()
    {
        thread_local std::size_t d = 0;
        return d;
    }
    PieceScratch* m_scratch = nullptr;
};

// Whether a face has the ASCII characters, learnt as the piece goes: most characters of most text
// are tested against the same one or two faces.
class CoverageMemo {
public:
    bool covers(const fonts::FontFace& face, char32_t c)
    {
        if (c >= 0x80)
            return fonts::face_covers_char(face, c);
        for (Slot& slot : m_slots) {
            if (slot.face == &face || !slot.face) {
                slot.face = &face;
                std::int8_t& known = slot.known[c];
                if (known < 0)
                    known = fonts::face_covers_char(face, c) ? 1 : 0;
                return known == 1;
            }
        }
        return fonts::face_covers_char(face, c);
    }

private:
    struct Slot {
        const fonts::FontFace* face = nullptr;
        std::array<std::int8_t, 128> known = filled();
    };
    static constexpr std::array<std::int8_t, 128> filled()
    {
        std::array<std::int8_t, 128> a{};
        a.fill(-1);
        return a;
    }
    std::array<Slot, 2> m_slots;
};

struct Faces {
    fonts::ResolvedFace main;
    std::optional<fonts::ResolvedFace> complex;
    FacePtr east_asian = nullptr;
    FacePtr cjk_fallback = nullptr;
    std::optional<SymbolFont> symbol;
};

}

bool needs_cjk_fallback(const fonts::FontFace& face, char32_t c)
{
    return is_cjk(c) && !never_falls_back(c) && !fonts::face_covers_char(face, c);
}

char32_t map_symbol_char(const SymbolFont& font, char32_t c)
{
    if (font.direct && font.face) {
        if (fonts::face_covers_char(*font.face, c))
            return c;
        if (c >= 0x20 && c < 0x100 && fonts::face_covers_char(*font.face, c + kSymbolPrivateBase))
            return c + kSymbolPrivateBase;
    }
    bool private_code = c >= 0xF020 && c <= 0xF0FF;
    if ((!private_code && (c < 0x20 || c > 0xFF)) || c == kSoftHyphen || !font.table)
        return c;
    char32_t index = private_code ? c - kSymbolPrivateBase : c;
    char32_t u = (*font.table)[index - 0x20];
    if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
        return c;

    // Three pictures have a plainer twin that more faces carry.
    char32_t alternative = 0;
    if (u == 0x25FC)
        alternative = 0x25A0;
    else if (u == 0x26AB)
        alternative = 0x25CF;
    else if (u == 0x2B9A)
        alternative = 0x27A2;
    if (alternative == 0 || !font.face)
        return u;
    auto found = [&](char32_t candidate) {
        return fonts::face_covers_char(*font.face, candidate) ||
               fonts::fallback_face(candidate, font.face->id, false, false) != nullptr;
    };
    if (found(u))
        return u;
    if (found(alternative))
        return alternative;
    return u;
}

namespace {

// The faces a piece's characters ask for, decided once for the whole piece so that every window of
// a long piece chooses them as the piece would whole.
struct PieceFaces {
    Faces faces;
    RunStyleRef variant;  // the complex-script variant of the style, when any character needs it
    FacePtr complex_face = nullptr;
};

// What the characters of a piece ask of its faces, gathered a stretch at a time.
struct CharNeeds {
    bool complex = false;
    bool east_asian = false;
    std::vector<char32_t>* lacking = nullptr;  // CJK characters the main face lacks

    void add(std::span<const char32_t> chars, const fonts::FontFace& main, bool want_east_asian)
    {
        for (char32_t c : chars) {
            complex = complex || is_complex_script(c);
            east_asian = east_asian || (want_east_asian && is_east_asian(c));
            if (c >= 0x2E80 && needs_cjk_fallback(main, c))
                lacking->push_back(c);
        }
    }
};

// 1, 2 and 5: the complex-script variant, judged by the stored characters; the faces; one face for
// every CJK character the main face lacks. `gather` feeds the piece's characters to a CharNeeds.
template <typename Gather>
PieceFaces piece_faces(const ParaBuild& build, const RunStyle& style, std::vector<char32_t>& lacking, Gather&& gather)
{
    PieceFaces pf;
    Faces& faces = pf.faces;
    faces.main = fonts::resolve_family(family_or_cambria(build.roman_fonts, style.font), style.bold, style.italic);
    FacePtr main = faces.main.face;
    const bool want_east_asian = style.fontEa && !base::equals_ignore_ascii_case(*style.fontEa, style.font);
    lacking.clear();
    CharNeeds needs;
    needs.lacking = &lacking;
    gather(needs, *main, want_east_asian);

    if (style.rtl || style.cs || needs.complex)
        pf.variant = std::make_shared<const RunStyle>(doc::complex_script_run_format(style));
    if (const doc::SymbolTable* table = doc::symbol_font_table(style.font))
        faces.symbol = SymbolFont{style.font, table, main, !faces.main.substituted};
    if (pf.variant)
        faces.complex =
            fonts::resolve_family(family_or_cambria(build.roman_fonts, style.fontCs), style.boldCs, style.italicCs);
    if (want_east_asian && needs.east_asian) {
        fonts::ResolvedFace ea = fonts::resolve_family(*style.fontEa, style.bold, style.italic);
        if (!ea.substituted)
            faces.east_asian = ea.face;
    }
    pf.complex_face = faces.complex ? faces.complex->face : nullptr;
    if (!lacking.empty()) {
        if (fonts::FaceRef found = fonts::fallback_face_for_chars(lacking, main->id, style.bold, style.italic))
            faces.cjk_fallback = &fonts::face_by_id(found);
    }
    return pf;
}

// What one window of a long piece hands to the next, so that the windows shape as the piece would
// whole: the item run the window ended in (a mark or a character of a fallback face stays with its
// face) and the direction digits take from what precedes them.
struct WindowCarry {
    std::optional<Item> open;
    bool digits_rtl = false;
    // The first character at or after `strong_from` that is not a digit or neutral, and its
    // direction: found once for a whole stretch of digits however many windows it spans.
    std::size_t strong_from = 0;
    std::size_t strong_at = 0;
    bool strong_rtl = false;
    bool strong_known = false;
};

// What the steps of shaping one window share. The characters [first, last) of the decoded piece are
// the window's own; the others are context.
struct WindowShaping {
    ParaBuild& build;
    PieceScratch& scratch;
    std::string_view text;
    std::size_t para_offset = 0;
    const RunStyleRef& style_ref;
    const PieceFaces& pf;
    std::size_t first = 0;
    std::size_t last = 0;
    bool use_levels = false;  // the paragraph's bidi levels apply to the characters
};

bool is_shaped_digit(char32_t x) { return is_ascii_digit(x) || is_arabic_indic_digit(x); }

// Decodes the window with up to kContextChars characters on either side into the scratch piece.
void decode_window(WindowShaping& w, std::size_t begin, std::size_t end)
{
    const std::string_view text = w.text;
    PieceText& piece = w.scratch.piece;
    std::size_t decode_from = begin;
    std::size_t decode_to = end;
    for (std::size_t k = 0; k < kContextChars && decode_from > 0; ++k) {
        --decode_from;
        while (decode_from > 0 && (static_cast<unsigned char>(text[decode_from]) & 0xC0) == 0x80)
            --decode_from;
    }
    for (std::size_t k = 0; k < kContextChars && decode_to < text.size(); ++k)
        decode_to += decode_char(text, decode_to).length;
    decode_piece(text, piece, decode_from, decode_to);
    const auto offset_index = [&](std::size_t at) {
        return static_cast<std::size_t>(
            std::lower_bound(piece.offsets.begin(), piece.offsets.end(), static_cast<std::uint32_t>(at)) -
            piece.offsets.begin());
    };
    w.first = offset_index(begin);
    w.last = offset_index(end);
}

// Levels per character, when the paragraph's apply.
void fill_char_levels(WindowShaping& w, TextSource source)
{
    const ParaLayout& para = w.build.para;
    const PieceText& piece = w.scratch.piece;
    const std::size_t n = piece.stored.size();
    w.use_levels = source == TextSource::Paragraph && !para.levels.empty();
    std::vector<std::uint8_t>& char_levels = w.scratch.char_levels;
    char_levels.clear();
    if (!w.use_levels)
        return;
    char_levels.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = w.para_offset + piece.offsets[i];
        char_levels[i] = at < para.levels.size() ? para.levels[at] : 0;
    }
}

// Step 3: which way each digit reads by its context. A window takes the direction the window
// before ended in, and looks past its end for the next strong character, remembered for the
// windows that end before it.
void find_digit_context(WindowShaping& w, std::size_t end, WindowCarry* carry)
{
    std::vector<std::uint8_t>& context = w.scratch.context;
    context.clear();
    if (!w.use_levels || w.build.numerals != NumeralMode::Context)
        return;
    const std::string_view text = w.text;
    const ParaLayout& para = w.build.para;
    bool rtl_before = false;
    bool rtl_after = false;
    if (carry) {
        rtl_before = carry->digits_rtl;
        if (!carry->strong_known || end < carry->strong_from || end > carry->strong_at) {
            std::size_t at = end;
            while (at < text.size()) {
                const auto d = decode_char(text, at);
                if (!is_digit_neutral(d.scalar))
                    break;
                at += d.length;
            }
            carry->strong_from = end;
            carry->strong_at = at;
            carry->strong_rtl = at < text.size() && w.para_offset + at < para.levels.size() &&
                                para.levels[w.para_offset + at] % 2 == 1;
            carry->strong_known = true;
        }
        rtl_after = carry->strong_rtl;
    }
    const bool rtl_last =
        digit_context(w.scratch.piece, w.scratch.char_levels, w.first, w.last, rtl_before, rtl_after, context);
    if (carry)
        carry->digits_rtl = rtl_last;
}

bool digit_rtl(const WindowShaping& w, std::size_t i)
{
    if (!w.scratch.context.empty())
        return static_cast<bool>(w.scratch.context[i]);
    return w.use_levels && w.scratch.char_levels[i] % 2 == 1;
}

struct FaceChoice {
    FacePtr face = nullptr;  // null: the run style's own face
    bool complex = false;
    bool fallback = false;
};

// The face of character `c` (`d` with its digit shape), `open` being the item run before it.
FaceChoice choose_char_face(const PieceFaces& pf, const RunStyle& style, char32_t c, char32_t d, const Item* open,
                            CoverageMemo& coverage)
{
    const Faces& faces = pf.faces;
    FaceChoice choice;
    // No ASCII character from U+0020 up is a mark or a boundary neutral.
    UCharDirection direction = c < 0x80 ? U_LEFT_TO_RIGHT : u_charDirection(static_cast<UChar32>(c));
    if ((direction == U_DIR_NON_SPACING_MARK || direction == U_BOUNDARY_NEUTRAL) && c >= 0x20 &&
        !(c >= 0x7F && c <= 0x9F) && open) {
        // A mark stays with its base letter's face, even where the style's face has the mark.
        return {open->face, open->complex, open->fallback};
    }
    FacePtr candidate = faces.main.face;
    bool decided = false;
    if (pf.variant && (style.rtl || style.cs || is_complex_script(d))) {
        candidate = pf.complex_face;
        choice.complex = true;
    } else if (is_east_asian(c) && faces.east_asian) {
        if (coverage.covers(*faces.east_asian, c)) {
            choice.face = faces.east_asian;
            decided = true;
        }
    }
    if (!decided && !coverage.covers(*candidate, d) && !never_falls_back(c)) {
        choice.fallback = !is_east_asian(c);
        if (open && open->face && coverage.covers(*open->face, d)) {
            choice.face = open->face;
        } else if (faces.cjk_fallback && !choice.complex && is_cjk(c)) {
            choice.face = faces.cjk_fallback;
        } else {
            bool bold = choice.complex ? style.boldCs : style.bold;
            bool italic = choice.complex ? style.italicCs : style.italic;
            if (fonts::FaceRef found = fonts::fallback_face(d, candidate->id, bold, italic))
                choice.face = &fonts::face_by_id(found);
        }
    }
    return choice;
}

// Steps 4, 6 and 7: per character its symbol mapping, digit shape and face; item runs of equal
// faces, capitals, variant and direction.
void split_items(WindowShaping& w, TextSource source, WindowCarry* carry)
{
    const RunStyle& style = *w.style_ref;
    ParaLayout& para = w.build.para;
    const PieceText& piece = w.scratch.piece;
    const Faces& faces = w.pf.faces;
    std::vector<char32_t>& digit_shaped = w.scratch.digit_shaped;  // the stored character with its digit shape
    digit_shaped.resize(piece.stored.size());
    std::vector<Item>& items = w.scratch.items;
    items.clear();
    CoverageMemo coverage;
    const SymbolFont* symbol = faces.symbol ? &*faces.symbol : nullptr;
    // The item run the window before ended in: a mark or a fallback character at this window's
    // start stays with its face, but no item runs on across the edge.
    Item* const carried = carry && carry->open ? &*carry->open : nullptr;
    for (std::size_t i = w.first; i < w.last; ++i) {
        char32_t stored = piece.stored[i];
        char32_t c = symbol ? map_symbol_char(*symbol, stored) : stored;
        // Only digits change with the numeral preference.
        char32_t d = is_shaped_digit(c) ? displayed_digit(c, w.build.numerals, digit_rtl(w, i)) : c;
        if (symbol)
            digit_shaped[i] = is_shaped_digit(stored) ? displayed_digit(stored, w.build.numerals, digit_rtl(w, i)) : stored;
        else
            digit_shaped[i] = d;
        if (digit_shaped[i] != stored && source == TextSource::Paragraph)
            para.swapped_digits.push_back(static_cast<std::uint32_t>(w.para_offset + piece.offsets[i]));
        bool rtl = w.use_levels && w.scratch.char_levels[i] % 2 == 1;
        Item* open = items.empty() ? carried : &items.back();
        const FaceChoice choice = choose_char_face(w.pf, style, c, d, open, coverage);
        bool lower = style.smallCaps && !style.caps && is_lowercase(c);

        const bool fallback = choice.fallback && choice.face;
        if (open && open != carried && same_face(open->face, choice.face) && open->lower == lower &&
            open->complex == choice.complex && open->rtl == rtl && open->fallback == fallback) {
            open->end = i + 1;
        } else {
            items.push_back({i, i + 1, choice.face, lower, choice.complex, rtl, fallback});
        }
    }
    if (carry && !items.empty())
        carry->open = items.back();
}

// What the shaper is given per character: the window's own with their item's capitals and symbol
// mapping, the context around it as the shaper would be given it there; and per item whether it
// is in capitals.
void fill_shaper_text(WindowShaping& w)
{
    const RunStyle& style = *w.style_ref;
    const PieceText& piece = w.scratch.piece;
    const Faces& faces = w.pf.faces;
    const std::size_t n = piece.stored.size();
    const std::vector<char32_t>& digit_shaped = w.scratch.digit_shaped;
    const std::vector<Item>& items = w.scratch.items;
    std::vector<char32_t>& buffer_cps = w.scratch.buffer_cps;
    buffer_cps.resize(n);
    auto context_char = [&](std::size_t i) {
        const char32_t stored = piece.stored[i];
        char32_t t = is_shaped_digit(stored)
                         ? displayed_digit(stored, w.build.numerals, w.use_levels && w.scratch.char_levels[i] % 2 == 1)
                         : stored;
        char32_t x = faces.symbol ? map_symbol_char(*faces.symbol, t) : t;
        const bool upper = style.caps || (style.smallCaps && is_lowercase(stored));
        return x == t && upper ? first_upper(t) : x;
    };
    for (std::size_t i = 0; i < w.first; ++i)
        buffer_cps[i] = context_char(i);
    for (std::size_t i = w.last; i < n; ++i)
        buffer_cps[i] = context_char(i);
    std::vector<std::uint8_t>& item_upper = w.scratch.item_upper;
    item_upper.resize(items.size());
    for (std::size_t r = 0; r < items.size(); ++r) {
        const Item& item = items[r];
        const RunStyle& run_style = item.complex && w.pf.variant ? *w.pf.variant : style;
        bool upper = run_style.caps || item.lower;
        item_upper[r] = upper;
        if (!faces.symbol && !upper) {
            std::copy(digit_shaped.begin() + static_cast<std::ptrdiff_t>(item.begin),
                      digit_shaped.begin() + static_cast<std::ptrdiff_t>(item.end),
                      buffer_cps.begin() + static_cast<std::ptrdiff_t>(item.begin));
            continue;
        }
        for (std::size_t i = item.begin; i < item.end; ++i) {
            char32_t t = digit_shaped[i];
            char32_t x = faces.symbol ? map_symbol_char(*faces.symbol, t) : t;
            if (x == t && upper)
                x = first_upper(t);
            buffer_cps[i] = x;
        }
    }
}

// The piece's items alternate between a few styles and faces (words and the spaces between them);
// each combination's metrics record is looked up once.
class KnownRuns {
public:
    std::uint32_t index(ParaBuild& build, const RunStyleRef& ref, FacePtr face, bool lower, bool fallback)
    {
        for (std::size_t k = 0; k < m_count; ++k) {
            const Known& known = m_runs[k];
            if (known.style == ref.get() && known.face == face && known.lower == lower && known.fallback == fallback)
                return known.index;
        }
        std::uint32_t index =
            run_metrics_index(build, ref, face, lower, fallback ? FaceOrigin::Fallback : FaceOrigin::Chosen);
        m_runs[m_next] = {ref.get(), face, lower, fallback, index};
        m_next = (m_next + 1) % m_runs.size();
        m_count = std::min(m_count + 1, m_runs.size());
        return index;
    }

private:
    struct Known {
        const RunStyle* style;
        FacePtr face;
        bool lower;
        bool fallback;
        std::uint32_t index;
    };
    std::array<Known, 4> m_runs{};
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};

// A capital that is longer than its letter (ß to SS) makes a text of its own, shaped with the
// context around it; its clusters are mapped back to the stored letters afterwards.
struct Expansion {
    std::string rebuilt;
    std::vector<std::uint32_t> rebuilt_at;  // per source character: its offset in `rebuilt`
    std::vector<std::uint32_t> source_at;   // per source character: its offset in the run, then the run's length

    // A bound in the rebuilt text maps to the first source character that starts at or after it.
    std::size_t map_back(std::size_t bound) const
    {
        auto it = std::lower_bound(rebuilt_at.begin(), rebuilt_at.end(), static_cast<std::uint32_t>(bound));
        return source_at[static_cast<std::size_t>(it - rebuilt_at.begin())];
    }
};

void shape_expanded_item(const WindowShaping& w, const Item& item, std::size_t run_begin, std::size_t run_length,
                         std::optional<bool> given_rtl, const ShapeParams& params, Expansion& expansion)
{
    const PieceText& piece = w.scratch.piece;
    const std::size_t n = piece.stored.size();
    const std::vector<char32_t>& buffer_cps = w.scratch.buffer_cps;
    std::vector<char32_t> cps;
    std::vector<std::uint32_t> offsets;
    std::size_t pre_begin = item.begin > kContextChars ? item.begin - kContextChars : 0;
    for (std::size_t i = pre_begin; i < item.begin; ++i) {
        cps.push_back(buffer_cps[i]);
        offsets.push_back(0);
    }
    std::size_t body = cps.size();
    std::u32string mapped;
    for (std::size_t i = item.begin; i < item.end; ++i) {
        expansion.rebuilt_at.push_back(static_cast<std::uint32_t>(expansion.rebuilt.size()));
        expansion.source_at.push_back(piece.offsets[i] - static_cast<std::uint32_t>(run_begin));
        char32_t t = w.scratch.digit_shaped[i];
        mapped.clear();
        upper_mapping(t, mapped);
        for (char32_t m : mapped) {
            cps.push_back(m);
            offsets.push_back(static_cast<std::uint32_t>(expansion.rebuilt.size()));
            utf8::append(expansion.rebuilt, m);
        }
    }
    expansion.source_at.push_back(static_cast<std::uint32_t>(run_length));
    std::size_t body_end = cps.size();
    for (std::size_t i = item.end; i < n && i < item.end + kContextChars; ++i) {
        cps.push_back(buffer_cps[i]);
        offsets.push_back(static_cast<std::uint32_t>(expansion.rebuilt.size()));
    }
    ShapeText shape{cps.data(), offsets.data(), cps.size()};
    shape_run_text(shape, body, body_end, given_rtl, params, w.scratch.glyphs, w.scratch.groups);
}

// Steps 7 and 8: the shaped glyphs of a run as clusters, one per grapheme of the shaped text.
void append_clusters(WindowShaping& w, std::string_view shaped_text, const Expansion* expansion, std::size_t run_begin,
                     std::uint32_t run_index, const RunStyle& run_style, const RunMetrics& metrics)
{
    ParaLayout& para = w.build.para;
    const std::vector<ShapedGlyph>& glyphs = w.scratch.glyphs;
    const fonts::FontFace* face = metrics.face;
    float scale = metrics.size / static_cast<float>(std::max(face->units_per_em, 1.0));
    float hscale = run_style.scale / 100.0f;
    std::vector<std::size_t>& starts = w.scratch.starts;
    shaped_graphemes(shaped_text, starts);
    reserve_more(para.clusters, starts.size());
    reserve_more(para.glyphs, glyphs.size());
    const auto map_back = [expansion](std::size_t bound) { return expansion ? expansion->map_back(bound) : bound; };
    std::size_t next_glyph = 0;
    for (std::size_t g = 0; g < starts.size(); ++g) {
        std::size_t grapheme_start = starts[g];
        std::size_t grapheme_end = g + 1 < starts.size() ? starts[g + 1] : shaped_text.size();
        Cluster cluster;
        cluster.run = run_index;
        cluster.glyph_start = static_cast<std::uint32_t>(para.glyphs.size());
        float pen = 0;
        while (next_glyph < glyphs.size() && glyphs[next_glyph].cluster < grapheme_end) {
            const ShapedGlyph& sg = glyphs[next_glyph++];
            para.glyphs.push_back({sg.glyph, static_cast<float>(sg.x_offset) * scale * hscale + pen,
                                   static_cast<float>(sg.y_offset) * scale});
            pen += static_cast<float>(sg.x_advance) * scale * hscale;
        }
        cluster.glyph_end = static_cast<std::uint32_t>(para.glyphs.size());
        auto lead = static_cast<unsigned char>(shaped_text[grapheme_start]);
        char32_t first_char = lead < 0x80 ? lead : decode_char(shaped_text, grapheme_start).scalar;
        if (first_char == kSoftHyphen) {
            cluster.kind = ClusterKind::Empty;
            cluster.advance = 0;
            cluster.glyph_end = cluster.glyph_start;
        } else {
            cluster.kind = first_char == U' ' || first_char == kIdeographicSpace ? ClusterKind::Space : ClusterKind::Text;
            cluster.advance = pen + run_style.spacing;
        }
        cluster.decimal_point = grapheme_end - grapheme_start == 1 &&
                                (shaped_text[grapheme_start] == '.' || shaped_text[grapheme_start] == ',');
        std::size_t a = map_back(grapheme_start);
        std::size_t b = map_back(grapheme_end);
        cluster.start = static_cast<std::uint32_t>(w.para_offset + run_begin + std::min(a, b));
        cluster.end = static_cast<std::uint32_t>(w.para_offset + run_begin + std::max(a, b));
        para.clusters.push_back(cluster);
    }
}

// Step 8: one item run through the shaper, appended as clusters and glyphs.
void shape_item(WindowShaping& w, const Item& item, bool upper, KnownRuns& known)
{
    ParaLayout& para = w.build.para;
    const PieceText& piece = w.scratch.piece;
    const RunStyleRef& run_style_ref = item.complex && w.pf.variant ? w.pf.variant : w.style_ref;
    const RunStyle& run_style = *run_style_ref;
    std::uint32_t run_index = known.index(w.build, run_style_ref, item.face, item.lower, item.fallback);
    const RunMetrics& metrics = para.run_metrics[std::min<std::size_t>(run_index, para.run_metrics.size() - 1)];

    const std::size_t run_begin = piece.offsets[item.begin];
    const std::size_t run_end = piece.offsets[item.end];
    std::string_view run_text = w.text.substr(run_begin, run_end - run_begin);

    // Kerning below the style's threshold size, or with no threshold, is off.
    std::array<hb_feature_t, 1> features{};
    unsigned feature_count = 0;
    if (!(run_style.kern > 0 && run_style.size >= run_style.kern))
        features[feature_count++] = {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    ShapeParams params{metrics.face, feature_count > 0 ? features.data() : nullptr, feature_count, w.build.shape_cache};
    std::optional<bool> given_rtl;
    if (w.use_levels)
        given_rtl = item.rtl;

    bool expand = false;
    if (upper && !w.pf.faces.symbol) {
        for (std::size_t i = item.begin; i < item.end && !expand; ++i)
            expand = upper_lengthens(piece.stored[i]);
    }

    std::vector<ShapedGlyph>& glyphs = w.scratch.glyphs;
    glyphs.clear();
    if (!expand) {
        // The whole piece is context for joining; offsets come back relative to the run.
        ShapeText shape{w.scratch.buffer_cps.data(), piece.offsets.data(), piece.stored.size()};
        shape_run_text(shape, item.begin, item.end, given_rtl, params, glyphs, w.scratch.groups);
        for (ShapedGlyph& glyph : glyphs)
            glyph.cluster -= static_cast<std::uint32_t>(run_begin);
        append_clusters(w, run_text, nullptr, run_begin, run_index, run_style, metrics);
        return;
    }
    Expansion expansion;
    shape_expanded_item(w, item, run_begin, run_text.size(), given_rtl, params, expansion);
    append_clusters(w, expansion.rebuilt, &expansion, run_begin, run_index, run_style, metrics);
}

// Shapes text[begin, end) of a piece and appends its glyphs and clusters. Without `carry` that is
// the whole piece, already decoded into `scratch.piece`. A window sees up to kContextChars
// characters of the piece on either side, so that joining and contextual forms carry across its
// edges as they do across the shaper's own pieces.
void shape_range(ParaBuild& build, PieceScratch& scratch, std::string_view text, std::size_t para_offset,
                 const RunStyleRef& style_ref, TextSource source, const PieceFaces& pf, std::size_t begin,
                 std::size_t end, WindowCarry* carry)
{
    WindowShaping w{build, scratch, text, para_offset, style_ref, pf};
    if (carry) {
        decode_window(w, begin, end);
    } else {
        w.first = 0;
        w.last = scratch.piece.stored.size();
    }
    fill_char_levels(w, source);
    find_digit_context(w, end, carry);
    split_items(w, source, carry);
    fill_shaper_text(w);
    KnownRuns known;
    const std::vector<Item>& items = scratch.items;
    for (std::size_t r = 0; r < items.size(); ++r)
        shape_item(w, items[r], scratch.item_upper[r] != 0, known);
}

bool word_scripts_only(hb_script_t script)
{
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
           script == HB_SCRIPT_ARABIC || script == HB_SCRIPT_HEBREW;
}

// The characters of a long piece from one window's start, decoded to find where the window ends.
struct WindowText {
    std::vector<char32_t> cps;
    std::vector<std::size_t> offsets;  // byte offset of each character in the piece
};

// Where a window of a long piece that starts at character 0 of `w` may end: at most `window`
// characters on, and where cutting changes nothing. Best before a word after a space that the shaper
// would itself shape apart from the word before (the faces' lookups never see that space); else
// where the shaper's own pieces are cut, before a character that starts a grapheme. An index into
// `w`; w.cps.size() when the rest of the piece fits.
std::size_t window_end(const ParaBuild& build, const WindowText& w, std::size_t window, const RunStyle& style,
                       const PieceFaces& pf, std::size_t para_offset, TextSource source)
{
    const std::size_t n = w.cps.size();
    if (n <= window)
        return n;
    const ParaLayout& para = build.para;
    const bool use_levels = source == TextSource::Paragraph && !para.levels.empty();
    static hb_unicode_funcs_t* const unicode = hb_unicode_funcs_get_default();
    // Capitals, symbol mappings and a missing cache take the shaper off its word by word path.
    const bool words = build.shape_cache && !pf.faces.symbol && !style.caps && !style.smallCaps;
    auto word_edge = [&](std::size_t k) {
        const char32_t c = w.cps[k];
        if (w.cps[k - 1] != U' ' || c == U' ' || !starts_word(c) || c == kSoftHyphen)
            return false;
        const hb_script_t script = hb_unicode_script(unicode, c);
        if (!word_scripts_only(script))
            return false;
        const bool complex = pf.variant && (style.rtl || style.cs || is_complex_script(c));
        FacePtr face = complex ? pf.complex_face : pf.faces.main.face;
        if (!face || !fonts::face_covers_char(*face, c) || !fonts::face_covers_char(*face, U' '))
            return false;
        const RunStyle& run_style = complex ? *pf.variant : style;
        std::array<hb_feature_t, 1> features{};
        unsigned feature_count = 0;
        if (!(run_style.kern > 0 && run_style.size >= run_style.kern))
            features[feature_count++] = {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
        bool rtl = is_strong_rtl_class(u_charDirection(static_cast<UChar32>(c)));
        if (use_levels) {
            const std::size_t at = para_offset + w.offsets[k];
            rtl = at < para.levels.size() && para.levels[at] % 2 == 1;
            // Both sides of the edge in one direction: a direction change is the shaper's own cut.
            const std::size_t before = para_offset + w.offsets[k - 1];
            if (before >= para.levels.size() || para.levels[before] != para.levels[at])
                return false;
        }
        if (!fonts::face_hb_font(*face))
            return true;  // shaped a character at a time
        return space_split(*face, rtl, script, feature_count ? features.data() : nullptr, feature_count).may_start(c);
    };
    if (words) {
        for (std::size_t k = window; k > window / 2; --k) {
            if (word_edge(k))
                return k;
        }
    }
    // A cut before a grapheme start that no zero-width joiner or prepended mark holds to what
    // precedes it.
    auto grapheme_edge = [&](std::size_t k) {
        if (!starts_grapheme(w.cps[k]))
            return false;
        const char32_t before = w.cps[k - 1];
        return before != 0x200D &&
               u_getIntPropertyValue(static_cast<UChar32>(before), UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_PREPEND;
    };
    for (std::size_t k = window; k > window / 2; --k) {
        if (grapheme_edge(k))
            return k;
    }
    return window;
}

}

void shape_text_piece(ParaBuild& build, std::string_view text, std::size_t para_offset, const RunStyleRef& style_ref,
                      TextSource source)
{
    if (text.empty())
        return;
    const RunStyle& style = *style_ref;
    const std::size_t window = std::max<std::size_t>(build.shape_window, 2);
    if (text.size() <= window) {
        // Never more characters than bytes: the piece is one window.
        ScratchLease lease;
        PieceScratch& scratch = *lease;
        decode_piece(text, scratch.piece);
        const std::vector<char32_t>& stored = scratch.piece.stored;
        const PieceFaces pf = piece_faces(build, style, scratch.lacking,
                                          [&](CharNeeds& needs, const fonts::FontFace& main, bool want_east_asian) {
                                              needs.add(stored, main, want_east_asian);
                                          });
        shape_range(build, scratch, text, para_offset, style_ref, source, pf, 0, text.size(), nullptr);
        return;
    }

    // A long piece: its faces from one pass over it, then its text a window at a time, so that what
    // shaping holds per character lasts for one window and not for the whole paragraph.
    WindowText w;
    auto decode_from = [&](std::size_t at, std::size_t count) {
        w.cps.clear();
        w.offsets.clear();
        while (at < text.size() && w.cps.size() < count) {
            const auto d = decode_char(text, at);
            w.cps.push_back(d.scalar);
            w.offsets.push_back(at);
            at += d.length;
        }
        w.offsets.push_back(at);
    };
    std::vector<char32_t> lacking;
    const PieceFaces pf =
        piece_faces(build, style, lacking, [&](CharNeeds& needs, const fonts::FontFace& main, bool want_east_asian) {
            for (std::size_t at = 0; at < text.size();) {
                decode_from(at, window);
                needs.add(w.cps, main, want_east_asian);
                at = w.offsets.back();
                // The same characters lacking over and over name one face as well as once.
                if (lacking.size() > window) {
                    std::sort(lacking.begin(), lacking.end());
                    lacking.erase(std::unique(lacking.begin(), lacking.end()), lacking.end());
                }
            }
        });
    WindowCarry carry;
    ScratchLease lease;
    for (std::size_t at = 0; at < text.size();) {
        decode_from(at, window + 1);
        const std::size_t k = window_end(build, w, window, style, pf, para_offset, source);
        const std::size_t to = w.offsets[k];
        shape_range(build, *lease, text, para_offset, style_ref, source, pf, at, to, &carry);
        at = to;
    }
}

}
