#pragma once

// What the file dialogs tests share, for the files that hold them by subject.

#include "ui/dialogs/file_dialogs.h"

#include "doc/construct.h"
#include "base/env.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/dialogs/revision_names.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace calvera::ui {
namespace file_dialogs_fixtures {

namespace fs = std::filesystem;
AppState blank_state();

}
}
