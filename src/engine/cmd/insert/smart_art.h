#pragma once

// SmartArt graphics the program makes: insert.smartArt and the SmartArt Design commands, which edit
// the outline (items with levels, a layout and a colour variant) and draw the graphic again.

#include "doc/inline_object.h"
#include "engine/command_spec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::engine {

[[nodiscard]] doc::SmartArtSpec sample_smart_art(doc::SmartArtLayout layout);
// At most 100 items with clean texts; the first at level 0, each at most one below the one before.
[[nodiscard]] doc::SmartArtSpec normalize_smart_art(doc::SmartArtSpec spec);
[[nodiscard]] doc::Graphic build_smart_art_graphic(doc::SmartArtSpec spec, std::span<const doc::Rgb> theme, float w,
                                                   float h);
void refresh_smart_art_graphic(doc::InlineObject& object, std::span<const doc::Rgb> theme);

// Outline editing: the item and its sub-items move together. Errors are the texts to show.
[[nodiscard]] std::size_t smart_art_branch_end(const std::vector<doc::SmartArtItem>& items, std::size_t index);
[[nodiscard]] Result<std::vector<doc::SmartArtItem>> add_smart_art_item(std::vector<doc::SmartArtItem> items,
                                                                        std::optional<std::uint64_t> after,
                                                                        std::string text, bool below);
[[nodiscard]] Result<std::vector<doc::SmartArtItem>> promote_smart_art_branch(std::vector<doc::SmartArtItem> items,
                                                                              std::optional<std::uint64_t> index);
[[nodiscard]] Result<std::vector<doc::SmartArtItem>> demote_smart_art_branch(std::vector<doc::SmartArtItem> items,
                                                                             std::optional<std::uint64_t> index);

[[nodiscard]] std::span<const CommandSpec> smart_art_commands();

}
