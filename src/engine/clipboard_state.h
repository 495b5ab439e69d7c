#pragma once

// What the session keeps for the clipboard and the format painter: the last copy in the model's own
// form with its plain text and HTML, the ring of recent copies the Clipboard pane lists, and the
// formatting the painter carries. None of it is saved or part of undo steps.

#include "doc/edit/fragment_blocks.h"
#include "doc/props/props.h"

#include <cstdint>
#include <vector>
#include <optional>
#include <string>

namespace calvera::engine {

inline constexpr std::size_t kClipboardRingItems = 24;
inline constexpr std::uint64_t kClipboardItemLimit = 4ULL << 20;   // bytes of estimate per item
inline constexpr std::uint64_t kClipboardRingLimit = 24ULL << 20;  // bytes of estimate in all

struct ClipboardItem {
    doc::Fragment fragment;
    std::string text;
    std::uint64_t estimate = 0;
};

struct ClipboardState {
    std::string text;
    std::string html;
    std::optional<doc::Fragment> fragment;
    std::vector<ClipboardItem> ring;  // newest first
};

struct FormatPainter {
    // Both present while the painter is on: the direct properties where the formatting was taken.
    std::optional<doc::CharProps> chars;
    std::optional<doc::ParaProps> paragraph;
    bool sticky = false;
};

}
