/*
 * Reads a byte stream to its end into one string: read_all() pulls chunks through the caller's
 * buffer, asks again after a signal, and closes the stream on every way out.
 */
#include "json/stream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace calvera::json {

tl::expected<StreamRead, std::string> FdStream::read(std::span<char> buffer)
{
    const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
    if (n >= 0)
        return StreamRead{static_cast<std::size_t>(n), false};
    if (errno == EINTR)
        return StreamRead{0, true};
    return tl::make_unexpected(std::string(std::strerror(errno)));
}

void FdStream::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second close, such as the destructor's after read_all(), do nothing.
        m_fd = -1;
    }
}

[[nodiscard]] Result<std::string> read_all(ByteStream& stream, std::span<char> buffer, std::size_t limit)
{
    struct Closer {
        ByteStream& s;
        ~Closer() { s.close(); }
    } closer{stream};
    std::string out;
    for (;;) {
        auto r = stream.read(buffer);
        if (!r)
            return tl::make_unexpected(Error(std::move(r).error()));
        if (r->interrupted)
            continue;
        if (r->count == 0)
            return out;
        // Subtracting cannot wrap: out.size() never passes limit, since this test precedes each
        // append.
        if (r->count > limit - out.size())
            return tl::make_unexpected(Error("input too large"));
        out.append(buffer.data(), r->count);
    }
}

}
