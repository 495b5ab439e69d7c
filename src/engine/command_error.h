#pragma once

#include "doc/model_error.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::engine {

// Who produces each kind: the executor gives UnknownCommand and NotAvailable before a handler
// runs; handlers give BadParams while reading their parameters and Failed for everything else.
enum class CommandErrorKind : std::uint8_t {
    UnknownCommand,  // carries the id that was asked for
    BadParams,       // carries what is wrong with the parameters
    NotAvailable,    // carries the availability function's reason
    Failed,          // carries the failure's message
};

// A command's error: one kind and the one text it carries, nothing else. It is also the error of
// every fallible engine function, so TRY crosses from a helper straight into a handler.
class CommandError {
public:
    CommandError(CommandErrorKind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    // A document-model error becomes Failed with its display text, never reworded; this is what
    // lets TRY carry model errors out of handlers.
    CommandError(const doc::ModelError& error) : CommandError(CommandErrorKind::Failed, error.message()) {}

    static CommandError unknown_command(std::string id) { return {CommandErrorKind::UnknownCommand, std::move(id)}; }
    static CommandError bad_params(std::string text) { return {CommandErrorKind::BadParams, std::move(text)}; }
    static CommandError not_available(std::string reason) { return {CommandErrorKind::NotAvailable, std::move(reason)}; }
    static CommandError failed(std::string text) { return {CommandErrorKind::Failed, std::move(text)}; }

    CommandErrorKind kind() const { return m_kind; }
    // The carried text, without the kind's template.
    const std::string& text() const { return m_text; }
    // The display text: what the interface shows and the automation channels return in `error`.
    std::string message() const;

    friend bool operator==(const CommandError&, const CommandError&) = default;

private:
    CommandErrorKind m_kind;
    std::string m_text;
};

// Appends the display text to `sink`: "unknown command `{}`", "bad parameters: {}",
// "not available: {}", or the carried text alone for Failed; no full stop, newline or quoting.
void command_error_display(const CommandError& error, std::string& sink);

// Failed with the model error's display text ("no paragraph at 2/0", "offset 5 is not a character
// boundary in the paragraph").
[[nodiscard]] CommandError command_error_from_doc(doc::ModelError error);

template <typename T>
using Result = tl::expected<T, CommandError>;

}
