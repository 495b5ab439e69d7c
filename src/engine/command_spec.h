#pragma once

// One command of the command table. Every text is static, so a spec owns nothing and copies
// freely; module lists are constexpr arrays of these.

#include "engine/availability.h"
#include "engine/command_error.h"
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
    Always,             // moves of caret and selection, which a macro replays too
    Never,              // history and macro commands, which would replay themselves
};

// What the command does to a tracked cut waiting for its paste.
enum class PendingMoveRule : std::uint8_t {
    ClearsIfChangesDocument,
    Keeps,   // the cut and the pastes that complete the move
    Clears,  // the history commands, which change the document without being document-changing
};

// How document protection treats the command.
enum class ProtectionClass : std::uint8_t {
    Content,            // judged by the protection mode alone
    Exempt,             // never refused: file commands, history, lifting the protection itself
    Formatting,         // direct formatting, refused when formatting is limited to the styles
    StyleFromParams,    // applies the style its "style" parameter names; without one, as Formatting
    FixedStyle,         // applies the style `CommandTraits::style` names
    Comment,            // allowed in a document open to comments only
    ControlProperties,  // refused outright when it would change a content control's locks
};

// What the executor and the protection guard need to know of a command beyond its handler. The
// defaults fit an ordinary command; a module states only what differs.
struct CommandTraits {
    bool typing = false;              // its undo steps join the open "Typing" group
    bool repeatable = true;           // a document-changing command becomes what edit.repeat runs
    MacroRule macro = MacroRule::IfChangesDocument;
    PendingMoveRule pending_move = PendingMoveRule::ClearsIfChangesDocument;
    bool keeps_object_selection = false;  // the selected objects survive a change or a move
    bool ends_equation_edit = false;      // text entry and caret moves leave the equation being edited
    bool closes_typing = false;           // ends the typing group even when it changes nothing
    bool sets_caret = false;              // places the caret outright, so any cell selection goes
    bool records_edit_location = true;    // a document change is remembered for "go back"
    ProtectionClass protection = ProtectionClass::Content;
    std::string_view style;  // the style a FixedStyle command applies
};

struct CommandSpec {
    std::string_view id;        // area, dot, lower-camel-case word: "format.bold"
    std::string_view label;     // also the label of the undo step the command takes
    std::string_view group;     // "Home › Font": tab, group and at most two further levels
    std::string_view shortcut;  // empty when none; alternatives separated by " / "
    std::string_view params;    // the parameter sketch, documentation only
    AvailabilityFn availability = nullptr;
    HandlerFn handler = nullptr;
    bool changes_document = false;
    CommandTraits traits = {};
};

// The traits every caret and selection move shares.
inline constexpr CommandTraits kCaretMoveTraits{
    .macro = MacroRule::Always, .ends_equation_edit = true, .closes_typing = true};

}
