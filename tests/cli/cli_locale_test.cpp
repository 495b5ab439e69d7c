/*
 * Checks the path from environment variables to page size and units. The tests climb it step by
 * step: which texts count as a locale, which variable wins, how one text splits into language and
 * region, what the engine derives from that, and finally what sessions give their documents. The
 * environment is shared by the whole process, so these tests clear the locale variables before
 * setting their own and cannot run side by side in threads.
 */
#include "engine/environment_locale.h"
#include "documents.h"

#include "base/env.h"
#include "doc/construct.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace calvera;
using namespace calvera::engine;
using namespace calvera::cli;

TEST(CliLocale, TellsUsableLocaleTexts)
{
    struct Case {
        std::string_view text;
        bool usable;
    };
    // Surrounding spaces are ignored, and the bare names `C` and `POSIX` are refused in either
    // case. The `C.` prefix is matched with its case, so `C.UTF-8` is refused while `c.UTF-8`
    // counts as usable.
    const Case cases[] = {
        {"fr_FR.UTF-8", true}, {"c.UTF-8", true},  {" de ", true},    {"", false},   {"  ", false},
        {"C", false},          {"c", false},       {" C ", false},    {"POSIX", false}, {"PoSiX", false},
        {"C.UTF-8", false},    {"C.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(is_usable_locale(c.text), c.usable);
    }
}

// A variable that the lookup reads has to be listed here, or a value inherited from the
// developer's shell would change the results.
constexpr const char* kLocaleVariables[] = {"LC_ALL",      "LC_NUMERIC",     "LANG",
                                             "LC_PAPER",    "LC_MEASUREMENT", "LANGUAGE",
                                             "LC_MESSAGES", "SCRIBOVA_REGION"};

// Sets exactly the given locale variables for its lifetime, and none of the others.
class LocaleEnvironment {
public:
    // Clearing comes first so that inherited values cannot mix with the given ones. The checks use
    // EXPECT because the fatal ASSERT macros cannot be used in a constructor or destructor.
    explicit LocaleEnvironment(const std::vector<std::pair<const char*, const char*>>& env)
    {
        clear();
        for (const auto& [name, value] : env)
            EXPECT_TRUE(base::env::set(name, value));
    }
    // Leaves the variables unset; the values from before construction are not brought back.
    ~LocaleEnvironment() { clear(); }
    // A copy's destructor would clear the variables while the first object still relies on them.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static void clear()
    {
        for (const char* name : kLocaleVariables)
            EXPECT_TRUE(base::env::unset(name));
    }
};

TEST(CliLocale, FollowsPosixPrecedence)
{
    const auto& names = kLocaleVariables;
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        // An empty base means that no usable locale was found.
        std::string base;
        // nullopt means that the category has no choice of its own; the same holds for
        // measurement.
        std::optional<std::string> paper;
        std::optional<std::string> measurement;
    };
    // An unusable value is skipped: LC_ALL=C falls through to LANG. A usable LC_ALL ends the
    // lookup, so LC_PAPER beside it is ignored and paper stays nullopt. LC_NUMERIC comes before
    // LANG. LANGUAGE is a colon-separated list whose first non-empty entry is taken, so
    // `:ar_SA:en` gives `ar_SA`. A blank region override counts as not set.
    const Case cases[] = {
        {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, "fr_FR.UTF-8", std::nullopt, std::nullopt},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}, "de_DE.UTF-8", std::nullopt, std::nullopt},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}, {"LC_MEASUREMENT", "my_MM.UTF-8"}},
         "en_GB.UTF-8", "en_US.UTF-8", "my_MM.UTF-8"},
        {{{"LC_NUMERIC", "ar_EG.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "ar_EG.UTF-8", std::nullopt, std::nullopt},
        {{{"LANG", "POSIX"}, {"LANGUAGE", ":ar_SA:en"}}, "ar_SA", std::nullopt, std::nullopt},
        {{{"LANG", "c.UTF-8"}}, "c.UTF-8", std::nullopt, std::nullopt},
        {{{"LANG", "caf\xE9"}, {"LC_PAPER", "C"}}, "", std::nullopt, std::nullopt},  // not UTF-8: absent
        {{}, "", std::nullopt, std::nullopt},
        // The region override comes before every locale variable.
        {{{"SCRIBOVA_REGION", "en-US"}, {"LC_ALL", "de_DE.UTF-8"}, {"LC_PAPER", "fr_FR.UTF-8"}},
         "en-US",
         std::nullopt,
         std::nullopt},
        {{{"SCRIBOVA_REGION", " "}, {"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // Without this, a variable set by one row would still be there for the next.
        for (const char* name : names)
            ASSERT_TRUE(base::env::unset(name));
        for (const auto& [name, value] : c.env)
            ASSERT_TRUE(base::env::set(name, value));
        const auto got = environment_locale_texts();
        EXPECT_EQ(got.base, c.base);
        EXPECT_EQ(got.paper, c.paper);
        EXPECT_EQ(got.measurement, c.measurement);
    }
    for (const char* name : names)
        ASSERT_TRUE(base::env::unset(name));
}

TEST(CliLocale, ParsesLocaleTexts)
{
    struct Case {
        std::string_view text;
        std::string_view language;
        std::string_view region;
    };
    // The encoding after `.` and the modifier after `@` are dropped, letter case is normalised,
    // and a script between language and region is passed over, so `zh-Hant-TW` gives zh / TW. A
    // language alone keeps an empty region; `fr` does not fall back to US.
    const Case cases[] = {
        {"ar_SA.UTF-8", "ar", "SA"}, {"de_DE@euro", "de", "DE"}, {"EN_gb", "en", "GB"},
        {"fr", "fr", ""},            {"en-US", "en", "US"},      {"zh-Hant-TW", "zh", "TW"},
        // Texts that name no locale give the default one, en / US.
        {"", "en", "US"},            {".UTF-8", "en", "US"},     {"C.UTF-8", "en", "US"},
        {"POSIX", "en", "US"},       {"english", "en", "US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const engine::Locale locale = parse_locale(c.text);
        EXPECT_EQ(locale.language, c.language);
        EXPECT_EQ(locale.region, c.region);
        // A single text has no separate paper or measurement choice, so both must stay unset here.
        EXPECT_EQ(locale.paper, std::nullopt);
        EXPECT_EQ(locale.measurement, std::nullopt);
    }
}

TEST(CliLocale, GivesTheEngineLocaleWithItsPreferences)
{
    using engine::Measurement;
    using engine::Paper;
    struct Case {
        std::string name;
        std::vector<std::pair<const char*, const char*>> env;
        std::string_view region;
        Paper paper;
        Measurement measurement;
    };
    // The region follows the base locale even when the categories point elsewhere: LANG=en_GB with
    // LC_PAPER=en_US keeps GB but gives Letter. Paper and measurement are settled independently of
    // each other.
    const Case cases[] = {
        {"no locale at all is en / US", {}, "US", Paper::Letter, Measurement::UsCustomary},
        {"C.UTF-8 names no locale", {{"LANG", "C.UTF-8"}}, "US", Paper::Letter, Measurement::UsCustomary},
        {"POSIX names no locale", {{"LC_ALL", "POSIX"}, {"LANG", "POSIX"}}, "US", Paper::Letter,
         Measurement::UsCustomary},
        {"the region override", {{"SCRIBOVA_REGION", "de-DE"}, {"LANG", "en_US.UTF-8"}}, "DE", Paper::A4,
         Measurement::Metric},
        {"German", {{"LANG", "de_DE.UTF-8"}}, "DE", Paper::A4, Measurement::Metric},
        {"American", {{"LANG", "en_US.UTF-8"}}, "US", Paper::Letter, Measurement::UsCustomary},
        {"the Dominican Republic uses A4", {{"LANG", "es_DO.UTF-8"}}, "DO", Paper::A4, Measurement::Metric},
        {"LC_PAPER and LC_MEASUREMENT over LANG",
         {{"LANG", "en_GB.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}, {"LC_MEASUREMENT", "my_MM.UTF-8"}},
         "GB",
         Paper::Letter,
         Measurement::UsCustomary},
        {"the categories of a metric region",
         {{"LANG", "en_US.UTF-8"}, {"LC_PAPER", "de_DE.UTF-8"}, {"LC_MEASUREMENT", "fr_FR.UTF-8"}},
         "US",
         Paper::A4,
         Measurement::Metric},
        {"LC_ALL ends the lookup", {{"LC_ALL", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}, "DE", Paper::A4,
         Measurement::Metric},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to be a named object: a temporary would be destroyed at the end of the
        // statement and clear the variables before the locale is read.
        const LocaleEnvironment env(c.env);
        const engine::Locale locale = environment_locale();
        EXPECT_EQ(locale.region, c.region);
        EXPECT_EQ(engine::default_paper_size(locale), c.paper);
        EXPECT_EQ(engine::default_measurement(locale), c.measurement);
    }
}

// The page size a session's new and opened text, Markdown and HTML documents get, and the units its
// Options show: the paper table's sizes exactly.
TEST(CliLocale, SessionsTakeTheProcessLocale)
{
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the file
    // paths can only be built after it.
    std::string folder = ::testing::TempDir() + "cli-locale-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::vector<std::string> files = {folder + "/note.txt", folder + "/note.md", folder + "/note.html"};
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // a session opens the file.
    std::ofstream(files[0], std::ios::binary) << "one";
    std::ofstream(files[1], std::ios::binary) << "# one\n\ntwo\n";
    std::ofstream(files[2], std::ios::binary) << "<p>one</p>";
    struct Size {
        float width;
        float height;
    };
    // Sizes are in points, 72 to the inch: Letter is 8.5 by 11 inches, so 612 by 792. They are
    // compared exactly, so the A4 floats must equal the engine's own.
    constexpr Size kA4{595.28F, 841.89F};
    constexpr Size kLetter{612, 792};
    struct Case {
        std::string name;
        std::vector<std::pair<const char*, const char*>> env;
        Size paper;
        std::string_view units;
    };
    // In the `c.UTF-8` row LANG is usable and ends the lookup, so the German LANGUAGE is never
    // reached; the text then parses to en / US and gives Letter. The row with US measurement shows
    // A4 together with inches.
    const Case cases[] = {
        {"German", {{"LANG", "de_DE.UTF-8"}}, kA4, "centimeters"},
        {"no locale variables", {}, kLetter, "inches"},
        {"C.UTF-8", {{"LANG", "C.UTF-8"}}, kLetter, "inches"},
        {"POSIX", {{"LANG", "POSIX"}}, kLetter, "inches"},
        {"lower-case c.UTF-8 is usable and names en / US", {{"LANG", "c.UTF-8"}, {"LANGUAGE", "de_DE"}}, kLetter,
         "inches"},
        {"American", {{"LANG", "en_US.UTF-8"}}, kLetter, "inches"},
        {"German with US measurement", {{"LANG", "de_DE.UTF-8"}, {"LC_MEASUREMENT", "en_US.UTF-8"}}, kA4, "inches"},
        {"the region override over the locale", {{"SCRIBOVA_REGION", "fr-FR"}, {"LANG", "en_US.UTF-8"}}, kA4,
         "centimeters"},
    };
    const auto expect_paper = [](const doc::Document& document, Size paper) {
        EXPECT_EQ(document.lastSection.pageW, paper.width);
        EXPECT_EQ(document.lastSection.pageH, paper.height);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in place for the whole row, covering both the creation of the sessions and the
        // commands run in them.
        const LocaleEnvironment env(c.env);
        engine::Session made = new_document_session(doc::new_document());
        // Run before the first check so that the page measured comes from the session's own new
        // document, not from the one handed in.
        ASSERT_TRUE(engine::execute(made, "file.new", json::Value::object()));
        expect_paper(made.document, c.paper);
        const auto settings = engine::execute(made, "file.options", json::Value::object());
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->get("units")->str(), c.units);
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            ASSERT_TRUE(engine::execute(made, "file.open", json::Value::object({{"path", file}})));
            expect_paper(made.document, c.paper);
            // The same file is opened a second way, as a session of its own, since that path must
            // apply the locale too.
            auto opened = open_document_session(file);
            ASSERT_TRUE(std::holds_alternative<engine::Session>(opened));
            auto& session = std::get<engine::Session>(opened);
            expect_paper(session.document, c.paper);
            // A session that began with a file must still use the locale for a later new document.
            ASSERT_TRUE(engine::execute(session, "file.new", json::Value::object()));
            expect_paper(session.document, c.paper);
        }
    }
    // rmdir removes only an empty folder, so the files go first.
    for (const auto& file : files)
        std::remove(file.c_str());
    ::rmdir(folder.c_str());
}
