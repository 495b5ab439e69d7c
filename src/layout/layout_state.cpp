/*
 * Holds the compiled special members of the run state and reduces a set of note numbers to one
 * digest.
 */
#include "layout/layout_state.h"

#include "layout/hash_stream.h"

#include <algorithm>
#include <tuple>

namespace calvera::layout {

LayoutState::LayoutState() = default;
LayoutState::LayoutState(const LayoutState&) = default;
LayoutState::LayoutState(LayoutState&&) noexcept = default;
LayoutState& LayoutState::operator=(const LayoutState&) = default;
LayoutState& LayoutState::operator=(LayoutState&&) noexcept = default;
LayoutState::~LayoutState() = default;

// Section and sequence are left out, so maps that differ only in those give the same digest. An
// empty map still hashes its size, and that value is a new state's note_digest.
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
