// The own-form field's clusters: a letter and the marks written after it move and go together.

#include "base/utf8.h"
#include "ui/panes/diacritics_review.h"

#include <algorithm>

namespace calvera::ui {

namespace {

// The marks that sit on a letter: harakat, tanwin, shadda, sukun and the other combining marks of
// the Arabic block, the superscript alef and the Quranic marks.
bool is_combining_mark(char32_t c)
{
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool is_stop(std::string_view text, std::size_t at)
{
    if (at == 0 || at >= text.size())
        return true;
    return base::utf8::is_char_boundary(text, at) && !is_combining_mark(base::utf8::decode(text, at).scalar);
}

std::size_t stop_at_or_after(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    while (!is_stop(text, at))
        ++at;
    return at;
}

std::size_t stop_before(std::string_view text, std::size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (!is_stop(text, at))
        --at;
    return at;
}

}

FormFieldText settle_form_field(std::string_view before, std::size_t caret_before, FormFieldText after, FormFieldKey key)
{
    caret_before = stop_at_or_after(before, caret_before);
    after.caret = std::min(after.caret, after.text.size());
    // The toolkit took one character next to the caret: the whole cluster goes instead.
    if (key == FormFieldKey::Backspace && caret_before > 0 && after.text.size() < before.size() &&
        after.caret < caret_before && after.text.substr(after.caret) == before.substr(caret_before) &&
        after.text.substr(0, after.caret) == before.substr(0, after.caret)) {
        const std::size_t start = stop_before(before, caret_before);
        return {std::string(before.substr(0, start)) + std::string(before.substr(caret_before)), start};
    }
    if (key == FormFieldKey::Delete && caret_before < before.size() && after.text.size() < before.size() &&
        after.caret == caret_before && after.text.substr(0, caret_before) == before.substr(0, caret_before)) {
        const std::size_t end = stop_at_or_after(before, caret_before + 1);
        return {std::string(before.substr(0, caret_before)) + std::string(before.substr(end)), caret_before};
    }
    after.caret = stop_at_or_after(after.text, after.caret);
    return after;
}

}
