/*
 * Builds the paragraphs, settings and hyphen measure that the line breaker tests need, and turns
 * the result into short strings. A test makes a paragraph with para_of, adjusts its format or
 * clusters, and runs lay_out, which fills para.lines in place; line_ranges reads those lines, so
 * it has to come after.
 */
#include "line_breaker_fixtures.h"

namespace calvera::layout {
namespace line_breaker_fixtures {

ParaLayout para_of(std::string_view pattern)
{
    ParaLayout para;
    RunMetrics metrics;
    metrics.size = 12;
    metrics.ascent = 10;
    metrics.descent = 3;
    // This is run 0, the one labels from label_of refer to. Its 10 + 3 gives the 13 pt line height
    // the tests expect.
    para.run_metrics.push_back(metrics);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        Cluster c;
        c.start = static_cast<std::uint32_t>(i);
        c.end = static_cast<std::uint32_t>(i + 1);
        c.advance = kLetter;
        switch (pattern[i]) {
        case ' ':
            c.kind = ClusterKind::Space;
            c.break_after = true;
            break;
        case '\t':
            c.kind = ClusterKind::Tab;
            c.advance = 0;
            c.break_after = true;
            break;
        case '\n':
            c.kind = ClusterKind::LineBreak;
            c.advance = 0;
            break;
        case '\f':
            c.kind = ClusterKind::PageBreak;
            c.advance = 0;
            break;
        case '~':
            c.kind = ClusterKind::Empty;
            c.advance = 0;
            c.break_after = true;
            // The entry here is all that separates '~' from '|': both are empty clusters that
            // allow a break.
            para.hyphen_points.push_back(static_cast<std::uint32_t>(i));
            break;
        case '|':
            c.kind = ClusterKind::Empty;
            c.advance = 0;
            c.break_after = true;
            break;
        case '.':
            c.decimal_point = true;
            break;
        default:
            break;
        }
        para.clusters.push_back(c);
    }
    para.text_len = pattern.size();
    return para;
}

LineBreakSettings settings_at(float width)
{
    LineBreakSettings s;
    s.width = width;
    return s;
}

HyphenMeasure hyphen_measure()
{
    // Glyph and width are the same for whichever run is asked, so tests can compare against 16 and
    // kHyphen.
    return [](const ParaLayout&, std::uint32_t run) { return HyphenGlyph{run, 16, kHyphen}; };
}

void lay_out(ParaLayout& para, const LineBreakSettings& s, const doc::Level* label_format)
{
    break_lines(para, s, 0, label_format, hyphen_measure());
}

std::vector<std::string> line_ranges(const ParaLayout& para)
{
    std::vector<std::string> out;
    for (const auto& line : para.lines) {
        // The end is exclusive and the last number is the value of the LineEnd enumerator, so
        // renumbering that enum changes the strings. "aaaa bbbb cccc" at 100 pt gives "0-10 0" and
        // "10-14 4".
        out.push_back(std::to_string(line.first_cluster) + "-" + std::to_string(line.end_cluster) + " " +
                      std::to_string(static_cast<int>(line.end_kind)));
    }
    return out;
}

ListLabel label_of(float width)
{
    ListLabel label;
    label.width = width;
    label.ascent = 10;
    label.run = 0;
    return label;
}

}
}
