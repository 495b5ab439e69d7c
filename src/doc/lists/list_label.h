#pragma once

// The list services around the label itself: the counters of a list as a pass has them (for field
// evaluation), the list kinds the list commands accept by name, and the builder of one bullet
// level. The label of a list paragraph is computed by list_label in doc/numbering.h.

#include "doc/lists/numbering.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::doc {

using ListCounterValues = std::array<std::uint32_t, kListLevels>;

// The nine counters of the list's definition as the pass has counted them so far (all zero when it
// has not counted that definition yet); none when the list or its definition does not exist.
[[nodiscard]] std::optional<ListCounterValues> list_counters_of(const ListCounters& counters,
                                                                const Numbering& numbering, std::uint32_t num_id);

// The kinds of list that the list commands make.
struct ListKind {
    enum class Tag : std::uint8_t {
        Bullet,
        CustomBullet,  // bullet with `bullet` as its character
        Number,
        NumberedParen,
        Outline,
        UpperLetter,
        LowerLetter,
        LowerLetterDot,
        LowerRoman,
        Legal,
    };

    Tag tag = Tag::Bullet;
    char32_t bullet = 0;  // CustomBullet only

    friend bool operator==(const ListKind&, const ListKind&) = default;
};

// The names of the list commands' `kind` parameter, case-sensitive. Any other text of exactly one
// character is a custom bullet of that character; everything else, the empty text included, is
// none and the command keeps its default.
[[nodiscard]] std::optional<ListKind> parse_list_kind(std::string_view name);

// One bullet level: indent (level_index + 1) x 36 pt, hanging 18 pt, followed by a tab, restarting,
// with a label font chosen for the bullet character.
[[nodiscard]] Level bullet_level(std::uint8_t level_index, char32_t bullet);

}
