/*
 * Builds a small folder tree and checks that first_regular_file returns the earliest candidate
 * that is a regular file, or nothing. The tree is removed before and after.
 */
#include "base/path_candidates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace calvera::base {
namespace {

namespace fs = std::filesystem;

TEST(FirstRegularFile, PassesOverWhatIsNoFileAndFollowsLinks)
{
    // The process id keeps test processes running side by side out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("calvera-candidates-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "resources" / "ar-core.pack");  // a folder of the name
    fs::create_directories(root / "user");
    std::ofstream(root / "user" / "ar-core.pack") << "pack";
    fs::create_symlink(root / "user" / "ar-core.pack", root / "link.pack");
    // A link may be made without its target; "gone" is never created, so this one leads nowhere.
    fs::create_symlink(root / "gone", root / "broken.pack");

    const std::string folder = (root / "resources" / "ar-core.pack").string();
    const std::string file = (root / "user" / "ar-core.pack").string();
    const std::string link = (root / "link.pack").string();
    const std::string broken = (root / "broken.pack").string();
    const std::string missing = (root / "missing.pack").string();
    const struct {
        std::vector<std::string> candidates;
        std::optional<std::string> chosen;
    } cases[] = {
        {{folder, file}, file},
        {{missing, broken, link, file}, link},
        {{"/dev/null", file}, file},
        {{missing, folder}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first_regular_file(c.candidates), c.chosen) << (c.candidates.empty() ? "(none)" : c.candidates.front());
    fs::remove_all(root);
}

}
}
