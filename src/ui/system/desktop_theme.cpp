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

ColourScheme read_desktop_colour_scheme()
{
    try {
        auto connection = sdbus::createSessionBusConnection();
        auto proxy = sdbus::createProxy(*connection, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop");
        sdbus::Variant answer;
        proxy->callMethod("Read")
            .onInterface("org.freedesktop.portal.Settings")
            .withTimeout(std::chrono::seconds(2))
            .withArguments(std::string("org.freedesktop.appearance"), std::string("color-scheme"))
            .storeResultsTo(answer);
        // The portal wraps the value in one more variant.
        sdbus::Variant inner = answer.containsValueOfType<sdbus::Variant>() ? answer.get<sdbus::Variant>() : answer;
        if (inner.containsValueOfType<std::uint32_t>())
            return colour_scheme_from_portal(inner.get<std::uint32_t>());
        if (inner.containsValueOfType<std::string>())
            return colour_scheme_from_name(inner.get<std::string>());
        return ColourScheme::NoPreference;
    } catch (const std::exception&) {
        // No session bus or no portal: the desktop states no preference.
        return ColourScheme::NoPreference;
    }
}

void desktop_theme_loop(const base::chan::Sender<ColourScheme>& sender, const std::function<void()>& repaint,
                        const std::function<ColourScheme()>& read, const std::function<void()>& pause)
{
    ColourScheme last = read();
    if (!sender.send(last))
        return;
    if (repaint)
        repaint();
    while (true) {
        pause();
        const ColourScheme now = read();
        if (now == last) {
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
            desktop_theme_loop(sender, repaint, read_desktop_colour_scheme,
                               [] { std::this_thread::sleep_for(std::chrono::seconds(4)); });
        });
    if (!started)
        return std::nullopt;
    return std::move(channel.receiver);
}

std::optional<ColourScheme> desktop_scheme_latest(base::chan::Receiver<ColourScheme>& receiver)
{
    std::optional<ColourScheme> latest;
    while (true) {
        auto got = receiver.try_recv();
        if (got.status != base::chan::RecvStatus::Ok)
            return latest;
        latest = got.value;
    }
}

}
