#pragma once

// What the tests of File › Options on a virtual display share: the window, the settings file read
// back, and the spelling configuration forgotten between restarts in the same process.

#include "chrome_window_fixtures.h"

#include "base/env.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/executor.h"
#include "engine/options.h"
#include "engine/recovery/saved_revisions.h"
#include "engine/session.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/personal_dictionary.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/filetab/recent_store.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"
#include "ui/state/save_settings.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace calvera::ui {
namespace options_fixtures {

using OptionsPages = ChromeWindow;

inline std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool any_widget_starting(const AppState& state, std::string_view prefix)
{
    return std::any_of(state.widgets.begin(), state.widgets.end(),
                       [&](const WidgetRecord& w) { return w.id.rfind(prefix, 0) == 0; });
}

// The spelling programs and folders are the process's; a restart in the same process must not
// find them still set, or the replay would go unchecked.
inline void forget_spelling_configuration()
{
    proof::hunspell::set_hunspell_executable_path(std::nullopt);
    proof::hunspell::set_hunspell_dictionary_folder(std::nullopt);
}

}
}
