/*
 * Builds the text users see for a DocError, putting the stored detail after a prefix for each kind
 * except the two password kinds, whose text is fixed.
 */
#include "docbin/doc_error.h"

namespace calvera::docbin {

std::string DocError::message() const
{
    switch (m_kind) {
    case DocErrorKind::NotCompoundFile:
        return "not a Word document (compound file): " + m_detail;
    case DocErrorKind::NotWord97:
        return "not a Word 97-2003 document: " + m_detail;
    case DocErrorKind::PasswordRequired:
        return "this document is protected with a password";
    case DocErrorKind::WrongPassword:
        return "the password is incorrect";
    case DocErrorKind::Encryption:
        return "encrypted document: " + m_detail;
    case DocErrorKind::LimitExceeded:
        return "limit exceeded: " + m_detail;
    case DocErrorKind::Malformed:
        return "malformed document: " + m_detail;
    }
    // Reached only if m_kind holds a value outside the enumerators, so the bare detail is
    // returned.
    return m_detail;
}

}
