#pragma once

// One command of the command table. Every text is static, so a spec owns nothing and copies
// freely; module lists are constexpr arrays of these.

#include "engine/availability.h"
#include "engine/command_error.h"
#include "engine/param_spec.h"
#include "json/value.h"

#include <cstdint>
#include <string_view>

namespace calvera::engine {

struct Session;

using AvailabilityFn = AvailabilityReason (*)(const Session&);
using HandlerFn = Result<json::Value> (*)(Session&, const json::Value&);

// When a macro being recorded takes the command as a step.
enum class MacroRule : std::uint8_t {
    IfChangesDocument,  // recorded when the command changes the document
    Always,             // moves of caret and selection ("caret.", "select."), which a macro replays too
    Never,              // undo, redo, repeat and the macro commands themselves, which would replay themselves
};

// What the command does to a tracked cut waiting for its paste.
enum class PendingMoveRule : std::uint8_t {
    ClearsIfChangesDocument,
    Keeps,   // the cut and the pastes that complete the move (cut, paste, paste special)
    Clears,  // undo, redo and undo-to, which change the document without being document-changing
};

// What a document-changing command does with a column block.
enum class ColumnBlockUse : std::uint8_t {
    // A change that is not about the block's text first collapses the block to a caret at the start
    // of its first row, so that it goes in there and leaves the block's text alone.
    CollapsesFirst,
    // The block's rows are deleted first and the command runs once at the caret left (typing, pasting).
    ReplacesRows,
    // It works on the block itself: cutting and deleting remove the rows, formatting covers the
    // stretch between the block's corners and keeps the block.
    OwnWork,
};

// What a key chord with Shift added runs when no command has that chord of its own.
enum class ShiftedChord : std::uint8_t {
    Nothing,
    Extends,  // the command, extending the selection: every caret move
    Same,     // the command as it is: Shift+Backspace deletes backwards as Backspace does
};

// How document protection treats the command.
enum class ProtectionClass : std::uint8_t {
    Content,  // judged by the protection mode alone
    // Never refused: the file commands, undo and redo, and restricting editing itself.
    Exempt,
    // Refused when formatting is limited to the styles: the character and paragraph formatting
    // commands (not the state, change-case and dialog ones, nor paragraph sorting) and the commands
    // that create, modify, update or delete styles.
    Formatting,
    // Applies the style its "style" parameter names (paragraph and character style); without one,
    // as Formatting.
    StyleFromParams,
    // Applies the style `CommandTraits::style` names (Normal, the heading commands).
    FixedStyle,
    // Allowed in a document open to comments only: new, edited, deleted comments and replies.
    Comment,
    // A content control's properties: refused outright when they would change its locks.
    ControlProperties,
};

// What the executor and the protection guard need to know of a command beyond its handler. The
// defaults fit an ordinary command; a module states only what differs.
struct CommandTraits {
    bool typing = false;              // its undo steps join the open "Typing" group (typing text, equations)
    bool repeatable = true;           // a document-changing command becomes what edit.repeat runs
    MacroRule macro = MacroRule::IfChangesDocument;
    PendingMoveRule pending_move = PendingMoveRule::ClearsIfChangesDocument;
    bool keeps_object_selection = false;  // the selected objects survive it (ungrouping, adding an object)
    bool ends_equation_edit = false;      // text entry, caret and selection moves and pastes leave the equation
    bool closes_typing = false;           // ends the typing group even when it changes nothing (caret moves)
    bool sets_caret = false;              // places the caret outright (setting, collapsing), dropping cell selections
    // In column mode it grows the column block: it runs as if asked to extend, and the block is
    // set again from its anchor to where the focus went (every caret move but setting the caret).
    bool grows_column_block = false;
    // On a column block it runs once for each row, each row its own selection, so that a rewrite
    // of the text (changing case, clearing formatting) stays inside the block.
    bool formats_column_rows = false;
    ColumnBlockUse column_block = ColumnBlockUse::CollapsesFirst;
    bool records_edit_location = true;    // a document change is remembered for "go back"
    // While tracking, the formatting it changes is recorded as tracked changes. Undo and redo,
    // accepting and rejecting changes and the file commands change formatting without that being
    // anyone's formatting change; comparing and combining documents record their own.
    bool records_formatting = true;
    ShiftedChord shifted_chord = ShiftedChord::Nothing;
    // Run from a key where typing stopped, it goes on with the same run of typing, so the caret the
    // typing left stays the place typing continues from (deleting a character either way).
    bool continues_typing_run = false;
    // A refusal, when the command runs from a key, is shown to the user rather than passing
    // silently as other keys' refusals do: the diacritics dialog, which needs its model installed.
    bool reports_refusal = false;
    ProtectionClass protection = ProtectionClass::Content;
    std::string_view style;  // the style a FixedStyle command applies
    // It moves, sizes, adds or restyles drawing objects: the connectors glued to them are routed
    // anew after it, so that they follow the shapes they join.
    bool carries_connectors = false;
};

// The traits of a drawing-object command: `traits` with carries_connectors set.
[[nodiscard]] constexpr CommandTraits carrying_connectors(CommandTraits traits)
{
    traits.carries_connectors = true;
    return traits;
}

struct CommandSpec {
    std::string_view id;        // area, dot, lower-camel-case word: "format.bold"
    std::string_view label;     // also the label of the undo step the command takes
    std::string_view group;     // "Home › Font": tab, group and at most two further levels
    std::string_view shortcut;  // empty when none; alternatives separated by " / "
    std::string_view params;    // the parameter sketch, for people reading the catalogue
    AvailabilityFn availability = nullptr;
    HandlerFn handler = nullptr;
    bool changes_document = false;
    CommandTraits traits = {};
    ParamList declared = {};  // the parameters as data: read by the handler, described to clients
};

// The traits every caret and selection move shares.
inline constexpr CommandTraits kCaretMoveTraits{.macro = MacroRule::Always,
                                                .ends_equation_edit = true,
                                                .closes_typing = true,
                                                .grows_column_block = true,
                                                .shifted_chord = ShiftedChord::Extends};

}
