#pragma once

// The Field dialog: a field picked by category and name, the options its kind understands, the
// field code taking shape beneath them (or typed by hand), and OK running "insert.field".

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

enum class FieldKind { Date, Number, Bookmark, Sequence, MergeField, Contents, StyleRef, Plain };

struct FieldCatalogueEntry {
    std::string_view name;
    std::string_view category;     // English
    std::string_view description;  // English
};
[[nodiscard]] std::span<const FieldCatalogueEntry> field_catalogue();
[[nodiscard]] std::span<const std::string_view> field_categories();
[[nodiscard]] std::span<const std::string_view> field_date_pictures();
[[nodiscard]] FieldKind field_kind(std::string_view name);

struct FieldForm {
    std::string category = "(All)";
    std::string name = "DATE";
    std::string dateFormat = "M/d/yyyy";
    std::string numberFormat;
    std::string target;
    std::string styleSwitches;
    bool preserve = true;
    bool codes = false;
    std::string code;
    // Read when the dialog opens; never reported.
    std::vector<std::string> bookmarks;
    std::vector<std::string> mergeFields;
    std::vector<std::string> styles;
    friend bool operator==(const FieldForm&, const FieldForm&) = default;
};

inline constexpr std::size_t kMaxFieldInstructionBytes = 4096;

[[nodiscard]] FieldForm new_field_form(const AppState& state);
void select_field(FieldForm& form, std::string_view name);
[[nodiscard]] std::string build_field_code(const FieldForm& form);
// {"instr", "result"?}; none while the instruction is empty or longer than 4096 bytes.
[[nodiscard]] std::optional<json::Value> field_insert_params(const FieldForm& form);
// Switching a STYLEREF switch on appends its letter once; off removes it.
void toggle_style_switch(FieldForm& form, char letter, bool on);

[[nodiscard]] json::Value field_form_to_json(const FieldForm& form);
[[nodiscard]] FieldForm field_form_from_dialog(const Dialog& dialog);
void store_field_form(Dialog& dialog, const FieldForm& form);

[[nodiscard]] Dialog field_dialog_open(AppState& state);
bool field_dialog_body(AppState& state, Dialog& dialog);

}
