/*
 * Runs the options and overtype commands by name through execute() on a real session. The tests
 * compare the session's fields with the JSON the command returns, and check that refused
 * parameters leave the session's settings as they were. One test also follows the dictionaries
 * folder into the spelling engine, whose folder is read without naming a session. The last two
 * tests call the locale helpers directly with tables of texts.
 */
#include "doc/construct.h"
#include "engine/cmd/file/options_params.h"
#include "engine/executor.h"
#include "engine/session.h"

#include "proof/hunspell/hunspell_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace calvera::engine {
namespace {

json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : json::Value();
}

// Gives each test, and each row of the malformed table, a session over a new document, so no
// setting carries over from one to the next.
Session blank_session() { return session_new(doc::new_document()); }

TEST(OptionsSession, WithoutSettingsAsksForTheDialog)
{
    auto session = blank_session();
    // Copied before the command runs; the comparison at the end needs the earlier state, not a
    // view of the current one.
    const auto options = session.options;
    auto result = execute(session, "file.options", parse(R"({"pane": "proofing"})"));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->get("opened")->to_compact(), "true");
    // Stops the test when the count is wrong, because the next line reads the first element.
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"options","pane":"proofing"})");
    EXPECT_EQ(session.options, options);
    // Asking for the dialog isn't an edit, so it leaves no undo step behind.
    EXPECT_TRUE(session.undo_stack.empty());
    EXPECT_EQ(session.revision, 1U);
}

TEST(OptionsSession, SettingsChangeTheSession)
{
    auto session = blank_session();
    // The words are added before any are removed, so zeta goes in, trimmed, and comes out again in
    // the same call. Only Calvera is left in the dictionary member checked below.
    auto result = execute(session, "file.options",
                          parse(R"({"author": "Amira Haddad", "initials": " ah ", "units": "points",
                                    "region": "de_DE.UTF-8", "overtype": true, "checkSpelling": false,
                                    "addWords": ["Calvera", " zeta "], "removeWords": ["zeta"]})"));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_TRUE(session.interface_requests.empty());
    EXPECT_EQ(session.author, "Amira Haddad");
    EXPECT_EQ(session.initials, "ah");
    EXPECT_EQ(session.options.measurementUnits, Units::Points);
    // The encoding is cut off and the underscore becomes a hyphen before the tag is stored.
    EXPECT_EQ(session.options.region, "de-DE");
    EXPECT_TRUE(session.options.overtype);
    // The spelling switch lives in the session's view, not in its options record, so comparing the
    // options alone would miss a change to it.
    EXPECT_FALSE(session.view.proofing);

    const auto& settings = *result;
    struct Member {
        std::string_view key;
        std::string_view value;
    };
    // Values are compared as compact JSON, which lets one table hold strings, booleans, lists and
    // objects. The region is spelled out from de-DE with its decimal comma and A4 paper, and
    // unitsFromRegion is false because points were chosen.
    const Member members[] = {
        {"opened", "false"},
        {"author", R"("Amira Haddad")"},
        {"initials", R"("ah")"},
        {"units", R"("points")"},
        {"unitsFromRegion", "false"},
        {"region", R"({"decimal":",","language":"de","paper":"A4","territory":"DE"})"},
        {"regionFromSystem", "false"},
        {"checkSpelling", "false"},
        {"dictionary", R"(["Calvera"])"},
        {"dictionaryPath", "null"},
        {"overtype", "true"},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m.key);
        const json::Value* value = settings.get(m.key);
        // A missing member ends the test here instead of being read through a null pointer on the
        // next line.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->to_compact(), m.value);
    }
    // The order of the languages is part of the check. The next test relies on Polish being the
    // first entry.
    ASSERT_NE(settings.get("dictionaries"), nullptr);
    EXPECT_EQ(settings.get("dictionaries")->to_compact(),
              R"([{"file":null,"language":"pl"},{"file":null,"language":"pt"},{"file":null,"language":"it"},)"
              R"({"file":null,"language":"hr"},{"file":null,"language":"tr"}])");
}

// The desktop's folder reaches the spelling engines, and the settings report what is found there:
// before, the folder was stored and nothing searched it.
TEST(OptionsSession, TheDesktopsDictionariesFolderIsSearchedFirst)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("calvera-dictionaries-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The stream is a temporary, so each file is written and closed at the end of its statement,
    // before the command looks into the folder.
    for (const char* name : {"pl_PL.aff", "pl_PL.dic"})
        std::ofstream(folder / name) << "SET UTF-8\n";
    auto session = blank_session();
    session.proofing_host = personal_dictionary_host(std::nullopt);
    auto result = execute(session, "file.options", json::Value::object({{"dictionariesFolder", folder.string()}}));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    // The folder is asked for without a session, so it is state shared by the whole process. It
    // has to be cleared again below, or later tests would search a folder that is gone.
    EXPECT_EQ(proof::hunspell::hunspell_dictionary_folder(), std::optional<std::string>(folder.string()));
    const json::Value* polish = result->get("dictionaries")->as_array()->data();
    // The expected path goes through json::Value as well, so quotes and escapes come out the same
    // on both sides.
    EXPECT_EQ(polish->get("file")->to_compact(), json::Value((folder / "pl_PL.dic").string()).to_compact());

    result = execute(session, "file.options", json::Value::object({{"dictionariesFolder", "auto"}}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(proof::hunspell::hunspell_dictionary_folder(), std::nullopt);
    // Only this folder's file is ruled out. The machine may have a Polish dictionary of its own,
    // so expecting null here would tie the test to what is installed.
    EXPECT_NE(result->get("dictionaries")->as_array()->data()->get("file")->to_compact(),
              json::Value((folder / "pl_PL.dic").string()).to_compact());
    fs::remove_all(folder);
}

TEST(OptionsSession, MalformedSettingsChangeNothing)
{
    // All rows but the last pair a valid setting with a wrong one. In the first, the author is
    // fine but units don't take `Auto` with a capital, and the author must not change either.
    const std::string_view malformed[] = {
        R"({"author": "New Name", "units": "Auto"})",
        R"({"overtype": true, "marks": {"tabs": "yes"}})",
        R"({"checkSpelling": false, "grammarRules": {"no.such": false}})",
        R"({"initials": "x", "addWords": ["two words"]})",
        R"({"pane": "nowhere"})",
    };
    for (const auto params : malformed) {
        SCOPED_TRACE(params);
        auto session = blank_session();
        const auto options = session.options;
        const auto author = session.author;
        auto result = execute(session, "file.options", parse(params));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams);
        EXPECT_EQ(session.options, options);
        EXPECT_EQ(session.author, author);
        EXPECT_TRUE(session.initials.empty());
        EXPECT_TRUE(session.view.proofing);
        EXPECT_TRUE(session.interface_requests.empty());
        // The session keeps the same text that the caller gets in the error.
        EXPECT_EQ(session.last_error, result.error().message());
    }
}

TEST(OptionsSession, OvertypeTogglesOrTakesTheValue)
{
    auto session = blank_session();
    struct Step {
        std::string_view params;
        bool expected;
    };
    // One session runs through all the steps from overtype off. The empty object toggles it on,
    // and parameters that are null as a whole toggle it off. A given false keeps it off, the
    // string "on" isn't a boolean and so toggles it on, and true keeps it on.
    const Step steps[] = {{"{}", true}, {"null", false}, {R"({"value": false})", false}, {R"({"value": "on"})", true},
                          {R"({"value": true})", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        auto result = execute(session, "text.overtype", parse(step.params));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(session.options.overtype, step.expected);
        EXPECT_EQ(result->to_compact(), step.expected ? R"({"value":true})" : R"({"value":false})");
    }
}

TEST(OptionsSession, LocaleTextsBecomeTags)
{
    struct Case {
        std::string_view text;
        std::string_view tag;
    };
    // Anything after a dot or an @ is cut off, and the case of the region is put right. A region
    // is two letters or three digits: 419 stays, while FRA and 12 are dropped and leave the
    // language alone. A language of one or four letters, like C and POSIX, falls back to en-US.
    // Plain en gains US, but plain de gains nothing.
    const Case cases[] = {
        {"pl_PL.UTF-8", "pl-PL"}, {"pt-br", "pt-BR"}, {"es_419", "es-419"}, {"de", "de"},
        {"en", "en-US"},          {"en_GB@euro", "en-GB"}, {"C", "en-US"}, {"POSIX.UTF-8", "en-US"},
        {"x", "en-US"},           {"engl-US", "en-US"}, {"fr_FRA", "fr"},  {"ar_12", "ar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(locale_tag(c.text), c.tag);
    }
}

TEST(OptionsSession, DecimalSeparatorFollowsLanguageAndRegion)
{
    struct Case {
        std::string_view language;
        std::string_view region;
        std::string_view separator;
    };
    // The region can override the language: German uses a comma, but a dot in CH. Spanish uses a
    // comma with no region and a dot for 419 and MX. An empty language gives a dot.
    const Case cases[] = {
        {"de", "DE", ","}, {"de", "CH", "."}, {"es", "", ","}, {"es", "419", "."}, {"es", "MX", "."},
        {"pt", "BR", ","}, {"en", "US", "."}, {"ar", "", "."}, {"", "", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "-" + std::string(c.region));
        EXPECT_EQ(decimal_separator_for_language(c.language, c.region), c.separator);
    }
}

}
}
