/*
 * Runs the header, footer, page-number, signature and text-from-file commands through the executor
 * and checks what they leave in the document. Commands that fill or open a header or footer answer
 * with the number of its part; the helpers turn that answer into an id and read the part's
 * paragraphs, styles and fields from the session. Sections hold only ids of parts, so the tests
 * check the reference and the part separately: one can go while the other stays. The caret is
 * shared state between commands, which is why many tests set it before the next call.
 */
#include "engine/cmd/insert/header_footer.h"

#include "engine/cmd/routines.h"

#include "command_cases.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/value.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace calvera::engine {
namespace {

json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// A refused command is recorded as a failure but does not stop the test: the caller gets a null
// value, which story_of turns into 0.
json::Value run(Session& session, std::string_view id, std::string_view params = "{}")
{
    auto result = execute(session, id, params_of(params));
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// Gives 0 when the answer has no "story" or it is not an unsigned number, so callers compare with
// 0 before using the id.
std::uint32_t story_of(const json::Value& result)
{
    const json::Value* story = result.get("story");
    return story && story->as_u64() ? static_cast<std::uint32_t>(*story->as_u64()) : 0;
}

// The id must be in the document's parts, as the lookup is not checked; tests that expect a part
// to be gone ask `contains` instead.
const doc::Part& part_of(const Session& session, std::uint32_t id) { return session.document.parts->find(id)->second; }

// Gives one string per block, with "" for a block that is not a paragraph, so the length of the
// list is also the number of blocks.
std::vector<std::string> part_texts(const Session& session, std::uint32_t id)
{
    std::vector<std::string> out;
    for (const auto& block : part_of(session, id).blocks)
        out.push_back(block->paragraph() ? block->paragraph()->text() : "");
    return out;
}

// The block must be a paragraph; a block index past the end throws. The reference points into the
// session's document, so fetch it again after a command that rewrites the part.
const doc::Paragraph& part_paragraph(const Session& session, std::uint32_t id, std::size_t at = 0)
{
    return *part_of(session, id).blocks.at(at)->paragraph();
}

// The index counts the paragraph's inline objects, not its characters. An index past the end and
// an object of another kind both give null.
const doc::InlineObject::Field* field_at(const doc::Paragraph& paragraph, std::size_t index)
{
    if (index >= paragraph.objects().size())
        return nullptr;
    return std::get_if<doc::InlineObject::Field>(&paragraph.objects()[index].value);
}

// Three sections: each of the first two paragraphs ends one.
doc::Document three_sections()
{
    doc::Document document = doc::document_from_plain_text("one\ntwo\nthree");
    // Three lines need only two section breaks: the third paragraph belongs to the document's
    // lastSection.
    for (std::size_t i = 0; i < 2; ++i)
        doc::make_block_mut(document.body[i]).paragraph()->edit().section() = doc::SectionProps{};
    return document;
}

TEST(HeadersAndFooters, FillingTheCaretSectionsHeaderAndFooter)
{
    auto session = session_new(doc::document_from_plain_text("body"));
    const std::uint32_t id = story_of(run(session, "insert.header"));
    ASSERT_NE(id, 0U);
    EXPECT_EQ(part_of(session, id).kind, doc::PartKind::Header);
    EXPECT_EQ(session.document.lastSection.headers.primary, id);
    EXPECT_EQ(part_texts(session, id), std::vector<std::string>{""});
    EXPECT_EQ(part_paragraph(session, id).props().style, "Header");
    // The command also moves the caret to the start of the part it made, ready for typing.
    EXPECT_EQ(session.selection.focus, (doc::Pos{doc::StoryRef::part(id), {0}, 0}));
    EXPECT_EQ(story_of(run(session, "insert.header")), id) << "a second call finds the same header";

    struct Case {
        std::string_view params;
        std::vector<std::string> texts;
    };
    // The cases share one session and run in order, each replacing the text before it. The last
    // one relies on this: its "[Type here]" is what the unknown preset just before it left. A
    // newline at the end of the text opens one more paragraph, so "ends\n" gives "ends" and "".
    const Case cases[] = {
        {R"({"text": "first\nsecond"})", {"first", "second"}},
        {R"({"text": ""})", {""}},
        {R"({"text": "ends\n"})", {"ends", ""}},
        {R"({"preset": "blankThree"})", {"[Type here]\t[Type here]\t[Type here]"}},
        {R"({"preset": "title"})", {"[Document title]"}},
        {R"({"preset": "nothing we know"})", {"[Type here]"}},
        {R"({"text": 7})", {"[Type here]"}},  // neither a text nor a preset: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(story_of(run(session, "insert.header", c.params)), id);
        EXPECT_EQ(part_texts(session, id), c.texts);
        for (const auto& block : part_of(session, id).blocks)
            EXPECT_EQ(block->paragraph()->props().style, "Header");
    }

    const std::uint32_t footer = story_of(run(session, "insert.footer", R"({"preset": "pageNumber"})"));
    EXPECT_EQ(session.document.lastSection.footers.primary, footer);
    const doc::Paragraph& numbered = part_paragraph(session, footer);
    EXPECT_EQ(numbered.props().align, doc::ParaAlign::Center);
    ASSERT_NE(field_at(numbered, 0), nullptr);
    EXPECT_EQ(field_at(numbered, 0)->instr, "PAGE");
    EXPECT_EQ(field_at(numbered, 0)->result, "1");
    // A field takes up a single object replacement character in the paragraph's text; its shown
    // result "1" is kept in the field, not in the text.
    EXPECT_EQ(numbered.text(), doc::kObjectReplacementUtf8);
}

TEST(HeadersAndFooters, AHeaderMadeForEditingAndLeftEmptyGoesAgain)
{
    auto session = session_new(doc::document_from_plain_text("body"));
    const std::size_t steps = session.undo_stack.size();
    const std::uint32_t id = story_of(run(session, "insert.editHeader"));
    ASSERT_NE(id, 0U);
    EXPECT_EQ(session.undo_stack.size(), steps + 1) << "making the header is a step of its own";
    // The session remembers each part made for editing; empty_created_header_footers picks out
    // those that still hold nothing. Both lists name the part here because nothing has been typed.
    EXPECT_EQ(session.created_header_footers, std::vector<std::uint32_t>{id});
    EXPECT_EQ(empty_created_header_footers(session), std::vector<std::uint32_t>{id});

    // Saving now writes no header, though the open document keeps it.
    FileAccessScope unrestricted(nullptr);
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("calvera_hf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "saved.docx").string();
    run(session, "file.saveAs", R"({"path": ")" + path + R"("})");
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto saved = docx::read_docx(bytes);
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->lastSection.headers.primary);
    EXPECT_TRUE(session.document.parts->contains(id));
    std::filesystem::remove_all(folder);

    // Closing does what the save did only in the file: it drops the empty part and the section's
    // reference to it, and takes the caret back to the body.
    run(session, "insert.closeHeader");
    EXPECT_FALSE(session.document.parts->contains(id));
    EXPECT_FALSE(session.document.lastSection.headers.primary);
    EXPECT_EQ(session.selection.focus, doc::body_pos(0, 0));

    // Typed into, the header stays.
    const std::uint32_t kept = story_of(run(session, "insert.createFooter"));
    // No caret is set here: insert.createFooter has left it in the new footer, so the text goes
    // there.
    run(session, "text.insert", R"({"text": "footnote of the page"})");
    run(session, "insert.closeHeader");
    ASSERT_TRUE(session.document.parts->contains(kept));
    EXPECT_EQ(part_texts(session, kept), std::vector<std::string>{"footnote of the page"});
    EXPECT_EQ(session.document.lastSection.footers.primary, kept);
}

TEST(HeadersAndFooters, PagesNameTheirHeader)
{
    auto session = session_new(doc::document_from_plain_text("one page"));
    // Pages count from 0, so in a document of one page the number 1 is already past the end.
    testing::expect_refused(session, "insert.editFooter", params_of(R"({"page": 2})"), "bad parameters: no page 2");
    testing::expect_refused(session, "insert.createHeader", params_of(R"({"page": 1})"), "bad parameters: no page 1");
    EXPECT_EQ(session.caret.page_hint, 1U) << "the create command notes the page before it looks";

    const std::uint32_t id = story_of(run(session, "insert.createHeader", R"({"page": 0})"));
    EXPECT_EQ(session.document.lastSection.headers.primary, id);
    // A fraction is cut off, not rounded: 0.7 names page 0, while rounding would give page 1 and a
    // refusal.
    EXPECT_EQ(story_of(run(session, "insert.editHeader", R"({"page": 0.7})")), id);
    EXPECT_EQ(story_of(run(session, "insert.createHeader", R"({"page": -3})")), id) << "a negative page is no page";
}

TEST(HeadersAndFooters, PageNumbers)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    const std::uint32_t footer = story_of(run(session, "insert.pageNumber"));
    EXPECT_EQ(session.document.lastSection.footers.primary, footer);
    EXPECT_EQ(session.created_header_footers, std::vector<std::uint32_t>{}) << "not a part made for editing";
    const doc::Paragraph& plain = part_paragraph(session, footer);
    EXPECT_EQ(plain.props().align, doc::ParaAlign::Center);
    EXPECT_EQ(plain.props().style, "Footer");
    ASSERT_TRUE(plain.props().tabs);
    EXPECT_EQ(*plain.props().tabs, (std::vector<doc::TabStop>{{0, doc::TabAlign::Clear, doc::TabLeader::None}}));

    // The second call replaces the number already in the footer, alignment included, and does not
    // add a paragraph below it.
    run(session, "insert.pageNumber", R"({"format": "x of y", "align": "right"})");
    ASSERT_EQ(part_of(session, footer).blocks.size(), 1U) << "the footer holds one paragraph, not two";
    const doc::Paragraph& page_of = part_paragraph(session, footer);
    const std::string field = std::string(doc::kObjectReplacementUtf8);
    EXPECT_EQ(page_of.text(), "Page " + field + " of " + field);
    EXPECT_EQ(page_of.props().align, doc::ParaAlign::Right);
    ASSERT_NE(field_at(page_of, 1), nullptr);
    EXPECT_EQ(field_at(page_of, 0)->instr, "PAGE");
    EXPECT_EQ(field_at(page_of, 1)->instr, "NUMPAGES");
    // "Page " fills offsets 0 to 4, so offset 5 is the first field, and offset 0 is the plain
    // letter P.
    EXPECT_EQ(run_props_holding(page_of, 5).bold, true);
    EXPECT_FALSE(run_props_holding(page_of, 0).bold) << "only the fields are bold";

    run(session, "insert.pageNumber", R"({"format": "1/2"})");
    EXPECT_EQ(part_paragraph(session, footer).objects().size(), 1U) << "no \"of\": the page field alone";

    session.selection = selection_caret(doc::body_pos(0, 2));
    // With "current" the number goes into the text at the caret, not into a footer: offset 2 of
    // "text" puts the fields between "te" and "xt".
    run(session, "insert.pageNumber", R"({"position": "current", "format": "x of y"})");
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "te" + field + "xt");

    // A right-to-left section mirrors the alignment and gives the paragraph its direction.
    auto arabic = session_new(doc::document_from_plain_text("نص"));
    arabic.document.lastSection.rtl = true;
    const std::uint32_t header = story_of(run(arabic, "insert.pageNumber", R"({"position": "top", "align": "right"})"));
    EXPECT_EQ(arabic.document.lastSection.headers.primary, header);
    EXPECT_EQ(part_paragraph(arabic, header).props().align, doc::ParaAlign::Left);
    EXPECT_EQ(part_paragraph(arabic, header).props().bidi, true);
}

TEST(HeadersAndFooters, RemovingAndLinking)
{
    auto session = session_new(three_sections());
    const std::uint32_t header = story_of(run(session, "insert.header", R"({"text": "h"})"));
    const std::uint32_t footer = story_of(run(session, "insert.footer", R"({"text": "f"})"));
    // Points all three sections at the same two parts, whichever section the commands filled, so
    // that the checks below can tell how far each removal reaches.
    for (std::size_t i = 0; i < 2; ++i) {
        auto edit = doc::make_block_mut(session.document.body[i]).paragraph()->edit();
        edit.section()->headers.primary = header;
        edit.section()->footers.primary = footer;
    }
    session.document.lastSection.footers.primary = footer;
    session.document.lastSection.headers.primary = header;

    run(session, "insert.removeFooter");
    EXPECT_FALSE(session.document.lastSection.footers.primary);
    EXPECT_EQ(testing::body_paragraph(session, 0).section()->footers.primary, footer) << "earlier sections keep theirs";
    // The two removals differ in reach. Removing the footer cleared it from the last section while
    // the first kept its own; removing the header clears it from all three.
    run(session, "insert.removeHeader");
    EXPECT_FALSE(session.document.lastSection.headers.primary);
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(testing::body_paragraph(session, i).section()->headers.primary);
    EXPECT_TRUE(session.document.parts->contains(header)) << "the parts themselves stay";

    // The caret chooses the section: paragraph 1 ends the second one. Linking clears that
    // section's own reference, and a section without one shows the previous section's footer, so
    // the first section must keep its id.
    session.selection = selection_caret(doc::body_pos(1, 0));
    EXPECT_EQ(run(session, "layout.linkToPrevious", R"({"footer": true})"), params_of(R"({"linked": true})"));
    EXPECT_FALSE(testing::body_paragraph(session, 1).section()->footers.primary);
    EXPECT_EQ(testing::body_paragraph(session, 0).section()->footers.primary, footer);
    // Without "footer" the command works on the header. The second section has had none since
    // removeHeader, and the answer is still linked.
    EXPECT_EQ(run(session, "layout.linkToPrevious"), params_of(R"({"linked": true})"));
}

TEST(HeadersAndFooters, MovingBetweenThePartsAndTheirDistances)
{
    auto session = session_new(doc::document_from_plain_text("body"));
    testing::expect_refused(session, "hf.next", json::Value::object(), "not available: edit a header or footer first");
    const std::uint32_t header = story_of(run(session, "insert.header", R"({"text": "h"})"));
    const std::uint32_t footer = story_of(run(session, "insert.footer", R"({"text": "f"})"));
    // Starts the walk in the header explicitly, so that it does not depend on where the last
    // insert left the caret. With two parts, next goes from header to footer and back to the
    // header, and previous from the header wraps to the footer.
    session.selection = selection_caret(doc::story_start_pos(session.document, doc::StoryRef::part(header)));
    run(session, "hf.next");
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(footer));
    run(session, "hf.next");
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(header)) << "the walk wraps around";
    run(session, "hf.previous");
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(footer));

    // Unlike hf.next, setting the distances works with the caret in the body.
    session.selection = selection_caret(doc::body_pos(0, 0));
    // Both numbers are read without a check, so each answer must carry "header" and "footer", even
    // when only one was given.
    const auto distances = [](const json::Value& answer) {
        return std::pair{*answer.get("header")->as_f64(), *answer.get("footer")->as_f64()};
    };
    // Distances are held between 0 and 300: -5 becomes 0 and 1000 becomes 300.
    EXPECT_EQ(distances(run(session, "hf.position", R"({"header": -5, "footer": 1000})")), std::pair(0.0, 300.0));
    EXPECT_EQ(session.document.lastSection.header, 0.0F);
    EXPECT_EQ(session.document.lastSection.footer, 300.0F);
    // A value that is not a number, and one that is left out, keep what was set before; the answer
    // reports the distances now in force.
    EXPECT_EQ(distances(run(session, "hf.position", R"({"header": "far"})")), std::pair(0.0, 300.0));
}

TEST(HeadersAndFooters, SignatureLinesAndTextFromAFile)
{
    struct Case {
        std::string_view params;
        std::vector<std::string> paragraphs;
    };
    const std::string rule = "X ______________________________";
    // An empty signer counts as none given: the third case goes from the rule straight to
    // "Director", with no blank paragraph between them.
    const Case cases[] = {
        {"{}", {rule}},
        {R"({"signer": "Salma Haddad"})", {rule, "Salma Haddad"}},
        {R"({"signer": "", "title": "Director"})", {rule, "Director"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto session = session_new(doc::document_from_plain_text(""));
        run(session, "insert.signatureLine", c.params);
        EXPECT_EQ(testing::body_paragraphs(session), c.paragraphs);
        // The first line joins the caret's paragraph, as inserted blocks do; the others are new.
        for (std::uint32_t i = 1; i < c.paragraphs.size(); ++i)
            EXPECT_EQ(testing::body_para_props(session, i).style, "NoSpacing");
    }

    auto session = session_new(doc::document_from_plain_text("start end"));
    FileAccessScope unrestricted(nullptr);
    // A missing path and one that is not a string are refused in the same words, by both commands.
    testing::expect_refused(session, "insert.textFromFile", params_of("{}"), "bad parameters: `path` (string) is required");
    testing::expect_refused(session, "insert.object", params_of(R"({"path": 3})"),
                            "bad parameters: `path` (string) is required");
    // No access policy is in force here, so this failure comes from the file itself, and its
    // message must name the path.
    const auto missing = execute(session, "insert.textFromFile", params_of(R"({"path": "/nonexistent/x.docx"})"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message().find("/nonexistent/x.docx"), std::string::npos) << missing.error().message();

    const auto file = std::filesystem::temp_directory_path() / ("calvera_from_file_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "first line\nsecond line\n";
    // Offset 6 is just after "start ", so the file's first line joins the text before the caret
    // and gives "start first line".
    session.selection = selection_caret(doc::body_pos(0, 6));
    run(session, "insert.object", R"({"path": ")" + file.string() + R"("})");
    const auto texts = testing::body_paragraphs(session);
    ASSERT_GE(texts.size(), 2U);
    EXPECT_EQ(texts.front(), "start first line");
    // Searched for instead of looked up by index, because the test does not settle which paragraph
    // follows or where "end" lands.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "second line"), texts.end());
    std::filesystem::remove(file);
}

}
}
