#include "ui/close_dialog.h"

#include "doc/construct.h"
#include "ui/app_state.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

namespace calvera::ui {
namespace {

// Frames of the toolkit without a window, drawing the close dialogs of one state; clicks land on
// the places the dialogs recorded in the frame before.
class DialogFrames {
public:
    DialogFrames()
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1200, 800);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~DialogFrames() { ImGui::DestroyContext(m_context); }
    DialogFrames(const DialogFrames&) = delete;
    DialogFrames& operator=(const DialogFrames&) = delete;

    void frame(AppState& state, const std::function<void(ImGuiIO&)>& input = {})
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MouseDown[0] = false;
        if (input)
            input(io);
        state.widgets.clear();
        ImGui::NewFrame();
        draw_close_dialogs(state, 0);
        ImGui::Render();
    }

    // Settles the layout, then presses and releases the primary button on the widget's centre.
    void click(AppState& state, const std::string& widget_id, Point2 offset = {0, 0})
    {
        frame(state);
        frame(state);
        const WidgetRecord* w = find(state, widget_id);
        ASSERT_TRUE(w) << widget_id;
        const ImVec2 at((w->rect.min.x + w->rect.max.x) / 2 + offset.x, (w->rect.min.y + w->rect.max.y) / 2 + offset.y);
        frame(state, [&](ImGuiIO& io) { io.MousePos = at; });
        frame(state, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        frame(state, [&](ImGuiIO& io) { io.MousePos = at; });
    }

    static const WidgetRecord* find(const AppState& state, std::string_view id)
    {
        for (const WidgetRecord& w : state.widgets)
            if (w.id == id)
                return &w;
        return nullptr;
    }

    // The child area of the dialog whose name holds `part`, if one was drawn in the last frame.
    static const ImGuiWindow* child(std::string_view part)
    {
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->Active && std::string_view(window->Name).find(part) != std::string_view::npos)
                return window;
        return nullptr;
    }

private:
    ImGuiContext* m_context = nullptr;
};

AppState review_state(std::string language = "en")
{
    AppState state(engine::session_new(doc::new_document()));
    state.interface_language = std::move(language);
    CloseReview review;
    review.ids = {1, 2};
    review.rows.push_back(CloseRow{"Letter", "Letter.docx", "docs/Letter.docx", std::nullopt, 1});
    review.rows.push_back(CloseRow{"Draft", "Draft.docx", std::nullopt, std::nullopt, 2});
    state.close.review = review;
    return state;
}

TEST(CloseDialog, ButtonsReportTheirActionOnlyWhileTheFlowIsFree)
{
    struct Case {
        std::string widget;
        bool busy;
        std::optional<CloseDialogActionKind> action;
        std::size_t row;
    };
    const Case cases[] = {
        {"close.ok", false, CloseDialogActionKind::Apply, 0},
        {"close.saveAll", false, CloseDialogActionKind::SaveAll, 0},
        {"close.later", false, CloseDialogActionKind::Later, 0},
        {"close.cancel", false, CloseDialogActionKind::Cancel, 0},
        {"close.browse:1", false, CloseDialogActionKind::BrowseSaveAs, 1},
        {"close.ok", true, std::nullopt, 0},
        {"close.cancel", true, std::nullopt, 0},
        {"close.browse:0", true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + (c.busy ? " busy" : ""));
        DialogFrames frames;
        AppState state = review_state();
        state.close.review->busy = c.busy;
        frames.click(state, c.widget);
        ASSERT_EQ(state.close.pending_action.has_value(), c.action.has_value());
        if (c.action) {
            EXPECT_EQ(state.close.pending_action->kind, *c.action);
            EXPECT_EQ(state.close.pending_action->row, c.row);
        }
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.busy);
        // Busy or not, what the dialog says stays on show.
        EXPECT_TRUE(DialogFrames::find(state, "close.save:0"));
        EXPECT_TRUE(state.close.review->rows[0].row_choice == RowChoice::Save) << "no button changes a row";
    }
}

TEST(CloseDialog, RowCellsSetTheRowsChoice)
{
    struct Case {
        std::string widget;
        bool dont_save;
        RowChoice before;
        RowChoice after;
        Point2 offset;  // from the widget's centre
    };
    const Case cases[] = {
        {"close.later:0", false, RowChoice::Save, RowChoice::Later, {0, 0}},
        {"close.save:0", false, RowChoice::Later, RowChoice::Save, {0, 0}},
        // Anywhere on the destination cell, not only its browse button: here its folder line.
        {"close.saveAs:0", false, RowChoice::Save, RowChoice::SaveAs, {0, 8}},
        // Don't Save greys out Save and Decide later.
        {"close.later:0", true, RowChoice::Save, RowChoice::Save, {0, 0}},
        {"close.save:0", true, RowChoice::Later, RowChoice::Later, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + (c.dont_save ? " with Don't Save" : ""));
        DialogFrames frames;
        AppState state = review_state();
        CloseRow& row = state.close.review->rows[0];
        row.dont_save = c.dont_save;
        row.row_choice = c.before;
        frames.click(state, c.widget, c.offset);
        EXPECT_EQ(state.close.review->rows[0].row_choice, c.after);
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.dont_save || c.widget == "close.saveAs:0");
        EXPECT_FALSE(state.close.pending_action) << "a cell asks the flow for nothing";
    }
}

// Working in a row's name field chooses Save As for the row and edits its name; it asks the flow
// for nothing, not even a folder.
TEST(CloseDialog, TypingANameChoosesSaveAsAndAsksForNothing)
{
    DialogFrames frames;
    AppState state = review_state();
    frames.click(state, "close.name:1");
    EXPECT_EQ(state.close.review->rows[1].row_choice, RowChoice::SaveAs);
    frames.frame(state, [](ImGuiIO& io) { io.AddInputCharactersUTF8("-final"); });
    frames.frame(state);
    EXPECT_EQ(state.close.review->rows[1].name, "Draft.docx-final");
    EXPECT_EQ(state.close.review->rows[0].name, "Letter.docx");
    EXPECT_FALSE(state.close.pending_action);
}

// The Save Changes prompt gives its answer to the flow, except while the Save As dialog it opened
// is still waiting for the person.
TEST(CloseDialog, ThePromptAnswersUnlessAFileDialogIsOpen)
{
    struct Case {
        std::string widget;
        bool dialog_open;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"prompt.save", false, "save"},
        {"prompt.dontSave", false, "dontSave"},
        {"prompt.cancel", false, "cancel"},
        {"prompt.save", true, std::nullopt},
        {"prompt.cancel", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + (c.dialog_open ? " with a dialog open" : ""));
        DialogFrames frames;
        AppState state(engine::session_new(doc::new_document()));
        state.close.prompt = SaveChangesPrompt{1, "Letter", "ui.documents.closeOne", json::Value::object(), 1};
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        if (c.dialog_open)
            state.pending_file_dialog.emplace(
                PendingFileDialog{std::move(receiver), SaveFileRequest{"Letter.docx"}, SaveAsPurpose{SaveAsPlain{}}});
        frames.click(state, c.widget);
        EXPECT_EQ(state.close.prompt_answer, c.answer);
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.dialog_open);
    }
}

TEST(CloseDialog, TheErrorLineAndTheArabicLayout)
{
    DialogFrames frames;
    AppState state = review_state();
    frames.frame(state);
    EXPECT_FALSE(DialogFrames::child("document-close-error")) << "no error, no error area";
    state.close.review->error = std::string(2000, 'x') + " the save failed";
    frames.frame(state);
    frames.frame(state);
    const ImGuiWindow* error = DialogFrames::child("document-close-error");
    ASSERT_TRUE(error);
    EXPECT_LE(error->Size.y, 64.0f) << "a long error scrolls inside its area";
    EXPECT_TRUE(DialogFrames::child("document-close-grid-ltr"));

    AppState arabic = review_state("ar");
    frames.frame(arabic);
    frames.frame(arabic);
    EXPECT_TRUE(DialogFrames::child("document-close-grid-rtl")) << "each direction keeps its own scroll memory";
    const auto x = [&](std::string_view id) { return DialogFrames::find(arabic, id)->rect.min.x; };
    EXPECT_LT(x("close.dontSave:0"), x("close.later:0")) << "the check boxes are the leftmost column";
    EXPECT_LT(x("close.later:0"), x("close.save:0"));
    EXPECT_GT(x("close.ok"), x("close.saveAll")) << "the buttons run from right to left";
    EXPECT_GT(x("close.saveAll"), x("close.cancel"));
    EXPECT_GT(x("close.ok"), x("close.save:0")) << "the row starts at the right edge";
}

}
}
