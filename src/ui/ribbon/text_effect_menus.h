#pragma once

// The menus of text effects and WordArt: the WordArt looks and the text warps as picture grids,
// the text fill and outline choices, the shadow, glow, reflection and outline-weight lists, and
// beside them the shape fill, outline and effects menus of the shape format tab. The choices are
// built apart from their drawing so that what each one sends can be checked without a window.

#include "doc/document.h"
#include "json/value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

struct AppState;

// A row of an effect list: what it shows (English, or a label made of a number such as "3 pt"),
// the command it runs and with what.
struct EffectChoice {
    std::string label;
    std::string_view command;
    json::Value params;
    bool separator_before = false;

    friend bool operator==(const EffectChoice&, const EffectChoice&) = default;
};

// The eight WordArt looks in the order the gallery shows them: the id the command takes and the
// label its tile's hover text shows.
struct WordArtLook {
    std::string_view id;
    std::string_view label;
};
[[nodiscard]] std::span<const WordArtLook> wordart_looks();

// The twelve text warps the Transform gallery offers after "No Transform".
struct WarpChoice {
    std::string_view preset;
    std::string_view label;
};
[[nodiscard]] std::span<const WarpChoice> warp_choices();

// "0.25 pt", "3 pt": the shortest decimal form of the number, a space and the unit.
[[nodiscard]] std::string number_label(double value, std::string_view unit);
// Six upper-case hexadecimal digits, "000000" for no colour.
[[nodiscard]] std::string colour_text(std::optional<doc::Rgb> colour);

// "No Shadow", then the nine offsets, for "format.textEffects" or "shape.effects".
[[nodiscard]] std::vector<EffectChoice> shadow_choices(std::string_view command);
// "No Reflection", then 25%, 50% and 90% as {"reflection": {"size": n}}.
[[nodiscard]] std::vector<EffectChoice> text_reflection_choices();
// "No Glow", then the sizes as bare numbers: 3, 5, 8 and 11 pt for text, 5, 8, 11 and 18 pt for shapes.
[[nodiscard]] std::vector<EffectChoice> glow_choices(std::string_view command);
// The seven text outline weights, each with the outline's colour ("000000" without one).
[[nodiscard]] std::vector<EffectChoice> text_outline_weights(std::optional<doc::Rgb> colour);
// The nine shape outline weights for "shape.outline", each with the outline's colour.
[[nodiscard]] std::vector<EffectChoice> shape_outline_weights(std::optional<doc::Rgb> colour);
// "No Soft Edges", then the six radii.
[[nodiscard]] std::vector<EffectChoice> soft_edge_choices();

// The four gradient fills of the Text Fill menu, each a pair of theme slots; a slot the list lacks
// reads as black.
inline constexpr std::size_t kGradientFillCount = 4;
[[nodiscard]] std::pair<doc::Rgb, doc::Rgb> gradient_fill_colours(std::span<const doc::Rgb> theme, std::size_t preset);
// {"fill": {"gradient": [start, end], "angle": 90}}.
[[nodiscard]] json::Value gradient_fill_params(std::span<const doc::Rgb> theme, std::size_t preset);

// The solid outline the edited text has now: of a selected text box or WordArt its first
// paragraph's first run (or its mark), otherwise the same in the story that holds the caret.
struct TextOutlineNow {
    doc::Rgb colour;
    float width = 0.75F;

    friend bool operator==(const TextOutlineNow&, const TextOutlineNow&) = default;
};
[[nodiscard]] std::optional<TextOutlineNow> current_text_outline(const engine::Session& session);

// --- The menus' contents, drawn inside an open popup ---------------------------------------------
// Each records its rows as "menu:<command>:<translated label>", its tiles as
// "menu:<command>:<preset>" and its submenus as "submenu:<translated label>" in `state.widgets`,
// and answers true when a choice ran in this frame, so that the host closes its popup.

// The WordArt looks, each previewed as a capital A, running `command` with {"style": id}.
bool wordart_style_grid(AppState& state, std::string_view command);
// "No Transform" and the warps, each previewed as a sketch, running "wordArt.transform".
bool wordart_transform_grid(AppState& state);
// Text Fill: Automatic, No Fill, the theme colours and the four gradients.
bool text_fill_menu(AppState& state, std::span<const doc::Rgb> theme);
// Text Outline: Automatic, No Outline, the theme colours and the Weight submenu.
bool text_outline_menu(AppState& state, std::span<const doc::Rgb> theme, std::optional<TextOutlineNow> current);
// Shadow, Glow and Reflection submenus, and Transform when asked.
bool text_effect_submenus(AppState& state, std::span<const doc::Rgb> theme, bool with_transform);

// The Home tab's Text Effects and Typography menu: the looks for "format.textEffects", Text Fill,
// Text Outline, the effect submenus without Transform and five format switches.
bool text_effects_dropdown(AppState& state);

// The ribbon's dropdowns of these menus.
enum class EffectMenu : std::uint8_t {
    InsertWordArt,   // the looks for "insert.wordArt"
    WordArtStyles,   // the looks for "wordArt.style"
    TextFill,
    TextOutline,
    TextEffects,     // with Transform
    ShapeFill,
    ShapeOutline,
    ShapeEffects,
};
bool effect_menu(AppState& state, EffectMenu menu);

}
