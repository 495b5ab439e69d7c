/*
 * Describes the body paragraphs of a range of pages as a tree of nodes, and keeps the last tree
 * for as long as its inputs stay the same. refresh_access_tree picks the pages and compares them
 * with the cache; build_doc_access_tree walks their line fragments, has paragraph_node make the
 * paragraph and whatever encloses it, and passes the lines on to describe_lines. Nodes enter
 * through access_add_node, which wants parents before children and refuses repeated ids. Ids are
 * derived from paths, so an existing paragraph or cell is recognised by its id alone. The
 * selection is mapped last, from the positions collected in the tree.
 */
#include "ui/access/access_tree.h"

#include "ui/access/access_tree_internal.h"
#include "ui/i18n/display_text.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "doc/table.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace calvera::ui {

namespace access_tree_detail {

// True from kMaxAccessNodes nodes on, the same limit at which access_add_node refuses; it lets the
// caller stop early.
bool full(const DocAccessTree& tree) { return tree.nodes.size() > kMaxAccessNodes - 1; }

AccessNode node_of(AccessRole role)
{
    AccessNode node;
    node.role = role;
    return node;
}

bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

}

using namespace access_tree_detail;

namespace {

// Body paths: one block index; in a table cell, a (table, row, cell) triple per nesting level and
// then the block index.
constexpr std::size_t kMaxAccessPathLength = 3 * kMaxAccessTableDepth + 1;

// Hashes the whole path from the root, so an id does not depend on the order in which nodes were
// made. The tag separates things with equal paths, such as a "para" and a "table" at {4}.
std::uint64_t path_id(std::uint64_t root, std::string_view tag, std::span<const std::uint32_t> path)
{
    const std::vector<std::uint64_t> values(path.begin(), path.end());
    return derive_access_id(root, tag, values);
}

// The table, row and cell nodes around a paragraph; the innermost cell, or the root for a body
// paragraph.
std::optional<std::uint64_t> table_containers(DocAccessTree& tree, const doc::Document& document,
                                              std::span<const std::uint32_t> path)
{
    const std::size_t n = path.size();
    if (n < 2)
        return tree.root;
    // Lengths 2 and 3 cannot hold a full triple plus a block index. Lengths such as 5 pass here,
    // but shrink to 2 in the recursion and are refused there.
    if (n < 4 || n > kMaxAccessPathLength)
        return std::nullopt;
    // For the path {4, 1, 2, 0} the table is {4}, its row {4, 1} and the cell {4, 1, 2}; the last
    // number is the paragraph's block index within the cell.
    const std::uint64_t table = path_id(tree.root, "table", path.first(n - 3));
    const std::uint64_t row = path_id(tree.root, "row", path.first(n - 2));
    const std::uint64_t cell = path_id(tree.root, "cell", path.first(n - 1));
    if (!tree.index.contains(table)) {
        // The table's own path is again a block path, three numbers shorter, so the same function
        // finds what surrounds it: length 7 leads to the outer cell, length 4 to the root. Each
        // step drops a triple, which ends the recursion.
        const auto container = table_containers(tree, document, path.first(n - 3));
        if (!container)
            return std::nullopt;
        AccessNode node = node_of(AccessRole::Table);
        const doc::BlockPath table_path(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n - 3));
        if (const doc::Table* found = doc::table_at(document, doc::StoryRef::body(), table_path)) {
            node.row_count = found->rows.size();
            node.column_count = found->grid.size();
        }
        // The root is the canvas and has no node in the tree; passed as a parent it would be
        // refused. No parent puts the table at the top.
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
    // The results of the additions above are ignored because a refusal carries down: without the
    // table the row is refused, and without the row the cell. This one lookup therefore answers
    // for the whole chain.
    if (!tree.index.contains(cell))
        return std::nullopt;
    return cell;
}

// The paragraph's node, made with its list and marker when it is not in the tree yet.
std::optional<std::uint64_t> paragraph_node(DocAccessTree& tree, const doc::Document& document,
                                            const layout::LineRun& fragment)
{
    // A paragraph can arrive in several fragments; the later ones find the node already there and
    // only add their lines to it.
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
    // Outline levels count from 0 and the node's level from 1: 0 becomes 1 and 8 becomes 9, while
    // 9 and above stay ordinary text. Tested before numbering, so a numbered heading is a heading
    // and not a list item.
    if (para.format.outlineLevel && *para.format.outlineLevel < 9) {
        node.role = AccessRole::Heading;
        node.level = *para.format.outlineLevel + 1u;
    } else if (para.format.numbering && para.format.numbering->num != 0 && para.label) {
        node.role = AccessRole::ListItem;
        node.level = para.format.numbering->level + 1u;
        // Consecutive list items of one container make one list, whatever their lists and levels.
        const auto open = tree.open_lists.find(*container);
        std::uint64_t list = 0;
        // The list goes on only if its last item was the block just before. Items at blocks 5 and
        // 6 share a list; one at block 8 opens another, because 6 + 1 is not 8.
        if (open != tree.open_lists.end() && open->second.second + 1 == block && tree.index.contains(open->second.first)) {
            list = open->second.first;
        } else {
            const std::array<std::uint64_t, 1> values{block};
            list = derive_access_id(*container, "list", values);
            if (!access_add_node(tree, list, parent, node_of(AccessRole::List)))
                return std::nullopt;
        }
        // Remembers this block as the last item, which the next item's test depends on; the list
        // becomes the parent of the paragraph.
        tree.open_lists[*container] = {list, block};
        parent = list;
    }
    if (!access_add_node(tree, id, parent, std::move(node)))
        return std::nullopt;
    // Added before any line of the paragraph is described, so the marker is its first child.
    // Numbered headings get theirs here too.
    if (para.label && !blank(para.label->text)) {
        AccessNode marker = node_of(AccessRole::ListMarker);
        // Symbol-font bullets come through in the private use area; a reader announces a bullet instead.
        marker.value = icon_glyphs_as_bullets(para.label->text);
        (void)access_add_node(tree, derive_access_id(id, "marker"), id, std::move(marker));
    }
    return id;
}

}

// The pointer leads into the nodes vector, so it is good only until a node is added.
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
        // Takes the bytes from the lowest up by shifting, which gives the same id whatever the
        // byte order of the machine.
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
    // 0 is kept free to mean "no object", so a hash that comes out as 0 is moved to 1.
    return hash == 0 ? 1 : hash;
}

bool access_add_node(DocAccessTree& tree, std::uint64_t id, std::optional<std::uint64_t> parent, AccessNode node)
{
    // Every reason to refuse is checked before the first change, so a refused node leaves the tree
    // as it was.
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
    // The size before the append is the new node's position; swapping these two lines would make
    // the index point one too far.
    tree.index.emplace(id, tree.nodes.size());
    tree.nodes.emplace_back(id, std::move(node));
    return true;
}

DocAccessTree build_doc_access_tree(const doc::Document& document, const layout::DocLayout& layout,
                                    std::uint64_t root, std::span<const Rect> rects, std::size_t first_page,
                                    std::size_t end_page, const doc::Pos& anchor, const doc::Pos& focus)
{
    DocAccessTree tree;
    tree.root = root;
    // Pages without a rectangle, and rectangles without a page, are left out.
    end_page = std::min({end_page, layout.pages.size(), rects.size()});
    for (std::size_t p = first_page; p < end_page; ++p) {
        const layout::LayoutPage& page = layout.pages[p];
        const Rect& rect = rects[p];
        Placement at;
        // Page units to screen points: a page 600 wide shown from x = 100 to 1300 has scale 2, so
        // x = 50 lands at 50 * 2 + 100 = 200. A page without width keeps scale 1 and avoids the
        // division by zero.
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
        // Pictures and graphics are gathered in a pass of their own, so that each line finds the
        // rectangles of its objects wherever they stand among the page's items.
        for (const layout::PageItem& item : page.body) {
            if (const auto* picture = item.get_if<layout::PictureBox>())
                record(picture->path, picture->story, picture->rect, picture->offset);
            else if (const auto* graphic = item.get_if<layout::GraphicBox>())
                record(graphic->path, graphic->story, graphic->rect, graphic->offset);
        }
        for (const layout::PageItem& item : page.body) {
            const auto* fragment = item.get_if<layout::LineRun>();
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
    // Has to wait until all pages are described, since it looks up positions in the finished tree.
    // If only the focus can be mapped, the selection collapses to it; without the focus there is
    // none.
    const auto anchor_point = anchor.story.is_body() ? access_text_position(tree, anchor) : std::nullopt;
    const auto focus_point = focus.story.is_body() ? access_text_position(tree, focus) : std::nullopt;
    if (anchor_point && focus_point)
        tree.selection = AccessSelection{*anchor_point, *focus_point};
    else if (focus_point)
        tree.selection = AccessSelection{*focus_point, *focus_point};
    return tree;
}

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
    // With pages 3 and 4 visible out of 10, the range is 2 up to but not including 6. With no page
    // visible both ends are 0, and an empty tree is built.
    const std::size_t first_page = first_visible ? (*first_visible > 0 ? *first_visible - 1 : 0) : 0;
    const std::size_t end_page = last_visible ? std::min(count, *last_visible + 2) : 0;
    const std::span<const Rect> described = rects.subspan(first_page, end_page - first_page);
    // Rectangles compare as exact floats; one holding a NaN never equals, so it is built again.
    const bool same = cache.tree && cache.layout.lock() == layout && cache.root == root &&
                      cache.first_page == first_page && cache.end_page == end_page &&
                      std::equal(described.begin(), described.end(), cache.rects.begin(), cache.rects.end()) &&
                      cache.anchor == anchor && cache.focus == focus;
    if (!same) {
        cache.tree = build_doc_access_tree(document, *layout, root, rects, first_page, end_page, anchor, focus);
        cache.layout = layout;
        cache.root = root;
        cache.first_page = first_page;
        cache.end_page = end_page;
        cache.rects.assign(described.begin(), described.end());
        cache.anchor = anchor;
        cache.focus = focus;
        ++cache.builds;
    }
    // Points into the cache and is good until the next rebuild or drop.
    return &*cache.tree;
}

std::optional<AccessTextPoint> access_text_position(const DocAccessTree& tree, const doc::Pos& pos)
{
    const auto it = tree.positions.find(pos.path);
    if (it == tree.positions.end() || it->second.empty())
        return std::nullopt;
    const std::vector<AccessPosition>& entries = it->second;
    // Needs the entries sorted by offset and takes the first at or after the position. With
    // entries at 0, 1 and 4, offset 2 gives the one at 4, and offset 9 falls back to the last.
    auto found = std::lower_bound(entries.begin(), entries.end(), pos.off,
                                  [](const AccessPosition& entry, std::uint64_t off) { return entry.offset < off; });
    if (found == entries.end())
        found = std::prev(entries.end());
    if (!tree.index.contains(found->run))
        return std::nullopt;
    return AccessTextPoint{found->run, found->character};
}

}
