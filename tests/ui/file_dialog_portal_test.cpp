// The portal client against a file chooser of the test's own on a private session bus: the
// request the desktop would see, and the answer it gives back.

#include "base/env.h"
#include "support/temp_folder.h"
#include "test_process.h"
#include "ui/dialogs/file_dialog_runner.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> on_path(const std::string& program)
{
    return testing::find_program(program);
}

// The handler fills this on the event loop thread and the test reads it on its own, so the vector
// that holds these is touched only under the mutex.
struct SeenRequest {
    std::string method;
    std::string parent;
    std::map<std::string, sdbus::Variant> options;
};

// A private bus; its address, or empty when it did not come up.
std::string start_bus(std::optional<testing::Child>& bus, const fs::path& daemon, const fs::path& scratch,
                      const std::vector<std::string>& config)
{
    // The daemon prints its address to descriptor 1, which is read back from child.out in the
    // scratch folder. With --nofork the daemon stays the very process the Child holds instead of
    // leaving a detached one behind.
    fs::create_directories(scratch);
    std::vector<std::string> argv = {daemon.string(), "--nofork", "--print-address=1"};
    argv.insert(argv.end(), config.begin(), config.end());
    // The child is built in the caller's optional, so the bus outlives this function and runs
    // until the caller resets it.
    bus.emplace(argv, testing::current_environment(), scratch.string());
    std::string address;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Three things end the wait: the child did not start, an address was read, or 20 seconds have
    // passed. Only the second leaves a non-empty result, so callers need to test just for empty.
    while (bus->started() && address.empty() && std::chrono::steady_clock::now() < give_up) {
        address = testing::read_whole((scratch / "child.out").string());
        // A newline proves the address was written whole. Text without one may be cut short, so it
        // is dropped and the file is read again after the pause.
        if (const std::size_t end = address.find('\n'); end != std::string::npos)
            address.resize(end);
        else
            address.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return address;
}

// Restores PATH when the scope ends, also when a failed ASSERT returns from the test early.
class PathGuard {
public:
    PathGuard() : m_saved(base::env::get("PATH")) {}
    ~PathGuard()
    {
        if (m_saved)
            (void)base::env::set("PATH", *m_saved);
    }

private:
    std::optional<std::string> m_saved;
};

// The desktop's own portal service, started by the bus when the probe asks for it: without a file
// chooser behind it (and without zenity) there is no dialog to show.
TEST(FileDialogPortal, TheProbeReachesTheDesktopPortal)
{
    // The tools are looked up before PATH is narrowed to the test's own folder further down.
    const std::optional<fs::path> daemon = on_path("dbus-daemon");
    const std::optional<fs::path> dbus_send = on_path("dbus-send");
    if (!daemon || !dbus_send || !fs::exists("/usr/libexec/xdg-desktop-portal"))
        GTEST_SKIP() << "no dbus-daemon, dbus-send or xdg-desktop-portal";
    const testing_support::TempFolder folder;
    const fs::path scratch = folder.path();
    // The session bus's own configuration, but listening in the test's folder: the system's would
    // leave its socket in the shared temporary folder when the bus is killed.
    std::ofstream(scratch / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><keep_umask/><listen>unix:dir="
        << scratch.string()
        << "</listen><auth>EXTERNAL</auth><standard_session_servicedirs/><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
           "</policy></busconfig>\n";
    std::optional<testing::Child> bus;
    const std::string address = start_bus(bus, *daemon, scratch / "bus", {"--config-file=" + (scratch / "bus.conf").string()});
    ASSERT_FALSE(address.empty()) << bus->err_so_far();
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", address));
    {
        const PathGuard path;
        fs::create_directories(scratch / "tools");
        // PATH will name a folder that holds nothing but this link, which hides any installed
        // zenity and leaves the probe only the bus to ask.
        fs::create_symlink(*dbus_send, scratch / "tools" / "dbus-send");
        ASSERT_TRUE(base::env::set("PATH", (scratch / "tools").string()));
        EXPECT_EQ(desktop_file_chooser_probe(), std::optional<std::string>(std::string(kNoFileChooser)));
    }
    auto connection = sdbus::createSessionBusConnectionWithAddress(address);
    // NameHasOwner only reports on a name and does not start its service, so a true answer here
    // must come from the probe's earlier request.
    auto bus_proxy = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool owned = false;
    bus_proxy->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(
        std::string("org.freedesktop.portal.Desktop")).storeResultsTo(owned);
    EXPECT_TRUE(owned) << "the probe's request started the desktop portal";
    (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
    connection.reset();
    bus.reset();
}

TEST(FileDialogPortal, AsksTheFileChooserOnTheSessionBusAndReadsItsAnswer)
{
    const std::optional<fs::path> daemon = on_path("dbus-daemon");
    if (!daemon)
        GTEST_SKIP() << "no dbus-daemon";
    const testing_support::TempFolder temp;
    const fs::path scratch = temp.path();
    // A bus that starts no services of its own: the test's file chooser is the only portal on it.
    std::ofstream(scratch / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir="
        << scratch.string()
        << "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
           "<allow receive_sender=\"*\"/></policy></busconfig>\n";
    std::optional<testing::Child> bus;
    const std::string address = start_bus(bus, *daemon, scratch / "bus", {"--config-file=" + (scratch / "bus.conf").string()});
    ASSERT_FALSE(address.empty()) << bus->err_so_far();
    // Kept so that the end of the test can put the address back, or unset it when there was none.
    const std::optional<std::string> saved_address = base::env::get("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", address));

    // Without zenity the probe asks the bus, where no file chooser answers yet.
    const PathGuard path_guard;
    const fs::path tools = scratch / "tools";
    fs::create_directories(tools);
    const std::optional<fs::path> dbus_send = on_path("dbus-send");
    if (dbus_send) {
        fs::create_symlink(*dbus_send, tools / "dbus-send");
        ASSERT_TRUE(base::env::set("PATH", tools.string()));
        // Nobody owns the portal's name yet and this bus has no service folders to start one from,
        // so the probe must report that there is no file chooser.
        EXPECT_EQ(desktop_file_chooser_probe(), std::optional<std::string>(std::string(kNoFileChooser)));
    }

    std::mutex mutex;
    std::vector<SeenRequest> seen;
    auto connection = sdbus::createSessionBusConnectionWithAddress(address);
    // Owning this name routes the client's calls to this connection. They are handled only once
    // the event loop runs, by which time the method and the property are registered.
    connection->requestName("org.freedesktop.portal.Desktop");
    auto portal = sdbus::createObject(*connection, "/org/freedesktop/portal/desktop");
    // Keeps each request object alive after its handler returns; as a local it would be taken off
    // the bus at once.
    std::vector<std::unique_ptr<sdbus::IObject>> requests;
    // Plays the portal's side of one request: records it, publishes a request object, emits the
    // answer on it and returns its path. The path follows the portal's convention, which lets the
    // client work it out beforehand: sender ":1.5" with token "t" gives ".../request/1_5/t".
    auto answer = [&](std::string method, const std::string& parent, const std::string&,
                      const std::map<std::string, sdbus::Variant>& options) {
        const std::string sender = portal->getCurrentlyProcessedMessage()->getSender();
        // Drops the leading colon of the unique name; the dots are replaced next, because an
        // object path allows only letters, digits and underscores between its slashes.
        std::string unique = sender.substr(1);
        std::replace(unique.begin(), unique.end(), '.', '_');
        // The token is the client's to choose, and at() throws when the option is missing.
        const std::string token = options.at("handle_token").get<std::string>();
        const std::string handle = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
        {
            std::lock_guard lock(mutex);
            seen.push_back(SeenRequest{method, parent, options});
        }
        auto request = sdbus::createObject(*connection, handle);
        request->registerSignal("Response")
            .onInterface("org.freedesktop.portal.Request")
            .withParameters<std::uint32_t, std::map<std::string, sdbus::Variant>>();
        request->finishRegistration();
        std::map<std::string, sdbus::Variant> results;
        // The space is percent-encoded as in any file URI, so the test also covers decoding:
        // "My%20Letter.docx" has to come back as "My Letter.docx".
        results["uris"] = sdbus::Variant(std::vector<std::string>{"file:///home/someone/My%20Letter.docx"});
        // The signal goes out before the method has returned its handle. A client that subscribed
        // only after reading the handle would miss it, so it must already be listening on the path
        // it worked out. Code 0 means the user accepted.
        request->emitSignal("Response").onInterface("org.freedesktop.portal.Request").withArguments(std::uint32_t{0}, results);
        requests.push_back(std::move(request));
        return sdbus::ObjectPath(handle);
    };
    portal->registerMethod("SaveFile")
        .onInterface("org.freedesktop.portal.FileChooser")
        .implementedAs([&](const std::string& parent, const std::string& title,
                           const std::map<std::string, sdbus::Variant>& options) {
            return answer("SaveFile", parent, title, options);
        });
    portal->registerProperty("version")
        .onInterface("org.freedesktop.portal.FileChooser")
        .withGetter([] { return std::uint32_t{3}; });
    portal->finishRegistration();
    // The loop gets a thread of its own, because show_native_file_dialog below blocks this one
    // until the answer is in.
    connection->enterEventLoopAsync();
    if (dbus_send) {
        EXPECT_EQ(desktop_file_chooser_probe(), std::nullopt) << "the portal answers";
    }

    PreparedDialog dialog = prepare_dialog(SaveFileInRequest{"Letter.md", "/home/someone"}, ParentWindow{0x3c00005, ":5"});
    const FileDialogReply reply = show_native_file_dialog(dialog);
    ASSERT_TRUE(std::holds_alternative<FileDialogPicked>(reply)) << std::get<FileDialogUnavailable>(reply).text;
    EXPECT_EQ(std::get<FileDialogPicked>(reply).path, std::optional<std::string>("/home/someone/My Letter.docx"));

    // The handler's thread wrote the vector under this same mutex.
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 1u);
    // The parent is the window id in hexadecimal without its 0x, after the "x11:" prefix; the
    // display ":5" is not part of it.
    EXPECT_EQ(seen[0].parent, "x11:3c00005");
    EXPECT_EQ(seen[0].options.at("current_name").get<std::string>(), "Letter.md");
    // The portal takes the folder as bytes ending in a zero, not as a string: the 13 characters of
    // "/home/someone" arrive as 14 bytes.
    std::vector<std::uint8_t> folder = seen[0].options.at("current_folder").get<std::vector<std::uint8_t>>();
    EXPECT_EQ(std::string(folder.begin(), folder.end()), std::string("/home/someone") + '\0');
    using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<std::uint32_t, std::string>>>;
    // Each filter is a name with a list of kind and pattern pairs, and the get works only with
    // exactly that type. The Markdown filter comes first, matching the .md of the suggested name.
    const auto filters = seen[0].options.at("filters").get<std::vector<Filter>>();
    ASSERT_EQ(filters.size(), 14u);
    EXPECT_EQ(std::get<0>(filters[0]), "Markdown (*.md)");
    EXPECT_EQ(std::get<1>(std::get<1>(filters[0])[0]), "*.md");

    // The loop stops first, so no handler can run while its objects go away. The request objects
    // and the portal go before the connection they are registered on, and the bus goes last.
    connection->leaveEventLoop();
    requests.clear();
    portal.reset();
    connection.reset();
    bus.reset();
    if (saved_address)
        (void)base::env::set("DBUS_SESSION_BUS_ADDRESS", *saved_address);
    else
        (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
}

}
}
