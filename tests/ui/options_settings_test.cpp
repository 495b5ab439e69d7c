// The records behind File › Options: the interface settings the pages write, the session's
// preferences kept across a restart, the page keys and the interface commands the pages run.

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/options/options_view.h"
#include "ui/frame/app_state.h"
#include "ui/state/interface_settings.h"
#include "ui/state/session_prefs.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(OptionsPanes, UnknownKeysShowTheGeneralPage)
{
    EXPECT_EQ(options_pane_shown("dictionary"), "dictionary");
    EXPECT_EQ(options_pane_title("dictionary"), "Custom dictionary");
    for (std::string_view key : {"Dictionary", "", "general ", "nothing"}) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(options_pane_shown(key), "general");
        EXPECT_EQ(options_pane_title(key), "General");
    }
    ASSERT_EQ(options_panes().size(), 10u);
    EXPECT_EQ(options_panes()[3].indent, 24);
    EXPECT_EQ(options_panes()[2].indent, 12);
}

TEST(InterfaceSettings, WrongShapesReadAsTheDefault)
{
    UiState ui;
    EXPECT_TRUE(setting(ui, kMiniToolbar));
    ui.kept.set("miniToolbar", json::Value("no"));
    EXPECT_TRUE(setting(ui, kMiniToolbar));
    set_setting(ui, kMiniToolbar, false);
    EXPECT_FALSE(setting(ui, kMiniToolbar));

    ui.kept.set("theme", json::Value(" Dark "));
    EXPECT_EQ(setting(ui, kTheme), "dark");
    ui.kept.set("theme", json::Value(3));
    EXPECT_EQ(setting(ui, kTheme), "light");
    EXPECT_FALSE(set_setting(ui, kTheme, "purple"));
    EXPECT_EQ(setting(ui, kTheme), "light");

    ui.kept.set("nvRevision", json::Value::object({{"prefix", "Draft"}, {"digits", 40}}));
    EXPECT_EQ(revision_names(ui), (RevisionNames{"Rev", 8}));
    set_revision_names(ui, RevisionNames{"V.", 1});
    EXPECT_EQ(revision_names(ui), (RevisionNames{"V.", 2}));

    set_text_setting(ui, kJbig2EncoderKey, "  /usr/bin/jbig2  ");
    EXPECT_EQ(text_setting(ui, kJbig2EncoderKey), "/usr/bin/jbig2");
    set_text_setting(ui, kJbig2EncoderKey, "   ");
    EXPECT_FALSE(ui.kept.contains(kJbig2EncoderKey));
}

TEST(SessionPrefs, WhatTheOptionsSetComesBackInANewSession)
{
    engine::Session before = engine::session_new(doc::new_document());
    const json::Value changes = json::Value::object({{"overtype", true},
                                                     {"ignoreUppercase", false},
                                                     {"marks", json::Value::object({{"spaces", true}})},
                                                     {"checkSpelling", false},
                                                     {"units", "points"},
                                                     {"author", "Layla Haddad"},
                                                     {"initials", "LH"}});
    ASSERT_TRUE(engine::execute(before, "file.options", changes));
    ASSERT_TRUE(engine::execute(before, "view.ruler", json::Value::object({{"value", false}})));
    UiState ui;
    store_session_prefs(ui, before);
    // Through the file's text, as a restart reads it.
    const auto read = load_ui_state(ui_state_text(ui));
    ASSERT_TRUE(read);

    engine::Session after = engine::session_new(doc::new_document());
    EXPECT_TRUE(apply_session_prefs(*read, after).empty());
    EXPECT_EQ(after.options, before.options);
    EXPECT_TRUE(after.options.overtype);
    EXPECT_TRUE(after.options.marks.spaces);
    EXPECT_FALSE(after.view.proofing);
    EXPECT_FALSE(after.view.ruler);
    EXPECT_EQ(after.author, "Layla Haddad");
    EXPECT_EQ(after.initials, "LH");
}

TEST(SessionPrefs, AStaleValueIsSkippedAlone)
{
    UiState ui;
    ui.kept.set("prefs", json::Value::object({{"options", json::Value::object({{"overtype", true},
                                                                               {"units", "furlongs"},
                                                                               {"laterKey", 1}})}}));
    engine::Session session = engine::session_new(doc::new_document());
    const std::vector<std::string> skipped = apply_session_prefs(ui, session);
    EXPECT_EQ(skipped, (std::vector<std::string>{"units"}));
    EXPECT_TRUE(session.options.overtype);
    // A key of a later build is kept in the file but not replayed: alone it would open Options.
    EXPECT_TRUE(session.interface_requests.empty());
}

TEST(ChromeCommands, SettingsByNameAndTheOptionsFrame)
{
    AppState state(engine::session_new(doc::new_document()));
    auto run = [&](std::string_view id, json::Value params) {
        auto r = chrome_command(state, id, params);
        EXPECT_TRUE(r.has_value()) << id;
        return r ? *r : TabResult(tl::make_unexpected(std::string("not answered")));
    };
    EXPECT_EQ(run("ui.theme", json::Value::object({{"theme", "dark"}}))->to_compact(), R"({"value":"dark"})");
    EXPECT_TRUE(interface_is_dark(state));
    EXPECT_FALSE(run("ui.theme", json::Value::object({{"value", "purple"}})).has_value());
    EXPECT_EQ(run("ui.startScreen", json::Value::object({{"value", false}}))->to_compact(), R"({"value":false})");
    EXPECT_EQ(run("ui.startScreen", json::Value::object())->to_compact(), R"({"value":true})");
    EXPECT_EQ(run("ui.animations", json::Value::object({{"value", "off"}}))->to_compact(), R"({"value":"off"})");
    EXPECT_EQ(run("ui.keytips", json::Value::object({{"value", false}}))->to_compact(), R"({"value":false})");
    EXPECT_FALSE(chrome_command(state, "ui.somethingElse", json::Value::object()));

    EXPECT_FALSE(run("ui.options", json::Value::object({{"pane", "Dictionary"}})).has_value());
    EXPECT_FALSE(state.chrome.options.open);
    EXPECT_EQ(run("ui.options", json::Value::object({{"pane", "dictionary"}}))->to_compact(),
              R"({"open":true,"pane":"dictionary"})");
    EXPECT_TRUE(state.chrome.options.open);

    // "file.options" with a page and no setting asks the interface to open it there.
    state.chrome.options.open = false;
    ASSERT_TRUE(engine::execute(state.session, "file.options", json::Value::object({{"pane", "save"}})));
    take_options_requests(state);
    EXPECT_TRUE(state.chrome.options.open);
    EXPECT_EQ(state.ui.kept.get("optionsPane")->str(), "save");
    EXPECT_TRUE(state.session.interface_requests.empty());
}

}
}
