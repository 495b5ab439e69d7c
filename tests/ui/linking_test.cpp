#include "test_process.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::ui {
namespace {

// The libraries a program asks the loader for, from its dynamic section.
std::vector<std::string> needed_libraries(const std::string& program)
{
    const auto scratch = std::filesystem::temp_directory_path() / ("calvera-readelf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const testing::ProcessResult r =
        testing::run_process({"/usr/bin/readelf", "-d", program}, testing::current_environment(), scratch.string());
    std::filesystem::remove_all(scratch);
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = r.out.find("(NEEDED)", at)) != std::string::npos) {
        const std::size_t open = r.out.find('[', at);
        const std::size_t close = r.out.find(']', open);
        out.push_back(r.out.substr(open + 1, close - open - 1));
        at = close;
    }
    return out;
}

bool is_desktop_library(const std::string& name)
{
    for (std::string_view prefix : {"libSDL", "libGL", "libEGL", "libOpenGL", "libX", "libxcb", "libwayland", "libdbus",
                                    "libsdbus", "libsystemd"}) {
        if (name.starts_with(prefix))
            return true;
    }
    return false;
}

TEST(Linking, OnlyTheDesktopProgramNeedsTheWindowSystem)
{
    if (::access("/usr/bin/readelf", X_OK) != 0)
        GTEST_SKIP() << "readelf is not installed";
    const std::string bin = CALVERA_BINARY_DIR;
    const auto cli = needed_libraries(bin + "/apps/scribova-cli/calvera-cli");
    ASSERT_FALSE(cli.empty());
    for (const std::string& name : cli)
        EXPECT_FALSE(is_desktop_library(name)) << "calvera-cli needs " << name;
    // A program that loads its libraries on first use names none of them: its ordinary link does.
    const char* linked = CALVERA_LAZY_LIBRARIES ? "/apps/scribova/calvera-eager" : "/apps/scribova/calvera";
    const auto desktop = needed_libraries(bin + linked);
    EXPECT_TRUE(std::any_of(desktop.begin(), desktop.end(), [](const std::string& n) { return n.starts_with("libSDL2"); }));
}

// The libraries behind PDF, pictures, encryption, OLE files and shaping are opened on first use, so
// a command that needs none of them (`--version`, a text conversion) does not pay for loading and
// relocating them and their own dependencies at start-up, nor does the desktop program before its
// first frame, which needs only the window system, GL and the interface's text.
TEST(Linking, ProgramsOpenTheirHeavyLibrariesOnFirstUse)
{
    if (!CALVERA_LAZY_LIBRARIES)
        GTEST_SKIP() << "this build links every library at start-up";
    if (::access("/usr/bin/readelf", X_OK) != 0)
        GTEST_SKIP() << "readelf is not installed";
    for (std::string_view program : {"/apps/scribova-cli/calvera-cli", "/apps/scribova/calvera"}) {
        const auto needed = needed_libraries(std::string(CALVERA_BINARY_DIR) + std::string(program));
        ASSERT_FALSE(needed.empty()) << program;
        for (const std::string& name : needed) {
            for (std::string_view heavy : {"libqpdf", "libcairo", "libgsf", "libglib", "libcrypto", "libtiff", "libpng",
                                           "libjpeg", "libharfbuzz", "libfreetype", "libzip", "libSDL2", "libGL"})
                EXPECT_FALSE(name.starts_with(heavy)) << program << " loads " << name << " at start-up";
        }
    }
}

}
}
