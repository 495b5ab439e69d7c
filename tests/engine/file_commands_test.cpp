/*
 * Drives the file commands through execute() on sessions made by fresh_session(), then checks what
 * each call left behind: the JSON answer or error text, the body text, the bound path, the undo
 * history, the modified flag and the files on disk. Many tests walk a table of cases and build a
 * new session for each row, so no row inherits state from the one before. A row often inserts text
 * first, so that a replaced document, a kept one and a written one can be told apart. Files live
 * in a Scratch folder that goes away with the test.
 */
#include "file_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace file_commands_fixtures;

TEST_F(FileCommands, ListKeepsItsOrderAndFlags)
{
    std::vector<std::string_view> ids;
    std::vector<std::string_view> changing;
    Session session = fresh_session();
    for (const auto& spec : file_commands()) {
        ids.push_back(spec.id);
        if (spec.changes_document)
            changing.push_back(spec.id);
        SCOPED_TRACE(std::string(spec.id));
        // This must be an ASSERT: the next line calls through the pointer, which would crash the
        // test program if it were null.
        ASSERT_NE(spec.availability, nullptr);
        // An empty answer means nothing stands in the way, so even a blank session with no file
        // bound has to offer each command in the list.
        EXPECT_EQ(spec.availability(session), std::nullopt);
    }
    const std::vector<std::string_view> expected = {
        "file.rename",      "file.new",      "file.open",         "file.save",          "file.saveAs",
        "file.exportCopy",  "file.encrypt",     "file.exportPdf", "file.exportPng",   "file.printMarkup",   "file.printPdf",
        "file.print",       "file.close",    "file.properties",   "file.info",          "file.setAuthor",
        "file.privacyOptions", "file.privacy", "document.inspect", "document.text", "document.paragraph",
        "document.selection", "document.layout", "document.setText",
    };
    EXPECT_EQ(ids, expected);
    const std::vector<std::string_view> expected_changing = {"file.properties", "file.privacyOptions",
                                                             "document.setText"};
    EXPECT_EQ(changing, expected_changing);
    // Looked up by position: counting from 0 in the list above, 9 is file.printMarkup and 17 is
    // file.privacy. A command added before them shifts both numbers.
    EXPECT_EQ(file_commands()[9].params,
              "{\"value\"?: bool (omit to toggle)} \u2014 PDFs, prints and copies show comments (balloons beside each "
              "page; a list at the end of HTML, Markdown and text) and tracked changes");
    EXPECT_EQ(file_commands()[17].params,
              "{} \u2192 {\"removePersonalInfo\": bool, \"removeDateTime\": bool} (file.privacyOptions changes them)");
}

// A `template` that is missing, unknown or not a string is no error; file.new falls back to a
// blank document. Whatever the session held before must be gone: text, path, history and modified
// flag.
TEST_F(FileCommands, NewGivesABlankDocumentStampedWithTheAuthor)
{
    // Only the four built-in names themselves are built-in documents: a name of six bytes that is
    // none of them, a different case, or one more character is an ordinary blank document.
    for (std::string_view given : {R"({})", R"({"template": "blank"})", R"({"template": "Letter"})",
                                   R"({"template": "memo"})", R"({"template": 6})", R"({"template": "sampl3"})",
                                   R"({"template": "reports"})", R"({"template": "resume "})"}) {
        SCOPED_TRACE(std::string(given));
        Session session = fresh_session();
        // The padding is part of the case: the stamp checked below has no spaces at either end.
        session.author = "  Hana Q  ";
        session.file_path = "/somewhere/old.docx";
        // Without this edit the undo history and the modified flag would already be clear, and the
        // checks at the end would prove nothing about file.new.
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "old"})")));
        const auto result = execute(session, "file.new", params(given));
        ASSERT_TRUE(result) << error_of(result);
        EXPECT_EQ(body_text(session), "");
        EXPECT_EQ(session.document.core->creator, "Hana Q");
        EXPECT_EQ(session.document.core->lastModifiedBy, "Hana Q");
        EXPECT_EQ(session.file_path, std::nullopt);
        EXPECT_TRUE(session.undo_stack.empty());
        EXPECT_FALSE(is_modified(session));
    }
}

TEST_F(FileCommands, NewBuildsTheBuiltInDocuments)
{
    struct Case {
        std::string_view name;
        std::string_view title;  // the text of the first paragraph, which tells the four apart
        doc::Document (*build)();
    };
    const Case cases[] = {
        {"sample", "The Open Studio Handbook", sample_handbook_document},
        {"letter", "Your Name", sample_letter_document},
        {"resume", "Mara Lindqvist", sample_resume_document},
        {"report", "Report Title", sample_report_document},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        Session session = fresh_session();
        session.author = "Hana Q";
        session.file_path = "/somewhere/old.docx";
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "old"})")));
        const auto result = execute(session, "file.new", json::Value::object({{"template", c.name}}));
        ASSERT_TRUE(result) << error_of(result);
        const doc::Document built = c.build();
        const std::string text = body_text(session);
        // The added newline makes the title match the whole first paragraph: "Report Title"
        // passes, "Report Title Page" would not.
        EXPECT_TRUE(text.starts_with(std::string(c.title) + "\n")) << text;
        EXPECT_EQ(text, doc::story_plain_text(built, doc::StoryRef::body(), doc::PlainTextMode::Visible));
        EXPECT_EQ(*session.document.parts, *built.parts);
        // The author stamp replaces the handbook's own creator; its title stays.
        EXPECT_EQ(session.document.core->creator, "Hana Q");
        EXPECT_EQ(session.document.core->lastModifiedBy, "Hana Q");
        EXPECT_EQ(session.document.core->title, built.core->title);
        EXPECT_EQ(session.file_path, std::nullopt);
        EXPECT_TRUE(session.undo_stack.empty());
        EXPECT_FALSE(is_modified(session));
    }
}

TEST_F(FileCommands, NewAndOpenedTextTakeThePaperOfTheSessionLocale)
{
    const Scratch dir;
    const std::string text = dir.file("note.txt", "one");
    // A4 is 210 mm wide, and 210 / 25.4 * 72 gives 595.2756 points; rounding to 595.28 is off by
    // about 0.004, which the 0.01 tolerance below absorbs.
    constexpr float kA4Width = 595.28F;
    struct Case {
        std::string name;
        Locale locale;
        std::optional<std::string> region_option;
        float width;
    };
    // A paper named in the locale beats the locale's region, and a region chosen in the options
    // beats it too: "es-MX" gives 612 in a German session. With language and region both empty the
    // width is A4, while a default Locale gives 612.
    const Case cases[] = {
        {"the built-in locale", Locale{}, std::nullopt, 612},
        {"a German session", Locale{.language = "de", .region = "DE"}, std::nullopt, kA4Width},
        {"a preference over the region", Locale{.language = "en", .region = "US", .paper = Paper::A4}, std::nullopt,
         kA4Width},
        {"the empty locale", Locale{.language = "", .region = ""}, std::nullopt, kA4Width},
        {"the chosen region over the session's", Locale{.language = "de", .region = "DE"}, "es-MX", 612},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        session.locale = c.locale;
        if (c.region_option)
            session.options.region = base::OptStr(*c.region_option);
        // Three ways to get a page with no size of its own: a blank document, a text file read
        // from disk and text passed as bytes. The width is checked after each, since each replaces
        // the document.
        ASSERT_TRUE(execute(session, "file.new", params("{}")));
        EXPECT_NEAR(session.document.lastSection.pageW, c.width, 0.01);
        const auto opened = execute(session, "file.open", params(R"({"path": ")" + text + R"("})"));
        ASSERT_TRUE(opened) << error_of(opened);
        EXPECT_NEAR(session.document.lastSection.pageW, c.width, 0.01);
        ASSERT_TRUE(execute(session, "file.open", params(R"({"path": "x.txt", "data": "aGk="})")));
        EXPECT_NEAR(session.document.lastSection.pageW, c.width, 0.01);
    }
}

TEST_F(FileCommands, OpenReadsFilesAndBytes)
{
    const Scratch dir;
    const std::string text = dir.file("note.txt", "one\ntwo");
    const std::string empty = dir.file("empty.docx", "");
    const std::string missing = dir.path("missing.txt");
    struct Case {
        std::string name;
        std::string params;
        std::string body;
        std::string path;
    };
    const Case cases[] = {
        {"a text file", R"({"path": ")" + text + R"("})", "one\ntwo", text},
        {"an empty file opens blank", R"({"path": ")" + empty + R"("})", "", empty},
        // "aGk=" is "hi"; the named file is never read.
        {"bytes name their format by the path", R"({"path": ")" + missing + R"(", "data": "aGk="})", "hi", missing},
        {"empty bytes open blank", R"({"path": "x.docx", "data": ""})", "", "x.docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "before"})")));
        const auto result = execute(session, "file.open", params(c.params));
        ASSERT_TRUE(result) << error_of(result);
        EXPECT_EQ(body_text(session), c.body);
        // The path is bound even where the bytes came in `data`, so missing.txt becomes the
        // session's file though nothing exists there.
        EXPECT_EQ(session.file_path, c.path);
        EXPECT_TRUE(session.direction_fixed);
        EXPECT_TRUE(session.undo_stack.empty());
        EXPECT_FALSE(is_modified(session));
        EXPECT_EQ(result->get("encrypted")->boolean(), false);
        EXPECT_EQ(result->get("path")->str(), c.path);
    }
}

// A failed open must be noticed before the session is touched, so the text, and the path set by
// hand, have to survive.
TEST_F(FileCommands, OpenFailuresLeaveTheSessionAlone)
{
    const Scratch dir;
    const std::string missing = dir.path("missing.txt");
    struct Case {
        std::string params;
        std::string message;
    };
    // The first message is the path followed by the system's text for a file that is not there.
    // The last case drops the padding from the "aGk=" that OpenReadsFilesAndBytes accepts: three
    // characters are no full group of four, and the command refuses them rather than filling in.
    const Case cases[] = {
        {R"({"path": ")" + missing + R"("})", missing + ": No such file or directory"},
        {R"({"path": "a.txt", "data": "not base64!"})", "bad parameters: bad base64"},
        {R"({"path": "a.txt", "data": "aGk"})", "bad parameters: bad base64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        Session session = fresh_session();
        session.file_path = "kept.docx";
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "kept"})")));
        EXPECT_EQ(error_of(execute(session, "file.open", params(c.params))), c.message);
        EXPECT_EQ(body_text(session), "kept");
        EXPECT_EQ(session.file_path, "kept.docx");
    }
}

// A `path` that is not a string counts as no path. The command still succeeds; it queues a request
// for the interface to show its open dialog and leaves the choice to the user.
TEST_F(FileCommands, OpenWithoutAPathAsksForTheDialog)
{
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "file.open", params(R"({"path": 3})")));
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"openFile"})");
}

TEST_F(FileCommands, SaveBindsOnlyFormatsItReadsBack)
{
    const Scratch dir;
    struct Case {
        std::string name;
        bool binds;
    };
    for (const Case& c : {Case{"out.txt", false}, Case{"out.docx", true}, Case{"OUT.DOCX", true}}) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "Hi"})")));
        const std::string target = dir.path(c.name);
        const auto result = execute(session, "file.save", json::Value::object({{"path", target}}));
        ASSERT_TRUE(result) << error_of(result);
        EXPECT_EQ(result->to_compact(), json::Value::object({{"encrypted", false}, {"path", target}, {"saved", true}})
                                            .to_compact());
        EXPECT_TRUE(exists(target));
        EXPECT_EQ(session.file_path.has_value(), c.binds);
        EXPECT_EQ(is_modified(session), !c.binds);
    }
}

// An .xml file is Flat OPC unless the save asks for Word 2003 XML or goes over a Word 2003 XML
// file, whose form it then keeps; "flatopc" given outright turns such a file into Flat OPC.
TEST_F(FileCommands, SaveChoosesTheXmlFormByParameterAndByTheFileItReplaces)
{
    const Scratch dir;
    // Left open after the namespace, so that each case can finish the tag:
    // "><w:body/></w:wordDocument>" makes a whole document and "/>" closes the other root at once.
    const std::string word2003_head = "<?xml version=\"1.0\"?>\n<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"";
    const std::string flat_head = "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\"";
    struct Case {
        std::string name;
        std::string existing;  // empty: no file there before
        std::string format;    // empty: no "format" parameter
        bool word2003;
    };
    // The parameter wins over the replaced file, and the file over the default. Text that is no
    // XML at all, as in overtext.xml, says nothing about a form, so the default of Flat OPC
    // applies.
    const Case cases[] = {
        {"new.xml", "", "", false},
        {"new2003.xml", "", "wordml2003", true},
        {"over2003.xml", word2003_head + "><w:body/></w:wordDocument>", "", true},
        {"over2003-flat.xml", word2003_head + "><w:body/></w:wordDocument>", "flatopc", false},
        {"overflat.xml", flat_head + "/>", "", false},
        {"overtext.xml", "plain text", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.existing.empty())
            (void)dir.file(c.name, c.existing);
        Session session = fresh_session();
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "Hello 2003"})")));
        json::Object save{{"path", dir.path(c.name)}};
        if (!c.format.empty())
            save.set("format", json::Value(c.format));
        const auto result = execute(session, "file.save", json::Value(std::move(save)));
        ASSERT_TRUE(result) << error_of(result);
        const std::string written = read_all(dir.path(c.name));
        // The two searches are mirror images, so exactly one of the roots may appear; the space
        // after the name keeps a longer element name from matching.
        EXPECT_EQ(written.find("<w:wordDocument ") != std::string::npos, c.word2003);
        EXPECT_EQ(written.find("<pkg:package ") != std::string::npos, !c.word2003);

        Session reopened = fresh_session();
        const auto opened = execute(reopened, "file.open", json::Value::object({{"path", dir.path(c.name)}}));
        ASSERT_TRUE(opened) << error_of(opened);
        EXPECT_EQ(body_text(reopened), "Hello 2003");
    }
}

// With no `path` and no bound file, saving is no error: the answer says that nothing was saved and
// a request is queued for the dialog. Both ids run on one session, so the requests add up to two
// and index 1 belongs to file.saveAs.
TEST_F(FileCommands, SaveWithoutADestinationAsksForOne)
{
    Session session = fresh_session();
    for (std::string_view id : {"file.save", "file.saveAs"}) {
        SCOPED_TRACE(std::string(id));
        const auto result = execute(session, id, params("{}"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->to_compact(), R"({"saved":false})");
    }
    ASSERT_EQ(session.interface_requests.size(), 2U);
    EXPECT_EQ(session.interface_requests[1].to_compact(), R"({"open":"saveAs"})");
}

// A path already bound is used when none is given, even a .txt one that file.save would not bind
// by itself. The text is written as it stands, with no line end added.
TEST_F(FileCommands, SaveGoesToTheBoundFileByDefault)
{
    const Scratch dir;
    Session session = fresh_session();
    session.file_path = dir.path("bound.txt");
    ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "again"})")));
    ASSERT_TRUE(execute(session, "file.save", params("{}")));
    EXPECT_EQ(read_all(dir.path("bound.txt")), "again");
}

TEST_F(FileCommands, SaveRefusalsWriteNothing)
{
    const Scratch dir;
    struct Case {
        std::string name;
        std::string params;
        std::string message;
    };
    const std::string odt = dir.path("a.odt");
    const std::string docx = dir.path("a.docx");
    const std::string xml = dir.path("a.xml");
    // The limit is tested one past its edge, 256 characters against at most 255. "flatopc" is a
    // known format, so for a.docx it is the extension that rules it out; for a.xml the extension
    // fits and "odf" is what fails. Both get the same message.
    const Case cases[] = {
        {"a password for a non-Word file", R"({"path": ")" + odt + R"(", "password": "pw"})",
         "bad parameters: only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password"},
        {"an empty password", R"({"path": ")" + docx + R"(", "password": ""})",
         "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)"},
        {"a password that is not text", R"({"path": ")" + docx + R"(", "password": 7})",
         "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)"},
        {"a password too long", R"({"path": ")" + docx + R"(", "password": ")" + std::string(256, 'p') + R"("})",
         "bad parameters: encrypted document: passwords are at most 255 characters"},
        {"a format for a Word file", R"({"path": ")" + docx + R"(", "format": "flatopc"})",
         "bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"},
        {"an unknown format", R"({"path": ")" + xml + R"(", "format": "odf"})",
         "bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "secret"})")));
        EXPECT_EQ(error_of(execute(session, "file.save", params(c.params))), c.message);
        EXPECT_FALSE(exists(odt));
        EXPECT_FALSE(exists(docx));
        EXPECT_FALSE(exists(xml));
        EXPECT_EQ(session.file_path, std::nullopt);
        EXPECT_TRUE(is_modified(session));
    }
}

// Every refusal comes before anything is written; the document's own file is recognised however
// its path is spelt.
TEST_F(FileCommands, ExportCopyRefusesItsOwnFileAndFormatsOutsideXml)
{
    const Scratch dir;
    // An empty file: an export that went through would fill it, so the read at the end of each
    // case notices an overwrite.
    const std::string own = dir.file("own.docx", "");
    ASSERT_EQ(::symlink(own.c_str(), dir.path("link.docx").c_str()), 0);
    // Everything before the last slash. For /t/own.docx this gives /t, and the two spellings
    // become /t/./own.docx and /t//own.docx, different strings that name one file.
    const std::string folder = own.substr(0, own.rfind('/'));
    const std::string dot_spelling = folder + "/./own.docx";
    const std::string doubled = folder + "//own.docx";
    struct Case {
        std::string name;
        json::Value params;
        std::string message;
    };
    const std::string same = "bad parameters: Choose a different file name for the exported copy.";
    const std::string format =
        "bad parameters: `format` must be wordml2003 or flatopc and the copy must have an .xml extension";
    const Case cases[] = {
        {"no path", params(R"({})"), "bad parameters: `path` (string) is required"},
        {"a path that is not text", params(R"({"path": 4})"), "bad parameters: `path` (string) is required"},
        {"its own file", json::Value::object({{"path", own}}), same},
        {"through a link", json::Value::object({{"path", dir.path("link.docx")}}), same},
        {"with a dot part", json::Value::object({{"path", dot_spelling}}), same},
        {"with a doubled slash", json::Value::object({{"path", doubled}}), same},
        {"flatopc for a Word file", json::Value::object({{"path", dir.path("c.docx")}, {"format", "flatopc"}}), format},
        {"an unknown format", json::Value::object({{"path", dir.path("c.xml")}, {"format", "odt"}}), format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        session.file_path = own;
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "mine"})")));
        EXPECT_EQ(error_of(execute(session, "file.exportCopy", c.params)), c.message);
        EXPECT_EQ(read_all(own), "");
        EXPECT_FALSE(exists(dir.path("c.docx")));
        EXPECT_FALSE(exists(dir.path("c.xml")));
    }
}

}
}
