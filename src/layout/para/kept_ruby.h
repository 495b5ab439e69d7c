#pragma once

// Ruby that a reader kept as markup of its format ("w:ruby" in a run of DOCX) rather than as a ruby
// object: layout still sets its text above the base.

#include "doc/inline_object.h"

#include <optional>
#include <string_view>

namespace calvera::layout {

// The ruby of kept DOCX run markup holding a "w:ruby"; none for other markup or one without base
// text.
[[nodiscard]] std::optional<doc::InlineObject::Ruby> ruby_from_kept_markup(std::string_view xml);

}
