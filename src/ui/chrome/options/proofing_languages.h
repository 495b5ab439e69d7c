#pragma once

// The proofing languages section of the Proofing page: the optional spelling languages installed
// now, each with its engine's state and a Remove button, and under "Get more languages…" one row
// per language pack that can still be installed, with its size, its licence, Install or the
// running download's progress and Cancel, and why the last attempt failed.

#include "packs/pack_download.h"
#include "proof/hunspell/hunspell_engine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;
namespace options_ui {
class PageUi;
}

// The English name of an engine state, as the installed row shows it after the language's name.
[[nodiscard]] std::string_view proofing_engine_state_name(proof::hunspell::EngineState state);
// "{size}, {licence}" translated, the size as "{size} MB" of 1,000,000 bytes to one decimal.
[[nodiscard]] std::string pack_size_and_licence(std::uint64_t bytes, std::string_view licence);

void proofing_languages_section(AppState& state, options_ui::PageUi& ui);

}
