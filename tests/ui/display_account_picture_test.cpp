// The account picture section of the About box in the window's own frames: the stored picture is
// changed through the chooser and removed, the buttons wait while a job runs, and the Arabic
// interface mirrors the section. Screenshots are kept in the test output.

#include "display_fixtures.h"

#include "render/pixmap.h"
#include "support/temp_folder.h"
#include "ui/shell/control_dispatch.h"
#include "ui/system/account_picture_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <fstream>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

// Four quarters of a picture in four colours, so the disc shows each of them.
std::vector<std::uint8_t> quartered_png(std::uint32_t side)
{
    // Four bytes a pixel, row by row. The side is widened before multiplying so that the product
    // is not worked out in 32 bits.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * side + x) * 4;
            const bool right = x >= side / 2, lower = y >= side / 2;
            // This gives (30, 60, 200) at the upper left, (230, 60, 40) at the upper right, (30,
            // 180, 40) at the lower left and (230, 180, 200) at the lower right. No two quarters
            // match, so a flipped or turned picture is visible in the screenshots.
            p[0] = right ? 230 : 30;
            p[1] = lower ? 180 : 60;
            p[2] = right == lower ? 200 : 40;
            p[3] = 255;
        }
    return render::encode_png_straight(std::move(rgba), side, side);
}

class AccountPictureInWindow : public DialogInProcess {
protected:
    void wait_for_job()
    {
        (void)settle_until([&] { return !account_picture_view(app->state).pending; });
        // The result of settling is dropped and the state is asked again, so a timeout fails here.
        // A fatal failure in a helper leaves only the helper; the calling test carries on.
        ASSERT_FALSE(account_picture_view(app->state).pending);
    }
    testing_support::TempFolder settings;
    testing_support::TempFolder pictures;
};

TEST_F(AccountPictureInWindow, APictureIsChosenShownAndRemoved)
{
    // Without a settings folder (as this window was made) the section says it cannot store one.
    run("ui.dialog", json::Value::object({{"name", "about"}}));
    ASSERT_EQ(open_dialog(), "about");
    const std::optional<WidgetRecord> change = widget("dialog:account.change");
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->enabled) << "nothing can be stored";
    keep_screenshot("about-account-picture-unavailable");
    // The box is closed before the settings folder is given, and opened afresh once the section
    // can store a picture.
    key("Escape");

    const fs::path chosen = fs::path(pictures.path()) / "me.png";
    const std::vector<std::uint8_t> png = quartered_png(300);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is whole before the chooser hands out its path.
    std::ofstream(chosen, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                  static_cast<std::streamsize>(png.size()));
    start_account_picture(app->state, settings.path(), nullptr);
    // Stands in for a file chooser: the click on the change button gets this path at once. The
    // path is captured by value because the call comes later.
    account_picture_view(app->state).chooser = [chosen] { return std::optional<std::string>(chosen.string()); };
    wait_for_job();
    run("ui.dialog", json::Value::object({{"name", "about"}}));
    EXPECT_FALSE(widget("dialog:account.picture")) << "nothing stored yet";
    ASSERT_TRUE(widget("dialog:account.remove"));
    EXPECT_FALSE(widget("dialog:account.remove")->enabled) << "no picture to remove";

    click("dialog:account.change");
    // Waiting for the job is not enough: widget() is asked about what was drawn, so the frames are
    // settled again once the job is over.
    wait_for_job();
    (void)settle();
    ASSERT_TRUE(widget("dialog:account.picture"));
    EXPECT_EQ(widget("dialog:account.picture")->rect.max.x - widget("dialog:account.picture")->rect.min.x,
              kAccountPictureShown);
    EXPECT_TRUE(fs::is_regular_file(fs::path(settings.path()) / "local-avatar.png"));
    keep_screenshot("about-account-picture");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    keep_screenshot("about-account-picture-ar");
    const std::optional<WidgetRecord> change_ar = widget("dialog:account.change");
    const std::optional<WidgetRecord> remove_ar = widget("dialog:account.remove");
    ASSERT_TRUE(change_ar && remove_ar);
    EXPECT_GT(change_ar->rect.min.x, remove_ar->rect.min.x) << "the first button reads at the right";
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
    (void)settle();

    click("dialog:account.remove");
    wait_for_job();
    (void)settle();
    EXPECT_FALSE(widget("dialog:account.picture"));
    // The stored file has to go too, not just the widget, or the picture could come back from the
    // folder.
    EXPECT_FALSE(fs::exists(fs::path(settings.path()) / "local-avatar.png"));
}

TEST_F(AccountPictureInWindow, ASpinnerStandsBesideTheButtonsWhileAJobRuns)
{
    const fs::path chosen = fs::path(pictures.path()) / "me.png";
    const std::vector<std::uint8_t> png = quartered_png(64);
    std::ofstream(chosen, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                  static_cast<std::streamsize>(png.size()));
    start_account_picture(app->state, settings.path(), nullptr);
    // The chooser answers only once the test lets it, so the job is seen running.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared and captured by value, so a worker still looping keeps it alive even
    // after the test body has returned. The loop would block the frames if the chooser ran between
    // them, so the checks below also depend on the job running elsewhere.
    account_picture_view(app->state).chooser = [chosen, release] {
        while (!release->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::optional<std::string>(chosen.string());
    };
    // A failed check below still lets the worker go, so the window can close.
    struct LetGo {
        std::shared_ptr<std::atomic<bool>> flag;
        // Runs on every way out of the test body, a fatal assertion included, and before the
        // fixture's TearDown.
        ~LetGo() { flag->store(true); }
    } let_go{release};
    // Any job begun by start_account_picture has to end first, or its spinner would spoil the
    // check that none is shown.
    wait_for_job();
    run("ui.dialog", json::Value::object({{"name", "about"}}));
    EXPECT_FALSE(widget("dialog:account.busy")) << "no job, no spinner";

    click("dialog:account.change");
    (void)settle();
    ASSERT_TRUE(widget("dialog:account.busy"));
    EXPECT_FALSE(widget("dialog:account.change")->enabled);
    // The spinner's left edge must lie beyond the remove button's right edge. In the Arabic layout
    // below the test is turned round: its right edge must lie before the button's left edge.
    EXPECT_GT(widget("dialog:account.busy")->rect.min.x, widget("dialog:account.remove")->rect.max.x)
        << "after the buttons it waits for";
    keep_screenshot("about-account-picture-busy");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    (void)settle();
    ASSERT_TRUE(widget("dialog:account.busy"));
    EXPECT_LT(widget("dialog:account.busy")->rect.max.x, widget("dialog:account.remove")->rect.min.x)
        << "mirrored: at the buttons' left";
    keep_screenshot("about-account-picture-busy-ar");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));

    // Only now may the chooser answer; the same job then stores the picture, and the spinner gives
    // way to it.
    release->store(true);
    wait_for_job();
    (void)settle();
    EXPECT_FALSE(widget("dialog:account.busy"));
    EXPECT_TRUE(widget("dialog:account.picture"));
}

}
}
