#pragma once

// Tracked-change records and named ranges: revisions interned once per distinct author, date,
// kind and move name; bookmark, permission and comment ranges turned into marker objects; move
// ranges followed so that moved text can name its move.

#include "doc/inline_object.h"
#include "doc/review.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace calvera::docx {

[[nodiscard]] std::uint32_t intern_docx_revision(ReaderContext& ctx, doc::RevisionKind kind, const XmlNode& element,
                                                 const std::optional<std::string>& move_name = std::nullopt);
void track_move_range(ReaderContext& ctx, const XmlNode& element);
[[nodiscard]] std::uint32_t read_move_revision(ReaderContext& ctx, MoveKind kind, const XmlNode& element,
                                               bool fallback);
[[nodiscard]] std::optional<doc::InlineObject> read_range_marker(ReaderContext& ctx, const XmlNode& element);

// The formatting change a properties element records under `change_name`: the properties it held
// before (read by `read_old` from the change's `props_name` child, empty when that is missing) under
// the change's own revision; none when the element records no change.
template <typename Props, typename ReadOld>
[[nodiscard]] std::optional<doc::PropChange<Props>> read_format_change(ReaderContext& ctx, const XmlNode& props,
                                                                       std::string_view change_name,
                                                                       std::string_view props_name, ReadOld&& read_old)
{
    const XmlNode* change = props.child(change_name);
    if (!change)
        return std::nullopt;
    Props old;
    if (const XmlNode* old_props = change->child(props_name))
        old = read_old(*old_props);
    return doc::PropChange<Props>{intern_docx_revision(ctx, doc::RevisionKind::Format, *change), std::move(old)};
}

// A move name stays on its revisions only when both ranges of the move were opened and closed and
// both a deletion and an insertion carry it.
void check_move_names(ReaderContext& ctx);

}
