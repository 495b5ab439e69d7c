/*
 * Checks how the JSON parameters of the options command are read, applied and carried out. Most
 * tests send text through read(), which parses it and builds an OptionsParams against a small stub
 * rule table, or through error_of() when only the message matters. The apply tests then change an
 * Options record and compare it with an expected one. The later tests run the command against a
 * FakeHost that logs each request, so both the order of side effects and their absence can be
 * compared as a list of strings.
 */
#include "engine/cmd/file/options_params.h"

#include "base/env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace calvera;
using engine::CommandErrorKind;
using engine::Options;
using engine::OptionsParams;
namespace fs = std::filesystem;

namespace {

// A text that doesn't parse marks the test as failed but still returns a default value, so the
// caller runs on and the trace shows which text was wrong.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : json::Value();
}

// Three rules in a table of their own; the locale tag shows what it was given.
engine::OptionsServices test_services()
{
    // The positions differ from alphabetical order on purpose: sorting by id would put ar.ila
    // first, while the table puts en.ThenThan first. A list sorted the wrong way therefore shows
    // up in the rule tests.
    engine::OptionsServices services;
    services.rule_position = [](std::string_view id) -> std::optional<std::size_t> {
        if (id == "en.ThenThan")
            return 0;
        if (id == "ar.ila")
            return 1;
        if (id == "en.Doubled")
            return 2;
        // An id with no position is an unknown rule, which reading turns into an error and
        // rebuilding the off list drops.
        return std::nullopt;
    };
    services.locale_tag = [](std::string_view text) { return "tag:" + std::string(text); };
    return services;
}

engine::Result<OptionsParams> read(std::string_view params_text)
{
    return engine::read_options_params(parse(params_text), test_services());
}

// Accepted parameters give a fixed text instead of touching error(), which a successful result
// doesn't hold. A row that should have been refused then fails with a plain mismatch.
std::string error_of(std::string_view params_text)
{
    const auto result = read(params_text);
    return result ? "(no error)" : result.error().message();
}

// Owns a fresh directory for one test and deletes it with its contents at the end of the scope.
// Copying is off because two owners would both delete the same path.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and holds the real name only after the call.
        std::string pattern = (fs::temp_directory_path() / "calvera-options-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        // Resolving links here makes the stored path canonical, so strings built from path() don't
        // depend on a temp directory that is itself a link.
        m_path = fs::canonical(pattern);
    }
    ~TempDir()
    {
        // The overload taking an error code reports a failed removal instead of throwing. An
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Sets HOME for the scope and puts the previous value back.
class HomeScope {
public:
    // The old value is read in the initializer list, before the body overwrites it. Swapping the
    // two would save the new value and lose the old one.
    explicit HomeScope(std::string_view home) : m_previous(base::env::get("HOME"))
    {
        EXPECT_TRUE(base::env::set("HOME", home));
    }
    ~HomeScope()
    {
        // An unset HOME isn't the same as an empty one, so a missing previous value is restored by
        // unsetting the variable.
        if (m_previous)
            EXPECT_TRUE(base::env::set("HOME", *m_previous));
        else
            EXPECT_TRUE(base::env::unset("HOME"));
    }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

private:
    std::optional<std::string> m_previous;
};

}

TEST(OptionsCommand, NoSettingOnlyAsksForTheDialog)
{
    struct Case {
        std::string_view params;
        std::string_view pane;
    };
    // These rows all count as giving nothing. A null member is the same as an absent one, empty
    // containers set nothing, and an unknown mark is passed over even with a number as its value.
    // A pane that isn't a string falls back to general, while an unknown pane name is an error in
    // the next test.
    const Case cases[] = {
        {"{}", "general"},
        {"null", "general"},
        {R"({"pane": "proofing"})", "proofing"},
        {R"({"pane": 3})", "general"},
        {R"({"overtype": null, "author": null})", "general"},
        {R"({"marks": {}, "grammarRules": {}, "addWords": [], "removeWords": null})", "general"},
        {R"({"marks": {"tabs": null, "other": 5}})", "general"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const auto params = read(c.params);
        // The check has to stop the test here, because the lines below read through params and a
        // failed result has no value to read.
        ASSERT_TRUE(params.has_value()) << params.error().message();
        EXPECT_FALSE(params->any_setting());
        EXPECT_EQ(params->pane, c.pane);
    }
}

TEST(OptionsCommand, RefusesBadParametersWithTheirTexts)
{
    struct Case {
        std::string_view params;
        std::string_view message;
    };
    // The rows fix the exact message for each kind of mistake. Units are matched by exact case, so
    // `Auto` is refused here although the region and the dictionaries folder take it in other
    // cases. A null rule value is an error, unlike a null mark. The relative folder is quoted in
    // its trimmed form, dicts/en without its spaces.
    const Case cases[] = {
        {R"({"pane": "colors"})",
         "bad parameters: unknown pane `colors`; one of general, display, proofing, dictionary, save, language, "
         "accessibility, advanced, agents"},
        {R"({"author": 7})", "bad parameters: `author` must be a string"},
        {R"({"initials": ["A"]})", "bad parameters: `initials` must be a string"},
        {R"({"units": "Auto"})", "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto"},
        {R"({"units": "cm"})", "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto"},
        {R"({"units": 1})", "bad parameters: `units` is one of inches, centimeters, millimeters, points, picas, auto"},
        {R"({"region": false})", "bad parameters: `region` must be a locale tag like pl-PL, or auto"},
        {R"({"dictionariesFolder": {}})", "bad parameters: `dictionariesFolder` must be a folder path, or auto"},
        {R"({"dictionariesFolder": "/usr/share\u0007"})", "bad parameters: `dictionariesFolder` isn't a folder path"},
        {R"({"dictionariesFolder": " dicts/en "})", "bad parameters: `dictionariesFolder`: dicts/en isn't a full path"},
        {R"({"overtype": "yes"})", "bad parameters: `overtype` must be true or false"},
        {R"({"autoParagraphDirection": 1})", "bad parameters: `autoParagraphDirection` must be true or false"},
        {R"({"marks": true})", "bad parameters: `marks` must be an object of true/false"},
        {R"({"marks": {"spaces": 1}})", "bad parameters: `spaces` must be true or false"},
        {R"({"grammarRules": ["ar.ila"]})", "bad parameters: `grammarRules` must be an object of rule ids and true/false"},
        {R"({"grammarRules": {"ar.ila": null}})", "bad parameters: `grammarRules` values must be true or false"},
        {R"({"grammarRules": {"ar.ila": false, "xx.Nope": true}})", "bad parameters: `grammarRules`: unknown rule `xx.Nope`"},
        {R"({"checkSpelling": "on"})", "bad parameters: `checkSpelling` must be true or false"},
        // The first error in reading order wins: author before units, switches before marks.
        {R"({"units": "cm", "author": 1})", "bad parameters: `author` must be a string"},
        {R"({"marks": {"tabs": true}, "overtype": "x"})", "bad parameters: `overtype` must be true or false"},
        {R"({"removeWords": [1], "addWords": "x"})", "bad parameters: `addWords` must be a list of words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(error_of(c.params), c.message);
    }
}

TEST(OptionsCommand, ReadsWordListsOfSingleWords)
{
    // One character over the limit of 64, so it is the shortest plain word that is refused for its
    // length.
    const std::string long_word(65, 'a');
    // Each letter takes two bytes in UTF-8, so a limit counted in bytes would refuse this word. It
    // must pass, because the limit counts characters.
    const std::string arabic_word = [] {
        std::string word;
        for (int i = 0; i < 64; ++i)
            word += "\u0628";  // 64 characters, 128 bytes
        return word;
    }();
    struct Case {
        std::string params;
        std::string expected;  // the words joined by "|", or the error
    };
    // Outer spaces are trimmed from accepted words, but a no-break space or a control character
    // inside a word makes it invalid. The blank entry is quoted untrimmed in its error: one space
    // after the colon, the two given spaces and one before `isn't` make four.
    const Case cases[] = {
        {R"({"addWords": [" hello ", "naïve", "كتاب"]})", "hello|naïve|كتاب"},
        {"{\"addWords\": [\"" + arabic_word + "\"]}", arabic_word},
        {R"({"addWords": "hello"})", "bad parameters: `addWords` must be a list of words"},
        {R"({"addWords": ["hello", 5]})", "bad parameters: `addWords` must be a list of words"},
        {R"({"addWords": ["two words"]})",
         "bad parameters: `addWords`: two words isn't a single word of at most 64 characters"},
        {R"({"addWords": ["no\u00a0break"]})",
         "bad parameters: `addWords`: no\u00a0break isn't a single word of at most 64 characters"},
        {R"({"addWords": ["bell\u0007"]})",
         "bad parameters: `addWords`: bell\u0007 isn't a single word of at most 64 characters"},
        {R"({"addWords": ["  "]})", "bad parameters: `addWords`:    isn't a single word of at most 64 characters"},
        {"{\"addWords\": [\"" + long_word + "\"]}",
         "bad parameters: `addWords`: " + long_word + " isn't a single word of at most 64 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        // The list reader is called directly, so its words can be compared without going through
        // an OptionsParams. Success and failure are both folded into one string for the table.
        const auto words = engine::param_word_list(parse(c.params), "addWords");
        std::string got;
        if (words) {
            for (const auto& word : *words)
                got += (got.empty() ? "" : "|") + word;
        } else {
            got = words.error().message();
        }
        EXPECT_EQ(got, c.expected);
    }

    // Builds 1001 entries, one more than allowed. They are all the same word, so the limit is on
    // the entries given and not on the distinct words among them.
    std::string many = R"({"removeWords": [)";
    for (int i = 0; i < 1001; ++i)
        many += i == 0 ? "\"w\"" : ",\"w\"";
    many += "]}";
    EXPECT_EQ(error_of(many), "bad parameters: `removeWords` takes at most 1000 words");
}

TEST(OptionsCommand, CleansInitialsAndRegion)
{
    // Both values are trimmed first. The twelve letters are then cut to nine, and the region
    // reaches the locale service without its outer spaces, which the tag: prefix makes visible.
    const auto params = read(R"({"initials": "  ABCDEFGHIJKL  ", "region": " pl_PL.UTF-8 "})");
    ASSERT_TRUE(params.has_value()) << params.error().message();
    EXPECT_TRUE(params->any_setting());
    EXPECT_EQ(params->initials, "ABCDEFGHI");
    // The region has two levels: the outer one says whether the parameter was given, the inner one
    // holds the tag. Reading the inner level is only valid once the outer one is known to be set.
    ASSERT_TRUE(params->region.has_value());
    EXPECT_EQ(*params->region, "tag:pl_PL.UTF-8");

    struct Case {
        std::string_view params;
        std::string_view initials;
    };
    // Control characters are dropped wherever they stand, including U+0085 from the upper range.
    // Blank initials read as an empty string. The Arabic row has fifteen letters and keeps nine,
    // so the cut counts characters and never splits one.
    const Case initials[] = {
        {R"({"initials": "\u0001A\u0085B\t"})", "AB"},
        {R"({"initials": "   "})", ""},
        {R"({"initials": "مححمدعليحسنكريم"})", "مححمدعليح"},
    };
    for (const auto& c : initials) {
        SCOPED_TRACE(c.params);
        const auto got = read(c.params);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->initials, c.initials);
    }

    // Auto in capitals and a blank text both ask for the automatic region. That is a given setting
    // with an empty inner value, so it can clear a stored region, which an absent parameter would
    // not do.
    for (std::string_view text : {R"({"region": "AUTO"})", R"({"region": "  "})"}) {
        SCOPED_TRACE(text);
        const auto got = read(text);
        ASSERT_TRUE(got.has_value());
        ASSERT_TRUE(got->region.has_value());
        EXPECT_FALSE(got->region->has_value());
    }
}

TEST(OptionsCommand, DictionariesFolderMustExist)
{
    // The directory is declared before the HOME scope, so it is destroyed after it. HOME is back
    // to its old value by the time the directory goes.
    TempDir home;
    fs::create_directories(home.path() / "dicts");
    HomeScope scope(home.path().string());
    const std::string dicts = (home.path() / "dicts").string();

    // The text is trimmed before the leading ~ is replaced by HOME; otherwise the space in front
    // would hide the ~ and the path would count as relative.
    const auto from_home = read(R"({"dictionariesFolder": " ~/dicts "})");
    ASSERT_TRUE(from_home.has_value()) << from_home.error().message();
    ASSERT_TRUE(from_home->dictionariesFolder.has_value());
    EXPECT_EQ(*from_home->dictionariesFolder, dicts);

    // The text is well formed, so a folder that isn't there is a Failed error rather than
    // BadParams. The message names the expanded path, not the ~ form that was typed.
    const auto missing = read(R"({"dictionariesFolder": "~/other"})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), CommandErrorKind::Failed);
    EXPECT_EQ(missing.error().message(), "no folder at " + (home.path() / "other").string());

    // As with the region, the outer level is set and the inner one empty: the caller asked to go
    // back to the automatic folder.
    const auto auto_folder = read(R"({"dictionariesFolder": "Auto"})");
    ASSERT_TRUE(auto_folder.has_value());
    ASSERT_TRUE(auto_folder->dictionariesFolder.has_value());
    EXPECT_FALSE(auto_folder->dictionariesFolder->has_value());
}

TEST(OptionsCommand, AppliesOnlyWhatWasGiven)
{
    // ignoreNumbers is given as false because its default is true, so a false value must be told
    // apart from an absent one. The null for hidden must leave that mark as it was.
    const auto params = read(R"({"units": "points", "region": "pl-PL", "overtype": true, "ignoreNumbers": false,
                                 "marks": {"tabs": true, "hidden": null}})");
    ASSERT_TRUE(params.has_value()) << params.error().message();
    Options options = engine::default_options();
    engine::apply_options_params(options, *params, test_services());

    // Comparing the whole record, not just the five changed fields, also catches a write to an
    // option that wasn't given.
    Options expected = engine::default_options();
    expected.measurementUnits = engine::Units::Points;
    expected.region = "tag:pl-PL";
    expected.overtype = true;
    expected.ignoreNumbers = false;
    expected.marks.tabs = true;
    EXPECT_EQ(options, expected);

    // The second pass works on the record left by the first. Auto clears the stored units and
    // region, while overtype, absent this time, has to keep the true set earlier.
    const auto back_to_auto = read(R"({"units": "auto", "region": "auto"})");
    ASSERT_TRUE(back_to_auto.has_value());
    engine::apply_options_params(options, *back_to_auto, test_services());
    EXPECT_EQ(options.measurementUnits, std::nullopt);
    EXPECT_FALSE(options.region.has_value());
    EXPECT_TRUE(options.overtype);
}

TEST(OptionsCommand, KeepsRulesOffInTableOrderEachOnce)
{
    struct Step {
        std::string_view params;
        std::vector<std::string> off;
    };
    // The steps build on one record. The first gives the rules in reverse but stores position 1
    // before 2; the second puts position 0 in front. Turning ar.ila off again adds no second copy,
    // turning it on takes out just that id, and the last step empties the list.
    const Step steps[] = {
        {R"({"grammarRules": {"en.Doubled": false, "ar.ila": false}})", {"ar.ila", "en.Doubled"}},
        {R"({"grammarRules": {"en.ThenThan": false}})", {"en.ThenThan", "ar.ila", "en.Doubled"}},
        {R"({"grammarRules": {"ar.ila": false}})", {"en.ThenThan", "ar.ila", "en.Doubled"}},
        {R"({"grammarRules": {"ar.ila": true}})", {"en.ThenThan", "en.Doubled"}},
        {R"({"grammarRules": {"en.ThenThan": true, "en.Doubled": true}})", {}},
    };
    Options options = engine::default_options();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        const auto params = read(step.params);
        ASSERT_TRUE(params.has_value()) << params.error().message();
        engine::apply_options_params(options, *params, test_services());
        EXPECT_EQ(options.grammarRulesOff, step.off);
    }

    // Ids stored before the rule table lost them go when the list is rebuilt.
    options.grammarRulesOff = {"gone.Rule", "en.Doubled"};
    const auto params = read(R"({"grammarRules": {"ar.ila": false}})");
    ASSERT_TRUE(params.has_value());
    engine::apply_options_params(options, *params, test_services());
    EXPECT_EQ(options.grammarRulesOff, (std::vector<std::string>{"ar.ila", "en.Doubled"}));
}

TEST(OptionsCommand, OvertypeSetsOrToggles)
{
    struct Step {
        std::string_view params;
        bool after;
    };
    // Starting from the default false, an absent value toggles to true. The string "false" isn't a
    // boolean, so it toggles too, and only happens to give false. A real true given twice stays
    // true, null toggles back to false, and a real false keeps it there.
    const Step steps[] = {
        {"{}", true},
        {R"({"value": "false"})", false},
        {R"({"value": true})", true},
        {R"({"value": true})", true},
        {R"({"value": null})", false},
        {R"({"value": false})", false},
    };
    Options options = engine::default_options();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        EXPECT_EQ(engine::apply_overtype(options, parse(step.params)), step.after);
        EXPECT_EQ(options.overtype, step.after);
    }
}

TEST(OptionsCommand, ShowsInitialsFromTheAuthorWhenNoneAreStored)
{
    struct Case {
        std::string_view stored;
        std::string_view author;
        std::string_view shown;
    };
    // Initials take the first letter of each word of the author, with its case kept, so a lower
    // case name gives gbh. Double and outer spaces add no empty words. Stored initials of only
    // spaces count as none, while XY wins over the author.
    const Case cases[] = {
        {"", "Ada  Lovelace", "AL"},
        {"  ", " grace brewster hopper ", "gbh"},
        {"", "محمد علي", "مع"},
        {"", "", ""},
        {"XY", "Ada Lovelace", "XY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.author);
        EXPECT_EQ(engine::shown_initials(c.stored, c.author), c.shown);
    }
}

namespace {

// Records what the command asks of the session, in order.
class FakeHost : public engine::OptionsHost {
public:
    // options() hands out a reference to this record, and the setters below only log their calls.
    // A change seen here was therefore made by the command itself.
    Options record = engine::default_options();
    engine::OptionsServices rules = test_services();
    std::vector<std::string> calls;
    // Makes set_author fail, to show what the command does when its first request is refused.
    bool author_fails = false;

    Options& options() override { return record; }
    const engine::OptionsServices& services() override { return rules; }
    engine::Result<void> set_author(std::string_view name) override
    {
        // Logged before the failure is returned, so the failing case still shows that the author
        // was asked for.
        calls.push_back("author " + std::string(name));
        if (author_fails)
            return tl::make_unexpected(engine::CommandError::bad_params("`name` (string) is required"));
        return {};
    }
    void set_initials(std::string initials) override { calls.push_back("initials " + initials); }
    void set_dictionaries_folder(const engine::OptStr& folder) override
    {
        // An empty folder is written as none, which keeps it apart from a folder whose text is
        // empty.
        calls.push_back("folder " + (folder ? folder.str() : "none"));
    }
    void apply_grammar_settings(bool english, bool arabic, const std::vector<std::string>& off) override
    {
        // The two switches are written as digits with no space between: English on and Arabic off
        // gives 10, followed by the ids that are off.
        std::string call = "grammar " + std::to_string(english) + std::to_string(arabic);
        for (const auto& id : off)
            call += " " + id;
        calls.push_back(call);
    }
    void set_mark_ambiguous(bool on) override { calls.push_back("ambiguous " + std::to_string(on)); }
    void set_check_spelling(bool on) override { calls.push_back("spelling " + std::to_string(on)); }
    void add_dictionary_word(std::string_view word) override { calls.push_back("add " + std::string(word)); }
    void remove_dictionary_word(std::string_view word) override { calls.push_back("remove " + std::string(word)); }
    void save_dictionary(const std::vector<std::string>& removed) override
    {
        // Only the number of removed words is logged, since the remove entries before it already
        // carry the words.
        calls.push_back("save " + std::to_string(removed.size()));
    }
    void reset_layout_caches() override { calls.push_back("reset"); }
    void request_ui(json::Value request) override { calls.push_back("ui " + request.to_compact()); }
    // Reports a single member, so the expected answers stay short. The `opened` member in those
    // answers is added by the command.
    json::Value settings() override { return json::Value::object({{"overtype", record.overtype}}); }
};

}

TEST(OptionsCommand, WithoutSettingsRequestsTheDialogAndChangesNothing)
{
    FakeHost host;
    // The null overtype counts as not given, so a pane is all that remains and the command asks
    // for the dialog instead of applying anything.
    const auto result = engine::options_command(host, parse(R"({"pane": "language", "overtype": null})"));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(*result, parse(R"({"overtype": false, "opened": true})"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{R"(ui {"open":"options","pane":"language"})"}));
    EXPECT_EQ(host.record, engine::default_options());
}

TEST(OptionsCommand, RefusedParametersChangeNothingAndOpenNothing)
{
    // In the second row the marks are valid and only overtype is wrong. The record must still
    // equal the defaults, so all parameters are read before the first one is applied.
    for (std::string_view params : {R"({"pane": "nowhere"})", R"({"marks": {"tabs": true}, "overtype": "on"})"}) {
        SCOPED_TRACE(params);
        FakeHost host;
        const auto result = engine::options_command(host, parse(params));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.record, engine::default_options());
    }
}

TEST(OptionsCommand, AppliesSettingsInTheirOrder)
{
    TempDir folder;
    FakeHost host;
    // Gives a setting for almost every host call at once, so that one run fixes their order.
    // Overtype has no call of its own and shows up only in the record and in the answer.
    const auto params = parse(R"({"author": "Ada", "initials": " al ", "overtype": true, "markAmbiguous": true,
                                  "grammarArabic": false, "grammarRules": {"ar.ila": false},
                                  "checkSpelling": false, "addWords": ["one", "two"], "removeWords": ["three"],
                                  "dictionariesFolder": ")" + folder.path().string() + R"("})");
    const auto result = engine::options_command(host, params);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(*result, parse(R"({"overtype": true, "opened": false})"));
    // The author comes first because it can fail. The dictionary is saved once, after both
    // additions and the removal, with a count of one removed word. The layout caches are reset
    // last, when every setting is in place.
    const std::vector<std::string> expected = {
        "author Ada",   "initials al",  "folder " + folder.path().string(), "grammar 10 ar.ila", "ambiguous 1",
        "spelling 0",   "add one",      "add two",  "remove three",  "save 1", "reset",
    };
    EXPECT_EQ(host.calls, expected);
    EXPECT_TRUE(host.record.overtype);
    EXPECT_TRUE(host.record.markAmbiguous);
    EXPECT_FALSE(host.record.grammarArabic);
    // The host's folder setter only logs, so this value shows that the command also stores the
    // folder in the record.
    EXPECT_EQ(host.record.dictionariesFolder, folder.path().string());
}

TEST(OptionsCommand, OnlyTouchesTheServicesOfWhatWasGiven)
{
    FakeHost host;
    const auto result = engine::options_command(host, parse(R"({"ignoreNumbers": false})"));
    ASSERT_TRUE(result.has_value());
    // A lone proofing switch causes no author, grammar or dictionary call. Only the cache reset
    // remains.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reset"}));
    EXPECT_FALSE(host.record.ignoreNumbers);
}

TEST(OptionsCommand, FailingAuthorLeavesEverythingElseAlone)
{
    FakeHost host;
    host.author_fails = true;
    // Overtype is valid here and would be applied if the command went on after the author's error.
    const auto result = engine::options_command(host, parse(R"({"author": "", "overtype": true})"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "bad parameters: `name` (string) is required");
    // The name is empty, so the entry ends in a space. Nothing follows it, not even a cache reset.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"author "}));
    EXPECT_EQ(host.record, engine::default_options());
}

TEST(OptionsCommand, OvertypeAnswersTheNewState)
{
    Options options = engine::default_options();
    // The number 1 isn't a boolean, so this call toggles from false to true. The next one gives a
    // real true and must leave the state alone, not toggle it back.
    EXPECT_EQ(engine::overtype_command(options, parse(R"({"value": 1})")), parse(R"({"value": true})"));
    EXPECT_EQ(engine::overtype_command(options, parse(R"({"value": true})")), parse(R"({"value": true})"));
}
