#pragma once

#include "json/error.h"

#include <tl/expected.hpp>

#include <cstddef>
#include <span>
#include <string>

namespace calvera::json {

struct StreamRead {
    std::size_t count = 0;     // bytes placed in the buffer; 0 with !interrupted is the end
    bool interrupted = false;  // a signal cut the read short: asked again
};

// A byte stream that a whole-input read pulls from, through the caller's buffer.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // The stream's own failure text on error; it becomes the reading error, without a position.
    [[nodiscard]] virtual tl::expected<StreamRead, std::string> read(std::span<char> buffer) = 0;
    virtual void close() = 0;
};

// A POSIX descriptor, owned: closed by close() or on destruction.
class FdStream final : public ByteStream {
public:
    explicit FdStream(int fd) : m_fd(fd) {}
    FdStream(const FdStream&) = delete;
    FdStream& operator=(const FdStream&) = delete;
    ~FdStream() override { close(); }
    [[nodiscard]] tl::expected<StreamRead, std::string> read(std::span<char> buffer) override;
    void close() override;

private:
    int m_fd;
};

// All bytes of the stream, read through `buffer` (which must not be empty), up to `limit` bytes
// (more fail with "input too large"). The stream is closed before this returns, in success
// and in failure.
[[nodiscard]] Result<std::string> read_all(ByteStream& stream, std::span<char> buffer, std::size_t limit);

}
