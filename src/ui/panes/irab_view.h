#pragma once

// The i'rab view's analyses: paragraphs are analysed (and read by the grammar rules, where the
// pack is the revision they are pinned to) on a worker of their own and kept in one
// bounded cache that the interface asks without ever waiting. A paragraph is analysed once it has
// been asked for without a break for a moment, so typing does not set the worker off on every
// keystroke; two paragraphs with the same text share an analysis.

#include "engine/cmd/view/irab_analysis.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct GrammarRuleReading;

enum class IrabLoadState : std::uint8_t { NotReady, Ready, Refused, DictionaryMissing, DictionaryUnusable };

struct IrabLoaded {
    IrabLoadState state = IrabLoadState::NotReady;
    std::shared_ptr<const engine::IrabAnalysis> analysis;  // with Ready
    // The grammar rules' readings of the same text, with Ready; none when the pack is not the
    // revision the rules are pinned to, so the panel shows nothing of them.
    std::shared_ptr<const std::vector<GrammarRuleReading>> rule_readings;
};

inline constexpr std::size_t kIrabCacheEntries = 128;
inline constexpr std::size_t kIrabRequestTexts = 128;

// Where the worker opens the grammar pack; none: the installed one below the resource folder.
// Changing it makes every later lookup miss, as a refresh does.
void set_irab_grammar_pack(std::optional<std::string> path);

// The grammar pack the view reads words with now: the one set above, else the installed one; empty
// when the program's folder is unknown.
[[nodiscard]] std::string irab_grammar_pack();

// Makes sure each text (at most kIrabRequestTexts of them; texts without an Arabic letter or longer
// than the analysis takes are passed over) is analysed or on its way. True while some requested
// text still waits for its analysis, so the caller keeps frames coming.
bool irab_view_request(std::span<const std::string> texts);
// The analysis of a text as far as it has got; never waits (a busy cache answers NotReady).
[[nodiscard]] IrabLoaded irab_view_load(std::string_view text);
// Starts again: analyses still waiting are dropped and every later lookup misses.
void irab_view_refresh();
// Grows whenever an analysis is stored or the view is refreshed.
[[nodiscard]] std::uint64_t irab_view_changes();

}
