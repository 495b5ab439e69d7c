#pragma once

// What the field commands' units share: fields.cpp holds the field commands, the insertion of
// fields and the command lists, fields_unlink.cpp replaces fields by their results, and
// fields_links.cpp inserts links and bookmarks. Only units of this folder include it.

#include "engine/cmd/fields/fields.h"

#include <cstddef>
#include <cstdint>

namespace calvera::engine::fields_detail {

inline constexpr std::uint64_t kObjectBytes = 3;
inline constexpr std::size_t kMaxFieldCode = 4096;

inline CommandError no_field() { return CommandError::failed("there is no field in the selection"); }

[[nodiscard]] Result<json::Value> fields_unlink(Session& session, const json::Value& params);

[[nodiscard]] Result<json::Value> insert_link(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> link_targets(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> insert_remove_link(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> insert_bookmark(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> insert_delete_bookmark(Session& session, const json::Value& params);

}
