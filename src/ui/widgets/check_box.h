#pragma once

// A check box whose caption the interface's text layer draws, so that Arabic and other scripts the
// toolkit's own font lacks show as they should. In a right-to-left interface the caption stands
// before the box, read from the right, as the rows around it are.

#include <string_view>

namespace calvera::ui {

// Where the box and caption go in a right-to-left interface: at the cursor, or pushed to the end
// of the width left on the line.
enum class CheckBoxPlace : bool { AtCursor, LineEnd };

// True when a click toggled `value`; a click on the caption toggles it as one on the box does.
bool check_box(std::string_view id, std::string_view text, bool& value, bool rtl,
               CheckBoxPlace place = CheckBoxPlace::AtCursor);

}
