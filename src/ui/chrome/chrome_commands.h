#pragma once

// The interface commands of the window's chrome: the command search box ("ui.commandSearch"), the
// Options frame ("ui.options") and the interface settings its pages set by name ("ui.theme",
// "ui.startScreen", "ui.animations", "ui.keytips", "ui.caretAnimation", "ui.alignmentGuides") and
// the community page ("ui.discord").

#include "json/value.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;
struct UiState;

// The community page the program opens, a text setting of the settings file.
inline constexpr std::string_view kCommunityAddressKey = "nvCommunityAddress";
// The stored address when it is a plain https address (a host after "https://", at most 2048
// bytes, no blanks or control characters, no user name or password in it); the program's own
// address otherwise, so a hand-edited file never hands the browser another scheme or a
// command line.
[[nodiscard]] std::string community_address(const UiState& ui);
// Whether the address may be stored as the community page, by the rule above.
[[nodiscard]] bool is_community_address(std::string_view address);

// None for an id that is not one of the chrome's.
[[nodiscard]] std::optional<TabResult> chrome_command(AppState& state, std::string_view id, const json::Value& params);

// Once a frame, over the workspace and under the dialogs: the command search box and the Options
// frame, each when open.
void draw_chrome_overlays(AppState& state, float width, float height);

}
