#pragma once

// The attached template of a document and the styles that come from templates: showing,
// attaching and detaching the template, the "Automatically Update Document Styles" flag, updating
// the styles from the template; and the reading of another document named by a path or given as
// bytes, which the style organizer shares.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "engine/session.h"
#include "json/value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

inline constexpr std::size_t kMaxTemplatePathBytes = 32768;
// The most styles one merge selects, and the most names a copy request reads.
inline constexpr std::size_t kMaxMergedStyles = 10000;

// A local file path for a plain path (absolute, or relative to the folder of `base`, the edited
// document's file) or a "file:" URL; none for another scheme, another host or a network path.
[[nodiscard]] std::optional<std::string> resolve_local_path(std::string_view text,
                                                            std::optional<std::string_view> base);

// The document at `path`, or the one in the base64 `data` named by `path` (its extension picks the
// reader; the file is not read then). BadParams or Failed with texts for the user; nothing is
// written.
[[nodiscard]] Result<doc::Document> load_template_document(std::string_view path,
                                                           std::optional<std::string_view> data,
                                                           std::optional<std::string_view> base);

// Copies the requested styles of `source` into `destination` with the styles they need, matched by
// name, ids kept unique, references and list definitions rewired. {"added", "replaced", "skipped"}
// with the source styles' names.
[[nodiscard]] json::Value merge_styles(doc::Document& destination, const doc::Document& source,
                                       std::span<const std::string> requested);
// The document defaults of the template, then every style of it.
[[nodiscard]] json::Value update_styles_from_template(doc::Document& document, const doc::Document& source);
// {"template": path or null, "linkStyles": bool}
[[nodiscard]] json::Value template_status(const Session& session);

// "tools.templates", "tools.attachTemplate", "tools.detachTemplate", "tools.linkStyles" and
// "tools.updateStyles".
[[nodiscard]] std::span<const CommandSpec> template_commands();

}
