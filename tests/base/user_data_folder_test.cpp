// The per-user data folder: which variable gives it, and when the shared temporary folder may hold it.

#include "base/user_data_folder.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace calvera::base {
namespace {

namespace fs = std::filesystem;

TEST(UserDataFolder, TheFirstVariableSetAndNotEmptyGivesTheFolder)
{
    struct Case {
        std::map<std::string, std::string> env;
        std::string folder;
        bool temporary;
    };
    const Case cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/Norvel/NorvelCalvera", false},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x"}}, "/x/Norvel/NorvelCalvera", false},
        {{{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}, "/l/Norvel/NorvelCalvera", false},
        // An empty value would name a folder relative to wherever the program was started.
        {{{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/Norvel/NorvelCalvera", false},
        {{{"HOME", ""}}, "/tmp/Norvel/NorvelCalvera", true},
        {{}, "/tmp/Norvel/NorvelCalvera", true},
        {{{"TMPDIR", "/t"}}, "/t/Norvel/NorvelCalvera", true},
        {{{"TMPDIR", ""}}, "/tmp/Norvel/NorvelCalvera", true},
    };
    for (const Case& c : cases) {
        const UserDataPlace place = user_data_place([&](std::string_view name) -> std::optional<std::string> {
            const auto found = c.env.find(std::string(name));
            return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        EXPECT_EQ(place.folder, c.folder);
        EXPECT_EQ(place.in_temporary, c.temporary) << c.folder;
    }
}

// Missing folders are made closed to others; folders others may write into, or a link in their
// place, are refused and left as they are.
TEST(UserDataFolder, AFolderOfTheTemporaryFolderIsUsedOnlyWhilePrivate)
{
    testing_support::TempFolder tmp;
    const std::string folder = tmp / "Norvel/NorvelCalvera";
    EXPECT_EQ(private_data_folder_refusal(folder), std::nullopt);
    for (const std::string& made : {tmp / "Norvel", folder}) {
        struct stat st{};
        ASSERT_EQ(::lstat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700U) << made;
    }
    EXPECT_EQ(private_data_folder_refusal(folder), std::nullopt) << "a second run finds its own folders";

    fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(private_data_folder_refusal(folder), "the folder " + folder + " is not private");
    EXPECT_TRUE((fs::status(folder).permissions() & fs::perms::group_write) != fs::perms::none);

    testing_support::TempFolder elsewhere;
    fs::create_directory(tmp / "Linked");
    fs::create_directory_symlink(elsewhere.path(), tmp / "Linked/Norvel");
    EXPECT_EQ(private_data_folder_refusal(tmp / "Linked/Norvel/NorvelCalvera"),
              "the folder " + (tmp / "Linked/Norvel") + " is not private");
    EXPECT_FALSE(fs::exists(elsewhere / "NorvelCalvera"));
}

}
}
