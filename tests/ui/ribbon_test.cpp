/*
 * Checks the font picker's list, the ribbon's own commands and the state its buttons and menus
 * show. Font lists are built through a FontFamilyCache from the installed faces plus, when given,
 * a document's own. Commands run against an AppState, either through dispatch_command or by
 * engine::execute on its session, and the tests then read the result back from that state. Steps
 * within a test share one state or cache, so their order matters.
 */
#include "ui/ribbon/ribbon.h"

#include "../fonts/fixtures.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "fonts/resolve.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/font_family_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST(FontFamilyCache, PickerNamesSortWithoutCaseAndDropExactRepeats)
{
    // Arial, arial and Arial compare equal without case and keep their input order. The two
    // identical names are therefore not neighbours, and the expected list holds both. The accented
    // É sorts after the plain letters.
    EXPECT_EQ(sorted_picker_names({"times", "Arial", "Amiri Quran", "Amiri", "arial", "Arial", "Écran"}),
              (std::vector<std::string>{"Amiri", "Amiri Quran", "Arial", "arial", "Arial", "times", "Écran"}));
}

TEST(FontFamilyCache, OffersTheStyleFamiliesAndKeepsTheListUntilTheFacesChange)
{
    FontFamilyCache cache;
    const std::vector<std::string> list = font_family_list(cache, fonts::font_db(), "en");
    EXPECT_NE(std::ranges::find(list, "Aptos"), list.end());
    EXPECT_NE(std::ranges::find(list, "Aptos Display"), list.end());
    // Families whose names start with a dot must not be offered in the picker.
    EXPECT_EQ(std::ranges::find_if(list, [](const std::string& n) { return n.starts_with('.'); }), list.end());
    // Sorting the list again must change nothing, which shows it already came in picker order.
    EXPECT_EQ(sorted_picker_names(list), list);
    EXPECT_EQ(cache.language, "en");
    // The cache notes the generation of the font database it was filled from, so a later change of
    // faces can be told from it.
    EXPECT_EQ(cache.generation, fonts::font_generation(fonts::font_db()));
    // A name the cache has no localised form of stays as given.
    EXPECT_EQ(font_family_of_localised(cache, "No Such Family"), "No Such Family");
    EXPECT_EQ(font_display_name(cache, fonts::font_db(), "en", "No Such Family"), "No Such Family");
}

TEST(FontFamilyCache, ADocumentsOwnFamiliesJoinItsListAndLeaveWithIt)
{
    constexpr std::string_view kOwn = "Carried Along Test";
    // A built-in face under a new family name gives a valid font file whose family the installed
    // list lacks; the check on the plain list below confirms that.
    const std::vector<std::uint8_t> file = fonts::fixtures::renamed_font(fonts::fixtures::builtin_bytes(0), kOwn);
    const std::shared_ptr<const fonts::DocumentFonts> own =
        fonts::DocumentFonts::create(std::span<const std::vector<std::uint8_t>>(&file, 1));
    ASSERT_TRUE(own);
    FontFamilyCache cache;
    const std::vector<std::string> plain = font_family_list(cache, fonts::font_db(), "en");
    EXPECT_EQ(std::ranges::find(plain, kOwn), plain.end());
    // The same cache serves the calls with and without the document's fonts, so a family left
    // behind in it would show up in the later plain list.
    const std::vector<std::string> with_own = font_family_list(cache, fonts::font_db(), "en", own);
    EXPECT_NE(std::ranges::find(with_own, kOwn), with_own.end());
    // One file with one new family adds exactly one name.
    EXPECT_EQ(with_own.size(), plain.size() + 1);
    EXPECT_EQ(sorted_picker_names(with_own), with_own) << "in its sorted place";
    EXPECT_EQ(font_family_list(cache, fonts::font_db(), "en", own), with_own) << "kept while the document is";
    const std::vector<std::string> after = font_family_list(cache, fonts::font_db(), "en");
    EXPECT_EQ(after, plain) << "another document does not see them";
    EXPECT_FALSE(fonts::family_installed(fonts::font_db(), kOwn)) << "they joined no database";
}

TEST(RibbonCommands, TabsAndCollapsing)
{
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        json::Value params;
        std::string answer;
        std::string tab;
        bool backstage;
    };
    // The rows run in order on one state. The File row still answers Review because the row before
    // chose it, and the next row shows that a call without a tab goes Home and closes the
    // backstage. Parameters that are not an object act like an empty one.
    const Case cases[] = {
        {json::Value::object({{"tab", "Review"}}), R"({"tab":"Review"})", "Review", false},
        {json::Value::object({{"tab", "File"}}), R"({"tab":"Review"})", "Review", true},  // File opens the view only
        {json::Value::object(), R"({"tab":"Home"})", "Home", false},
        {json::Value(3), R"({"tab":"Home"})", "Home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        const TabResult result = dispatch_command(state, "ui.tab", c.params);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->to_compact(), c.answer);
        EXPECT_EQ(state.ribbon_tab, c.tab);
        EXPECT_EQ(state.backstage, c.backstage);
    }
    EXPECT_FALSE(ribbon_collapsed(state));
    // The command takes no target value, it toggles: the first call collapses the ribbon and the
    // second opens it again.
    EXPECT_EQ(dispatch_command(state, "ui.collapseRibbon", json::Value::object())->to_compact(), R"({"collapsed":true})");
    EXPECT_TRUE(ribbon_collapsed(state));
    EXPECT_EQ(dispatch_command(state, "ui.collapseRibbon", json::Value::object())->to_compact(),
              R"({"collapsed":false})");
    // An id the ribbon does not know yields no result rather than an answer.
    EXPECT_FALSE(ribbon_command(state, "ui.other", json::Value::object()));
}

TEST(RibbonCommands, EnabledStateAndParagraphState)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_TRUE(is_command_enabled(state, "format.bold"));
    // An interface id counts only when the interface answers it: another one would be a dead button.
    EXPECT_TRUE(is_command_enabled(state, "ui.tab"));
    EXPECT_FALSE(is_command_enabled(state, "ui.anything"));
    EXPECT_EQ(unavailable_reason(state, "ui.anything"), "Not available in this version");
    EXPECT_FALSE(is_command_enabled(state, "format.noSuchCommand"));
    EXPECT_EQ(unavailable_reason(state, "format.bold"), "");

    // In a new document the caret's paragraph matches a default ParagraphState, so the changes
    // below come from the commands alone.
    EXPECT_EQ(caret_paragraph_state(state.session), ParagraphState{});
    ASSERT_TRUE(engine::execute(state.session, "para.rtl", json::Value::object()));
    ParagraphState rtl = caret_paragraph_state(state.session);
    EXPECT_TRUE(rtl.rtl);
    EXPECT_EQ(rtl.alignment, 2);  // a start-aligned right-to-left paragraph stands at the right
    ASSERT_TRUE(engine::execute(state.session, "para.bullets", json::Value::object()));
    EXPECT_TRUE(caret_paragraph_state(state.session).bulleted);
}

// The page-setup menus check the choice that holds at the caret, in the ribbon and the menu bar
// alike, and move their check when another is chosen.
TEST(RibbonCommands, PageSetupChoicesAreCheckedByTheSectionAtTheCaret)
{
    AppState state{engine::session_new(doc::new_document())};
    // Takes the key for a choice from layout_choice_key, looks it up with state_flag as the
    // ribbon's answer, and requires menu_check_state to give the same. It returns that answer, so
    // the caller decides whether the check should be on.
    const auto checked = [&](std::string_view command, const char* params) {
        const json::Value p = *json::parse(params);
        const std::optional<std::string> key = layout_choice_key(command, p);
        // EXPECT, not ASSERT, because gtest's fatal assertions need a function returning void. The
        // test of key on the next line keeps an empty one from being dereferenced.
        EXPECT_TRUE(key) << command << params;
        const bool ribbon = key && state_flag(state, *key);
        EXPECT_EQ(menu_check_state(state, command, p), ribbon) << "the menu bar agrees with the ribbon";
        return ribbon;
    };
    struct Step {
        const char* command;
        const char* params;
    };
    // These run one after another on the same section. Three columns come before the two-column
    // left preset, so the checks after the loop can show that the earlier choice lost its mark.
    const Step steps[] = {
        {"layout.margins", R"({"preset":"narrow"})"},
        {"layout.orientation", R"({"value":"landscape"})"},
        {"layout.columns", R"({"count":3})"},
        {"layout.columns", R"({"count":2,"preset":"left"})"},
        {"layout.textDirection", R"({"value":"down"})"},
    };
    // A new document: normal margins, portrait, one column, horizontal text.
    EXPECT_TRUE(checked("layout.margins", R"({"preset":"normal"})"));
    EXPECT_FALSE(checked("layout.margins", R"({"preset":"narrow"})"));
    EXPECT_TRUE(checked("layout.orientation", R"({"value":"portrait"})"));
    EXPECT_TRUE(checked("layout.columns", R"({"count":1})"));
    EXPECT_TRUE(checked("layout.textDirection", R"({"value":"horizontal"})"));
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.command) + step.params);
        ASSERT_TRUE(engine::execute(state.session, step.command, *json::parse(step.params)));
        EXPECT_TRUE(checked(step.command, step.params));
    }
    // Choices within one command exclude each other: landscape unchecks portrait, and the later
    // two-column preset unchecks three.
    EXPECT_FALSE(checked("layout.orientation", R"({"value":"portrait"})"));
    EXPECT_FALSE(checked("layout.columns", R"({"count":3})"));
    EXPECT_FALSE(checked("layout.textDirection", R"({"value":"horizontal"})"));
    // A column count or a command without a checkable menu choice gives no key.
    EXPECT_FALSE(layout_choice_key("layout.columns", *json::parse(R"({"count":7})")));
    EXPECT_FALSE(layout_choice_key("layout.size", *json::parse(R"({"name":"A4"})")));

    // Every page-setup entry of the Layout tab carries its check.
    for (const CatalogueGroup& group : catalogue_groups("Layout")) {
        for (const CatalogueItem& item : group.items) {
            for (const MenuEntry& entry : item.menu) {
                // Entries without a key are passed over. For the others checked_when must equal
                // the key exactly, since that string is what ties the entry to its state.
                if (auto key = layout_choice_key(entry.command, *json::parse(entry.params))) {
                    SCOPED_TRACE(entry.label);
                    EXPECT_EQ(entry.checked_when, *key);
                }
            }
        }
    }
}

}
}
