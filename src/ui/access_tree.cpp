/*
 * Builds a tree of accessibility nodes for the body text of a range of laid-out pages, and maps
 * document positions to characters in its text runs. A refresh picks the pages near the visible
 * area and rebuilds when a compared input has changed. A build walks the line fragments of the
 * pages, makes the paragraph node with its table or list ancestors, then cuts the lines into text
 * runs, links and images. These steps share one DocAccessTree, where a parent must be stored
 * before its children. Ids are hashes of document paths, so a later fragment finds nodes made by
 * an earlier one. The selection is resolved last, from positions gathered on the way.
 */
#include "ui/access_tree.h"

#include "base/utf8.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/table.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace calvera::ui {

namespace {

// The width given to a line break and to the paragraph mark, which draw nothing.
constexpr float kBreakWidth = 5;
// Body paths: one block index; in a table cell, a (table, row, cell) triple per nesting level and
// then the block index.
constexpr std::size_t kMaxAccessPathLength = 3 * kMaxAccessTableDepth + 1;

// A half-open range of offsets into the paragraph's text: start is inside the link, end is the
// first offset after it.
struct LinkRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string target;
};

// The fragment's place on the screen.
struct Placement {
    // The scale and screen fields are set once per page; the origin and turn are overwritten for
    // each fragment on it.
    float ox = 0;  // page points
    float oy = 0;
    float scale = 1;
    float px = 0;  // screen points
    float py = 0;
    layout::Turn turn = layout::Turn::None;
};

// The run being gathered on the current line.
struct PendingRun {
    // The id of the paragraph's node, not a block index; the ids of the runs are derived from it.
    std::uint64_t paragraph = 0;
    std::uint64_t line = 0;
    std::uint64_t run_index = 0;
    // Set once a run of this line is in the tree; last_index and last_length then describe the
    // latest such run and mean nothing before that.
    bool emitted = false;
    std::uint64_t last_index = 0;
    std::uint64_t last_length = 0;
    std::string text;
    // One entry per character, holding its length in bytes. It grows in step with boxes, and the
    // lengths add up to the size of text.
    std::vector<std::uint8_t> lengths;
    std::vector<std::pair<float, float>> boxes;  // left and width, points from the fragment's origin
    std::optional<std::string> link;
    float line_top = 0;
};

// The rectangles on the screen of the pictures and graphics drawn on one page, by the paragraph and
// offset of their anchor.
using ObjectRects = std::map<std::pair<doc::BlockPath, std::uint64_t>, AccessBounds>;

// The edges of one line, in the same coordinates as its cluster boxes. It points into the layout
// and must not outlive it.
struct LineFacts {
    const layout::LayoutLine* line = nullptr;
    // Where a run without any usable box is placed, with zero width.
    float default_x = 0;
    // The left edge of the box given to a line break or paragraph mark.
    float end_x = 0;
};

// The line is numbered within the whole paragraph, not the fragment, so fragments of one paragraph
// on different pages get different ids. Because the id follows from these numbers alone, positions
// can refer to a run without looking up its node.
std::uint64_t run_id(std::uint64_t paragraph, std::uint64_t line, std::uint64_t index)
{
    const std::array<std::uint64_t, 2> values{line, index};
    return derive_access_id(paragraph, "run", values);
}

// The tag keeps nodes of different kinds apart when they are derived from the same path.
std::uint64_t path_id(std::uint64_t root, std::string_view tag, std::span<const std::uint32_t> path)
{
    const std::vector<std::uint64_t> values(path.begin(), path.end());
    return derive_access_id(root, tag, values);
}

bool full(const DocAccessTree& tree) { return tree.nodes.size() > kMaxAccessNodes - 1; }

AccessNode node_of(AccessRole role)
{
    AccessNode node;
    node.role = role;
    return node;
}

bool word_character(char32_t c)
{
    if (c == '_')
        return true;
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    // Letters and numbers of any script count as part of a word, as does the underscore above;
    // punctuation, spaces and symbols separate words.
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
           type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Blank: nothing but white space.
bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

// Symbol-font bullets come through in the private use area; a reader announces a bullet instead.
std::string marker_text(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        if (decoded.scalar >= 0xE000 && decoded.scalar <= 0xF8FF)
            base::utf8::append(out, U'\u2022');
        else
            out.append(text.substr(i, decoded.length));
        i += decoded.length;
    }
    return out;
}

// Offsets come from adding up the run lengths. Neighbouring runs with the same target merge:
// lengths 3 and 4 give one range from 0 to 7. A run without a link in between keeps the ranges
// apart.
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

// An offset equal to a range's end is outside it, so the first character after a link is not
// linked.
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
    float x = 0, y = 0, w = 0, h = 0;
    // Left and width run along the line, top and height across it. A turned fragment therefore
    // swaps width and height, and one of the two offsets is subtracted from the origin.
    switch (at.turn) {
    case layout::Turn::None:
        x = at.ox + left, y = at.oy + top, w = width, h = height;
        break;
    // With the origin at (100, 200), left 10, width 30, top 4 and height 12, this gives x 84, y
    // 210, width 12 and height 30. The counter-clockwise case gives x 104, y 160 and the same
    // size.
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

// Turns the gathered characters into a text run node, wrapped in a link node if needed, and
// readies the run for the next piece of the line. An empty run is dropped if the line already has
// one, but kept otherwise, so that a blank line still has a node. The link is left as it is; the
// caller sets it for the next piece.
void flush_run(DocAccessTree& tree, PendingRun& run, const LineFacts& facts, const Placement& at)
{
    if (run.lengths.empty() && run.emitted)
        return;
    const std::uint64_t id = run_id(run.paragraph, run.line, run.run_index);
    // The infinities are starting values that any finite box replaces. If there was no box they
    // survive, and the run collapses to the line's default edge.
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    for (const auto& [x, w] : run.boxes) {
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    if (!std::isfinite(left) || !std::isfinite(right))
        left = right = facts.default_x;
    // The default edge comes from the layout too and may itself not be finite, hence the second
    // check before the values reach the bounds.
    const float t = std::isfinite(left) ? left : 0;
    const float width = std::isfinite(right - left) ? std::max(right - left, 0.0f) : 0;
    const float height = std::isfinite(facts.line->height) && facts.line->height > 0 ? facts.line->height : 0;
    const float top = std::isfinite(run.line_top) ? run.line_top : 0;

    AccessNode node = node_of(AccessRole::TextRun);
    node.bounds = place(at, t, width, top, height);
    node.rtl = facts.line->rtl;
    // Character positions only where they read left to right along the screen.
    if (at.turn == layout::Turn::None && !facts.line->rtl && facts.line->visual.empty()) {
        // Positions are relative to the run's left edge and in screen units: with the run starting
        // at 50, a box at 62 and a scale of 2, the position is 24.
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
        // A word starts where a word character follows one that is not. For "ab cd" the list holds
        // 3; a word that opens the run is not listed. The index is capped at 255 to fit its byte.
        if (character > 0 && word && !previous_word)
            node.word_starts.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(character, 255)));
        previous_word = word;
        i += decoded.length;
    }
    node.value = run.text;
    node.character_lengths = run.lengths;
    // Runs of one line form a chain in both directions. The new node points back, and the earlier
    // node, already stored, is changed in place to point forward.
    if (run.emitted) {
        const std::uint64_t before = run_id(run.paragraph, run.line, run.last_index);
        node.previous_on_line = before;
        if (auto it = tree.index.find(before); it != tree.index.end())
            tree.nodes[it->second].second.next_on_line = id;
    }
    std::uint64_t parent = run.paragraph;
    // Each linked run gets a link node of its own, so a link that spans two lines becomes two
    // nodes with the same target. If the link node cannot be added, the run hangs directly from
    // the paragraph.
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
    // The number advances even when the node was refused. Entries that name the refused run then
    // fail the index lookup in describe_lines and fall back to the last stored run.
    ++run.run_index;
    run.text.clear();
    run.lengths.clear();
    run.boxes.clear();
}

// The table, row and cell nodes around a paragraph; the innermost cell, or the root for a body
// paragraph.
std::optional<std::uint64_t> table_containers(DocAccessTree& tree, const doc::Document& document,
                                              std::span<const std::uint32_t> path)
{
    // A usable path has one index plus three per nesting level. For {2, 1, 3, 0} the table is
    // block 2, the row 1, the cell 3 and the paragraph block 0 of that cell. Other lengths end in
    // nullopt, and the upper limit bounds the recursion.
    const std::size_t n = path.size();
    if (n < 2)
        return tree.root;
    if (n < 4 || n > kMaxAccessPathLength)
        return std::nullopt;
    // Each container is named by the path prefix that leads to it, so all paragraphs of a cell,
    // and all cells of a table, arrive at the same ids.
    const std::uint64_t table = path_id(tree.root, "table", path.first(n - 3));
    const std::uint64_t row = path_id(tree.root, "row", path.first(n - 2));
    const std::uint64_t cell = path_id(tree.root, "cell", path.first(n - 1));
    if (!tree.index.contains(table)) {
        // The shortened path ends in the table's own block index, so the table is treated like a
        // paragraph of the outer cell. A seven-part path recurses with its first four parts, which
        // creates the outer table, row and cell first.
        const auto container = table_containers(tree, document, path.first(n - 3));
        if (!container)
            return std::nullopt;
        AccessNode node = node_of(AccessRole::Table);
        const doc::BlockPath table_path(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n - 3));
        if (const doc::Table* found = doc::table_at(document, doc::StoryRef::body(), table_path)) {
            node.row_count = found->rows.size();
            node.column_count = found->grid.size();
        }
        // The root has no node here. A container equal to it becomes an absent parent, which puts
        // the node in top_level.
        const std::optional<std::uint64_t> parent =
            *container == tree.root ? std::nullopt : std::optional<std::uint64_t>(*container);
        (void)access_add_node(tree, table, parent, std::move(node));
    }
    if (!tree.index.contains(row)) {
        AccessNode node = node_of(AccessRole::Row);
        node.row_index = path[n - 3];
        (void)access_add_node(tree, row, table, std::move(node));
    }
    if (!tree.index.contains(cell)) {
        AccessNode node = node_of(AccessRole::Cell);
        node.row_index = path[n - 3];
        node.column_index = path[n - 2];
        (void)access_add_node(tree, cell, row, std::move(node));
    }
    // The results of the additions above are ignored because one failure makes the next fail for
    // want of a parent. Checking the innermost cell covers them all.
    if (!tree.index.contains(cell))
        return std::nullopt;
    return cell;
}

// The paragraph's node, made with its list and marker when it is not in the tree yet.
std::optional<std::uint64_t> paragraph_node(DocAccessTree& tree, const doc::Document& document,
                                            const layout::LineRun& fragment)
{
    // A paragraph split over several fragments gets one node: later fragments find it here and
    // only add their lines.
    const std::uint64_t id = path_id(tree.root, "para", fragment.path);
    if (tree.index.contains(id))
        return id;
    const auto container = table_containers(tree, document, fragment.path);
    if (!container)
        return std::nullopt;
    std::optional<std::uint64_t> parent = *container == tree.root ? std::nullopt : std::optional<std::uint64_t>(*container);
    const layout::ParaLayout& para = *fragment.para;
    const std::uint64_t block = fragment.path.back();
    AccessNode node = node_of(AccessRole::Paragraph);
    // Outline levels 0 to 8 become heading levels 1 to 9; 9 and above is not a heading. The
    // heading test comes first, so a numbered heading stays a heading and still gets its marker
    // below.
    if (para.format.outlineLevel && *para.format.outlineLevel < 9) {
        node.role = AccessRole::Heading;
        node.level = *para.format.outlineLevel + 1u;
    } else if (para.format.numbering && para.format.numbering->num != 0 && para.label) {
        node.role = AccessRole::ListItem;
        node.level = para.format.numbering->level + 1u;
        // Consecutive list items of one container make one list, whatever their lists and levels.
        const auto open = tree.open_lists.find(*container);
        std::uint64_t list = 0;
        // The stored block is that of the list's latest item. With items at blocks 4, 5 and 7,
        // block 4 opens a list, 5 joins it and 7 opens another.
        if (open != tree.open_lists.end() && open->second.second + 1 == block && tree.index.contains(open->second.first)) {
            list = open->second.first;
        } else {
            const std::array<std::uint64_t, 1> values{block};
            // The id comes from the first item described, so it changes between builds if the
            // list's earlier items move in or out of the page range.
            list = derive_access_id(*container, "list", values);
            if (!access_add_node(tree, list, parent, node_of(AccessRole::List)))
                return std::nullopt;
        }
        tree.open_lists[*container] = {list, block};
        parent = list;
    }
    if (!access_add_node(tree, id, parent, std::move(node)))
        return std::nullopt;
    // The marker is added before any line is described, which makes it the paragraph's first
    // child, ahead of the text.
    if (para.label && !blank(para.label->text)) {
        AccessNode marker = node_of(AccessRole::ListMarker);
        marker.value = marker_text(para.label->text);
        (void)access_add_node(tree, derive_access_id(id, "marker"), id, std::move(marker));
    }
    return id;
}

// The two edges of a cluster of the line, by its boxes when the line has them, else its positions.
std::pair<float, float> cluster_edges(const layout::LayoutLine& line, std::size_t i)
{
    // The index counts from the line's first cluster. The edges are returned unsorted, and an
    // index outside the data gives zeros.
    if (!line.visual.empty()) {
        if (i >= line.visual.size())
            return {0, 0};
        return {line.visual[i].x, line.visual[i].x + line.visual[i].width};
    }
    // Cluster k lies between positions k and k + 1, so a line of n clusters needs n + 1 positions.
    const auto edge = [&](std::size_t k) { return k < line.positions.size() ? line.positions[k] : 0.0f; };
    return {edge(i), edge(i + 1)};
}

// Finds where the line's text ends. In a right-to-left line the end is the left side, and the
// break's box is moved left by its width so that it lies beyond the text. Boxes covering 0 to 40
// and 40 to 70 give an end of 70 left to right, and -5 right to left.
LineFacts line_facts(const layout::LayoutLine& line)
{
    LineFacts facts;
    facts.line = &line;
    facts.default_x = line.positions.empty() ? line.start_x : line.positions.front();
    if (!line.visual.empty()) {
        const layout::VisualBox& last = line.visual.back();
        float end = last.level % 2 ? last.x : last.x + last.width;
        for (const layout::VisualBox& box : line.visual)
            end = line.rtl ? std::min(end, box.x) : std::max(end, box.x + box.width);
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
    // Only pictures and graphics have alternative text to offer; a missing object or one of
    // another kind adds no node.
    const doc::InlineObject* object = doc::object_at(paragraph, offset);
    const std::string* alt = nullptr;
    if (const auto* image = object ? std::get_if<doc::InlineObject::Image>(&object->value) : nullptr)
        alt = &image->alt;
    else if (const auto* graphic = object ? std::get_if<doc::InlineObject::Graphic>(&object->value) : nullptr)
        alt = &graphic->alt;
    if (!alt)
        return;
    AccessNode node = node_of(AccessRole::Image);
    // The rectangle recorded from the page is preferred, as it is where the object was drawn. The
    // fallback is the cluster's width by the full line height.
    if (const auto it = objects.find({fragment.path, offset}); it != objects.end())
        node.bounds = it->second;
    else
        node.bounds = in_line;
    // A blank description leaves the label unset rather than announcing white space.
    if (!blank(*alt))
        node.label = *alt;
    const std::array<std::uint64_t, 1> values{offset};
    (void)access_add_node(tree, derive_access_id(paragraph_id, "image", values), paragraph_id, std::move(node));
}

// Adds the runs, links and images of the fragment's lines under the paragraph, and records for
// each cluster which character of which run its offset maps to. The text comes from the document,
// while lines and clusters come from the layout.
void describe_lines(DocAccessTree& tree, const doc::Paragraph* paragraph, const layout::LineRun& fragment,
                    std::uint64_t paragraph_id, const Placement& at, const ObjectRects& objects)
{
    if (!paragraph)
        return;
    const layout::ParaLayout& para = *fragment.para;
    const std::string& text = paragraph->text();
    const std::vector<LinkRange> links = link_ranges(*paragraph);
    const std::size_t end_line = std::min<std::size_t>(fragment.end_line, para.lines.size());
    if (fragment.first_line >= end_line)
        return;
    // Line tops count from the paragraph, but the origin belongs to the fragment's first line. If
    // that line's top is 100, a line at 120 is placed 20 below the origin.
    const float first_top = para.lines[fragment.first_line].top;
    // Fragments of one paragraph append to the same list. access_text_position searches it by
    // bisection, so offsets must go in ascending, which relies on visiting lines and clusters in
    // text order.
    std::vector<AccessPosition>& positions = tree.positions[fragment.path];
    for (std::size_t j = fragment.first_line; j < end_line; ++j) {
        // Run 0 stands for the whole line, as a described line gets at least that run. This keeps
        // a line that appears in a second fragment from being added twice.
        if (full(tree) || tree.index.contains(run_id(paragraph_id, j, 0)))
            continue;
        const layout::LayoutLine& line = para.lines[j];
        const LineFacts facts = line_facts(line);
        PendingRun run;
        run.paragraph = paragraph_id;
        run.line = j;
        run.line_top = line.top - first_top;
        // Entries keep run numbers until the line is finished, because only then is it known which
        // runs reached the tree.
        struct Entry {
            std::uint64_t offset;
            std::uint64_t run_index;
            std::uint64_t character;
        };
        std::vector<Entry> entries;
        // Adds one character to the run, first closing the run if the link changes or it is full.
        // The caller has already pushed the character's entry with the old run number, so after a
        // flush that entry is rewritten to character 0 of the new run.
        auto append = [&](std::string_view piece, float left, float width, std::uint64_t start) {
            const auto link = link_at(links, start);
            if ((!run.lengths.empty() && link != run.link) || run.lengths.size() >= kMaxAccessRunChars) {
                flush_run(tree, run, facts, at);
                entries.back() = Entry{start, run.run_index, 0};
            }
            run.link = link;
            // The length is recorded after this cut, so text and lengths stay in step for an
            // oversized cluster too.
            if (piece.size() > kMaxAccessRunChars)
                piece = base::utf8::take_chars(piece, 1);
            run.text.append(piece);
            run.lengths.push_back(static_cast<std::uint8_t>(piece.size()));
            run.boxes.emplace_back(std::isfinite(left) ? left : 0.0f, width);
        };
        for (std::size_t c = line.first_cluster; c < line.end_cluster && c < para.clusters.size(); ++c) {
            const layout::Cluster& cluster = para.clusters[c];
            // Clusters that add no text get an entry as well, so a caret there still resolves. An
            // object after "ab" is recorded as character 2, the end of the text before it.
            entries.push_back(Entry{cluster.start, run.run_index, run.lengths.size()});
            const auto [a, b] = cluster_edges(line, c - line.first_cluster);
            // The edges may come in either order, so the smaller is the left one. An edge that is
            // not finite gives zero width.
            const float left = std::isfinite(b) ? std::min(a, b) : a;
            const float width = std::isfinite(b - a) ? std::abs(b - a) : 0;
            switch (cluster.kind) {
            case layout::ClusterKind::Text:
            case layout::ClusterKind::Space:
                // Offsets from the layout are checked against the document's text before slicing.
                // A cluster that is empty, out of range or splits a character adds nothing to the
                // run.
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
                // Closing the run first puts the image between the text before and after it in the
                // paragraph's children. The check avoids an empty run when nothing has been
                // gathered.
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
        // The paragraph mark is read as a newline and is kept out of any link, so a linked run is
        // closed before it. A full run is closed too, to leave room for the mark.
        if (line.end_kind == layout::LineEnd::ParagraphEnd) {
            if ((run.link && !run.lengths.empty()) || run.lengths.size() > kMaxAccessRunChars - 1)
                flush_run(tree, run, facts, at);
            run.link.reset();
            // Pushed after the possible flush, so it needs no correction. It lets a caret at the
            // end of the text resolve to the mark: for "hi" that is offset 2, character 2.
            entries.push_back(Entry{text.size(), run.run_index, run.lengths.size()});
            run.text += '\n';
            run.lengths.push_back(1);
            run.boxes.emplace_back(facts.end_x, kBreakWidth);
        }
        // A line that has produced no run gets an empty one here, giving its positions something
        // to refer to.
        if (!run.lengths.empty() || !run.emitted)
            flush_run(tree, run, facts, at);
        for (const Entry& entry : entries) {
            // An entry of a run that was never emitted (it stayed empty) points at the end of the
            // last run of the line.
            if (entry.run_index >= run.run_index || !tree.index.contains(run_id(paragraph_id, j, entry.run_index))) {
                // With "ab" and two objects on a line, the second object's entry names run 1,
                // which was never filled. It becomes run 0, character 2.
                positions.push_back(AccessPosition{run_id(paragraph_id, j, run.last_index), entry.offset, run.last_length});
                continue;
            }
            positions.push_back(AccessPosition{run_id(paragraph_id, j, entry.run_index), entry.offset, entry.character});
        }
    }
}

}

// Null for an unknown id. The pointer refers to the tree's own storage, so do not keep it across
// an addition.
const AccessNode* DocAccessTree::find(std::uint64_t id) const
{
    const auto it = index.find(id);
    return it == index.end() ? nullptr : &nodes[it->second].second;
}

std::uint64_t derive_access_id(std::uint64_t base, std::string_view tag, std::span<const std::uint64_t> values)
{
    // FNV-1a over the parent, the tag with its length and the numbers with their count, so that
    // no two tuples run into each other.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&](std::uint64_t value) {
        // Feeding the bytes lowest first by shifting makes the id independent of the machine's
        // byte order.
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xff;
            hash *= 0x100000001b3ull;
        }
    };
    mix(base);
    mix(tag.size());
    for (char c : tag) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    mix(values.size());
    for (std::uint64_t value : values)
        mix(value);
    // Zero is mapped to 1, so no derived id is ever zero.
    return hash == 0 ? 1 : hash;
}

// The checks come before the first change, so a refusal leaves the tree as it was. It refuses a
// duplicate id, a full tree and a parent that is not stored. Children keep the order in which they
// were added.
bool access_add_node(DocAccessTree& tree, std::uint64_t id, std::optional<std::uint64_t> parent, AccessNode node)
{
    if (tree.index.contains(id) || tree.nodes.size() >= kMaxAccessNodes)
        return false;
    if (parent) {
        const auto it = tree.index.find(*parent);
        if (it == tree.index.end())
            return false;
        tree.nodes[it->second].second.children.push_back(id);
    } else {
        tree.top_level.push_back(id);
    }
    // The index takes the current size, which is the slot the next line fills; swapping the two
    // lines would store a wrong slot.
    tree.index.emplace(id, tree.nodes.size());
    tree.nodes.emplace_back(id, std::move(node));
    return true;
}

// Describes the pages from first_page up to, but not including, end_page. Page numbers index both
// the layout and rects, so rects must start at page 0 even when the range does not.
DocAccessTree build_doc_access_tree(const doc::Document& document, const layout::DocLayout& layout,
                                    std::uint64_t root, std::span<const Rect> rects, std::size_t first_page,
                                    std::size_t end_page, const doc::Pos& anchor, const doc::Pos& focus)
{
    DocAccessTree tree;
    tree.root = root;
    end_page = std::min({end_page, layout.pages.size(), rects.size()});
    for (std::size_t p = first_page; p < end_page; ++p) {
        const layout::LayoutPage& page = layout.pages[p];
        const Rect& rect = rects[p];
        Placement at;
        // A 600-point page shown 1200 wide has scale 2. A page without width falls back to 1,
        // which avoids a division by zero.
        at.scale = page.width > 0 ? rect.width() / page.width : 1;
        at.px = rect.min.x;
        at.py = rect.min.y;
        ObjectRects objects;
        auto record = [&](const doc::BlockPath& path, doc::StoryRef story, const layout::Rect& r, std::uint64_t offset) {
            if (!story.is_body())
                return;
            const double x0 = static_cast<double>(r.x) * at.scale + at.px;
            const double y0 = static_cast<double>(r.y) * at.scale + at.py;
            objects[{path, offset}] = AccessBounds{x0, y0, x0 + static_cast<double>(r.w) * at.scale,
                                                   y0 + static_cast<double>(r.h) * at.scale};
        };
        // Object rectangles are collected in a pass of their own, so a line finds its picture even
        // when the picture comes later among the page's items.
        for (const layout::PageItem& item : page.body) {
            if (const auto* picture = item.get_if<layout::PictureBox>())
                record(picture->path, picture->story, picture->rect, picture->offset);
            else if (const auto* graphic = item.get_if<layout::GraphicBox>())
                record(graphic->path, graphic->story, graphic->rect, graphic->offset);
        }
        for (const layout::PageItem& item : page.body) {
            const auto* fragment = item.get_if<layout::LineRun>();
            // paragraph_node reads the layout and the last path element without checking, so
            // fragments lacking either are dropped here.
            if (!fragment || !fragment->story.is_body() || !fragment->para || fragment->path.empty())
                continue;
            if (full(tree))
                break;
            const auto paragraph = paragraph_node(tree, document, *fragment);
            if (!paragraph)
                continue;
            at.ox = fragment->origin.x;
            at.oy = fragment->origin.y;
            at.turn = fragment->turn;
            describe_lines(tree, doc::paragraph_at(document, doc::StoryRef::body(), fragment->path), *fragment,
                           *paragraph, at, objects);
        }
    }
    // A position outside the body or the described pages gives no point. With only the focus
    // known, the selection collapses to a caret there; with only the anchor known, there is none.
    const auto anchor_point = anchor.story.is_body() ? access_text_position(tree, anchor) : std::nullopt;
    const auto focus_point = focus.story.is_body() ? access_text_position(tree, focus) : std::nullopt;
    if (anchor_point && focus_point)
        tree.selection = AccessSelection{*anchor_point, *focus_point};
    else if (focus_point)
        tree.selection = AccessSelection{*focus_point, *focus_point};
    return tree;
}

// Returns the cached tree, rebuilt first if it no longer matches. The pointer belongs to the cache
// and holds until a later call rebuilds or clears it. When inactive or without a layout, the cache
// is reset and the result is null.
const DocAccessTree* refresh_access_tree(AccessTreeCache& cache, bool active, const doc::Document& document,
                                         const layout::SharedDocLayout& layout, std::uint64_t root,
                                         std::span<const Rect> rects, const Rect& visible, const doc::Pos& anchor,
                                         const doc::Pos& focus)
{
    if (!active || !layout) {
        cache = AccessTreeCache{};
        return nullptr;
    }
    // The visible pages (edges touching count) and one page on each side.
    std::optional<std::size_t> first_visible, last_visible;
    const std::size_t count = std::min(rects.size(), layout->pages.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        if (r.max.x >= visible.min.x && r.min.x <= visible.max.x && r.max.y >= visible.min.y && r.min.y <= visible.max.y) {
            first_visible = first_visible.value_or(i);
            last_visible = i;
        }
    }
    // With pages 3 and 4 of 10 visible, the range runs from 2 up to, but not including, 6. With no
    // page visible it is empty, and an empty tree is built.
    const std::size_t first_page = first_visible ? (*first_visible > 0 ? *first_visible - 1 : 0) : 0;
    const std::size_t end_page = last_visible ? std::min(count, *last_visible + 2) : 0;
    // Only the rectangles of the described pages are compared, so movement of other pages alone
    // causes no rebuild. The document is not compared at all: an edit has to arrive with a new
    // layout object to be sure of showing up.
    const std::span<const Rect> described = rects.subspan(first_page, end_page - first_page);
    // Rectangles compare as exact floats; one holding a NaN never equals, so it is built again.
    const bool same = cache.tree && cache.layout.lock() == layout && cache.root == root &&
                      cache.first_page == first_page && cache.end_page == end_page &&
                      std::equal(described.begin(), described.end(), cache.rects.begin(), cache.rects.end()) &&
                      cache.anchor == anchor && cache.focus == focus;
    if (!same) {
        cache.tree = build_doc_access_tree(document, *layout, root, rects, first_page, end_page, anchor, focus);
        // The cache holds the layout weakly and does not keep it alive. Once it is gone, lock()
        // yields null, which cannot equal the layout tested above.
        cache.layout = layout;
        cache.root = root;
        cache.first_page = first_page;
        cache.end_page = end_page;
        cache.rects.assign(described.begin(), described.end());
        cache.anchor = anchor;
        cache.focus = focus;
        ++cache.builds;
    }
    return &*cache.tree;
}

// Picks the first entry at or after the offset. With entries at 0, 1 and 4, offset 2 resolves to
// the entry at 4, and anything past 4 to the last one. A paragraph that was not described gives
// nullopt.
std::optional<AccessTextPoint> access_text_position(const DocAccessTree& tree, const doc::Pos& pos)
{
    const auto it = tree.positions.find(pos.path);
    if (it == tree.positions.end() || it->second.empty())
        return std::nullopt;
    const std::vector<AccessPosition>& entries = it->second;
    auto found = std::lower_bound(entries.begin(), entries.end(), pos.off,
                                  [](const AccessPosition& entry, std::uint64_t off) { return entry.offset < off; });
    if (found == entries.end())
        found = std::prev(entries.end());
    // An entry can name a run that was refused because the tree was full, so the run is looked up
    // before it is handed out.
    if (!tree.index.contains(found->run))
        return std::nullopt;
    return AccessTextPoint{found->run, found->character};
}

}
