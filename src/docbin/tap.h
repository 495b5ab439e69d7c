#pragma once

// The table modifiers of one paragraph: whether it lies in a table, ends a row, and what the row
// and its cells look like.

#include "docbin/bytes_le.h"
#include "doc/props/prop_types.h"
#include "doc/props/table_props.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::docbin {

inline constexpr std::size_t kMaxTableCells = 63;

enum class RowJc : std::uint8_t { Left, Center, Right };
enum class HeightKind : std::uint8_t { AtLeast, Exact };

struct RowHeight {
    HeightKind rule = HeightKind::AtLeast;
    float value = 0;

    friend bool operator==(const RowHeight&, const RowHeight&) = default;
};

struct TapProps {
    bool inTable = false;
    bool rowEnd = false;
    bool cellMark = false;
    bool header = false;
    bool cantSplit = false;
    std::uint32_t depth = 0;
    std::optional<RowJc> jc;
    std::optional<RowHeight> height;
    std::optional<float> indent;
    std::vector<float> cellBoundaries;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> merges;
    std::vector<std::pair<std::uint8_t, doc::VMerge>> vertMerges;
    std::vector<std::pair<std::uint8_t, doc::ContentVAlign>> vertAligns;
    std::vector<std::pair<std::uint8_t, doc::Color>> shading;
    std::vector<std::pair<std::uint8_t, float>> widths;
    // Top, left, bottom, right, inside horizontal, inside vertical.
    std::optional<std::array<std::optional<doc::Border>, 6>> borders;

    // Every paragraph record holds one, and the six vectors and the borders make copying, moving,
    // destroying and comparing it long code: compiled once, in tap.cpp.
    TapProps();
    TapProps(const TapProps& other);
    TapProps(TapProps&& other) noexcept;
    TapProps& operator=(const TapProps& other);
    TapProps& operator=(TapProps&& other) noexcept;
    ~TapProps();

    friend bool operator==(const TapProps&, const TapProps&);
};

[[nodiscard]] TapProps tap_from_grpprl(ByteSpan grpprl);

}
