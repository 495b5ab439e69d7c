#include "layout/floats/text_box.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/props/bounds.h"
#include "layout/block_flow.h"
#include "layout/item_extent.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace calvera::layout {

namespace {

constexpr float kEmuPerPoint = doc::kEmuPerPoint;
constexpr std::uint32_t kMaxInsetEmu = doc::kMaxLengthEmu;
constexpr float kSlack = 0.5F;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

const doc::Part* text_box_part(const doc::Document& document, std::uint32_t id)
{
    const doc::Part* part = document.parts->get(id);
    return part && part->kind == doc::PartKind::TextBox ? part : nullptr;
}

struct BoxGeometry {
    TextBoxInsets insets;
    doc::TextBody body;
    float width = kMinTextBoxWidth;  // the text's line length
    float available = 0;             // the room along the lines' stacking direction
};

BoxGeometry geometry_of(const doc::Document& document, std::uint32_t id, float box_w, float box_h)
{
    BoxGeometry g;
    g.insets = text_box_insets(document, id);
    if (const doc::Part* part = document.parts->get(id))
        g.body = part->body;
    const float inner_w = finite_or_zero(box_w) - g.insets.left - g.insets.right;
    const float inner_h = finite_or_zero(box_h) - g.insets.top - g.insets.bottom;
    const bool turned = g.body.vert == doc::TextBodyVert::Vert || g.body.vert == doc::TextBodyVert::Vert270;
    g.width = std::max(turned ? inner_h : inner_w, kMinTextBoxWidth);
    g.available = turned ? inner_w : inner_h;
    return g;
}

// Blocks of the head's story laid out at one box's line length. `base` is the index in the story of
// the first of them, which the items' paths are given from.
std::vector<PageItem> lay_out_content(LayoutState& state, std::uint32_t head, const doc::BlockList& blocks,
                                      std::uint32_t base, const BoxGeometry& g, std::size_t depth)
{
    // Stacked text sets one character a line.
    const float width = g.body.vert == doc::TextBodyVert::Stacked ? kMinTextBoxWidth : g.width;
    BlockFlow flow;
    layout_blocks(flow, state, doc::StoryRef::part(head), blocks, {}, width, false, nullptr, depth + 1, std::nullopt);
    if (base != 0) {
        for (auto& item : flow.items) {
            if (auto* run = item.get_if<LineRun>(); run && !run->path.empty())
                run->path.front() += base;
            else if (auto* cell = item.get_if<CellBox>(); cell && !cell->path.empty())
                cell->path.front() += base;
        }
    }
    return std::move(flow.items);
}

float content_height(const std::vector<PageItem>& items)
{
    float bottom = 0;
    for (const auto& item : items) {
        const float b = item_vertical_extent(item).bottom;
        if (std::isfinite(b))
            bottom = std::max(bottom, b);
    }
    return bottom;
}

// Moves the laid-out text into the box: aligned in the room it has, turned for vertical text.
std::vector<PageItem> place_in_box(std::vector<PageItem> items, const BoxGeometry& g, const Rect& box)
{
    if (!g.body.autoFit)
        items = clip_items_to_height(std::move(items), g.available);
    float offset = 0;
    if (g.body.anchor != doc::TextBodyAnchor::Top) {
        const float spare = g.available - content_height(items);
        offset = g.body.anchor == doc::TextBodyAnchor::Center ? spare * 0.5F : spare;
        offset = std::max(finite_or_zero(offset), 0.0F);
    }
    const TextBoxInsets& in = g.insets;
    for (auto& item : items) {
        switch (g.body.vert) {
        case doc::TextBodyVert::Vert:
            rotate_item(item, Turn::Clockwise, box.x + box.w - in.right - offset, box.y + in.top);
            break;
        case doc::TextBodyVert::Vert270:
            rotate_item(item, Turn::CounterClockwise, box.x + in.left + offset, box.y + box.h - in.bottom);
            break;
        default: offset_item(item, box.x + in.left, box.y + in.top + offset); break;
        }
    }
    return items;
}

struct Resume {
    doc::BlockPath path;
    std::uint64_t offset = 0;
};

// The story's text from a resume point on: the blocks from its top-level block, that block cut at
// the offset when it is a paragraph. A point inside a table takes the table up again whole.
doc::BlockList remaining_blocks(const doc::BlockList& blocks, const Resume& at)
{
    doc::BlockList out;
    if (at.path.empty() || at.path.front() >= blocks.size())
        return out;
    const std::size_t first = at.path.front();
    out.assign(blocks.begin() + static_cast<std::ptrdiff_t>(first), blocks.end());
    const doc::Paragraph* paragraph = out.front()->paragraph();
    if (at.path.size() == 1 && paragraph && at.offset > 0) {
        doc::Paragraph tail = *paragraph;
        if (doc::delete_in_paragraph(tail, 0, std::min<std::uint64_t>(at.offset, tail.text().size())))
            out.front() = doc::share_block(doc::Block(std::move(tail)));
    }
    return out;
}

// Where the next box of a chain takes the text up: the first line that does not fit this box.
std::optional<Resume> stop_of(const std::vector<PageItem>& items, float available)
{
    std::optional<Resume> stop;
    float stop_top = 0;
    bool first = true;
    for (const auto& item : items) {
        const auto* run = item.get_if<LineRun>();
        if (!run || !run->para)
            continue;
        const auto& lines = run->para->lines;
        const std::size_t end = std::min<std::size_t>(run->end_line, lines.size());
        for (std::size_t i = run->first_line; i < end; ++i) {
            const float top = run->origin.y + lines[i].top - lines[run->first_line].top;
            const bool fits = first || top + lines[i].height <= available + kSlack;
            first = false;
            if (fits)
                continue;
            if (!stop || top < stop_top) {
                stop = Resume{run->path, lines[i].start};
                stop_top = top;
            }
            break;
        }
    }
    return stop;
}

}

TextBoxInsets text_box_insets(const doc::Document& document, std::uint32_t part)
{
    TextBoxInsets out;
    const doc::Part* found = document.parts->get(part);
    if (!found || !found->body.inset)
        return out;
    const auto& inset = *found->body.inset;
    const auto points = [](std::uint32_t emu) { return static_cast<float>(std::min(emu, kMaxInsetEmu)) / kEmuPerPoint; };
    out.left = points(inset[0]);
    out.top = points(inset[1]);
    out.right = points(inset[2]);
    out.bottom = points(inset[3]);
    return out;
}

std::vector<PageItem> layout_text_box(LayoutState& state, std::uint32_t part, const Rect& box, std::size_t depth)
{
    const doc::Document& document = *state.document;
    if (depth >= kMaxTextBoxDepth || !text_box_part(document, part))
        return {};
    const BoxGeometry own = geometry_of(document, part, box.w, box.h);
    const auto chain = doc::text_box_chain_of(document, part);
    if (!chain || chain->size() < 2 || std::find(chain->begin(), chain->end(), part) == chain->end())
        return place_in_box(lay_out_content(state, part, text_box_part(document, part)->blocks, 0, own, depth), own,
                            box);

    // A box of a chain: the head's text flows through the boxes before it, each at its own width,
    // and this box shows what they left. Each box lays out what the boxes before it left, from the
    // exact place the one before stopped, at its own line length. Where each box starts is kept in
    // the run state, so a chain of n boxes costs n box layouts rather than n²/2.
    const std::uint32_t head = chain->front();
    const doc::Part* head_part = text_box_part(document, head);
    if (!head_part)
        return {};
    const doc::BlockList& blocks = head_part->blocks;
    // Start from the nearest box up to this one whose start is known; the head starts at the top.
    const auto target = static_cast<std::size_t>(std::find(chain->begin(), chain->end(), part) - chain->begin());
    std::size_t at = 0;
    ChainStart from;
    for (std::size_t i = target; i > 0; --i) {
        if (const auto known = state.chain_starts.find((*chain)[i]); known != state.chain_starts.end()) {
            at = i;
            from = known->second;
            break;
        }
    }
    std::optional<base::FlatMap<std::uint32_t, doc::FrameSize>> sizes;
    for (std::size_t i = at;; ++i) {
        const std::uint32_t id = (*chain)[i];
        state.chain_starts[id] = from;
        if (from.used_up)
            return {};
        const doc::BlockList left = remaining_blocks(blocks, Resume{{from.block}, from.offset});
        if (left.empty())
            return {};
        const bool last = i == target;
        BoxGeometry g = own;
        if (!last) {
            if (!sizes)
                sizes = doc::text_box_sizes(document, std::set<std::uint32_t>(chain->begin(), chain->end()));
            const doc::FrameSize* size = sizes->get(id);
            g = geometry_of(document, id, size ? size->w : 0, size ? size->h : 0);
        }
        std::vector<PageItem> items = lay_out_content(state, head, left, from.block, g, depth);
        if (last)
            return place_in_box(std::move(items), g, box);
        auto stop = stop_of(items, g.available);
        ChainStart next;
        if (!stop) {
            next.used_up = true;  // the text is used up before the next box
        } else {
            next.block = stop->path.front();
            // Offsets in the cut paragraph count from where it was cut; a stop inside a table takes
            // the table up again whole.
            next.offset = stop->path.size() > 1 ? 0 : stop->offset + (next.block == from.block ? from.offset : 0);
        }
        from = next;
    }
    return {};
}

}
