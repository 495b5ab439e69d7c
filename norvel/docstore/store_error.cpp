/*
 * Converts file errors and errno values into the store's own error, carrying the message text
 * along and folding each kind without a counterpart here into System.
 */
#include "docstore/store_error.h"

#include <cerrno>
#include <cstring>

namespace calvera::docstore {

StoreError::StoreError(const base::FileError& error)
    : m_kind(error.kind() == base::FileErrorKind::NotFound    ? StoreErrorKind::NotFound
             : error.kind() == base::FileErrorKind::WriteZero ? StoreErrorKind::WriteZero
                                                              : StoreErrorKind::System),
      m_text(error.message())
{
}

StoreError StoreError::from_errno(int error)
{
    return StoreError(error == ENOENT ? StoreErrorKind::NotFound : StoreErrorKind::System, std::strerror(error));
}

}
