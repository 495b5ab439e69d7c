#pragma once

// Complex and simple fields, and the two sinks through which all paragraph content passes: content
// inside an open field's instruction is dropped, content of a field's result is collected until the
// field ends (then held in one Field object, or kept live between FieldStart and FieldEnd).

#include "doc/inline_object.h"
#include "docx/read/read_context.h"

#include <string>
#include <string_view>

namespace calvera::docx {

void push_text(StoryState& story, ContentBuilder& builder, std::string_view text, const doc::CharProps& props);
// push_text of text from the file, sanitised (sanitize_flat_text) on the way.
void push_sanitized_text(StoryState& story, ContentBuilder& builder, std::string_view raw,
                         const doc::CharProps& props);
void push_inline_object(StoryState& story, ContentBuilder& builder, doc::InlineObject object,
                        const doc::CharProps& props);

void open_field(StoryState& story, const doc::CharProps& props, std::string instruction, bool locked, bool dirty,
                std::string form);
void separate_field(StoryState& story, ContentBuilder& builder);
void close_field(StoryState& story, ContentBuilder& builder);
// Appends instruction text to the innermost field while it is in its instruction.
void add_instruction(StoryState& story, std::string_view text, std::optional<float> size);

// The visible text an object stands for in a collapsed field result.
[[nodiscard]] std::string object_plain_text(const doc::InlineObject& object);
// A table of contents, a bibliography or an ADDIN field keeps its result as live document content.
[[nodiscard]] bool keep_field_live(std::string_view instruction);
// Whether any open field has not read its separator yet (its content is instruction).
[[nodiscard]] bool in_field_instruction(const StoryState& story);

}
