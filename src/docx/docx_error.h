#pragma once

#include "xml/xml_error.h"

#include <tl/expected.hpp>

#include <optional>

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::docx {

// In declaration order; the order is part of the error's contract with the callers that log it.
enum class DocxErrorKind : std::uint8_t {
    Zip,               // "not a valid zip package: {}"
    MissingPart,       // "missing part: {}"
    Xml,               // "malformed XML: {}"
    LimitExceeded,     // "limit exceeded: {}"
    NotWord,           // "not a Word document: {}"
    NotWordXml,        // "not a Word XML document"
    PasswordRequired,  // "this document is protected with a password"
    WrongPassword,     // "the password is incorrect"
    Encrypted,         // "encrypted document: {}"
};

// The one error of every path that reads or writes a word-processing package or a single-file XML
// document. Users only ever see message(); the detail is stored as given and shown verbatim.
class DocxError {
public:
    DocxError(DocxErrorKind kind, std::string detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}
    // A part that is not well-formed XML, or crosses a bound of the parser; the parser's error is
    // kept as the cause.
    DocxError(xml::Error cause)
        : m_kind(cause.kind() == xml::ErrorKind::LimitExceeded ? DocxErrorKind::LimitExceeded : DocxErrorKind::Xml),
          m_detail(cause.detail()), m_xml_cause(std::move(cause))
    {
    }

    static DocxError zip(std::string detail) { return {DocxErrorKind::Zip, std::move(detail)}; }
    static DocxError missing_part(std::string name) { return {DocxErrorKind::MissingPart, std::move(name)}; }
    static DocxError xml(std::string detail) { return {DocxErrorKind::Xml, std::move(detail)}; }
    static DocxError limit(std::string detail) { return {DocxErrorKind::LimitExceeded, std::move(detail)}; }
    static DocxError not_word(std::string detail) { return {DocxErrorKind::NotWord, std::move(detail)}; }
    static DocxError not_word_xml() { return {DocxErrorKind::NotWordXml}; }
    static DocxError password_required() { return {DocxErrorKind::PasswordRequired}; }
    static DocxError wrong_password() { return {DocxErrorKind::WrongPassword}; }
    static DocxError encrypted(std::string detail) { return {DocxErrorKind::Encrypted, std::move(detail)}; }

    // The same error with the part's name before its detail ("word/numbering.xml: …"), so a
    // message about a fault inside a package says where the fault is.
    [[nodiscard]] DocxError in_part(std::string_view part) const
    {
        DocxError named = *this;
        named.m_detail = std::string(part) + ": " + m_detail;
        return named;
    }

    DocxErrorKind kind() const { return m_kind; }
    // Empty for the kinds that carry no detail.
    const std::string& detail() const { return m_detail; }
    // The XML parser's error behind a DocxErrorKind::Xml or LimitExceeded error that it caused.
    const std::optional<xml::Error>& xml_cause() const { return m_xml_cause; }
    std::string message() const;

    friend bool operator==(const DocxError&, const DocxError&) = default;

private:
    DocxErrorKind m_kind;
    std::string m_detail;
    std::optional<xml::Error> m_xml_cause;
};

template <typename T>
using Result = tl::expected<T, DocxError>;

}
