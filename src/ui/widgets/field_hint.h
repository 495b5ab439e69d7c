#pragma once

// The hint a text field shows while it is empty. The toolkit draws a hint as it stands, so the
// hidden id that a stock widget's label carries after "###" would show, in the toolkit's own font.

#include <string>
#include <string_view>

namespace calvera::ui {

// `widget_label` of `text` without its hidden id: the shaped label alone, or the text itself when
// the toolkit draws it well.
[[nodiscard]] std::string hint_label(std::string_view text, bool rtl_paragraph = false);

}
