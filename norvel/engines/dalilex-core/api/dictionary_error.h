#pragma once

#include <string>
#include <tl/expected.hpp>

namespace calvera::dalilex {

// The dictionary engine's error. The database layer and the file readers fail; everything that
// works on loaded data skips what it cannot use instead.
class DictionaryError {
public:
    enum class Kind { Database, NotFound, BadInput, Io };

    DictionaryError(Kind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail)) {}
    static DictionaryError database(std::string sqlite_message) { return {Kind::Database, std::move(sqlite_message)}; }
    static DictionaryError not_found(std::string what) { return {Kind::NotFound, std::move(what)}; }
    static DictionaryError bad_input(std::string what) { return {Kind::BadInput, std::move(what)}; }
    static DictionaryError io(std::string system_message) { return {Kind::Io, std::move(system_message)}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::string& detail() const { return m_detail; }
    [[nodiscard]] std::string message() const;

private:
    Kind m_kind;
    std::string m_detail;
};

template <typename T>
using Result = tl::expected<T, DictionaryError>;

}
