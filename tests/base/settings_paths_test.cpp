/*
 * Checks where the settings folder lies and how the control key file in it is named.
 * settings_dir() follows the live environment, so the first test changes real variables and puts
 * them back. The others follow the instance id from parsed text, through a file on disk, to the
 * key's file name.
 */
#include "base/settings_paths.h"

#include "base/env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::base {
namespace {

// Restores the two variables the settings folder depends on.
class EnvRestore {
public:
    // An empty optional records a variable that was unset, so that restoring removes it instead of
    // setting it to nothing.
    EnvRestore() : m_xdg(base::env::get("XDG_CONFIG_HOME")), m_home(base::env::get("HOME")) {}
    ~EnvRestore()
    {
        restore("XDG_CONFIG_HOME", m_xdg);
        restore("HOME", m_home);
    }

private:
    static void restore(std::string_view name, const std::optional<std::string>& value)
    {
        if (value)
            (void)base::env::set(name, *value);
        else
            (void)base::env::unset(name);
    }
    std::optional<std::string> m_xdg;
    std::optional<std::string> m_home;
};

// A non-empty XDG_CONFIG_HOME wins and gets /calvera appended; an empty one counts as unset. HOME
// gets /.config/calvera, and an empty HOME leaves the relative .config/calvera. With neither
// variable set there is no folder.
TEST(SettingsFolder, FollowsXdgThenHome)
{
    // Must come before the first change. Its destructor also runs when a failed ASSERT returns
    // early from the loop.
    EnvRestore restore;
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::optional<std::string> folder;
    };
    const std::vector<Case> cases = {
        {"/cfg", "/home/a", "/cfg/calvera"},
        {"", "/home/a", "/home/a/.config/calvera"},
        {std::nullopt, "/home/a", "/home/a/.config/calvera"},
        {std::nullopt, "", ".config/calvera"},
        {std::nullopt, std::nullopt, std::nullopt},
        {"relative", std::nullopt, "relative/calvera"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.xdg ? base::env::set("XDG_CONFIG_HOME", *c.xdg) : base::env::unset("XDG_CONFIG_HOME"));
        ASSERT_TRUE(c.home ? base::env::set("HOME", *c.home) : base::env::unset("HOME"));
        EXPECT_EQ(settings_dir(), c.folder) << c.xdg.value_or("(unset)") << " / " << c.home.value_or("(unset)");
    }
}

// The key must start its line, but no section header is needed. Spaces around the value and a
// carriage return are dropped. The first instance-id line decides: 12.34 is refused for its dot,
// and the valid "ok" after it is not tried.
TEST(SettingsFolder, SandboxInstanceLine)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"[Instance]\ninstance-id=  1234567  \n", "1234567"},
        {"[Application]\nname=x\r\ninstance-id=ab_C-9\r\n", "ab_C-9"},
        {"instance-id=12.34\ninstance-id=ok\n", std::nullopt},
        {"instance-id=a/b\n", std::nullopt},
        {"instance-id=   \n", std::nullopt},
        {"[Instance]\n instance-id=1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(instance_id_from_text(text), id) << text;
}

TEST(SettingsFolder, KeyFileNames)
{
    // An instance id takes the place of the number: with "42", both 7981 and 1 lead to the same
    // file.
    EXPECT_EQ(control_key_path("/cfg/calvera", 7981, std::nullopt), "/cfg/calvera/control-key.local-7981");
    EXPECT_EQ(control_key_path("/cfg/calvera", 7981, std::string("42")), "/cfg/calvera/control-key.42");
    EXPECT_EQ(control_key_path("/cfg/calvera", 1, std::string("42")), "/cfg/calvera/control-key.42");

    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-flatpak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "info";
    EXPECT_EQ(flatpak_instance_id(file.string()), std::nullopt);  // missing
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(file) << "[Instance]\ninstance-id=77\n";
    EXPECT_EQ(flatpak_instance_id(file.string()), "77");
    std::ofstream(file) << "instance-id=\xFF\n";
    EXPECT_EQ(flatpak_instance_id(file.string()), std::nullopt);  // not UTF-8
    std::filesystem::remove_all(dir);
}

}
}
