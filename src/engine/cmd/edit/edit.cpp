/*
 * Serves the undo and redo commands, including undoing several steps at once and listing the
 * history. The stacks and the document live in the session; the handlers check the step on top of
 * a stack against the current document's protection, then let the shared undo and redo routines do
 * the work. That check has to come before each step, since a step may carry other protection than
 * the document it replaces. The table at the end ties the handlers to their ids, shortcuts and
 * traits.
 */
#include "engine/cmd/edit/edit.h"

#include "base/try.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::size_t kHistoryLabels = 100;

// Undo and redo never lift or change protection: a step whose document is protected differently
// from the current, protected one is not restored.
bool guard_passes(const Session& session, const UndoStack& stack)
{
    // An empty stack passes, so having nothing to undo is never reported as a protection refusal.
    if (stack.empty() || !session.document.settings->protection)
        return true;
    // Just the top step is compared, as it is the next one to be restored; deeper steps need a new
    // call once they reach the top.
    return same_protection(*stack.back()->document.frame, session.document);
}

CommandError protection_refusal(std::string_view id)
{
    std::string text(id);
    text += ": use Stop Protection to lift the document's protection";
    return CommandError::not_available(std::move(text));
}

[[nodiscard]] Result<json::Value> edit_undo(Session& session, const json::Value&)
{
    if (!guard_passes(session, session.undo_stack))
        return tl::make_unexpected(protection_refusal("edit.undo"));
    undo(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> edit_redo(Session& session, const json::Value&)
{
    if (!guard_passes(session, session.redo_stack))
        return tl::make_unexpected(protection_refusal("edit.redo"));
    redo(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<std::uint64_t> read_count(const json::Value& params)
{
    // A missing or non-numeric count gets the same refusal as a negative one; zero has its own
    // message below.
    const auto* value = params.get("count");
    const auto required = [] {
        return tl::make_unexpected(CommandError::bad_params("`count` (whole number, 1 or more) is required"));
    };
    if (!value || !value->is_number())
        return required();
    std::uint64_t count = 0;
    if (value->is_u64()) {
        count = value->u64();
    } else if (value->is_i64()) {
        return required();
    } else {
        const double number = value->f64();
        if (!std::isfinite(number) || number < 0)
            return required();
        // Casting a double of 2^64 or more to a 64-bit integer is undefined, so such values become
        // the maximum instead. A fraction is cut off: 0.5 turns into 0 and is refused below.
        count = number >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                  : static_cast<std::uint64_t>(number);
    }
    if (count == 0)
        return tl::make_unexpected(CommandError::bad_params("`count` must be 1 or more"));
    return count;
}

[[nodiscard]] Result<json::Value> edit_undo_to(Session& session, const json::Value& params)
{
    const std::uint64_t count = TRY(read_count(params));
    // Checked before the loop so that a refusal on the very first step is an error and not a
    // result with zero steps undone.
    if (!guard_passes(session, session.undo_stack))
        return tl::make_unexpected(protection_refusal("edit.undoTo"));
    // With 3 steps on the stack, a count of 10 gives 3 rounds; an empty stack gives none and still
    // succeeds.
    const auto rounds = static_cast<std::size_t>(std::min<std::uint64_t>(count, session.undo_stack.size()));
    std::size_t undone = 0;
    // The guard runs again each round because every undo changes both the document and the top
    // step. A stop here is no error: "undone" tells the caller how far it got.
    while (undone < rounds && guard_passes(session, session.undo_stack) && undo(session))
        ++undone;
    auto result = selection_to_json(session);
    result.set("undone", json::Value(undone));
    result.set("depth", json::Value(session.undo_stack.size()));
    return result;
}

[[nodiscard]] Result<json::Value> edit_undo_history(Session& session, const json::Value&)
{
    json::Array labels;
    const auto& stack = session.undo_stack;
    // Runs from the back of the stack, so the newest label comes first. With 250 steps the list
    // holds 100 labels while "depth" still says 250.
    for (std::size_t i = stack.size(); i-- > 0 && labels.size() < kHistoryLabels;)
        labels.emplace_back(stack[i]->label);
    json::Value result = json::Value::object();
    result.set("undo", json::Value(std::move(labels)));
    result.set("depth", json::Value(stack.size()));
    result.set("redo", session.redo_stack.empty() ? json::Value() : json::Value(session.redo_stack.back()->label));
    return result;
}

AvailabilityReason undo_to_availability(const Session& session)
{
    // An empty optional means the command is available; a text is the reason it is not.
    if (session.undo_stack.empty())
        return "there is nothing to undo";
    return std::nullopt;
}

constexpr std::string_view kUndoToParams =
    R"({"count": n (1 = the newest step, like edit.undo; n undoes the newest n steps at once; at most the undo depth)})";

// Undo and redo change the document outside the executor's own bookkeeping, so none of it applies to
// them, and protection leaves them to refuse what they must themselves.
constexpr CommandTraits kHistoryStep{.repeatable = false,
                                     .macro = MacroRule::Never,
                                     .pending_move = PendingMoveRule::Clears,
                                     .records_edit_location = false,
                                     .records_formatting = false,
                                     .protection = ProtectionClass::Exempt};

constexpr ParamSpec kUndoToDecl[] = {
    {.name = "count", .type = ParamType::Count, .required = true, .hint = "whole number, 1 or more",
     .description = "steps to undo at once, newest first; at most the undo depth"}};

// edit.undoTo sets just two traits itself and takes the defaults of CommandTraits for the rest,
// unlike undo and redo, which share kHistoryStep.
constexpr std::array kEditCommands = {
    CommandSpec{"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z", "{}", always_available, edit_undo, false,
                kHistoryStep, kNoParams},
    CommandSpec{"edit.undoTo", "Undo Actions", "Quick Access Toolbar", "", kUndoToParams, undo_to_availability,
                edit_undo_to, false,
                CommandTraits{.pending_move = PendingMoveRule::Clears, .records_formatting = false},
                declare_params(kUndoToDecl)},
    CommandSpec{"edit.undoHistory", "Undo History", "Quick Access Toolbar", "", "{}", always_available,
                edit_undo_history, false, {}, kNoParams},
    CommandSpec{"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z", "{}", always_available, edit_redo,
                false, kHistoryStep, kNoParams},
};

}

// The table has static storage, so the span stays valid for the whole run.
std::span<const CommandSpec> edit_commands() { return kEditCommands; }

}
