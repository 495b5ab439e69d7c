#pragma once

// The small form dialogs whose result is one command (page numbers, alternative text, margins)
// keep one record: what the form was opened for, the values as typed, the values it opened with,
// its message line and whether it asks for the keyboard. Scripts see it in the state report, as the
// "dialog" member; it is written only, never read back.

#include "engine/selection.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace calvera::ui {

struct FormOwner {
    std::uint64_t tab = 0;
    std::uint64_t document = 0;
    std::uint64_t revision = 0;  // the document's revision counter when the form opened
    engine::Selection selection;
    json::Value target;  // what the form's command receives, written unchanged
    friend bool operator==(const FormOwner&, const FormOwner&) = default;
};

struct PageNumbersForm {
    std::string format;  // as typed
    bool restart = false;
    std::string start;   // as typed, possibly empty
    std::string original_format;
    std::optional<std::uint32_t> original_start;
    friend bool operator==(const PageNumbersForm&, const PageNumbersForm&) = default;
};

struct AltTextForm {
    std::string command;  // the command that applies the text
    std::string text;     // as typed
    std::string original;
    friend bool operator==(const AltTextForm&, const AltTextForm&) = default;
};

struct MarginsForm {
    std::array<std::string, 4> values;  // as typed
    std::array<double, 4> original{};   // the margins when the form opened
    friend bool operator==(const MarginsForm&, const MarginsForm&) = default;
};

// The kind of form and its fields, in the order of the kinds' names.
struct FormFields {
    std::variant<PageNumbersForm, AltTextForm, MarginsForm> kind;
    friend bool operator==(const FormFields&, const FormFields&) = default;
};
inline constexpr std::array<std::string_view, 3> kFormKindNames = {"pageNumbers", "altText", "margins"};

struct Form {
    FormOwner owner;
    FormFields fields;
    std::string message;  // empty when there is none
    bool focus = false;
    friend bool operator==(const Form&, const Form&) = default;
};

// The tag the dialog's report carries for a form.
inline constexpr std::string_view kFormDialogTag = "r19Safe";

// {"dialog": "r19Safe", "owner", "fields", "message", "focus"}: every member always there, "fields"
// led by "form" with the kind's name. As a value tree the members are sorted; the state report's
// text gives them in this order (`form_dialog_key_order`).
[[nodiscard]] json::Value form_dialog_to_json(const Form& form);
// The same as text, in the record's order.
[[nodiscard]] std::string form_dialog_text(const Form& form);

}
