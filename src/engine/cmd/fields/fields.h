#pragma once

// The field commands (codes or results, editing an instruction, locks, unlinking, moving from field
// to field), the insertion of fields, dates, document properties, links and bookmarks, and the one
// clock every date a field shows comes from.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/io/field_refresh.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

// One field of a story as the field commands see it: a simple field, or a complex one with its end.
struct FieldRef {
    doc::Pos start;  // at the Field or FieldStart object's character
    std::string instr;
    std::optional<doc::Pos> end;  // at the FieldEnd character; none for a simple field
    bool locked = false;
    bool code = false;

    friend bool operator==(const FieldRef&, const FieldRef&) = default;
};

// The byte offset of each object's U+FFFC, in object order.
[[nodiscard]] std::vector<std::uint64_t> object_char_offsets(const doc::Paragraph& paragraph);

// Simple and complex fields of the story in document order of their starts.
[[nodiscard]] std::vector<FieldRef> story_field_refs(const doc::Document& doc, doc::StoryRef story);
// The fields a field command acts on: those starting inside a selection, else the one at the caret.
[[nodiscard]] std::vector<FieldRef> fields_in_selection(const Session& session);
[[nodiscard]] json::Value field_to_json(const FieldRef& field);
// Makes the selected fields show their results again.
[[nodiscard]] Result<void> show_field_results(Session& session);

// The current moment in UTC rendered with the date picture.
[[nodiscard]] std::string format_current_date(std::string_view pattern);

// Not empty, no U+0020, at most 40 characters, not starting with an ASCII digit.
[[nodiscard]] bool is_valid_bookmark_name(std::string_view name);
// Removes every marker of the name from every story; true when a start was among them.
[[nodiscard]] Result<bool> remove_bookmark_markers(Session& session, std::string_view name);

// "view.fieldCodes" and the "fields." commands, in table order.
[[nodiscard]] std::span<const CommandSpec> field_command_specs();
// The link, bookmark, date and field commands of the Insert tab, in table order.
[[nodiscard]] std::span<const CommandSpec> link_commands();
[[nodiscard]] std::span<const CommandSpec> date_time_commands();
[[nodiscard]] std::span<const CommandSpec> insert_field_commands();
// "insert.docProperty" of the tools list.
[[nodiscard]] std::span<const CommandSpec> doc_property_commands();

}
