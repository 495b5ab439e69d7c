// Making the program the desktop's default for documents: the folders searched for its desktop
// entry, and the run of xdg-mime through a stand-in on the search path.

#include "base/env.h"
#include "support/temp_folder.h"
#include "ui/system/default_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

TEST(DefaultApp, TheFoldersSearchedForTheDesktopEntry)
{
    EXPECT_EQ(desktop_data_folders("/data", "/home/u", std::nullopt),
              (std::vector<std::string>{"/data", "/usr/local/share", "/usr/share"}));
    // A relative data home gives way to HOME; empty and relative entries of the list are skipped.
    EXPECT_EQ(desktop_data_folders("relative", "/home/u", "::rel:/a:/b:"),
              (std::vector<std::string>{"/home/u/.local/share", "/a", "/b"}));
    EXPECT_EQ(desktop_data_folders(std::nullopt, std::nullopt, ""),
              (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
}

TEST(DefaultApp, TheFailureTextOfXdgMime)
{
    EXPECT_EQ(xdg_mime_failure("\n\n   xdg-mime: no method available  \nmore\n", 2),
              "xdg-mime failed: xdg-mime: no method available");
    EXPECT_EQ(xdg_mime_failure("", 4), "xdg-mime failed (exit status: 4)");
    EXPECT_EQ(xdg_mime_failure(std::string(300, 'e'), 1), "xdg-mime failed: " + std::string(200, 'e'));
}

// The environment the registration reads, set for one test and put back after it.
class DefaultAppRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "FLATPAK_ID"})
            saved.emplace_back(name, base::env::get(name));
        root = folder.path();
        fs::create_directories(root / "bin");
        fs::create_directories(root / "data/applications");
        // Only the stand-in: the scripts use the shell's own commands.
        ASSERT_TRUE(base::env::set("PATH", (root / "bin").string()));
        ASSERT_TRUE(base::env::set("XDG_DATA_HOME", (root / "data").string()));
        ASSERT_TRUE(base::env::set("XDG_DATA_DIRS", (root / "none").string()));
        (void)base::env::unset("FLATPAK_ID");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value) {
                (void)base::env::set(name, *value);
            } else {
                (void)base::env::unset(name);
            }
        }
    }
    void xdg_mime(const std::string& script)
    {
        std::ofstream(root / "bin/xdg-mime") << "#!/bin/sh\n" << script;
        ::chmod((root / "bin/xdg-mime").c_str(), 0755);
    }

    testing_support::TempFolder folder;
    fs::path root;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DefaultAppRun, RegistersTheNineTypesOrSaysWhyNot)
{
    EXPECT_EQ(register_default_app().error(),
              "com.norvel.calvera.desktop isn't installed (an AppImage needs desktop integration first)");
    // A folder of that name is not the entry; a link to a regular file is.
    fs::create_directories(root / "data/applications/com.norvel.calvera.desktop");
    EXPECT_FALSE(register_default_app());
    fs::remove(root / "data/applications/com.norvel.calvera.desktop");
    std::ofstream(root / "entry.desktop") << "[Desktop Entry]\n";
    fs::create_symlink(root / "entry.desktop", root / "data/applications/com.norvel.calvera.desktop");

    EXPECT_EQ(register_default_app().error(), "xdg-mime isn't installed (it comes with xdg-utils)");

    xdg_mime("printf '%s\\n' \"$@\" > '" + (root / "args").string() + "'\n");
    ASSERT_TRUE(register_default_app());
    std::ifstream args(root / "args");
    const std::string listed(std::istreambuf_iterator<char>(args), {});
    EXPECT_TRUE(listed.starts_with("default\ncom.norvel.calvera.desktop\n"
                                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document\n"))
        << listed;
    EXPECT_TRUE(listed.ends_with("text/rtf\napplication/vnd.oasis.opendocument.text\n")) << listed;

    xdg_mime("echo >&2\necho >&2\necho '   cannot write mimeapps.list' >&2\nexit 2\n");
    EXPECT_EQ(register_default_app().error(), "xdg-mime failed: cannot write mimeapps.list");

    // In a sandbox nothing runs, even with FLATPAK_ID set to nothing.
    ASSERT_TRUE(base::env::set("FLATPAK_ID", ""));
    xdg_mime(": > '" + (root / "ran").string() + "'\n");
    EXPECT_EQ(register_default_app().error(),
              "the Flatpak sandbox can't change default apps; choose Norvel Calvera under Open With in your file "
              "manager or system settings");
    EXPECT_FALSE(fs::exists(root / "ran"));
}

}
}
