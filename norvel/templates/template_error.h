#pragma once

// The one error type of the template catalogue: a kind callers decide by, and the text the
// gallery shows.

#include "base/try.h"
#include "json/error.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace calvera::templates {

enum class TemplateErrorKind : std::uint8_t {
    Io,       // the operating system refused: the system's own text
    Json,     // the JSON reader's error, with its position
    Invalid,  // one of the catalogue's own refusals, a fixed text
};

class TemplateError {
public:
    // Lets TRY lift a JSON reading error; the reader's position stays in the text.
    TemplateError(const json::Error& error) : m_kind(TemplateErrorKind::Json), m_text(error.message()) {}
    [[nodiscard]] static TemplateError invalid(std::string text)
    {
        return TemplateError(TemplateErrorKind::Invalid, std::move(text));
    }
    [[nodiscard]] static TemplateError io(std::error_code code)
    {
        TemplateError e(TemplateErrorKind::Io, code.message());
        e.m_code = code;
        return e;
    }
    [[nodiscard]] static TemplateError from_errno(int error) { return io(std::error_code(error, std::generic_category())); }

    [[nodiscard]] TemplateErrorKind kind() const { return m_kind; }
    // For Io: the system's error, so that callers can tell a missing file from a refusal.
    [[nodiscard]] std::error_code code() const { return m_code; }
    [[nodiscard]] const std::string& message() const { return m_text; }

    friend bool operator==(const TemplateError&, const TemplateError&) = default;

private:
    TemplateError(TemplateErrorKind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}

    TemplateErrorKind m_kind;
    std::string m_text;
    std::error_code m_code;
};

template <typename T>
using Result = tl::expected<T, TemplateError>;

[[nodiscard]] inline tl::unexpected<TemplateError> invalid(std::string text)
{
    return tl::make_unexpected(TemplateError::invalid(std::move(text)));
}

}
