// The lines of a paragraph's fragment as the accessibility tree tells them: runs of text with the
// screen place of every character, the links around them and the pictures among them.

#include "ui/access/access_tree_internal.h"

#include "base/utf8.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "layout/para/para_layout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace calvera::ui::access_tree_detail {

namespace {

// The width given to a line break and to the paragraph mark, which draw nothing.
constexpr float kBreakWidth = 5;

// Half-open range of offsets into the paragraph's text, start included and end excluded, that
// carries one link target.
struct LinkRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string target;
};

// The run being gathered on the current line.
struct PendingRun {
    // One value of this type serves a whole line: flush_run empties text, lengths and boxes but
    // keeps the rest, so the next run of the line can be chained to the one before.
    std::uint64_t paragraph = 0;
    // Index of the line in the paragraph's whole layout, not in the fragment, so that lines of
    // different fragments get different run ids.
    std::uint64_t line = 0;
    std::uint64_t run_index = 0;
    // True once a run of this line has entered the tree; until then last_index and last_length
    // mean nothing.
    bool emitted = false;
    std::uint64_t last_index = 0;
    std::uint64_t last_length = 0;
    std::string text;
    // The byte length of each character in text. It grows together with boxes, one element for
    // each appended piece, so its size is the run's character count.
    std::vector<std::uint8_t> lengths;
    std::vector<std::pair<float, float>> boxes;  // left and width, points from the fragment's origin
    std::optional<std::string> link;
    float line_top = 0;
};

// Positions used where no cluster supplies one. default_x places a run without boxes, and end_x is
// the left edge of the box given to a line break or the paragraph mark. The line is borrowed and
// must outlive the facts.
struct LineFacts {
    const layout::LayoutLine* line = nullptr;
    float default_x = 0;
    float end_x = 0;
};

// The id depends on nothing but its three arguments, so describe_lines can work it out again to
// ask whether a line was already described or whether a run reached the tree.
std::uint64_t run_id(std::uint64_t paragraph, std::uint64_t line, std::uint64_t index)
{
    const std::array<std::uint64_t, 2> values{line, index};
    return derive_access_id(paragraph, "run", values);
}

// Letters, digits, other numbers and the underscore belong to words; everything else separates
// them. An apostrophe separates too, so "don't" counts as two words, the second starting at "t".
bool word_character(char32_t c)
{
    if (c == '_')
        return true;
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
           type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Adds up the run lengths to get offsets. Neighbouring runs with the same target merge, so a link
// whose formatting changes midway stays one range: runs of 3 and 4 with one target give 0 to 7. An
// unlinked run between them keeps two ranges apart.
std::vector<LinkRange> link_ranges(const doc::Paragraph& paragraph)
{
    std::vector<LinkRange> ranges;
    std::uint64_t at = 0;
    for (const doc::Run& run : paragraph.runs()) {
        const std::uint64_t end = at + run.len;
        if (const std::string_view link = run.props->link.view(); !link.empty()) {
            const std::string target(link);
            if (!ranges.empty() && ranges.back().end == at && ranges.back().target == target)
                ranges.back().end = end;
            else
                ranges.push_back(LinkRange{at, end, target});
        }
        at = end;
    }
    return ranges;
}

// With a range of 0 to 7, offset 6 is inside the link and offset 7 is not.
std::optional<std::string> link_at(const std::vector<LinkRange>& ranges, std::uint64_t offset)
{
    for (const LinkRange& range : ranges) {
        if (offset >= range.start && offset < range.end)
            return range.target;
    }
    return std::nullopt;
}

// The rectangle on the screen of an extent of a line, by the fragment's turn.
AccessBounds place(const Placement& at, float left, float width, float top, float height)
{
    // The extent is in the fragment's own unturned coordinates. With ox 100, oy 50, left 10, width
    // 30, top 5 and height 12, a clockwise turn gives x 83, y 60, w 12, h 30, and a
    // counter-clockwise one x 105, y 10 with the same size. Scale and screen origin come after the
    // turn.
    float x = 0, y = 0, w = 0, h = 0;
    switch (at.turn) {
    case layout::Turn::None:
        x = at.ox + left, y = at.oy + top, w = width, h = height;
        break;
    case layout::Turn::Clockwise:
        x = at.ox - top - height, y = at.oy + left, w = height, h = width;
        break;
    case layout::Turn::CounterClockwise:
        x = at.ox + top, y = at.oy - left - width, w = height, h = width;
        break;
    }
    const double x0 = static_cast<double>(x) * at.scale + at.px;
    const double y0 = static_cast<double>(y) * at.scale + at.py;
    return AccessBounds{x0, y0, x0 + static_cast<double>(w) * at.scale, y0 + static_cast<double>(h) * at.scale};
}

// Turns the gathered characters into a text run node, inside a link node when the run has a link,
// and then readies the run for the next piece. It works from the run's own ids and boxes, so the
// caller must record its entries against run_index before or after the call accordingly.
void flush_run(DocAccessTree& tree, PendingRun& run, const LineFacts& facts, const Placement& at)
{
    // An empty run is dropped once the line has a node, but still goes out when it has none, so
    // that an empty line can be found in the tree.
    if (run.lengths.empty() && run.emitted)
        return;
    const std::uint64_t id = run_id(run.paragraph, run.line, run.run_index);
    // The infinities survive when there are no boxes, which is how an empty run falls back to
    // default_x with zero width.
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    for (const auto& [x, w] : run.boxes) {
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    if (!std::isfinite(left) || !std::isfinite(right))
        left = right = facts.default_x;
    const float t = std::isfinite(left) ? left : 0;
    const float width = std::isfinite(right - left) ? std::max(right - left, 0.0f) : 0;
    const float height = std::isfinite(facts.line->height) && facts.line->height > 0 ? facts.line->height : 0;
    const float top = std::isfinite(run.line_top) ? run.line_top : 0;

    AccessNode node = node_of(AccessRole::TextRun);
    node.bounds = place(at, t, width, top, height);
    node.rtl = facts.line->rtl;
    // Character positions only where they read left to right along the screen.
    if (at.turn == layout::Turn::None && !facts.line->rtl && facts.line->visual.empty()) {
        // Positions are relative to the run's left edge, in screen points: boxes at 10 and 15 with
        // scale 2 give 0 and 10.
        for (const auto& [x, w] : run.boxes) {
            node.character_positions.push_back((x - t) * at.scale);
            node.character_widths.push_back(w * at.scale);
        }
    }
    std::size_t character = 0;
    bool previous_word = false;
    for (std::size_t i = 0; i < run.text.size(); ++character) {
        const auto decoded = base::utf8::decode(run.text, i);
        const bool word = word_character(decoded.scalar);
        // A word begins where a word character follows one that is not. "it is" yields 3 alone,
        // because a word at the very start of the run is not listed.
        if (character > 0 && word && !previous_word)
            node.word_starts.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(character, 255)));
        previous_word = word;
        i += decoded.length;
    }
    node.value = run.text;
    node.character_lengths = run.lengths;
    // The neighbour is found through last_index rather than run_index - 1, since an index may have
    // been spent on a run the tree refused.
    if (run.emitted) {
        const std::uint64_t before = run_id(run.paragraph, run.line, run.last_index);
        node.previous_on_line = before;
        if (auto it = tree.index.find(before); it != tree.index.end())
            tree.nodes[it->second].second.next_on_line = id;
    }
    std::uint64_t parent = run.paragraph;
    // The link node covers just this run, so a link that spans two lines gets a node on each. If
    // the tree refuses the link node, the text still goes in, directly under the paragraph.
    if (run.link) {
        AccessNode link = node_of(AccessRole::Link);
        link.url = run.link;
        link.bounds = node.bounds;
        const std::array<std::uint64_t, 2> values{run.line, run.run_index};
        const std::uint64_t link_id = derive_access_id(run.paragraph, "link", values);
        if (access_add_node(tree, link_id, run.paragraph, std::move(link)))
            parent = link_id;
    }
    const std::uint64_t characters = run.lengths.size();
    if (access_add_node(tree, id, parent, std::move(node))) {
        run.emitted = true;
        run.last_index = run.run_index;
        run.last_length = characters;
    }
    // The index advances even when the node was refused; entries that name such a run are
    // redirected at the end of describe_lines.
    ++run.run_index;
    run.text.clear();
    run.lengths.clear();
    run.boxes.clear();
}

// The two edges of a cluster of the line, by its boxes when the line has them, else its positions.
std::pair<float, float> cluster_edges(const layout::LayoutLine& line, std::size_t i)
{
    // The index counts from the line's first cluster. Positions hold edges, so cluster i lies
    // between elements i and i + 1: with 0, 6, 10 cluster 1 spans 6 to 10. The second edge may be
    // the smaller, which the caller sorts out.
    if (!line.visual.empty()) {
        if (i >= line.visual.size())
            return {0, 0};
        return {line.visual[i].x, line.visual[i].x + line.visual[i].width};
    }
    const auto edge = [&](std::size_t k) { return k < line.positions.size() ? line.positions[k] : 0.0f; };
    return {edge(i), edge(i + 1)};
}

LineFacts line_facts(const layout::LayoutLine& line)
{
    LineFacts facts;
    facts.line = &line;
    facts.default_x = line.positions.empty() ? line.start_x : line.positions.front();
    if (!line.visual.empty()) {
        const layout::VisualBox& last = line.visual.back();
        // The loop below visits every box, so the result is the outermost edge in the line's
        // direction whichever edge it starts from.
        float end = last.level % 2 ? last.x : last.x + last.width;
        for (const layout::VisualBox& box : line.visual)
            end = line.rtl ? std::min(end, box.x) : std::max(end, box.x + box.width);
        // In a right-to-left line the mark sits left of the text, so its box must start one mark
        // width earlier: text ending at 20 gives 15, and the box covers 15 to 20.
        facts.end_x = line.rtl ? end - kBreakWidth : end;
    } else {
        const float end = line.positions.empty() ? facts.default_x : line.positions.back();
        facts.end_x = line.rtl ? end - kBreakWidth : end;
    }
    return facts;
}

// A picture or graphic of the line becomes an image node, placed where the page drew it or else
// where the line holds its box.
void describe_image(DocAccessTree& tree, const doc::Paragraph& paragraph, const layout::LineRun& fragment,
                    std::uint64_t paragraph_id, const ObjectRects& objects, std::uint64_t offset,
                    std::optional<AccessBounds> in_line)
{
    const doc::InlineObject* object = doc::object_at(paragraph, offset);
    const std::string* alt = nullptr;
    if (const auto* image = object ? std::get_if<doc::InlineObject::Image>(&object->value) : nullptr)
        alt = &image->alt;
    else if (const auto* graphic = object ? std::get_if<doc::InlineObject::Graphic>(&object->value) : nullptr)
        alt = &graphic->alt;
    // Objects that are neither image nor graphic have no alternative text to read and get no node.
    if (!alt)
        return;
    AccessNode node = node_of(AccessRole::Image);
    if (const auto it = objects.find({fragment.path, offset}); it != objects.end())
        node.bounds = it->second;
    else
        node.bounds = in_line;
    if (!blank(*alt))
        node.label = *alt;
    // The id comes from the paragraph and the anchor's offset, without the line, so it does not
    // depend on where the object was laid out.
    const std::array<std::uint64_t, 1> values{offset};
    (void)access_add_node(tree, derive_access_id(paragraph_id, "image", values), paragraph_id, std::move(node));
}

}

void describe_lines(DocAccessTree& tree, const doc::Paragraph* paragraph, const layout::LineRun& fragment,
                    std::uint64_t paragraph_id, const Placement& at, const ObjectRects& objects)
{
    if (!paragraph)
        return;
    const layout::ParaLayout& para = *fragment.para;
    const std::string& text = paragraph->text();
    const std::vector<LinkRange> links = link_ranges(*paragraph);
    // The fragment's range is cut to the lines the layout holds; an empty range adds nothing, not
    // even an entry in tree.positions.
    const std::size_t end_line = std::min<std::size_t>(fragment.end_line, para.lines.size());
    if (fragment.first_line >= end_line)
        return;
    // Line tops are measured from the fragment's first line: tops of 40 and 54 become 0 and 14,
    // which place() adds to the fragment's origin.
    const float first_top = para.lines[fragment.first_line].top;
    std::vector<AccessPosition>& positions = tree.positions[fragment.path];
    for (std::size_t j = fragment.first_line; j < end_line; ++j) {
        // Run 0 being in the tree means this line was described before; doing it again would
        // repeat its positions.
        if (full(tree) || tree.index.contains(run_id(paragraph_id, j, 0)))
            continue;
        const layout::LayoutLine& line = para.lines[j];
        const LineFacts facts = line_facts(line);
        PendingRun run;
        run.paragraph = paragraph_id;
        run.line = j;
        run.line_top = line.top - first_top;
        struct Entry {
            std::uint64_t offset;
            std::uint64_t run_index;
            std::uint64_t character;
        };
        // One entry for each cluster, plus one for the paragraph mark. They are turned into
        // positions after the last flush, when it is known which runs entered the tree.
        std::vector<Entry> entries;
        auto append = [&](std::string_view piece, float left, float width, std::uint64_t start) {
            const auto link = link_at(links, start);
            // A run has a single link and a limited length, so a change of link or a full run
            // closes it. The entry pushed for this cluster still names the closed run and is
            // rewritten to character 0 of the new one.
            if ((!run.lengths.empty() && link != run.link) || run.lengths.size() >= kMaxAccessRunChars) {
                flush_run(tree, run, facts, at);
                entries.back() = Entry{start, run.run_index, 0};
            }
            run.link = link;
            // A cluster too long for one character length is cut to its first character; the entry
            // keeps the cluster's start.
            if (piece.size() > kMaxAccessRunChars)
                piece = base::utf8::take_chars(piece, 1);
            run.text.append(piece);
            run.lengths.push_back(static_cast<std::uint8_t>(piece.size()));
            run.boxes.emplace_back(std::isfinite(left) ? left : 0.0f, width);
        };
        for (std::size_t c = line.first_cluster; c < line.end_cluster && c < para.clusters.size(); ++c) {
            const layout::Cluster& cluster = para.clusters[c];
            entries.push_back(Entry{cluster.start, run.run_index, run.lengths.size()});
            const auto [a, b] = cluster_edges(line, c - line.first_cluster);
            // Edges may come in either order, so 10 and 6 give left 6 and width 4.
            const float left = std::isfinite(b) ? std::min(a, b) : a;
            const float width = std::isfinite(b - a) ? std::abs(b - a) : 0;
            switch (cluster.kind) {
            case layout::ClusterKind::Text:
            case layout::ClusterKind::Space:
                // A cluster that is empty, passes the end of the text or cuts a UTF-8 sequence
                // adds no character. Its entry stays and points at the place where the next
                // character would go.
                if (cluster.start < cluster.end && cluster.end <= text.size() &&
                    base::utf8::floor_boundary(text, cluster.start) == cluster.start &&
                    base::utf8::floor_boundary(text, cluster.end) == cluster.end)
                    append(std::string_view(text).substr(cluster.start, cluster.end - cluster.start), left, width,
                           cluster.start);
                break;
            case layout::ClusterKind::Tab:
                append("\t", left, width, cluster.start);
                break;
            case layout::ClusterKind::LineBreak:
                append("\n", facts.end_x, kBreakWidth, cluster.start);
                break;
            case layout::ClusterKind::Object:
                // The picture ends the run, so text on its two sides lies in separate nodes. The
                // picture's entry was made before this flush and points at the end of the text
                // before it: after "ab" that is character 2 of run 0.
                if (!run.lengths.empty())
                    flush_run(tree, run, facts, at);
                describe_image(tree, *paragraph, fragment, paragraph_id, objects, cluster.start,
                               std::isfinite(left) ? std::optional(place(at, left, width, run.line_top, line.height))
                                                   : std::nullopt);
                break;
            default:
                break;
            }
        }
        if (line.end_kind == layout::LineEnd::ParagraphEnd) {
            // The paragraph mark must stay outside a link and needs room for one more character,
            // so a linked or full run is closed first. Plain "ab" becomes one run "ab\n" with the
            // mark at character 2; linked "ab" leaves the mark at character 0 of run 1.
            if ((run.link && !run.lengths.empty()) || run.lengths.size() > kMaxAccessRunChars - 1)
                flush_run(tree, run, facts, at);
            run.link.reset();
            entries.push_back(Entry{text.size(), run.run_index, run.lengths.size()});
            run.text += '\n';
            run.lengths.push_back(1);
            run.boxes.emplace_back(facts.end_x, kBreakWidth);
        }
        if (!run.lengths.empty() || !run.emitted)
            flush_run(tree, run, facts, at);
        // For "ab" and two pictures ending a wrapped line, the second picture's entry names run 1,
        // which never comes to be, and so becomes character 2 of run 0.
        for (const Entry& entry : entries) {
            // An entry of a run that was never emitted (it stayed empty) points at the end of the
            // last run of the line.
            if (entry.run_index >= run.run_index || !tree.index.contains(run_id(paragraph_id, j, entry.run_index))) {
                positions.push_back(AccessPosition{run_id(paragraph_id, j, run.last_index), entry.offset, run.last_length});
                continue;
            }
            positions.push_back(AccessPosition{run_id(paragraph_id, j, entry.run_index), entry.offset, entry.character});
        }
    }
}

}
