/*
 * Checks how a field instruction turns into the text laid out on the page. The first word gives
 * the field's name and a "\*" switch may give a number format; layout_field_text then either
 * computes a value from the FieldContext or keeps the stored result. STYLEREF takes another path,
 * searching the document's paragraphs outward from the field's own position, and styleref_hash
 * digests what that search finds. The tables run against two shared builders, page_context and
 * headed_document, whose numbers and block order the expected values depend on.
 */
#include "layout/para/field_results.h"

#include "doc/construct.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "layout/para/sip_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::layout {
namespace {

TEST(SipHasher13, MatchesTheReferenceWithZeroKeys)
{
    // Digests of SipHash-1-3 with both keys zero, from an independent implementation.
    struct Case {
        std::string_view bytes;
        std::uint64_t digest;
    };
    // The inputs differ in length on purpose: SipHash consumes 8-byte words, so "abc" ends inside
    // the first word, while the 11 bytes of "abcdefghijk" fill one word and leave a tail of 3. The
    // byte 0xff is negative where char is signed, so a hasher that sign-extended it would miss the
    // third digest.
    const Case cases[] = {
        {"abc", 0xc03bc3a0042630f2ULL},
        {"abcdefghijk", 0x14215fc65e2c3bd4ULL},
        {"PAGE\xff", 0x8f6fcbc47d27021fULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        SipHasher13 whole;
        whole.write(c.bytes);
        EXPECT_EQ(whole.finish(), c.digest);
        // Fed in pieces, the digest is the same.
        SipHasher13 pieces;
        // Writing one byte at a time makes the hasher carry a partly filled word from call to
        // call; the digest may depend on the bytes alone, not on how the calls divide them.
        for (char byte : c.bytes)
            pieces.write(&byte, 1);
        EXPECT_EQ(pieces.finish(), c.digest);
    }
}

TEST(FieldInstructionName, TakesTheFirstWordUpperCased)
{
    struct Case {
        std::string_view instruction;
        std::string_view name;
    };
    // Leading equals signs are dropped before the word is read, so "==a+b" gives "A+B". In "= 2+3"
    // a space follows the sign, which ends the word at once and leaves the name empty.
    const Case cases[] = {
        {"page", "PAGE"},
        {"  PAGE \\* roman", "PAGE"},
        {"\xE3\x80\x80numpages\xC2\xA0x", "NUMPAGES"},  // ideographic and no-break spaces separate
        {"=SUM(A1) \\# 0", "SUM(A1)"},
        {"==a+b", "A+B"},
        {"= 2+3", ""},
        {"   ", ""},
        {"", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},  // only ASCII letters change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(field_instruction_name(c.instruction), c.name);
    }
}

TEST(FieldNumberFormat, ReadsTheFirstSwitchThatNamesAFormat)
{
    using F = doc::NumFormat;
    struct Case {
        std::string_view instruction;
        // Empty when no switch names a known format; layout_field_text then falls back to the
        // format held in the context.
        std::optional<F> format;
    };
    // Letter case is part of the meaning for some words: "roman" is lower case, "Roman" and
    // "ROMAN" are upper case, and "rOMAN" is no format. "Arabic" and "arabic" are read but
    // "ARABIC" is not, while the ChineseNum words match in each casing tried here.
    const Case cases[] = {
        {"PAGE \\* Arabic", F::Decimal},
        {"PAGE \\* arabic", F::Decimal},
        {"PAGE \\* ARABIC", std::nullopt},
        {"PAGE \\* ROMAN", F::UpperRoman},
        {"PAGE \\* Roman", F::UpperRoman},
        {"PAGE \\* roman", F::LowerRoman},
        {"PAGE \\* rOMAN", std::nullopt},
        {"PAGE \\* ALPHABETIC", F::UpperLetter},
        {"PAGE \\* alphabetic", F::LowerLetter},
        {"PAGE \\* CardText", F::CardinalText},
        {"PAGE \\* OrdText", F::OrdinalText},
        {"PAGE \\* ordinal", F::Ordinal},
        {"PAGE \\* chinesenum2", F::ChineseLegalSimplified},
        {"PAGE \\* CHINESENUM2", F::ChineseLegalSimplified},
        {"PAGE \\* ChineseNum1", F::ChineseCountingThousand},
        {"PAGE \\* chineseNUM3", F::IdeographDigital},
        {"PAGE \\* MERGEFORMAT \\* roman", F::LowerRoman},  // an unknown word is skipped
        {"PAGE \\* MERGEFORMAT", std::nullopt},
        {"PAGE \\*", std::nullopt},           // a switch as the last word
        {"PAGE \\*roman", std::nullopt},      // joined to its word: not a switch
        {"PAGE \\* \\* roman", std::nullopt},  // the second "\*" is consumed as the format word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(field_number_format(c.instruction), c.format);
    }
}

// The numbers all differ, so a field that read the wrong member would show it. The roman page
// format also makes a fallback visible: page 5 comes out as "v" unless a switch overrides it.
FieldContext page_context()
{
    FieldContext context;
    context.total_pages = 12;
    context.section_pages = 4;
    context.section_number = 3;
    context.page_format = doc::NumFormat::LowerRoman;
    context.title = "The Title";
    context.author = "A. Writer";
    context.file_name = "report.docx";
    // The bookmark has its own format, upper roman, distinct from the lower roman of the page that
    // refers to it.
    context.bookmark_pages.emplace("intro", BookmarkPage{7, doc::NumFormat::UpperRoman});
    return context;
}

TEST(LayoutFieldText, ComputesPageFieldsAndCopiesTheRest)
{
    const FieldContext context = page_context();
    struct Case {
        std::string_view instruction;
        std::string_view stored;
        // The flag beside the text is true when layout supplied the text and false when the stored
        // result was kept.
        FieldText expected;
    };
    // Title, author and file name are used only to fill an empty stored result, so "Old" survives
    // for TITLE. Page fields are computed whatever is stored: PAGE with "1" stored still shows
    // page 5. Names must match whole, which is why "PAGES" and "SECTION2" keep their "x".
    const Case cases[] = {
        {"PAGE", "1", {"v", true}},
        {"page", "1", {"v", true}},
        {"PAGE \\* Arabic", "1", {"5", true}},
        {"PAGE \\* ARABIC", "1", {"v", true}},
        {"PAGE \\* MERGEFORMAT \\* roman", "1", {"v", true}},
        {"PAGE \\* Roman", "1", {"V", true}},
        {"NUMPAGES \\* CardText", "", {"Twelve", true}},
        {"NUMPAGES", "", {"12", true}},
        {"SECTIONPAGES", "", {"4", true}},
        {"SECTION", "", {"3", true}},  // decimal whatever the page format
        {"PAGES", "x", {"x", false}},
        {"SECTION2", "x", {"x", false}},
        {"PAGE\\* roman", "x", {"x", false}},  // the name holds the switch
        {"TITLE", "", {"The Title", true}},
        {"TITLE", "Old", {"Old", false}},
        {"AUTHOR", "", {"A. Writer", true}},
        {"FILENAME", "", {"report.docx", true}},
        {"DATE \\@ \"d MMMM\"", "5 May", {"5 May", false}},
        {"=2+3", "5", {"5", false}},
        {"", "", {"", false}},
        // STYLEREF without a paragraph position keeps its stored result.
        {"STYLEREF 1", "Chapter", {"Chapter", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        // The last argument is the page being laid out, 5, shown as "v" by the context's format,
        // "V" with "\* Roman" and "5" with "\* Arabic".
        EXPECT_EQ(layout_field_text(c.instruction, c.stored, context, 5), c.expected);
    }
}

TEST(LayoutFieldText, PageRefLooksUpTheBookmark)
{
    const FieldContext context = page_context();
    struct Case {
        std::string_view instruction;
        FieldText expected;
    };
    // Page 7 prints as "VII" in the bookmark's own format unless a "\*" switch names another. The
    // position switch "\p" in either case, an unknown bookmark and a missing or empty name all
    // keep the stored result.
    const Case cases[] = {
        {"PAGEREF intro", {"VII", true}},
        {"pageref \"intro\"\\h", {"VII", true}},  // quoted and joined to a switch: the bare name
        {"PAGEREF intro \\* Arabic", {"7", true}},
        {"PAGEREF intro \\p", {"stored", false}},
        {"PAGEREF intro \\P\\h", {"stored", false}},
        {"PAGEREF intro \\pxy", {"VII", true}},  // "\pxy" is no position switch
        {"PAGEREF other", {"stored", false}},
        {"PAGEREF", {"stored", false}},
        {"PAGEREF \"\"", {"stored", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(layout_field_text(c.instruction, "stored", context, 5), c.expected);
    }
    // With no bookmarks in the context, the lookup fails and the stored text stays.
    FieldContext empty;
    EXPECT_EQ(layout_field_text("PAGEREF intro", "stored", empty, 1), (FieldText{"stored", false}));
}

doc::Paragraph styled(std::string_view text, std::string_view style)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    // Only the style name is set; STYLEREF finds paragraphs by it, so the spelling must match what
    // the instructions resolve to.
    paragraph.edit().props().style = doc::OptStr(style);
    return paragraph;
}

doc::InlineObject field_object(std::string_view instruction)
{
    doc::InlineObject::Field field;
    field.instr = std::string(instruction);
    return doc::InlineObject{field};
}

// Block order matters to the tests below, which address paragraphs by index: Heading1 stands at 1
// and 3, Heading2 at 4, and Normal at 0 and 2.
doc::Document headed_document()
{
    doc::Document document = doc::new_document();
    doc::BlockList body;
    body.push_back(doc::share_block(styled("Body before", "Normal")));
    body.push_back(doc::share_block(styled("First chapter", "Heading1")));
    body.push_back(doc::share_block(styled("Text", "Normal")));
    body.push_back(doc::share_block(styled("Second chapter", "Heading1")));
    body.push_back(doc::share_block(styled("Section title", "Heading2")));
    document.body = std::move(body);
    return document;
}

TEST(StyleRefText, FindsTheNearestParagraphBeforeThenAfter)
{
    const doc::Document document = headed_document();
    struct Case {
        std::string_view instruction;
        std::uint32_t block;
        std::string_view text;
    };
    // From block 4 the nearest Heading1 going back is block 3, not block 1, so the search must run
    // backwards from the field instead of down from the top. "1", "Heading1" and the quoted
    // "Heading 1" all lead to the same style.
    const Case cases[] = {
        {"STYLEREF 1", 2, "First chapter"},
        {"STYLEREF \"Heading 1\" \\s", 4, "Second chapter"},
        {"STYLEREF Heading1", 3, "Second chapter"},  // its own paragraph counts
        {"STYLEREF 1", 0, "First chapter"},          // nothing before: the search goes forward
        {"STYLEREF 2", 1, "Section title"},
        {"STYLEREF Title", 2, kStyleRefNoMatch},  // a style no paragraph uses
        {"STYLEREF NoSuchStyle", 2, kStyleRefNoMatch},
        {"STYLEREF", 2, kStyleRefNoMatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(style_ref_text(document, c.instruction, doc::body_pos(c.block, 0)), c.text);
    }

    FieldContext context;
    // The context holds the document's address, so the document must outlive it.
    context.document = &document;
    context.paragraph_position = doc::body_pos(2, 0);
    // A failed search still counts as a computed result: the no-match text replaces "old" and the
    // flag is true.
    EXPECT_EQ(layout_field_text("STYLEREF Title", "old", context, 1), (FieldText{std::string(kStyleRefNoMatch), true}));
    EXPECT_EQ(layout_field_text("STYLEREF 1", "old", context, 1), (FieldText{"First chapter", true}));
}

TEST(StyleRefHash, ChangesWithTheResultsAndIsZeroOnlyWhenNotApplicable)
{
    const doc::Document document = headed_document();
    doc::Paragraph paragraph = doc::new_paragraph();
    ASSERT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, field_object("STYLEREF 1"), doc::CharProps{}));

    FieldContext context;
    context.document = &document;
    // A document without a paragraph position is not enough to resolve STYLEREF, and 0 reports
    // that.
    EXPECT_EQ(styleref_hash(context, paragraph), 0u);

    context.paragraph_position = doc::body_pos(2, 0);
    const auto first = styleref_hash(context, paragraph);
    EXPECT_NE(first, 0u);
    SipHasher13 expected;
    // The digest covers the resolved text, not the instruction. With a single field in the
    // paragraph, it equals the hash of that one text written with write_text.
    expected.write_text("First chapter");
    EXPECT_EQ(first, expected.finish());

    context.paragraph_position = doc::body_pos(4, 0);
    // The paragraph is unchanged; only its position moved, so its field now resolves to "Second
    // chapter" and the digest must follow.
    EXPECT_NE(styleref_hash(context, paragraph), first);

    // A paragraph without STYLEREF fields still gets a digest other than 0.
    EXPECT_NE(styleref_hash(context, doc::new_paragraph()), 0u);
}

}
}
