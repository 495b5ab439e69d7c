#include "ui/shell/frame_host.h"

#include "fonts/font_work.h"

#include <utility>

// The desktop run stands apart from the frame host it drives: destroying the application it
// creates is much code, which the host's own unit need not compile.

namespace calvera::ui {

tl::expected<void, std::string> run_desktop(LaunchOptions options, const std::optional<std::string>& settings_folder)
{
    auto host = FrameHost::create(options.window);
    if (!host)
        return tl::make_unexpected(host.error());
    AppContext context{settings_folder, (*host)->waker(), {}, (*host)->parent_window()};
    auto app = create_app(std::move(options), context);
    (*host)->run(*app);
    save_on_exit(*app);
    // The window goes first, so that it closes at once. Font work still running (a rescan of the
    // font folders, the font list's scan of the families) is then ended at its next file or family
    // and joined: once main returns, the shaping library frees its shared tables under any thread
    // still inside it.
    app.reset();
    host->reset();
    fonts::background_font_work().stop();
    return {};
}

}
