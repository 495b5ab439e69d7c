/*
 * Checks the parts of the RTF reader that deal with fields, bookmarks, tracked changes and
 * pictures, and the helpers for code pages and packed dates. Small RTF strings go through the
 * parse fixture, and the tests then look at the inline items of the first paragraph. Helpers that
 * work on a single value are called directly, with values at the edges of what they accept.
 */
#include "formats/rtf/rtf_reader.h"

#include "rtf_reader_fixtures.h"

#include "doc/styles/style_sheet.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_reader_fixtures;

TEST(rtf_reader, hyperlink_instructions)
{
    struct Case {
        std::string_view instruction;
        std::optional<std::string> target;
    };
    // The keyword is accepted in all capitals or all small letters, but not mixed. Percent escapes
    // are decoded, a bookmark switch gives a target starting with #, and blanks around a bare
    // target are dropped. Empty quotes or a switch without a value give no target.
    const Case cases[] = {
        {"HYPERLINK http://a.example/?q=%22x%22", "http://a.example/?q=\"x\""},
        {"HYPERLINK \\l \"sec1\"", "#sec1"},
        {" hyperlink  page.html  ", "page.html"},
        {"Hyperlink page.html", std::nullopt},
        {"PAGEREF x", std::nullopt},
        {"HYPERLINK http://a.example \\o \"tip\"", "tip"},
        {"HYPERLINK \\o", std::nullopt},
        {"HYPERLINK \"\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.instruction));
        EXPECT_EQ(rtf_hyperlink_target(c.instruction), c.target);
    }
    const auto linked = parse("{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}{\\fldrslt{here}}} after}");
    const auto s = spans(first_para(linked));
    // The link ends with the field's group, so the text after it forms a second span without one.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text, "here");
    ASSERT_TRUE(s[0].style.link);
    EXPECT_EQ(std::string(*s[0].style.link), "http://x.example/");
    EXPECT_FALSE(s[1].style.link);
}

TEST(rtf_reader, bookmarks_revisions_and_pictures)
{
    const auto marked = parse("{\\rtf1 a{\\*\\bkmkstart  intro }b{\\*\\bkmkstart }c}");
    const auto& inlines = first_para(marked).inlines;
    // The blanks around the name are trimmed, and a bookmark without a name leaves nothing behind.
    // That makes three items: "a", the bookmark, and "b" and "c" joined in one span.
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_EQ(std::get<flow::FlowInline::Bookmark>(inlines[1].value).name, "intro");

    // Authors are indexes into the revision table, counted from 0, so 1 is Ann. Index 5 lies
    // beyond the table and reads as Unknown.
    const auto revised = parse("{\\rtf1{\\*\\revtbl{Unknown;}{Ann;}}{\\revised\\revauth1\\revdttm1346636359 new}"
                               "{\\deleted\\revauthdel5 old}}");
    const auto s = spans(first_para(revised));
    ASSERT_EQ(s.size(), 2u);
    ASSERT_TRUE(s[0].style.ins);
    EXPECT_EQ(s[0].style.ins->author, "Ann");
    EXPECT_EQ(s[0].style.ins->date, rtf_dttm_to_text(1346636359).value_or(""));
    ASSERT_TRUE(s[1].style.del);
    EXPECT_EQ(s[1].style.del->author, "Unknown");
    EXPECT_EQ(s[1].style.del->date, "");

    struct Picture {
        std::string_view words;
        std::optional<std::pair<float, float>> size;
    };
    // Goal sizes are in twips, twenty to a point: 2880 gives 144 points, and a scale of 50 halves
    // that. A width of 12000 would be 600 points; it is cut to 468, and the height shrinks in
    // proportion from 300 to 234. The metafile yields no item.
    const Picture pictures[] = {
        {"\\pngblip\\picwgoal2880\\pichgoal1440", std::pair{144.0f, 72.0f}},
        {"\\pngblip\\picwgoal2880\\pichgoal1440\\picscalex50", std::pair{72.0f, 72.0f}},
        {"\\jpegblip\\picwgoal12000\\pichgoal6000", std::pair{468.0f, 234.0f}},
        {"\\wmetafile8\\picwgoal2880\\pichgoal1440", std::nullopt},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(std::string(c.words));
        const auto parsed = parse("{\\rtf1{\\pict" + std::string(c.words) + " " + std::string(kPngHex) + "}}");
        const auto& items = first_para(parsed).inlines;
        if (!c.size) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        const auto& image = std::get<flow::FlowImage>(items[0].value);
        // The format follows the data, so it is png even where the words announce a JPEG.
        EXPECT_EQ(image.format, "png");
        EXPECT_FLOAT_EQ(image.width, c.size->first);
        EXPECT_FLOAT_EQ(image.height, c.size->second);
    }
    // Binary picture data joins the picture; outside one it vanishes.
    std::string binary = "{\\rtf1{\\pict\\pngblip\\bin68 ";
    for (std::size_t i = 0; i < kPngHex.size(); i += 2)
        binary.push_back(static_cast<char>(std::stoi(std::string(kPngHex.substr(i, 2)), nullptr, 16)));
    // The four bytes after the second bin word are the two braces, the backslash and the b. They
    // must be skipped as raw data; only the last brace closes the document.
    binary += "}a\\bin4 {}\\b}";
    const auto bin = parse(binary);
    ASSERT_EQ(first_para(bin).inlines.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<flow::FlowImage>(first_para(bin).inlines[0].value));
    EXPECT_EQ(flow::para_text(first_para(bin)), "a");
}

TEST(rtf_reader, code_pages_and_packed_dates)
{
    EXPECT_TRUE(is_supported_codepage(1256));
    EXPECT_TRUE(is_supported_codepage(10000));
    // Page 1252 is not reported as supported yet still decodes below, and the unknown page 4242
    // reads 0xE9 just as 1252 does.
    EXPECT_FALSE(is_supported_codepage(1252));
    EXPECT_FALSE(is_supported_codepage(65001));
    EXPECT_EQ(decode_codepage_byte(1256, 0xC7), U'ا');
    EXPECT_EQ(decode_codepage_byte(1252, 0x80), U'€');
    EXPECT_EQ(decode_codepage_byte(1252, 0x81), U'\uFFFD');
    EXPECT_EQ(decode_codepage_byte(4242, 0xE9), U'é');
    EXPECT_EQ(decode_codepage_byte(437, 0x41), U'A');
    // The expected letter is the Cyrillic А, not the Latin one.
    EXPECT_EQ(decode_codepage_byte(866, 0x80), U'А');

    EXPECT_FALSE(rtf_dttm_from_text("2024-02-30"));
    EXPECT_FALSE(rtf_dttm_from_text("1899-12-31"));
    EXPECT_FALSE(rtf_dttm_from_text("2024-03-05T9:07"));
    const auto leap = rtf_dttm_from_text("2024-02-29T23:59");
    ASSERT_TRUE(leap);
    // The top three bits hold the weekday, counted from Sunday as 0; this day is a Thursday, 4.
    // That sets the highest bit, so the value is negative as the signed number RTF writes.
    EXPECT_EQ(*leap >> 29, 4u);
    EXPECT_LT(static_cast<std::int32_t>(*leap), 0);
    EXPECT_EQ(rtf_dttm_to_text(*leap), "2024-02-29T23:59:00Z");
    EXPECT_EQ(rtf_dttm_to_text(*rtf_dttm_from_text("2024-03-05T09:07")), "2024-03-05T09:07:00Z");
    EXPECT_EQ(rtf_dttm_to_text(*rtf_dttm_from_text("2024-03-05")), "2024-03-05T00:00:00Z");
    // Month 13 with day 1 is no date, and neither is a value of zero.
    EXPECT_FALSE(rtf_dttm_to_text(13u << 16 | 1u << 11));
    EXPECT_FALSE(rtf_dttm_to_text(0));
}

}
}
