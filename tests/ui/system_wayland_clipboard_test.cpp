// The clipboard under a Wayland compositor: our clipboard worker holds it with every format of a
// copy while other programs read it with wl-paste, and lets it go when another program copies.
// A headless compositor with clipboard control runs for each case in a runtime folder of its own.

#include "support/env_value.h"
#include "support/reach_by_others.h"
#include "support/temp_folder.h"
#include "test_process.h"
#include "ui/system/clipboard.h"
#include "ui/system/wayland_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvValue;
using testing_support::TempFolder;

constexpr std::string_view kCompositor = "/usr/bin/sway";
constexpr std::string_view kPaste = "/usr/bin/wl-paste";
constexpr std::string_view kCopy = "/usr/bin/wl-copy";
// The compositor refuses to run with a user id it could take back, so as root it runs as nobody.
constexpr uid_t kNobody = 65534;

class WaylandClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::string_view program : {kCompositor, kPaste, kCopy}) {
            if (::access(std::string(program).c_str(), X_OK) != 0)
                GTEST_SKIP() << program << " is not installed (scripts/setup installs it)";
        }
        runtime = temp / "run";
        fs::create_directory(runtime);
        ::chmod(runtime.c_str(), 0700);
        std::vector<std::string> argv = {std::string(kCompositor), "-c", "/dev/null"};
        if (::geteuid() == 0) {
            ::chmod(temp.path().c_str(), 0711);
            ASSERT_EQ(::chown(runtime.c_str(), kNobody, kNobody), 0);
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        compositor = std::make_unique<testing::Child>(
            argv,
            std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + runtime, "XDG_RUNTIME_DIR=" + runtime,
                                     "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
            temp.path());
        ASSERT_TRUE(compositor->started());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(runtime + "/wayland-1") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(runtime + "/wayland-1")) << compositor->err_so_far();
        // Until the compositor answers, a reader finds no clipboard at all.
        while (paste({"--list-types"}).err.find("Failed to connect") != std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        env.emplace_back(std::make_unique<EnvValue>("DISPLAY", std::nullopt));
        env.emplace_back(std::make_unique<EnvValue>("XDG_RUNTIME_DIR", runtime));
        env.emplace_back(std::make_unique<EnvValue>("WAYLAND_DISPLAY", "wayland-1"));
    }

    std::vector<std::string> child_env() const
    {
        return {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-1"};
    }

    testing::ProcessResult paste(std::vector<std::string> args)
    {
        args.insert(args.begin(), std::string(kPaste));
        return testing::run_process(args, child_env(), temp.path());
    }

    std::string paste_type(const std::string& type)
    {
        const testing::ProcessResult read = paste({"--no-newline", "--type", type});
        EXPECT_EQ(read.status, 0) << type << ": " << read.err;
        return read.out;
    }

    std::vector<std::string> offered()
    {
        std::vector<std::string> types;
        std::string listed = paste({"--list-types"}).out;
        std::size_t at = 0;
        while (at < listed.size()) {
            const std::size_t end = std::min(listed.find('\n', at), listed.size());
            if (end > at)
                types.push_back(listed.substr(at, end - at));
            at = end + 1;
        }
        return types;
    }

    // Waits until our worker no longer owns the clipboard (another program took it).
    bool let_go()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (wayland_owned_clipboard() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !wayland_owned_clipboard();
    }

    // The compositor, run as nobody, makes its socket in "calvera-test-XXXXXX/run/wayland-1.lock".
    TempFolder temp{testing_support::temp_parent_for_services(40)};
    std::string runtime;
    std::unique_ptr<testing::Child> compositor;
    std::vector<std::unique_ptr<EnvValue>> env;
};

bool has(const std::vector<std::string>& types, std::string_view type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

TEST_F(WaylandClipboard, ACopyIsOfferedInEveryFormatAndReadWholeByOtherPrograms)
{
    ClipboardContent content;
    content.text = "Copied نص";
    content.html = "<p dir=\"rtl\" lang=\"ar\">نص</p><p>Copied</p>";
    content.rtf = "{\\rtf1\\ansi Copied}";
    content.model = R"({"body":[]})";
    content.png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    ASSERT_TRUE(set_clipboard_content(content));

    const std::vector<std::string> types = offered();
    for (std::string_view type : {std::string_view("text/plain;charset=utf-8"), std::string_view("text/plain"),
                                  std::string_view("text/html"), std::string_view("text/rtf"),
                                  std::string_view("application/rtf"), std::string_view("image/png"), kModelType})
        EXPECT_TRUE(has(types, type)) << type;
    EXPECT_EQ(paste_type("text/plain;charset=utf-8"), content.text);
    EXPECT_EQ(paste_type("text/html"), content.html);
    EXPECT_EQ(paste_type("application/rtf"), content.rtf);
    EXPECT_EQ(paste_type("image/png"), content.png);
    EXPECT_EQ(paste_type(std::string(kModelType)), content.model);
    // Our own readers take what we hold without asking another program.
    EXPECT_EQ(clipboard_html(), content.html);
    EXPECT_EQ(clipboard_rtf(), content.rtf);

    // Far more than a pipe holds at once: the worker goes on writing as the reader reads.
    ClipboardContent large;
    large.text = "large";
    large.html = "<p>" + std::string(3 << 20, 'x') + "</p>";
    ASSERT_TRUE(set_clipboard_content(large));
    EXPECT_EQ(paste_type("text/html"), large.html);
    EXPECT_FALSE(has(offered(), "text/rtf"));
}

TEST_F(WaylandClipboard, AnotherProgramsCopyTakesTheClipboardAndOursTakesItBack)
{
    ASSERT_TRUE(set_clipboard_html("<b>ours</b>", "ours"));
    {
        testing::Child other({std::string(kCopy), "--foreground", "--type", "text/html", "<i>theirs</i>"}, child_env(),
                             temp.path());
        ASSERT_TRUE(other.started());
        ASSERT_TRUE(let_go());
        // What another program holds is read through the desktop's reader.
        EXPECT_EQ(clipboard_html(), "<i>theirs</i>");
        EXPECT_EQ(paste_type("text/html"), "<i>theirs</i>");

        ASSERT_TRUE(set_clipboard_html("<b>ours again</b>", "ours again"));
        EXPECT_EQ(paste_type("text/html"), "<b>ours again</b>");
        EXPECT_EQ(paste_type("text/plain"), "ours again");
    }

    // The compositor gone: the copy fails rather than claiming a clipboard nobody can read.
    compositor.reset();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (wayland_owned_clipboard() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(wayland_owned_clipboard());
    EXPECT_FALSE(wayland_offer_clipboard({ClipboardFlavour{"text/plain", std::make_shared<const std::string>("x")}}));
}

}
}
