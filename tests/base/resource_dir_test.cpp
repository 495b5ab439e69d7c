// Where the installed data is found from the program's path: beside the executable, or in an
// application bundle's resources, by exact components.

#include "base/resource_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::base {
namespace {

// A program in <stem>.app/Contents/MacOS maps to Contents/Resources/clv of that bundle; other
// paths give the folder holding the program. Repeated slashes and "." components do not hide a
// bundle, and they are gone from its result. A bare file name gives an empty folder, while /editor
// gives "/".
TEST(ResourceDir, FromTheExecutablesPath)
{
    struct Case {
        std::string_view exe;
        std::string_view folder;
    };
    const Case cases[] = {
        {"/opt/editor/bin/editor", "/opt/editor/bin"},
        {"/Applications/Editor.app/Contents/MacOS/editor", "/Applications/Editor.app/Contents/Resources/clv"},
        {"Editor.app/Contents/MacOS/editor", "Editor.app/Contents/Resources/clv"},
        {"//Applications//Editor.app/Contents/./MacOS//editor", "/Applications/Editor.app/Contents/Resources/clv"},
        // Not a bundle: other letter case, no stem, another folder than MacOS, no Contents.
        {"/x/Editor.App/Contents/MacOS/editor", "/x/Editor.App/Contents/MacOS"},
        {"/x/.app/Contents/MacOS/editor", "/x/.app/Contents/MacOS"},
        {"/x/Editor.app/Contents/Bin/editor", "/x/Editor.app/Contents/Bin"},
        {"/x/Editor.app/MacOS/editor", "/x/Editor.app/MacOS"},
        {"/x/Editor.apps/Contents/MacOS/editor", "/x/Editor.apps/Contents/MacOS"},
        {"/editor", "/"},
        {"./editor", "."},
        {"editor", ""},
        {"/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resource_dir_for_exe(c.exe), c.folder) << c.exe;
}

TEST(ResourceDir, AppExtension)
{
    // A trailing slash does not matter, and only the last extension counts. "..app" passes because
    // a dot is left as its stem.
    for (std::string_view yes : {"Editor.app", "/x/Editor.app", "/x/Editor.app/", "a.b.app", "..app"})
        EXPECT_TRUE(has_app_extension(yes)) << yes;
    // ".app" alone has no stem, and the letter case must match exactly.
    for (std::string_view no : {".app", "Editor.App", "Editor.appx", "Editor", "/", "", "..", "/x/.."})
        EXPECT_FALSE(has_app_extension(no)) << no;
}

TEST(ResourceDir, TheRunningProgramsFolder)
{
    const std::optional<std::string> program = running_program_path();
    ASSERT_TRUE(program);
    EXPECT_TRUE(std::filesystem::is_regular_file(*program));
    // This expects the test program to run outside an application bundle; inside one, the
    // resources folder would be the answer.
    EXPECT_EQ(current_resource_dir(), std::filesystem::path(*program).parent_path().string());
}

}
}
