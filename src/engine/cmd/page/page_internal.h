#pragma once

// What the files of the page layout commands share: the bounds the parameters are checked
// against, the walks over the sections a command touches, and the handlers the command list names.

#include "doc/document.h"
#include "doc/props/bounds.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

// The text needs at least half an inch of the page in each direction.
inline constexpr float kMinTextRoom = 36;
inline constexpr float kMinPageSide = 7.2F;
inline constexpr float kMaxPageSide = doc::kMaxLength;
inline constexpr std::uint32_t kMaxCountBy = 100;
inline constexpr std::uint32_t kMaxLineNumberStart = 32767;
inline constexpr std::uint32_t kMaxNoteStart = 32767;
inline constexpr std::uint32_t kMaxPageNumberStart = 100000;
inline constexpr std::uint32_t kMaxHyphenLimit = 32767;
inline constexpr std::uint64_t kMaxGridCount = 1000;
using doc::kMaxCharSpace;

inline constexpr std::size_t kMaxColumnCount = 12;
inline constexpr float kMaxColumnGap = 300;
inline constexpr float kMinColumnWidth = 18;  // a quarter inch

[[nodiscard]] CommandError bad(std::string text);
[[nodiscard]] std::size_t section_position(const std::vector<doc::SectionEntry>& sections, std::size_t block);
[[nodiscard]] doc::SectionProps& section_mut(Session& session, const std::vector<doc::SectionEntry>& sections,
                                             std::size_t position);
// Calls `change` on every section the selection touches.
void for_each_touched(Session& session, const std::function<void(doc::SectionProps&)>& change);
// The caret's section as the commands answer with it.
[[nodiscard]] json::Value caret_section_json(const Session& session);
// Runs another command's handler in this command's undo step, as a delegated part of it.
[[nodiscard]] Result<json::Value> run_handler(Session& session, std::string_view id, const json::Value& params);

[[nodiscard]] Result<json::Value> layout_columns(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> layout_break(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> layout_page_setup(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> layout_line_numbers(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> layout_hyphenation(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> layout_document_grid(Session& session, const json::Value& params);

}
