#pragma once

// List definitions: abstract definitions of up to nine levels, and list instances that point at a
// definition and may override start values or whole levels. A paragraph joins a list through the
// NumRef of its properties or of its paragraph style.

#include "base/flat_map.h"
#include "base/opt_str.h"
#include "doc/lists/number_format.h"
#include "doc/props/prop_types.h"
#include "doc/props/props.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace calvera::doc {

using base::OptStr;

// What follows the label.
enum class LevelSuffix : std::uint8_t { Tab, Space, Nothing };

struct Level {
    std::uint32_t start = 1;
    NumFormat format = NumFormat::Decimal;
    // "%1" .. "%9" stand for the numbers of levels 0 .. 8; a bullet level holds the bullet itself.
    std::string text = "%1.";
    ParaAlign align = ParaAlign::Left;
    float indent = 36;   // points: left indent of the level's paragraphs
    float hanging = 18;  // points: hanging indent of the first line, where the label sits
    LevelSuffix suffix = LevelSuffix::Tab;
    CharProps chr;  // of the label
    bool restart = true;  // starts again after a paragraph of a higher level
    // Counts levels from 1 as the file format does: restart only after a paragraph whose level index
    // is below this value; 0 never restarts.
    std::optional<std::uint8_t> restartAfter;
    std::optional<float> tab;  // points: an explicit tab position after the label
    bool legal = false;        // every number of the label in decimal digits
    OptStr style;              // the paragraph style linked to the level

    friend bool operator==(const Level&, const Level&) = default;
};

struct AbstractNum {
    std::uint32_t id = 0;  // looked up by value, not by position
    OptStr name;
    std::vector<Level> levels;  // index i is list level i; levels 0 to 8 are usable
    // Kept for the word-processing file format; no part in labels.
    OptStr nsid;
    OptStr tmpl;
    OptStr multi_level_type;

    friend bool operator==(const AbstractNum&, const AbstractNum&) = default;
};

struct Num {
    std::uint32_t id = 0;  // 0 never names a list
    std::uint32_t abstractId = 0;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> startOverrides;  // (level, start)
    std::vector<std::pair<std::uint8_t, Level>> levelOverrides;          // (level, replacing level)

    friend bool operator==(const Num&, const Num&) = default;
};

struct Numbering {
    std::vector<AbstractNum> abstracts;
    std::vector<Num> nums;

    friend bool operator==(const Numbering&, const Numbering&) = default;
};

inline constexpr std::size_t kListLevels = 9;

// The counters of one pass over a document, created empty at its start. Counters belong to the
// abstract definition, so two lists over one definition continue each other's numbering.
struct ListCounters {
    base::FlatMap<std::uint32_t, std::array<std::uint32_t, kListLevels>> by_abstract;  // 0: not started
    std::vector<std::uint32_t> seen_nums;  // sorted: lists whose start overrides were applied

    friend bool operator==(const ListCounters&, const ListCounters&) = default;
};

struct ListLabel {
    std::string text;
    Level level;  // a copy of the level that applied, override or definition

    friend bool operator==(const ListLabel&, const ListLabel&) = default;
};

// The label of one list paragraph at `level` (above 8 counts as 8), advancing the counters. None
// when the list, its definition or the level is missing, or when the level's format is none (then
// nothing is counted).
[[nodiscard]] std::optional<ListLabel> list_label(ListCounters& counters, const Numbering& numbering,
                                                  std::uint32_t num_id, std::uint8_t level);

}

namespace calvera::json {

template <>
struct Enum<doc::LevelSuffix> {
    static constexpr std::array<std::string_view, 3> names = {"tab", "space", "nothing"};
};

}
