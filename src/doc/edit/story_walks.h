#pragma once

// Operations over every story at once: the pairing of complex-field markers into field spans and
// the removal of unpaired ones, the conversion of footnotes into endnotes and back, the renaming
// of a style wherever it is used, and a walk that changes chosen inline objects everywhere.

#include "doc/block.h"
#include "doc/document.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {

// One complex field: a FieldStart, the text after it and the FieldEnd that closes it.
struct FieldSpan {
    std::string instr;
    bool locked = false;
    Pos start;  // at the FieldStart's U+FFFC
    Pos end;    // at the FieldEnd's U+FFFC
    // Fields of the same block list still open around this one when it closed; 0 outermost.
    std::uint32_t depth = 0;

    friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

struct FieldMarkerPlace {
    BlockPath path;
    std::uint64_t offset = 0;

    friend bool operator==(const FieldMarkerPlace&, const FieldMarkerPlace&) = default;
};

struct FieldCollection {
    std::vector<FieldSpan> spans;  // by start
    std::vector<FieldMarkerPlace> unmatched;
};

// Each block list pairs its own markers: a field never spans two cells.
[[nodiscard]] FieldCollection collect_fields(StoryRef story, const BlockList& blocks);
// Empty for a part that does not exist.
[[nodiscard]] std::vector<FieldSpan> story_fields(const Document& doc, StoryRef story);
[[nodiscard]] bool has_unmatched_field_markers(const Document& doc);
// Returns the number of markers removed.
std::size_t remove_unmatched_field_markers(Document& doc);

// Switches the chosen notes' kinds, their references and the note styles; returns the number of
// notes converted (0, with nothing changed, when none was chosen).
std::size_t convert_notes(Document& doc, bool to_endnotes, bool to_footnotes);

// Replaces every use of the style as a paragraph, mark or run style in every story, or removes
// it when `new_name` is none; returns the number of uses replaced. Blocks without a use stay shared.
std::size_t rename_style_references(Document& doc, std::string_view name, std::optional<std::string_view> new_name);

using ObjectAccepts = std::function<bool(const InlineObject&)>;
using ObjectEditor = std::function<void(InlineObject&)>;
// Calls `edit` on every object that `accepts` takes, in every story; only the blocks that hold one
// are unshared, and only their paragraphs that hold one take a new stamp.
void edit_objects_everywhere(Document& doc, const ObjectAccepts& accepts, const ObjectEditor& edit);

// The same with a selector that hands the editor a value: it returns none to decline an object.
template <typename Selector, typename Editor>
void edit_objects_everywhere_with(Document& doc, const Selector& select, const Editor& edit)
{
    edit_objects_everywhere(
        doc, [&](const InlineObject& object) { return select(object).has_value(); },
        [&](InlineObject& object) {
            if (auto value = select(std::as_const(object)))
                edit(object, *std::move(value));
        });
}

// Appends the id of the note that the paragraph's object at `index` refers to, when it is a NoteRef.
void note_ref_ids(std::vector<std::uint32_t>& ids, const Paragraph& paragraph, std::size_t index);

}
