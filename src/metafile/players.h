#pragma once

// The two record players. Each walks its format's records in file order and turns the records it
// knows into calls on the playback state; records it does not know are counted and skipped.
// Structural damage ends the walk and keeps what was drawn.

#include "metafile/metafile.h"
#include "metafile/playback.h"

#include <cstdint>
#include <span>

namespace calvera::metafile {

// Bad header: shorter than 44 bytes or without the EMF signature. No records: nothing after the header.
[[nodiscard]] Result<PlayerResult> play_emf(std::span<const std::uint8_t> bytes);

// With or without the placeable header.
[[nodiscard]] Result<PlayerResult> play_wmf(std::span<const std::uint8_t> bytes);

}
