/*
 * Runs the tab workspace without a window: each test makes an AppState with started(), opens
 * documents with open_in_new_tab and changes between them with activate_document_tab. The document
 * shown is state.session, where edits go through engine::execute; the others wait in
 * state.workspace.background_tabs, while tab_order and tab_times are kept by tab id. Ids count up
 * from 1 in a fresh state, so the tests can name tabs by number. The time is passed in as an
 * argument, which lets stamps be compared exactly.
 */
#include "ui/frame/document_tabs.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// In milliseconds, this is 2023-11-14T22:13:20Z, as the timestamp table at the end spells out.
constexpr std::int64_t kNow = 1'700'000'000'000;

// The desktop's start: a blank document that gives way to the first one opened.
AppState started()
{
    AppState state(engine::session_new(doc::new_document()));
    // The start document is known by its session's generation. It is recorded before
    // init_document_tabs runs, and the tests then find active_tab at 0.
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    return state;
}

// A failing command gives "error", so a comparison fails with a readable value. A reply that
// succeeds must hold a string under "text", which is read without a check.
std::string body_text(engine::Session& session)
{
    auto text = engine::execute(session, "document.text", json::Value::object());
    return text ? std::string(*text->get("text")->as_string()) : "error";
}

// A real .docx on disk, removed with its folder at the end of the test. The folder name holds only
// the process id, so a test should keep one TempDocx alive at a time.
class TempDocx {
public:
    TempDocx()
    {
        m_dir = fs::temp_directory_path() / ("calvera-tabs-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The file is written by a session of its own, so the AppState under test first meets it
        // through file.open.
        engine::Session session = engine::session_new(doc::new_document());
        (void)engine::execute(session, "text.insert", json::Value::object({{"text", "saved words"}}));
        m_path = (m_dir / "letter.docx").string();
        // An ASSERT would not compile here, because it returns from the function and a constructor
        // cannot return a value.
        EXPECT_TRUE(engine::execute(session, "file.save", json::Value::object({{"path", m_path}})));
    }
    ~TempDocx() { fs::remove_all(m_dir); }
    const std::string& path() const { return m_path; }
    // Names the same file through an extra "." folder, so comparing the two paths as plain strings
    // would find them different.
    std::string other_spelling() const { return (m_dir / "." / "letter.docx").string(); }

private:
    fs::path m_dir;
    std::string m_path;
};

TEST(DocumentTabs, NewDocumentsGetTabsNamesAndTimes)
{
    AppState state = started();
    EXPECT_TRUE(state.workspace.tabs_ready);
    EXPECT_EQ(state.workspace.active_tab, 0u) << "the start document has no tab";
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    // The start document took no id, so the first opened tab is 1.
    EXPECT_EQ(state.workspace.tab_order, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(state.workspace.active_tab, 2u);
    // Two tabs are open and one of them is in state.session, which leaves one; a kept start
    // document would make it two.
    EXPECT_EQ(state.workspace.background_tabs.size(), 1u) << "the untouched start document is dropped";
    EXPECT_EQ(document_tabs_reply(state).to_compact(),
              R"({"active":2,"closing":false,"documents":[)"
              R"({"createdAt":1700000000000,"dirty":false,"id":1,"lastEditAt":null,"name":"Document1","path":null},)"
              R"({"createdAt":1700000000000,"dirty":false,"id":2,"lastEditAt":null,"name":"Document2","path":null}]})");

    // Only an edit moves the last-edit time.
    refresh_tab_times(state, kNow + 5);
    EXPECT_FALSE(state.workspace.tab_times[2].modified);
    (void)engine::execute(state.session, "text.insert", json::Value::object({{"text", "x"}}));
    // Tab 2 was edited while shown and goes to the background before the times are refreshed. Its
    // stamp is kNow + 9, the time of the refresh that noticed the edit.
    ASSERT_TRUE(activate_document_tab(state, 1));
    refresh_tab_times(state, kNow + 9);
    EXPECT_EQ(state.workspace.tab_times[2].modified, kNow + 9);
    EXPECT_FALSE(state.workspace.tab_times[1].modified);
}

TEST(DocumentTabs, SwitchingKeepsEachDocumentAndItsSettingsFollow)
{
    AppState state = started();
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    (void)engine::execute(state.session, "text.insert", json::Value::object({{"text", "first"}}));
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    (void)engine::execute(state.session, "text.insert", json::Value::object({{"text", "second"}}));
    (void)engine::execute(state.session, "view.zoom", json::Value::object({{"value", 150}}));
    // The zoom was set to 150 percent while tab 2 was shown, so finding 1.5 on tab 1 proves it was
    // carried over.
    ASSERT_TRUE(activate_document_tab(state, 1));
    EXPECT_EQ(body_text(state.session), "first");
    EXPECT_FLOAT_EQ(state.session.view.zoom, 1.5f) << "the view is the program's, not the document's";
    ASSERT_TRUE(activate_document_tab(state, 2));
    EXPECT_EQ(body_text(state.session), "second");
    EXPECT_EQ(activate_document_tab(state, 7).error(), "no such document tab");
    EXPECT_TRUE(activate_document_tab(state, 2)) << "the active tab is already shown";
}

TEST(DocumentTabs, WorkInTheStartDocumentIsKept)
{
    AppState state = started();
    (void)engine::execute(state.session, "text.insert", json::Value::object({{"text", "typed first"}}));
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    // One open gives two tabs here, since typing made the start document worth a tab of its own.
    EXPECT_EQ(state.workspace.tab_order.size(), 2u);
    ASSERT_TRUE(activate_document_tab(state, state.workspace.tab_order.front()));
    EXPECT_EQ(body_text(state.session), "typed first");
}

TEST(DocumentTabs, OpeningAFileTwiceShowsItsTab)
{
    TempDocx file;
    AppState state = started();
    ASSERT_TRUE(open_in_new_tab(state, "file.open", json::Value::object({{"path", file.path()}}), kNow));
    EXPECT_EQ(state.workspace.tab_order, (std::vector<std::uint64_t>{1}));
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    // The path is spelled differently, yet the reply names tab 1, which is activated, and the
    // count stays at two.
    const auto again = open_in_new_tab(state, "file.open", json::Value::object({{"path", file.other_spelling()}}), kNow);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->to_compact(), R"({"tab":1})");
    EXPECT_EQ(state.workspace.active_tab, 1u);
    EXPECT_EQ(state.workspace.tab_order.size(), 2u);
    EXPECT_EQ(body_text(state.session), "saved words");
    EXPECT_EQ(untitled_document_name(state.session, std::nullopt), "letter");

    // A failed open leaves the workspace as it was, the id used up.
    const auto failed = open_in_new_tab(state, "file.open", json::Value::object({{"path", "/no/such/file.docx"}}), kNow);
    ASSERT_FALSE(failed);
    EXPECT_EQ(state.workspace.active_tab, 1u);
    EXPECT_EQ(state.workspace.tab_order.size(), 2u);
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    // Ids 1 and 2 are open and 3 went to the failed open, so this document is 4.
    EXPECT_EQ(state.workspace.active_tab, 4u);
}

TEST(DocumentTabs, AtMostSixtyFourTabsAndTheirOrder)
{
    AppState state = started();
    // The untouched start document is dropped at the first open, so these 64 documents fill the
    // list exactly.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow)) << i;
    EXPECT_EQ(open_in_new_tab(state, "file.new", json::Value::object(), kNow).error(),
              "At most 64 document tabs can be open.");
    // The limit also holds for a session that is already made and goes straight to the background.
    EXPECT_EQ(add_background_tab(state, engine::session_new(doc::new_document())).error(),
              "At most 64 document tabs can be open.");

    const auto moved = move_document_tab(state, 64, 0);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->to_compact().starts_with(R"({"order":[64,1,2,)"));
    // With 64 tabs the valid positions are 0 to 63.
    EXPECT_EQ(move_document_tab(state, 3, 64).error(), "tab index is outside the document list");
    EXPECT_EQ(move_document_tab(state, 99, 0).error(), "no such document tab");
}

TEST(DocumentTabs, TimestampsOfTheCoreProperties)
{
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> ms;
    };
    // An offset is taken off to reach UTC: 00:13:20+02:00 is 22:13:20 of the day before. A date
    // alone means midnight UTC, which is 80,000 seconds before kNow.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2023-11-14T22:13:20Z", kNow},
        {"2023-11-14T22:13:20.250Z", kNow + 250},
        {"2023-11-15T00:13:20+02:00", kNow},
        {"2023-11-14", kNow - (22 * 3600 + 13 * 60 + 20) * 1000LL},
        {"2023-13-01T00:00:00Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_iso_timestamp(c.text), c.ms) << c.text;
}

}
}
