// The records behind File › Options: the interface settings the pages write, the session's
// preferences kept across a restart, the page keys and the interface commands the pages run.

#include "doc/construct.h"
#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/executor.h"
#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/options/options_sections.h"
#include "ui/chrome/options/options_view.h"
#include "ui/frame/app_state.h"
#include "ui/state/interface_settings.h"
#include "ui/state/session_prefs.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::ui {
namespace {

// The match is case-sensitive: "Dictionary" falls to the general page although "dictionary" is a
// key. Key and title go through the same fallback, so an unknown or empty key shows the general
// page under its own title, not a blank heading.
TEST(OptionsPanes, UnknownKeysShowTheGeneralPage)
{
    EXPECT_EQ(options_pane_shown("dictionary"), "dictionary");
    EXPECT_EQ(options_pane_title("dictionary"), "Custom dictionary");
    for (std::string_view key : {"Dictionary", "", "general ", "nothing"}) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(options_pane_shown(key), "general");
        EXPECT_EQ(options_pane_title(key), "General");
    }
    // The count is asserted first because the next two lines index the list, and reading past its
    // end would be undefined. The indents fix the nesting by position, the fourth entry at 24 and
    // the third at 12, so adding or moving a page means updating the count and these indices
    // together.
    ASSERT_EQ(options_panes().size(), 10u);
    EXPECT_EQ(options_panes()[3].indent, 24);
    EXPECT_EQ(options_panes()[2].indent, 12);
}

// Values in `ui.kept` may have any JSON type, so each getter has to sort out what it finds and
// cannot rely on the setter having run. The test writes raw values past the setters to show that.
TEST(InterfaceSettings, WrongShapesReadAsTheDefault)
{
    UiState ui;
    EXPECT_TRUE(setting(ui, kMiniToolbar));
    // A boolean setting takes only a JSON boolean. The text "no" is not read as false; it counts
    // as no value, and the default, true, shows through.
    ui.kept.set("miniToolbar", json::Value("no"));
    EXPECT_TRUE(setting(ui, kMiniToolbar));
    set_setting(ui, kMiniToolbar, false);
    EXPECT_FALSE(setting(ui, kMiniToolbar));

    // Theme names are trimmed and lower-cased before they are matched, so " Dark " reads as
    // "dark". A number is not a name at all and gives the default, "light".
    ui.kept.set("theme", json::Value(" Dark "));
    EXPECT_EQ(setting(ui, kTheme), "dark");
    ui.kept.set("theme", json::Value(3));
    EXPECT_EQ(setting(ui, kTheme), "light");
    // The setter reports an unknown name by returning false, and the theme still reads as light
    // afterwards.
    EXPECT_FALSE(set_setting(ui, kTheme, "purple"));
    EXPECT_EQ(setting(ui, kTheme), "light");

    // The revision names are brought into range in both directions. A stored 40 digits reads as 8
    // and the prefix "Draft" as "Rev"; written through the setter, "V." is kept but 1 digit comes
    // back as 2. A caller therefore cannot count on reading back exactly what it stored.
    ui.kept.set("nvRevision", json::Value::object({{"prefix", "Draft"}, {"digits", 40}}));
    EXPECT_EQ(revision_names(ui), (RevisionNames{"Rev", 8}));
    set_revision_names(ui, RevisionNames{"V.", 1});
    EXPECT_EQ(revision_names(ui), (RevisionNames{"V.", 2}));

    // Text settings are trimmed on the way in. One that is blank after trimming removes its key
    // instead of storing an empty string, so a cleared path looks the same as one that was never
    // set.
    set_text_setting(ui, kJbig2EncoderKey, "  /usr/bin/jbig2  ");
    EXPECT_EQ(text_setting(ui, kJbig2EncoderKey), "/usr/bin/jbig2");
    set_text_setting(ui, kJbig2EncoderKey, "   ");
    EXPECT_FALSE(ui.kept.contains(kJbig2EncoderKey));
}

// An empty optional stands for the automatic size throughout, so a getter result of `nullopt`
// covers a missing key, a stored "auto" and a value that cannot be used.
TEST(InterfaceSettings, InterfaceSizeAndRecentCountStayInTheirBounds)
{
    UiState ui;
    EXPECT_EQ(interface_size(ui), std::nullopt);
    EXPECT_TRUE(set_interface_size(ui, 125));
    EXPECT_EQ(interface_size(ui), std::optional<std::uint16_t>(125));
    EXPECT_FALSE(set_interface_size(ui, 20));
    EXPECT_EQ(interface_size(ui), std::optional<std::uint16_t>(125)) << "a refused size leaves the old one";
    // Choosing Auto writes the word "auto" and keeps the key, unlike a blank text setting, which
    // drops its key. Both a missing key and "auto" read back as `nullopt`.
    EXPECT_TRUE(set_interface_size(ui, std::nullopt));
    EXPECT_EQ(ui.kept.get("uiScale")->to_compact(), R"("auto")");
    EXPECT_EQ(interface_size(ui), std::nullopt);
    // A hand-edited file: anything that is not a size within the bounds reads as Auto.
    for (const json::Value& stored : {json::Value("125"), json::Value(9000), json::Value(-5), json::Value(true)}) {
        // The type counts as well as the range: 125 is a valid size as a number, yet the string
        // "125" is refused. 9000 and -5 are numbers outside the bounds, and true is not a number.
        ui.kept.set("uiScale", stored);
        EXPECT_EQ(interface_size(ui), std::nullopt) << stored.to_compact();
    }

    // The recent count treats its two kinds of bad value differently. A number that is too large
    // is cut to the limit, 400 to 50, while a value of the wrong type gives the default of 12. The
    // interface size above never clamps: an out-of-range number there reads as Auto.
    EXPECT_EQ(recent_count(ui), 12u);
    set_recent_count(ui, 3);
    EXPECT_EQ(recent_count(ui), 3u);
    ui.kept.set("recentCount", json::Value(400));
    EXPECT_EQ(recent_count(ui), 50u) << "a larger stored number counts as 50";
    ui.kept.set("recentCount", json::Value("many"));
    EXPECT_EQ(recent_count(ui), 12u);
}

TEST(InterfaceSettings, TheAutomaticSizeFollowsTheDisplay)
{
    struct Case {
        float pixels_per_point;
        std::uint16_t percent;
    };
    // The percentage is the pixels per point times 100, so 1.25 gives 125. Zero, negative, NaN and
    // infinite readings count as an ordinary display, 100. They must be caught before the
    // conversion, since casting NaN or infinity to an integer is undefined in C++. A finite 1000
    // would give 100000, more than 16 bits hold, and stops at 65535.
    const Case cases[] = {{1.5f, 150},
                          {1.25f, 125},
                          {1.0f, 100},
                          {2.0f, 200},
                          {0.0f, 100},
                          {-1.0f, 100},
                          {std::numeric_limits<float>::quiet_NaN(), 100},
                          {std::numeric_limits<float>::infinity(), 100},
                          {1000.0f, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels_per_point);
        EXPECT_EQ(automatic_interface_percent(c.pixels_per_point), c.percent);
    }
    // With no size chosen, the automatic entry and the current text are the same string, worked
    // out from the display: 1.5 gives 150%.
    const options_ui::InterfaceSizeTexts automatic = options_ui::interface_size_texts(std::nullopt, 1.5f);
    EXPECT_EQ(automatic.automatic, "Auto (150%)");
    EXPECT_EQ(automatic.current, "Auto (150%)");
    // A chosen size is shown bare, without the word Auto, and the display's 1.5 has no part in it.
    EXPECT_EQ(options_ui::interface_size_texts(90, 1.5f).current, "90%");
    EXPECT_EQ(options_ui::interface_size_texts(110, 1.0f).current, "110%") << "a size off the list still shows";
}

TEST(InterfaceSettings, TheChosenSizeSetsThePixelsOfAPoint)
{
    struct Case {
        std::optional<std::uint16_t> percent;
        float system;
        float pixels;
    };
    // The chosen percentage replaces the display's factor and is not multiplied with it: 75 on a
    // display of 2.0 gives 0.75, not 1.5. Without a choice the display's factor is used, and if
    // that is zero or NaN the result is 1, so layout never divides by or scales with an unusable
    // number.
    const Case cases[] = {
        {125, 1.0f, 1.25f},
        {75, 2.0f, 0.75f},  // the chosen size stands whatever the display's own
        {std::nullopt, 2.0f, 2.0f},
        {std::nullopt, 0.0f, 1.0f},
        {std::nullopt, std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {9000, 1.5f, 1.5f},  // out of bounds: the display's
    };
    for (const Case& c : cases) {
        // Auto has no percentage, so its three rows all trace as 0; the printed factors tell them
        // apart when one fails.
        SCOPED_TRACE(c.percent.value_or(0));
        EXPECT_FLOAT_EQ(interface_pixels_per_point(c.percent, c.system), c.pixels);
    }
}

// The full round trip: commands change one session, its preferences go into the interface state,
// that state becomes text and is parsed again, and the result is replayed on a fresh session. A
// setting that gets lost at one of these steps fails here.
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
    // A second "file.options" with a single key has to merge with the first. Were it to replace
    // the whole record, the overtype setting made above would be gone and the later check on it
    // would fail.
    ASSERT_TRUE(engine::execute(before, "file.options", json::Value::object({{"markAmbiguous", true}})));
    ASSERT_TRUE(engine::execute(before, "view.numeral", json::Value::object({{"value", "hindi"}})));
    ASSERT_TRUE(engine::execute(before, "language.detectProofing", json::Value::object({{"on", false}})));
    ASSERT_TRUE(engine::execute(before, "readAloud.speed", json::Value::object({{"value", 1.5}})));
    ASSERT_TRUE(engine::execute(before, "readAloud.skipCitations", json::Value::object({{"value", false}})));
    ASSERT_TRUE(engine::execute(before, "readAloud.voice", json::Value::object({{"lang", "ar"}, {"voice", "ar-voice"}})));
    ASSERT_TRUE(engine::execute(before, "view.irab",
                                json::Value::object({{"on", true}, {"layer", "roles"}, {"legend", false}})));
    UiState ui;
    store_session_prefs(ui, before);
    // Through the file's text, as a restart reads it.
    const auto read = load_ui_state(ui_state_text(ui));
    ASSERT_TRUE(read);

    engine::Session after = engine::session_new(doc::new_document());
    // The returned list names what could not be replayed, so empty means that every stored
    // preference was accepted.
    EXPECT_TRUE(apply_session_prefs(*read, after).empty());
    // Equality alone would also hold if both sessions had missed a change, so the fields that
    // follow are checked against the values that were sent.
    EXPECT_EQ(after.options, before.options);
    EXPECT_TRUE(after.options.overtype);
    EXPECT_TRUE(after.options.marks.spaces);
    // Some settings live outside `options`, so the comparison above does not cover them.
    // "checkSpelling" ends up as `view.proofing`, and the author and initials sit on the session
    // itself.
    EXPECT_FALSE(after.view.proofing);
    EXPECT_FALSE(after.view.ruler);
    EXPECT_EQ(after.author, "Layla Haddad");
    EXPECT_EQ(after.initials, "LH");
    EXPECT_TRUE(after.options.markAmbiguous);
    EXPECT_EQ(after.view.numeral, "hindi");
    EXPECT_FALSE(after.options.detectLanguage);
    EXPECT_TRUE(after.options.irab.on);
    EXPECT_EQ(after.options.irab.layer, engine::IrabLayer::Roles);
    EXPECT_FALSE(after.options.irab.legend);
    // Asserted, not just expected, because the lines below dereference it.
    ASSERT_TRUE(after.read_aloud);
    EXPECT_FLOAT_EQ(after.read_aloud->rate(), 1.5f);
    EXPECT_FALSE(after.read_aloud->skip_citations);
    // Voices are kept per language, so the stored choice must come back under "ar" and not as one
    // voice for the whole session.
    const auto voices = after.read_aloud->language_voices();
    ASSERT_EQ(voices.count("ar"), 1u);
    EXPECT_EQ(voices.at("ar").voice, std::optional<std::string>("ar-voice"));
}

TEST(SessionPrefs, OnlyTheKnownCommandsAreReplayed)
{
    // A hand-edited file naming another command: start-up must not run it.
    UiState ui;
    // Three kinds of bad entry: a command that is not on the replay list, a known command with a
    // value it refuses, and a voice entry that is a bare string where an object is needed.
    ui.kept.set("prefs", json::Value::object(
                             {{"commands", json::Value::object({{"text.insert", json::Value::object({{"text", "x"}})},
                                                                {"view.numeral", json::Value::object({{"value", "roman"}})}})},
                              {"voices", json::Value::array({json::Value("ar")})}}));
    engine::Session session = engine::session_new(doc::new_document());
    const std::vector<std::string> skipped = apply_session_prefs(ui, session);
    // Only known commands appear among the skipped ones. "text.insert" is passed over without
    // being reported, and the bad voice entry is reported under its command's name.
    EXPECT_EQ(skipped, (std::vector<std::string>{"view.numeral", "readAloud.voice"}));
    // The document is read back because the skipped list says nothing about "text.insert": an
    // empty text shows that it did not run.
    const auto text = engine::execute(session, "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->get("text")->str(), "");
    EXPECT_EQ(session.view.numeral, "arabic");
}

TEST(SessionPrefs, AStaleValueIsSkippedAlone)
{
    UiState ui;
    // Options are replayed one key at a time, so the refused "furlongs" costs only the units and
    // overtype still takes effect. Sent as one command, a single stale value could take the good
    // ones down with it.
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
    // `chrome_command` answers on two levels. An empty optional means the id is not one of its
    // commands, while a filled one holds either the reply or the refusal. The helper checks the
    // outer level and hands back the inner one, so the checks below can tell a refused value from
    // an unknown command.
    auto run = [&](std::string_view id, json::Value params) {
        auto r = chrome_command(state, id, params);
        EXPECT_TRUE(r.has_value()) << id;
        return r ? *r : TabResult(tl::make_unexpected(std::string("not answered")));
    };
    // The theme may be given under "theme", but the reply names it "value".
    EXPECT_EQ(run("ui.theme", json::Value::object({{"theme", "dark"}}))->to_compact(), R"({"value":"dark"})");
    EXPECT_TRUE(interface_is_dark(state));
    EXPECT_FALSE(run("ui.theme", json::Value::object({{"value", "purple"}})).has_value());
    EXPECT_EQ(run("ui.startScreen", json::Value::object({{"value", false}}))->to_compact(), R"({"value":false})");
    // A call without a value does not merely report the setting: it was just set to false, and the
    // answer here is true.
    EXPECT_EQ(run("ui.startScreen", json::Value::object())->to_compact(), R"({"value":true})");
    EXPECT_EQ(run("ui.animations", json::Value::object({{"value", "off"}}))->to_compact(), R"({"value":"off"})");
    EXPECT_EQ(run("ui.keytips", json::Value::object({{"value", false}}))->to_compact(), R"({"value":false})");
    EXPECT_FALSE(chrome_command(state, "ui.somethingElse", json::Value::object()));

    // The interface size: a whole percentage within the bounds, or auto; anything else is refused.
    EXPECT_EQ(run("ui.interfaceSize", json::Value::object({{"percent", 125}}))->to_compact(), R"({"percent":125})");
    for (const json::Value& refused :
         {json::Value::object({{"percent", "125"}}), json::Value::object({{"percent", 12.5}}),
          json::Value::object({{"percent", 1000}}), json::Value::object({{"value", "big"}})}) {
        EXPECT_FALSE(run("ui.interfaceSize", refused).has_value()) << refused.to_compact();
    }
    // The four refused calls have left the size set before them in place.
    EXPECT_EQ(interface_size(state.ui), std::optional<std::uint16_t>(125));
    EXPECT_EQ(run("ui.interfaceSize", json::Value::object({{"value", "auto"}}))->to_compact(), R"({"value":"auto"})");
    EXPECT_EQ(interface_size(state.ui), std::nullopt);

    // The command is stricter than `options_pane_shown`: an unknown page is refused and the frame
    // stays closed, where the lookup would fall back to the general page.
    EXPECT_FALSE(run("ui.options", json::Value::object({{"pane", "Dictionary"}})).has_value());
    EXPECT_FALSE(state.chrome.options.open);
    EXPECT_EQ(run("ui.options", json::Value::object({{"pane", "dictionary"}}))->to_compact(),
              R"({"open":true,"pane":"dictionary"})");
    EXPECT_TRUE(state.chrome.options.open);

    // "file.options" with a page and no setting asks the interface to open it there.
    state.chrome.options.open = false;
    // The engine does not open the frame itself. It queues a request on the session, and
    // `take_options_requests` then opens the frame, keeps the page under "optionsPane" and empties
    // the queue, so the same request is not acted on twice.
    ASSERT_TRUE(engine::execute(state.session, "file.options", json::Value::object({{"pane", "save"}})));
    take_options_requests(state);
    EXPECT_TRUE(state.chrome.options.open);
    EXPECT_EQ(state.ui.kept.get("optionsPane")->str(), "save");
    EXPECT_TRUE(state.session.interface_requests.empty());
}

}
}
