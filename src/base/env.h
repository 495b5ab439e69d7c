#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one way into the process environment. Every read and write happens under one process-wide
// reader-writer lock, so a reader never sees a half-changed environment; code elsewhere never calls
// getenv, setenv or unsetenv itself.
namespace calvera::base::env {

// The variable from which the logging facade would take its filter. It is removed at start-up, so
// the default filter always applies.
inline constexpr std::string_view kLogFilterVar = "CALVERA_LOG";

// Development and diagnostic overrides that no running program may see. Removed in this order by
// apply_env_guard. The graphics stack used here (SDL with OpenGL) has no back-end or
// shader-compiler selection variable of its own, so none is listed for it.
inline constexpr std::array<std::string_view, 34> kRemovedEnvVars = {
    "DALILEX_DATA_DIR",
    "DALILEX_DB_DIR",
    "DALILEX_MEANINGS",
    "DALILEX_NAMES_TSV",
    "DALILEX_PROFILE_LOAD",
    "DALILEX_PROFILE_PRESENCE",
    "ENGINES_PACKS",
    kLogFilterVar,
    "SCRIBOVA_CARET_GLIDE_MS",
    "SCRIBOVA_CONTROL_KEY",
    "SCRIBOVA_CONTROL_PORT",
    "SCRIBOVA_DICTIONARIES",
    "SCRIBOVA_FILE_DIALOG",
    "SCRIBOVA_LANGUAGE",
    "SCRIBOVA_NO_PREFS",
    "SCRIBOVA_PROFILE_DIR",
    "SCRIBOVA_REGION",
    "SCRIBOVA_SPEECH",
    "SCRIBOVA_WAYLAND",
    "NORVEL_AI_CONFIG_ROOT",
    "NORVEL_OCR_ENGINE",
    "NORVEL_OCR_TESSDATA_DIR",
    "CALVERA_CATT_MODEL",
    "CALVERA_GRAMMAR_ALLOWLIST",
    "CALVERA_HUNSPELL",
    "CALVERA_LEX_DEV",
    "CALVERA_LEX_PACK",
    "CALVERA_PACKS_DIR",
    "CALVERA_PACKS_ROOT",
    "CALVERA_REPORT_DIR",
    "CALVERA_TEMPLATES_DIR",
    "NV_CATT_TRACE",
    "NV_NO_SPLASH",
    "ORQ_SELECT_OFF",
};

// The overrides of the list that the command-line program reads itself and so leaves in place: the
// paper region, the speech program, the OCR engine, the Hunspell path and the lexicon pack.
inline constexpr std::array<std::string_view, 5> kCommandLineReadEnvVars = {
    "SCRIBOVA_REGION", "SCRIBOVA_SPEECH", "NORVEL_OCR_ENGINE", "CALVERA_HUNSPELL", "CALVERA_LEX_PACK",
};

// Which overrides of the list a program keeps.
enum class GuardKeeps : std::uint8_t { Nothing, CommandLineReads };

// The first statement of every program's main, before any thread starts. The first call removes
// every variable of kRemovedEnvVars (set or not, empty or not) except, with
// GuardKeeps::CommandLineReads, those of kCommandLineReadEnvVars; later calls return at once, and a
// call made while the first one runs waits for it. A removal the C library refuses is fatal.
void apply_env_guard(GuardKeeps keeps = GuardKeeps::Nothing);

// The value as raw bytes (it need not be UTF-8); none when the variable is not set. An empty value
// is a set variable.
[[nodiscard]] std::optional<std::string> get(std::string_view name);
// The value when it is set and valid UTF-8; a value that is not UTF-8 counts as absent.
[[nodiscard]] std::optional<std::string> get_utf8(std::string_view name);
[[nodiscard]] bool is_set(std::string_view name);
// Every variable as "NAME=value", in the order the C library keeps them: what a child process
// inherits, taken under the lock so that no change lands half-way.
[[nodiscard]] std::vector<std::string> snapshot();

// For the programs' own start-up and for tests. A name that is empty or holds "=" or NUL is refused.
[[nodiscard]] bool set(std::string_view name, std::string_view value);
[[nodiscard]] bool unset(std::string_view name);

}
