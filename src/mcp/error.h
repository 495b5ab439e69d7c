#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <utility>

namespace calvera::mcp {

enum class ErrorKind : std::uint8_t {
    Call,    // a backend could not serve a method; the text is what the agent sees
    Input,   // standard input could not be read, or a line was not UTF-8
    Output,  // a response line could not be written
};

class Error {
public:
    Error(ErrorKind kind, std::string text, int os_error = 0)
        : m_kind(kind), m_text(std::move(text)), m_os_error(os_error)
    {
    }
    static Error call(std::string text) { return {ErrorKind::Call, std::move(text)}; }

    ErrorKind kind() const { return m_kind; }
    const std::string& message() const { return m_text; }
    // The system's error number behind an Input or Output error; 0 when there is none.
    int os_error() const { return m_os_error; }
    // The reader of standard output went away: the program ends quietly and successfully.
    bool is_broken_pipe() const;

    friend bool operator==(const Error&, const Error&) = default;

private:
    ErrorKind m_kind;
    std::string m_text;
    int m_os_error;
};

template <typename T>
using Result = tl::expected<T, Error>;

}
