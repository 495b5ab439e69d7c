#pragma once

// Comment balloons in a markup area beside each page, for printing with markup: every comment
// thread anchored in the body gets a balloon with its author and text, and its replies, joined to
// its anchor by a dashed line. The pass only widens pages and appends items.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"

#include <cstdint>
#include <map>
#include <vector>

namespace calvera::layout {

inline constexpr float kMarkupAreaWidth = 216;
inline constexpr float kBalloonWidth = 198;
inline constexpr std::size_t kMaxCommentAnchors = 5000;
inline constexpr std::size_t kMaxThreadReplies = 200;

struct CommentAnchor {
    std::uint32_t comment = 0;  // the thread's root
    doc::Pos pos;               // the U+FFFC of its first comment start in the body

    friend bool operator==(const CommentAnchor&, const CommentAnchor&) = default;
};

// The root comment of each thread where it first starts in the body, in body order (cells too).
[[nodiscard]] std::vector<CommentAnchor> collect_comment_anchors(const doc::Document& document);
// The replies of each thread by root, in ascending id order.
[[nodiscard]] std::map<std::uint32_t, std::vector<std::uint32_t>> collect_comment_replies(const doc::Document& document);

// Widens every page by the markup area and draws the balloons into it, when the document has a
// comment anchored in the body; otherwise nothing changes.
void layout_comment_balloons(DocLayout& layout, const doc::Document& document, LayoutContext& context,
                             const LayoutOptions& options);

}
