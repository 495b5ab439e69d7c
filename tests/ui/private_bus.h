#pragma once

// A session bus of the test's own, which starts no services: the desktop's services a test needs
// it starts itself on that bus.

#include "test_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui::testing {

// The bus's address, or empty when it did not come up.
inline std::string start_private_bus(std::optional<Child>& bus, const std::filesystem::path& daemon,
                                     const std::filesystem::path& scratch)
{
    std::filesystem::create_directories(scratch / "bus");
    std::ofstream(scratch / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir="
        << scratch.string()
        << "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
           "<allow receive_sender=\"*\"/></policy></busconfig>\n";
    bus.emplace(std::vector<std::string>{daemon.string(), "--nofork", "--print-address=1",
                                         "--config-file=" + (scratch / "bus.conf").string()},
                current_environment(), (scratch / "bus").string());
    std::string address;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bus->started() && address.empty() && std::chrono::steady_clock::now() < give_up) {
        address = read_whole((scratch / "bus" / "child.out").string());
        if (const std::size_t end = address.find('\n'); end != std::string::npos)
            address.resize(end);
        else
            address.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return address;
}

}
