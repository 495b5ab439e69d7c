/*
 * Appends a document's comments to already exported text, Markdown or HTML bytes. The body is
 * walked once to learn the order in which comment ranges begin and the text they cover; replies
 * are then gathered under the comment that starts their thread, and the resulting entries are
 * rendered in the syntax the extension asks for. Collecting knows nothing of the output format, so
 * each list function only formats and, for markup, escapes. Limits on open ranges, anchor length,
 * replies, entries and thread steps bound the work on odd documents.
 */
#include "formats/comment_export.h"

#include "base/utf8.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "formats/html/html_escape.h"
#include "formats/markdown/markdown_writer.h"

#include <algorithm>
#include <map>
#include <set>

namespace calvera::formats {

namespace {

namespace utf8 = base::utf8;
using html::escape_html;

// Stands in paragraph text where an inline object sits; the object itself is looked up by the
// character's byte offset.
constexpr char32_t kObjectChar = 0xFFFC;
// Ends the walk up the parents even when they form a loop.
constexpr std::size_t kMaxThreadSteps = 64;

// Every run of white space one space, none at either end.
std::string collapse_whitespace(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        const auto piece = text.substr(i, decoded.length);
        i += decoded.length;
        if (decoded.valid && base::is_unicode_whitespace(decoded.scalar)) {
            // White space only marks a space as owed, and not before the first piece, so leading
            // runs vanish and a trailing one is never written: "  a \t b " becomes "a b".
            pending_space = !out.empty();
            continue;
        }
        if (pending_space)
            out += ' ';
        pending_space = false;
        out += piece;
    }
    return out;
}

// An author that is empty or only white space gets the default name.
std::string author_or_default(std::string_view author)
{
    const auto trimmed = base::trim_whitespace(author);
    return trimmed.empty() ? std::string(kDefaultCommentAuthor) : std::string(trimmed);
}

struct Anchor {
    std::string text;
    // Counts the pieces collected, joining spaces included, before white space is collapsed.
    std::size_t chars = 0;
};

// The ids in the order their ranges begin in the body, and the text each range covers.
struct BodyRanges {
    std::vector<std::uint32_t> order;
    // An id has an entry only if its range was open over some text or at the end of a paragraph,
    // so lookups must allow for none.
    std::map<std::uint32_t, Anchor> anchors;
};

// Ranges may overlap, nest and span paragraphs: the open ids carry over from one paragraph to the
// next, and each piece of text goes to every id open at that point.
BodyRanges collect_body_ranges(const doc::Document& document)
{
    BodyRanges ranges;
    std::set<std::uint32_t> seen;
    std::vector<std::uint32_t> open;
    std::vector<doc::BlockPath> paths;
    doc::BlockPath prefix;
    doc::collect_paragraph_paths(document.body, prefix, paths, 0);
    for (const auto& path : paths) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph)
            continue;
        const std::string& text = paragraph->text();
        for (std::size_t i = 0; i < text.size();) {
            const auto decoded = utf8::decode(text, i);
            // The offset is kept before the index moves on, because the object lookup needs where
            // the character starts.
            const std::size_t at = i;
            i += decoded.length;
            if (decoded.valid && decoded.scalar == kObjectChar) {
                const doc::InlineObject* object = doc::object_at(*paragraph, at);
                if (!object)
                    continue;
                if (const auto* start = std::get_if<doc::InlineObject::CommentStart>(&object->value)) {
                    // The order is recorded even when too many ranges are open to collect this
                    // one's text, so the comment is still listed in its place. A repeated start
                    // does not list it twice.
                    if (seen.insert(start->id).second)
                        ranges.order.push_back(start->id);
                    if (std::find(open.begin(), open.end(), start->id) == open.end() &&
                        open.size() < kMaxOpenCommentRanges)
                        open.push_back(start->id);
                } else if (const auto* end = std::get_if<doc::InlineObject::CommentEnd>(&object->value)) {
                    std::erase(open, end->id);
                }
                continue;
            }
            const auto piece = std::string_view(text).substr(at, decoded.length);
            for (const auto id : open) {
                Anchor& anchor = ranges.anchors[id];
                // Lets in one character past the limit, so that shown_anchor can tell a longer
                // text from one that just fits: with a limit of 5, "abcdef" is kept whole here and
                // later shown as "abcde" with an ellipsis.
                if (anchor.chars <= kMaxCommentAnchorChars) {
                    anchor.text += piece;
                    ++anchor.chars;
                }
            }
        }
        // Paragraphs of one range are joined by a space.
        for (const auto id : open) {
            Anchor& anchor = ranges.anchors[id];
            anchor.text += ' ';
            ++anchor.chars;
        }
    }
    return ranges;
}

// Follows parents up to the comment that starts the thread. A comment with no parent, itself as
// parent, or a parent that isn't in the map is its own root, so a reply whose parent is gone is
// listed as a comment.
std::uint32_t thread_root(const doc::CommentMap& comments, std::uint32_t id)
{
    std::uint32_t current = id;
    for (std::size_t step = 0; step < kMaxThreadSteps; ++step) {
        const doc::Comment* comment = comments.get(current);
        if (!comment || !comment->parent || *comment->parent == current || !comments.contains(*comment->parent))
            break;
        current = *comment->parent;
    }
    return current;
}

// Collapses before measuring, so the joining spaces at paragraph ends don't use up the limit when
// they are doubled or trailing.
std::string shown_anchor(std::string_view collected)
{
    std::string anchor = collapse_whitespace(collected);
    if (utf8::scalar_count(anchor) > kMaxCommentAnchorChars) {
        anchor = std::string(utf8::take_chars(anchor, kMaxCommentAnchorChars));
        anchor += "\u2026";
    }
    return anchor;
}

void append(std::vector<std::uint8_t>& bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The numbers are positions in the list, starting at 1, not comment ids. A comment without anchor
// text leaves out the quoted part.
std::string plain_text_list(const std::vector<CommentEntry>& entries)
{
    std::string out = "\r\n\r\nComments\r\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        out += "\r\n[" + std::to_string(i + 1) + "] " + entry.author;
        if (!entry.anchor.empty())
            out += " on \u201c" + entry.anchor + "\u201d";
        out += ": " + entry.text + "\r\n";
        for (const auto& reply : entry.replies)
            out += "    " + reply.author + ": " + reply.text + "\r\n";
    }
    return out;
}

std::string markdown_list(const std::vector<CommentEntry>& entries)
{
    std::string out = "\n\n## Comments\n\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        // Names, anchors and texts come from the document, so they are escaped; only the markup
        // written here takes effect.
        out += std::to_string(i + 1) + ". **" + markdown::escape_markdown_text(entry.author) + "**";
        if (!entry.anchor.empty())
            out += " on \u201c" + markdown::escape_markdown_text(entry.anchor) + "\u201d";
        out += ": " + markdown::escape_markdown_text(entry.text) + "\n";
        // The indent makes the replies a nested list of the numbered item.
        for (const auto& reply : entry.replies)
            out += "    - **" + markdown::escape_markdown_text(reply.author) + "**: " + markdown::escape_markdown_text(reply.text) + "\n";
    }
    return out;
}

std::string html_list(const std::vector<CommentEntry>& entries)
{
    std::string out = "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        // The element id uses the same number the ordered list shows, so the third entry is
        // "comment-3".
        out += "<li id=\"comment-" + std::to_string(i + 1) + "\"><p><strong>" + escape_html(entry.author) + "</strong>";
        if (!entry.anchor.empty())
            out += " on <q>" + escape_html(entry.anchor) + "</q>";
        out += ": " + escape_html(entry.text) + "</p>";
        if (!entry.replies.empty()) {
            out += "<ul>";
            for (const auto& reply : entry.replies)
                out += "<li><strong>" + escape_html(reply.author) + "</strong>: " + escape_html(reply.text) + "</li>";
            out += "</ul>";
        }
        out += "</li>\n";
    }
    out += "</ol>\n</section>\n";
    return out;
}

// Puts the block just before the last "</body>", or at the end when there is none. Bytes that
// aren't valid UTF-8 are returned unchanged, since the block is UTF-8 and would not match them.
std::vector<std::uint8_t> insert_into_page(std::vector<std::uint8_t> bytes, std::string_view block)
{
    // Only a view into the bytes: it must not be used once they have grown, which is why the
    // position is kept as an offset.
    const std::string_view page(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!utf8::is_valid(page))
        return bytes;
    const auto body_end = page.rfind("</body>");
    if (body_end == std::string_view::npos) {
        append(bytes, block);
        return bytes;
    }
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(body_end), block.begin(), block.end());
    return bytes;
}

}

// Collapsing puts a comment of several paragraphs on one line, which the list formats rely on.
std::string comment_story_text(const doc::Document& document, std::uint32_t part)
{
    return collapse_whitespace(
        doc::story_plain_text(document, doc::StoryRef::part(part), doc::PlainTextMode::Visible));
}

std::vector<CommentEntry> collect_comment_entries(const doc::Document& document)
{
    const doc::CommentMap& comments = *document.comments;
    std::vector<CommentEntry> entries;
    if (comments.empty())
        return entries;

    BodyRanges ranges = collect_body_ranges(document);
    std::set<std::uint32_t> listed(ranges.order.begin(), ranges.order.end());
    // Comments whose range doesn't begin in the body follow the others, in the map's order.
    for (const auto& [id, comment] : comments) {
        if (listed.insert(id).second)
            ranges.order.push_back(id);
    }

    // Threads are flattened to one level: if 3 answers 2 and 2 answers 1, both 2 and 3 are listed
    // under 1. Replies past the limit are dropped.
    std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
    for (const auto& [id, comment] : comments) {
        const auto root = thread_root(comments, id);
        if (root == id)
            continue;
        auto& list = replies[root];
        if (list.size() < kMaxCommentReplies)
            list.push_back(id);
    }

    for (const auto id : ranges.order) {
        if (entries.size() >= kMaxCommentEntries)
            break;
        const doc::Comment* comment = comments.get(id);
        // Skips ids that have a range in the body but no comment, and replies, which appear under
        // their root instead. Neither counts towards the entry limit.
        if (!comment || thread_root(comments, id) != id)
            continue;
        CommentEntry entry;
        entry.author = author_or_default(comment->author);
        if (const auto found = ranges.anchors.find(id); found != ranges.anchors.end())
            entry.anchor = shown_anchor(found->second.text);
        entry.text = comment_story_text(document, comment->part);
        if (const auto found = replies.find(id); found != replies.end()) {
            for (const auto reply_id : found->second) {
                const doc::Comment* reply = comments.get(reply_id);
                if (reply)
                    entry.replies.push_back({author_or_default(reply->author), comment_story_text(document, reply->part)});
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The extension is compared exactly, in lower case and without a dot. Any other extension, or a
// document with no entries to list, gives the bytes back unchanged.
std::vector<std::uint8_t> export_comments(std::string_view extension, const doc::Document& document,
                                          std::vector<std::uint8_t> bytes)
{
    const bool plain = extension == "txt" || extension == "text";
    const bool markdown = extension == "md" || extension == "markdown";
    const bool html = extension == "htm" || extension == "html" || extension == "xhtml";
    if (!plain && !markdown && !html)
        return bytes;
    const auto entries = collect_comment_entries(document);
    if (entries.empty())
        return bytes;
    if (plain) {
        append(bytes, plain_text_list(entries));
        return bytes;
    }
    if (markdown) {
        append(bytes, markdown_list(entries));
        return bytes;
    }
    return insert_into_page(std::move(bytes), html_list(entries));
}

}
