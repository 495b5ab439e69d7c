#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <string>

namespace calvera::docbin {

// In declaration order; callers tell the password cases apart by kind, never by text.
enum class DocErrorKind : std::uint8_t {
    NotCompoundFile,   // "not a Word document (compound file): {}"
    NotWord97,         // "not a Word 97-2003 document: {}"
    PasswordRequired,  // "this document is protected with a password"
    WrongPassword,     // "the password is incorrect"
    Encryption,        // "encrypted document: {}"
    LimitExceeded,     // "limit exceeded: {}"
    Malformed,         // "malformed document: {}"
};

// The one error of the Word 97-2003 reader. Only message() reaches users.
class DocError {
public:
    DocError(DocErrorKind kind, std::string detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}

    static DocError not_compound_file(std::string detail) { return {DocErrorKind::NotCompoundFile, std::move(detail)}; }
    static DocError not_word97(std::string detail) { return {DocErrorKind::NotWord97, std::move(detail)}; }
    static DocError password_required() { return {DocErrorKind::PasswordRequired}; }
    static DocError wrong_password() { return {DocErrorKind::WrongPassword}; }
    static DocError encryption(std::string detail) { return {DocErrorKind::Encryption, std::move(detail)}; }
    static DocError limit(std::string detail) { return {DocErrorKind::LimitExceeded, std::move(detail)}; }
    static DocError malformed(std::string detail) { return {DocErrorKind::Malformed, std::move(detail)}; }

    DocErrorKind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }
    [[nodiscard]] std::string message() const;

    friend bool operator==(const DocError&, const DocError&) = default;

private:
    DocErrorKind m_kind;
    std::string m_detail;
};

template <typename T>
using Result = tl::expected<T, DocError>;

}
