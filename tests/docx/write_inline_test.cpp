#include "docx/collect.h"
#include "docx/read_docx.h"
#include "docx/write_context.h"
#include "docx/write_docx.h"
#include "docx/write_inline.h"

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

using IO = doc::InlineObject;
using Item = std::variant<std::string, IO>;

doc::Paragraph paragraph_of(const std::vector<Item>& items, const doc::CharProps& props = {})
{
    doc::Paragraph para = doc::new_paragraph();
    for (const Item& item : items) {
        const std::uint64_t end = para.text().size();
        if (const auto* text = std::get_if<std::string>(&item))
            (void)doc::insert_text_in_paragraph(para, end, *text, props).value();
        else
            EXPECT_TRUE(doc::insert_object_in_paragraph(para, end, std::get<IO>(item), props));
    }
    return para;
}

doc::Document document_of(const std::vector<Item>& items, const doc::CharProps& props = {})
{
    doc::Document d = doc::new_document();
    d.body.clear();
    d.body.push_back(doc::share_block(paragraph_of(items, props)));
    return d;
}

std::string part_text(const doc::Document& d, std::string_view name)
{
    const DocxParts parts = write_story(d).value();
    for (const auto& part : parts)
        if (part.name == name)
            return std::string(part.bytes.begin(), part.bytes.end());
    return {};
}

std::string body_xml(const doc::Document& d)
{
    const std::string xml = part_text(d, "word/document.xml");
    const auto from = xml.find("<w:body>");
    const auto to = xml.find("<w:sectPr>");
    return xml.substr(from, to - from);
}

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

TEST(WriteInline, ObjectsAreWrittenAtTheirPlace)
{
    struct Case {
        const char* what;
        IO object;
        std::string_view expected;
        std::string_view absent;
    };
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
        const std::string xml = body_xml(document_of({"a", c.object, "b"}));
        EXPECT_TRUE(contains(xml, c.expected)) << xml;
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
    deleted.del = 0;
    d.body[0] = doc::share_block(paragraph_of({IO{IO::Field{"PAGE", "3", false, false, false, {}}}}, deleted));
    const std::string xml = body_xml(d);
    EXPECT_TRUE(contains(xml, "<w:del w:id=\"1\" w:author=\"Ann\"><w:r><w:fldChar w:fldCharType=\"begin\"/>")) << xml;
    EXPECT_TRUE(contains(xml, "<w:delInstrText xml:space=\"preserve\"> PAGE </w:delInstrText>"));
    EXPECT_TRUE(contains(xml, "<w:delText xml:space=\"preserve\">3</w:delText>"));
    EXPECT_TRUE(contains(xml, "<w:fldChar w:fldCharType=\"end\"/></w:r></w:del>"));
}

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
    std::string out;
    write_text_with_breaks(true, "d", out);
    EXPECT_EQ(out, "<w:delText xml:space=\"preserve\">d</w:delText>");
}

TEST(WriteInline, BookmarkIdsFollowFirstUseWhateverTheEnd)
{
    const doc::Document d = doc::new_document();
    WriterContext ctx(d);
    EXPECT_EQ(bookmark_id(ctx, "late"), "0");
    EXPECT_EQ(bookmark_id(ctx, "other"), "1");
    EXPECT_EQ(bookmark_id(ctx, "late"), "0");
}

TEST(WriteInline, TocInstructions)
{
    struct Case {
        std::string_view instr;
        bool toc;
    };
    const Case cases[] = {
        {"TOC \\o \"1-3\"", true}, {" toc", true},   {"\xC2\xA0Toc\t\\h", true}, {"TOCX", false},
        {"PAGE", false},          {"", false},      {" \t ", false},            {"REF toc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instr);
        EXPECT_EQ(is_toc_instruction(c.instr), c.toc);
    }
}

doc::BlockList story(std::string_view text)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::paragraph_from_text(text, {})));
    return blocks;
}

doc::Document with_notes(const std::vector<Item>& items)
{
    doc::Document d = document_of(items);
    auto& parts = d.parts.make_mut();
    parts.insert_or_assign(10, doc::Part{doc::PartKind::Footnote, story("first note"), {}});
    parts.insert_or_assign(11, doc::Part{doc::PartKind::Footnote, story("second note"), {}});
    return d;
}

TEST(WriteInline, FootnotesAreNumberedInOrderOfFirstReference)
{
    const doc::Document d = with_notes({"a", IO{IO::NoteRef{doc::NoteKind::Footnote, 11, ""}}, "b",
                                        IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}},
                                        IO{IO::NoteRef{doc::NoteKind::Footnote, 11, ""}}});
    const std::string body = body_xml(d);
    EXPECT_TRUE(contains(body, "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference "
                               "w:id=\"1\"/></w:r>"))
        << body;
    EXPECT_TRUE(contains(body, "<w:footnoteReference w:id=\"2\"/></w:r><w:r><w:rPr><w:vertAlign "
                               "w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/>"));
    const std::string notes = part_text(d, "word/footnotes.xml");
    const auto second = notes.find("<w:footnote w:id=\"1\">");
    const auto first = notes.find("<w:footnote w:id=\"2\">");
    ASSERT_NE(second, std::string::npos) << notes;
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
    EXPECT_TRUE(contains(notes.substr(second), "<w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\">second note"));
    EXPECT_TRUE(contains(notes, "<w:footnote w:type=\"separator\" w:id=\"-1\">"));
}

TEST(WriteInline, ContinuationNoticeMovesNoteIdsOn)
{
    doc::Document d = with_notes({IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}});
    d.footnoteSeparators.continuationNotice = story("continued");
    EXPECT_TRUE(contains(body_xml(d), "<w:footnoteReference w:id=\"2\"/>"));
    const std::string notes = part_text(d, "word/footnotes.xml");
    EXPECT_TRUE(contains(notes, "<w:footnote w:type=\"continuationNotice\" w:id=\"1\">"));
    EXPECT_TRUE(contains(notes, "<w:footnote w:id=\"2\"><w:p>"));
}

TEST(WriteInline, NoteReferenceMarks)
{
    struct Case {
        const char* what;
        IO::NoteRef ref;
        doc::CharProps props;
        std::string_view expected;
    };
    doc::CharProps styled;
    styled.style = "FootnoteReference";
    // A vector rather than an array: GCC's optimiser reads the array's strings as uninitialised.
    const std::vector<Case> cases = {
        {"custom mark", {doc::NoteKind::Footnote, 10, "*"}, {},
         "<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t xml:space=\"preserve\">*</w:t></w:r>"},
        {"own character style", {doc::NoteKind::Footnote, 10, ""}, styled,
         "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>"},
        {"endnote", {doc::NoteKind::Endnote, 10, ""}, {}, "<w:endnoteReference w:id=\"1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d = with_notes({});
        d.body[0] = doc::share_block(paragraph_of({"a", IO{c.ref}}, c.props));
        const std::string xml = body_xml(d);
        EXPECT_TRUE(contains(xml, c.expected)) << xml;
    }
}

TEST(WriteInline, NoteReferenceInsideItsOwnNoteWritesTheMarkThere)
{
    doc::Document d = with_notes({IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}});
    doc::BlockList note;
    note.push_back(doc::share_block(paragraph_of({"see ", IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}, " and ",
                                                  IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}})));
    d.parts.make_mut().insert_or_assign(10, doc::Part{doc::PartKind::Footnote, std::move(note), {}});
    const std::string notes = part_text(d, "word/footnotes.xml");
    EXPECT_TRUE(contains(notes, "<w:footnote w:id=\"1\"><w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r>"
                                "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t "
                                "xml:space=\"preserve\"> and </w:t></w:r></w:p>"))
        << notes;
}

TEST(WriteInline, RepliesWithoutMarkersShareTheirThreadsRange)
{
    // 4 opens the thread; 5 answers it and 6 answers 5, neither with markers; 7 answers 4 with
    // markers of its own, which stay where they are.
    doc::Document d = document_of({IO{IO::CommentStart{4}}, "a", IO{IO::CommentEnd{4}}, "b", IO{IO::CommentStart{7}},
                                   "c", IO{IO::CommentEnd{7}}});
    auto& comments = d.comments.make_mut();
    comments.insert_or_assign(4, doc::Comment{});
    comments.insert_or_assign(5, doc::Comment{.parent = 4});
    comments.insert_or_assign(6, doc::Comment{.parent = 5});
    comments.insert_or_assign(7, doc::Comment{.parent = 4});
    const std::string xml = body_xml(d);
    const auto reference = [](int id) {
        return "<w:commentRangeEnd w:id=\"" + std::to_string(id) +
               "\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"" +
               std::to_string(id) + "\"/></w:r>";
    };
    EXPECT_TRUE(contains(xml, "<w:commentRangeStart w:id=\"4\"/><w:commentRangeStart w:id=\"5\"/>"
                              "<w:commentRangeStart w:id=\"6\"/>"))
        << xml;
    EXPECT_TRUE(contains(xml, reference(4) + reference(5) + reference(6))) << xml;
    EXPECT_TRUE(contains(xml, "<w:commentRangeStart w:id=\"7\"/><w:r>")) << xml;
    EXPECT_EQ(xml.find("<w:commentReference w:id=\"7\"/>"), xml.rfind("<w:commentReference w:id=\"7\"/>"));
}

TEST(WriteInline, CommentRangesNeedTheirComment)
{
    doc::Document d = document_of({IO{IO::CommentStart{4}}, "a", IO{IO::CommentEnd{4}}, IO{IO::CommentEnd{9}}});
    d.comments.make_mut().insert_or_assign(4, doc::Comment{});
    const std::string xml = body_xml(d);
    EXPECT_TRUE(contains(xml, "<w:commentRangeStart w:id=\"4\"/>"));
    EXPECT_TRUE(contains(xml, "<w:commentRangeEnd w:id=\"4\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/>"
                              "</w:rPr><w:commentReference w:id=\"4\"/></w:r>"));
    EXPECT_FALSE(contains(xml, "w:id=\"9\""));

    doc::Style style;
    style.id = "Kommentarzeichen";
    style.name = "Annotation Reference";
    style.kind = doc::StyleKind::Character;
    d.styles.make_mut().styles.push_back(style);
    EXPECT_EQ(comment_reference_style(d), "Kommentarzeichen");
}

TEST(WriteInline, FieldsBookmarksAndNotesReadBack)
{
    const IO entry{IO::Field{"XE \"here\"", "", false, false, false, {}}};
    doc::Document d = with_notes({"See ", IO{IO::BookmarkStart{"mark"}}, "here", IO{IO::BookmarkEnd{"mark"}}, entry,
                                  IO{IO::Field{"PAGE", "12", false, false, false, {}}},
                                  IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}});
    const doc::Document back = read_docx(write_docx(d).value()).value();
    const doc::Paragraph& para = *back.body[0]->paragraph();
    std::vector<doc::InlineObjectKind> kinds;
    for (const IO& object : para.objects())
        kinds.push_back(object.kind());
    EXPECT_EQ(kinds, (std::vector<doc::InlineObjectKind>{
                         doc::InlineObjectKind::BookmarkStart, doc::InlineObjectKind::BookmarkEnd,
                         doc::InlineObjectKind::Field, doc::InlineObjectKind::Field, doc::InlineObjectKind::NoteRef}));
    EXPECT_EQ(para.objects()[2], entry);
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef{}, doc::PlainTextMode::Visible),
              doc::story_plain_text(d, doc::StoryRef{}, doc::PlainTextMode::Visible));
    const auto* ref = std::get_if<IO::NoteRef>(&para.objects()[4].value);
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(back.parts->contains(ref->id));
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef::part(ref->id), doc::PlainTextMode::Visible), "first note");
}

}  // namespace
}

namespace calvera::docx {
namespace {

constexpr std::string_view kTocStart =
    "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj>"
    "</w:sdtPr><w:sdtContent>";

doc::SharedBlock styled(doc::Paragraph para, std::string_view style)
{
    para.edit().props().style = style;
    return doc::share_block(std::move(para));
}

doc::SharedBlock toc_field_paragraph()
{
    return doc::share_block(paragraph_of({IO{IO::Field{"TOC \\h \\z", "", false, true, false, {}}}}));
}

std::size_t count_of(const std::string& haystack, std::string_view needle)
{
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

TEST(WriteTableOfContents, SpreadsTheFieldOverTheEntriesInsideItsWrapper)
{
    doc::Document d = doc::new_document();
    d.body = {toc_field_paragraph(), styled(paragraph_of({"Intro\t1"}), "TOC1"),
              styled(paragraph_of({"Detail\t2"}), "TOC2"), doc::share_block(paragraph_of({"Body"}))};
    const std::string xml = body_xml(d);
    const std::string begin =
        "<w:r><w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
        "TOC \\h \\z </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    const std::string expected =
        "<w:body>" + std::string(kTocStart) + "<w:p></w:p><w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + begin +
        "<w:r><w:t xml:space=\"preserve\">Intro</w:t><w:tab/><w:t xml:space=\"preserve\">1</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Detail</w:t><w:tab/>"
        "<w:t xml:space=\"preserve\">2</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "</w:sdtContent></w:sdt><w:p><w:r><w:t xml:space=\"preserve\">Body</w:t></w:r></w:p>";
    EXPECT_EQ(xml, expected);

    // Read back, the field opens in the first entry and closes in the last, around the entries' text.
    const doc::Document back = read_docx(write_docx(d).value()).value();
    ASSERT_EQ(back.body.size(), 4u);
    EXPECT_EQ(doc::visible_text(*back.body[1]->paragraph()), "Intro\t1");
    EXPECT_EQ(doc::visible_text(*back.body[2]->paragraph()), "Detail\t2");
    const auto& first = back.body[1]->paragraph()->objects();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<IO::FieldStart>(first[0].value));
    EXPECT_EQ(std::get<IO::FieldStart>(first[0].value).instr, "TOC \\h \\z");
    const auto& last = back.body[2]->paragraph()->objects();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<IO::FieldEnd>(last[0].value));
}

TEST(WriteTableOfContents, NoWrapperWithoutEntriesOrInsideABlockControl)
{
    doc::ContentControl outer;
    outer.tag = "outer";
    outer.block = true;
    struct Case {
        const char* what;
        doc::BlockList blocks;
        std::size_t wrappers;
        std::size_t controls;
    };
    doc::Table table;
    table.rows.emplace_back().cells.emplace_back().blocks.push_back(doc::share_block(paragraph_of({"cell"})));
    const Case cases[] = {
        {"followed by the contents heading", {toc_field_paragraph(), styled(paragraph_of({"Contents"}), "TOCHeading")}, 0, 0},
        {"followed by a table", {toc_field_paragraph(), doc::share_block(table)}, 0, 0},
        {"an entry style that is too short", {toc_field_paragraph(), styled(paragraph_of({"x"}), "TO")}, 0, 0},
        {"already in a block control",
         {doc::share_block(paragraph_of({IO{IO::ControlStart{outer}}, IO{IO::Field{"TOC", "", false, false, false, {}}}})),
          styled(paragraph_of({"Intro", IO{IO::ControlEnd{}}}), "TOC1")},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d = doc::new_document();
        d.body = c.blocks;
        const std::string xml = body_xml(d);
        EXPECT_EQ(count_of(xml, "w:docPartGallery"), c.wrappers) << xml;
        EXPECT_EQ(count_of(xml, "<w:sdt>"), c.controls) << xml;
        // Without the wrapper the field stays whole where it stands.
        EXPECT_EQ(count_of(xml, "w:fldCharType=\"begin\""), 1u) << xml;
        EXPECT_EQ(count_of(xml, "w:fldCharType=\"end\""), 1u) << xml;
    }
}

}  // namespace
}
