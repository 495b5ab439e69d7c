#include "layout/layout_state.h"

#include "doc/resolve.h"
#include "layout/hash_stream.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace calvera::layout {

namespace {

constexpr float kMaxGridPitch = 1584;
constexpr float kDefaultLinePitch = 18;
constexpr float kDefaultGridFontSize = 10.5F;
constexpr float kCharSpaceUnits = 4096;

float clamp_pitch(float v) { return std::clamp(v, 1.0F, kMaxGridPitch); }

}

SectionGrid section_grid(const doc::Document& document, const doc::SectionProps& section)
{
    SectionGrid grid;
    if (!section.docGrid || section.docGrid->type == doc::DocGridType::Default)
        return grid;
    const auto& spec = *section.docGrid;
    const auto normal = doc::apply_style_chain(*document.styles, "Normal", {}, {});
    const float size = normal.chr.size.value_or(kDefaultGridFontSize);
    grid.base_size = std::isfinite(size) ? clamp_pitch(size) : kDefaultGridFontSize;
    grid.line_pitch = std::isfinite(spec.linePitch) ? clamp_pitch(spec.linePitch) : kDefaultLinePitch;
    if (spec.type == doc::DocGridType::LinesAndChars || spec.type == doc::DocGridType::SnapToChars) {
        const float space = std::clamp(static_cast<float>(spec.charSpace), -kMaxGridPitch * kCharSpaceUnits,
                                       kMaxGridPitch * kCharSpaceUnits);
        grid.char_pitch = clamp_pitch(grid.base_size + space / kCharSpaceUnits);
    }
    grid.snap_to_chars = spec.type == doc::DocGridType::SnapToChars;
    return grid;
}

std::uint64_t note_numbers_digest(const NoteNumbers& numbers)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint8_t>> entries;
    entries.reserve(numbers.size());
    for (const auto& [id, note] : numbers)
        entries.emplace_back(id, note.number, static_cast<std::uint8_t>(note.format));
    std::sort(entries.begin(), entries.end());
    HashStream hasher;
    hasher.u64(entries.size());
    for (const auto& [id, number, format] : entries) {
        hasher.u32(id);
        hasher.u32(number);
        hasher.u64(format);
    }
    return hasher.finish();
}

}
