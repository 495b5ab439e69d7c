#include "engine/cmd/file.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/document_info.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/samples.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace calvera::engine {
namespace {

// Automation file access is judged by the thread's policy; one other test installs a process-wide
// one, so these run under no restriction of their own wherever they run.
class FileCommands : public ::testing::Test {
    FileAccessScope m_unrestricted{nullptr};
};

// A folder of its own for each test, removed with everything in it.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = ::testing::TempDir() + "file-commands-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch()
    {
        const std::string command = "rm -rf '" + m_path + "'";
        (void)std::system(command.c_str());
    }
    std::string path(std::string_view name) const { return m_path + "/" + std::string(name); }
    std::string file(std::string_view name, std::string_view content) const
    {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

private:
    std::string m_path;
};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

Session fresh_session() { return session_new(doc::new_document()); }

json::Value params(std::string_view text)
{
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : json::Value();
}

std::string error_of(const Result<json::Value>& result)
{
    return result ? std::string("<ok> ") + result->to_compact() : result.error().message();
}

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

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
        ASSERT_NE(spec.availability, nullptr);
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
    EXPECT_EQ(file_commands()[9].params,
              "{\"value\"?: bool (omit to toggle)} \u2014 PDFs, prints and copies show comments (balloons beside each "
              "page; a list at the end of HTML, Markdown and text) and tracked changes");
    EXPECT_EQ(file_commands()[17].params,
              "{} \u2192 {\"removePersonalInfo\": bool, \"removeDateTime\": bool} (file.privacyOptions changes them)");
}

TEST_F(FileCommands, NewGivesABlankDocumentStampedWithTheAuthor)
{
    // Only the four built-in names themselves are built-in documents: a name of six bytes that is
    // none of them, a different case, or one more character is an ordinary blank document.
    for (std::string_view given : {R"({})", R"({"template": "blank"})", R"({"template": "Letter"})",
                                   R"({"template": "memo"})", R"({"template": 6})", R"({"template": "sampl3"})",
                                   R"({"template": "reports"})", R"({"template": "resume "})"}) {
        SCOPED_TRACE(std::string(given));
        Session session = fresh_session();
        session.author = "  Hana Q  ";
        session.file_path = "/somewhere/old.docx";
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
    constexpr float kA4Width = 595.28F;
    struct Case {
        std::string name;
        Locale locale;
        std::optional<std::string> region_option;
        float width;
    };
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
        EXPECT_EQ(session.file_path, c.path);
        EXPECT_TRUE(session.direction_fixed);
        EXPECT_TRUE(session.undo_stack.empty());
        EXPECT_FALSE(is_modified(session));
        EXPECT_EQ(result->get("encrypted")->boolean(), false);
        EXPECT_EQ(result->get("path")->str(), c.path);
    }
}

TEST_F(FileCommands, OpenFailuresLeaveTheSessionAlone)
{
    const Scratch dir;
    const std::string missing = dir.path("missing.txt");
    struct Case {
        std::string params;
        std::string message;
    };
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
    const std::string word2003_head = "<?xml version=\"1.0\"?>\n<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"";
    const std::string flat_head = "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\"";
    struct Case {
        std::string name;
        std::string existing;  // empty: no file there before
        std::string format;    // empty: no "format" parameter
        bool word2003;
    };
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
        EXPECT_EQ(written.find("<w:wordDocument ") != std::string::npos, c.word2003);
        EXPECT_EQ(written.find("<pkg:package ") != std::string::npos, !c.word2003);

        Session reopened = fresh_session();
        const auto opened = execute(reopened, "file.open", json::Value::object({{"path", dir.path(c.name)}}));
        ASSERT_TRUE(opened) << error_of(opened);
        EXPECT_EQ(body_text(reopened), "Hello 2003");
    }
}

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
    const std::string own = dir.file("own.docx", "");
    ASSERT_EQ(::symlink(own.c_str(), dir.path("link.docx").c_str()), 0);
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

TEST_F(FileCommands, ExportCopyLeavesTheSessionsFileAndStateAlone)
{
    const Scratch dir;
    struct Case {
        std::string name;
        json::Value extra;  // merged into the parameters
        bool encrypted;
        std::string head;  // the copy's first bytes
    };
    const Case cases[] = {
        {"copy.DOCX", json::Value::object(), true, "\xD0\xCF\x11\xE0"},
        {"copy.pdf", json::Value::object(), false, "%PDF"},
        {"copy.XML", json::Value::object({{"format", "flatopc"}}), false, "<?xml"},
        {"copy2003.xml", json::Value::object({{"format", "wordml2003"}}), false, "<?xml"},
        {"copy.odt", json::Value::object({{"format", json::Value()}}), false, "PK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        session.file_path = dir.path("original.docx");
        ASSERT_TRUE(execute(session, "file.encrypt", params(R"({"password": "pw"})")));
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "Copied words"})")));
        json::Value p = c.extra;
        p.set("path", json::Value(dir.path(c.name)));
        const auto result = execute(session, "file.exportCopy", p);
        ASSERT_TRUE(result) << error_of(result);
        EXPECT_EQ(result->to_compact(), json::Value::object({{"encrypted", c.encrypted},
                                                             {"exported", true},
                                                             {"path", dir.path(c.name)}})
                                            .to_compact());
        EXPECT_EQ(read_all(dir.path(c.name)).substr(0, c.head.size()), c.head);
        EXPECT_EQ(session.file_path, dir.path("original.docx"));
        EXPECT_TRUE(is_modified(session));
        EXPECT_FALSE(exists(dir.path("original.docx")));
    }
    Session reader = fresh_session();
    ASSERT_TRUE(execute(reader, "file.open", params(R"({"path": ")" + dir.path("copy2003.xml") + R"("})")));
    EXPECT_EQ(body_text(reader), "Copied words");
    EXPECT_NE(read_all(dir.path("copy2003.xml")).find("<w:wordDocument "), std::string::npos);
}

TEST_F(FileCommands, SaveWithAPasswordWritesAnEncryptedPackage)
{
    const Scratch dir;
    const std::string docx = dir.path("locked.docx");
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "secret"})")));
    const auto saved = execute(session, "file.save", params(R"({"path": ")" + docx + R"(", "password": "pw"})"));
    ASSERT_TRUE(saved) << error_of(saved);
    const std::string bytes = read_all(docx);
    EXPECT_EQ(bytes.substr(0, 4), "\xD0\xCF\x11\xE0");  // a compound file, not a plain ZIP package
    EXPECT_EQ(bytes.find("secret"), std::string::npos);

    Session reader = fresh_session();
    EXPECT_EQ(error_of(execute(reader, "file.open", params(R"({"path": ")" + docx + R"("})"))),
              "this document is protected with a password");
    EXPECT_EQ(error_of(execute(reader, "file.open", params(R"({"path": ")" + docx + R"(", "password": "no"})"))),
              "the password is incorrect");
    const auto opened = execute(reader, "file.open", params(R"({"path": ")" + docx + R"(", "password": "pw"})"));
    ASSERT_TRUE(opened) << error_of(opened);
    EXPECT_EQ(body_text(reader), "secret");
    EXPECT_EQ(opened->get("encrypted")->boolean(), true);
}

TEST_F(FileCommands, SaveFailuresNameTheDestination)
{
    const Scratch dir;
    Session session = fresh_session();
    const std::string target = dir.path("no/such/folder/a.docx");
    EXPECT_EQ(error_of(execute(session, "file.save", json::Value::object({{"path", target}}))),
              target + ": No such file or directory");
    EXPECT_EQ(session.file_path, std::nullopt);

    const std::string taken = dir.file("taken.txt", "old");
    EXPECT_FALSE(execute(session, "file.save", json::Value::object({{"path", taken}, {"createNew", true}})));
    EXPECT_EQ(read_all(taken), "old");
}

TEST_F(FileCommands, EncryptSetsAndRemovesThePassword)
{
    Session session = fresh_session();
    struct Step {
        std::string params;
        std::string answer;
        bool modified;
    };
    const Step steps[] = {
        {R"({"password": null})", R"(<ok> {"encrypted":false})", false},
        {R"({"password": "pw"})", R"(<ok> {"encrypted":true})", true},
        {R"({"password": 5})", "bad parameters: `password` must be a string, or null to remove the password", true},
        {R"({})", "bad parameters: `password` must be a string, or null to remove the password", true},
        {R"({"password": ")" + std::string(256, 'x') + R"("})",
         "bad parameters: encrypted document: passwords are at most 255 characters", true},
        {R"({"password": ""})", R"(<ok> {"encrypted":false})", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        EXPECT_EQ(error_of(execute(session, "file.encrypt", params(step.params))), step.answer);
        EXPECT_EQ(session.modified, step.modified);
    }
    // The same password again changes nothing.
    Session same = fresh_session();
    same.password = SecretText("pw");
    ASSERT_TRUE(execute(same, "file.encrypt", params(R"({"password": "pw"})")));
    EXPECT_FALSE(same.modified);
}

TEST_F(FileCommands, RenameChecksTheName)
{
    const std::string longest = std::string(198, 'a') + "\xd8\xb9\xd8\xb1";  // 200 characters, Arabic included
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"  Report  ", true}, {longest, true},      {longest + "b", false}, {"", false},   {"   ", false},
        {"a/b", false},       {"a:b", false},       {"end.", false},        {"..", false}, {"tab\there", false},
        {"q?", false},        {"c\xc2\x85" "d", false}, {"v1.2 final", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        const auto result = execute(session, "file.rename", json::Value::object({{"name", c.name}}));
        if (c.valid) {
            ASSERT_TRUE(result) << error_of(result);
            EXPECT_EQ(session.unsaved_name, std::string(base::trim_whitespace(c.name)));
            EXPECT_TRUE(result->get("path")->is_null());
        } else {
            EXPECT_EQ(error_of(result),
                      "bad parameters: Enter a valid document name (up to 200 characters, without path separators).");
            EXPECT_EQ(session.unsaved_name, std::nullopt);
        }
    }
    Session session = fresh_session();
    EXPECT_EQ(error_of(execute(session, "file.rename", params("{}"))), "bad parameters: `name` (string) is required");
}

TEST_F(FileCommands, RenameMovesTheFileAndKeepsItsExtension)
{
    const Scratch dir;
    const std::string old_path = dir.file("old.docx", "bytes");
    Session session = fresh_session();
    session.file_path = old_path;
    const auto result = execute(session, "file.rename", params(R"({"name": "Report"})"));
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(session.file_path, dir.path("Report.docx"));
    EXPECT_EQ(read_all(dir.path("Report.docx")), "bytes");
    EXPECT_FALSE(exists(old_path));
    // The current name again is no rename at all.
    EXPECT_TRUE(execute(session, "file.rename", params(R"({"name": "Report"})")));
    EXPECT_EQ(session.file_path, dir.path("Report.docx"));

    // A name that is taken is never overwritten.
    dir.file("Taken.docx", "other");
    EXPECT_EQ(error_of(execute(session, "file.rename", params(R"({"name": "Taken"})"))),
              "Could not rename document: File exists");
    EXPECT_EQ(read_all(dir.path("Taken.docx")), "other");
    EXPECT_EQ(session.file_path, dir.path("Report.docx"));
}

TEST_F(FileCommands, PropertiesSetCoreAndCustomProperties)
{
    Session session = fresh_session();
    const auto result = execute(
        session, "file.properties",
        params(R"({"title": 5, "author": "Ann", "comments": "", "custom": {"Client": "ACME", "gone": null}})"));
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(session.document.core->title, "");
    EXPECT_EQ(session.document.core->creator, "Ann");
    EXPECT_EQ(session.document.core->lastModifiedBy, "");
    EXPECT_EQ(result->get("creator")->str(), "Ann");
    EXPECT_EQ(result->get("custom")->to_compact(), R"([{"kind":"lpwstr","name":"Client","value":"ACME"}])");
    ASSERT_TRUE(execute(session, "file.properties", params(R"({"custom": {"CLIENT": null}})")));
    EXPECT_TRUE(session.document.customProps->empty());
}

TEST_F(FileCommands, PropertiesFailAtTheFirstBadMemberAndChangeNothing)
{
    const std::string too_big(1'048'577, 'v');
    struct Case {
        std::string params;
        std::string message;
    };
    const Case cases[] = {
        {R"({"title": "T", "custom": null})", "bad parameters: `custom` must be an object of name \u2192 string or null"},
        {R"({"title": "T", "custom": {"a": "1", "b": "2", "c": 3}})",
         "bad parameters: custom property `c` must be a string (\u2264 1048576 bytes) or null"},
        {R"({"custom": {"   ": "x"}})", "bad parameters: custom property names are 1\u2013255 characters"},
        {R"({"custom": {")" + std::string(256, 'n') + R"(": "x"}})",
         "bad parameters: custom property names are 1\u2013255 characters"},
        {R"({"custom": {"big": ")" + too_big + R"("}})",
         "bad parameters: custom property `big` must be a string (\u2264 1048576 bytes) or null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Session session = fresh_session();
        EXPECT_EQ(error_of(execute(session, "file.properties", params(c.params))), c.message);
        EXPECT_EQ(session.document.core->title, "");
        EXPECT_TRUE(session.document.customProps->empty());
    }
}

TEST_F(FileCommands, SetAuthorCleansTheName)
{
    struct Case {
        std::string name;
        std::string result;
    };
    const Case cases[] = {
        {"  Ann Lee \t", "<ok> Ann Lee"},
        {"A\x01" "b\x7f" "c", "<ok> Abc"},
        {std::string(300, 'z'), "<ok> " + std::string(255, 'z')},
        {" \x01\x02 \t", "bad parameters: `name` must not be blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = fresh_session();
        const auto result = execute(session, "file.setAuthor", json::Value::object({{"name", c.name}}));
        if (result) {
            EXPECT_EQ("<ok> " + session.author, c.result);
            EXPECT_EQ(result->get("name")->str(), session.author);
            EXPECT_TRUE(result->get("anchor"));
        } else {
            EXPECT_EQ(result.error().message(), c.result);
            EXPECT_EQ(session.author, kDefaultAuthor);
        }
    }
}

TEST_F(FileCommands, InfoSummarisesTheSession)
{
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "file.new", params("{}")));
    const auto fresh = execute(session, "file.info", params("{}"));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->get("path")->is_null());
    EXPECT_FALSE(fresh->get("dirty")->boolean());
    EXPECT_FALSE(fresh->get("encrypted")->boolean());
    EXPECT_EQ(fresh->get("comments")->u64(), 0U);
    EXPECT_EQ(fresh->get("sections")->u64(), 1U);
    EXPECT_EQ(fresh->get("paragraphs")->u64(), 1U);
    EXPECT_EQ(fresh->get("pages")->u64(), 1U);
    EXPECT_TRUE(fresh->get("layoutMs")->is_number());
    EXPECT_EQ(fresh->get("properties")->get("creator")->str(), kDefaultAuthor);

    ASSERT_TRUE(execute(session, "document.setText", params(R"({"text": "two words\nmore"})")));
    session.file_path = "a.docx";
    session.password = SecretText("pw");
    const auto edited = execute(session, "file.info", params("{}"));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->get("path")->str(), "a.docx");
    EXPECT_TRUE(edited->get("dirty")->boolean());
    EXPECT_TRUE(edited->get("encrypted")->boolean());
    EXPECT_EQ(edited->get("words")->u64(), 3U);
    EXPECT_EQ(edited->get("paragraphs")->u64(), 2U);
}

TEST_F(FileCommands, SetTextReplacesTheBodyAndUndoBringsItBack)
{
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "old"})")));
    const auto result = execute(session, "document.setText", params(R"({"text": "one\ntwo\n"})"));
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(body_text(session), "one\ntwo\n");
    EXPECT_EQ(session.document.body.size(), 3U);
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{0});
    EXPECT_EQ(session.selection.focus.off, 0U);
    EXPECT_EQ(session.undo_stack.back()->label, "Replace Document Text");
    ASSERT_TRUE(execute(session, "edit.undo", params("{}")));
    EXPECT_EQ(body_text(session), "old");

    EXPECT_EQ(error_of(execute(session, "document.setText", params("{}"))),
              "bad parameters: `text` (string) is required");
}

TEST_F(FileCommands, TextAndSelectionReadTheDocument)
{
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "document.setText", params(R"({"text": "alpha\nbeta"})")));
    EXPECT_EQ(error_of(execute(session, "document.text", params(R"({"story": "nonsense"})"))),
              R"(<ok> {"text":"alpha\nbeta"})");
    session.selection.anchor = doc::story_start_pos(session.document, doc::StoryRef::body());
    session.selection.focus = doc::story_end_pos(session.document, doc::StoryRef::body());
    const auto selection = execute(session, "document.selection", params("{}"));
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->get("text")->str(), "alpha\nbeta");
    EXPECT_TRUE(selection->get("anchor"));
    EXPECT_TRUE(selection->get("focus"));
}

TEST_F(FileCommands, PrintMarkupToggles)
{
    Session session = fresh_session();
    struct Step {
        std::string params;
        std::string answer;
    };
    const Step steps[] = {
        {"{}", R"({"value":true})"},
        {"{}", R"({"value":false})"},
        {R"({"value": false})", R"({"value":false})"},
        {R"({"value": true})", R"({"value":true})"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        const auto result = execute(session, "file.printMarkup", params(step.params));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->to_compact(), step.answer);
    }
}

TEST_F(FileCommands, PrintAndCloseAskTheInterface)
{
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "file.print", params("{}")));
    ASSERT_TRUE(execute(session, "file.close", params("{}")));
    ASSERT_EQ(session.interface_requests.size(), 2U);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"print"})");
    EXPECT_EQ(session.interface_requests[1].to_compact(), R"({"close":true})");
}

TEST_F(FileCommands, PrivacyOptionsNeedOneSetting)
{
    Session session = fresh_session();
    EXPECT_EQ(error_of(execute(session, "file.privacyOptions", params(R"({"removeDateTime": "yes"})"))),
              "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)");
    EXPECT_EQ(error_of(execute(session, "file.privacyOptions", params(R"({"removeDateTime": true})"))),
              R"(<ok> {"removeDateTime":true,"removePersonalInfo":false})");
    EXPECT_TRUE(session.modified);
    EXPECT_EQ(error_of(execute(session, "file.privacy", params("{}"))),
              R"(<ok> {"removeDateTime":true,"removePersonalInfo":false})");
}

}
}
