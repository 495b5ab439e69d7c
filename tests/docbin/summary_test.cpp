/*
 * Builds OLE property set streams byte by byte and checks what the readers take from them. string8
 * and code_page make values without their type word; property_set adds the types, lays the values
 * out behind an id and offset table and puts the stream header in front. The first two tests hand
 * the result straight to read_summary_info, and the last sends it through read_doc inside a built
 * document.
 */
#include "doc_builder.h"

#include "docbin/read_doc.h"
#include "docbin/summary.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::put16;
using test::put32;

struct Prop {
    std::uint32_t id;
    std::uint32_t type;
    ByteVec value;  // after the type
};

// The length counts the closing zero but not the padding: "abc" gives 4, the three letters and one
// zero, 8 bytes in all.
ByteVec string8(std::string_view text)
{
    ByteVec v;
    put32(v, static_cast<std::uint32_t>(text.size() + 1));
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
    while (v.size() % 4)
        v.push_back(0);
    return v;
}

// With summary_fmtid false only the 16-byte format id changes, so a refusal can come from nothing
// else.
ByteVec property_set(const std::vector<Prop>& props, bool summary_fmtid = true)
{
    ByteVec out;
    put16(out, 0xFFFE);
    put16(out, 0);
    put32(out, 0x00020006);
    out.resize(24, 0);
    put32(out, 1);
    const std::uint8_t summary[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                      0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    const std::uint8_t document[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                       0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
    out.insert(out.end(), summary_fmtid ? summary : document, (summary_fmtid ? summary : document) + 16);
    // Where the set starts: 28 bytes of header, 16 of format id and these 4 make 48.
    put32(out, 48);
    ByteVec set;
    // Size and count take 8 bytes and each table entry 8 more. Offsets count from the start of the
    // set, so with two properties the first value is at 24.
    const std::size_t head = 8 + 8 * props.size();
    ByteVec values;
    std::vector<std::uint32_t> offsets;
    for (const auto& p : props) {
        // Taken before the type is written, because an offset leads to the type word and not to
        // the value behind it.
        offsets.push_back(static_cast<std::uint32_t>(head + values.size()));
        put32(values, p.type);
        values.insert(values.end(), p.value.begin(), p.value.end());
        while (values.size() % 4)
            values.push_back(0);
    }
    put32(set, static_cast<std::uint32_t>(head + values.size()));
    put32(set, static_cast<std::uint32_t>(props.size()));
    for (std::size_t i = 0; i < props.size(); ++i) {
        put32(set, props[i].id);
        put32(set, offsets[i]);
    }
    set.insert(set.end(), values.begin(), values.end());
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

ByteVec code_page(std::uint16_t cp)
{
    ByteVec v;
    put16(v, cp);
    put16(v, 0);
    return v;
}

TEST(SummaryInfo, ReadsTheTextProperties)
{
    struct Case {
        std::uint16_t cp;
        ByteVec title;
        std::string expected_title;
        std::string revision;
        std::uint32_t expected_revision;
    };
    // The revision is text in the stream: "+7" reads as 7, while "x" and an empty string give 0.
    const Case cases[] = {
        {1252, string8("abc"), "abc", "12", 12},
        {1252, string8("caf\xE9 \x81"), "caf\u00E9 \u0081", "x", 0},
        {1251, string8("\xCF\xF0\xE8"), "\u041F\u0440\u0438", "", 0},
        {65001, string8("\xD8\xB3"), "\u0633", "+7", 7},
        {936, string8("\xD6\xD0"), "\u4E2D", "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected_title);
        const ByteVec stream = property_set({{1, 2, code_page(c.cp)},
                                             {2, 30, c.title},
                                             {4, 30, string8("Writer")},
                                             {9, 30, string8(c.revision)}});
        const auto core = read_summary_info(stream);
        ASSERT_TRUE(core.has_value());
        EXPECT_EQ(core->title, c.expected_title);
        EXPECT_EQ(core->creator, "Writer");
        EXPECT_EQ(core->revision, c.expected_revision);
    }
}

TEST(SummaryInfo, UnusableStreamsGiveNothing)
{
    const std::vector<Prop> props = {{1, 2, code_page(1252)}, {2, 30, string8("abc")}};
    EXPECT_FALSE(read_summary_info(property_set(props, false)).has_value());
    EXPECT_FALSE(read_summary_info(property_set({{2, 30, string8("abc")}})).has_value());
    // A good set with zeros after it, so only its size of 3 MiB can make the reader refuse it.
    ByteVec big = property_set(props);
    big.resize(3 << 20, 0);
    EXPECT_FALSE(read_summary_info(big).has_value());
}

TEST(SummaryInfo, ReplacesTheCorePropertiesOfTheDocument)
{
    test::DocBuilder b;
    b.text = test::u16("x\r");
    // Counts the closing paragraph mark as well as the letter.
    b.ccp_text = 2;
    b.summary_stream = property_set({{1, 2, code_page(1252)}, {2, 30, string8("Report")}, {8, 30, string8("Ed")}});
    auto read = read_doc(b.build(), std::nullopt);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->core->title, "Report");
    EXPECT_EQ(read->core->lastModifiedBy, "Ed");
}

}
}
