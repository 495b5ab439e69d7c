#pragma once

// The desktop program's constants and everything `main` settles before a window exists: the
// command line and the saved window geometry.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kProductName = "Norvel Calvera";
inline constexpr std::string_view kVersion = "0.8.0 r21 build 1032";
inline constexpr std::string_view kReleaseStage = "Alpha";
inline constexpr std::string_view kBuildId = "5c1e7a0b93d24f6e8a17c0d5b2e94f3a6d08c71e";
inline constexpr std::string_view kAppId = "org.norvel.Calvera";
inline constexpr std::string_view kLogTarget = "NorvelCalvera";
// Where the users of the program meet, until the settings name another place (the
// "nvCommunityAddress" setting): the community button and Help › Community Discord open it.
inline constexpr std::string_view kCommunityAddress = "https://www.norvel.example/calvera/community";
inline constexpr std::string_view kTagline = "Give your words a structure readers can follow.";

inline constexpr float kDefaultWidth = 1440;
inline constexpr float kDefaultHeight = 920;
inline constexpr float kMinWidth = 760;
inline constexpr float kMinHeight = 480;
inline constexpr float kMaxRestoredSide = 16384;
inline constexpr float kPositionLimit = 32768;

// The usage text, exactly as printed, ending in a line feed.
[[nodiscard]] std::string_view usage_text();

struct Point2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point2&, const Point2&) = default;
};

// The saved window entry of "ui.json", and the window tracker at run time. A position or monitor
// size that failed its check counts as absent.
struct WindowGeometry {
    std::optional<Point2> position;  // outer top-left corner, points
    float width = kDefaultWidth;     // inner size, points
    float height = kDefaultHeight;
    bool maximized = false;
    std::optional<Point2> monitor;   // size of the monitor the window was on

    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

class InterfaceExtension;

enum class StartScreen : std::uint8_t { AsSet, Never };

struct LaunchOptions {
    std::vector<std::string> files;      // valid UTF-8 arguments that were not options
    std::vector<std::string> raw_files;  // arguments that were not valid UTF-8, as bytes
    std::optional<WindowGeometry> window;
    std::optional<std::uint16_t> control_port;  // never 0
    bool sample = false;
    // Whether a start without documents may open on the File tab's home page when the user's
    // setting asks for it. An interface driven in process (the window tests) opens on its document.
    StartScreen start_screen = StartScreen::AsSet;
    // Services above the engine that the program lends the interface (the citation bridge).
    std::vector<std::shared_ptr<InterfaceExtension>> extensions;
};

// What the command line asks for: run the program, or print and exit at once.
struct ExitNow {
    int status = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};
using CommandLine = std::variant<LaunchOptions, ExitNow>;

// The arguments without the program name.
[[nodiscard]] CommandLine parse_command_line(const std::vector<std::string>& args);

// A decimal port: an optional "+", digits (leading zeros allowed), 1 to 65535.
[[nodiscard]] std::optional<std::uint16_t> parse_port(std::string_view text);

// The saved window as it may be restored: none when the size is not finite and positive; size
// clamped to 760 × 480 .. 16384 × 16384; a position only when finite and within ±32768; a monitor
// size only when both sides lie in (0, 16384].
[[nodiscard]] std::optional<WindowGeometry> check_saved_window(const WindowGeometry& saved);

}
