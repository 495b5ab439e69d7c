/*
 * Recognises text in images that may exceed what one engine pass accepts, either by shrinking the
 * image to fit or by cutting it into overlapping horizontal strips. recognise_large_image checks
 * the image, takes the start time and picks the route; that start time goes to each pass and each
 * budget, so all the work of a job draws on one time limit. On the strip route, lines are moved to
 * whole-image coordinates, and those close to a cut are set aside. The others are merged so that
 * text seen by two strips appears once, and the job fails if a set-aside word is not found in the
 * merged result.
 */
#include "ocr/large_image.h"

#include "base/utf8.h"
#include "ocr/tesseract_run.h"
#include "ocr/tsv_output.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace calvera::ocr {

namespace {

using Fail = tl::unexpected<OcrError>;

// Stands for the distance to a cut on a side where the strip ends at the image's own border. Being
// the largest value, it loses to a real distance in std::min.
constexpr std::uint32_t kNoCut = UINT32_MAX;

// Stops at the maximum instead of wrapping; a wrapped sum would place a box's far edge near zero
// and upset the comparisons in edge_lines_covered.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b)
{
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

// Widened before adding, so a box near the 32-bit limit cannot wrap.
std::uint64_t right_of(const OcrLine& l) { return std::uint64_t{l.left} + l.width; }
std::uint64_t bottom_of(const OcrLine& l) { return std::uint64_t{l.top} + l.height; }

// Two lines count as the same text when they share at least half of the smaller width and half of
// the smaller height. With heights of 20 and 30 and tops at 100 and 110, the shared 10 rows are
// just enough; with the second top at 115 only 5 are shared and they stay apart.
bool overlap(const OcrLine& a, const OcrLine& b)
{
    const auto along = [](std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1, std::uint64_t least) {
        const std::uint64_t lo = std::max(a0, b0);
        const std::uint64_t hi = std::min(a1, b1);
        const std::uint64_t shared = hi > lo ? hi - lo : 0;
        return 2 * shared >= least;
    };
    return along(a.left, right_of(a), b.left, right_of(b), std::min(a.width, b.width))
           && along(a.top, bottom_of(a), b.top, bottom_of(b), std::min(a.height, b.height));
}

// Rounds to the nearest full-size pixel and never passes the image border. With full 10000 and
// reduced 3000, edge 100 becomes 333 and edge 200 becomes 667. `reduced` must not be zero;
// reduced_size keeps both sides at 1 or more.
std::uint32_t scale_edge(std::uint64_t value, std::uint64_t full, std::uint64_t reduced)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(full, (value * full + reduced / 2) / reduced));
}

// Scales both edges and derives the width from them, so boxes that touch in the reduced image
// still touch afterwards. Scaling the width by itself would round separately and open gaps or
// overlaps. A box lying wholly beyond the border ends with width 0.
void scale_box(std::uint32_t& left, std::uint32_t& width, std::uint64_t full, std::uint64_t reduced)
{
    const std::uint32_t new_left = scale_edge(left, full, reduced);
    const std::uint32_t new_right = scale_edge(std::min<std::uint64_t>(std::uint64_t{left} + width, UINT32_MAX), full, reduced);
    left = new_left;
    width = new_right > new_left ? new_right - new_left : 0;
}

tl::expected<OcrText, OcrError> reduce_and_recognise(const OcrEngine& engine, const OcrImage& image, LargeImageMode mode,
                                                     const CancelFlag& cancel, Clock::time_point start,
                                                     OcrProgress& progress, PassFn pass)
{
    const JobBudget budget{cancel, start, image.time_limit};
    const ReducedSize size = reduced_size(image.width, image.height);
    // Two steps: the reduction, then the pass together with scaling the boxes back. The second is
    // counted last, so done reaches total only on success.
    progress.total.store(2);
    progress.done.store(0);
    OcrImage reduced;
    auto pixels = reduce_pixels(image, size, budget);
    if (!pixels)
        return Fail(pixels.error());
    reduced.pixels = std::move(*pixels);
    reduced.width = size.width;
    reduced.height = size.height;
    reduced.time_limit = image.time_limit;
    reduced.pack = image.pack;
    reduced.languages = image.languages;
    progress.done.fetch_add(1);
    auto result = pass(engine, reduced, cancel, start);
    if (!result)
        return result;
    reduced.pixels = {};

    std::vector<std::uint32_t> heights;
    for (const OcrLine& line : result->lines)
        for (const OcrWord& w : line.words)
            heights.push_back(w.height);
    std::sort(heights.begin(), heights.end());
    // Only the automatic mode judges the result; otherwise it is returned however poor it is. This
    // must come before the boxes are scaled back, because the word height limit is meant for
    // reduced pixels. The middle height is the upper one for an even count: 8, 10, 12, 14 gives
    // 12. Without words the height test is skipped.
    if (mode == LargeImageMode::Automatic) {
        if (base::trim_whitespace(result->text).empty() || result->mean_confidence < kMinReducedConfidence
            || (!heights.empty() && heights[heights.size() / 2] < kMinReducedWordHeight))
            return Fail(OcrError::ReducedTextTooSmall);
    }
    for (OcrLine& line : result->lines) {
        scale_box(line.left, line.width, image.width, size.width);
        scale_box(line.top, line.height, image.height, size.height);
        for (OcrWord& w : line.words) {
            scale_box(w.left, w.width, image.width, size.width);
            scale_box(w.top, w.height, image.height, size.height);
        }
    }
    progress.done.fetch_add(1);
    return result;
}

tl::expected<OcrText, OcrError> recognise_in_parts(const OcrEngine& engine, const OcrImage& image,
                                                   const CancelFlag& cancel, Clock::time_point start,
                                                   OcrProgress& progress, PassFn pass)
{
    const JobBudget budget{cancel, start, image.time_limit};
    auto parts = plan_parts(image.width, image.height);
    if (!parts)
        return Fail(parts.error());
    progress.total.store(static_cast<std::uint32_t>(parts->size()));
    progress.done.store(0);
    std::uint64_t text_bytes = 0;
    std::uint64_t words = 0;
    std::vector<PartLine> candidates;
    std::vector<OcrLine> edge_lines;
    // Four bytes per pixel and no padding between rows, which lets a strip be copied row by row.
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    for (std::size_t k = 0; k < parts->size(); ++k) {
        const PartRows rows = (*parts)[k];
        if (auto e = budget.check())
            return Fail(*e);
        OcrImage part;
        part.width = image.width;
        part.height = rows.end - rows.first;
        part.time_limit = image.time_limit;
        part.pack = image.pack;
        part.languages = image.languages;
        part.pixels.resize(row_bytes * part.height);
        // The budget is checked for each row, so a cancelled job stops in the middle of a large
        // copy.
        for (std::uint32_t y = rows.first; y < rows.end; ++y) {
            if (auto e = budget.check())
                return Fail(*e);
            std::copy_n(image.pixels.data() + std::size_t{y} * row_bytes, row_bytes,
                        part.pixels.data() + std::size_t{y - rows.first} * row_bytes);
        }
        auto result = pass(engine, part, cancel, start);
        if (!result)
            return Fail(result.error());
        // The sum is held at the 64-bit maximum instead of wrapping, so it cannot slip back under
        // the limit below.
        text_bytes = std::min<std::uint64_t>(UINT64_MAX - result->text.size(), text_bytes) + result->text.size();
        for (const OcrLine& line : result->lines)
            words += line.words.size();
        // Totals over all strips so far, with text in the overlaps counted more than once.
        // Checking before this strip's lines are stored bounds both memory and the work of the
        // pairwise merge.
        if (text_bytes > kMaxEngineTextBytes || words > kMaxPartsWords
            || candidates.size() + result->lines.size() > kMaxPartsCandidateLines)
            return Fail(OcrError::OutputTooLarge);
        for (OcrLine& line : result->lines) {
            if (base::trim_whitespace(line.text).empty())
                continue;
            // Both gaps are measured in the strip's own coordinates and must be taken before
            // line.top is shifted. In a strip of 1000 rows, a line at top 940 with height 30 has a
            // bottom gap of 30.
            const std::uint32_t top_gap = rows.first == 0 ? kNoCut : line.top;
            const std::uint32_t bottom_gap = rows.end == image.height ? kNoCut : part.height - (line.top + line.height);
            line.top += rows.first;
            for (OcrWord& w : line.words)
                w.top += rows.first;
            // A line this close to a cut may be sliced text, so it never enters the merge. The
            // overlap should let the neighbouring strip see the same text whole, which
            // edge_lines_covered verifies afterwards.
            if (top_gap < kEdgeGap || bottom_gap < kEdgeGap)
                edge_lines.push_back(std::move(line));
            else
                candidates.push_back({std::move(line), static_cast<std::uint32_t>(k), std::min(top_gap, bottom_gap)});
        }
        progress.done.fetch_add(1);
    }
    auto merged = merge_part_lines(std::move(candidates), budget);
    if (!merged)
        return merged;
    // Runs on the finished merge, since only lines that survived it can vouch for the ones set
    // aside.
    if (auto covered = edge_lines_covered(edge_lines, merged->lines, budget); !covered)
        return Fail(covered.error());
    return merged;
}

}

// Uses one factor for both sides, the smallest that the pixel and side limits demand, and 1.0 at
// most, so an image is never enlarged. At a factor of 0.25, 20000 by 10000 becomes 5000 by 2500.
ReducedSize reduced_size(std::uint32_t width, std::uint32_t height)
{
    const double w = width, h = height;
    const double s = std::min({std::sqrt(static_cast<double>(kMaxPassPixels) / (w * h)), 1.0, kMaxPassSide / w,
                               kMaxPassSide / h});
    // Very thin images could round down to nothing, so each side keeps at least one pixel.
    const auto rh = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(h * s)));
    auto rw = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(s * w)));
    // An integer cap, so that rounding in the floating-point factor cannot push the area over
    // kMaxPassPixels.
    rw = std::min<std::uint64_t>(rw, kMaxPassPixels / rh);
    return {static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh)};
}

// Strips keep the full width, so an image wider than one pass allows cannot be handled this way.
// `width` is a divisor below and must not be zero.
tl::expected<std::vector<PartRows>, OcrError> plan_parts(std::uint32_t width, std::uint32_t height)
{
    if (width > kMaxPassSide)
        return Fail(OcrError::ImageTooWideForParts);
    const std::uint32_t l = std::min<std::uint64_t>({height, kMaxPassPixels / width, kMaxPassSide});
    if (l >= height)
        return std::vector<PartRows>{{0, height}};
    // The overlap is a third of the strip but at least 256 rows, and never more than half, so that
    // each step still moves forward. With l = 3000 it is 1000, and a height of 7000 gives rows 0
    // to 3000, 2000 to 5000 and 4000 to 7000. With l = 400 it is held at 200.
    const std::uint32_t v = std::min(l / 2, std::max<std::uint32_t>(l / 3, 256));
    const std::uint32_t step = l - v;
    std::vector<PartRows> parts;
    for (std::uint64_t k = 0;; ++k) {
        // Tested before adding, so a plan of exactly kMaxParts strips is still accepted.
        if (k >= kMaxParts)
            return Fail(OcrError::AreaTooLarge);
        const std::uint64_t first = k * step;
        parts.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(std::min<std::uint64_t>(height, first + l))});
        if (first + l >= height)
            return parts;
    }
}

// Averages, for each output pixel, the block of source pixels it covers, after blending them onto
// white. The result is fully opaque.
tl::expected<std::vector<std::uint8_t>, OcrError> reduce_pixels(const OcrImage& image, ReducedSize size,
                                                                const JobBudget& budget)
{
    const std::uint64_t w = image.width, h = image.height, rw = size.width, rh = size.height;
    std::vector<std::uint8_t> out(rw * rh * 4);
    std::vector<std::uint64_t> sums(rw * 3);
    std::vector<std::uint64_t> counts(rw);
    for (std::uint64_t y = 0; y < rh; ++y) {
        if (auto e = budget.check())
            return Fail(*e);
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        // Neighbouring blocks share their boundary, so each source row is used exactly once even
        // when the sizes don't divide. Ten rows into four give the boundaries 0, 2, 5, 7 and 10;
        // columns are split the same way.
        const std::uint64_t y0 = y * h / rh, y1 = (y + 1) * h / rh;
        for (std::uint64_t sy = y0; sy < y1; ++sy) {
            const std::uint8_t* row = image.pixels.data() + sy * w * 4;
            for (std::uint64_t x = 0; x < rw; ++x) {
                const std::uint64_t x0 = x * w / rw, x1 = (x + 1) * w / rw;
                for (std::uint64_t sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p = row + sx * 4;
                    const std::uint64_t a = p[3];
                    for (int c = 0; c < 3; ++c)
                        sums[x * 3 + c] += (p[c] * a + 255 * (255 - a) + 127) / 255;
                }
                counts[x] += x1 - x0;
            }
        }
        for (std::uint64_t x = 0; x < rw; ++x) {
            const std::uint64_t n = counts[x];
            std::uint8_t* q = out.data() + (y * rw + x) * 4;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<std::uint8_t>(n == 0 ? 255 : (sums[x * 3 + c] + n / 2) / n);
            q[3] = 255;
        }
    }
    return out;
}

// Gathers lines that show the same text into groups, keeps one part's reading of each group and
// rebuilds the text, mean confidence and direction from what is left.
tl::expected<OcrText, OcrError> merge_part_lines(std::vector<PartLine> candidates, const JobBudget& budget)
{
    std::vector<std::vector<PartLine>> groups;
    for (PartLine& candidate : candidates) {
        if (auto e = budget.check())
            return Fail(*e);
        std::vector<PartLine> group;
        group.push_back(std::move(candidate));
        for (std::size_t i = 0; i < groups.size();) {
            if (auto e = budget.check())
                return Fail(*e);
            bool joins = false;
            for (const PartLine& a : groups[i]) {
                for (const PartLine& b : group) {
                    // Lines of one part are never joined directly, since a single pass does not
                    // see the same text twice through an overlap. They can still share a group
                    // through a line of another part that overlaps both.
                    if (a.part != b.part && overlap(a.line, b.line)) {
                        joins = true;
                        break;
                    }
                }
                if (joins)
                    break;
            }
            if (!joins) {
                ++i;
                continue;
            }
            std::vector<PartLine> scanned = std::move(groups[i]);
            // Filling the gap with the last group avoids shifting the rest. Group order may
            // change, which the sort further down makes up for.
            groups[i] = std::move(groups.back());
            groups.pop_back();
            for (PartLine& line : scanned)
                group.push_back(std::move(line));
            // The group has grown and may now touch groups that were passed over before, so the
            // scan starts again. Without this, a chain in which A overlaps B and B overlaps C
            // could stay split and leave text doubled.
            i = 0;
        }
        groups.push_back(std::move(group));
    }

    std::vector<OcrLine> lines;
    for (std::vector<PartLine>& group : groups) {
        if (auto e = budget.check())
            return Fail(*e);
        struct PartScore {
            // A part is judged by its line nearest to a cut: distances of 40 and 300 count as 40
            // and lose to a part whose only line is at 120. Mean confidence decides only between
            // equal distances.
            std::uint32_t least_distance = UINT32_MAX;
            float confidence_sum = 0;
            std::uint32_t count = 0;
        };
        std::map<std::uint32_t, PartScore> scores;
        for (const PartLine& l : group) {
            PartScore& s = scores[l.part];
            s.least_distance = std::min(s.least_distance, l.edge_distance);
            s.confidence_sum += l.line.confidence;
            ++s.count;
        }
        std::optional<std::uint32_t> chosen;
        PartScore best;
        for (const auto& [part, s] : scores) {
            const float mean = s.confidence_sum / static_cast<float>(s.count);
            const float best_mean = chosen ? best.confidence_sum / static_cast<float>(best.count) : 0;
            // Ascending part order means a tie keeps the smaller index.
            if (!chosen || s.least_distance > best.least_distance
                || (s.least_distance == best.least_distance && mean > best_mean)) {
                chosen = part;
                best = s;
            }
        }
        // All lines of the chosen part stay, as one part may have split into two lines what
        // another read as one.
        for (PartLine& l : group) {
            if (l.part == *chosen)
                lines.push_back(std::move(l.line));
        }
    }
    // Groups come out in no useful order; this restores reading order from the top down, then from
    // the left.
    std::stable_sort(lines.begin(), lines.end(), [](const OcrLine& a, const OcrLine& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    OcrText result;
    std::size_t words = 0;
    float sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result.text += '\n';
        result.text += lines[i].text;
        for (const OcrWord& w : lines[i].words) {
            sum += w.confidence;
            ++words;
        }
    }
    // The merged result is held to limits of its own, apart from the totals checked while the
    // strips were read.
    if (result.text.size() > kMaxEngineTextBytes || words > kMaxWordRows || lines.size() > kMaxTextLines)
        return Fail(OcrError::OutputTooLarge);
    // The mean is taken over words, so a long line weighs more than a short one; without words it
    // is 0.
    result.mean_confidence = words == 0 ? 0.0f : sum / static_cast<float>(words);
    result.mostly_arabic = is_arabic_majority(result.text);
    result.lines = std::move(lines);
    return result;
}

// Compares boxes only, never text. Both lists must already be in whole-image coordinates.
tl::expected<void, OcrError> edge_lines_covered(const std::vector<OcrLine>& edge_lines, const std::vector<OcrLine>& merged,
                                                const JobBudget& budget)
{
    if (edge_lines.empty())
        return {};
    if (merged.empty()) {
        // Checked first so that a cancelled or timed-out job reports that, and not a boundary
        // problem.
        if (auto e = budget.check())
            return Fail(*e);
        return Fail(OcrError::TextCrossesPartBoundary);
    }
    for (const OcrLine& edge : edge_lines) {
        if (auto e = budget.check())
            return Fail(*e);
        // Without word boxes there is nothing to compare, so the line counts as lost text.
        if (edge.words.empty())
            return Fail(OcrError::TextCrossesPartBoundary);
        for (const OcrWord& w : edge.words) {
            bool covered = false;
            for (const OcrLine& line : merged) {
                for (const OcrWord& m : line.words) {
                    const std::uint32_t m_right = saturating_add(m.left, m.width);
                    const std::uint32_t m_bottom = saturating_add(m.top, m.height);
                    const std::uint32_t w_right = saturating_add(w.left, w.width);
                    const std::uint32_t w_bottom = saturating_add(w.top, w.height);
                    // One merged word must enclose the edge word on all four sides, give or take
                    // kCoverageSlack; two words that cover it together don't count. With a slack
                    // of 4, a word from 100 to 180 is covered by one from 103 to 177.
                    if (m.left <= saturating_add(w.left, kCoverageSlack) && m.top <= saturating_add(w.top, kCoverageSlack)
                        && saturating_add(m_right, kCoverageSlack) >= w_right
                        && saturating_add(m_bottom, kCoverageSlack) >= w_bottom) {
                        covered = true;
                        break;
                    }
                }
                if (covered)
                    break;
            }
            if (!covered)
                return Fail(OcrError::TextCrossesPartBoundary);
        }
    }
    return {};
}

tl::expected<OcrText, OcrError> recognise_large_image(const OcrEngine& engine, const OcrImage& image,
                                                      LargeImageMode mode, const CancelFlag& cancel,
                                                      OcrProgress& progress, PassFn pass)
{
    if (pass == nullptr)
        pass = &run_tesseract;
    if (auto e = check_ocr_image(image))
        return Fail(*e);
    const Clock::time_point start = Clock::now();
    if (auto e = check_job_budget(cancel, start, image.time_limit))
        return Fail(*e);
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    const bool oversized = pixels > kMaxPassPixels || image.width > kMaxPassSide || image.height > kMaxPassSide;
    // This mode applies to small images too; plan_parts then gives a single strip with no cuts.
    if (mode == LargeImageMode::InParts)
        return recognise_in_parts(engine, image, cancel, start, progress, pass);
    if (oversized)
        return reduce_and_recognise(engine, image, mode, cancel, start, progress, pass);
    // An image within the limits needs no reduction, so it is one step, and a failed pass leaves
    // done at 0.
    progress.total.store(1);
    progress.done.store(0);
    auto result = pass(engine, image, cancel, start);
    if (result)
        progress.done.fetch_add(1);
    return result;
}

}
