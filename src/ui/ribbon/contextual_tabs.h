#pragma once

// The tabs that exist only while the selection calls for them: the table tabs while the caret is in
// a table cell, the picture and shape tabs while one such object is selected, the outline tab in
// the Outline view, the header and footer tab while one is edited and the equation tab while an
// equation is. Computed afresh each frame from the session; nothing is kept.

#include "engine/session.h"

#include <string_view>
#include <vector>

namespace calvera::ui {

[[nodiscard]] std::vector<std::string_view> contextual_tab_names(const engine::Session& session);

// The one object the selection covers exactly (its 3-byte anchor), if it is a picture or a shape.
[[nodiscard]] bool picture_is_selected(const engine::Session& session);
[[nodiscard]] bool shape_is_selected(const engine::Session& session);
// The caret stands in a header or a footer.
[[nodiscard]] bool header_or_footer_is_edited(const engine::Session& session);

}
