#pragma once

#include <cstddef>
#include <cstdint>

// The model's outer bounds and the OOXML units, in one place, so the readers, the writers, the
// commands and the layout clamp a value to the same range and convert it with the same factor.
namespace calvera::doc {

// The largest length the model holds, in points: 22 inches, the largest page side a word processor
// accepts, which also bounds indents, tab positions, spacing, distances and cell widths.
inline constexpr float kMaxLength = 1584;
// The largest font size, in points (32760 twentieths rounded down to a half point).
inline constexpr float kMaxFontSize = 1638;
inline constexpr float kMinFontSize = 1;
// The longest name a drawing object keeps, in characters: far beyond what a list of objects
// shows, and short enough that a hostile file cannot hang megabytes on every object.
inline constexpr std::size_t kMaxObjectNameChars = 255;

inline constexpr float kTwipsPerPoint = 20;      // OOXML's twentieths of a point
inline constexpr float kHalfPointsPerPoint = 2;  // font sizes and kerning
inline constexpr float kEmuPerPoint = 12700;     // DrawingML's English Metric Units
inline constexpr double kEmuPerPointF64 = 12700;

// The same bounds in the units the formats write them in.
inline constexpr std::int32_t kMaxFontHalfPoints = static_cast<std::int32_t>(kMaxFontSize * kHalfPointsPerPoint);
inline constexpr std::uint32_t kMaxLengthEmu = static_cast<std::uint32_t>(kMaxLength * kEmuPerPoint);
// The document grid's character pitch adjustment counts 4096ths of a point.
inline constexpr std::int32_t kCharSpaceUnitsPerPoint = 4096;
inline constexpr std::int32_t kMaxCharSpace = static_cast<std::int32_t>(kMaxLength * kCharSpaceUnitsPerPoint);

[[nodiscard]] constexpr float twips_to_points(double twips) { return static_cast<float>(twips / kTwipsPerPoint); }
[[nodiscard]] constexpr double points_to_twips(double points) { return points * kTwipsPerPoint; }
[[nodiscard]] constexpr float half_points_to_points(double half_points)
{
    return static_cast<float>(half_points / kHalfPointsPerPoint);
}
[[nodiscard]] constexpr double points_to_half_points(double points) { return points * kHalfPointsPerPoint; }
[[nodiscard]] constexpr float emu_to_points(double emu) { return static_cast<float>(emu / kEmuPerPointF64); }
[[nodiscard]] constexpr double points_to_emu(double points) { return points * kEmuPerPointF64; }

}
