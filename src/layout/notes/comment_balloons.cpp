/*
 * Lays out comment threads as balloons in a strip to the right of each page.
 * layout_comment_balloons finds where the threads start in the body, asks the finished layout for
 * the caret at each place, and builds one balloon per thread from its root comment and replies.
 * Balloons are grouped by page, and place_balloons then stacks them so that they do not overlap
 * and appends their items to the page body. Until that step a balloon's items are relative to its
 * own top-left corner. The pages must already be laid out, because anchors come from their caret
 * positions.
 */
#include "layout/notes/comment_balloons.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "layout/block_flow.h"
#include "layout/item_extent.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/position_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>

namespace calvera::layout {

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
// Ends the walk up the parents if the links form a cycle.
constexpr int kMaxParentSteps = 64;
// Inside a balloon: 8 pt at the left, 5 at the other sides, text 185 pt wide.
constexpr float kInnerLeft = 8;
constexpr float kInnerTop = 5;
constexpr float kTextWidth = 185;
constexpr float kAuthorSize = 9;
constexpr float kGap = 6;           // between balloons
constexpr float kPageInset = 12;    // above the first and below the last balloon
constexpr float kMinBalloonRoom = 18;
constexpr float kConnectorGap = 9;  // from the page's edge to the balloon
constexpr std::uint32_t kNoBlock = std::numeric_limits<std::uint32_t>::max();

constexpr doc::Rgb kAuthorPalette[] = {
    {0xB0, 0x1E, 0x8F}, {0x1E, 0x6E, 0xB0}, {0x2E, 0x8B, 0x3E}, {0xC0, 0x5A, 0x10}, {0x70, 0x3C, 0xB0}, {0x0E, 0x7C, 0x86},
};
constexpr doc::Rgb kSeparatorGrey{200, 200, 200};
constexpr doc::Rgb kWhite{255, 255, 255};

// Walks up until a comment has no parent, names itself as parent, or points to a parent that is
// not in the map. An id that is unknown itself is returned as it is.
std::uint32_t thread_root(const doc::CommentMap& comments, std::uint32_t id)
{
    std::uint32_t at = id;
    for (int step = 0; step < kMaxParentSteps; ++step) {
        const doc::Comment* comment = comments.get(at);
        if (!comment || !comment->parent || *comment->parent == at || !comments.contains(*comment->parent))
            break;
        at = *comment->parent;
    }
    return at;
}

// The colour belongs to the root's author: authors are numbered in the order in which the map
// first shows them, and the six colours repeat, so the eighth author has index 7 and gets colour 7
// % 6 = 1.
doc::Rgb thread_colour(const doc::CommentMap& comments, std::uint32_t root)
{
    std::vector<std::string_view> authors;
    for (const auto& [id, comment] : comments)
        if (std::find(authors.begin(), authors.end(), comment.author) == authors.end())
            authors.push_back(comment.author);
    const doc::Comment* found = comments.get(root);
    if (!found)
        return kAuthorPalette[0];
    const auto at = std::find(authors.begin(), authors.end(), std::string_view(found->author));
    const std::size_t index = at == authors.end() ? 0 : static_cast<std::size_t>(at - authors.begin());
    return kAuthorPalette[index % std::size(kAuthorPalette)];
}

Rule rule(doc::Rgb colour, float width, doc::BorderStyle style, Point from, Point to)
{
    doc::Border border;
    border.style = style;
    border.width = width;
    border.color = colour;
    return Rule{border, from, to};
}

struct Balloon {
    std::vector<PageItem> items;  // from the balloon's top-left corner
    std::uint64_t page = 0;
    float anchor_x = 0;
    float anchor_y = 0;
    float height = 0;
    doc::Rgb colour;
};

// Stacks the thread from top to bottom, the root first, with y as the running height. Each comment
// adds an author line and then the blocks of its part, and a thin line separates it from the one
// before.
Balloon build_balloon(LayoutState& state, const doc::CommentMap& comments, const doc::PartMap& parts,
                      std::uint32_t root, const std::vector<std::uint32_t>& replies, doc::Rgb colour)
{
    Balloon balloon;
    balloon.colour = colour;
    std::vector<std::uint32_t> thread{root};
    thread.insert(thread.end(), replies.begin(), replies.end());
    float y = kInnerTop;
    for (std::size_t k = 0; k < thread.size(); ++k) {
        const doc::Comment* comment = comments.get(thread[k]);
        if (!comment)
            continue;
        if (k > 0) {
            y += 3;
            balloon.items.push_back(
                rule(kSeparatorGrey, 0.25F, doc::BorderStyle::Single, {kInnerLeft, y}, {kInnerLeft + kTextWidth, y}));
            y += 3;
        }
        doc::CharProps look;
        look.size = kAuthorSize;
        look.bold = true;
        look.color = doc::Color::rgb(colour);
        const std::string_view trimmed = base::trim_whitespace(comment->author);
        // A name made only of blanks is replaced; any other name is shown untrimmed.
        const doc::Paragraph header = doc::paragraph_from_text(trimmed.empty() ? "Author" : comment->author, look);
        SharedParaLayout laid = layout_paragraph_cached(state, header, nullptr, {}, std::nullopt, kTextWidth);
        const float first_top = laid->lines.empty() ? 0.0F : std::max(laid->lines.front().top, 0.0F);
        // The author line is made up here and is no paragraph of the part, so its items carry a
        // block number that stands for no block.
        const doc::BlockPath no_block{kNoBlock};
        emit_paragraph_items(balloon.items, doc::StoryRef::part(comment->part), no_block, laid, kInnerLeft,
                             y + first_top, kTextWidth, 0, laid->lines.size());
        y += laid->height + 2;
        // If the part is absent, only the author line is shown. The blocks are laid out from their
        // own origin and then moved below that line.
        if (const doc::Part* text = parts.get(comment->part)) {
            BlockFlow flow;
            layout_blocks(flow, state, doc::StoryRef::part(comment->part), text->blocks, {}, kTextWidth, false, nullptr,
                          1, std::nullopt);
            for (auto& item : flow.items) {
                offset_item(item, kInnerLeft, y);
                balloon.items.push_back(std::move(item));
            }
            y += flow.height;
        }
    }
    balloon.height = y + kInnerTop;
    return balloon;
}

// Works in three passes: down the page to remove overlaps, back up to fit the bottom limit, and
// down again to cut what still does not fit. Positions are page coordinates, and paper_width is
// the page's width before the strip was added.
void place_balloons(LayoutPage& page, float paper_width, std::vector<Balloon> balloons)
{
    // Balloons follow the order of their anchors, top to bottom and then left to right. NaN
    // heights sort after all numbers and count as equal to each other, which keeps the comparison
    // consistent as the sort requires.
    std::stable_sort(balloons.begin(), balloons.end(), [](const Balloon& a, const Balloon& b) {
        if (a.anchor_y != b.anchor_y)
            return std::isless(a.anchor_y, b.anchor_y) || (std::isnan(b.anchor_y) && !std::isnan(a.anchor_y));
        return std::isless(a.anchor_x, b.anchor_x);
    });
    const float limit = std::max(page.height - kPageInset, 30.0F);
    std::vector<float> ys(balloons.size());
    float top = kPageInset;
    for (std::size_t i = 0; i < balloons.size(); ++i) {
        // A balloon wants to start 10 above its anchor but no higher than the previous one allows.
        // Anchors at 100 and 110 with heights of 50 give 90 and then 90 + 50 + 6 = 146.
        ys[i] = std::max(balloons[i].anchor_y - 10, top);
        top = ys[i] + balloons[i].height + kGap;
    }
    float lowest = limit;
    // Starts from the last balloon and lifts whatever passes the limit. With limit 200, a balloon
    // 50 high at 170 moves to 150, and the one above it must then end by 144.
    for (std::size_t i = balloons.size(); i-- > 0;) {
        if (ys[i] + balloons[i].height > lowest)
            ys[i] = lowest - balloons[i].height;
        lowest = ys[i] - kGap;
    }
    const float left = paper_width + kConnectorGap;
    const float right = left + kBalloonWidth;
    float previous = kPageInset;
    for (std::size_t i = 0; i < balloons.size(); ++i) {
        Balloon& b = balloons[i];
        // On a crowded page the upward pass can lift balloons above the top inset, so they are
        // pushed down again here, and the overflow now falls at the bottom.
        const float y = std::max(ys[i], previous);
        if (y + kMinBalloonRoom > limit + 0.5F)
            break;  // no room for this one nor any below it
        const float room = limit - y;
        if (b.height > room) {
            // The content is cut one inner margin short of the limit, and the frame ends exactly
            // at it.
            b.items = clip_items_to_height(std::move(b.items), room - kInnerTop);
            b.height = room;
        }
        previous = y + b.height + kGap;
        const float ax = b.anchor_x;
        const float ay = b.anchor_y;
        auto& out = page.body;
        // The connector runs level from the anchor to the paper's edge and then slants to a point
        // 8 below the balloon's top.
        out.push_back(rule(b.colour, 0.5F, doc::BorderStyle::Dashed, {ax, ay}, {paper_width, ay}));
        out.push_back(rule(b.colour, 0.5F, doc::BorderStyle::Single, {paper_width, ay}, {left, y + 8}));
        // The fills are listed ahead of the frame and the text, so that drawing in list order does
        // not cover them.
        out.push_back(Fill{Rect{left, y, kBalloonWidth, b.height}, kWhite});
        out.push_back(Fill{Rect{left, y, 3, b.height}, b.colour});
        out.push_back(rule(b.colour, 0.5F, doc::BorderStyle::Single, {left, y}, {right, y}));
        out.push_back(rule(b.colour, 0.5F, doc::BorderStyle::Single, {right, y}, {right, y + b.height}));
        out.push_back(rule(b.colour, 0.5F, doc::BorderStyle::Single, {left, y + b.height}, {right, y + b.height}));
        out.push_back(rule(b.colour, 0.5F, doc::BorderStyle::Single, {left, y}, {left, y + b.height}));
        for (auto& item : b.items) {
            offset_item(item, left, y);
            out.push_back(std::move(item));
        }
    }
}

}

// Returns thread roots in the reading order of the body, each at its first start marker only, and
// stops at kMaxCommentAnchors.
std::vector<CommentAnchor> collect_comment_anchors(const doc::Document& document)
{
    std::vector<CommentAnchor> out;
    const doc::CommentMap& comments = *document.comments;
    if (comments.empty())
        return out;
    std::set<std::uint32_t> seen;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph || paragraph->objects().empty())
            continue;
        const std::string& text = paragraph->text();
        std::size_t index = 0;
        // The nth marker in the text belongs to the nth object, so index is raised in the loop
        // header, where a continue cannot skip it. Surplus markers without an object end the
        // search.
        for (std::size_t at = text.find(kObjectChar); at != std::string::npos;
             at = text.find(kObjectChar, at + kObjectChar.size()), ++index) {
            if (index >= paragraph->objects().size())
                break;
            const auto* start = std::get_if<doc::InlineObject::CommentStart>(&paragraph->objects()[index].value);
            // A reply may have a start marker of its own, but it is shown in its root's balloon
            // and gets no anchor.
            if (!start || !comments.contains(start->id) || thread_root(comments, start->id) != start->id)
                continue;
            if (!seen.insert(start->id).second)
                continue;
            out.push_back({start->id, doc::Pos{doc::StoryRef::body(), path, at}});
            if (out.size() >= kMaxCommentAnchors)
                return out;
        }
    }
    return out;
}

// Flattens each thread: if 3 answers 2 and 2 answers 1, the entry for 1 holds both 2 and 3, in the
// map's order. Roots without replies have no entry, and replies beyond kMaxThreadReplies are
// dropped.
std::map<std::uint32_t, std::vector<std::uint32_t>> collect_comment_replies(const doc::Document& document)
{
    std::map<std::uint32_t, std::vector<std::uint32_t>> out;
    const doc::CommentMap& comments = *document.comments;
    for (const auto& [id, comment] : comments) {
        const std::uint32_t root = thread_root(comments, id);
        if (root == id)
            continue;
        auto& list = out[root];
        if (list.size() < kMaxThreadReplies)
            list.push_back(id);
    }
    return out;
}

void layout_comment_balloons(DocLayout& layout, const doc::Document& document, LayoutContext& context,
                             const LayoutOptions& options)
{
    const doc::CommentMap& comments = *document.comments;
    if (comments.empty() || layout.pages.empty())
        return;
    const std::vector<CommentAnchor> anchors = collect_comment_anchors(document);
    if (anchors.empty())
        return;
    const auto replies = collect_comment_replies(document);
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;

    std::vector<std::vector<Balloon>> by_page(layout.pages.size());
    for (const auto& anchor : anchors) {
        // Without a caret on an existing page there is nowhere to attach the balloon, so the
        // thread is left out.
        const auto caret = caret_box(layout, anchor.pos, 0);
        if (!caret || !comments.contains(anchor.comment) || caret->page >= layout.pages.size())
            continue;
        // A named empty list lets both branches below refer to an existing vector, so the replies
        // are not copied.
        static const std::vector<std::uint32_t> kNone;
        const auto found = replies.find(anchor.comment);
        Balloon balloon = build_balloon(state, comments, *document.parts, anchor.comment,
                                        found == replies.end() ? kNone : found->second,
                                        thread_colour(comments, anchor.comment));
        balloon.page = caret->page;
        balloon.anchor_x = caret->x;
        // The lower edge of the caret, so the connector runs under the line of text.
        balloon.anchor_y = caret->y + caret->height;
        by_page[caret->page].push_back(std::move(balloon));
    }
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        LayoutPage& page = layout.pages[p];
        // Taken before the page is widened, since connectors and balloons are placed from the
        // paper's own edge. Every page gets the strip, including those without balloons, and a
        // second call on the same layout would widen them again.
        const float paper_width = page.width;
        page.width += kMarkupAreaWidth;
        page.markup_width = kMarkupAreaWidth;
        if (!by_page[p].empty())
            place_balloons(page, paper_width, std::move(by_page[p]));
    }
}

}
