/*
 * Runs hunspell engines through start, checking, crash, hang, reset and the limit on their number.
 * A check does not wait for the child: it returns NotKnown while a worker thread gets the answer,
 * and the same call made later returns the verdict, so the tests poll through settled and
 * eventually. Some tests share the engine from hunspell_engine_for, whose child, answers and
 * executable path outlive a single test; others make their own engine around a shell script or a
 * path that does not exist. The tests that fill the registry or install a logger change their
 * process for good, so they run in a child process.
 */
#include "proof/hunspell/hunspell_engine.h"

#include "base/log.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/personal_dictionary.h"
#include "proof/proofing_generation.h"

#include "../support/in_child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof::hunspell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool hunspell_installed() { return locate_hunspell_executable(std::nullopt).has_value(); }

// Waits for the worker, which is the only one that waits for the child.
template <typename Done>
bool eventually(Done done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // Asks one last time, so a condition that came true during the final sleep is not reported as
    // a time-out.
    return done();
}

// Repeats the check until there is a verdict or the engine has failed. The comparison with Ready
// relies on the order of EngineState: the failure states must come after Ready, and CheckingEngine
// must not, or the wait would end while the engine is still starting. NotKnown comes back after a
// failure, after 30 seconds, or for a word that the engine never answers.
Verdict settled(HunspellEngine& engine, std::string_view word)
{
    Verdict v = Verdict::NotKnown;
    (void)eventually([&] {
        v = hunspell_check_word(engine, word);
        return v != Verdict::NotKnown || hunspell_engine_state(engine) > EngineState::Ready;
    });
    return v;
}

// A stand-in for the program: a shell script in a fresh folder, with the English dictionary of
// the system so that the file search succeeds.
class FakeHunspell {
public:
    explicit FakeHunspell(const std::string& script)
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "calvera-fake-hunspell-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        m_path = m_folder + "/hunspell";
        // The stream is a temporary that closes at the end of this statement. The script is
        // therefore complete, and no longer open for writing, before it is made executable and
        // started.
        std::ofstream(m_path) << "#!/bin/sh\n" << script;
        ::chmod(m_path.c_str(), 0755);
    }
    ~FakeHunspell()
    {
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing, which matters
        // in a destructor.
        fs::remove_all(m_folder, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

// Carries the "@(#)" mark that the engine expects in the first line of a program it accepts. The
// scripts that should get past the banner print this line.
constexpr std::string_view kBanner = "@(#) International Ispell Version 3.2.06 (but really Hunspell 1.7.1)";

// Makes a new engine on each call, so a test can break it without touching the shared English one.
// Each engine takes a place in the registry, and the result is null once the registry is full.
std::shared_ptr<HunspellEngine> english_engine_with(const std::string& executable)
{
    HunspellEngineConfig config;
    config.language = "en";
    config.locale_names = {"en_US"};
    config.executable_override = executable;
    config.word_filter = plain_word_filter;
    config.kind = EngineKind::English;
    return new_hunspell_engine(std::move(config));
}

TEST(HunspellEngine, KilledChildIsRestartedAndAnswersAgain)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    auto engine = hunspell_engine_for("en");
    ASSERT_EQ(settled(*engine, "house"), Verdict::Correct);
    // The pid is read after a settled verdict, when a child is sure to have been started. The
    // check for a value above zero also protects the kill below, since kill with pid 0 signals the
    // caller's whole process group.
    const int first = detail::hunspell_engine_child_pid(*engine);
    ASSERT_GT(first, 0);

    // Words in flight when the child dies are asked again of its successor.
    const std::vector<std::string_view> words = {"garden", "recieve", "window", "goverment", "river", "freind"};
    // The verdicts are dropped on purpose: these calls only put the words on their way, so that
    // the kill that follows can hit while they are unanswered.
    for (std::string_view w : words)
        (void)hunspell_check_word(*engine, w);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    for (std::string_view w : words) {
        SCOPED_TRACE(w);
        const bool misspelt = w == "recieve" || w == "goverment" || w == "freind";
        EXPECT_EQ(settled(*engine, w), misspelt ? Verdict::Misspelled : Verdict::Correct);
    }
    // Kills the successor too, now with no word waiting, to show that a restart works more than
    // once and from an idle engine.
    ASSERT_EQ(::kill(detail::hunspell_engine_child_pid(*engine), SIGKILL), 0);
    EXPECT_EQ(settled(*engine, "mountain"), Verdict::Correct);
    EXPECT_EQ(hunspell_engine_state(*engine), EngineState::Ready);
    EXPECT_NE(detail::hunspell_engine_child_pid(*engine), first);
    EXPECT_FALSE(hunspell_engine_busy(*engine));
}

TEST(HunspellEngine, HungChildEndsUnavailableWithoutWedgingTheCallers)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    // Answers its banner and the probe word, then never again.
    FakeHunspell fake("echo '" + std::string(kBanner) + "'\nread probe\necho '*'\necho\nexec sleep 600\n");
    auto engine = english_engine_with(fake.path());
    ASSERT_NE(engine, nullptr);
    // No answer can be there yet, whatever the script does, because the call does not wait for the
    // child.
    EXPECT_EQ(hunspell_check_word(*engine, "house"), Verdict::NotKnown);
    // The script sleeps for 600 seconds and eventually gives up after 30, so the state has to come
    // from the engine's own time limit and not from the child's exit.
    ASSERT_TRUE(eventually([&] { return hunspell_engine_state(*engine) == EngineState::EngineUnavailable; }));
    EXPECT_FALSE(hunspell_engine_busy(*engine));
    EXPECT_EQ(hunspell_check_word(*engine, "house"), Verdict::NotKnown);
    // A reset gives the engine another go with the configuration of that moment.
    reset_hunspell_engine(*engine);
    // Read straight after the reset, before a new start against the same script can fail again.
    EXPECT_EQ(hunspell_engine_state(*engine), EngineState::CheckingEngine);
}

TEST(HunspellEngine, StartFailuresBecomeTheirStates)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    struct Case {
        std::string script;
        EngineState state;
    };
    // Each script breaks the start at a different point: the banner, the answer to the probe word,
    // or an exit before any output. In the second, "& language 0 0: x" is a reply for a misspelt
    // word, where the hanging script above printed "*" for a correct one.
    const Case cases[] = {
        {"echo 'Hunspell 1.7.1'\nexec sleep 600\n", EngineState::EngineUnavailable},    // no "@(#)" mark
        {"echo '" + std::string(kBanner) + "'\nread probe\necho '& language 0 0: x'\necho\n",
         EngineState::EngineUnavailable},  // the probe word comes back misspelt
        {"exit 3\n", EngineState::EngineUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHunspell fake(c.script);
        auto engine = english_engine_with(fake.path());
        ASSERT_TRUE(eventually([&] { return hunspell_engine_state(*engine) != EngineState::CheckingEngine; }));
        EXPECT_EQ(hunspell_engine_state(*engine), c.state);
        // The second script printed a full banner with a version in it, yet no version is kept
        // from a start that failed.
        EXPECT_EQ(hunspell_engine_version(*engine), std::nullopt);
    }
    auto missing = english_engine_with("/nonexistent/hunspell");
    ASSERT_TRUE(eventually([&] { return hunspell_engine_state(*missing) != EngineState::CheckingEngine; }));
    EXPECT_EQ(hunspell_engine_state(*missing), EngineState::EngineNotFound);

    // No executable is set here, so the engine finds the installed program and fails on the
    // dictionary alone. This is the case that needs hunspell to be installed.
    HunspellEngineConfig config;
    config.language = "zz";
    config.locale_names = {"zz_ZZ"};
    auto no_dictionary = new_hunspell_engine(std::move(config));
    ASSERT_TRUE(eventually([&] { return hunspell_engine_state(*no_dictionary) != EngineState::CheckingEngine; }));
    EXPECT_EQ(hunspell_engine_state(*no_dictionary), EngineState::DictionaryNotFound);
}

TEST(HunspellEngine, AnswersWithoutTheChildWhereItCan)
{
    // The personal dictionary is shared by the whole process, so it is emptied before the test and
    // again at its end; otherwise words would leak between tests.
    proof::detail::clear_dictionary_sets();
    // An engine whose worker never answers: every verdict here comes from the record alone.
    auto engine = english_engine_with("/nonexistent/hunspell");
    add_user_dictionary_word("calvera");
    // Made of letters alone, so its length is what sets it apart from an ordinary word. It stays
    // NotKnown and is not called misspelt.
    const std::string long_word(300, 'a');
    add_user_dictionary_word("zzzz");
    EXPECT_EQ(hunspell_check_word(*engine, "Calvera"), Verdict::Correct);
    EXPECT_EQ(hunspell_check_word(*engine, long_word), Verdict::NotKnown);
    EXPECT_EQ(hunspell_check_word(*engine, "12345"), Verdict::NotKnown);  // the filter keeps it back
    ASSERT_TRUE(eventually([&] { return hunspell_engine_state(*engine) == EngineState::EngineNotFound; }));
    // Asked after the engine has failed: personal words are still answered, and "ZZZZ" matches the
    // entry "zzzz" although the case differs.
    EXPECT_EQ(hunspell_check_word(*engine, "ZZZZ"), Verdict::Correct);
    EXPECT_FALSE(hunspell_engine_busy(*engine));
    EXPECT_TRUE(hunspell_suggestions(*engine, "teh", 5).empty());
    proof::detail::clear_dictionary_sets();
}

TEST(HunspellEngine, SuggestionsHonourTheLimitAndAResetForgets)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    auto engine = hunspell_engine_for("en");
    // Waits for the verdict first, since the suggestions are expected at once in the lines below.
    ASSERT_EQ(settled(*engine, "teh"), Verdict::Misspelled);
    EXPECT_TRUE(hunspell_suggestions(*engine, "teh", 0).empty());
    EXPECT_EQ(hunspell_suggestions(*engine, "teh", 1), std::vector<std::string>{"the"});
    // A request above the maximum is cut down to it: 40 asked for, at most kMaxSuggestions
    // returned.
    EXPECT_LE(hunspell_suggestions(*engine, "teh", 40).size(), kMaxSuggestions);

    const auto before = proofing_generation();
    reset_hunspell_engine(*engine);
    EXPECT_GT(proofing_generation(), before);
    // Has to come before the next check of "teh", which would bring the answer back into the
    // record.
    EXPECT_EQ(hunspell_cached_answer(*engine, "teh"), std::nullopt);
    EXPECT_EQ(hunspell_engine_version(*engine), std::nullopt);
    EXPECT_EQ(settled(*engine, "teh"), Verdict::Misspelled);
}

TEST(HunspellEngine, SameExecutablePathResetsNothing)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    auto engine = hunspell_engine_for("en");
    set_hunspell_executable_path("/usr/bin/hunspell");
    ASSERT_EQ(settled(*engine, "house"), Verdict::Correct);
    set_hunspell_executable_path("/usr//bin/hunspell");
    // Called once, without settled: only an answer kept from before can be Correct at once. If the
    // doubled slash had counted as a new path, the reset would have made this NotKnown.
    EXPECT_EQ(hunspell_check_word(*engine, "house"), Verdict::Correct);
    set_hunspell_executable_path(std::nullopt);
    // Going from a set path to none is a real change, so here the recorded answer must be gone.
    EXPECT_EQ(hunspell_cached_answer(*engine, "house"), std::nullopt);
}

TEST(HunspellEngine, RegistryHoldsAFixedNumberOfEngines)
{
    // A full registry stays full for the rest of the process, so it is filled in a process of its
    // own: the engines of the tests after this one (the installed packs' among them) are still made.
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS(([]() -> std::string {
        // Starts from the number already registered, so the loop fills only the places that are
        // left.
        std::size_t made = hunspell_engines().size();
        while (made < kMaxHunspellEngines) {
            // An empty configuration is enough, because a place is taken whether or not the engine
            // can ever start.
            if (new_hunspell_engine({}) == nullptr)
                return "refused engine " + std::to_string(made + 1) + " of " + std::to_string(kMaxHunspellEngines);
            ++made;
        }
        if (new_hunspell_engine({}) != nullptr)
            return "an engine past the limit was made";
        if (hunspell_engines().size() != kMaxHunspellEngines)
            return "the registry holds " + std::to_string(hunspell_engines().size()) + " engines";
        return {};
    }));
}

// Keeps every line of every level and target, so the search for words also covers debug output.
// Engine threads may log while the test reads, so both sides hold the mutex when they touch the
// lines.
class Capture final : public base::log::Logger {
public:
    bool enabled(base::log::Level, std::string_view) const override { return true; }
    void write(base::log::Level, std::string_view target, std::string_view message) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::string(target) + " " + std::string(message));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(HunspellEngine, NoCheckedWordReachesTheLog)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    // The first logger stays for the rest of its process, so this one gets a process of its own.
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS(([]() -> std::string {
        auto capture = std::make_shared<Capture>();
        if (!base::log::install_logger(capture))
            return "a logger was installed already";
        auto engine = hunspell_engine_for("en");
        // The search is for substrings, so these are words that the engine's own messages would
        // not contain by chance.
        const std::vector<std::string_view> words = {"confidential", "secretword", "plaintiff"};
        for (std::string_view w : words)
            (void)settled(*engine, w);
        // A crash and a restart log; what was being checked must not.
        ::kill(detail::hunspell_engine_child_pid(*engine), SIGKILL);
        (void)settled(*engine, "privileged");
        std::lock_guard lock(capture->mutex);
        // With no lines at all the search below would pass without having proved anything.
        if (capture->lines.empty())
            return "nothing was logged";
        for (const std::string& line : capture->lines) {
            for (std::string_view w : {"confidential", "secretword", "plaintiff", "privileged"})
                if (line.contains(w))
                    return "logged: " + line;
        }
        return {};
    }));
}

}
}
