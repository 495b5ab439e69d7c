/*
 * Checks how a document's comments become a list added to an exported page. Test documents are
 * spelled as short patterns, which spelled turns into paragraphs with comment ranges and
 * document_of joins with the comment records. From such a document collect_comment_entries works
 * out order, anchors, authors and replies, and export_comments writes them in the form that
 * belongs to the extension. The last test takes the whole route through export_document, where a
 * flag asks for the list.
 */
#include "formats/comment_export.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "formats/exchange_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats {
namespace {

using doc::InlineObject;

// A paragraph spelled out: "(7" opens the range of comment 7, ")7" closes it, '#' is a picture,
// anything else is itself.
doc::Paragraph spelled(std::string_view pattern)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    // Kept apart from the pattern index because the two advance differently: in "(12a" the marker
    // uses three pattern characters for its sign and digits, and in "(7a" two, but either way the
    // inserted object moves the offset by 3.
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A parenthesis at the very end of the pattern is plain text. One without digits after it
        // stands for comment 0.
        if ((c == '(' || c == ')') && i + 1 < pattern.size()) {
            std::uint32_t id = 0;
            // Takes every digit that follows, so the text after a marker must not begin with a
            // digit: "(12" is always comment 12, never comment 1 followed by "2".
            while (i + 1 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9')
                id = id * 10 + static_cast<std::uint32_t>(pattern[++i] - '0');
            InlineObject object = c == '(' ? InlineObject{InlineObject::CommentStart{id}}
                                           : InlineObject{InlineObject::CommentEnd{id}};
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, offset, std::move(object), {}));
            offset += 3;
        } else if (c == '#') {
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, offset,
                                                        InlineObject{InlineObject::Image{.media = "image1.png"}}, {}));
            offset += 3;
        } else {
            // Patterns may hold ASCII and two-byte UTF-8 characters; a longer character would be
            // split here.
            const std::size_t length = (static_cast<unsigned char>(c) >= 0x80) ? 2 : 1;
            EXPECT_TRUE(doc::insert_text_in_paragraph(paragraph, offset, pattern.substr(i, length), {}));
            offset += length;
            // The loop's own increment steps over the remaining byte.
            i += length - 1;
        }
    }
    return paragraph;
}

// One comment record to be built. The parent is the id of the comment it answers, and is empty for
// a comment that starts a thread.
struct CommentSpec {
    std::uint32_t id;
    std::string author;
    std::string text;
    std::optional<std::uint32_t> parent = std::nullopt;
};

doc::Document document_of(const std::vector<std::string>& paragraphs, const std::vector<CommentSpec>& comments)
{
    doc::Document document = doc::new_document();
    // Drops whatever a new document starts with, so that only the spelled paragraphs can
    // contribute anchors.
    document.body.clear();
    for (const auto& pattern : paragraphs)
        document.body.push_back(doc::share_block(doc::Block(spelled(pattern))));
    for (const auto& spec : comments) {
        doc::BlockList blocks;
        blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(spec.text, {}))));
        // The comment's text lives in a part of its own; the record keeps only the part's number.
        // Parent ids are stored unchecked, which lets a test build a reply to a comment that
        // doesn't exist.
        const std::uint32_t part = doc::add_part_or_zero(document, doc::PartKind::Comment, std::move(blocks));
        doc::Comment comment;
        comment.author = spec.author;
        comment.part = part;
        comment.parent = spec.parent;
        document.comments.make_mut().insert_or_assign(spec.id, comment);
    }
    return document;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(CommentExport, EntriesFollowTheBodyRangesThenTheIds)
{
    // Ranges open in the order 2, 1, 3, and comment 4 has none, so it follows at the end with an
    // empty anchor. Range 1 crosses a paragraph break, which turns into a space: "one more". The
    // blank author of comment 2 is replaced by "Author".
    const auto document = document_of({"(2two)2 and (1one", "more)1 #(3x)3"},
                                      {{1, "Ann", "first"}, {2, " ", "second"}, {3, "Bo", "third"}, {4, "Cy", "loose"}});
    const auto entries = collect_comment_entries(document);
    ASSERT_EQ(entries.size(), 4U);
    const std::vector<CommentEntry> expected = {
        {"Author", "two", "second", {}},
        {"Ann", "one more", "first", {}},
        {"Bo", "x", "third", {}},
        {"Cy", "", "loose", {}},
    };
    EXPECT_EQ(entries, expected);
}

TEST(CommentExport, RepliesGoUnderTheRootOfTheirThread)
{
    // Comment 3 answers 2, which answers 1, so both end up in one flat list under Ann. Comment 2
    // has a range of its own in the body, but as a reply it still gets no entry.
    const auto document = document_of({"(1a)1 (2b)2"}, {{1, "Ann", "root"},
                                                        {2, "Bo", "reply", 1},
                                                        {3, "Cy", "reply to reply", 2},
                                                        {4, "Di", "orphan", 99}});
    const auto entries = collect_comment_entries(document);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].author, "Ann");
    const std::vector<CommentReply> replies = {{"Bo", "reply"}, {"Cy", "reply to reply"}};
    EXPECT_EQ(entries[0].replies, replies);
    // A parent that does not exist makes the comment an entry of its own.
    EXPECT_EQ(entries[1].author, "Di");
    EXPECT_EQ(entries[1].anchor, "");
}

TEST(CommentExport, AnchorsAreCollapsedAndCut)
{
    // Exactly at the limit. The ellipsis comes on top of the 200 kept characters, so a cut anchor
    // is 201 characters long.
    const std::string exact(200, 'x');
    const std::string long_text(300, 'y');
    struct Case {
        std::string name;
        std::vector<std::string> paragraphs;
        std::string anchor;
    };
    const Case cases[] = {
        {"white space runs become one space", {"(1a \t b", "  c)1"}, "a b c"},
        {"200 characters are shown whole", {"(1" + exact + ")1"}, exact},
        {"longer anchors are cut with an ellipsis", {"(1" + long_text + ")1"}, std::string(200, 'y') + "\u2026"},
        {"objects add nothing", {"(1a#b)1"}, "ab"},
        {"an unclosed range runs to the end", {"(1a", "b"}, "a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = collect_comment_entries(document_of(c.paragraphs, {{1, "Ann", "t"}}));
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries[0].anchor, c.anchor);
    }
}

TEST(CommentExport, AtMostSixtyFourRangesAreOpenAtOnce)
{
    std::string opening;
    std::string closing;
    std::vector<CommentSpec> comments;
    // All 65 ranges open before the word and close after it, so they are open together. The last
    // one finds no room and collects no text, but its comment still gets an entry, with an empty
    // anchor.
    for (std::uint32_t id = 1; id <= 65; ++id) {
        opening += "(" + std::to_string(id);
        closing += ")" + std::to_string(id);
        comments.push_back({id, "A", "t"});
    }
    const auto entries = collect_comment_entries(document_of({opening + "word" + closing}, comments));
    ASSERT_EQ(entries.size(), 65U);
    EXPECT_EQ(entries[63].anchor, "word");
    EXPECT_EQ(entries[64].anchor, "");
}

TEST(CommentExport, EntryAndReplyLimits)
{
    std::vector<CommentSpec> comments;
    // None of these has a range, so the limit is reached through the loose comments alone.
    for (std::uint32_t id = 1; id <= 5001; ++id)
        comments.push_back({id, "A", "t"});
    EXPECT_EQ(collect_comment_entries(document_of({"x"}, comments)).size(), kMaxCommentEntries);

    std::vector<CommentSpec> thread = {{1, "Root", "t"}};
    // Ids 2 to 202 make 201 replies, one too many. The text of each is its id, so "201" at the end
    // shows that the first 200 are kept and the last is dropped.
    for (std::uint32_t id = 2; id <= 202; ++id)
        thread.push_back({id, "R", std::to_string(id), 1});
    const auto entries = collect_comment_entries(document_of({"x"}, thread));
    ASSERT_EQ(entries.size(), 1U);
    ASSERT_EQ(entries[0].replies.size(), kMaxCommentReplies);
    EXPECT_EQ(entries[0].replies.back().text, "201");
}

TEST(CommentExport, EachFormHasItsOwnList)
{
    // Underscore, ampersand and angle brackets show the escaping of each form: plain text leaves
    // them alone, Markdown puts a backslash before them, and HTML uses entities for all but the
    // underscore.
    const auto document = document_of({"(1a_b <b>)1"}, {{1, "a_b", "x & <b>"}, {2, "Bo", "re", 1}});
    struct Case {
        std::string extension;
        std::string page;
        std::string expected;
    };
    // Plain text ends its lines with CRLF, the others with LF. An extension without a list form
    // gives the page back unchanged, and so does "TXT", since case matters at this level.
    const Case cases[] = {
        {"txt", "Body", "Body\r\n\r\nComments\r\n\r\n[1] a_b on \u201ca_b <b>\u201d: x & <b>\r\n    Bo: re\r\n"},
        {"text", "", "\r\n\r\nComments\r\n\r\n[1] a_b on \u201ca_b <b>\u201d: x & <b>\r\n    Bo: re\r\n"},
        {"md", "Body", "Body\n\n## Comments\n\n1. **a\\_b** on \u201ca\\_b \\<b\\>\u201d: x \\& \\<b\\>\n    - **Bo**: re\n"},
        {"html", "<html><body>p</body></html>",
         "<html><body>p<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n<li id=\"comment-1\"><p><strong>a_b</strong>"
         " on <q>a_b &lt;b&gt;</q>: x &amp; &lt;b&gt;</p><ul><li><strong>Bo</strong>: re</li></ul></li>\n</ol>\n"
         "</section>\n</body></html>"},
        {"odt", "Body", "Body"},
        {"TXT", "Body", "Body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(text_of(export_comments(c.extension, document, bytes_of(c.page))), c.expected);
    }
}

TEST(CommentExport, HtmlGoesBeforeTheLastBodyEndOrAtTheEnd)
{
    const auto document = document_of({"x"}, {{1, "A", "t"}});
    // Without an anchor the "on" phrase and its quotation are left out, and without replies there
    // is no inner list.
    const std::string block =
        "<section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n<li id=\"comment-1\"><p><strong>A</strong>: t</p></li>\n"
        "</ol>\n</section>\n";
    struct Case {
        std::string page;
        std::string expected;
    };
    // The last end tag counts, because an earlier one may be part of the page's content. It is
    // matched in lower case only, so an upper-case page gets the list at its end. A page that
    // isn't valid UTF-8 is returned untouched.
    const Case cases[] = {
        {"a</body>b</body>", "a</body>b" + block + "</body>"},
        {"no end tag", "no end tag" + block},
        {"<BODY>x</BODY>", "<BODY>x</BODY>" + block},
        {"bad \xff</body>", "bad \xff</body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(text_of(export_comments("htm", document, bytes_of(c.page))), c.expected);
    }
}

TEST(CommentExport, NoCommentsLeaveTheBytesAlone)
{
    // The body has a range, but no comment record belongs to it. Records decide whether there is a
    // list, so not even the heading is written.
    const auto document = document_of({"(1x)1"}, {});
    EXPECT_EQ(text_of(export_comments("txt", document, bytes_of("x"))), "x");
}

TEST(CommentExport, PlainTextExportAddsTheListOnlyWhenAsked)
{
    const auto document = document_of({"(1hello)1"}, {{1, "Ann", "note"}});
    // std::get throws if the export reports Unsupported, which fails the test at this point.
    const auto plain = std::get<std::vector<std::uint8_t>>(export_document("txt", document, false));
    // Unlike export_comments, this entry point accepts a leading dot and upper case.
    const auto with_comments = std::get<std::vector<std::uint8_t>>(export_document(".TXT", document, true));
    const std::string body = text_of(plain);
    EXPECT_EQ(text_of(with_comments), body + "\r\n\r\nComments\r\n\r\n[1] Ann on \u201chello\u201d: note\r\n");
    // Asking for comments doesn't turn an unknown extension into a supported one.
    EXPECT_TRUE(std::holds_alternative<Unsupported>(export_document("xyz", document, true)));
}

}
}
