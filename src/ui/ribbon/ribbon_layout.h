#pragma once

// The ribbon apart from the toolkit: the tab list and its overflow plan, the item tables of the
// Home tab's Font and Paragraph groups, where each item and group stands in a row (left to right,
// or mirrored for the Arabic interface), and what the items read from the format state. The
// painter in ribbon.cpp draws what these functions place.

#include "json/value.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// Heights of the two top panels and the group parts, in interface points.
inline constexpr float kTabRowHeight = 30;
inline constexpr float kRibbonHeight = 94;
inline constexpr float kTabRowMarginLeft = 8;
inline constexpr float kTabRowMarginRight = 10;
inline constexpr float kRibbonMarginX = 8;
inline constexpr float kRibbonMarginY = 4;
inline constexpr float kGroupContentHeight = 66;
inline constexpr float kGroupCaptionY = 75;       // caption centre below the group's top
inline constexpr float kGroupSeparatorTop = 4;
inline constexpr float kGroupSeparatorBottom = 80;
inline constexpr float kGroupSpaceBeforeSeparator = 5;
inline constexpr float kGroupSpaceAfterSeparator = 6;
inline constexpr float kGroupSpacing = 2;         // between groups of the row
inline constexpr float kLauncherAllowance = 22;
inline constexpr float kPlainAllowance = 10;
inline constexpr float kItemRowHeight = 22;
inline constexpr float kItemSpacing = 1;
inline constexpr float kGapBetweenRows = 3;
inline constexpr float kTabSpacing = 2;
inline constexpr float kTabPadding = 18;          // room around a tab's label
inline constexpr float kTabHeight = 30;
inline constexpr float kOverflowReserve = 26;
inline constexpr float kOverflowButtonWidth = 24;

// A widget as the last frame drew it, so that tools and tests can find it on the screen.
struct WidgetRecord {
    std::string id;  // a command id, "tab:" and a tab name, or "group:" and a group key
    Rect rect;
    bool enabled = true;
    bool checked = false;

    friend bool operator==(const WidgetRecord&, const WidgetRecord&) = default;
};

// ---- Tab strip ---------------------------------------------------------------------------------

struct RibbonTabEntry {
    std::string name;     // the English key, also when the label shown is translated
    bool custom = false;  // the user's own label: shown as stored, never contextual

    friend bool operator==(const RibbonTabEntry&, const RibbonTabEntry&) = default;
};

// The tabs of the strip: "File", then the built-in tabs in their fixed order.
[[nodiscard]] std::vector<RibbonTabEntry> default_ribbon_tabs();

// A tab of one of the contextual names, unless the user named it.
[[nodiscard]] bool is_contextual_tab(const RibbonTabEntry& tab);

// The selected tab kept valid: itself when it is an entry, else "Home" when present, else the first
// entry other than "File", else "Home".
[[nodiscard]] std::string valid_ribbon_tab(std::span<const RibbonTabEntry> tabs, std::string_view selected);

struct TabPlanInput {
    float label_width = 0;
    bool contextual = false;
    // Kept on the strip however narrow it is, as contextual tabs are: the File tab, and the selected
    // tab, so the strip always shows which one is current.
    bool pinned = false;
};

struct TabStripPlan {
    std::vector<bool> visible;  // per tab, in list order
    bool overflow = false;      // some tab is hidden: the "»" button follows the visible tabs
};

// Which tabs fit in `available` points: ordinary tabs leave from the end until the rest and the
// overflow button fit; contextual tabs always stay.
[[nodiscard]] TabStripPlan plan_tab_strip(std::span<const TabPlanInput> tabs, float available);

struct TabStripBoxes {
    std::vector<std::optional<Rect>> tabs;  // none for a hidden tab
    std::optional<Rect> overflow;
};

// Places the visible tabs from the leading edge of [left, right] (the right edge when `rtl`), one
// after another with the tab spacing between them.
[[nodiscard]] TabStripBoxes place_tab_strip(std::span<const TabPlanInput> tabs, const TabStripPlan& plan, float left,
                                            float right, float top, bool rtl);

// ---- Items -------------------------------------------------------------------------------------

enum class RibbonItemKind : std::uint8_t { SmallButton, SplitButton, FramedSplitButton, MenuButton, FontBox, SizeBox };

// Where an item's checked state comes from.
enum class CheckRule : std::uint8_t {
    Never,
    FormatKey,   // the format state's boolean under `check_key`
    Bulleted,
    Numbered,
    Multilevel,
    LeftToRight,
    RightToLeft,
    Marks,
    Alignment,   // the paragraph's physical alignment equals `alignment`
};

// What a split button's main part sends.
enum class MainParams : std::uint8_t { Empty, LastHighlight, LastFontColour, LastShading, BottomBorder };

// The menu a menu button of the rows opens.
enum class RowMenu : std::uint8_t { None, ChangeCase, LineSpacing, Multilevel, TextEffects, Underline, Bullets, Numbering };

struct RibbonItemSpec {
    std::string_view command;  // empty: no command (always enabled)
    std::string_view label;
    std::string_view icon;
    std::string_view tooltip;
    RibbonItemKind kind = RibbonItemKind::SmallButton;
    float gap_before = 0;
    CheckRule check = CheckRule::Never;
    std::string_view check_key;
    std::uint8_t alignment = 0;
    MainParams main_params = MainParams::Empty;
    RowMenu menu = RowMenu::None;
};

[[nodiscard]] std::span<const RibbonItemSpec> font_name_size_items();
[[nodiscard]] std::span<const RibbonItemSpec> character_format_items();
[[nodiscard]] std::span<const RibbonItemSpec> paragraph_list_items();
[[nodiscard]] std::span<const RibbonItemSpec> paragraph_alignment_items();

// Width of an item of the kind: the font box 150, the size box 52, a small button 24, a split
// button its 24 + 11 parts, a menu button 34.
[[nodiscard]] float item_width(RibbonItemKind kind);
inline constexpr float kSplitMainWidth = 24;
inline constexpr float kSplitArrowWidth = 11;

// The rectangles of one row's items, in table order, from the leading edge at `lead_x` (the row's
// right edge when `rtl`): 1 point between items, each item's own gap before it.
[[nodiscard]] std::vector<Rect> place_item_row(std::span<const RibbonItemSpec> items, float lead_x, float top, bool rtl);

// The main and arrow parts of a split button at `box`: the main part on the leading side.
struct SplitParts {
    Rect main;
    Rect arrow;
};
[[nodiscard]] SplitParts split_parts(const Rect& box, bool rtl);

// ---- What the items read -----------------------------------------------------------------------

// The paragraph at the caret as the Paragraph group shows it.
struct ParagraphState {
    bool bulleted = false;
    bool numbered = false;
    bool multilevel = false;
    bool rtl = false;
    std::uint8_t alignment = 0;  // physical side: 0 left, 1 centre, 2 right, 3 justified, other none

    friend bool operator==(const ParagraphState&, const ParagraphState&) = default;
};

// The physical side of a stored alignment: a start-aligned right-to-left paragraph stands at the
// right. `stored` is 0 start, 1 centre, 2 end, 3 justify, 4 distribute.
[[nodiscard]] std::uint8_t physical_alignment(std::uint8_t stored, bool rtl);

struct RibbonInputs {
    json::Value format_state;  // what "format.state" answers; anything but an object reads as unset
    ParagraphState paragraph;
    bool marks = false;        // formatting marks shown
};

[[nodiscard]] bool item_checked(const RibbonItemSpec& item, const RibbonInputs& inputs);

// The size box's text for the format state's "size": "11", "10.5"; empty when it is not a number.
[[nodiscard]] std::string font_size_text(const json::Value& format_state);
// The 17 sizes the size box offers, formatted as it shows them.
[[nodiscard]] std::vector<std::string> font_size_choices();
// What typing `text` into the size box sends as "size": none when it is not a number; null for a
// value that reads as infinite or not a number.
[[nodiscard]] std::optional<json::Value> font_size_param(std::string_view text);
// The font box's text: the format state's "font", empty when the selection mixes fonts.
[[nodiscard]] std::string font_name_text(const json::Value& format_state);

// ---- Groups ------------------------------------------------------------------------------------

// The groups of a tab's body by the tab's English name, in drawing order; a name without a body of
// its own has the Home groups.
[[nodiscard]] std::span<const std::string_view> tab_group_keys(std::string_view tab);
[[nodiscard]] bool tab_has_body(std::string_view tab);
// Whether the group of the tab has a dialog launcher; only its presence widens the group.
[[nodiscard]] bool group_has_launcher(std::string_view tab, std::string_view key);

// The least width of a group: its caption and room for the launcher.
[[nodiscard]] float group_min_width(float caption_width, bool has_launcher);

struct GroupBox {
    Rect frame;          // items and caption, 66 + 18 points tall
    float separator_x = 0;
};

// Places the groups of a row from the leading edge (the right edge when `rtl`), each as wide as the
// larger of its content and its least width, followed by its separator and the spacing of the row.
[[nodiscard]] std::vector<GroupBox> place_groups(std::span<const float> content_widths,
                                                 std::span<const float> min_widths, float lead_x, float top, bool rtl);

}
