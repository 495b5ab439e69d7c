// The small preference records of the settings file: their JSON forms, the lenient and strict
// words, and how the settings file takes a stored record member by member.

#include "json/value.h"
#include "ui/state/interface_records.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

json::Value parse(std::string_view text)
{
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value(nullptr);
}

TEST(InterfaceRecords, DefaultsArraysAndStrictWords)
{
    EXPECT_EQ(*saved_view_prefs_from_json(parse("{}")), SavedViewPrefs{});
    EXPECT_EQ(*document_tabs_prefs_from_json(parse("{}")), DocumentTabsPrefs{});
    EXPECT_EQ(*workspace_prefs_from_json(parse("{}")), WorkspacePrefs{});
    EXPECT_EQ(*tashkeel_prefs_from_json(parse("{}")), TashkeelPrefs{});
    EXPECT_EQ(saved_view_prefs_from_json(parse(R"({"numeral": "hindi"})"))->numeral, SavedNumeral::Hindi);
    EXPECT_FALSE(saved_view_prefs_from_json(parse(R"({"numeral": "As typed"})")));
    EXPECT_EQ(document_tabs_prefs_from_json(parse(R"({"mode": {"vertical": null}})"))->mode, DocumentTabsMode::Vertical);
    const auto capital = document_tabs_prefs_from_json(parse(R"({"mode": "Vertical"})"));
    ASSERT_FALSE(capital);
    EXPECT_NE(capital.error().message().find("`auto`, `horizontal`, `vertical`"), std::string::npos)
        << capital.error().message();
    EXPECT_FALSE(document_tabs_prefs_from_json(parse(R"({"autoHide": "true"})")));
    const DocumentTabsPrefs hidden = *document_tabs_prefs_from_json(parse(R"({"autoHide": true})"));
    EXPECT_EQ(hidden.mode, DocumentTabsMode::Auto);
    EXPECT_EQ(to_json(hidden).to_compact(), R"({"autoHide":true,"mode":"auto"})");
    EXPECT_EQ(document_tabs_prefs_from_json(parse(R"(["horizontal"])"))->mode, DocumentTabsMode::Horizontal);
    EXPECT_FALSE(document_tabs_prefs_from_json(parse(R"(["auto", false, 3])"))) << "surplus elements";
    EXPECT_FALSE(document_tabs_prefs_from_json(parse("7")));
    EXPECT_FALSE(tashkeel_prefs_from_json(parse(R"({"mode": "Full"})")));
    EXPECT_FALSE(typography_prefs_from_json(parse(R"({"recentFonts": ["Amiri", 3]})")));
    EXPECT_EQ(read_aloud_voice_from_json(parse(R"({"voice": null})"))->rate, 1.0f);
    EXPECT_FALSE(author_identity_from_json(parse(R"({"explicitName": 5})")));
}

TEST(InterfaceRecords, LenientWorkspaceWords)
{
    const std::pair<const char*, WorkspacePrefs> cases[] = {
        {R"({"layout": ""})", WorkspacePrefs{}},
        {R"({"layout": " MENU "})", WorkspacePrefs{WorkspaceLayout::Menu}},
        {R"({"layout": "tiles"})", WorkspacePrefs{}},
        {R"({"optionsDock": "Bottom"})", WorkspacePrefs{.optionsDock = OptionsDock::Bottom}},
        {R"({"optionsDock": "left"})", WorkspacePrefs{}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(*workspace_prefs_from_json(parse(text)), expected) << text;
    EXPECT_FALSE(workspace_prefs_from_json(parse(R"({"layout": 3})"))) << "a word must be a string";
    EXPECT_EQ(to_json(WorkspacePrefs{WorkspaceLayout::Menu}).to_compact(),
              R"({"docStack":true,"layout":"menu","optionsDock":"top","propsOpen":true,"railExpanded":false})");
}

TEST(InterfaceRecords, TheSettingsFileTakesStoredRecordsMemberByMember)
{
    const UiState state = ui_state_from_json(parse(R"({
        "nvWorkspace": {"layout": "menu", "propsOpen": "yes"},
        "nvDocumentTabs": {"mode": "Vertical", "autoHide": true},
        "norvelAuthorIdentity": {"explicitName": 5},
        "readAloudLanguages": {"ar": {"rate": 1.5}, "en": {"rate": "fast"}},
        "nvSavedView": [false]
    })"));
    const WorkspacePrefs workspace = workspace_prefs(state);
    EXPECT_EQ(workspace.layout, WorkspaceLayout::Menu);
    EXPECT_TRUE(workspace.propsOpen) << "the bad member alone keeps its default";
    EXPECT_EQ(document_tabs_prefs(state), (DocumentTabsPrefs{DocumentTabsMode::Auto, true}));
    EXPECT_FALSE(author_identity(state)) << "a record whose default is null is dropped whole";
    const auto voices = read_aloud_languages(state);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices.at("ar").rate, 1.5f);
    EXPECT_FALSE(saved_view_prefs(state).proofing) << "an array stored where an object stands is taken whole";
    EXPECT_EQ(state.kept.get(kTashkeelKey), nullptr) << "records the file did not hold are not added";

    // What is set is written and read back as it was.
    UiState changed;
    set_tashkeel_prefs(changed, TashkeelPrefs{true, TashkeelReviewMode::Full, true});
    set_author_identity(changed, AuthorIdentity{base::OptStr("Layla")});
    set_typography_prefs(changed, TypographyPrefs{{"Amiri", "Noto Naskh Arabic"}});
    set_read_aloud_languages(changed, {{"fr", LanguageVoice{base::OptStr("fr-voice"), 0.75f}}});
    const auto reread = load_ui_state(ui_state_text(changed));
    ASSERT_TRUE(reread);
    EXPECT_EQ(tashkeel_prefs(*reread), (TashkeelPrefs{true, TashkeelReviewMode::Full, true}));
    EXPECT_EQ(author_identity(*reread)->explicitName, base::OptStr("Layla"));
    EXPECT_EQ(typography_prefs(*reread).recentFonts.size(), 2u);
    EXPECT_EQ(read_aloud_languages(*reread).at("fr").rate, 0.75f);
    EXPECT_EQ(*reread, changed);
}

}
}
