/*
 * Checks the XML written for inline objects, deleted runs, ruby text and text with breaks,
 * together with the helpers for bookmark ids and contents instructions. Most tests put one object
 * into a fixture document, write the body and search it for an exact fragment. Others call a
 * helper directly and compare its whole result. Tables of cases hold the inputs beside the
 * expected markup, so a new rule of the writer usually needs only another row.
 */
#include "write_inline_fixtures.h"

#include "docx/collect.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_inline.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_inline_fixtures;

// Objects that stand outside a run, such as bookmarks or equations, must close the run of "a" and
// open a new one for "b". Kept markup goes out unchanged only when it is whole and belongs to
// docx; otherwise its fallback text is written, as "pic" is for the cut-off drawing. A control
// start without its end writes no control, and the text around it is unaffected.
TEST(WriteInline, ObjectsAreWrittenAtTheirPlace)
{
    struct Case {
        const char* what;
        IO object;
        std::string_view expected;
        // Text that must not appear; left empty when the case has nothing to rule out.
        std::string_view absent;
    };
    // Instructions are trimmed and then set between single spaces, so "  PAGE " comes out as "
    // PAGE ". The mark fields XE, TC and TA show nothing, so with an empty result they leave out
    // the separator; the lower-case "tc" counts too. The whole first word decides, which is why
    // XEROX keeps its separator, and a mark field with a result keeps both. For display equations,
    // left justification is written out, while centring as a group needs no properties element.
    const Case cases[] = {
        {"bookmark start", IO{IO::BookmarkStart{"here"}}, "a</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"here\"/><w:r>", ""},
        {"bookmark end", IO{IO::BookmarkEnd{"here"}}, "<w:bookmarkEnd w:id=\"0\"/>", ""},
        {"permission", IO{IO::PermStart{7, "everyone", ""}}, "<w:permStart w:id=\"7\" w:edGrp=\"everyone\"/>", "w:ed="},
        {"permission of one editor", IO{IO::PermStart{7, "", "kim"}}, "<w:permStart w:id=\"7\" w:ed=\"kim\"/>", "w:edGrp"},
        {"permission end", IO{IO::PermEnd{7}}, "<w:permEnd w:id=\"7\"/>", ""},
        {"field", IO{IO::Field{"  PAGE ", "4", false, false, false, {}}},
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">4"
         "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         ""},
        {"field without result", IO{IO::Field{"PAGE", "", false, false, false, {}}},
         "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>", ""},
        {"index entry", IO{IO::Field{"XE \"hand\"", "", false, false, false, {}}},
         "<w:instrText xml:space=\"preserve\"> XE &quot;hand&quot; </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>",
         "separate"},
        {"contents entry", IO{IO::Field{" tc \"Aside\" \\l 2", "", false, false, false, {}}},
         "> tc &quot;Aside&quot; \\l 2 </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>", "separate"},
        {"authority mark", IO{IO::Field{"TA \\l \"Roe\"", "", false, false, false, {}}},
         "> TA \\l &quot;Roe&quot; </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>", "separate"},
        {"a mark field that has a result keeps it", IO{IO::Field{"XE x", "shown", false, false, false, {}}},
         "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">shown</w:t>", ""},
        {"a name that only begins like a mark", IO{IO::Field{"XEROX", "", false, false, false, {}}},
         "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>", ""},
        {"form field", IO{IO::Field{"FORMTEXT", "x", false, false, false, "<w:ffData><w:name w:val=\"A\"/></w:ffData>"}},
         "<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"A\"/></w:ffData></w:fldChar>", ""},
        {"field start", IO{IO::FieldStart{"REF x", true, true}},
         "<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\" w:dirty=\"true\"/></w:r><w:r><w:instrText "
         "xml:space=\"preserve\"> REF x </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>",
         "w:fldCharType=\"end\""},
        {"field end", IO{IO::FieldEnd{}}, "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>", ""},
        {"kept markup", IO{IO::Opaque{"docx", "<w:r><w:drawing><wp:inline/></w:drawing></w:r>", "pic"}},
         "a</w:t></w:r><w:r><w:drawing><wp:inline/></w:drawing></w:r><w:r>", "pic"},
        {"broken kept markup", IO{IO::Opaque{"docx", "<w:r><w:drawing", "pic"}},
         "<w:r><w:t xml:space=\"preserve\">pic</w:t></w:r>", "w:drawing"},
        {"markup of another format", IO{IO::Opaque{"odt", "<text:span/>", "odf"}},
         "<w:r><w:t xml:space=\"preserve\">odf</w:t></w:r>", "text:span"},
        {"kept equation", IO{IO::Equation{"x", false, doc::Math{{}, "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>", {}, false}}},
         "</w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><w:r>", "m:oMathPara"},
        {"linear display equation", IO{IO::Equation{"a+b", true, {}}},
         "<m:oMathPara><m:oMath><m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr>"
         "<m:t xml:space=\"preserve\">a+b</m:t></m:r></m:oMath></m:oMathPara>",
         ""},
        {"kept display equation with its justification",
         IO{IO::Equation{"x", true, doc::Math{{}, "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>", doc::MathJc::Left, false}}},
         "</w:r><m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath><m:r><m:t>x</m:t></m:r>"
         "</m:oMath></m:oMathPara><w:r>",
         ""},
        {"kept display equation centred as a group",
         IO{IO::Equation{"x", true, doc::Math{{}, "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>", doc::MathJc::CenterGroup, false}}},
         "<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></m:oMathPara>", "m:oMathParaPr"},
        {"content-control start alone", IO{IO::ControlStart{}}, "a</w:t></w:r><w:r><w:t xml:space=\"preserve\">b", "w:sdt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The letters on both sides show where the surrounding runs end and begin again.
        const std::string xml = body_xml(document_of({"a", c.object, "b"}));
        EXPECT_TRUE(contains(xml, c.expected)) << xml;
        // An empty string is found in every text, so checking it would fail each case that leaves
        // the field empty.
        if (!c.absent.empty()) {
            EXPECT_FALSE(contains(xml, c.absent)) << xml;
        }
    }
}

TEST(WriteInline, DeletedRunsWriteDeletedInstructionsAndResults)
{
    doc::Document d = document_of({});
    d.revisions.make_mut().push_back(doc::Revision{doc::RevisionKind::Delete, "Ann", "", {}});
    doc::CharProps deleted;
    // Position of the revision in the list filled above. The written w:id is 1, so it is not a
    // copy of this index.
    deleted.del = 0;
    d.body[0] = doc::share_block(paragraph_of({IO{IO::Field{"PAGE", "3", false, false, false, {}}}}, deleted));
    const std::string xml = body_xml(d);
    // A single w:del has to enclose the field from its begin mark to its end mark. Inside it the
    // instruction and the result change to their deleted element names, while the field marks keep
    // theirs.
    EXPECT_TRUE(contains(xml, "<w:del w:id=\"1\" w:author=\"Ann\"><w:r><w:fldChar w:fldCharType=\"begin\"/>")) << xml;
    EXPECT_TRUE(contains(xml, "<w:delInstrText xml:space=\"preserve\"> PAGE </w:delInstrText>"));
    EXPECT_TRUE(contains(xml, "<w:delText xml:space=\"preserve\">3</w:delText>"));
    EXPECT_TRUE(contains(xml, "<w:fldChar w:fldCharType=\"end\"/></w:r></w:del>"));
}

// Sizes are given in points and written in half-points, so 6 over a base of 12 becomes 12 and 24.
// A size that is not a number is written as 10, a base size of 0 as 21, and an empty language as
// ja-JP. A ruby size of 0 is raised to 2, one full point.
TEST(WriteInline, RubySizesAndLanguage)
{
    struct Case {
        float size;
        float base_size;
        std::string lang;
        std::string_view expected;
    };
    const Case cases[] = {
        {std::nanf(""), 0, "", "<w:hps w:val=\"10\"/><w:hpsRaise w:val=\"0\"/><w:hpsBaseText w:val=\"21\"/><w:lid w:val=\"ja-JP\"/>"},
        {6, 12, "zh-CN", "<w:hps w:val=\"12\"/><w:hpsRaise w:val=\"0\"/><w:hpsBaseText w:val=\"24\"/><w:lid w:val=\"zh-CN\"/>"},
        {0, -3, "", "<w:hps w:val=\"2\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        IO::Ruby ruby;
        // A character of several bytes, which must reach the base text unchanged.
        ruby.base = "\xE6\xBC\xA2";
        ruby.ruby = "kan";
        ruby.size = c.size;
        ruby.base_size = c.base_size;
        ruby.lang = c.lang;
        const std::string xml = body_xml(document_of({IO{ruby}}));
        EXPECT_TRUE(contains(xml, c.expected)) << xml;
        EXPECT_TRUE(contains(xml, "<w:rubyBase><w:r><w:t xml:space=\"preserve\">\xE6\xBC\xA2</w:t></w:r></w:rubyBase>"));
    }
}

TEST(WriteInline, TextWithBreaks)
{
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // A carriage return and a line feed each give a break of their own, so "\r\n" yields two. The
    // control character before x and the three-byte character after it are dropped, and x and y
    // still end up in one text element. Empty text writes nothing, not even an empty element.
    const Case cases[] = {
        {"a\tb\r\nc",
         "<w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t><w:br/><w:br/>"
         "<w:t xml:space=\"preserve\">c</w:t>"},
        {"\x01x\xEF\xBF\xBCy", "<w:t xml:space=\"preserve\">xy</w:t>"},
        {"\n", "<w:br/>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        write_text_with_breaks(false, c.text, out);
        EXPECT_EQ(out, c.expected);
    }
    // The flag switches the element to w:delText, the form that text inside a deleted run needs.
    std::string out;
    write_text_with_breaks(true, "d", out);
    EXPECT_EQ(out, "<w:delText xml:space=\"preserve\">d</w:delText>");
}

TEST(WriteInline, BookmarkIdsFollowFirstUseWhateverTheEnd)
{
    const doc::Document d = doc::new_document();
    // The ids given out are remembered in this context, so the three calls below must share it.
    WriterContext ctx(d);
    EXPECT_EQ(bookmark_id(ctx, "late"), "0");
    EXPECT_EQ(bookmark_id(ctx, "other"), "1");
    // Asking again for a known name returns its first id and uses up no new one; the start and end
    // of a bookmark are paired by that shared id.
    EXPECT_EQ(bookmark_id(ctx, "late"), "0");
}

TEST(WriteInline, TocInstructions)
{
    struct Case {
        std::string_view instr;
        bool toc;
    };
    // Only the first word counts, in any letter case and after leading blanks, including the
    // two-byte one in the third case. The word must end right after the three letters, so "TOCX"
    // fails while a following tab is accepted. "REF toc" fails because the match is not its first
    // word, and empty or blank input has no word at all.
    const Case cases[] = {
        {"TOC \\o \"1-3\"", true}, {" toc", true},   {"\xC2\xA0Toc\t\\h", true}, {"TOCX", false},
        {"PAGE", false},          {"", false},      {" \t ", false},            {"REF toc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instr);
        EXPECT_EQ(is_toc_instruction(c.instr), c.toc);
    }
}

}  // namespace
}
