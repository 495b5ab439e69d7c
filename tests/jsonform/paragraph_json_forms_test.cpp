// The written form of paragraphs: stored members in order, fresh stamps and shared formats.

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

// Builds paragraphs through the editing calls, writes them with the compact writer and compares
// the exact bytes, then reads texts back to check what the reader adds to them. Written texts are
// compared whole, so a change in member order, in what counts as empty or in number form fails
// here. The constant holds the three UTF-8 bytes of U+FFFC, the character that stands in a
// paragraph's text wherever an object sits.
constexpr std::string_view kObj = "\xEF\xBF\xBC";

TEST(ParagraphJson, WritesTheStoredMembersInOrderAndLeavesOutWhatIsEmpty)
{
    Paragraph full = paragraph_from_text("ab", CharProps{});
    // The object goes between the letters with the same empty format, so the text stays one run.
    // Run lengths count bytes: 1 for a, 3 for the object character and 1 for b give the `len` of 5
    // expected below.
    MUST(insert_object_in_paragraph(full, 1, InlineObject{InlineObject::BookmarkEnd{"m"}}, CharProps{}));
    {
        auto edit = full.edit();
        edit.props().keepNext = true;
        edit.mark().italic = true;
        edit.section() = SectionProps{};
        edit.auto_direction() = true;  // memory only
    }
    // The section's own writer supplies the expected text, so the last case pins where the section
    // stands in the paragraph without repeating the section's defaults.
    json::StringSink section;
    ASSERT_TRUE(write_section_props_compact(SectionProps{}, section).has_value());

    struct Case {
        const char* name;
        Paragraph paragraph;
        std::string json;
    };
    // `text` and `runs` are written even when empty, while the other members appear only once they
    // hold something. A paragraph made from bold text gets a bold mark too, hence the `mark` in
    // the second case.
    const Case cases[] = {
        {"empty", new_paragraph(), R"({"text":"","runs":[]})"},
        {"one run", paragraph_from_text("ab", bold()),
         R"({"text":"ab","runs":[{"len":2,"props":{"bold":true}}],"mark":{"bold":true}})"},
        {"run without properties", paragraph_from_text("ab", CharProps{}), R"({"text":"ab","runs":[{"len":2}]})"},
        {"every member", full,
         std::string(R"({"text":"a)") + std::string(kObj) +
             R"(b","runs":[{"len":5}],"props":{"keepNext":true},"mark":{"italic":true},)" +
             R"("objects":[{"type":"bookmarkEnd","name":"m"}],"section":)" + section.take() + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(c.paragraph), c.json);
    }
}

TEST(ParagraphJson, ReadParagraphHasAFreshStampAndNoAutomaticDirection)
{
    Paragraph original = paragraph_from_text("ab", bold());
    original.edit().auto_direction() = true;
    // This stamp is drawn after the original was built and edited, so a greater stamp on the
    // paragraph read back must have been taken during the read.
    const std::uint64_t before = take_paragraph_stamp();
    const auto read = read_paragraph_json(compact(original));
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_GT(read->stamp(), before);
    EXPECT_FALSE(read->auto_direction().has_value());
}

// Records whose text repeats are read once and shared; equal records are written alike, whether
// they are one shared record or copies, into a string sink (which copies a repeated record's text)
// and into any other sink (which writes it again).
TEST(ParagraphJson, RepeatedFormatsAreSharedAndWrittenAlike)
{
    // Six one-byte runs: bold, 12.0, bold, 12.5, 12.0, bold with italic. The near misses matter:
    // 12.5 differs from 12.0 in one digit at equal length, and the last record starts with the
    // same `{"bold":true` as the first.
    const std::string text =
        R"({"text":"abcdef","runs":[{"len":1,"props":{"bold":true}},{"len":1,"props":{"size":12.0}},)"
        R"({"len":1,"props":{"bold":true}},{"len":1,"props":{"size":12.5}},{"len":1,"props":{"size":12.0}},)"
        R"({"len":1,"props":{"bold":true,"italic":true}}],"mark":{"bold":true}})";
    const auto read = read_paragraph_json(text);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const auto& runs = read->runs();
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_TRUE(runs[2].props.shares_with(runs[0].props));
    EXPECT_TRUE(runs[4].props.shares_with(runs[1].props));
    EXPECT_FALSE(runs[3].props.shares_with(runs[1].props));
    EXPECT_FALSE(runs[5].props.shares_with(runs[0].props));
    EXPECT_EQ(runs[3].props->size, 12.5f);
    EXPECT_EQ(runs[5].props->italic, true);
    // The mark is compared by value; whether it shares its record with the runs is left open.
    EXPECT_EQ(read->mark(), *runs[0].props);

    // A sink of another type than StringSink, so the writer cannot copy text it has already put
    // out and has to write a repeated record again.
    struct PieceSink final : json::Sink {
        std::string text;
        json::Result<void> write(std::string_view bytes) override
        {
            text.append(bytes);
            return {};
        }
    };
    Paragraph copies = paragraph_from_text("ab", bold());
    MUST(insert_text_in_paragraph(copies, 1, "x", CharProps{}));
    MUST(insert_text_in_paragraph(copies, 0, "y", CharProps{}));
    // Both list elements must have the same type for the loop to deduce one, so the cast turns the
    // pointer to the non-const paragraph into a pointer to const.
    for (const Paragraph* p : {&*read, static_cast<const Paragraph*>(&copies)}) {
        PieceSink pieces;
        ASSERT_TRUE(write_paragraph_compact(*p, pieces).has_value());
        EXPECT_EQ(compact(*p), pieces.text);
    }
    EXPECT_EQ(compact(*read), text);
    EXPECT_EQ(compact(copies), R"({"text":"yaxb","runs":[{"len":1},{"len":1,"props":{"bold":true}},{"len":1},)"
                               R"({"len":1,"props":{"bold":true}}],"mark":{"bold":true}})");

    // A repeat read in passing leaves reading where reading it would: the fault after it is
    // reported at the same place as after a text that does not repeat.
    const auto repeated = read_paragraph_json(
        R"({"text":"ab","runs":[{"len":1,"props":{"bold":true}},{"len":1,"props":{"bold":true}},{"len":"1"}]})");
    const auto fresh = read_paragraph_json(
        R"({"text":"ab","runs":[{"len":1,"props":{"caps":true}},{"len":1,"props":{"bold":true}},{"len":"1"}]})");
    ASSERT_FALSE(repeated.has_value());
    ASSERT_FALSE(fresh.has_value());
    // `caps` and `bold` have the same number of letters, so the faulty `"1"` stands at the same
    // offset in both texts. A repeat that skipped one byte too many or too few would move the
    // reported place.
    EXPECT_EQ(repeated.error().message(), fresh.error().message());
}

}
}
