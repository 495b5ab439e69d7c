#pragma once

// A file descriptor closed when its holder goes, however the holder's scope ends.

#include <utility>

namespace calvera::base {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            (void)reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~UniqueFd() { (void)reset(); }

    [[nodiscard]] int get() const { return m_fd; }
    // Closes the descriptor now; the close's own result (0, or -1 with errno set), which a file
    // whose data must have reached the disk has to check.
    int reset();

private:
    int m_fd;
};

}
