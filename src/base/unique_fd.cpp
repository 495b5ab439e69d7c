/*
 * Closes the held descriptor once; a repeated reset just returns 0.
 */
#include "base/unique_fd.h"

#include <unistd.h>

namespace calvera::base {

int UniqueFd::reset()
{
    int result = 0;
    if (m_fd >= 0)
        result = ::close(m_fd);
    m_fd = -1;
    return result;
}

}
