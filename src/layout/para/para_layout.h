#pragma once

// A paragraph laid out at one width: its text cut into clusters (the units a caret stands between),
// the glyphs that draw them, the lines made of them and the side tables that drawing, carets,
// marks and the page driver read. Built once by paragraph layout and never changed afterwards, so
// it is shared by reference count between the layout cache and every page item showing its lines.
//
// Who fills what while a paragraph is built:
// - shaping appends `run_metrics`, `glyphs` and the Text, Space and Empty `clusters`;
// - the paragraph driver makes the other clusters (tabs, breaks, objects), `levels`, `hidden`,
//   `keep_ranges`, `text_units`, `object_boxes`, `label`, `drop_cap` and `format`;
// - break opportunities set each cluster's `break_after`;
// - the line breaker writes `lines`, `height` and rewrites tab advances;
// - the page driver adds `proof_marks` and `page_dependent` is set by field results.
//
// Units: points, 32-bit floats. x grows to the right from the left edge of the width the paragraph
// was laid out at (before indents); y grows downwards from the top of the first line. Text offsets
// are byte offsets into the paragraph's UTF-8 text (every inline object one U+FFFC), always on a
// character boundary.

#include "doc/props/resolved.h"
#include "layout/para/run_metrics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {

// Laid out by the equation layout; a paragraph only shares the results.
struct EquationLayout;
// The wrap outline of a floating object that text follows.
struct Contour;

enum class ClusterKind : std::uint8_t {
    Text,
    Space,        // U+0020 or U+3000: what justification stretches
    Tab,          // U+0009
    LineBreak,    // U+000A or U+000D
    PageBreak,    // U+000C
    ColumnBreak,  // U+000E
    Object,       // an inline object laid out as a box
    Empty,        // zero width: hidden text, a soft hyphen, a position marker, a piece that shaped to nothing
};

enum class LineEnd : std::uint8_t { Wrapped, LineBreak, PageBreak, ColumnBreak, ParagraphEnd };

// x and y are relative to the origin of the cluster that owns the glyph; y is positive upwards.
struct PlacedGlyph {
    std::uint32_t glyph = 0;  // glyph id in the face of the cluster's run
    float x = 0;
    float y = 0;

    friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

// A 300-page document holds over a million clusters, so the record is packed: offsets are 32-bit
// (a paragraph's text stays far below 4 GiB), the flags come first to fill one word, and the box
// of an Object cluster lives in `ParaLayout::object_boxes` under its `object` index.
struct Cluster {
    ClusterKind kind = ClusterKind::Text;
    // A line may end after this cluster: a break opportunity at its end, a tab, an inline object or
    // a hyphenation point.
    bool break_after = false;
    bool decimal_point = false;  // a single "." or ",": decimal tabs align on it
    std::uint32_t object = 0;    // Object: index of the inline object in the paragraph's objects
    std::uint32_t start = 0;     // text covered, start < end except for an empty piece
    std::uint32_t end = 0;
    float advance = 0;           // the line breaker rewrites it for tabs
    std::uint32_t run = 0;       // index into `run_metrics`
    std::uint32_t glyph_start = 0;  // the glyphs drawing it; none when glyph_end <= glyph_start
    std::uint32_t glyph_end = 0;

    friend bool operator==(const Cluster&, const Cluster&) = default;
};

static_assert(sizeof(PlacedGlyph) <= 12);
static_assert(sizeof(Cluster) <= 32);

// The extent above and below the baseline of an inline object laid out as a box.
struct ObjectBox {
    float object_height = 0;
    float object_descent = 0;

    friend bool operator==(const ObjectBox&, const ObjectBox&) = default;
};

// Where a cluster of a bidirectional line is drawn. `level` is its bidi embedding level (odd:
// right to left).
struct VisualBox {
    float x = 0;
    float width = 0;
    std::uint8_t level = 0;

    friend bool operator==(const VisualBox&, const VisualBox&) = default;
};

struct LineLeader {
    std::size_t cluster = 0;  // index of the tab cluster
    std::uint8_t leader = 0;  // doc::TabLeader value

    friend bool operator==(const LineLeader&, const LineLeader&) = default;
};

// Made by the line breaker.
struct LayoutLine {
    // x of each cluster of the line in logical order, then the x where the line's content ends.
    std::vector<float> positions;
    std::vector<LineLeader> leaders;
    // Only for paragraphs with bidirectional content: one box per cluster of the line, in logical
    // order. Empty otherwise, and the queries then read `positions`.
    std::vector<VisualBox> visual;
    bool hyphenated = false;  // ends at a hyphenation point and draws a hyphen
    std::uint32_t hyphen_run = 0;
    std::uint32_t hyphen_glyph = 0;
    float hyphen_width = 0;
    std::size_t first_cluster = 0;  // the clusters [first_cluster, end_cluster)
    std::size_t end_cluster = 0;
    std::size_t start = 0;  // text offsets; `start` is the start of the first cluster
    std::size_t end = 0;
    float top = 0;
    float baseline = 0;
    float height = 0;  // advance to the next line
    float start_x = 0;  // limits of the space the line was fitted into
    float end_x = 0;
    bool continued = false;  // a further piece of a row that a floating object split
    bool rtl = false;        // the paragraph's base direction
    LineEnd end_kind = LineEnd::Wrapped;

    friend bool operator==(const LayoutLine&, const LayoutLine&) = default;
};

struct DropCap {
    std::size_t cluster_count = 0;  // leading clusters that form it; their advances are 0 in `clusters`
    std::uint8_t lines = 0;
    float width = 0;  // including the gap after the letter

    friend bool operator==(const DropCap&, const DropCap&) = default;
};

struct ByteRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Text shaped as one indivisible cluster (field results and codes, note marks, ruby bases,
// overlaid and enclosed characters).
struct TextUnit {
    std::string text;
    std::size_t first_cluster = 0;       // the cluster that stands for it
    std::vector<ByteRange> glyph_sources;  // per glyph, the bytes of `text` it came from

    friend bool operator==(const TextUnit&, const TextUnit&) = default;
};

// One glyph of a ruby text, x from the base cluster's origin, y upwards from the ruby baseline.
struct RubyGlyph {
    std::uint32_t run = 0;  // into `run_metrics`
    std::uint32_t glyph = 0;
    float x = 0;
    float y = 0;

    friend bool operator==(const RubyGlyph&, const RubyGlyph&) = default;
};

// A laid-out phonetic guide over its base text; its glyphs do not enter the paragraph's clusters.
struct RubyLayout {
    std::vector<RubyGlyph> glyphs;  // in visual order
    std::string text;
    std::vector<ByteRange> glyph_sources;  // per glyph, the bytes of `text` it came from
    std::size_t base_cluster = 0;
    float raise = 0;   // of the ruby baseline above the base's
    float height = 0;  // above the base baseline: the ruby text's largest ascent plus the raise

    friend bool operator==(const RubyLayout&, const RubyLayout&) = default;
};

// The frame drawn around enclosed characters.
struct Enclosure {
    std::size_t cluster = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float stroke_width = 0;  // 0.4 .. 4
    std::uint8_t shape = 0;  // circle 0, square 1, triangle 2, diamond 3

    friend bool operator==(const Enclosure&, const Enclosure&) = default;
};

struct LabelRun {
    std::string text;  // the clusters' text as displayed (symbol fonts and capitals applied)
    std::uint64_t first_glyph = 0;
    std::uint64_t end_glyph = 0;
    std::uint32_t run = 0;

    friend bool operator==(const LabelRun&, const LabelRun&) = default;
};

// The shaped label of a list item.
struct ListLabel {
    std::string text;  // symbol-font codes converted to Unicode
    std::vector<PlacedGlyph> glyphs;  // x from the label's start, in visual order
    std::vector<LabelRun> runs;  // consecutive clusters of one run, in visual order
    float ascent = 0;
    std::uint32_t run = 0;  // run of the last cluster in visual order, else the paragraph mark's
    float x = 0;            // on the first line; written by the line breaker
    float width = 0;

    friend bool operator==(const ListLabel&, const ListLabel&) = default;
};

struct ProofMark {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool rule = false;  // raised by a rule rather than by the spelling check

    friend bool operator==(const ProofMark&, const ProofMark&) = default;
};

struct ProofSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    friend bool operator==(const ProofSpan&, const ProofSpan&) = default;
};

struct ProofMarks {
    std::vector<ProofMark> marks;
    std::vector<ProofSpan> spans;

    friend bool operator==(const ProofMarks&, const ProofMarks&) = default;
};

struct NoteMark {
    std::size_t cluster = 0;
    std::uint32_t note = 0;  // note id

    friend bool operator==(const NoteMark&, const NoteMark&) = default;
};

struct EquationEntry {
    std::size_t object = 0;  // index of the inline object
    std::shared_ptr<const EquationLayout> layout;

    friend bool operator==(const EquationEntry&, const EquationEntry&) = default;
};

struct EquationBreak {
    std::size_t cluster = 0;      // begins a line
    std::uint8_t justification = 0;  // overrides the paragraph's alignment on that line

    friend bool operator==(const EquationBreak&, const EquationBreak&) = default;
};

struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The wrap area of a floating object that the page driver has already placed, in the paragraph's
// coordinates; the line breaker cuts its rows with it.
struct Exclusion {
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
    bool top_bottom = false;  // no text beside it: lines skip its whole height
    std::shared_ptr<const Contour> contour;  // when text follows the object's outline
    std::uint8_t side = 0;  // where text may flow: bothSides 0, left 1, right 2, largest 3
};

// Its copies, moves and destructor are compiled once, in para_layout.cpp: with some twenty members
// they are large, and every unit that keeps or copies a layout compiled them again.
struct ParaLayout {
    ParaLayout();
    ParaLayout(const ParaLayout&);
    ParaLayout(ParaLayout&&) noexcept;
    ParaLayout& operator=(const ParaLayout&);
    ParaLayout& operator=(ParaLayout&&) noexcept;
    ~ParaLayout();

    std::optional<DropCap> drop_cap;
    doc::ResolvedParaFormat format;  // effective, after the driver's adjustments
    std::vector<RunMetrics> run_metrics;
    std::vector<PlacedGlyph> glyphs;
    std::vector<Cluster> clusters;  // logical order, covering the text without gaps or overlaps
    std::vector<LayoutLine> lines;  // from the top
    std::vector<NoteMark> note_marks;  // text order
    ProofMarks proof_marks;
    std::vector<std::uint32_t> hyphen_points;  // cluster indices, ascending; each has break_after
    // Bidi embedding level of every byte of the text; empty when the paragraph is left to right
    // and holds no right-to-left character.
    std::vector<std::uint8_t> levels;
    std::vector<EquationEntry> equations;
    std::vector<std::shared_ptr<const RubyLayout>> ruby;
    std::vector<EquationBreak> equation_breaks;
    std::vector<TextRange> hidden;  // merged where adjacent
    std::vector<TextUnit> text_units;
    // The digits drawn from the other digit set than the text stores them in (European for
    // Arabic-Indic, or the other way round), as the numeral preference asked: their byte offsets,
    // ascending. The text layer of an export gives the digits as drawn.
    std::vector<std::uint32_t> swapped_digits;
    std::vector<Enclosure> enclosures;
    // Segments between consecutive line-break opportunities that hold an Arabic letter: no hyphen
    // and no break falls strictly inside them. Ascending.
    std::vector<TextRange> keep_ranges;
    std::optional<ListLabel> label;
    // Indexed by `Cluster::object`: the boxes of the inline objects laid out as Object clusters.
    std::vector<ObjectBox> object_boxes;
    std::size_t text_len = 0;
    float height = 0;  // of all lines
    float drop_cap_letter_width = 0;
    bool page_dependent = false;  // a field's text was computed for the page it lands on
};

struct Span {
    float x0 = 0;
    float x1 = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

// A line index at or beyond the number of lines is not an error: each query answers as stated.

// The caret x of a text offset within the line. At a direction boundary the caret belongs to the
// more deeply embedded of the two clusters, and ties go to the following one.
[[nodiscard]] std::optional<float> line_caret_x(const ParaLayout& para, std::size_t line, std::size_t offset);

// The caret stops of the line in logical order. A wrapped line has no stop at its end (that is the
// next line's start) and no stop follows a trailing break character; the paragraph's last line
// offers its end.
[[nodiscard]] std::vector<std::size_t> line_caret_offsets(const ParaLayout& para, std::size_t line);

// The caret stop nearest to x, the earlier on a tie; the paragraph's length past the last line.
[[nodiscard]] std::size_t line_offset_at_x(const ParaLayout& para, std::size_t line, float x);

// The horizontal spans covering the text [start, end) on the line; several across direction changes.
[[nodiscard]] std::vector<Span> line_rects(const ParaLayout& para, std::size_t line, std::size_t start,
                                           std::size_t end);

// The spans covering the clusters [first, end) of the line, sorted by x and merged where they touch.
[[nodiscard]] std::vector<Span> line_cluster_spans(const LayoutLine& line, std::size_t first, std::size_t end);
// The spans of the line's clusters that overlap the text [start, end); empty when none does.
[[nodiscard]] std::vector<Span> covered_cluster_spans(const ParaLayout& para, const LayoutLine& line,
                                                      std::uint64_t start, std::uint64_t end);

// The character as shown under the style's capitals settings: the first character of its
// upper-case mapping; push_display_case appends the whole mapping (a sharp s gives "SS").
[[nodiscard]] char32_t display_case_char(const RunStyle& style, char32_t c);
void push_display_case(const RunStyle& style, char32_t c, std::string& out);

}
