#pragma once

// What the ribbon's parts share: the tab row and the body (ribbon.cpp), the items of the Home tab's
// rows (ribbon_rows.cpp), the catalogue's menus and labels (ribbon_menus.cpp), the catalogue's
// groups and items (ribbon_groups.cpp) and the state the items read (ribbon_state.cpp).

#include "ui/frame/app_state.h"
#include "ui/ribbon/equation_gallery.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/theme/palette.h"

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::ribbon_detail {

struct Palette {
    ImU32 tab_row, ribbon, border, text, selected_text, hover, pressed, checked, checked_outline, accent, icon,
        icon_accent, disabled, caption, separator;
};

[[nodiscard]] Palette palette(bool dark);

inline constexpr float kTabFontSize = 12.5f;
inline constexpr float kCaptionFontSize = kGroupCaptionSize;
inline constexpr float kIconBox = 17;
inline constexpr float kDropIconBox = 10;
inline constexpr float kButtonRadius = 4;
inline constexpr float kScrollArrowWidth = 18;
inline constexpr float kScrollStep = 160;

inline constexpr float kLargeIconBox = 30;
inline constexpr float kLauncherSize = 14;
inline constexpr float kMoreButtonWidth = 38;
inline constexpr float kMoreButtonHeight = 82;
inline constexpr float kMoreRowWidth = 220;
inline constexpr float kMoreRowHeight = 26;
inline constexpr float kSeparatorShare = kGroupSpaceBeforeSeparator + kGroupSpaceAfterSeparator + kGroupSpacing;

inline ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// The weights the ribbon's labels come in: the selected tab's label is semibold.
enum class Weight : std::uint8_t { Regular, Semibold };

[[nodiscard]] float text_width(float size, std::string_view text, Weight weight = Weight::Regular);
void centred_text(ImDrawList* dl, float size, Point2 centre, ImU32 colour, std::string_view text,
                  Weight weight = Weight::Regular);
[[nodiscard]] Rect box_at(Point2 centre, float side);

// Items keep their parameters as JSON text; only a command that looks at them has them read.
[[nodiscard]] std::string_view item_unavailable(const AppState& state, std::string_view id, std::string_view params);
[[nodiscard]] bool item_enabled(const AppState& state, std::string_view id, std::string_view params);

// An invisible button over `r`; the toolkit's own state gives hover, press and click.
struct Hit {
    bool hovered = false;
    bool pressed = false;
    bool clicked = false;
};

[[nodiscard]] Hit hit_area(std::string_view id, const Rect& r);
void hover_text(const Hit& h, std::string_view tooltip, bool enabled, std::string_view reason = {});
void button_frame(ImDrawList* dl, const Palette& pal, const Rect& r, const Hit& h, bool checked);
void plain_fill(ImDrawList* dl, const Palette& pal, const Rect& r, const Hit& h);
// "#" characters first, then exactly six hexadecimal digits.
[[nodiscard]] std::optional<ImU32> colour_of(std::string_view text);

struct ItemContext {
    AppState& state;
    ImDrawList* dl;
    const Palette& pal;
    const RibbonInputs& inputs;
    bool rtl = false;
};

// Raised by every command a ribbon item runs, so that a popup sees that one of its items ran.
extern thread_local std::uint64_t t_ribbon_command_count;

void run_item(AppState& state, std::string_view id, const json::Value& params);
[[nodiscard]] json::Value params_of(std::string_view text);
// Opens below `anchor`, from its leading edge (the right one in the Arabic interface).
void place_popup_below(const Rect& anchor, bool rtl);

// A popup below `anchor` for contents of their own. The ribbon's window takes the padding away; the
// galleries and effect menus want theirs. `body` answers whether a choice ran, which closes it.
template <typename Body>
void padded_popup(const std::string& id, const Rect& anchor, bool rtl, Body&& body)
{
    place_popup_below(anchor, rtl);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
    const bool open = ImGui::BeginPopup(id.c_str());
    ImGui::PopStyleVar();
    if (!open)
        return;
    if (body())
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// One item of the Home tab's Font and Paragraph rows.
void draw_item(ItemContext& c, const RibbonItemSpec& item, const Rect& box);

// The catalogue context the labels of the tab being drawn are looked up in first: the Equation
// tab's words take their mathematical sense ("Accent" is a mark over a letter there, not a colour).
class LabelContext {
public:
    explicit LabelContext(std::string_view tab);
    ~LabelContext();
    LabelContext(const LabelContext&) = delete;
    LabelContext& operator=(const LabelContext&) = delete;

private:
    std::string_view m_saved;
};

// A translated English text as shown: the widest line, or its lines joined by spaces.
[[nodiscard]] std::string shown_text(std::string_view key, bool one_line);
[[nodiscard]] float measure_shown(float size, std::string_view key, bool one_line);
[[nodiscard]] std::string item_key(const CatalogueItem& item);
[[nodiscard]] std::string item_tooltip(const CatalogueItem& item);
[[nodiscard]] std::string item_access_name(std::string_view label, std::string_view tooltip);
void record_item_access(AppState& state, std::string_view key, const Rect& rect, std::string name, bool enabled,
                        std::optional<bool> selected);
[[nodiscard]] bool catalogue_checked(const AppState& state, const CatalogueItem& item);
[[nodiscard]] std::string menu_popup_id(const CatalogueItem& item);
[[nodiscard]] std::vector<MenuEntry> menu_entries(const CatalogueItem& item);
// The open menu's rows under `anchor`; the entry chosen in this frame, which closes the menu.
[[nodiscard]] std::optional<MenuEntry> menu_popup(ItemContext& c, const std::string& id,
                                                  std::span<const MenuEntry> entries, const Rect& anchor);
[[nodiscard]] EquationGalleryColours equation_colours(const Palette& pal);
void draw_menu(ItemContext& c, const CatalogueItem& item, const Rect& anchor);
void draw_label_lines(ItemContext& c, float cx, float top, std::string_view key, ImU32 colour, bool arrow);

void draw_catalogue_body(AppState& state, ImDrawList* dl, const Palette& pal, const Rect& area, bool rtl,
                         std::string_view tab, std::span<const CatalogueGroup> groups);

}
