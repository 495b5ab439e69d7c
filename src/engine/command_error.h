#pragma once

#include "base/files.h"
#include "doc/model_error.h"
#include "docx/docx_error.h"
#include "formats/format_error.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace calvera::engine {

// Who produces each kind: the executor gives UnknownCommand and NotAvailable before a handler
// runs; handlers give BadParams while reading their parameters and Failed for everything else.
enum class CommandErrorKind : std::uint8_t {
    UnknownCommand,  // carries the id that was asked for
    BadParams,       // carries what is wrong with the parameters
    NotAvailable,    // carries the availability function's reason
    Failed,          // carries the failure's message
};

// The kind of the lower module's error a failure came from, kept as that module's own kind so that
// callers (the command-line program's exit codes, the desktop's password prompt) decide by it and
// never by the message. None for failures of the engine's own and of the document model.
using ErrorCause = std::variant<std::monostate, docx::DocxErrorKind, base::FileErrorKind, formats::FormatErrorKind>;

// A command's error: one kind, the one text it carries and the cause behind it. It is also the
// error of every fallible engine function, so TRY crosses from a helper straight into a handler.
class CommandError {
public:
    CommandError(CommandErrorKind kind, std::string text, ErrorCause cause = {})
        : m_kind(kind), m_text(std::move(text)), m_cause(cause)
    {
    }
    // A lower module's error becomes Failed with its display text, never reworded, and its kind as
    // the cause; this is what lets TRY carry such errors out of handlers.
    CommandError(const doc::ModelError& error) : CommandError(CommandErrorKind::Failed, error.message()) {}
    CommandError(const docx::DocxError& error)
        : CommandError(CommandErrorKind::Failed, error.message(), error.kind())
    {
    }
    CommandError(const base::FileError& error)
        : CommandError(CommandErrorKind::Failed, error.message(), error.kind())
    {
    }
    CommandError(const formats::FormatError& error)
        : CommandError(CommandErrorKind::Failed, error.message, error.kind)
    {
    }

    static CommandError unknown_command(std::string id) { return {CommandErrorKind::UnknownCommand, std::move(id)}; }
    static CommandError bad_params(std::string text) { return {CommandErrorKind::BadParams, std::move(text)}; }
    static CommandError not_available(std::string reason) { return {CommandErrorKind::NotAvailable, std::move(reason)}; }
    static CommandError failed(std::string text, ErrorCause cause = {})
    {
        return {CommandErrorKind::Failed, std::move(text), cause};
    }

    CommandErrorKind kind() const { return m_kind; }
    // The carried text, without the kind's template.
    const std::string& text() const { return m_text; }
    const ErrorCause& cause() const { return m_cause; }
    // The display text: what the interface shows and the automation channels return in `error`.
    std::string message() const;

    friend bool operator==(const CommandError&, const CommandError&) = default;

private:
    CommandErrorKind m_kind;
    std::string m_text;
    ErrorCause m_cause;
};

// Appends the display text to `sink`: "unknown command `{}`", "bad parameters: {}",
// "not available: {}", or the carried text alone for Failed; no full stop, newline or quoting.
void command_error_display(const CommandError& error, std::string& sink);

// Failed with the model error's display text ("no paragraph at 2/0", "offset 5 is not a character
// boundary in the paragraph").
[[nodiscard]] CommandError command_error_from_doc(doc::ModelError error);

// The cause when it is a `Kind`, else none.
template <typename Kind>
[[nodiscard]] std::optional<Kind> cause_of(const CommandError& error)
{
    if (const auto* kind = std::get_if<Kind>(&error.cause()))
        return *kind;
    return std::nullopt;
}

template <typename T>
using Result = tl::expected<T, CommandError>;

}
