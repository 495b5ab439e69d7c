#include "ui/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

TEST(CloseFlow, SaveAsTargetsNeverOverwriteOrCollide)
{
    Desk desk;
    const TempFolder folder("targets");
    const std::string taken = folder.file("taken.docx");
    const std::uint64_t other = desk.open("other", taken, false);
    (void)other;
    const std::uint64_t a = desk.open("a words");
    const std::uint64_t b = desk.open("b words");
    ASSERT_EQ(desk.run("ui.documents.closeGroup", json::Value::object({{"id", other}, {"scope", "others"}}))
                  .to_compact(),
              R"({"pending":"closeDocuments"})");
    ASSERT_TRUE(activate_document_tab(desk.state, a));
    CloseRow& row = desk.state.close.review->rows[0];
    row.location = folder.path().string();
    row.name = "taken.docx";
    // The existing file is kept: the target becomes its next revision.
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt), folder.file("taken-2.docx"));
    row.name = "taken.pdf";
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt).error(), "Choose an editable document format for Save As.");
    row.name = "CON.docx";
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt).error(), "invalid filename");
    EXPECT_EQ(path_open_in_other_tab(desk.state, folder.file("./taken.docx")),
              std::optional<std::string>("This file is already open in another tab. Choose a different name."));
    ASSERT_TRUE(activate_document_tab(desk.state, other));
    EXPECT_EQ(path_open_in_other_tab(desk.state, taken), std::nullopt) << "the active document may save over itself";
    (void)b;
}

TEST(CloseFlow, RevisionNamesAndFileNameRule)
{
    const TempFolder folder("revisions");
    std::ofstream(folder.file("report.docx")) << "x";
    std::ofstream(folder.file("report-2.docx")) << "x";
    EXPECT_EQ(next_revision_path(folder.file("report.docx")), folder.file("report-3.docx"));
    EXPECT_EQ(next_revision_path(folder.file("report-2.docx")), folder.file("report-3.docx"));
    EXPECT_EQ(next_revision_name("Draft.docx"), "Draft.docx");
    EXPECT_EQ(next_revision_name("Draft-4.docx"), "Draft-5.docx");
    EXPECT_EQ(next_revision_name("a-99999999999999999999.docx").error().kind, RevisionErrorKind::NumberTooLarge);
    EXPECT_EQ(revision_error_text(next_revision_path(folder.file("gone/x.docx")).error()).rfind(
                  "cannot inspect the revision directory: ", 0),
              0u);
    for (const char* bad : {"", ".", "..", "a.", "a ", "CON.docx", "lpt1", "a:b.docx", "tab\t.docx"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(file_name_is_valid(bad));
    }
    for (const char* good : {"report.docx", "CONSOLE.docx", "تقرير.docx", ".hidden"})
        EXPECT_TRUE(file_name_is_valid(good)) << good;
    EXPECT_FALSE(file_name_is_valid(std::string(256, 'a')));
}

TEST(CloseDialog, DestinationsColumnsAndMenuEntries)
{
    struct Case {
        std::optional<std::string> path;
        std::optional<std::string> location;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"docs/report.docx", std::nullopt, "docs"},
        {"/report.docx", std::nullopt, "/"},
        {"C:\\report.docx", std::nullopt, "C:\\"},
        {"report.docx", std::nullopt, "Choose a folder when saving"},
        {std::nullopt, std::nullopt, "Choose a folder when saving"},
        {"docs/report.docx", "/chosen", "/chosen"},
    };
    for (const Case& c : cases) {
        CloseRow row;
        row.path = c.path;
        row.location = c.location;
        EXPECT_EQ(destination_label(row), c.shown);
    }
    EXPECT_EQ(close_column_order(true), (std::array<std::size_t, 5>{4, 3, 2, 1, 0}));
    EXPECT_NE(close_grid_scroll_id(true), close_grid_scroll_id(false));

    const auto last = tab_close_actions({1, 2}, 2, false, false);
    EXPECT_EQ(last[3].label, "Close tabs to the right");
    EXPECT_FALSE(last[3].enabled) << "nothing follows the last tab";
    EXPECT_TRUE(last[2].enabled);
    const auto only = tab_close_actions({1}, 1, true, false);
    EXPECT_FALSE(only[2].enabled) << "no other document to close";
    EXPECT_EQ(only[3].label, "Close tabs below");
    EXPECT_EQ(tab_close_actions({1, 2}, 1, false, true)[3].label, "Close following tabs");
    const TabCloseCommand others = tab_close_command(last[2]);
    EXPECT_EQ(others.id, "ui.documents.closeGroup");
    EXPECT_EQ(others.params.to_compact(), R"({"id":2,"scope":"others"})");
}

// Whatever is asked and answered, in whatever order, a document with unsaved changes leaves the
// workspace only when the person said not to save it, or once its words are in a file.
TEST(CloseFlow, NoSequenceOfRequestsLosesUnsavedWork)
{
    std::mt19937 random(20240611);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> choices = {"save",   "saveAs",         "browseSaveAs", "remove", "saveAll",
                                              "saveAsAll", "removeSelected", "apply",     "later",  "cancel"};
    const std::vector<std::string> answers = {"save", "saveAs", "later", "dontSave", "cancel", "maybe"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Desk desk;
        const TempFolder folder("random");
        std::map<std::uint64_t, std::string> marker;
        const std::size_t tabs = 1 + pick(4);
        for (std::size_t i = 0; i < tabs; ++i) {
            const std::string words = "words of round " + std::to_string(round) + " tab " + std::to_string(i);
            std::optional<std::string> path;
            if (pick(2))
                path = folder.file("file" + std::to_string(i) + ".docx");
            const std::uint64_t id = desk.open(words, path, pick(4) != 0);
            marker[id] = words;
        }
        auto saved_somewhere = [&](const std::string& words) {
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (text_of_file(entry.path().string()).starts_with(words))
                    return true;
            return false;
        };
        for (int step = 0; step < 25; ++step) {
            // What the dialogs will answer during this step.
            for (int i = 0; i < 3; ++i) {
                switch (pick(4)) {
                case 0:
                    desk.dialogs->answers.push_back(FileDialogPicked{});
                    break;
                case 1:
                    desk.dialogs->answers.push_back(FileDialogUnavailable{"no dialog"});
                    break;
                case 2:
                    desk.dialogs->answers.push_back(
                        FileDialogPicked{folder.file("pick" + std::to_string(step) + "-" + std::to_string(i) +
                                                     (pick(3) ? ".docx" : ".txt"))});
                    break;
                default:
                    desk.dialogs->answers.push_back(FileDialogPicked{folder.file("no-such/x.docx")});
                }
            }
            std::map<std::uint64_t, bool> dirty_before;
            for (const auto& [id, words] : marker)
                if (const OpenTab open = find_open_tab(desk.state, id); open.session && desk.is_open(id))
                    dirty_before[id] = open.session->modified;
            std::set<std::uint64_t> may_drop;
            const auto& order = desk.state.workspace.tab_order;
            const std::uint64_t any_tab = order.empty() ? 0 : order[pick(order.size())];
            switch (pick(6)) {
            case 0:
                desk.run("ui.documents.closeAll");
                break;
            case 1:
                desk.run("ui.documents.closeOne", json::Value::object({{"id", any_tab}, {"quit", pick(2) == 0}}));
                break;
            case 2: {
                static const char* kScopes[] = {"all", "others", "right", "up"};
                desk.run("ui.documents.closeGroup", json::Value::object({{"id", any_tab}, {"scope", kScopes[pick(4)]}}));
                break;
            }
            case 3: {
                const std::string& choice = choices[pick(choices.size())];
                if (desk.state.close.review && !desk.state.close.saving && !desk.state.close.review->busy) {
                    for (const CloseRow& row : desk.state.close.review->rows) {
                        if ((choice == "remove" && row.tab == any_tab) || (choice == "removeSelected" && row.checked) ||
                            (choice == "apply" && row.dont_save))
                            may_drop.insert(row.tab);
                    }
                }
                desk.run("ui.documents.choice", json::Value::object({{"choice", choice}, {"id", any_tab}}));
                break;
            }
            case 4: {
                const std::string& a = answers[pick(answers.size())];
                if (a == "dontSave" && desk.state.close.prompt)
                    may_drop.insert(desk.state.close.prompt->tab);
                desk.run("ui.saveChanges", answer(a));
                break;
            }
            default: {
                json::Value edit = json::Value::object({{"id", any_tab}});
                static const char* kRowChoices[] = {"save", "saveAs", "later"};
                edit.set("choice", kRowChoices[pick(3)]);
                edit.set("dontSave", pick(3) == 0);
                edit.set("checked", pick(3) != 0);
                if (pick(2))
                    edit.set("name", pick(2) ? "renamed.docx" : "bad:name.docx");
                desk.run("ui.closeDialog", edit);
            }
            }
            for (int frame = 0; frame < 3; ++frame)
                handle_close_flow_frame(desk.state);
            if (desk.state.close.may_close_window) {
                // The window closes now and takes every tab with it.
                for (const auto& [id, words] : marker) {
                    const OpenTab open = find_open_tab(desk.state, id);
                    EXPECT_FALSE(desk.is_open(id) && open.session && open.session->modified && !may_drop.contains(id))
                        << "the window may close over tab " << id << " at step " << step;
                }
            }
            for (const auto& [id, was_dirty] : dirty_before) {
                if (!was_dirty || desk.is_open(id) || may_drop.contains(id))
                    continue;
                EXPECT_TRUE(saved_somewhere(marker[id])) << "tab " << id << " closed with unsaved work at step " << step;
            }
            desk.dialogs->answers.clear();
            if (desk.state.close.may_close_window)
                break;
        }
    }
}

}
}
