/*
 * Starts the whole application state with create_app and checks which document the session holds:
 * a file from the command line, a blank page sized for the locale, or the sample handbook. No
 * settings folder is given, so the machine's own settings play no part. The checks read app->state
 * as soon as create_app returns, which means opening the document must be finished by then.
 */
#include "ui/shell/control_dispatch.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/samples.h"
#include "proof/personal_dictionary.h"
#include "ui/frame/desktop_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace calvera::ui {
namespace {

TEST(DesktopApp, OpensTheCommandLineFilesAndReportsFailures)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "missing.txt").string();
    const std::string notes = (dir / "notes.txt").string();
    // The byte E9 followed by a dot is not valid UTF-8, so this name would not survive a
    // conversion to text and back.
    const std::string raw = (dir / "caf\xE9.txt").string();
    {
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before create_app reads them.
        std::ofstream(notes) << "first note\n";
        std::ofstream(raw) << "raw name\n";
    }
    LaunchOptions options;
    // The missing file comes first, to show that its failure leaves one notice and does not keep
    // the next file from opening.
    options.files = {missing, notes};
    auto app = create_app(options, AppContext{std::nullopt, [] {}});
    ASSERT_EQ(app->state.notices.size(), 1u);
    EXPECT_TRUE(app->state.notices[0].starts_with(missing + ": ")) << app->state.notices[0];
    EXPECT_EQ(app->state.session.file_path, notes);
    EXPECT_EQ(control_state_snapshot(app->state).get("title")->as_string(), "notes.txt");

    LaunchOptions raw_options;
    raw_options.raw_files = {raw};
    auto raw_app = create_app(raw_options, AppContext{std::nullopt, [] {}});
    // The message is evaluated only when the check fails, so notices[0] is not read from an empty
    // list.
    EXPECT_TRUE(raw_app->state.notices.empty()) << raw_app->state.notices[0];
    EXPECT_EQ(raw_app->state.session.file_path, raw);  // the exact bytes, not the lossy name
    std::filesystem::remove_all(dir);
}

// The first document is a blank page of the user's region's paper, written by the session's author,
// and a document opened over it keeps its own size.
TEST(DesktopApp, StartsOnABlankPageOfTheLocalesPaper)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied, because setenv may invalidate the pointer from getenv; nullopt records that the
    // variable was unset, which differs from being set to an empty value.
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* locale;
        float width;
        float height;
    };
    // Sizes are in points, 72 to the inch: Letter is 8.5 x 11 inches, so 612 x 792, and A4 is 210
    // x 297 mm, so about 595.3 x 841.9. The 0.1 tolerance below absorbs the rounding of the A4
    // figures.
    for (const Case c : {Case{"en_US.UTF-8", 612.0f, 792.0f}, Case{"ar_SA.UTF-8", 595.3f, 841.9f},
                         Case{"de_DE.UTF-8", 595.3f, 841.9f}, Case{"es_MX.UTF-8", 612.0f, 792.0f}}) {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        auto app = create_app(LaunchOptions{}, AppContext{std::nullopt, [] {}});
        const auto& page = app->state.session.document.lastSection;
        EXPECT_NEAR(page.pageW, c.width, 0.1);
        EXPECT_NEAR(page.pageH, c.height, 0.1);
        EXPECT_EQ(app->state.session.document.core->creator, app->state.session.author);
        EXPECT_FALSE(app->state.session.modified);
        EXPECT_FALSE(app->state.session.file_path.has_value());
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so the variable is put
    // back after a failed check too.
    if (restore)
        ::setenv("LC_ALL", restore->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

// The sample is the handbook as built: not replaced by the locale's blank page, nor stamped with the
// session's author.
TEST(DesktopApp, StartsOnTheSampleHandbookWhenAsked)
{
    LaunchOptions options;
    options.sample = true;
    auto app = create_app(options, AppContext{std::nullopt, [] {}});
    const doc::Document& document = app->state.session.document;
    const doc::Document handbook = engine::sample_handbook_document();
    EXPECT_EQ(document.core->title, "The Open Studio Handbook");
    EXPECT_EQ(document.core->creator, handbook.core->creator);
    EXPECT_EQ(document.body.size(), handbook.body.size());
    // Dereferenced to compare the contents: the two documents were built separately, so comparing
    // addresses would say nothing.
    EXPECT_EQ(*document.parts, *handbook.parts);
    EXPECT_EQ(document.lastSection, handbook.lastSection);
    EXPECT_FALSE(app->state.session.modified);
    EXPECT_FALSE(app->state.session.file_path.has_value());
}

}
}
