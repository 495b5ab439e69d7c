#pragma once

// The typography bar's font picker: its list in groups (recent fonts, the Arabic families for
// Arabic text, the families covering the text's script, the rest) and its rows, each family's name
// drawn in that family's own face.

#include "render/pixmap.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/font_list_groups.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;
struct ThemePalette;

// The text at hand is Arabic: the bar shows the Arabic Text context, or most of the first 400
// characters of the paragraph at the selection's focus are Arabic.
[[nodiscard]] bool typography_text_is_arabic(const AppState& state, bool arabic_context);

// The leading characters of `text`, at most `count` of them, cut on a character boundary.
[[nodiscard]] std::string_view leading_characters(std::string_view text, std::size_t count);

// What the picker's two rows under the families give instead of a family: the byte 0x01, which no
// family name has, then the command the bar runs for it.
inline constexpr std::string_view kAddFontEntry = "\x01" "font.add";
inline constexpr std::string_view kLoadSystemFontsEntry = "\x01" "font.loadSystem";

struct FontPickerList {
    FontGroups groups;           // the families in the order shown, and where each group starts
    bool scan_complete = false;  // the coverage group is in; otherwise the window polls for it
    bool arabic = false;
};

// The picker's list for the interface language and the document, built again only when the font
// database, the language, the scan's completeness, the Arabic flag, the recent fonts or the number
// of families changed. Starts the coverage scan while it is incomplete.
[[nodiscard]] const FontPickerList& font_picker_list(AppState& state, bool arabic);

// The family's name as a picture in its own face, `size` points, left-aligned (right-aligned when
// `rtl`) in a strip `width` × `height` points at `pixels_per_point`: the text in `ink` (the
// toolkit's packed RGBA) on a transparent ground, so it sits on the list in any theme. None when the
// layout gives no page.
[[nodiscard]] std::optional<render::Pixmap> render_font_name_picture(std::string_view family, std::string_view text,
                                                                     float width, float height, float size,
                                                                     std::uint32_t ink, bool rtl, float pixels_per_point);

// The rows of the picker: each name in its own face once its picture is made (a few a frame, the
// others as plain text meanwhile), the groups' rules and labels over the unfiltered list.
[[nodiscard]] ComboRowPainter font_row_painter(AppState& state, const FontPickerList& list, const ThemePalette& palette,
                                               bool rtl);

// Rows of the picker are this tall; a name is drawn at this size (points).
inline constexpr float kFontRowHeight = 24;
inline constexpr float kFontRowTextSize = 11;

}
