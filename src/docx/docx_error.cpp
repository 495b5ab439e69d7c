/*
 * Builds the sentence shown to the user from an error's kind and its stored detail.
 */
#include "docx/docx_error.h"

namespace calvera::docx {

std::string DocxError::message() const
{
    // The detail is appended, never used as a format string, so a detail holding "{}" stays as it is.
    auto with = [this](std::string_view prefix) {
        std::string text(prefix);
        text += m_detail;
        return text;
    };
    // NotWordXml, PasswordRequired and WrongPassword return fixed text and drop m_detail even if
    // one was given. There is no default label, so a compiler that checks enum switches can report
    // a newly added kind.
    switch (m_kind) {
    case DocxErrorKind::Zip:
        return with("not a valid zip package: ");
    case DocxErrorKind::MissingPart:
        return with("missing part: ");
    case DocxErrorKind::Xml:
        return with("malformed XML: ");
    case DocxErrorKind::LimitExceeded:
        return with("limit exceeded: ");
    case DocxErrorKind::NotWord:
        return with("not a Word document: ");
    case DocxErrorKind::NotWordXml:
        return "not a Word XML document";
    case DocxErrorKind::PasswordRequired:
        return "this document is protected with a password";
    case DocxErrorKind::WrongPassword:
        return "the password is incorrect";
    case DocxErrorKind::Encrypted:
        return with("encrypted document: ");
    }
    // Reached only for a value that is none of the enumerators; the bare detail is then the
    // message.
    return with("");
}

}
