#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

struct sqlite3;

// Whether a morphology pack may be used by the grammar checker: marked shippable, the expected
// format, schema, skeleton function, language and release profile, and no row in its data tables
// that has not been approved.
namespace calvera::orq::grammar {

inline constexpr std::string_view kDevelopmentPackText =
    "engine-orq: the only pack is a DEV pack (not shippable); set CALVERA_LEX_DEV=1 to use it";

// Opens the file read-only for the check alone and closes it again; the error is the text shown.
[[nodiscard]] tl::expected<void, std::string> check_grammar_pack_shippable(const std::string& path);
// The value under the key in `pack_meta`, empty when the key is missing; a database error (no
// table, a value that is not text) is "pack metadata {key}: {error}".
[[nodiscard]] tl::expected<std::string, std::string> pack_meta_value(sqlite3* db, std::string_view key);
// Whether the file opens read-only as a pack with metadata; the text of the failure, or none.
[[nodiscard]] std::optional<std::string> pack_metadata_error(const std::string& path);

}
