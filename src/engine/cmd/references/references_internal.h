#pragma once

// What the files of the reference commands share: the paragraph and bookmark helpers, the
// table-of-contents rebuild the field update ends with, and the handlers the command list names.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "engine/command_error.h"
#include "engine/param_spec.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

// The UTF-8 length of an object's U+FFFC.
inline constexpr std::uint64_t kObjectBytes = 3;
inline constexpr doc::StoryRef kBody = doc::StoryRef::body();

[[nodiscard]] const doc::Paragraph* body_paragraph(const doc::Document& doc, std::size_t block);
[[nodiscard]] std::string_view style_id(const doc::Paragraph& paragraph);
[[nodiscard]] doc::Paragraph styled_paragraph(std::string_view text, std::string_view style);
[[nodiscard]] const doc::InlineObject::Field* as_field(const doc::InlineObject& object);
[[nodiscard]] std::string visible_flat_text(const doc::Paragraph& paragraph);
[[nodiscard]] std::uint64_t leading_form_feeds(const doc::Paragraph& paragraph);
// The largest number after `prefix` among the document's bookmark names, 0 when none.
[[nodiscard]] std::uint64_t largest_bookmark_number(const doc::Document& doc, std::string_view prefix);
[[nodiscard]] std::string numbered_name(std::string_view prefix, std::uint64_t number);
// Both marks of a new bookmark around [start, end) of one paragraph, end first.
[[nodiscard]] Result<void> insert_bookmark_pair(doc::Document& doc, const doc::Pos& start, std::uint64_t end,
                                               const std::string& name);
[[nodiscard]] Result<void> append_text(doc::Paragraph& paragraph, std::string_view text);
// A count from a parameter, fractions cut; none when it is missing, not a number, negative or not
// finite.
[[nodiscard]] std::optional<std::uint64_t> level_count_param(const json::Value& params, std::string_view key);
// The outline level set along the style's chain of bases.
[[nodiscard]] std::optional<std::uint8_t> style_outline_level(const doc::StyleSheet& sheet, std::string_view id);

// The table of contents.
// The instruction of the contents field the paragraph holds; none when it holds none.
[[nodiscard]] std::optional<std::string> toc_field_instruction(const doc::Paragraph& paragraph);
[[nodiscard]] Result<void> rebuild_toc(Session& session, std::optional<std::uint8_t> leader_code);
[[nodiscard]] Result<json::Value> references_toc(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_update_toc(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_remove_toc(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_add_text(Session& session, const json::Value& params);

// Notes.
[[nodiscard]] Result<json::Value> insert_footnote(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> insert_endnote(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> convert_notes(Session& session, const json::Value& params);
inline constexpr std::string_view kConvertNotesTargets[] = {"endnote", "footnote", "swap"};
// Also "endnotes" and "footnotes"; other texts are refused.
inline constexpr ParamSpec kConvertNotesParams[] = {
    {.name = "to", .type = ParamType::String, .required = true, .choices = kConvertNotesTargets}};
[[nodiscard]] Result<json::Value> next_footnote(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> list_notes(Session& session, const json::Value& params);

}
