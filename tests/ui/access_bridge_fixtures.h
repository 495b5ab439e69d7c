#pragma once

// What the tests of the accessibility bridge over a private bus share: the bus of a test of its own,
// named to the bridge as the accessibility bus while it lasts.

#include "base/env.h"
#include "private_bus.h"
#include "support/temp_folder.h"
#include "test_process.h"
#include "ui/access/access_bridge.h"
#include "ui/access/access_publish.h"
#include "ui/access/widget_access.h"
#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <thread>
#include <tuple>

namespace calvera::ui {
namespace access_bridge_fixtures {

namespace fs = std::filesystem;
using Reference = sdbus::Struct<std::string, sdbus::ObjectPath>;

// The bridge's own connection: the one on the bus other than the client and the bus itself.
inline std::string bridge_name(sdbus::IConnection& client)
{
    std::string server;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.empty() && std::chrono::steady_clock::now() < give_up) {
        auto dbus = sdbus::createProxy(client, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        std::vector<std::string> names;
        dbus->callMethod("ListNames").onInterface("org.freedesktop.DBus").storeResultsTo(names);
        for (const std::string& n : names) {
            if (n.starts_with(":") && n != client.getUniqueName())
                server = n;
        }
        if (server.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return server;
}

// The bus of a test of its own, named to the bridge as the accessibility bus while it lasts.
class AccessBus {
public:
    AccessBus()
    {
        const std::optional<fs::path> daemon = testing::find_program("dbus-daemon");
        if (!daemon)
            return;
        m_address = testing::start_private_bus(m_bus, *daemon, m_folder.path());
        m_saved = base::env::get("AT_SPI_BUS_ADDRESS");
        if (!m_address.empty())
            (void)base::env::set("AT_SPI_BUS_ADDRESS", m_address);
    }
    ~AccessBus()
    {
        if (m_saved)
            (void)base::env::set("AT_SPI_BUS_ADDRESS", *m_saved);
        else
            (void)base::env::unset("AT_SPI_BUS_ADDRESS");
    }
    AccessBus(const AccessBus&) = delete;
    AccessBus& operator=(const AccessBus&) = delete;
    // Empty without a bus daemon.
    [[nodiscard]] const std::string& address() const { return m_address; }

private:
    testing_support::TempFolder m_folder;
    std::optional<testing::Child> m_bus;
    std::string m_address;
    std::optional<std::string> m_saved;
};

}
}
