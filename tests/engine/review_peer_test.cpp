// LibreOffice reads the DOCX files we save: it finds as many comments (replies included) as we
// hold, its accept-all and reject-all texts equal ours, and the content controls it knows keep
// their kinds. Checked for documents edited here and for the corpus files with tracked changes.

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

void run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

bool peer_available()
{
    return std::system("command -v soffice >/dev/null 2>&1") == 0 &&
           std::system("/usr/bin/python3 -c 'import uno' >/dev/null 2>&1") == 0;
}

std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class PeerFolder {
public:
    PeerFolder() : m_dir(fs::temp_directory_path() / ("calvera_review_peer_" + std::to_string(::getpid())))
    {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~PeerFolder() { fs::remove_all(m_dir); }

    // Saves the session's document with what LibreOffice must find in it; the counts and texts
    // are ours, taken from the document as saved.
    void add(const std::string& name, const Session& session, std::vector<std::string> controls = {})
    {
        const fs::path docx = m_dir / (name + ".docx");
        ASSERT_TRUE(docx::save_docx(session.document, docx.string()).has_value()) << name;
        auto accepted = session;
        run(accepted, "review.acceptAll");
        auto rejected = session;
        run(rejected, "review.rejectAll");
        json::Value expect = json::Value::object({
            {"comments", static_cast<std::uint64_t>(session.document.comments->size())},
            {"accepted", body_text(accepted)},
            {"rejected", body_text(rejected)},
        });
        if (!controls.empty()) {
            json::Value kinds = json::Value::array();
            for (auto& kind : controls)
                kinds.push(json::Value(kind));
            expect.set("controls", std::move(kinds));
        }
        std::ofstream(m_dir / (name + ".expect.json"), std::ios::binary) << expect.to_compact();
        m_files.push_back(docx.string());
    }

    // The peer's report of every difference; empty when LibreOffice agrees on everything.
    std::string compare() const
    {
        const fs::path script = fs::path(CALVERA_SOURCE_DIR) / "tests" / "engine" / "peer" / "review_peer.py";
        std::string command = "cd " + shell_quoted(m_dir.string()) + " && HOME=" + shell_quoted(m_dir.string()) +
                              " timeout 1500 /usr/bin/python3 " + shell_quoted(script.string());
        for (const auto& file : m_files)
            command += " " + shell_quoted(file);
        command += " > report.txt 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(m_dir / "report.txt", std::ios::binary);
        std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (status != 0 && report.empty())
            report = "the peer script failed with status " + std::to_string(status);
        return status == 0 ? std::string() : report;
    }

private:
    fs::path m_dir;
    std::vector<std::string> m_files;
};

Session edited_document()
{
    auto session = session_new(doc::document_from_plain_text("The first line of text\nسلام عليكم يا صديقي\nA third line"));
    session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 9)};
    run(session, "review.newComment", json::Value::object({{"text", "a remark"}}));
    run(session, "review.reply", json::Value::object({{"id", 0}, {"text", "a reply"}}));
    run(session, "review.reply", json::Value::object({{"id", 0}, {"text", "another reply"}}));
    session.selection = selection_caret(doc::body_pos(2, 0));
    run(session, "review.newComment", json::Value::object({{"text", "ملاحظة"}}));
    run(session, "review.trackChanges", json::Value::object({{"value", true}}));
    // Not at the paragraph's end: LibreOffice joins an insertion there with one that opens the next
    // paragraph by the same author in the same second, and rejecting the pair then takes the
    // paragraph break with it.
    const auto* first = doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
    session.selection = selection_caret(doc::body_pos(0, first->text().find(" of text")));
    run(session, "text.insert", json::Value::object({{"text", " and more"}}));
    session.selection = Selection{doc::body_pos(1, 0), doc::body_pos(1, 9)};
    run(session, "text.insert", json::Value::object({{"text", "مرحبا"}}));
    // "third " goes; the comment's markers stand before the text.
    const auto* third = doc::paragraph_at(session.document, doc::StoryRef::body(), {2});
    const std::uint64_t at = third->text().find("third");
    session.selection = Selection{doc::body_pos(2, at), doc::body_pos(2, at + 6)};
    run(session, "text.delete");
    return session;
}

Session controls_document()
{
    auto session = session_new(doc::document_from_plain_text("Name: \nAgreed: \nColour: \nDate: \nPhoto: "));
    const auto at_end = [&](std::uint32_t block) {
        const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
        session.selection = selection_caret(doc::body_pos(block, paragraph->text().size()));
    };
    at_end(0);
    run(session, "developer.richText", json::Value::object({{"tag", "name"}}));
    at_end(1);
    run(session, "developer.checkBox", json::Value::object({{"checked", true}}));
    at_end(2);
    run(session, "developer.dropDown",
        json::Value::object({{"items", json::Value::array({json::Value("Red"), json::Value("Green")})}}));
    run(session, "developer.chooseItem", json::Value::object({{"index", 1}}));
    at_end(3);
    run(session, "developer.datePicker", json::Value::object({{"date", "2024-05-06"}}));
    at_end(4);
    run(session, "developer.picture");
    return session;
}

// Controls inserted while changes are tracked: rejecting every change takes them away with what
// they show.
Session tracked_controls_document()
{
    auto session = session_new(doc::document_from_plain_text("Name:  and more\nAgreed: "));
    run(session, "review.trackChanges", json::Value::object({{"value", true}}));
    session.selection = selection_caret(doc::body_pos(0, 6));
    run(session, "developer.richText", json::Value::object({{"tag", "name"}}));
    session.selection = selection_caret(doc::body_pos(1, 8));
    run(session, "developer.checkBox", json::Value::object({{"checked", true}}));
    return session;
}

TEST(ReviewPeer, LibreOfficeAgreesOnCommentsChangesAndControls)
{
    if (!peer_available())
        GTEST_SKIP() << "soffice or python3-uno is missing; the LibreOffice comparison is skipped";
    PeerFolder folder;
    folder.add("edited", edited_document());
    folder.add("controls", controls_document(), {"richText", "checkBox", "dropDown", "date", "picture"});
    folder.add("tracked-controls", tracked_controls_document(), {"richText", "checkBox"});

    const fs::path corpus = fs::path(CALVERA_SOURCE_DIR).parent_path() / "shared" / "corpus" / "docx";
    // The corpus files with tracked changes on which LibreOffice's reading of our file agrees with ours. Not listed:
    // RA001, on which LibreOffice reads our file as it reads the original and both differences are LibreOffice's.
    // Accepting all, it keeps the second floating table, whose rows are deleted and whose text was moved in and then
    // deleted (w:moveTo around w:del), and leaves the first, whose rows are inserted, out of the body text (it holds
    // floating tables in frames); the two tables have the same words, so its text seems to hold the first table one
    // paragraph late. Rejecting all, it keeps the last row of the fourth table, inserted but holding an untracked "2"
    // and a deleted "1", as "21" (ReviewRows.RowsReadFromDocxGoWithAllTheirText holds our side to both constructs).
    // Also not listed: RP051 (LibreOffice leaves some of its changes unresolved) and HC031, whose texts differ away
    // from its changes, and in LibreOffice's reading of the original file as well: LibreOffice holds its equation as an
    // embedded formula object that its paragraph strings leave out, where our text gives the equation's linear form,
    // and it gives the DATE field the date of loading, where the file and our text keep the result Word stored.
    const char* tracked[] = {
        "poi__delins.docx",
        "oxsdk__632399964516872542_1.docx",
        "oxsdk__BackgroundReport_-_THE_WORKING_GROUP_ON_INTERNET_GOVERNANCE.docx",
    };
    if (fs::is_directory(corpus)) {
        for (const char* name : tracked) {
            std::ifstream in(corpus / name, std::ios::binary);
            if (!in)
                continue;
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto document = docx::read_docx(bytes);
            ASSERT_TRUE(document.has_value()) << name << ": " << document.error().message();
            folder.add(fs::path(name).stem().string(), session_new(std::move(*document)));
        }
    }
    EXPECT_EQ(folder.compare(), "");
}

}
}
