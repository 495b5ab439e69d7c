/*
 * Answers caret, hit-test and highlight queries on a paragraph whose lines are made, and maps
 * characters to the capitals they are shown as. A query resolves a text offset to a cluster of the
 * line and then reads its x, from the visual boxes when the line has them and from the logical
 * positions otherwise. Hit testing on a bidirectional line runs the caret query over the line's
 * stops, so both agree on where a caret stands. The paragraph is not modified; the one thing kept
 * between calls is a case map per thread.
 */
#include "layout/para/para_layout.h"

#include "base/utf8.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <memory>

namespace calvera::layout {

ParaLayout::ParaLayout() = default;
ParaLayout::ParaLayout(const ParaLayout&) = default;
ParaLayout::ParaLayout(ParaLayout&&) noexcept = default;
ParaLayout& ParaLayout::operator=(const ParaLayout&) = default;
ParaLayout& ParaLayout::operator=(ParaLayout&&) noexcept = default;
ParaLayout::~ParaLayout() = default;

namespace {

bool is_break_kind(ClusterKind kind)
{
    return kind == ClusterKind::LineBreak || kind == ClusterKind::PageBreak || kind == ClusterKind::ColumnBreak;
}

// The line's end is a caret stop only where the next line does not start at the same offset (a
// wrapped line) and where no break character stands before it.
bool offers_end_stop(const ParaLayout& para, std::size_t line_index)
{
    const LayoutLine& line = para.lines[line_index];
    if (line.end_cluster > line.first_cluster) {
        std::size_t last = line.end_cluster - 1;
        if (last < para.clusters.size() && is_break_kind(para.clusters[last].kind))
            return false;
    }
    return line.end_kind != LineEnd::Wrapped || line_index + 1 == para.lines.size();
}

// Reading order decides the edge: a box at x 10 with width 5 leads at 10 on an even level, but at
// 15 on an odd one, where it trails at 10.
float leading_edge(const VisualBox& box) { return box.level % 2 == 0 ? box.x : box.x + box.width; }
float trailing_edge(const VisualBox& box) { return box.level % 2 == 0 ? box.x + box.width : box.x; }

// The first cluster of the line that holds the offset or starts after it; clusters beyond the list
// give none when `stop_at_missing`, else they are stepped over.
struct ClusterHit {
    // `index` counts only when `found` is set. With both flags false no cluster matched, and
    // line_caret_x then answers with the end of the line's content.
    bool found = false;
    bool missing = false;
    std::size_t index = 0;
};

ClusterHit find_cluster(const ParaLayout& para, const LayoutLine& line, std::size_t offset, bool stop_at_missing)
{
    for (std::size_t i = line.first_cluster; i < line.end_cluster; ++i) {
        if (i >= para.clusters.size()) {
            if (stop_at_missing)
                return {false, true, 0};
            continue;
        }
        const Cluster& c = para.clusters[i];
        // The first test is there for empty pieces: with start and end both 4, offset 4 is not
        // below the end but must still land on the piece.
        if (offset <= c.start || offset < c.end)
            return {true, false, i};
    }
    return {};
}

// Full upper-case mapping in the root locale, so that the result never depends on the user's
// language (a Turkish locale would turn i into a dotted capital).
void append_upper(char32_t c, std::string& out)
{
    std::string one;
    base::utf8::append(one, c);
    UErrorCode status = U_ZERO_ERROR;
    struct Close {
        void operator()(UCaseMap* map) const { ucasemap_close(map); }
    };
    // Opened once per thread and closed when the thread ends, so no locking is needed. If opening
    // fails it stays null for that thread, and characters pass through unchanged.
    thread_local std::unique_ptr<UCaseMap, Close> map{ucasemap_open("", 0, &status)};
    if (!map) {
        out += one;
        return;
    }
    char buffer[32];
    status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToUpper(map.get(), buffer, sizeof buffer, one.data(),
                                          static_cast<int32_t>(one.size()), &status);
    // A length above the buffer size means the mapping did not fit; the character is then kept as
    // it is rather than cut. The length is used for the append, so a missing terminator does no
    // harm.
    if (U_FAILURE(status) || length <= 0 || length > static_cast<int32_t>(sizeof buffer)) {
        out += one;
        return;
    }
    out.append(buffer, static_cast<std::size_t>(length));
}

bool shows_upper(const RunStyle& style, char32_t c)
{
    if (style.caps)
        return true;
    if (!style.smallCaps)
        return false;
    // Under small capitals only lower-case letters change, and ASCII is decided without a property
    // lookup. Full capitals accept every character above, since the mapping leaves digits and
    // signs alone.
    if (c < 0x80)
        return c >= 'a' && c <= 'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

}

std::optional<float> line_caret_x(const ParaLayout& para, std::size_t line_index, std::size_t offset)
{
    if (line_index >= para.lines.size())
        return std::nullopt;
    const LayoutLine& line = para.lines[line_index];

    // Here a cluster index beyond the list ends the query with no answer, whereas the
    // bidirectional path below steps over it.
    if (line.visual.empty()) {
        ClusterHit hit = find_cluster(para, line, offset, true);
        if (hit.missing)
            return std::nullopt;
        if (hit.found) {
            std::size_t k = hit.index - line.first_cluster;
            if (k < line.positions.size())
                return line.positions[k];
            return std::nullopt;
        }
        if (line.positions.empty())
            return std::nullopt;
        return line.positions.back();
    }

    ClusterHit hit = find_cluster(para, line, offset, false);
    if (hit.found) {
        std::size_t k = hit.index - line.first_cluster;
        if (k >= line.visual.size())
            return std::nullopt;
        // A caret does not stand inside a cluster: an offset past its start gives the same x as
        // the start. This also keeps k - 1 below from being taken at k = 0.
        if (k == 0 || offset > para.clusters[hit.index].start)
            return leading_edge(line.visual[k]);
        // On the boundary between k - 1 and k: the more deeply embedded run owns the caret.
        if (line.visual[k - 1].level > line.visual[k].level)
            return trailing_edge(line.visual[k - 1]);
        // Reached on equal levels or when the following cluster is deeper. With a level 0 box at
        // 0..10 and a level 1 box at 10..20 after it, the caret goes to 20. If a level 0 box
        // follows that level 1 box, the branch above gives 10.
        return leading_edge(line.visual[k]);
    }
    // Past the last cluster in logical order the caret goes beyond the hyphen, which lies to the
    // left on an odd level: x 50 with a hyphen of 4 gives 46.
    const VisualBox& last = line.visual.back();
    float hyphen = line.hyphenated ? line.hyphen_width : 0.0f;
    if (last.level % 2 == 1)
        return last.x - hyphen;
    return last.x + last.width + hyphen;
}

// An empty piece starts where the next cluster does, so an offset can occur twice in the list.
std::vector<std::size_t> line_caret_offsets(const ParaLayout& para, std::size_t line_index)
{
    std::vector<std::size_t> stops;
    if (line_index >= para.lines.size())
        return stops;
    const LayoutLine& line = para.lines[line_index];
    if (line.end_cluster <= line.first_cluster) {
        stops.push_back(line.end);
        return stops;
    }
    for (std::size_t i = line.first_cluster; i < line.end_cluster && i < para.clusters.size(); ++i)
        stops.push_back(para.clusters[i].start);
    if (offers_end_stop(para, line_index))
        stops.push_back(line.end);
    return stops;
}

std::size_t line_offset_at_x(const ParaLayout& para, std::size_t line_index, float x)
{
    if (line_index >= para.lines.size())
        return para.text_len;
    const LayoutLine& line = para.lines[line_index];
    float best_distance = std::numeric_limits<float>::max();
    std::size_t best = line.start;
    auto consider = [&](float caret_x, std::size_t offset) {
        float distance = std::abs(caret_x - x);
        // The strict comparison makes the earlier stop win a tie and ignores a NaN distance. If no
        // stop qualifies, the line's start is the answer.
        if (distance < best_distance) {
            best_distance = distance;
            best = offset;
        }
    };

    if (!line.visual.empty()) {
        for (std::size_t stop : line_caret_offsets(para, line_index)) {
            if (auto caret_x = line_caret_x(para, line_index, stop))
                consider(*caret_x, stop);
        }
        return best;
    }

    // The sizes are unsigned, so an end below the start would wrap to a huge count without this
    // test.
    std::size_t count = line.end_cluster > line.first_cluster ? line.end_cluster - line.first_cluster : 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t i = line.first_cluster + k;
        if (i >= para.clusters.size() || k >= line.positions.size())
            continue;
        consider(line.positions[k], para.clusters[i].start);
    }
    // A line without clusters has its end as its single stop, whatever its end kind, just as
    // line_caret_offsets gives it.
    if ((count == 0 || offers_end_stop(para, line_index)) && count < line.positions.size())
        consider(line.positions[count], line.end);
    return best;
}

std::vector<Span> line_rects(const ParaLayout& para, std::size_t line_index, std::size_t start, std::size_t end)
{
    if (line_index >= para.lines.size())
        return {};
    const LayoutLine& line = para.lines[line_index];
    // In one direction the text between two carets is one span. An empty range or one outside the
    // line gives a span of zero width here, while the bidirectional path gives none.
    if (line.visual.empty()) {
        auto x0 = line_caret_x(para, line_index, start);
        auto x1 = line_caret_x(para, line_index, end);
        if (!x0 || !x1)
            return {};
        return {Span{*x0, *x1}};
    }
    return covered_cluster_spans(para, line, start, end);
}

std::vector<Span> covered_cluster_spans(const ParaLayout& para, const LayoutLine& line, std::uint64_t start,
                                        std::uint64_t end)
{
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = line.first_cluster; i < line.end_cluster && i < para.clusters.size(); ++i) {
        const Cluster& c = para.clusters[i];
        // Both ranges are half open, so touching is not overlapping: [3, 6) takes a cluster 3..6
        // but neither 0..3 nor 6..9.
        if (c.start < end && start < c.end) {
            if (!first)
                first = i;
            last = i;
        }
    }
    if (!first)
        return {};
    return line_cluster_spans(line, *first, last + 1);
}

std::vector<Span> line_cluster_spans(const LayoutLine& line, std::size_t first, std::size_t end)
{
    first = std::max(first, line.first_cluster);
    end = std::min(end, line.end_cluster);
    if (first >= end)
        return {};
    std::size_t k0 = first - line.first_cluster;
    std::size_t k1 = end - line.first_cluster;

    if (line.visual.empty()) {
        if (k0 >= line.positions.size())
            return {};
        // Positions hold one entry more than the line has clusters, so k1 may point at the
        // content's end: with positions 0, 5, 9 both clusters together span 0..9.
        float x1 = k1 < line.positions.size() ? line.positions[k1] : line.positions.back();
        return {Span{line.positions[k0], x1}};
    }

    std::vector<Span> spans;
    for (std::size_t k = k0; k < k1 && k < line.visual.size(); ++k) {
        const VisualBox& box = line.visual[k];
        // Zero-width boxes would leave empty spans between the real ones.
        if (box.width > 0)
            spans.push_back({box.x, box.x + box.width});
    }
    // Total order, so that a NaN position cannot break the sort's contract.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return std::strong_order(a.x0, b.x0) < 0; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        // The tolerance absorbs rounding between neighbours: 0..5 and 5.004..9 become 0..9, and
        // 12..15 stays apart. Taking the larger end keeps a span that contains the next one whole.
        if (!merged.empty() && s.x0 <= merged.back().x1 + 0.01f)
            merged.back().x1 = std::max(merged.back().x1, s.x1);
        else
            merged.push_back(s);
    }
    return merged;
}

char32_t display_case_char(const RunStyle& style, char32_t c)
{
    if (!shows_upper(style, c))
        return c;
    // Below U+00B5 only a to z have an upper-case mapping, so the case map is not needed.
    // push_display_case uses the same bound; keep the two alike so that its first character
    // matches this result.
    if (c < 0xB5)
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    std::string upper;
    append_upper(c, upper);
    if (upper.empty())
        return c;
    return base::utf8::decode(upper, 0).scalar;
}

// Appends to `out` without clearing it, so a caller can build up a whole text. One character may
// add several, so offsets into the result need not match those of the source.
void push_display_case(const RunStyle& style, char32_t c, std::string& out)
{
    if (!shows_upper(style, c)) {
        base::utf8::append(out, c);
        return;
    }
    if (c < 0xB5) {
        base::utf8::append(out, c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return;
    }
    append_upper(c, out);
}

}
