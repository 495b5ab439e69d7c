#pragma once

// Tooltips drawn with the interface fonts: the toolkit's own tooltip text has no Arabic letters and
// would show a stock widget's label form, id and all.

#include <string_view>

namespace calvera::ui {

// Shows `text` in a tooltip now; right to left when `rtl`.
void show_tooltip(std::string_view text, bool rtl = false);

}
