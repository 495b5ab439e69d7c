/*
 * Keeps an OptStr's reference count, length and bytes in one allocated block that copies share,
 * and frees the block when its last holder releases it.
 */
#include "base/opt_str.h"

#include "base/assert.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace calvera::base {

OptStr::OptStr(std::string_view text)
{
    CALVERA_ASSERT(text.size() <= UINT32_MAX);
    // The extra byte is for the terminator: "abc" needs the header plus four.
    void* memory = std::malloc(offsetof(Rep, data) + text.size() + 1);
    if (!memory)
        throw std::bad_alloc();
    m_rep = new (memory) Rep{{1}, static_cast<std::uint32_t>(text.size()), {0}};
    std::memcpy(m_rep->data, text.data(), text.size());
    m_rep->data[text.size()] = '\0';
}

void OptStr::release()
{
    if (m_rep && m_rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_rep->~Rep();
        std::free(m_rep);
    }
    m_rep = nullptr;
}

}
