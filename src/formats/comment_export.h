#pragma once

// The list of a document's comments that formats without comments of their own carry after the
// text: plain text, Markdown and HTML. Each comment that opens a thread is one numbered entry with
// the text it is anchored to, its own text and its replies.

#include "doc/document.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::formats {

inline constexpr std::size_t kMaxOpenCommentRanges = 64;
inline constexpr std::size_t kMaxCommentAnchorChars = 200;
inline constexpr std::size_t kMaxCommentReplies = 200;
inline constexpr std::size_t kMaxCommentEntries = 5000;
inline constexpr std::string_view kDefaultCommentAuthor = "Author";

struct CommentReply {
    std::string author;
    std::string text;

    friend bool operator==(const CommentReply&, const CommentReply&) = default;
};

struct CommentEntry {
    std::string author;
    std::string anchor;  // empty for a comment without a range in the body
    std::string text;
    std::vector<CommentReply> replies;

    friend bool operator==(const CommentEntry&, const CommentEntry&) = default;
};

// The text of the comment's story on one line: every run of white space one space, none at the ends.
[[nodiscard]] std::string comment_story_text(const doc::Document& document, std::uint32_t part);
// The entries in output order: comments with a range in the body as the ranges begin, then the
// others by id; replies listed under the comment that opens their thread.
[[nodiscard]] std::vector<CommentEntry> collect_comment_entries(const doc::Document& document);
// The written bytes with the comment list added for "txt", "text", "md", "markdown", "htm", "html"
// and "xhtml" (compared exactly); every other extension, and a document without comments, gives the
// bytes unchanged.
[[nodiscard]] std::vector<std::uint8_t> export_comments(std::string_view extension, const doc::Document& document,
                                                        std::vector<std::uint8_t> bytes);

}
