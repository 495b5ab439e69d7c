#pragma once

// A style: a named bundle of paragraph and character properties (and, for table styles, of table
// formatting) that inherits through `basedOn`. A style sets only what differs from what it inherits.

#include "base/box.h"
#include "base/opt_str.h"
#include "doc/props/props.h"
#include "doc/styles/table_style.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace calvera::doc {

enum class StyleKind : std::uint8_t { Paragraph, Character, Table, Numbering };

// `basedOn`, `next` and `linked` are plain ids: imported documents name missing styles and build
// cycles, and every walker of the sheet stops safely at such a point.
struct Style {
    std::string id;    // key within the sheet, compared byte for byte ("Heading1")
    std::string name;  // display name ("Heading 1")
    StyleKind kind = StyleKind::Paragraph;
    OptStr basedOn;  // id of the parent style
    OptStr next;     // id of the style a new paragraph takes after Enter in this one
    OptStr linked;   // id of the counterpart of the other kind (a paragraph style's character style)
    ParaProps para;  // all unset for a character style
    CharProps chr;
    std::optional<std::uint32_t> priority;  // sort key in galleries and lists
    bool quick = false;                     // shown in the quick-style gallery
    bool hidden = false;                    // hidden from style lists
    bool builtin = false;
    bool locked = false;     // kept and written back
    bool isDefault = false;  // the default style of its kind; the JSON key is "default"
    Box<TableStyleParts> table;  // table styles only

    friend bool operator==(const Style&, const Style&) = default;
};

}

namespace calvera::json {

template <>
struct Enum<doc::StyleKind> {
    static constexpr std::array<std::string_view, 4> names = {"paragraph", "character", "table", "numbering"};
};

}
