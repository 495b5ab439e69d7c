#pragma once

// Services that tests start as root hand part of their work to another user: the compositor runs
// as nobody, the print spooler runs its backend as its own user. That user reaches a folder of the
// test only when every folder above it lets others pass, which the system's temporary folder does
// but a private one (mktemp -d makes it 0700) does not; and a client reaches a socket in it only
// when the socket's path fits a UNIX socket address.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace calvera::testing_support {

// Whether a user other than the owner can pass through every folder from `folder` up to the root.
inline bool others_can_pass(const std::filesystem::path& folder)
{
    std::error_code failed;
    std::filesystem::path at = std::filesystem::absolute(folder, failed);
    if (failed)
        return false;
    while (true) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        if (at == at.root_path() || at.parent_path() == at)
            return true;
        at = at.parent_path();
    }
}

// The folder (ending in "/") under which a test makes the scratch of a service that may run as
// another user and listens on a socket at most `below` bytes further down: the test temporary
// folder when the service can use it there, else the system's own, which every user can pass.
// Either way the test makes its own folder inside and removes it.
inline std::string temp_parent_for_services(std::size_t below)
{
    const std::string own = ::testing::TempDir();
    const bool other_user = ::geteuid() == 0;
    if ((!other_user || others_can_pass(own)) && own.size() + below < sizeof(sockaddr_un{}.sun_path))
        return own;
    return "/tmp/";
}

}
