#pragma once

// The interface settings the Options pages write straight into the settings file (keys of "ui.json"
// beside the window): each with its key, its default and the values it may take. Readers fall
// back to the default for a value of the wrong shape, so a hand-edited file never stops the window.

#include "ui/state/ui_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct BoolSetting {
    std::string_view key;
    bool fallback;
};

inline constexpr BoolSetting kMiniToolbar{"miniToolbar", true};
inline constexpr BoolSetting kShowDiscord{"showDiscord", true};
inline constexpr BoolSetting kStartScreen{"startScreen", true};
inline constexpr BoolSetting kKeytipsEnabled{"keytipsEnabled", true};
inline constexpr BoolSetting kCaretAnimation{"caretAnimation", true};
inline constexpr BoolSetting kPrintBackgrounds{"printBackgrounds", false};
inline constexpr BoolSetting kUpdateFieldsBeforePrint{"updateFieldsBeforePrint", false};
inline constexpr BoolSetting kAlignmentGuides{"alignmentGuides", true};

struct ChoiceSetting {
    std::string_view key;
    std::span<const std::string_view> names;  // the first is the default
};

inline constexpr std::string_view kThemeNames[] = {"light", "dark", "system"};
inline constexpr std::string_view kAnimationNames[] = {"system", "on", "off"};
inline constexpr std::string_view kRevisionPrefixes[] = {"Rev", "V.", "Version"};
inline constexpr ChoiceSetting kTheme{"theme", kThemeNames};
inline constexpr ChoiceSetting kAnimations{"animations", kAnimationNames};
// How the open documents show: a strip, a rail, or the strip while it fits; and whether the rail
// hides to a narrow column.
inline constexpr std::string_view kDocumentTabLayoutNames[] = {"automatic", "horizontal", "vertical"};
inline constexpr ChoiceSetting kDocumentTabLayout{"documentTabLayout", kDocumentTabLayoutNames};
inline constexpr BoolSetting kDocumentTabsAutoHide{"documentTabsAutoHide", false};

// The page of File › Options last shown.
inline constexpr std::string_view kOptionsPaneKey = "optionsPane";
// The revision names Save As proposes, kept as the "nvRevision" record: the prefix one of
// kRevisionPrefixes (in the order of the record's styles), at least 2 and at most 8 digits.
inline constexpr std::string_view kRevisionKey = "nvRevision";
inline constexpr int kRevisionDigitsLow = 2, kRevisionDigitsHigh = 8;
// The offline encoder of black-and-white PDF exports; absent when none is set.
inline constexpr std::string_view kJbig2EncoderKey = "nvJbig2Encoder";

// The size of the interface as a whole percentage of the display's own scaling: absent (or "auto")
// follows the display. The list offers kInterfaceSizes; any whole percentage within the bounds is kept.
inline constexpr std::string_view kInterfaceSizeKey = "uiScale";
inline constexpr std::uint16_t kInterfaceSizes[] = {75, 80, 85, 90, 95, 100, 125, 150, 175, 200, 250, 300};
inline constexpr std::uint16_t kInterfaceSizeLow = 50, kInterfaceSizeHigh = 400;
[[nodiscard]] std::optional<std::uint16_t> interface_size(const UiState& ui);
// None stores "auto"; a percentage outside the bounds is refused (false, nothing stored).
bool set_interface_size(UiState& ui, std::optional<std::uint16_t> percent);
// The display's pixels per point as a whole percentage, halves away from zero, held to 0..65535;
// 100 for a value that is not a positive finite number.
[[nodiscard]] std::uint16_t automatic_interface_percent(float pixels_per_point);
// The drawable pixels an interface point takes: the chosen size (125 % is 1.25), or the display's
// own `system_pixels_per_point` for "auto" (1 when that is no positive finite number).
[[nodiscard]] float interface_pixels_per_point(std::optional<std::uint16_t> percent, float system_pixels_per_point);

// How many recent documents the File tab lists: 0..50, 12 by default; a larger stored number
// counts as 50.
inline constexpr std::string_view kRecentCountKey = "recentCount";
inline constexpr std::uint32_t kRecentCountDefault = 12, kRecentCountHigh = 50;
[[nodiscard]] std::uint32_t recent_count(const UiState& ui);
void set_recent_count(UiState& ui, std::uint32_t count);

// The Hunspell program chosen by the user; absent means the usual places.
inline constexpr std::string_view kHunspellEngineKey = "nvHunspellEngine";

[[nodiscard]] bool setting(const UiState& ui, const BoolSetting& s);
void set_setting(UiState& ui, const BoolSetting& s, bool value);

// The stored name, folded to lower case for the theme's old spellings; the default when it is none
// of the names.
[[nodiscard]] std::string_view setting(const UiState& ui, const ChoiceSetting& s);
// False (and nothing stored) when `value` is none of the names.
[[nodiscard]] bool set_setting(UiState& ui, const ChoiceSetting& s, std::string_view value);

struct RevisionNames {
    std::string prefix = "Rev";
    int digits = 2;
    friend bool operator==(const RevisionNames&, const RevisionNames&) = default;
};
[[nodiscard]] RevisionNames revision_names(const UiState& ui);
// The prefix must be one of kRevisionPrefixes; the digits are held within their bounds.
void set_revision_names(UiState& ui, RevisionNames names);

// The caption labels the user added in the Caption dialog, in the order they were added, beside
// the built-in ones ("Figure", "Table", "Equation"), which are never stored.
inline constexpr std::string_view kCaptionLabelsKey = "captionLabels";
// The stored labels; members that are not texts, blank texts, built-in labels and repeats are
// passed over, so a hand-edited file never offers a label twice.
[[nodiscard]] std::vector<std::string> caption_labels(const UiState& ui);
// Adds the label (trimmed) at the end unless it is blank, built in or there already.
void add_caption_label(UiState& ui, std::string_view label);
// Removes every entry equal to the label; the others keep their order. No list is left behind
// once the last one goes.
void remove_caption_label(UiState& ui, std::string_view label);

[[nodiscard]] std::string text_setting(const UiState& ui, std::string_view key);
// An empty (or blank) text removes the setting.
void set_text_setting(UiState& ui, std::string_view key, std::string_view text);

}
