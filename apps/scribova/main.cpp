// calvera: the desktop program. Everything before the window exists happens here, in this order:
// the environment guard, logging, the process's address-space limits (before any thread starts),
// the panic hook, the command line, the log file, the saved window geometry; then the frame host
// takes over.

#include "citation_extension.h"

#include "base/env.h"
#include "base/log.h"
#include "ui/shell/frame_host.h"
#include "ui/shell/panic.h"
#include "ui/shell/process_limits.h"
#include "base/settings_paths.h"
#include "ai-config/key_vault.h"
#include "ai-config/secret_service/secret_service_store.h"
#include "ui/shell/shell.h"
#include "ui/state/ui_state.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace calvera;

void write_to(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}

int main(int argc, char** argv)
{
    base::env::apply_env_guard();
    auto logger = base::log::init_logging(base::log::kDesktopFilter, base::log::Echo::StandardError);
    ui::apply_process_limits();
    ui::install_panic_hook();
    // Assistant keys live in the desktop's secret store, which only this program talks to.
    ai::install_secret_store(ai::make_secret_service_store());

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    ui::CommandLine command_line = ui::parse_command_line(args);
    if (auto* exit_now = std::get_if<ui::ExitNow>(&command_line)) {
        write_to(stdout, exit_now->out);
        write_to(stderr, exit_now->err);
        return exit_now->status;
    }
    ui::LaunchOptions options = std::get<ui::LaunchOptions>(std::move(command_line));
    options.extensions.push_back(app::citation_extension());

    const std::optional<std::string> settings = base::settings_dir();
    if (logger) {
        if (settings) {
            auto opened = logger->open_file(base::join_path(*settings, "logs"));
            if (opened) {
                base::log::info(ui::kLogTarget, std::string(ui::kProductName) + " " + std::string(ui::kVersion) + " (" +
                                                    std::string(ui::kBuildId.substr(0, 8)) + "), log file " + *opened);
            } else {
                base::log::warn(ui::kLogTarget, "no log file: " + opened.error());
                logger->stop_buffering();
            }
        } else {
            logger->stop_buffering();
        }
    }

    if (settings) {
        if (auto saved = ui::read_ui_state_file(*settings); saved && saved->window)
            options.window = ui::check_saved_window(*saved->window);
    }

    auto result = ui::run_desktop(std::move(options), settings);
    if (!result) {
        write_to(stderr, "Error: " + result.error() + "\n");
        return 1;
    }
    return 0;
}
