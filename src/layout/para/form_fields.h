#pragma once

// What a legacy form field (a check box, a text box or a drop-down list kept in a field's form
// data) shows on the page. Word writes no result for a check box and often none for a drop-down
// list: their look comes from the form data alone.

#include <optional>
#include <string>
#include <string_view>

namespace calvera::layout {

struct FormFieldLook {
    std::string text;           // a check box's state as a ballot box character
    std::optional<float> size;  // points; none: the size of the field's run
    bool check_box = false;
    bool checked = false;

    friend bool operator==(const FormFieldLook&, const FormFieldLook&) = default;
};

inline constexpr std::string_view kCheckBoxChecked = "\u2612";
inline constexpr std::string_view kCheckBoxUnchecked = "\u2610";
// Five en spaces: what an empty text form field shows so that it can be found and clicked.
inline constexpr std::string_view kEmptyTextFormField = "\u2002\u2002\u2002\u2002\u2002";

// A check box is drawn as a square of its size standing on the baseline's descent, so that at the
// size of its text it fits the text's line.
inline constexpr float kCheckBoxAscent = 0.8F;
inline constexpr float kCheckBoxDescent = 0.2F;

// `name` is the field's instruction name (FORMCHECKBOX, FORMTEXT, FORMDROPDOWN), `form` the kept
// form data as XML text. None for any other field.
[[nodiscard]] std::optional<FormFieldLook> form_field_look(std::string_view name, std::string_view result,
                                                           std::string_view form);

}
