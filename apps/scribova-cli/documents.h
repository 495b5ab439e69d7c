#pragma once

// The sub-commands that work on a document in an editing session of their own: the session
// routines they share, and `info`, `text`, `commands` and `run`.

#include "cli.h"

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/io/open_save.h"
#include "engine/session.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace calvera::cli {

// Opens the file with the process locale; the session takes that locale and records `path` as
// its file.
[[nodiscard]] std::variant<engine::Session, Failure> open_document_session(const std::string& path);
// A session over the document with the process locale and no file.
[[nodiscard]] engine::Session new_document_session(doc::Document document);
[[nodiscard]] std::string command_error_text(const engine::CommandError& error);

// "calvera-cli: {message}" and a line end on standard error, in one write so that the line never
// interleaves with another process's output. A closed standard error is ignored: the exit code
// still tells.
void write_error_line(std::string_view message);
// One "calvera-cli: warning: …" line for each thing the reader left out or repaired.
void write_warning_lines(std::span<const std::string> warnings);

// The first positional argument, or the raw bytes of the path when they are not valid UTF-8.
[[nodiscard]] std::variant<std::string, Failure> document_path(std::span<const std::string> args,
                                                               const std::optional<std::string>& raw_path);
// The value through the pretty writer and a line end, on standard output.
[[nodiscard]] CliOutcome write_json_line(const json::Value& value);

// The session's document as plain text with LF line ends.
[[nodiscard]] std::variant<std::string, Failure> document_plain_text(const engine::Session& session);
// The id in 32 characters, the label in 36, the shortcut in 24, then the location; never cut.
[[nodiscard]] std::string command_list_line(std::string_view id, std::string_view label, std::string_view shortcut,
                                            std::string_view location);

// The id before the first "=", and the parameter text after it when there is one.
struct CommandArgument {
    std::string id;
    std::optional<std::string> params;
};
[[nodiscard]] CommandArgument split_command_argument(std::string_view argument);

// Runs "file.setAuthor"; its error reads "--author: {}".
[[nodiscard]] std::optional<Failure> set_author_from_option(engine::Session& session, std::string_view name);

// `raw_path` holds the document path's bytes when they are not valid UTF-8.
[[nodiscard]] CliOutcome run_info(std::span<const std::string> args, const std::optional<std::string>& raw_path);
// The sub-commands that print one engine command's result for a document and take no options.
[[nodiscard]] CliOutcome run_document_report(std::string_view name, std::string_view command,
                                             std::span<const std::string> args,
                                             const std::optional<std::string>& raw_path);
[[nodiscard]] CliOutcome run_text(std::span<const std::string> args, const std::optional<std::string>& raw_path);
enum class ProofingMarks { Hidden, Shown };
// After the option checks: exports page `page` at `scale` pixels per point, with the spelling and
// grammar marks when they are shown.
[[nodiscard]] CliOutcome run_render(std::span<const std::string> args, const std::optional<std::string>& raw_path,
                                    std::uint64_t page, double scale, ProofingMarks proofing);
[[nodiscard]] CliOutcome run_commands(std::span<const std::string> args);
// How much of the feature catalogue the command table has, as JSON or with --markdown as Markdown.
[[nodiscard]] CliOutcome run_parity(std::span<const std::string> args);
[[nodiscard]] CliOutcome run_run(std::span<const std::string> args, const std::optional<std::string>& raw_path);

// The save step shared by `convert` and `run`: the engine's "file.save" command.
[[nodiscard]] engine::Result<json::Value> save_session_document(engine::Session& session, const json::Value& params);
// The page-picture step of `convert`, `run` and `render`: the engine's "file.exportPng" command.
[[nodiscard]] engine::Result<json::Value> export_session_png(engine::Session& session, const json::Value& params);

}
