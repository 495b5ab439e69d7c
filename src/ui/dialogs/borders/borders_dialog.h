#pragma once

// Borders and Shading: the borders of the selected paragraphs (or text), the page border, and the
// shading, on three pages. OK runs what changed as one undo step.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
struct Borders;
}

namespace calvera::ui {

struct AppState;

// One border target; `setting` and `style` are the vocabulary's values.
struct BorderSpec {
    std::string color;  // "RRGGBB", empty for automatic, or whatever was typed
    float width = 0.5f;
    std::array<bool, 5> sides{};  // top, bottom, left, right, between
    std::uint8_t setting = 0;     // none, box, shadow, threeD, custom
    std::uint8_t style = 1;       // none, single, double, dotted, dashed, thick, triple, dotDash, wave
    friend bool operator==(const BorderSpec&, const BorderSpec&) = default;
};

struct BordersForm {
    std::uint64_t tab = 0;
    BorderSpec para;
    bool toText = false;
    BorderSpec page;
    bool wholeDoc = true;
    std::string fill;
    bool fillToText = false;
    friend bool operator==(const BordersForm&, const BordersForm&) = default;
};

[[nodiscard]] BorderSpec border_spec_from_borders(const doc::Borders* borders);
// The effective width of side `side`: the spec's width within 0.25 to 6 pt, doubled (at most 6) for
// the heavy sides of the shadow and 3-D settings.
[[nodiscard]] float border_effective_width(const BorderSpec& spec, std::size_t side);
[[nodiscard]] json::Value border_sides_json(const BorderSpec& spec);
[[nodiscard]] std::vector<std::pair<std::string, json::Value>> borders_form_commands(const BordersForm& form,
                                                                                     const BordersForm& opening);

[[nodiscard]] json::Value borders_form_to_json(const BordersForm& form);
[[nodiscard]] BordersForm borders_form_from_json(const json::Value& record);

// None when the caret is in no paragraph.
[[nodiscard]] std::optional<Dialog> borders_dialog_for_caret(AppState& state, std::uint64_t page);

bool borders_dialog_body(AppState& state, Dialog& dialog);

}
