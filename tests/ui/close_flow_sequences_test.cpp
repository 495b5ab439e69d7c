/*
 * Plays sixty rounds of random close requests, answers and row edits against a fresh desk, up to
 * 25 steps each. A step queues file dialog answers, notes which tabs are modified, works out which
 * of them the chosen action is allowed to drop, runs the action and then handles a few frames.
 * Afterwards it compares the open tabs with those notes. The permissions must be worked out before
 * the action runs, because the action can remove the very rows and prompt they are read from.
 */
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

// Whatever is asked and answered, in whatever order, a document with unsaved changes leaves the
// workspace only when the person said not to save it, or once its words are in a file.
TEST(CloseFlow, NoSequenceOfRequestsLosesUnsavedWork)
{
    // The fixed seed makes a run repeatable, so the round and step in a failure message lead back
    // to the same sequence.
    std::mt19937 random(20240611);
    // Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> choices = {"save",   "saveAs",         "browseSaveAs", "remove", "saveAll",
                                              "saveAsAll", "removeSelected", "apply",     "later",  "cancel"};
    // "maybe" is no valid answer, and "later" is refused by the prompt for a single document;
    // neither may cost a tab.
    const std::vector<std::string> answers = {"save", "saveAs", "later", "dontSave", "cancel", "maybe"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Desk desk;
        const TempFolder folder("random");
        // Maps a tab id to the words typed into it, unique by round and tab. With at most four
        // tabs the numbers stay at one digit, so no marker is the beginning of another in the same
        // round.
        std::map<std::uint64_t, std::string> marker;
        const std::size_t tabs = 1 + pick(4);
        for (std::size_t i = 0; i < tabs; ++i) {
            const std::string words = "words of round " + std::to_string(round) + " tab " + std::to_string(i);
            std::optional<std::string> path;
            if (pick(2))
                path = folder.file("file" + std::to_string(i) + ".docx");
            // About three tabs in four get further typing after their words, and half have a file,
            // so clean and untitled documents are mixed.
            const std::uint64_t id = desk.open(words, path, pick(4) != 0);
            marker[id] = words;
        }
        // Compares only the beginning, because a dirty tab has more text after its marker words.
        auto saved_somewhere = [&](const std::string& words) {
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (text_of_file(entry.path().string()).starts_with(words))
                    return true;
            return false;
        };
        for (int step = 0; step < 25; ++step) {
            // What the dialogs will answer during this step.
            for (int i = 0; i < 3; ++i) {
                // One action may save several documents, so three answers are queued: a cancel, a
                // dialog that is unavailable, a usable path or a path in a folder that does not
                // exist. Step and position go into a usable name, as in pick7-2.docx, so two picks
                // in a round do not collide.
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
            // Taken before the action, because a tab that has closed can no longer be asked
            // whether it was modified.
            std::map<std::uint64_t, bool> dirty_before;
            for (const auto& [id, words] : marker)
                if (const OpenTab open = find_open_tab(desk.state, id); open.session && desk.is_open(id))
                    dirty_before[id] = open.session->modified;
            // The tabs this step may close without saving. It starts empty at every step, so leave
            // given for one action does not carry over to the next.
            std::set<std::uint64_t> may_drop;
            const auto& order = desk.state.workspace.tab_order;
            // The id is copied out before the action changes tab_order. With no tabs open 0 is
            // used, which also keeps pick from being called with 0.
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
                // While a save is running the review refuses choices, so nothing is allowed to go
                // then, and a tab that vanished unsaved would fail the check below.
                if (desk.state.close.review && !desk.state.close.saving && !desk.state.close.review->busy) {
                    // "remove" covers the row named by the id, "removeSelected" the checked rows,
                    // and "apply" the rows marked Don't Save. The other choices give no leave to
                    // drop a document.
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
                // The answer counts only while a prompt is open, and only for the tab that prompt
                // is about.
                if (a == "dontSave" && desk.state.close.prompt)
                    may_drop.insert(desk.state.close.prompt->tab);
                desk.run("ui.saveChanges", answer(a));
                break;
            }
            // Row edits add nothing to may_drop, even with dontSave set: the mark takes effect
            // only once the review is applied.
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
            // Replies from dialogs and follow-up work are picked up as frames are handled, so a
            // few are run before the result is judged.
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
                // Leaves the tabs that were modified before the step, are gone now and had no
                // leave to go; the words of those must be in a file.
                if (!was_dirty || desk.is_open(id) || may_drop.contains(id))
                    continue;
                EXPECT_TRUE(saved_somewhere(marker[id])) << "tab " << id << " closed with unsaved work at step " << step;
            }
            // Unused answers are dropped, so the next step draws only on the ones it queues
            // itself.
            desk.dialogs->answers.clear();
            if (desk.state.close.may_close_window)
                break;
        }
    }
}

}
}
