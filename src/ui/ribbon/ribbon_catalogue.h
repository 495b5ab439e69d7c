#pragma once

// What each group of the main tabs holds, as data: the item kinds, their icons, labels, hover
// texts, command ids, parameters and menus, and how a group's items stand in the row at each of
// the narrower forms the fit planner may ask for. Nothing here draws; the painter in ribbon.cpp
// walks these tables, and the planner reads the widths computed from them.

#include "ui/ribbon/fit_planner.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class CatalogueItemKind : std::uint8_t {
    LargeButton,    // 66 px: icon above a label of one or more lines
    SmallButton,    // one 22 px row: icon, then the label (or the icon alone)
    LargeDropdown,  // a large button with an arrow that opens its menu
    SmallDropdown,  // a small button with an arrow that opens its menu
    SplitMenu,      // a 24 x 22 command part and an 11 x 22 arrow part
    FontRows,       // the Font group's two rows of controls
    ParagraphRows,  // the Paragraph group's two rows of controls
    StyleGallery,   // the quick-style tiles
    StyleSetGallery,  // the style-set tiles of the Design tab
    // A large dropdown whose picture is its equation (`preview`) typeset as the document would.
    EquationPreview,
    // The Insert tab's Equation button: the upper part runs its command, the label and arrow
    // below open the built-in equations.
    EquationSplit,
    SymbolStrip,  // the Equation tab's rows of symbols with the palette behind them
    // A one-row number field for the selected object's width or height; its `state_key` names the
    // field (see size_fields.h).
    SizeField,
    // A number field for one edge of the selected picture's crop, in percent; its `state_key`
    // names the edge ("crop.left" and so on).
    CropField,
    // The selected picture's alternative text, a line to type in.
    AltTextField,
    // The selected shape's rotation in degrees.
    RotationField,
};

// How a group's items stand: small items in columns of up to three (the usual way), or in rows,
// where each item's `column` is the number of its row and the items of a row stand side by side.
enum class GroupArrangement : std::uint8_t { Columns, Rows };

// What a dropdown opens: its menu rows, or a popup with content of its own (the reading colours,
// the tashkeel menu).
// Such a popup keeps the rows as `menu` too: they name the commands it runs.
// The equation bodies: the built-in equations, the structures of the kind the item's parameters
// name ({"kind": ...}), and the symbol palette.
enum class MenuBody : std::uint8_t {
    Entries,
    ReadingColours,
    Tashkeel,
    EquationBuiltins,
    EquationStructures,
    EquationSymbols,
    IrabLearning,  // the i'rab learning picker for the caret's sentence
    // The SmartArt Design tab's galleries (see smart_art_menus.h).
    SmartArtLayouts,
    SmartArtColours,
    // The text-effect and shape menus (see text_effect_menus.h).
    InsertWordArt,
    WordArtStyles,
    TextFill,
    TextOutline,
    TextEffects,
    ShapeFill,
    ShapeOutline,
    ShapeEffects,
};

// Where an item's checked look comes from. `Flag` reads the item's state key (see `state_flag`).
enum class ItemState : std::uint8_t { None, FormatPainter, DrawMode, InkToShape, Flag };

// A menu row: a choice that runs its command with its parameters (JSON text, "{}" when empty).
// `swatch` marks a colour choice, drawn as a cell of that colour ("RRGGBB") instead of a label.
// `checked_when` is a state key (see `state_flag`): the row shows a check mark while it holds.
struct MenuEntry {
    std::string_view label;
    std::string_view command;
    std::string_view params = "{}";
    std::string_view swatch = {};
    std::string_view checked_when = {};
};

struct CatalogueItem {
    CatalogueItemKind kind = CatalogueItemKind::SmallButton;
    std::string_view icon;
    std::string_view label;    // "\n" breaks a large item's label; empty for an icon-only item
    std::string_view tooltip;  // empty: the label stands for it
    std::string_view command;  // empty: no command, always available
    std::string_view params = "{}";
    // Small items with the same non-zero column number stack top to bottom, three at most.
    std::uint8_t column = 0;
    std::span<const MenuEntry> menu = {};
    ItemState state = ItemState::None;
    std::string_view state_key = {};  // the draw mode that checks a DrawMode item
    std::string_view shortcut = {};   // stands for "{key}" in the hover text
    MenuBody body = MenuBody::Entries;
    std::string_view preview = {};  // the linear text an EquationPreview item shows
    // A switch: the click sends this member of `params` as the opposite of the checked state, and
    // the other members only when it turns the switch on.
    std::string_view flips = {};
};

struct CatalogueGroup {
    std::string_view key;       // the English title, also the key of the row's memory
    std::string_view icon;      // drawn on the collapsed button and in the "More" menu
    std::string_view launcher;  // the launcher's command, or empty for none
    std::string_view launcher_params = "{}";
    std::span<const CatalogueItem> items;
    GroupArrangement arrangement = GroupArrangement::Columns;
};

struct CatalogueTab {
    std::string_view name;
    std::span<const CatalogueGroup> groups;
};

// The tabs past Home, Insert, Draw and Design, whose tables sit in a unit of their own.
[[nodiscard]] std::span<const CatalogueTab> further_catalogue_tabs();

// The shape format tab's Break Link button, shown in Create Link's place on a linked text box.
[[nodiscard]] const CatalogueItem& break_link_item();

// The proofing language menu of the Language dropdowns.
[[nodiscard]] std::span<const MenuEntry> language_menu_entries();

// The groups of a tab with a catalogue of its own, in drawing order; empty for any other tab.
[[nodiscard]] std::span<const CatalogueGroup> catalogue_groups(std::string_view tab);
// The colours a split button's arrow offers, by what its main part sends; empty for the others.
[[nodiscard]] std::span<const MenuEntry> colour_choices(MainParams kind);
// The entries of a row's menu button.
[[nodiscard]] std::span<const MenuEntry> row_menu_entries(RowMenu menu);
// The tabs that have one.
[[nodiscard]] std::span<const std::string_view> catalogue_tabs();

// The id the item's widget is recorded under: its command (or label when it has none), with its
// parameters when they tell it from its siblings.
[[nodiscard]] std::string catalogue_item_key(const CatalogueItem& item);

// ---- Forms and widths --------------------------------------------------------------------------

// The width in px of an English text as shown (translated) at a size in points: the widest of its
// lines, or with `one_line` its lines joined by spaces. The window passes the toolkit's measure,
// tests a fixed one.
using TextMeasure = std::function<float(float size, std::string_view text, bool one_line)>;

inline constexpr float kItemLabelSize = 11.5f;
inline constexpr float kLargeItemHeight = 66;
inline constexpr float kCellHeight = 22;
inline constexpr float kCellIconSlot = 24;
inline constexpr float kCellArrow = 11;
inline constexpr float kLargeMinWidth = 44;
inline constexpr float kLargeLabelPadding = 12;
inline constexpr float kGroupPadding = 6;  // inside the frame, on each side of the items
inline constexpr float kCollapsedButtonMinWidth = 52;
// The rows of a group arranged in rows: three fit the height of a large item.
inline constexpr float kGroupRowHeight = 20;
inline constexpr float kGroupRowGap = 2;
// A cell without an icon keeps this much room before its label.
inline constexpr float kTextCellPadding = 6;

// How one item is drawn at a group level.
enum class ItemForm : std::uint8_t { Large, LabelledCell, IconCell, Rows, Gallery };

struct PlacedItem {
    std::size_t index = 0;  // into the group's items
    ItemForm form = ItemForm::Large;
    Rect rect;
    std::uint8_t tiles = 0;  // style tiles shown, for the gallery
};

struct GroupContent {
    float width = 0;  // the items' extent, without the frame's padding
    std::vector<PlacedItem> items;
};

// Where the group's items stand at a level (Full, CompactLabels or IconsOnly), from the leading edge
// at `lead_x` (the right edge when `rtl`) and `top`.
[[nodiscard]] GroupContent lay_out_group(const CatalogueGroup& group, RibbonGroupLevel level,
                                         const TextMeasure& measure, float lead_x, float top, bool rtl);

// The width of the group's frame at a level: padding around the items, never narrower than the
// caption and its launcher; at Collapsed the one button with the group's title.
[[nodiscard]] float group_frame_width(const CatalogueGroup& group, RibbonGroupLevel level,
                                      const TextMeasure& measure);

// The four widths the planner takes for the group.
[[nodiscard]] GroupWidths catalogue_group_widths(const CatalogueGroup& group, const TextMeasure& measure);

// The width of a large item's widest label line and of a cell's label.
[[nodiscard]] float large_item_width(const CatalogueItem& item, const TextMeasure& measure);
[[nodiscard]] float cell_width(const CatalogueItem& item, ItemForm form, const TextMeasure& measure);

// Every text the catalogue shows through the translation lookup: labels (line breaks kept),
// hover texts, menu labels and group titles.
[[nodiscard]] std::vector<std::string_view> catalogue_texts();

}
