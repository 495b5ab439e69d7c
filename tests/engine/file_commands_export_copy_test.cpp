/*
 * Drives a session's file and document commands by name with JSON parameters, then checks the
 * answer, the session's own fields and, where files are involved, the bytes on disk. Sessions
 * start from a common fresh state, and tests that write files do so in a scratch folder. error_of
 * turns a failure into its message and a success into "<ok> " plus compact JSON, so a single
 * comparison covers both. Many refusals are also checked for what they must leave unchanged.
 */
#include "file_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace file_commands_fixtures;

// An export is not a save: the session keeps its path and its modified state, and the copy alone
// appears on disk.
TEST_F(FileCommands, ExportCopyLeavesTheSessionsFileAndStateAlone)
{
    const Scratch dir;
    struct Case {
        std::string name;
        json::Value extra;  // merged into the parameters
        bool encrypted;
        std::string head;  // the copy's first bytes
    };
    // The extension counts in any letter case, `format` names the XML flavour, and a null `format`
    // is accepted for the .odt copy. Each session has a password, yet only the .DOCX copy is
    // expected to be encrypted, which shows in its first bytes: a compound file's signature where
    // a plain package would have "PK".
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
        // Set directly, with no file behind it, so finding one there after the export would mean
        // the command had saved to the session's own path.
        session.file_path = dir.path("original.docx");
        ASSERT_TRUE(execute(session, "file.encrypt", params(R"({"password": "pw"})")));
        ASSERT_TRUE(execute(session, "text.insert", params(R"({"text": "Copied words"})")));
        // A copy, because the table is const and the path still has to be added for this run.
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
    // The first bytes only show the file type. Opening a copy in another session shows that the
    // text itself was written and can be read back.
    Session reader = fresh_session();
    ASSERT_TRUE(execute(reader, "file.open", params(R"({"path": ")" + dir.path("copy2003.xml") + R"("})")));
    EXPECT_EQ(body_text(reader), "Copied words");
    // Both XML flavours begin with "<?xml", so the check above can't tell them apart; the root
    // element can.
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
    // Weak evidence alone, as text in a ZIP package is usually compressed anyway; it counts
    // together with the signature check before it.
    EXPECT_EQ(bytes.find("secret"), std::string::npos);

    // One session makes all three attempts, so a refused open must leave it able to open the file
    // with the right password. A missing and a wrong password get different messages.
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
    // The folders don't exist, and saving doesn't create them.
    const std::string target = dir.path("no/such/folder/a.docx");
    EXPECT_EQ(error_of(execute(session, "file.save", json::Value::object({{"path", target}}))),
              target + ": No such file or directory");
    // A failed save must not adopt the path, or the session would claim a file that was not
    // written.
    EXPECT_EQ(session.file_path, std::nullopt);

    // `createNew` turns an existing destination into a failure, and the old contents have to
    // survive it.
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
    // The steps share one session, so `modified` carries over. Removing a password that isn't set
    // leaves it false; setting one makes it true, and from then on the rows show that refusals
    // don't clear it. A missing `password` is refused, whereas null and an empty string both
    // remove it. The long value has 256 characters, one above the limit.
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
    // Assigned directly and not through the command, so `modified` is still false before the step
    // under test.
    same.password = SecretText("pw");
    ASSERT_TRUE(execute(same, "file.encrypt", params(R"({"password": "pw"})")));
    EXPECT_FALSE(same.modified);
}

TEST_F(FileCommands, RenameChecksTheName)
{
    // 198 letters plus two Arabic letters of two bytes each make 200 characters but 202 bytes.
    // Accepting it shows that the limit counts characters; one more letter gives 201 and is
    // refused.
    const std::string longest = std::string(198, 'a') + "\xd8\xb9\xd8\xb1";  // 200 characters, Arabic included
    struct Case {
        std::string name;
        bool valid;
    };
    // Spaces around a name are trimmed, so a name of spaces alone counts as empty. A dot is
    // refused at the end but allowed inside, as in "v1.2 final". The bytes C2 85 are the control
    // character U+0085, and the literal is split after them so that the hex escape doesn't swallow
    // the "d".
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
            // With no file to rename, the trimmed name is kept in the session and the answer's
            // path stays null.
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
    // The contents aren't a real document, so the rename has to move the file as it is, without
    // reading or rewriting it.
    const std::string old_path = dir.file("old.docx", "bytes");
    Session session = fresh_session();
    session.file_path = old_path;
    const auto result = execute(session, "file.rename", params(R"({"name": "Report"})"));
    ASSERT_TRUE(result) << error_of(result);
    // Only "Report" was given; the extension comes from the old path.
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
    // After the refusal the session still points at the file it had, so later saves don't go to
    // the taken name.
    EXPECT_EQ(session.file_path, dir.path("Report.docx"));
}

TEST_F(FileCommands, PropertiesSetCoreAndCustomProperties)
{
    Session session = fresh_session();
    // A title that isn't a string is no error and leaves the title empty. `author` ends up in the
    // creator field, and a null for a custom property that doesn't exist is accepted without
    // adding one.
    const auto result = execute(
        session, "file.properties",
        params(R"({"title": 5, "author": "Ann", "comments": "", "custom": {"Client": "ACME", "gone": null}})"));
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(session.document.core->title, "");
    EXPECT_EQ(session.document.core->creator, "Ann");
    EXPECT_EQ(session.document.core->lastModifiedBy, "");
    EXPECT_EQ(result->get("creator")->str(), "Ann");
    EXPECT_EQ(result->get("custom")->to_compact(), R"([{"kind":"lpwstr","name":"Client","value":"ACME"}])");
    // Custom property names match regardless of letter case: "CLIENT" removes "Client".
    ASSERT_TRUE(execute(session, "file.properties", params(R"({"custom": {"CLIENT": null}})")));
    EXPECT_TRUE(session.document.customProps->empty());
}

TEST_F(FileCommands, PropertiesFailAtTheFirstBadMemberAndChangeNothing)
{
    // 1048577 bytes, one more than a custom value may have.
    const std::string too_big(1'048'577, 'v');
    struct Case {
        std::string params;
        std::string message;
    };
    // Where a valid title or valid custom entries come before the bad one, they must not be
    // applied: everything is checked before anything is written. A name of three spaces fails the
    // 1–255 rule just as one of 256 characters does.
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
    // Surrounding whitespace and control characters are dropped, and 300 characters are cut to 255
    // instead of being refused. Only a name with nothing left after cleaning is an error. The
    // second literal is split because "b" and "c" are hex digits and would be read as part of the
    // escapes.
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
        // The branch follows the actual outcome, not the expected one. That still catches a wrong
        // outcome, since expected successes carry the "<ok> " prefix and expected errors don't.
        if (result) {
            EXPECT_EQ("<ok> " + session.author, c.result);
            EXPECT_EQ(result->get("name")->str(), session.author);
            EXPECT_TRUE(result->get("anchor"));
        } else {
            EXPECT_EQ(result.error().message(), c.result);
            // A refused name leaves the default author in place.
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
    // Only the type is checked, as the test has no fixed value to expect here.
    EXPECT_TRUE(fresh->get("layoutMs")->is_number());
    EXPECT_EQ(fresh->get("properties")->get("creator")->str(), kDefaultAuthor);

    // "two words" and "more" make three words, and the line break makes two paragraphs. This edit
    // is also what turns `dirty` on.
    ASSERT_TRUE(execute(session, "document.setText", params(R"({"text": "two words\nmore"})")));
    // Path and password are set by hand to show that the summary reports the session's state; no
    // such file is created here.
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
    // Two line breaks give three paragraphs, the last one empty. Joined again with line breaks
    // they yield the same text, final break included.
    EXPECT_EQ(session.document.body.size(), 3U);
    // The old caret may point past the new text, so it has to be moved to the start of the first
    // block.
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{0});
    EXPECT_EQ(session.selection.focus.off, 0U);
    EXPECT_EQ(session.undo_stack.back()->label, "Replace Document Text");
    // A single undo brings the old text back, so the whole replacement is one entry on the undo
    // stack.
    ASSERT_TRUE(execute(session, "edit.undo", params("{}")));
    EXPECT_EQ(body_text(session), "old");

    EXPECT_EQ(error_of(execute(session, "document.setText", params("{}"))),
              "bad parameters: `text` (string) is required");
}

TEST_F(FileCommands, TextAndSelectionReadTheDocument)
{
    Session session = fresh_session();
    ASSERT_TRUE(execute(session, "document.setText", params(R"({"text": "alpha\nbeta"})")));
    // An unknown story name is answered with the body's text and not with an error.
    EXPECT_EQ(error_of(execute(session, "document.text", params(R"({"story": "nonsense"})"))),
              R"(<ok> {"text":"alpha\nbeta"})");
    // The selection spans both blocks, so its text has to include the break between them.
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
    // The steps share one session. Without `value` the setting flips, starting from false: true,
    // then false. With `value` it is set outright, which the third step shows by asking for false
    // while it is already false; a flip would answer true.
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
    // Neither command prints or closes anything in this test: each leaves a request in the
    // session, and requests are kept in the order they were made.
    ASSERT_EQ(session.interface_requests.size(), 2U);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"print"})");
    EXPECT_EQ(session.interface_requests[1].to_compact(), R"({"close":true})");
}

TEST_F(FileCommands, PrivacyOptionsNeedOneSetting)
{
    Session session = fresh_session();
    // "yes" isn't a boolean, so it counts as not given, and a call with neither setting is
    // refused.
    EXPECT_EQ(error_of(execute(session, "file.privacyOptions", params(R"({"removeDateTime": "yes"})"))),
              "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)");
    // Giving one setting is enough; the other keeps its value, here false.
    EXPECT_EQ(error_of(execute(session, "file.privacyOptions", params(R"({"removeDateTime": true})"))),
              R"(<ok> {"removeDateTime":true,"removePersonalInfo":false})");
    EXPECT_TRUE(session.modified);
    // Read back through the other command, which shows that the change was stored in the session
    // and not just echoed in the answer.
    EXPECT_EQ(error_of(execute(session, "file.privacy", params("{}"))),
              R"(<ok> {"removeDateTime":true,"removePersonalInfo":false})");
}

}
}
