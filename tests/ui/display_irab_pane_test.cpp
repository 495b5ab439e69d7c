// The i'rab view in the window: the panel's report of the caret's word with its role, case and word
// class, the words of its sentence each in its role's colour, a row moving the caret, the panel
// following the caret and closing by its chevron, the legend, the page's colours for each layer, a
// restart, the Arabic interface, and what the panel says when it has nothing to show.

#include "display_irab_pane_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace irab_pane_fixtures;

TEST_F(IrabPane, TheCaretsWordIsReportedAndItsSentenceColouredByRole)
{
    show(sentence());
    const CapturedFrame frame = until_status("ready");
    keep_screenshot(frame, "irab-pane-object");
    const auto pane = widget("pane:irab_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x) << "docked at the right in the English interface";
    // The caret stands at the end of the last word, which still counts as on it.
    EXPECT_TRUE(widget("irab.word:" + std::string(kObject)));
    EXPECT_TRUE(drew("Direct object"));
    EXPECT_TRUE(drew("Accusative"));
    EXPECT_TRUE(drew("Noun"));
    EXPECT_TRUE(drew("Sentence: 3 of 3 words have a role"));

    struct Row {
        std::string_view id;
        std::array<int, 3> colour;
    };
    // Each row's square in its role's colour; the verb, without a case-bearing role, in the verbs'.
    const Row rows[] = {
        {"irab.row:0", {0x00, 0x72, 0xB2}},
        {"irab.row:1", {0xD5, 0x5E, 0x00}},
        {"irab.row:2", {0xCC, 0x79, 0xA7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto drawn = widget(row.id);
        ASSERT_TRUE(drawn);
        const int x = static_cast<int>(drawn->rect.min.x + 6 + 5);
        const int y = static_cast<int>((drawn->rect.min.y + drawn->rect.max.y) / 2);
        display_fixtures::expect_near(frame, x, y, row.colour, 6);
    }
    EXPECT_TRUE(widget("irab.row:2")->checked) << "the caret's word is the chosen row";

    // The word's reviewed meaning from the meanings database: "lesson".
    keep_screenshot(until_widget("irab.meaning:0"), "irab-pane-meanings");
    EXPECT_TRUE(drew("Meanings"));
    EXPECT_TRUE(drew("lesson"));

    // The panel follows the caret: at the paragraph's start it reports the verb.
    run("caret.home");
    keep_screenshot(until_status("ready"), "irab-pane-verb");
    EXPECT_TRUE(widget("irab.word:" + std::string(kVerb)));
    EXPECT_TRUE(drew("Verb"));
    EXPECT_TRUE(drew("No case-bearing role"));
    ASSERT_TRUE(widget("irab.row:0"));
    EXPECT_TRUE(widget("irab.row:0")->checked);
    // The meanings database holds no sense of this verb.
    (void)until_widget("irab.row:0");
    for (int i = 0; i < 400 && !drew("No reviewed meaning for this word yet"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        (void)settle();
    }
    EXPECT_TRUE(drew("No reviewed meaning for this word yet"));
    EXPECT_FALSE(widget("irab.meaning:0"));

    // A row of the sentence puts the caret on its word.
    click("irab.row:1");
    EXPECT_EQ(app->state.session.selection.focus.off, std::string(kVerb).size() + 1);
    (void)settle();
    EXPECT_TRUE(widget("irab.word:" + std::string(kSubject)));
    EXPECT_TRUE(drew("Subject of a verb"));
    EXPECT_TRUE(drew("Nominative"));

    // The chevron puts the panel away and leaves the view on.
    click("pane:irab_pane.close");
    EXPECT_FALSE(widget("pane:irab_pane"));
    EXPECT_FALSE(app->state.session.options.irab.panel);
    EXPECT_TRUE(app->state.session.options.irab.on);
}

// الكتاب has two reviewed senses, a book and a letter; only the first has an example, which waits
// under its Details button.
TEST_F(IrabPane, EachMeaningIsACardWithItsRegisterAndItsExampleUnderDetails)
{
    constexpr std::string_view kBook = "\u0627\u0644\u0652\u0643\u0650\u062A\u064E\u0627\u0628\u064E";
    show(std::string(kVerb) + " " + std::string(kSubject) + " " + std::string(kBook));
    (void)until_status("ready");
    (void)until_widget("irab.meaning:1");
    EXPECT_TRUE(drew("book"));
    EXPECT_TRUE(drew("letter; epistle"));
    EXPECT_TRUE(drew("Modern Standard Arabic"));
    EXPECT_FALSE(drew("Draft, not reviewed")) << "the seed's senses were all reviewed";
    EXPECT_FALSE(drew("Show rare and classical")) << "nothing is hidden, so there is nothing to show";
    ASSERT_TRUE(widget("irab.meaning:0:details"));
    EXPECT_FALSE(widget("irab.meaning:1:details")) << "a sense without examples has no details";
    EXPECT_FALSE(drew("I read the whole book in one day."));

    click("irab.meaning:0:details");
    (void)settle();
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "irab-pane-meaning-details");
    EXPECT_TRUE(drew("I read the whole book in one day."));

    click("irab.meaning:0:details");
    (void)settle();
    (void)settle();
    EXPECT_FALSE(drew("I read the whole book in one day."));

    // A wrong meaning is reported through the local report window, which shows what would be kept.
    click("irab.meaning:1:report");
    (void)settle();
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, kLocalReportDialog);
    const json::Value* text = app->state.dialog->form.get("json");
    ASSERT_TRUE(text && text->is_string());
    EXPECT_NE(std::string(text->str()).find("\"reason\": \"incorrect_definition\""), std::string::npos) << text->str();
    EXPECT_NE(std::string(text->str()).find("\"sense_no\": 2"), std::string::npos);
}

TEST_F(IrabPane, TheLegendFollowsTheLayerAndItsCheckBoxHidesIt)
{
    show(sentence());
    (void)until_status("ready");
    struct Layer {
        std::string_view name;
        bool parts;
        bool roles;
    };
    const Layer layers[] = {{"parts", true, false}, {"roles", false, true}, {"both", true, true}};
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        run("view.irab", json::Value::object({{"layer", std::string(layer.name)}}));
        const CapturedFrame frame = settle();
        EXPECT_EQ(drew("Prefix (\u0633\u0627\u0628\u0642\u0629)"), layer.parts);
        EXPECT_EQ(drew("Subject (\u0641\u0627\u0639\u0644)"), layer.roles);
        EXPECT_EQ(drew("Dotted underline = uncertain role"), layer.roles);
        EXPECT_EQ(drew("Grammar roles (underline)"), layer.parts && layer.roles) << "headings only when both show";
        keep_screenshot(frame, "irab-pane-legend-" + std::string(layer.name));
    }
    // Each role's swatch in the page's colour for it: with both, an underline under the word.
    const auto subject = widget("irab.legend:Subject (\u0641\u0627\u0639\u0644)");
    ASSERT_TRUE(subject);
    EXPECT_TRUE(widget("irab.legend:Other (\u0623\u062e\u0631\u0649)"));

    click("irab.legend");
    EXPECT_FALSE(app->state.session.options.irab.legend);
    EXPECT_FALSE(widget("irab.legend:Subject (\u0641\u0627\u0639\u0644)"));
    EXPECT_TRUE(widget("pane:irab_pane")) << "the panel stays";
}

TEST_F(IrabPane, TheViewComesBackAfterARestartWithItsPanelsWidth)
{
    show(sentence());
    run("view.irab", json::Value::object({{"layer", "roles"}}));
    (void)until_status("ready");
    store_pane_width(app->state.ui, "irab_pane", 300);
    restart();
    run("text.insert", json::Value::object({{"text", sentence()}}));
    (void)until_status("ready");
    EXPECT_TRUE(app->state.session.options.irab.on);
    EXPECT_EQ(app->state.session.options.irab.layer, engine::IrabLayer::Roles);
    const auto pane = widget("pane:irab_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.width(), 300);
}

TEST_F(IrabPane, ThePageColoursTheWordsByTheLayer)
{
    constexpr std::array<int, 3> kVerbBlue{0x00, 0x72, 0xB2}, kSubjectOrange{0xD5, 0x5E, 0x00},
        kObjectPink{0xCC, 0x79, 0xA7}, kArticleYellow{0xE6, 0x9F, 0x00};
    run("text.insert", json::Value::object({{"text", sentence()}}));
    const CapturedFrame plain = settle();
    EXPECT_EQ(canvas_pixels(plain, kSubjectOrange) + canvas_pixels(plain, kArticleYellow), 0U)
        << "nothing is coloured while the view is off";

    struct Layer {
        std::string_view name;
        std::vector<std::array<int, 3>> present;
        std::vector<std::array<int, 3>> absent;
    };
    const Layer layers[] = {
        // Word parts: the articles in the prefix colour, the rest of each word in the stem colour.
        {"parts", {kArticleYellow, kVerbBlue}, {kSubjectOrange, kObjectPink}},
        // Roles: the three words in three colours, the articles with their words.
        {"roles", {kVerbBlue, kSubjectOrange, kObjectPink}, {kArticleYellow}},
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        run("view.irab", json::Value::object({{"on", true}, {"panel", false}, {"layer", std::string(layer.name)}}));
        const CapturedFrame frame = [&] {
            CapturedFrame f = settle();
            for (int i = 0; i < 400 && canvas_pixels(f, layer.present.front()) < 5; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                f = settle();
            }
            return settle();
        }();
        keep_screenshot(frame, "irab-page-" + std::string(layer.name));
        for (const auto& colour : layer.present)
            EXPECT_GE(canvas_pixels(frame, colour), 5U) << colour[0] << "," << colour[1] << "," << colour[2];
        for (const auto& colour : layer.absent)
            EXPECT_LT(canvas_pixels(frame, colour), 5U) << colour[0] << "," << colour[1] << "," << colour[2];
    }
    EXPECT_FALSE(widget("pane:irab_pane")) << "the page is coloured without the panel";

    run("view.irab", json::Value::object({{"on", false}}));
    const CapturedFrame off = settle();
    EXPECT_LT(canvas_pixels(off, kSubjectOrange), 5U) << "the colours go with the view";
}

TEST_F(IrabPane, ASelectionListsItsWordsAcrossParagraphs)
{
    show(sentence());
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "Latin words only"}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", sentence()}}));
    // From inside the first paragraph's second word to the end of the last one's first word.
    const std::size_t subject_start = std::string(kVerb).size() + 1;
    app->state.session.selection = engine::Selection{doc::Pos{doc::StoryRef::body(), {0}, subject_start + 2},
                                                     doc::Pos{doc::StoryRef::body(), {2}, std::string(kVerb).size()}};
    keep_screenshot(until_status("ready"), "irab-pane-selection");
    // Each word the selection touches, in order; the Latin paragraph adds none.
    const std::string words[] = {std::string(kSubject), std::string(kObject), std::string(kVerb)};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(widget("irab.selected:" + std::to_string(i) + ":" + words[i]));
    }
    EXPECT_FALSE(widget("irab.selected:3:" + std::string(kSubject)));
    EXPECT_TRUE(drew("Subject of a verb"));
    EXPECT_TRUE(drew("Accusative"));

    // A selection of Latin text alone has nothing to show.
    app->state.session.selection = engine::Selection{doc::Pos{doc::StoryRef::body(), {1}, 0},
                                                     doc::Pos{doc::StoryRef::body(), {1}, 5}};
    (void)settle();
    EXPECT_TRUE(widget("irab.status:not-arabic"));
}

TEST_F(IrabPane, WordsTheRulesLeaveOpenSayTheyAreNotKnown)
{
    // Without marks the rules cannot tell the subject from the object.
    show("\u0643\u062A\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0627\u0644\u062F\u0631\u0633");
    keep_screenshot(until_status("ready"), "irab-pane-undecided");
    EXPECT_TRUE(drew("No role decided"));
    EXPECT_TRUE(drew("We do not know this word's i'rab yet."));
    EXPECT_TRUE(drew("Sentence: 0 of 3 words have a role"));
}

TEST_F(IrabPane, InTheArabicInterfaceThePanelIsArabicAndDocksLeft)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    show(sentence());
    const CapturedFrame frame = until_status("ready");
    keep_screenshot(frame, "irab-pane-arabic");
    const auto pane = widget("pane:irab_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0) << "docked at the left edge";
    EXPECT_TRUE(drew("\u0645\u0641\u0639\u0648\u0644 \u0628\u0647")) << "the role in Arabic";
    EXPECT_TRUE(drew("\u0645\u0646\u0635\u0648\u0628")) << "the case in Arabic";
    EXPECT_FALSE(drew("Direct object"));
    // Mirrored: the role's square stands at the row's right end.
    const auto row = widget("irab.row:2");
    ASSERT_TRUE(row);
    const int x = static_cast<int>(row->rect.max.x - 6 - 5);
    const int y = static_cast<int>((row->rect.min.y + row->rect.max.y) / 2);
    display_fixtures::expect_near(frame, x, y, {0xCC, 0x79, 0xA7}, 6);
}

TEST_F(IrabPane, WhatThePanelSaysWhenItHasNothingToShow)
{
    show("Plain English text");
    (void)settle();
    EXPECT_TRUE(widget("irab.status:not-arabic"));
    EXPECT_TRUE(drew("Not Arabic"));

    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", sentence()}}));
    set_irab_grammar_pack(std::string(CALVERA_BINARY_DIR) + "/no-such-pack.orqpack");
    keep_screenshot(until_status("missing"), "irab-pane-missing");
    EXPECT_TRUE(drew("Dictionary not installed"));
    EXPECT_TRUE(drew("Install or update the Arabic engine in Options > Language."));

    set_irab_grammar_pack(std::string(CALVERA_SOURCE_DIR) + "/CMakeLists.txt");
    (void)until_status("unusable");
    EXPECT_TRUE(drew("Dictionary wrong version"));
}

}
}
