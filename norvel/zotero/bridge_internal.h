#pragma once

// What the dispatch, the field insertion and the field text and conversion operations share.

#include "doc/document.h"
#include "doc/props/props.h"
#include "engine/session.h"
#include "json/value.h"
#include "zotero/bridge.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::zotero::detail {

// Every failure of a call is the text replied to the manager.
template <typename T>
using BridgeResult = tl::expected<T, std::string>;

[[nodiscard]] inline tl::unexpected<std::string> fail(std::string text) { return tl::make_unexpected(std::move(text)); }

// The manager's placeholder web address; a placeholder's link is this followed by its id.
inline constexpr std::string_view kPlaceholderPrefix = "https://www.zotero.org/?";

// Document order: story (body first, parts by id), then the path, then the offset.
[[nodiscard]] bool pos_less(const doc::Pos& a, const doc::Pos& b);
[[nodiscard]] inline bool pos_le(const doc::Pos& a, const doc::Pos& b) { return !pos_less(b, a); }

// True in the body, and in a part that exists and is a footnote or an endnote.
[[nodiscard]] bool can_hold_citation(const doc::Document& document, doc::StoryRef story);
[[nodiscard]] bool is_note_part(const doc::Document& document, doc::StoryRef story);

struct FoundField {
    std::size_t index = 0;
    CitationField field;
};
[[nodiscard]] BridgeResult<FoundField> field_by_id(BridgeState& state, const engine::Session& session,
                                                   std::uint64_t id);

void begin_bridge_undo(BridgeState& state, engine::Session& session);
void after_bridge_edit(engine::Session& session);
// A selection is deleted first; the selection becomes a caret at the position returned.
[[nodiscard]] BridgeResult<doc::Pos> take_insertion_point(engine::Session& session);
void ensure_bibliography_style(engine::Session& session);

// The properties of the run holding the character before the position (the first run at offset
// 0; the mark's when no run reaches it); empty when there is no paragraph there.
[[nodiscard]] doc::CharProps char_props_before(const doc::Document& document, const doc::Pos& pos);

// Runs a note command as part of the transaction's undo step; the command error's text on failure.
[[nodiscard]] BridgeResult<void> run_note_command(engine::Session& session, doc::NoteKind kind);

[[nodiscard]] doc::Fragment fragment_of(std::vector<doc::Paragraph> paragraphs);

// Field insertion.
struct InsertedField {
    std::uint64_t id = 0;
    CitationField field;
};
[[nodiscard]] BridgeResult<InsertedField> bridge_insert_field(BridgeState& state, engine::Session& session,
                                                              std::int64_t note_type,
                                                              const doc::Fragment* content);

// Field text and conversion.
[[nodiscard]] BridgeResult<void> bridge_field_set_text(BridgeState& state, engine::Session& session,
                                                       std::uint64_t id, std::string_view text, bool rich);
[[nodiscard]] BridgeResult<void> bridge_convert_field(BridgeState& state, engine::Session& session,
                                                      std::uint64_t id, std::int64_t note_type);
[[nodiscard]] CitationReply bridge_convert_placeholders(BridgeState& state, engine::Session& session,
                                                        const json::Array& placeholders, std::int64_t note_type);
[[nodiscard]] std::optional<doc::Pos> find_note_reference(const engine::Session& session, std::uint32_t note_id);
// When the story is a note left with nothing but white space and markers, removes it and its
// reference mark and gives the position where the mark stood.
std::optional<doc::Pos> remove_empty_note(engine::Session& session, doc::StoryRef story);

}
