/*
 * Exercises the AI settings folder on a real file system: where it lies, how an edit is saved, who
 * may write and which files are refused. Each test works in a TempFolder, and most go through
 * edit_ai_config, which hands the settings to a callback and saves what it changed; add_profile is
 * the usual change. Results are checked through load_ai_config and also as raw bytes on disk,
 * because several rules are about files that must stay untouched. One test changes the process's
 * environment, which EnvRestore puts back.
 */
#include "ai-config/storage.h"

#include "base/env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::ai {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a match with non-empty bytes also shows that the
// file is there.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes in place, replacing what was there and without the checks of the code under test, so a
// test can plant damaged or oversized files.
void put(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The smallest real change to the settings. The id is worked out from the profiles already in
// `config`, so it is taken before the new one is added; if none can be given, the error goes back
// through the edit.
ConfigResult<void> add_profile(AiConfig& config, std::string_view name)
{
    AiProfile p = default_ai_profile();
    auto id = next_profile_id(config);
    if (!id)
        return tl::unexpected(id.error());
    p.id = *id;
    p.name = std::string(name);
    p.model = "llama3";
    config.profiles.push_back(p);
    return {};
}

// Takes both variables when built and puts them back when destroyed, so it has to be created
// before the first change. As a local object it also does so when a failed ASSERT leaves the test
// early.
class EnvRestore {
public:
    EnvRestore() : m_xdg(base::env::get("XDG_CONFIG_HOME")), m_home(base::env::get("HOME")) {}
    ~EnvRestore()
    {
        restore("XDG_CONFIG_HOME", m_xdg);
        restore("HOME", m_home);
    }

private:
    static void restore(std::string_view name, const std::optional<std::string>& value)
    {
        // A variable that was unset is removed again and not set to an empty string, since the two
        // are different states.
        if (value)
            (void)base::env::set(name, *value);
        else
            (void)base::env::unset(name);
    }
    std::optional<std::string> m_xdg, m_home;
};

TEST(AiStorage, ResolvesTheFolderFromTheEnvironment)
{
    EnvRestore restore;
    testing_support::TempFolder tmp;
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", tmp / "xdg"));
    EXPECT_EQ(*ai_config_root(), tmp / "xdg/Norvel/AI");
    // An empty XDG_CONFIG_HOME counts as unset and HOME is used.
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", ""));
    ASSERT_TRUE(base::env::set("HOME", tmp.path()));
    EXPECT_EQ(*ai_config_root(), tmp / ".config/Norvel/AI");
    // A relative path is an error and not a reason to fall back, although HOME is still usable at
    // this point.
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", "relative"));
    EXPECT_EQ(ai_config_root().error(), AiConfigError::RootUnavailable);
    ASSERT_TRUE(base::env::unset("XDG_CONFIG_HOME"));
    ASSERT_TRUE(base::env::unset("HOME"));
    EXPECT_EQ(ai_config_root().error(), AiConfigError::RootUnavailable);
    // A ".." is refused as written, even though this path would stay inside the folder.
    EXPECT_EQ(check_config_root(tmp / "a/../b").error(), AiConfigError::RootUnavailable);

    // The link is a parent of the settings folder, not the folder itself. Checking, locking and
    // loading must each refuse it, so that settings are not reached by way of a link.
    fs::create_directory(tmp / "real");
    fs::create_directory_symlink(tmp / "real", tmp / "link");
    EXPECT_EQ(check_config_root(tmp / "link/Norvel/AI").error(), AiConfigError::UnexpectedEntry);
    EXPECT_EQ(lock_ai_config(tmp / "link/Norvel/AI").error(), AiConfigError::UnexpectedEntry);
    EXPECT_EQ(load_ai_config(tmp / "link/Norvel/AI").error(), AiConfigError::UnexpectedEntry);
}

TEST(AiStorage, FirstEditCreatesTheFolderAndLaterEditsKeepABackup)
{
    testing_support::TempFolder tmp;
    const std::string folder = tmp / "home/.config/Norvel/AI";
    // Loading from a folder that does not exist gives default settings and creates nothing, not
    // even the topmost missing parent.
    const auto fresh = load_ai_config(folder);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(*fresh, AiConfig());
    EXPECT_FALSE(fs::exists(tmp / "home"));

    const auto first = edit_ai_config(folder, [](AiConfig& c) { return add_profile(c, "One"); });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->revision, 1u);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask keeps the permission bits: the folder is open to its owner alone, and so is the
    // file.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder + "/config.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // There was no earlier file to keep, so the first save makes no backup.
    EXPECT_FALSE(fs::exists(folder + "/config.backup.json"));
    const std::string first_bytes = slurp(folder + "/config.json");
    EXPECT_EQ(first_bytes.back(), '}');
    // rfind with position 0 tests the beginning of the text: the version comes first, indented by
    // two spaces. The check above it means no newline follows the last brace.
    EXPECT_EQ(first_bytes.rfind("{\n  \"version\": 1,\n", 0), 0u) << first_bytes;

    const auto second = edit_ai_config(folder, [](AiConfig& c) { return add_profile(c, "Two"); });
    ASSERT_TRUE(second.has_value());
    // The backup is the previous file byte for byte, not the same settings written out anew.
    EXPECT_EQ(slurp(folder + "/config.backup.json"), first_bytes);
    EXPECT_EQ(*load_ai_config(folder), *second);

    // An edit that changes nothing writes nothing.
    const std::string second_bytes = slurp(folder + "/config.json");
    const auto same = edit_ai_config(folder, [](AiConfig&) { return ConfigResult<void>(); });
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->revision, second->revision);
    // A save would have moved the second file into the backup, so a backup that still holds the
    // first shows that none took place.
    EXPECT_EQ(slurp(folder + "/config.backup.json"), first_bytes);
    EXPECT_EQ(slurp(folder + "/config.json"), second_bytes);
}

TEST(AiStorage, ASecondWriterIsRefusedAtOnce)
{
    testing_support::TempFolder tmp;
    // Held until the test ends. The second attempt comes from this same process, so the lock must
    // also exclude its own holder, which classic fcntl record locks would not do.
    auto held = lock_ai_config(tmp.path());
    ASSERT_TRUE(held.has_value());
    const auto refused = edit_ai_config(tmp.path(), [](AiConfig& c) { return add_profile(c, "X"); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), AiConfigError::Busy);
    EXPECT_EQ(message(refused.error()), "Another Norvel application is saving AI settings. Try again shortly.");
    // The refusal comes before anything is written.
    EXPECT_FALSE(fs::exists(tmp / "config.json"));
}

TEST(AiStorage, AWriterThatDiesLeavesTheSettingsWholeAndTheLockFree)
{
    testing_support::TempFolder tmp;
    ASSERT_TRUE(edit_ai_config(tmp.path(), [](AiConfig& c) { return add_profile(c, "Kept"); }));
    const std::string before = slurp(tmp / "config.json");
    // The child is killed by a signal it cannot catch, so no destructor runs there and the system
    // alone has to free the lock.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies holding the lock in the middle of an edit, before its rename.
        auto lock = lock_ai_config(tmp.path());
        // Half a file under a pending name, as an interrupted save would leave it. Neither the
        // load nor the next edit below may be disturbed by it.
        put(tmp / "config.pending-crashed.json", "{\"version\":1,\"prof");
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure the child died by the signal and did not get as far as _exit, which would be a
    // different case.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(slurp(tmp / "config.json"), before);
    const auto loaded = load_ai_config(tmp.path());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->profiles.at(0).name, "Kept");
    // Succeeds only if the dead child's lock is gone.
    EXPECT_TRUE(edit_ai_config(tmp.path(), [](AiConfig& c) { return add_profile(c, "After"); }));
}

TEST(AiStorage, DamagedNewerOrBackupOnlySettingsAreNeverOverwritten)
{
    // An empty text means that the file is not created, not that it is created empty. The fourth
    // case therefore has a backup and no primary.
    const struct {
        std::string_view primary;
        std::string_view backup;
        AiConfigError error;
    } cases[] = {
        {"{} trailing", "", AiConfigError::Damaged},
        {"[1]", "", AiConfigError::Damaged},
        {R"({"version":3})", "", AiConfigError::NewerVersion},
        {"", "{}", AiConfigError::BackupOnly},
        {R"({"version":1,"stray":0})", "", AiConfigError::InvalidRows},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so files from one cannot affect the next.
        testing_support::TempFolder tmp;
        if (!c.primary.empty())
            put(tmp / "config.json", c.primary);
        if (!c.backup.empty())
            put(tmp / "config.backup.json", c.backup);
        const auto edited = edit_ai_config(tmp.path(), [](AiConfig& cfg) { return add_profile(cfg, "X"); });
        ASSERT_FALSE(edited.has_value()) << c.primary;
        EXPECT_EQ(edited.error(), c.error) << c.primary;
        // Besides giving the error, the edit must leave the primary's bytes alone, or must not
        // create one where there was only a backup.
        if (!c.primary.empty()) {
            EXPECT_EQ(slurp(tmp / "config.json"), c.primary);
        } else {
            EXPECT_FALSE(fs::exists(tmp / "config.json"));
        }
        // For InvalidRows the refusal of the edit is checked and the result of a plain load is
        // left open.
        if (c.error != AiConfigError::InvalidRows) {
            EXPECT_EQ(load_ai_config(tmp.path()).error(), c.error) << c.primary;
        }
    }
}

TEST(AiStorage, FilesAreBoundedAndMustBePlainFiles)
{
    testing_support::TempFolder tmp;
    std::string big = R"({"version":1})";
    // Spaces after the value keep the JSON valid, so size is the only difference: exactly the
    // limit loads, one byte more does not.
    big.resize(kAiConfigFileLimit, ' ');
    put(tmp / "config.json", big);
    EXPECT_TRUE(load_ai_config(tmp.path()).has_value());
    put(tmp / "config.json", big + " ");
    EXPECT_EQ(load_ai_config(tmp.path()).error(), AiConfigError::LimitReached);

    // The old file has to go first, since a link cannot be created over an existing name. The
    // link's target holds valid settings, so the refusal is due to the link itself, for reading
    // and for writing.
    fs::remove(tmp / "config.json");
    put(tmp / "elsewhere.json", R"({"version":1})");
    fs::create_symlink(tmp / "elsewhere.json", tmp / "config.json");
    EXPECT_EQ(load_ai_config(tmp.path()).error(), AiConfigError::UnexpectedEntry);
    EXPECT_EQ(write_file_atomically(tmp.path(), "config.json", "{}").error(), AiConfigError::UnexpectedEntry);
    // The lock's name is taken by a folder, which must give an error and not be replaced.
    fs::create_directory(tmp / "config.lock");
    EXPECT_EQ(lock_ai_config(tmp.path()).error(), AiConfigError::UnexpectedEntry);
}

TEST(AiStorage, ASpentRevisionStopsChangingEdits)
{
    testing_support::TempFolder tmp;
    AiConfig config;
    // The next revision would wrap round to 0. The file is written directly because no number of
    // edits in a test could reach this value.
    config.revision = std::numeric_limits<std::uint64_t>::max();
    ASSERT_TRUE(write_ai_config(tmp.path(), config, std::nullopt));
    EXPECT_EQ(edit_ai_config(tmp.path(), [](AiConfig& c) { return add_profile(c, "X"); }).error(),
              AiConfigError::LimitReached);
}

}
}
