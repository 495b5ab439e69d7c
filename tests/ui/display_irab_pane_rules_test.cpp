// The i'rab view in the window: the grammar rules' readings beside the analysis, the context menu's
// i'rab submenus, and the learning pane's picks and view tabs.

#include "display_irab_pane_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace irab_pane_fixtures;

// The ids of the rules' reading rows the last frame drew: "irab.rule:<index>:<word>:<details>".
std::vector<std::string> rule_rows(const AppState& state)
{
    std::vector<std::string> out;
    for (const WidgetRecord& w : state.widgets) {
        if (w.id.starts_with("irab.rule:"))
            out.push_back(w.id.substr(w.id.find(':', std::string_view("irab.rule:").size()) + 1));
    }
    return out;
}

const std::string kRulesLabel = "irab.rules.label:Grammar Rules via Engines 0.1.0 engines-cv-tester-20261118c on nvlex pack r4";

TEST_F(IrabPane, TheGrammarRulesReadingsStandBesideTheAnalysis)
{
    show(sentence());
    (void)until_status("ready");
    keep_screenshot(until_widget(kRulesLabel), "irab-pane-rules");
    EXPECT_TRUE(drew("Readings of the grammar rules"));
    EXPECT_TRUE(drew("Drafts of the rules: they are never written into the document."));
    // The endings written agree with the rules here, so the subject and the object keep their
    // roles and cases; the verb has no nominal role, so only its word class is shown.
    const std::vector<std::string> expected = {
        std::string(kVerb) + ":Verb",
        std::string(kSubject) + ":\u0641\u0627\u0639\u0644 (subject of a verb) \u00B7 Nominative",
        std::string(kObject) + ":\u0645\u0641\u0639\u0648\u0644 \u0628\u0647 (object) \u00B7 Accusative",
    };
    EXPECT_EQ(rule_rows(app->state), expected);

    run("ui.language", json::Value::object({{"value", "ar"}}));
    keep_screenshot(until_widget(kRulesLabel), "irab-pane-rules-arabic");
    EXPECT_TRUE(drew("\u0642\u0631\u0627\u0621\u0627\u062A \u0627\u0644\u0642\u0648\u0627\u0639\u062F "
                     "\u0627\u0644\u0646\u062D\u0648\u064A\u0629"));
    EXPECT_FALSE(drew("Readings of the grammar rules"));
    // The rules' own messages stay; the word class and the case are named in Arabic.
    const std::vector<std::string> arabic = rule_rows(app->state);
    ASSERT_EQ(arabic.size(), 3u);
    EXPECT_TRUE(arabic[0].ends_with(":\u0641\u0639\u0644")) << arabic[0];
    EXPECT_TRUE(arabic[1].ends_with("(subject of a verb) \u00B7 \u0645\u0631\u0641\u0648\u0639")) << arabic[1];
}

TEST_F(IrabPane, ASelectionOfSeveralWordsShowsTheRulesReadingsOfThoseWords)
{
    show(sentence());
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", sentence()}}));
    (void)until_status("ready");
    // From inside the first paragraph's subject to the end of the second paragraph's verb: the
    // subject and the object of the first sentence, then the verb of the second.
    const std::size_t subject_start = std::string(kVerb).size() + 1;
    app->state.session.selection = engine::Selection{doc::Pos{doc::StoryRef::body(), {0}, subject_start + 2},
                                                     doc::Pos{doc::StoryRef::body(), {1}, std::string(kVerb).size()}};
    // The caret's frames drew the label too: wait for the selection's own rows first.
    (void)until_widget("irab.selected:2:" + std::string(kVerb));
    keep_screenshot(until_widget(kRulesLabel), "irab-pane-rules-selection");
    EXPECT_TRUE(drew("Readings of the grammar rules"));
    const std::vector<std::string> expected = {
        std::string(kSubject) + ":\u0641\u0627\u0639\u0644 (subject of a verb) \u00B7 Nominative",
        std::string(kObject) + ":\u0645\u0641\u0639\u0648\u0644 \u0628\u0647 (object) \u00B7 Accusative",
        std::string(kVerb) + ":Verb",
    };
    EXPECT_EQ(rule_rows(app->state), expected);
    EXPECT_FALSE(drew("The grammar rules read nothing in the selected words."));

    run("ui.language", json::Value::object({{"value", "ar"}}));
    keep_screenshot(until_widget(kRulesLabel), "irab-pane-rules-selection-arabic");
    const std::vector<std::string> arabic = rule_rows(app->state);
    ASSERT_EQ(arabic.size(), 3u);
    EXPECT_TRUE(arabic[2].ends_with(":\u0641\u0639\u0644")) << arabic[2];

    // Only the space between the verb and the subject: no word, so no readings and no rows.
    app->state.session.selection = engine::Selection{doc::Pos{doc::StoryRef::body(), {0}, subject_start - 1},
                                                     doc::Pos{doc::StoryRef::body(), {0}, subject_start}};
    (void)settle();
    EXPECT_TRUE(rule_rows(app->state).empty());
}

TEST_F(IrabPane, APackOfAnotherRevisionGivesNoRulesReadings)
{
    // The shipped pack with a byte more: the analysis still reads it, the rules refuse it.
    testing_support::TempFolder folder;
    const std::filesystem::path copy = std::filesystem::path(folder.path()) / "longer.orqpack";
    std::filesystem::copy_file(std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack", copy);
    std::ofstream(copy, std::ios::binary | std::ios::app).put('\0');
    set_irab_grammar_pack(copy.string());
    show(sentence());
    keep_screenshot(until_status("ready"), "irab-pane-rules-refused");
    EXPECT_TRUE(widget("irab.word:" + std::string(kObject))) << "the analysis itself is shown";
    EXPECT_FALSE(widget(kRulesLabel));
    EXPECT_FALSE(drew("Readings of the grammar rules"));
    EXPECT_TRUE(rule_rows(app->state).empty());
}


// The context menu's i'rab submenus report the word under the caret as the panel does.
TEST_F(IrabPane, TheContextMenuReportsTheCaretsWordInItsIrabSubmenus)
{
    show(sentence());
    (void)until_status("ready");
    ASSERT_TRUE(app->state.canvas->caret);
    const CanvasCaret caret = *app->state.canvas->caret;
    control("ui.click", json::Value::object({{"x", caret.top.x + 1}, {"y", caret.top.y + caret.length / 2}, {"button", "right"}}));
    (void)settle();
    // Inside the object, two bytes in, whatever place the click gave the caret: the answer's span
    // holds it. The open menu reads the caret every frame.
    const std::size_t inside = kVerb.size() + 1 + kSubject.size() + 1 + 2;
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, inside})}}));
    (void)settle();
    const auto open = [&](std::string_view id) {
        const auto entry = widget(id);
        ASSERT_TRUE(entry) << id;
        control("ui.move", json::Value::object({{"x", (entry->rect.min.x + entry->rect.max.x) / 2},
                                                 {"y", (entry->rect.min.y + entry->rect.max.y) / 2}}));
        for (int i = 0; i < 6; ++i)
            (void)settle();
    };
    open("menu:I'rab");
    keep_screenshot(settle(), "irab-context-word");
    EXPECT_TRUE(drew("Grammatical role: Direct object"));
    EXPECT_TRUE(drew("Grammatical case: Accusative"));
    EXPECT_TRUE(drew("Part of speech: Noun"));
    EXPECT_TRUE(drew("Draft lexicon: for testing only."));
    EXPECT_TRUE(drew("Engines grammar rules (engine-orq) 0.1.0"));
    open("menu:Beta analysis");
    keep_screenshot(settle(), "irab-context-beta");
    EXPECT_TRUE(drew(std::string(kObject) + ": Direct object (Accusative)"));

    // Its report is shown for editing before anything is kept.
    const auto report = widget("irab.beta.report");
    ASSERT_TRUE(report);
    control("ui.click", json::Value::object({{"x", (report->rect.min.x + report->rect.max.x) / 2},
                                              {"y", (report->rect.min.y + report->rect.max.y) / 2}}));
    (void)settle();
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, kAnswerReportDialog);
}

// The verb vowelled, its two nouns bare: nothing tells the subject from the object, so the panel
// asks. The user's picks go to a data folder of the test's own.
constexpr std::string_view kBareSubject = "\u0627\u0644\u0637\u0627\u0644\u0628";
constexpr std::string_view kBareObject = "\u0627\u0644\u062F\u0631\u0633";

std::string open_sentence() { return std::string(kVerb) + " " + std::string(kBareSubject) + " " + std::string(kBareObject); }

class IrabLearningPane : public IrabPane {
protected:
    void SetUp() override
    {
        data = std::filesystem::temp_directory_path() / ("calvera-irab-data-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        local = std::make_unique<testing_support::EnvValue>("LOCALAPPDATA", std::nullopt);
        xdg = std::make_unique<testing_support::EnvValue>("XDG_DATA_HOME", data.string());
        IrabPane::SetUp();
    }
    void TearDown() override
    {
        IrabPane::TearDown();
        xdg.reset();
        local.reset();
        std::filesystem::remove_all(data);
    }

    static std::string read_file(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    [[nodiscard]] std::filesystem::path learning_file() const { return data / "Norvel" / "NorvelCalvera" / "irab-learning.json"; }

    // Frames until `text` is drawn, or about ten seconds.
    void until_drawn(std::string_view text)
    {
        for (int i = 0; i < 400 && !drew(text); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            (void)settle();
        }
        EXPECT_TRUE(drew(text)) << text;
    }

    std::filesystem::path data;
    std::unique_ptr<testing_support::EnvValue> local, xdg;
};

constexpr std::array<int, 3> kSubjectOrange{0xD5, 0x5E, 0x00};

TEST_F(IrabLearningPane, APickDecidesTheSentenceIsUndoneKeptAcrossARestartAndForgotten)
{
    show(open_sentence());
    run("view.irab", json::Value::object({{"layer", "roles"}}));
    CapturedFrame frame = until_widget("irab.pick:1");
    keep_screenshot(frame, "irab-pane-pick-question");
    EXPECT_TRUE(drew("Which word is the \u0641\u0627\u0639\u0644?"));
    EXPECT_TRUE(drew("No role decided")) << "the caret's noun is open until the user picks";
    EXPECT_FALSE(drew("Your pick overrides this suggestion.")) << "nothing suggested yet";
    EXPECT_FALSE(widget("irab.undoPick")) << "nothing to undo";
    EXPECT_LT(canvas_pixels(frame, kSubjectOrange), 5U) << "no word is coloured as a subject before the pick";

    // The first noun is the subject: the caret's word becomes the object, the page colours the
    // subject, and the file holds the pick.
    click("irab.pick:1");
    until_drawn("Direct object");
    frame = settle();
    keep_screenshot(frame, "irab-pane-picked");
    EXPECT_TRUE(drew("Sentence: 3 of 3 words have a role"));
    EXPECT_TRUE(drew("Your choice is kept on this computer."));
    EXPECT_TRUE(drew("Your previous choice: " + std::string(kBareSubject)));
    EXPECT_GE(canvas_pixels(frame, kSubjectOrange), 5U);
    EXPECT_NE(read_file(learning_file()).find("\"roles\":{\"1\":\"Fail\",\"2\":\"MafulBihi\"}"), std::string::npos)
        << "the file holds the pick";

    // Undone, the nouns are open again; the other noun picked instead.
    click("irab.undoPick");
    until_drawn("No role decided");
    EXPECT_TRUE(drew("Your last I'rab choice was undone."));
    click("irab.pick:2");
    until_drawn("Subject of a verb");

    // A new run of the program reads the pick back for the same sentence.
    restart();
    run("text.insert", json::Value::object({{"text", open_sentence()}}));
    (void)until_widget("irab.pick:1");
    EXPECT_TRUE(drew("Subject of a verb"));
    EXPECT_TRUE(drew("Your previous choice: " + std::string(kBareObject)));
    EXPECT_TRUE(drew("Learned locally"));

    // Forgetting asks first; Cancel keeps the pick, Confirm forget drops it.
    click("irab.reset");
    (void)settle();
    EXPECT_TRUE(drew("Forget the locally learned choices for this sentence?"));
    click("irab.forgetAll");
    (void)settle();
    EXPECT_TRUE(drew("Forget all locally learned I'rab choices on this computer?"));
    EXPECT_FALSE(drew("Forget the locally learned choices for this sentence?"));
    click("irab.cancelForget");
    (void)settle();
    EXPECT_TRUE(drew("Subject of a verb"));
    click("irab.reset");
    (void)settle();
    click("irab.confirmForget");
    until_drawn("No role decided");
    EXPECT_TRUE(drew("Calvera forgot what it learned."));
    EXPECT_NE(read_file(learning_file()).find("\"records\":[]"), std::string::npos) << "the file forgot it too";
}

TEST_F(IrabLearningPane, TheViewTabsGroupSwitchesTheViewItsLayerAndOptions)
{
    run("text.insert", json::Value::object({{"text", open_sentence()}}));
    // The ribbon stands in the classic layout; the workspace has its options bar there.
    control("ui.layout", json::Value::object({{"value", "classic"}}));
    run("ui.tab", json::Value::object({{"tab", "View"}}));
    (void)settle();
    const std::string toggle = R"(view.irab{"on":true,"panel":true})";
    ASSERT_TRUE(widget(toggle));
    EXPECT_FALSE(widget(toggle)->checked);
    click(toggle);
    (void)settle();
    EXPECT_TRUE(app->state.session.options.irab.on);
    EXPECT_TRUE(app->state.session.options.irab.panel) << "the switch opens the panel with the view";
    EXPECT_TRUE(widget(toggle)->checked);

    click(R"(view.irab{"layer":"parts"})");
    (void)settle();
    EXPECT_EQ(app->state.session.options.irab.layer, engine::IrabLayer::Parts);
    EXPECT_TRUE(widget(R"(view.irab{"layer":"parts"})")->checked);
    EXPECT_FALSE(widget(R"(view.irab{"layer":"roles"})")->checked);

    // The options: each click flips its own setting only, and hands the keyboard to the page.
    const std::string legend = R"(view.irab{"legend":true})", panel = R"(view.irab{"panel":true})";
    const bool legend_before = app->state.session.options.irab.legend;
    click(legend);
    (void)settle();
    EXPECT_NE(app->state.session.options.irab.legend, legend_before);
    EXPECT_TRUE(app->state.session.options.irab.panel);
    click(panel);
    (void)settle();
    EXPECT_FALSE(app->state.session.options.irab.panel);
    EXPECT_FALSE(widget("pane:irab_pane"));
    EXPECT_TRUE(app->state.session.options.irab.on) << "closing the panel leaves the view on";
    click(panel);
    (void)settle();

    // A switch's key tip flips it both ways, as a click does.
    const std::vector<KeyTipTarget> targets = keytip_targets("View");
    const std::vector<std::string> tips = keytips_letters(*app->state.session.commands, targets);
    std::string tip;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].widget == legend)
            tip = tips[i];
    }
    ASSERT_FALSE(tip.empty());
    for (int round = 0; round < 2; ++round) {
        const bool before = app->state.session.options.irab.legend;
        control("ui.key", json::Value::object({{"key", "alt"}}));
        for (const char c : std::string(tab_keytip_letters("View")) + tip)
            control("ui.key", json::Value::object({{"key", "Key" + std::string(1, c)}}));
        (void)settle();
        EXPECT_NE(app->state.session.options.irab.legend, before) << "round " << round;
    }

    // Off and on again: off, the switch sends the view's "on" alone.
    click(toggle);
    (void)settle();
    EXPECT_FALSE(app->state.session.options.irab.on);
    EXPECT_TRUE(app->state.session.options.irab.panel) << "turning the view off keeps the panel's setting";
    click(toggle);
    (void)settle();
    EXPECT_TRUE(app->state.session.options.irab.on);

    // The learning submenu asks about the caret's sentence, as the panel does.
    click("I'rab learning");
    const CapturedFrame frame = until_widget("irab.pick:2");
    keep_screenshot(frame, "irab-ribbon-learning");
    EXPECT_TRUE(drew("Which word is the \u0641\u0627\u0639\u0644?"));


    run("ui.language", json::Value::object({{"value", "ar"}}));
    keep_screenshot(settle(), "irab-ribbon-arabic");
    EXPECT_TRUE(drew("\u062A\u0639\u0644\u0651\u0645 \u0627\u0644\u0625\u0639\u0631\u0627\u0628"));
}

}
}
