// Whole documents: new documents from empty records, optional members, every form and the golden text.

#include "document_support.h"

#include "jsonform/document_json.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"
#include "json/value.h"
#include "json/writer.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;
using document_support::compact;

// Lists the keys of the outermost object in the order the parsed tree holds them. Each key is
// followed by a blank, the last one too, so expected strings must end in a blank.
std::string top_keys(const std::string& compact_text)
{
    auto tree = json::parse(compact_text);
    EXPECT_TRUE(tree.has_value());
    std::string keys;
    for (const auto& member : tree->as_object()->members())
        keys += member.key + " ";
    return keys;
}

// Makes one block for each text, a paragraph with default character properties.
BlockList paragraphs(std::initializer_list<std::string_view> texts)
{
    BlockList blocks;
    for (std::string_view text : texts)
        blocks.push_back(share_block(Block(paragraph_from_text(text, CharProps{}))));
    return blocks;
}

// A document with a little of everything the document record holds itself.
Document small_document()
{
    // Several tests and the golden file depend on this exact content, so a change here means a new
    // golden file. The part numbers 2 and 10 are chosen with care: as numbers 2 comes first, as
    // strings "10" would, which lets a test tell the two orders apart. The section's primary
    // header refers to part 2.
    Document d = new_document();
    d.body = paragraphs({"Hello", "مرحبا"});
    d.parts.make_mut()[2] = Part{PartKind::Header, paragraphs({"Header"}), TextBody{}};
    d.parts.make_mut()[10] = Part{PartKind::Footnote, paragraphs({"Note"}), TextBody{}};
    d.lastSection.headers.primary = 2;
    d.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 78});
    d.footnoteSeparators.continuationNotice = paragraphs({"continued"});
    d.core.make_mut().title = "Small";
    // The built-in styles would make up most of the text; a sheet of one style keeps it readable.
    StyleSheet styles;
    // The style is taken from the built-in sheet before that sheet is replaced on the next line.
    styles.styles.push_back(d.styles->styles.front());
    d.styles = styles;
    return d;
}

TEST(DocumentJson, EmptyRecordsReadAsANewDocument)
{
    for (const char* text : {"{}", "[]", " {\n} ", R"({"Body":[{"kind":"para"}]})"}) {
        SCOPED_TRACE(text);
        auto read = read_document_json(text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_TRUE(documents_equal(*read, new_document()));
        // A missing body is not left empty: it gets the single block that a new document has.
        EXPECT_EQ(read->body.size(), 1u);
    }
}

TEST(DocumentJson, AFileThatNamesNoBodyIsRefused)
{
    // The file reader is stricter than read_document_json, which accepts the same {} and [].
    // Unknown keys are not faults in themselves, so JSON of some other kind is turned away only
    // for its lack of a body.
    for (const char* text : {"{}", "[]", R"({"name":"package","version":"1.0"})", R"({"settings":{}})"}) {
        SCOPED_TRACE(text);
        auto read = read_document_file_json(text);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message(), "missing field `body`");
    }
    // A body of its own, even one empty paragraph or none, is a document.
    for (const char* text : {R"({"body":[]})", "[[]]"}) {
        // In the array form the body is the first element, so [[]] names an empty body while []
        // names none.
        SCOPED_TRACE(text);
        auto read = read_document_file_json(text);
        EXPECT_TRUE(read.has_value()) << read.error().message();
    }
    auto small = read_document_file_json(write_document_pretty(small_document()));
    ASSERT_TRUE(small.has_value()) << small.error().message();
    EXPECT_TRUE(documents_equal(*small, small_document()));
    // The record's own faults come through as they are.
    EXPECT_EQ(read_document_file_json("{} x").error().message(), "trailing characters at line 1 column 4");
}

TEST(DocumentJson, WritesTheOptionalMembersOnlyWhenSet)
{
    // The footnote and endnote separators, the media and the passthrough parts are absent from
    // this list because a new document has none.
    EXPECT_EQ(top_keys(compact(new_document())),
              "body comments core customProps lastSection numbering parts revisions settings sources styles ");

    Document d = new_document();
    d.footnoteSeparators.continuationNotice = paragraphs({"continued"});
    d.passthrough.make_mut()["word/people.xml"] = base::make_bytes({0, 1, 255});
    const std::string text = compact(d);
    // Once one separator is set the whole record is written, with null for the two that are not.
    EXPECT_NE(text.find(R"("footnoteSeparators":{"separator":null,"continuationSeparator":null,"continuationNotice":[)"),
              std::string::npos);
    EXPECT_EQ(text.find("endnoteSeparators"), std::string::npos);
    EXPECT_EQ(text.find("\"media\""), std::string::npos);
    EXPECT_NE(text.find(R"("passthrough":{"word/people.xml":[0,1,255]})"), std::string::npos);

    const std::string ordered = compact(small_document());
    // Parts are written in the order of their numbers; sorted as strings, "10" would come before
    // "2".
    EXPECT_LT(ordered.find(R"("2":{"kind":"header")"), ordered.find(R"("10":{"kind":"footnote")")) << ordered;
    EXPECT_NE(ordered.find(R"("media":{"media/image1.png":[137,80,78]})"), std::string::npos);
}

TEST(DocumentJson, RoundTripsThroughEveryForm)
{
    const Document original = small_document();
    for (const std::string& text : {write_document_pretty(original), compact(original)}) {
        auto read = read_document_json(text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_TRUE(documents_equal(*read, original));
        // Comparing the texts as well does not rely on documents_equal, so a difference that it
        // overlooks but the writer shows is still caught.
        EXPECT_EQ(compact(*read), compact(original));
    }
    // Media compare by their bytes, not by the buffer that holds them.
    Document other = original;
    other.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 78});
    EXPECT_TRUE(documents_equal(other, original));
    // One changed byte, 78 to 79, shows that the contents really are compared.
    other.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 79});
    EXPECT_FALSE(documents_equal(other, original));
}

TEST(DocumentJson, MatchesTheGoldenPrettyText)
{
    // Binary mode keeps line endings as they are in the file, so the comparison below is byte for
    // byte.
    std::ifstream in(std::string(CALVERA_SOURCE_DIR) + "/tests/data/jsonform/small_document.json", std::ios::binary);
    ASSERT_TRUE(in) << "golden file missing";
    std::stringstream golden;
    golden << in.rdbuf();
    const std::string written = write_document_pretty(small_document());
    EXPECT_EQ(written, golden.str());
    // The golden file must therefore end without a line break too; an editor that adds one makes
    // the comparison above fail.
    EXPECT_NE(written.back(), '\n');
    // Bytes go one to a line at two blanks a level: the media object is at 2, the array's closing
    // bracket at 4 and its numbers at 6.
    EXPECT_NE(written.find("[\n      137,\n      80,\n      78\n    ]"), std::string::npos);
}

}
}
