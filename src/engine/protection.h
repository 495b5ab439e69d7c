#pragma once

// The guard that document protection puts around every document-changing command. Before the
// handler, `check_protection` refuses what the protection forbids outright, or lets the command run
// on condition. After it, `edits_within_editable_regions` tells whether everything outside the
// regions the user may edit is unchanged. The guard never predicts what a command will touch: it
// reduces the document before and after to its locked content and compares the two.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

// An editable region, from a permStart marker to its permEnd.
struct PermissionRange {
    std::string group;
    std::string editor;
    doc::Pos start;  // just after the start marker
    doc::Pos end;    // at the end marker; equal to `start` when the range never closes in its story
    std::uint32_t id = 0;

    friend bool operator==(const PermissionRange&, const PermissionRange&) = default;
};

// The ranges of the body, then of the parts by ascending id, in the order of their start markers.
[[nodiscard]] std::vector<PermissionRange> permission_ranges(const doc::Document& document);
// Open to everyone, or to the author by name (the author trimmed, ASCII case ignored; the editor
// is taken as written).
[[nodiscard]] bool user_may_edit(const PermissionRange& range, std::string_view author);
[[nodiscard]] bool user_has_editable_range(const Session& session);

// What the command may do when protection lets it run.
enum class AfterCheck : std::uint8_t { None, EditableRegions };

// A refusal is NotAvailable with one of the protection texts, each beginning with the command id.
// The command's protection class decides which rules apply to it.
[[nodiscard]] Result<AfterCheck> check_protection(const Session& session, const CommandSpec& spec,
                                                  const json::Value& params);
// `author` is the user's name; a document protected for form filling judges by its controls instead.
[[nodiscard]] bool edits_within_editable_regions(const doc::Document& before, const doc::Document& after,
                                                 std::string_view author);

}
