// Paragraphs through every route: the round trip of runs and objects, repairs and malformed input.

#include "paragraph_support.h"

#include "jsonform/paragraph_json.h"

#include "base/try.h"
#include "doc/change_stamp.h"
#include "doc/model_fields.h"
#include "json/value.h"
#include "json/writer.h"
#include "jsonform/props_json.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;
using paragraph_support::bold;
using paragraph_support::compact;

// Runs of three formats around objects of several kinds: data-carrying ones, a marker without
// members, a picture with a placement and a group that nests an object of its own, so that a kind
// the reader cannot build, or a member it drops, fails the round trip.
Paragraph mixed_paragraph()
{
    CharProps arabic;
    arabic.font = "Amiri";
    arabic.rtl = true;
    arabic.lang = "ar-SA";
    Paragraph p = paragraph_from_text("Total: ", CharProps{});
    // Positions are byte offsets, so text().size() appends correctly even after the multi-byte
    // Arabic word.
    MUST(insert_text_in_paragraph(p, p.text().size(), "مجموع", arabic));
    MUST(insert_object_in_paragraph(p, p.text().size(), InlineObject{InlineObject::Field{"PAGE", "12", true}},
                                    bold()));
    // Inserted after the field but standing before it in the text, so insertion order and text
    // order of the objects differ.
    MUST(insert_object_in_paragraph(p, 0, InlineObject{InlineObject::BookmarkStart{"start"}}, CharProps{}));
    MUST(insert_object_in_paragraph(p, p.text().size(), InlineObject{InlineObject::FieldEnd{}}, bold()));

    InlineObject::Image picture;
    picture.media = "media/image1.png";
    picture.w = 72;
    picture.h = 36.5f;
    picture.alt = "logo";
    picture.placement.wrap = WrapKind::Square;
    picture.placement.x = 10;
    // 0.1f has no exact binary form, so the crop also exercises the writing and reading of a
    // rounded decimal.
    picture.crop = {0.1f, 0, 0, 0.25f};
    // The bookmark's object character fills bytes 0 to 2, so offset 3 is the first boundary behind
    // it. The Arabic format then separates the bookmark from the plain text that follows.
    MUST(insert_object_in_paragraph(p, 3, InlineObject{picture}, arabic));

    InlineObject::Group group;
    group.w = 100;
    group.h = 50;
    group.ch_w = 200;
    group.ch_h = 100;
    group.children.push_back(GroupChild{5, 6, InlineObject{InlineObject::Opaque{"docx", "<w:sym/>", "x"}}});
    MUST(insert_object_in_paragraph(p, p.text().size(), InlineObject{group}, CharProps{}));

    MUST(insert_text_in_paragraph(p, p.text().size(), " end", bold()));
    auto edit = p.edit();
    edit.props().align = ParaAlign::Center;
    edit.props().spaceAfter = 6;
    edit.mark().italic = true;
    return p;
}

TEST(ParagraphJson, RoundTripsRunsAndObjectsThroughEveryRoute)
{
    const Paragraph original = mixed_paragraph();
    // Checks the fixture before the routes: bookmark start, picture, field, field end and group
    // make five. The opaque object inside the group belongs to the group and is not counted.
    ASSERT_EQ(original.objects().size(), 5u);
    ASSERT_GE(original.runs().size(), 5u);

    // The reads run while the table is built, but each result is kept, so a failed route is
    // reported under its own name in the loop.
    struct Route {
        const char* name;
        json::Result<Paragraph> read;
    };
    const Route routes[] = {
        {"pretty text", read_paragraph_json(write_paragraph_pretty(original))},
        {"compact text", read_paragraph_json(compact(original))},
        {"value tree", read_paragraph_value(paragraph_to_json(original))},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ASSERT_TRUE(route.read.has_value()) << route.read.error().text();
        // A paragraph read back takes a fresh stamp, so its content is what gets compared. The
        // compact texts are compared as well, which shows that the result is also written like the
        // original.
        EXPECT_TRUE(paragraph_content_eq(*route.read, original));
        EXPECT_EQ(compact(*route.read), compact(original));
    }
}

// Runs read from outside are not trusted to cover the text: the first edit rebuilds them.
TEST(ParagraphJson, EditsRepairRunsThatDoNotCoverTheText)
{
    // The lengths 2, 0 and 9 add up to 11 for a text of 6 bytes, and one run is empty. The reader
    // accepts this as it stands.
    auto read = read_paragraph_json(R"({"text":"abcdef","runs":[{"len":2,"props":{"bold":true}},{"len":0},{"len":9}]})");
    ASSERT_TRUE(read.has_value()) << read.error().text();
    // Offset 6 is the end of the text but lies inside the third run as declared. After the
    // insertion the text has 7 bytes, so the run lengths must add up to 7, with no empty run left.
    MUST(insert_text_in_paragraph(*read, 6, "g", CharProps{}));
    std::uint64_t covered = 0;
    for (const doc::Run& run : read->runs()) {
        EXPECT_GT(run.len, 0u);
        covered += run.len;
    }
    EXPECT_EQ(covered, read->text().size());
}

TEST(ParagraphJson, RefusesMalformedParagraphs)
{
    struct Case {
        const char* name;
        const char* json;
    };
    // Both `text` and `runs` are required, which the writer satisfies by putting them out even
    // when they are empty. A length in quotes is not converted to a number.
    const Case cases[] = {
        {"runs missing", R"({"text":"ab"})"},
        {"text missing", R"({"runs":[]})"},
        {"object of unknown kind", R"({"text":"a","runs":[{"len":1}],"objects":[{"type":"sticker"}]})"},
        {"object without its required member", R"({"text":"a","runs":[{"len":1}],"objects":[{"type":"field"}]})"},
        {"run length not a number", R"({"text":"a","runs":[{"len":"1"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_paragraph_json(c.json);
        ASSERT_FALSE(read.has_value());
        // Only the presence of an explanation is required here, not its wording.
        EXPECT_FALSE(read.error().text().empty());
    }
}

}
}
