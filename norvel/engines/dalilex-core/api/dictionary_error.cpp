/*
 * Turns an error into one readable text: a prefix chosen by its kind, followed by the stored
 * detail.
 */
#include "engines/dalilex-core/api/dictionary_error.h"

namespace calvera::dalilex {

std::string DictionaryError::message() const
{
    switch (m_kind) {
    case Kind::Database: return "database: " + m_detail;
    case Kind::NotFound: return "not found: " + m_detail;
    case Kind::BadInput: return "bad input: " + m_detail;
    case Kind::Io: return "I/O: " + m_detail;
    }
    return m_detail;
}

}
