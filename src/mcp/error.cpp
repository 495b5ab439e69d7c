/*
 * Recognises a failed output write whose system error is EPIPE.
 */
#include "mcp/error.h"

#include <cerrno>

namespace calvera::mcp {

bool Error::is_broken_pipe() const
{
    return m_kind == ErrorKind::Output && m_os_error == EPIPE;
}

}
