#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <string>

namespace calvera::xml {

enum class ErrorKind : std::uint8_t {
    Malformed,      // "malformed XML: {}": not well-formed, not UTF-8, or no root element
    LimitExceeded,  // "limit exceeded: {}": a bound of the parser was crossed
};

// The error of the XML parser. Formats that read XML keep it as the cause of their own error.
class Error {
public:
    Error(ErrorKind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail)) {}

    static Error malformed(std::string detail) { return {ErrorKind::Malformed, std::move(detail)}; }
    static Error limit(std::string detail) { return {ErrorKind::LimitExceeded, std::move(detail)}; }

    ErrorKind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }
    std::string message() const;

    friend bool operator==(const Error&, const Error&) = default;

private:
    ErrorKind m_kind;
    std::string m_detail;
};

template <typename T>
using Result = tl::expected<T, Error>;

}
