// The small preference records of the settings file: their JSON forms, the lenient and strict
// words, and how the settings file takes a stored record member by member.

#include "json/value.h"
#include "ui/state/ai_profile_records.h"
#include "ui/state/interface_records.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <optional>

namespace calvera::ui {
namespace {

// Text that does not parse is recorded as a failure and read as JSON null, so the calling test
// goes on instead of following an empty result.
json::Value parse(std::string_view text)
{
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value(nullptr);
}

// The readers called here judge a record on its own and refuse it whole for one bad member.
// Reading the settings file is more forgiving and has its own test below.
TEST(InterfaceRecords, DefaultsArraysAndStrictWords)
{
    // An empty object has to read as the record's defaults, which lets a file leave out any member
    // of these records.
    EXPECT_EQ(*saved_view_prefs_from_json(parse("{}")), SavedViewPrefs{});
    EXPECT_EQ(*document_tabs_prefs_from_json(parse("{}")), DocumentTabsPrefs{});
    EXPECT_EQ(*workspace_prefs_from_json(parse("{}")), WorkspacePrefs{});
    EXPECT_EQ(*tashkeel_prefs_from_json(parse("{}")), TashkeelPrefs{});
    // Strict words match exactly: hindi is accepted, while As typed is refused and not replaced by
    // a default.
    EXPECT_EQ(saved_view_prefs_from_json(parse(R"({"numeral": "hindi"})"))->numeral, SavedNumeral::Hindi);
    EXPECT_FALSE(saved_view_prefs_from_json(parse(R"({"numeral": "As typed"})")));
    // A choice may also be written as an object whose single key is the word and whose value is
    // null.
    EXPECT_EQ(document_tabs_prefs_from_json(parse(R"({"mode": {"vertical": null}})"))->mode, DocumentTabsMode::Vertical);
    const auto capital = document_tabs_prefs_from_json(parse(R"({"mode": "Vertical"})"));
    ASSERT_FALSE(capital);
    // The message has to list the accepted words, so that a wrong one can be put right from the
    // error alone.
    EXPECT_NE(capital.error().message().find("`auto`, `horizontal`, `vertical`"), std::string::npos)
        << capital.error().message();
    // The string true is not taken for the boolean.
    EXPECT_FALSE(document_tabs_prefs_from_json(parse(R"({"autoHide": "true"})")));
    const DocumentTabsPrefs hidden = *document_tabs_prefs_from_json(parse(R"({"autoHide": true})"));
    EXPECT_EQ(hidden.mode, DocumentTabsMode::Auto);
    EXPECT_EQ(to_json(hidden).to_compact(), R"({"autoHide":true,"mode":"auto"})");
    // An array fills the members by position, with mode before autoHide. It may stop early, as
    // here, but a third element has no member to go to and fails the record.
    EXPECT_EQ(document_tabs_prefs_from_json(parse(R"(["horizontal"])"))->mode, DocumentTabsMode::Horizontal);
    EXPECT_FALSE(document_tabs_prefs_from_json(parse(R"(["auto", false, 3])"))) << "surplus elements";
    EXPECT_FALSE(document_tabs_prefs_from_json(parse("7")));
    EXPECT_FALSE(tashkeel_prefs_from_json(parse(R"({"mode": "Full"})")));
    // One element of the wrong type fails the whole list, and the record with it.
    EXPECT_FALSE(typography_prefs_from_json(parse(R"({"recentFonts": ["Amiri", 3]})")));
    // A null voice is allowed, and the missing rate reads as 1.
    EXPECT_EQ(read_aloud_voice_from_json(parse(R"({"voice": null})"))->rate, 1.0f);
    EXPECT_FALSE(author_identity_from_json(parse(R"({"explicitName": 5})")));
}

TEST(InterfaceRecords, LenientWorkspaceWords)
{
    // Layout and dock words are trimmed and matched without regard to case, so MENU with spaces
    // around it reads as Menu. An unknown word such as tiles, or an empty one, gives the default
    // and no error.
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
    // Each member is written, defaults included, with the words in lower case whatever form they
    // were read from.
    EXPECT_EQ(to_json(WorkspacePrefs{WorkspaceLayout::Menu}).to_compact(),
              R"({"docStack":true,"layout":"menu","optionsDock":"top","propsOpen":true,"railExpanded":false})");
}

TEST(InterfaceRecords, TheSettingsFileTakesStoredRecordsMemberByMember)
{
    // Each record here has one flaw or an unusual shape: a string for a boolean, a capital in a
    // strict word, a number for a name, a word for a rate, and an array in place of an object.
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
    // The refused mode goes back to Auto while the valid autoHide beside it is kept.
    EXPECT_EQ(document_tabs_prefs(state), (DocumentTabsPrefs{DocumentTabsMode::Auto, true}));
    EXPECT_FALSE(author_identity(state)) << "a record whose default is null is dropped whole";
    const auto voices = read_aloud_languages(state);
    // Languages are judged one by one, so the bad rate loses the en entry and leaves ar in place.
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
    // The state goes through its text form and back, so the checks below cover writing as well as
    // reading.
    const auto reread = load_ui_state(ui_state_text(changed));
    ASSERT_TRUE(reread);
    EXPECT_EQ(tashkeel_prefs(*reread), (TashkeelPrefs{true, TashkeelReviewMode::Full, true}));
    EXPECT_EQ(author_identity(*reread)->explicitName, base::OptStr("Layla"));
    EXPECT_EQ(typography_prefs(*reread).recentFonts.size(), 2u);
    // 0.75 has an exact binary form, so comparing it exactly after the trip through text is sound.
    EXPECT_EQ(read_aloud_languages(*reread).at("fr").rate, 0.75f);
    // Comparing the whole states also catches a value that was lost or added outside the records
    // checked above.
    EXPECT_EQ(*reread, changed);
}

// The revision labels and the theme pair: strict style names and a byte of digits, lenient theme
// words, and the forms an earlier build of this program kept them in.
TEST(InterfaceRecords, RevisionOptionsAndThemePreferences)
{
    struct RevisionCase {
        const char* stored;
        std::optional<RevisionOptions> want;  // none: the record fails
    };
    // minDigits has to be a whole number from 0 to 255. Both ends are accepted, while 300, -1 and
    // 2.5 fail the record and are not clipped or rounded.
    const RevisionCase revisions[] = {
        {"{}", RevisionOptions{}},
        {R"({"style": "vDot", "minDigits": 0})", RevisionOptions{RevisionStyle::VDot, 0}},
        {R"({"style": {"version": null}, "minDigits": 255})", RevisionOptions{RevisionStyle::Version, 255}},
        {R"(["version", 3])", RevisionOptions{RevisionStyle::Version, 3}},
        {R"({"style": "Version"})", std::nullopt},
        {R"({"minDigits": 300})", std::nullopt},
        {R"({"minDigits": -1})", std::nullopt},
        {R"({"minDigits": 2.5})", std::nullopt},
        {"true", std::nullopt},
    };
    for (const RevisionCase& c : revisions) {
        SCOPED_TRACE(c.stored);
        const auto got = revision_options_from_json(parse(c.stored));
        // Presence is compared first and stops the test on a mismatch, so inside the branch below
        // both optionals hold a value.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        }
    }
    const auto wrong = revision_options_from_json(parse(R"({"style": "Version"})"));
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message().find("`rev`, `vDot`, `version`"), std::string::npos) << wrong.error().message();
    EXPECT_NE(revision_options_from_json(parse("7")).error().message().find("RevisionOptions"), std::string::npos);
    // The defaults are two digits and the rev style.
    EXPECT_EQ(to_json(RevisionOptions{}).to_compact(), R"({"minDigits":2,"style":"rev"})");

    // Theme words are lenient like the workspace words: a capitalised CORAL with a trailing space
    // reads as Coral. The unknown violet gives Amber and leaves the Paper theme beside it alone.
    // In the array form the theme comes before the accent.
    const std::pair<const char*, ThemePrefs> themes[] = {
        {"{}", ThemePrefs{}},
        {R"({"accent": "CORAL "})", ThemePrefs{ColorTheme::Spectrum, Accent::Coral}},
        {R"({"accent": "violet", "theme": " Paper"})", ThemePrefs{ColorTheme::Paper, Accent::Amber}},
        {R"({"theme": "dark"})", ThemePrefs{}},
        {R"(["paper", "mint"])", ThemePrefs{ColorTheme::Paper, Accent::Mint}},
    };
    for (const auto& [text, expected] : themes)
        EXPECT_EQ(*theme_prefs_from_json(parse(text)), expected) << text;
    EXPECT_FALSE(theme_prefs_from_json(parse(R"({"accent": 5})"))) << "a word must be a string";

    // In the settings file a bad member costs only itself, and an earlier build's forms still read
    // while the records are absent.
    const UiState stored = ui_state_from_json(parse(R"({
        "nvRevision": {"style": "Version", "minDigits": 0},
        "nvTheme": {"theme": "paper", "accent": 3}
    })"));
    // The refused style falls back to Rev, but the zero beside it is a valid count and must not be
    // mistaken for a missing one.
    EXPECT_EQ(revision_options(stored), (RevisionOptions{RevisionStyle::Rev, 0}));
    EXPECT_EQ(theme_prefs(stored), (ThemePrefs{ColorTheme::Paper, Accent::Amber}));
    const UiState earlier = ui_state_from_json(parse(R"({
        "nvRevision": {"prefix": "V.", "digits": 4},
        "colorTheme": "paper", "accent": "lime"
    })"));
    // The older record sits under the same nvRevision key with other member names: the prefix V.
    // reads as the VDot style, and digits becomes minDigits.
    EXPECT_EQ(revision_options(earlier), (RevisionOptions{RevisionStyle::VDot, 4}));
    // The older theme pair stood as two separate keys at the top of the file, not inside a record.
    EXPECT_EQ(theme_prefs(earlier), (ThemePrefs{ColorTheme::Paper, Accent::Lime}));
    // The copy starts from the state read in the older form, so the new records have to win over
    // whatever it still carries.
    UiState changed = earlier;
    set_theme_prefs(changed, ThemePrefs{ColorTheme::Spectrum, Accent::Cyan});
    set_revision_options(changed, RevisionOptions{RevisionStyle::Version, 3});
    const auto reread = load_ui_state(ui_state_text(changed));
    ASSERT_TRUE(reread);
    EXPECT_EQ(theme_prefs(*reread), (ThemePrefs{ColorTheme::Spectrum, Accent::Cyan})) << "the record wins over the old keys";
    EXPECT_EQ(revision_options(*reread), (RevisionOptions{RevisionStyle::Version, 3}));
}

// The AI profile kept with the interface and a provider's model catalogue: defaults that make a
// bare profile a local one, the exact provider names, and the settings file dropping a list with
// one bad profile whole.
TEST(InterfaceRecords, AiProfilesAndModelCatalogues)
{
    // Provider, base URL and destination default together to a local Ollama server, with cloud use
    // off. Changing one of these defaults alone would leave a bare profile that contradicts
    // itself.
    const Profile bare = *profile_from_json(parse(R"({"name": "Desk"})"));
    EXPECT_EQ(bare.name, "Desk");
    EXPECT_EQ(bare.provider, ProfileProvider::Ollama);
    EXPECT_EQ(bare.baseUrl, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(bare.credentialEnv, "");
    EXPECT_EQ(bare.destination, ai::Destination::local);
    EXPECT_FALSE(bare.allowCloud);
    // The object form of a choice works for the provider too, and a profile without a name is
    // still accepted.
    EXPECT_EQ(profile_from_json(parse(R"({"provider": {"gemini": null}, "destination": "cloud"})"))->provider,
              ProfileProvider::Gemini);
    // Each text fails for its own reason: a provider name that is not in the list, a capital in a
    // strict word, a number for a boolean, null for a string, and a bare string in place of a
    // record.
    for (const char* refused : {R"({"provider": "openai"})", R"({"destination": "Cloud"})", R"({"allowCloud": 1})",
                                R"({"model": null})", R"("Desk")"}) {
        SCOPED_TRACE(refused);
        const auto got = profile_from_json(parse(refused));
        EXPECT_FALSE(got);
    }
    const auto wrong_type = profile_from_json(parse("3"));
    ASSERT_FALSE(wrong_type);
    // A value of the wrong shape is reported with the name of the record that was expected.
    EXPECT_NE(wrong_type.error().message().find("struct Profile"), std::string::npos) << wrong_type.error().message();
    const auto openai = profile_from_json(parse(R"({"provider": "openai"})"));
    EXPECT_NE(openai.error().message().find("`openAiCompatible`, `ollama`, `anthropic`, `gemini`"), std::string::npos)
        << openai.error().message();

    // A null token count and a missing one both read as no value, so a reader cannot tell them
    // apart. A negative count is an error and does not count as unknown.
    const auto model = catalog_model_from_json(parse(R"({"id": "m1", "contextTokens": null})"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->contextTokens, std::nullopt);
    EXPECT_EQ(catalog_model_from_json(parse(R"({"id": "m1"})"))->contextTokens, std::nullopt);
    EXPECT_EQ(catalog_model_from_json(parse(R"({"contextTokens": 8192})"))->contextTokens, 8192u);
    EXPECT_FALSE(catalog_model_from_json(parse(R"({"contextTokens": -1})")));
    EXPECT_FALSE(catalog_model_from_json(parse(R"({"inputModalities": ["text", 2]})")));
    // A catalogue without models is valid and counts as incomplete. fetchedAt is signed, so -5 is
    // kept, unlike a negative token count.
    const auto empty = catalog_from_json(parse(R"({"providerId": "p1", "fetchedAt": -5})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->models.empty());
    EXPECT_FALSE(empty->complete);
    EXPECT_EQ(empty->fetchedAt, -5);
    EXPECT_NE(catalog_from_json(parse("true")).error().message().find("struct Catalog"), std::string::npos);

    const UiState kept = ui_state_from_json(parse(R"({"nvAiProfiles": {
        "profiles": [{"id": "profile-1", "name": "Desk", "model": "llama3.1:8b"}], "defaultProfile": "profile-1",
        "nextId": 2}})"));
    // The lookup returns a pointer that is followed unchecked, so the settings reader has to have
    // kept the record under this key.
    const auto read = ai_profiles_from_json(*kept.kept.get(kAiProfilesKey));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->profiles.size(), 1u);
    EXPECT_EQ(read->defaultProfile, base::OptStr("profile-1"));
    // The first profile is valid and the second names an unknown provider. Unlike the read-aloud
    // languages, where only the bad entry goes, the good profile is lost along with it.
    const UiState dropped = ui_state_from_json(parse(R"({"nvAiProfiles": {
        "profiles": [{"id": "p1"}, {"id": "p2", "provider": "openai"}], "nextId": 3}})"));
    const auto left = ai_profiles_from_json(*dropped.kept.get(kAiProfilesKey));
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->profiles.empty()) << "one bad profile drops the stored list whole";
    // Only the list falls back to empty; the counter stored beside it keeps its 3.
    EXPECT_EQ(left->nextId, 3u);
}

}
}
