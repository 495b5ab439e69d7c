/*
 * Polls the desktop's light or dark preference through the settings portal on the session bus and
 * passes changes to the interface over a channel. A background thread runs `desktop_theme_loop`,
 * which calls `desktop_color_scheme` between pauses. That query tries the candidate settings in
 * order and keeps its bus connection in a `DesktopBusSlot` owned by the thread. The interface
 * drains the channel with `desktop_scheme_latest`; once it drops the receiver, the loop ends at
 * its next send or check.
 */
#include "ui/system/desktop_theme.h"

#include "base/thread.h"

#include <sdbus-c++/sdbus-c++.h>

#include <thread>

namespace calvera::ui {

ColourScheme colour_scheme_from_name(std::string_view name)
{
    if (name == "prefer-light")
        return ColourScheme::Light;
    if (name == "prefer-dark")
        return ColourScheme::Dark;
    return ColourScheme::NoPreference;
}

ColourScheme colour_scheme_from_portal(std::uint32_t value)
{
    switch (value) {
    case 1:
        return ColourScheme::Dark;
    case 2:
        return ColourScheme::Light;
    default:
        return ColourScheme::NoPreference;
    }
}

// Defined here so that the header needs no D-Bus types; the slot's constructor and destructor are
// defaulted below it because `unique_ptr` needs the complete type to delete it.
struct DesktopBusSlot::Connection {
    std::unique_ptr<sdbus::IConnection> bus;
};

DesktopBusSlot::DesktopBusSlot() = default;
DesktopBusSlot::~DesktopBusSlot() = default;
// Both pointers are tested because the holder is made before the bus is opened.
bool DesktopBusSlot::connected() const { return connection && connection->bus; }

namespace {

// Answered means a usable value was read, Replied that the bus is alive but this setting gave
// nothing usable, NoReply that nothing came back. The last two differ in whether the connection is
// worth keeping.
enum class Asked : std::uint8_t { Answered, Replied, NoReply };

struct Candidate {
    const char* name_space;
    const char* key;
    bool number;  // the portal's own setting holds a number, the others a text
};

// The portal's own "org.freedesktop.appearance" comes last: desktops without GNOME's key (KDE,
// say) publish only that one.
constexpr Candidate kCandidates[] = {
    {"org.gnome.desktop.interface", "color-scheme", false},
    {"org.freedesktop.interface.color-scheme", "color-scheme", false},
    {"org.freedesktop.appearance", "color-scheme", true},
};

// Writes `out` only when it returns Answered. No standard exception leaves it, so one failing
// candidate does not stop the next from being tried.
Asked ask(sdbus::IConnection& bus, const Candidate& candidate, ColourScheme& out)
{
    try {
        auto proxy = sdbus::createProxy(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop");
        sdbus::Variant answer;
        // The time limit applies to each call, so a silent portal can hold the thread for about
        // six seconds over the three candidates.
        proxy->callMethod("ReadOne")
            .onInterface("org.freedesktop.portal.Settings")
            .withTimeout(std::chrono::seconds(2))
            .withArguments(std::string(candidate.name_space), std::string(candidate.key))
            .storeResultsTo(answer);
        // The type is tested before `get`, which would throw on a mismatch. A value of the wrong
        // type falls through to Replied.
        if (!candidate.number && answer.containsValueOfType<std::string>()) {
            out = colour_scheme_from_name(answer.get<std::string>());
            return Asked::Answered;
        }
        if (candidate.number && answer.containsValueOfType<std::uint32_t>()) {
            out = colour_scheme_from_portal(answer.get<std::uint32_t>());
            return Asked::Answered;
        }
        return Asked::Replied;
    } catch (const sdbus::Error& error) {
        // An error reply is the bus answering; a time-out or a lost connection is not.
        const std::string& name = error.getName();
        // Names are matched by prefix. "org.freedesktop.DBus.Error.ServiceUnknown", which the bus
        // sends when no portal is there, matches none of them and counts as Replied, so the
        // connection stays open.
        const bool local = name.rfind("org.freedesktop.DBus.Error.NoReply", 0) == 0 ||
                           name.rfind("org.freedesktop.DBus.Error.Disconnected", 0) == 0 ||
                           name.rfind("org.freedesktop.DBus.Error.Timeout", 0) == 0 ||
                           name.rfind("org.sdbuscpp.Error", 0) == 0 || name.rfind("System.Error.", 0) == 0;
        return local ? Asked::NoReply : Asked::Replied;
    } catch (const std::exception&) {
        return Asked::NoReply;
    }
}

}

ColourScheme desktop_color_scheme(DesktopBusSlot& slot)
{
    if (!slot.connected()) {
        try {
            slot.connection = std::make_unique<DesktopBusSlot::Connection>();
            slot.connection->bus = sdbus::createSessionBusConnection();
        } catch (const std::exception&) {
            slot.connection.reset();
            return ColourScheme::NoPreference;
        }
    }
    // One reply from any candidate is enough to keep the connection.
    bool replied = false;
    for (const Candidate& candidate : kCandidates) {
        ColourScheme out = ColourScheme::NoPreference;
        switch (ask(*slot.connection->bus, candidate, out)) {
        case Asked::Answered:
            // An answer ends the search even when it means no preference: the text "default" gives
            // NoPreference and the later candidates are not asked.
            return out;
        case Asked::Replied:
            replied = true;
            break;
        case Asked::NoReply:
            break;
        }
    }
    if (!replied)
        slot.connection.reset();
    return ColourScheme::NoPreference;
}

ColourScheme read_desktop_colour_scheme()
{
    DesktopBusSlot slot;
    return desktop_color_scheme(slot);
}

void desktop_theme_loop(const base::chan::Sender<ColourScheme>& sender, const std::function<void()>& repaint,
                        const std::function<ColourScheme()>& read, const std::function<void()>& pause)
{
    // `last` is the value most recently sent. Readings of Dark, Dark, Light send Dark and then
    // Light, and each repaint follows its send so that the woken interface finds the value
    // waiting.
    ColourScheme last = read();
    if (!sender.send(last))
        return;
    if (repaint)
        repaint();
    while (true) {
        pause();
        const ColourScheme now = read();
        if (now == last) {
            // An unchanged reading sends nothing, so a receiver that has gone would stay unnoticed
            // without this check and the thread would poll on.
            if (!sender.receiver_alive())
                return;
            continue;
        }
        if (!sender.send(now))
            return;
        last = now;
        if (repaint)
            repaint();
    }
}

std::optional<base::chan::Receiver<ColourScheme>> spawn_desktop_theme_watcher(std::function<void()> repaint)
{
    auto channel = base::chan::unbounded<ColourScheme>();
    const bool started = base::spawn_thread(
        "scribova-desktop-theme", [sender = std::move(channel.sender), repaint = std::move(repaint)] {
            // Lives as long as the loop, so the connection survives the pauses and is used from
            // this thread alone.
            DesktopBusSlot slot;
            desktop_theme_loop(sender, repaint, [&slot] { return desktop_color_scheme(slot); },
                               [] { std::this_thread::sleep_for(std::chrono::seconds(4)); });
        });
    if (!started)
        return std::nullopt;
    return std::move(channel.receiver);
}

std::optional<ColourScheme> desktop_scheme_latest(base::chan::Receiver<ColourScheme>& receiver)
{
    // Older values are overwritten: with Light and then Dark waiting, the result is Dark. An empty
    // channel and a closed one both end the draining, so the caller cannot tell them apart here.
    std::optional<ColourScheme> latest;
    while (true) {
        auto got = receiver.try_recv();
        if (got.status != base::chan::RecvStatus::Ok)
            return latest;
        latest = got.value;
    }
}

}
