#pragma once

// Envelopes and Labels: the delivery and return addresses and the envelope size, or the label
// text, the label product and whether a full sheet or one label is printed. The creating buttons
// run "mailings.envelopes" (a new document, or added to this one) and "mailings.labels".

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

struct EnvelopeSize {
    std::string_view name;
    float width = 0;  // points
    float height = 0;
};
struct LabelProduct {
    std::string_view id;
    std::string_view kind;  // "address", "return" or "shipping"
    std::string_view paper;
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    float width = 0;  // points
    float height = 0;
};
[[nodiscard]] std::span<const EnvelopeSize> envelope_size_table();
[[nodiscard]] std::span<const LabelProduct> label_product_table();

// "#10   4.13 × 9.5 in", "DL   110 × 220 mm": the height first, with `separator` as the decimal point.
[[nodiscard]] std::string envelope_size_label(std::string_view name, float width, float height, char separator = '.');
// "Address labels, 3 × 10, 2.625" × 1" (Letter)"; empty past the table.
[[nodiscard]] std::string label_product_description(std::size_t index, char separator = '.');
[[nodiscard]] std::string localize_decimal_separator(std::string text, char separator);

// The commands' parameters from the forms (form members as the dialogs keep them).
[[nodiscard]] json::Value envelope_params(const json::Value& form, bool add);
[[nodiscard]] json::Value label_params(const json::Value& form);
// Keeps the single label's row and column on the product's sheet (1 to its rows and columns).
void clamp_label_position(json::Value& form);

[[nodiscard]] Dialog envelopes_dialog_open();
[[nodiscard]] Dialog labels_dialog_open();
bool envelopes_dialog_body(AppState& state, Dialog& dialog);
bool labels_dialog_body(AppState& state, Dialog& dialog);

}
