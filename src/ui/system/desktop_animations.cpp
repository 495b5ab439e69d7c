/*
 * Follows whether the desktop wants animations and keeps the answer in one atomic byte that other
 * threads can read. A watcher thread asks the settings portal over D-Bus, turns three settings
 * into on, off or unknown, and combines them; when they say nothing, or the portal can't be
 * reached, the KDE and GTK settings files are read instead. After the first report the thread
 * waits for change signals and reads the settings again. A repaint is asked for only when the
 * stored byte changes.
 */
#include "ui/system/desktop_animations.h"

#include "base/env.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text_lines.h"
#include "base/thread.h"
#include "base/utf8.h"

#include <sdbus-c++/sdbus-c++.h>

#include <charconv>
#include <cmath>
#include <cerrno>
#include <utility>

#include <poll.h>

namespace calvera::ui {

namespace {

constexpr std::string_view kTarget = "NorvelCalvera::animations::desktop::watching";
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
// Reading the configuration files is bounded: they are a few lines each.
constexpr std::uint64_t kMaxSettingsFileBytes = 1 << 20;
// A variant can hold another variant; portal_value opens at most this many wrappers, which bounds
// its recursion.
constexpr int kVariantDepth = 3;

struct Watched {
    const char* name_space;
    const char* key;
    Animations (*answer)(const std::optional<PortalValue>&);
};

// Pairs each portal setting with the function that interprets its value. The signal handler goes
// through the whole table, but the probe and combined() in watch_portal_animations pick rows by
// index, so a new row must be added to combined() as well.
const Watched kWatched[] = {
    {"org.freedesktop.appearance", "reduced-motion", reduced_motion_answer},
    {"org.gnome.desktop.interface", "enable-animations", gnome_animations_answer},
    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor", kde_factor_answer},
};

// Takes a number as it is, or text that is a number from end to end. A bool gives nothing, so
// callers for which a bool has a meaning must look at it first.
std::optional<double> number_of(const PortalValue& value)
{
    if (const double* d = std::get_if<double>(&value))
        return *d;
    if (const std::string* text = std::get_if<std::string>(&value)) {
        const std::string_view trimmed = base::trim_whitespace(*text);
        double out = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), out);
        // from_chars stops at the first character that doesn't fit, so the end is compared too: "
        // 0.5 " gives 0.5, while "0.5x" is refused.
        if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// The factor scales animation time: 0.5 means On and 0 means Off. from_chars also accepts "inf"
// and "nan", which is why a factor that isn't finite is turned away.
Animations factor_answer(std::optional<double> factor)
{
    if (!factor || !std::isfinite(*factor))
        return Animations::Unknown;
    return *factor > 0 ? Animations::On : Animations::Off;
}

// Reduces a D-Bus value to a bool, a text or a double, with every integer width becoming a double,
// so that the answer functions needn't care which type a desktop chose. Other types, and values
// nested too deeply, give nothing.
std::optional<PortalValue> portal_value(const sdbus::Variant& variant, int depth)
{
    try {
        if (variant.containsValueOfType<sdbus::Variant>())
            return depth < kVariantDepth ? portal_value(variant.get<sdbus::Variant>(), depth + 1) : std::nullopt;
        if (variant.containsValueOfType<bool>())
            return PortalValue(variant.get<bool>());
        if (variant.containsValueOfType<std::string>())
            return PortalValue(variant.get<std::string>());
        if (variant.containsValueOfType<double>())
            return PortalValue(variant.get<double>());
        if (variant.containsValueOfType<std::uint8_t>())
            return PortalValue(double(variant.get<std::uint8_t>()));
        if (variant.containsValueOfType<std::int16_t>())
            return PortalValue(double(variant.get<std::int16_t>()));
        if (variant.containsValueOfType<std::uint16_t>())
            return PortalValue(double(variant.get<std::uint16_t>()));
        if (variant.containsValueOfType<std::int32_t>())
            return PortalValue(double(variant.get<std::int32_t>()));
        if (variant.containsValueOfType<std::uint32_t>())
            return PortalValue(double(variant.get<std::uint32_t>()));
        if (variant.containsValueOfType<std::int64_t>())
            return PortalValue(double(variant.get<std::int64_t>()));
        if (variant.containsValueOfType<std::uint64_t>())
            return PortalValue(double(variant.get<std::uint64_t>()));
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Portals without ReadOne still have the older Read, which wraps its value in one more variant;
// portal_value removes the extra layer. A setting that neither call delivers is simply absent.
std::optional<PortalValue> read_portal_setting(sdbus::IProxy& proxy, const Watched& watched)
{
    for (const char* method : {"ReadOne", "Read"}) {
        try {
            sdbus::Variant answer;
            proxy.callMethod(method)
                .onInterface(kSettings)
                .withArguments(std::string(watched.name_space), std::string(watched.key))
                .storeResultsTo(answer);
            return portal_value(answer, 0);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// A file that is missing, unreadable or over the size limit gives nothing, and the caller treats
// it as having no opinion.
std::optional<std::string> config_file(const std::string& folder, const char* name)
{
    auto bytes = base::read_file_limited(folder + "/" + name, kMaxSettingsFileBytes, "settings file");
    if (!bytes)
        return std::nullopt;
    return base::utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}

Animations parse_setting_bool(std::string_view text)
{
    const std::string lower = base::to_ascii_lower(base::trim_whitespace(text));
    if (lower == "1" || lower == "true")
        return Animations::On;
    if (lower == "0" || lower == "false")
        return Animations::Off;
    return Animations::Unknown;
}

// The scan runs to the end of the text, so the last of several equal keys wins, also when the
// section appears twice. Names are compared with their case, and a key with nothing after "="
// gives an empty text rather than no value.
std::optional<std::string> ini_value(std::string_view text, std::string_view section, std::string_view key)
{
    std::optional<std::string> found;
    bool inside = false;
    base::for_each_line(text, [&](std::string_view raw) {
        const std::string_view line = base::trim_whitespace(raw);
        if (line.empty())
            return true;
        if (line.starts_with('[') && line.ends_with(']')) {
            // Only the outer brackets are cut, so "[KDE][Sub]" becomes "KDE][Sub" and does not
            // match the section "KDE".
            inside = base::trim_whitespace(line.substr(1, line.size() - 2)) == section;
            return true;
        }
        if (!inside || line.starts_with('#') || line.starts_with(';'))
            return true;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return true;
        if (base::trim_whitespace(line.substr(0, equals)) == key)
            found = std::string(base::trim_whitespace(line.substr(equals + 1)));
        return true;
    });
    return found;
}

// The sense is inverted: 1 asks for reduced motion and so turns animations Off, while 0 or another
// finite number means On. A bool isn't a valid form of this setting and says nothing.
Animations reduced_motion_answer(const std::optional<PortalValue>& value)
{
    if (!value || std::holds_alternative<bool>(*value))
        return Animations::Unknown;
    const auto number = number_of(*value);
    if (!number || !std::isfinite(*number))
        return Animations::Unknown;
    return *number == 1 ? Animations::Off : Animations::On;
}

// Here a true value means On directly. Bools, numbers and texts are all accepted, so false, 0 and
// "false" each give Off.
Animations gnome_animations_answer(const std::optional<PortalValue>& value)
{
    if (!value)
        return Animations::Unknown;
    if (const bool* b = std::get_if<bool>(&*value))
        return *b ? Animations::On : Animations::Off;
    if (const double* d = std::get_if<double>(&*value)) {
        if (!std::isfinite(*d))
            return Animations::Unknown;
        return *d != 0 ? Animations::On : Animations::Off;
    }
    return parse_setting_bool(std::get<std::string>(*value));
}

Animations kde_factor_answer(const std::optional<PortalValue>& value)
{
    if (!value || std::holds_alternative<bool>(*value))
        return Animations::Unknown;
    return factor_answer(number_of(*value));
}

// One Off decides, whatever the others say; On needs at least one On and no Off. Unknown, On,
// Unknown gives On, and an empty list gives Unknown.
Animations combine_answers(std::initializer_list<Animations> answers)
{
    bool on = false;
    for (Animations a : answers) {
        if (a == Animations::Off)
            return Animations::Off;
        on = on || a == Animations::On;
    }
    return on ? Animations::On : Animations::Unknown;
}

// The files are weighed as in combine_answers: an Off in any of them wins, so a GTK 3 file can
// switch off what the GTK 4 file leaves on. Absent files and keys add no candidate.
Animations read_desktop_animation_files()
{
    std::string folder;
    if (auto config = base::env::get("XDG_CONFIG_HOME"); config && !config->empty())
        folder = *config;
    else if (auto home = base::env::get("HOME"))
        folder = *home + "/.config";
    else
        return Animations::Unknown;
    std::vector<Animations> candidates;
    if (auto kde = config_file(folder, "kdeglobals")) {
        if (auto factor = ini_value(*kde, "KDE", "AnimationDurationFactor"))
            candidates.push_back(factor_answer(number_of(PortalValue(*factor))));
    }
    for (const char* gtk : {"gtk-4.0/settings.ini", "gtk-3.0/settings.ini"}) {
        if (auto text = config_file(folder, gtk)) {
            if (auto value = ini_value(*text, "Settings", "gtk-enable-animations"))
                candidates.push_back(parse_setting_bool(*value));
        }
    }
    bool on = false;
    for (Animations a : candidates) {
        if (a == Animations::Off)
            return Animations::Off;
        on = on || a == Animations::On;
    }
    return on ? Animations::On : Animations::Unknown;
}

// Returns false only before anything was reported, which tells the caller to use the settings
// files itself. True means that at least one report was made and the watch has since ended.
bool watch_portal_animations(const std::function<void(Animations)>& report)
{
    // The proxy uses the connection, so it is declared after it and destroyed before it.
    std::unique_ptr<sdbus::IConnection> bus;
    std::unique_ptr<sdbus::IProxy> proxy;
    // The bus is served on this thread: a change only raises the flag, and the settings are read
    // again between two turns of the loop. (A bus thread of sdbus's own would end the process
    // when the bus goes away.)
    bool changed = false;
    try {
        bus = sdbus::createSessionBusConnection();
        proxy = sdbus::createProxy(*bus, kPortal, kPortalPath);
        proxy->uponSignal("SettingChanged")
            .onInterface(kSettings)
            .call([&](const std::string& name_space, const std::string& key, const sdbus::Variant&) {
                for (const Watched& w : kWatched)
                    changed = changed || (name_space == w.name_space && key == w.key);
            });
        // The subscription is in place before the first read, so a change made between the two
        // still raises the flag.
        proxy->finishRegistration();
        // The portal must be there: a call the bus cannot route ends the watch at once.
        sdbus::Variant probe;
        try {
            proxy->callMethod("ReadOne")
                .onInterface(kSettings)
                .withArguments(std::string(kWatched[0].name_space), std::string(kWatched[0].key))
                .storeResultsTo(probe);
        } catch (const sdbus::Error& error) {
            const std::string& name = error.getName();
            // Only these errors mean that nobody answers. Others, such as an unknown method or a
            // setting the portal doesn't have, come from a portal that is there, so the watch goes
            // on and read_portal_setting copes with them.
            if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NoReply" ||
                name == "org.freedesktop.DBus.Error.Disconnected")
                throw;
        }
    } catch (const std::exception& error) {
        base::log::debug(kTarget, std::string("desktop animation setting: no settings portal (") + error.what() +
                                      "); reading the settings files");
        return false;
    }
    std::optional<Animations> files;  // read at most once per watch
    auto combined = [&] {
        const Animations a = combine_answers({kWatched[0].answer(read_portal_setting(*proxy, kWatched[0])),
                                              kWatched[1].answer(read_portal_setting(*proxy, kWatched[1])),
                                              kWatched[2].answer(read_portal_setting(*proxy, kWatched[2]))});
        // The files are consulted only when all three portal settings are Unknown; a single On or
        // Off from the portal is enough to leave them unread.
        if (a != Animations::Unknown)
            return a;
        if (!files)
            files = read_desktop_animation_files();
        return *files;
    };
    report(combined());
    try {
        while (true) {
            while (bus->processPendingRequest()) {
            }
            // The flag is cleared before the settings are read, so a signal handled later raises
            // it again. Several signals drained in one turn cost one new reading.
            if (std::exchange(changed, false)) {
                report(combined());
                // Signals may have arrived while the reads waited for their replies, so the queue
                // is drained again before the thread sleeps in poll.
                continue;
            }
            const auto poll_data = bus->getEventLoopPollData();
            pollfd fd{poll_data.fd, poll_data.events, 0};
            // A poll interrupted by a system signal just starts another turn; any other failure
            // ends the watch, and the last reported answer stays.
            if (::poll(&fd, 1, poll_data.getPollTimeout()) < 0 && errno != EINTR)
                return true;
        }
    } catch (const std::exception&) {
        // The bus went away: the stream of changes has ended.
    }
    return true;
}

// The byte is 0 for Unknown, 1 for On and 2 for Off, the same code desktop_animations_enabled
// reads back. It is stored before the repaint is asked for, so the new frame can already see it.
bool store_animation_setting(std::atomic<std::uint8_t>& value, Animations answer, const std::function<void()>& repaint)
{
    const std::uint8_t byte = answer == Animations::On ? 1 : answer == Animations::Off ? 2 : 0;
    // exchange hands back the former byte, so a repeated answer causes no repaint; neither does a
    // first Unknown, since the value starts at 0.
    if (value.exchange(byte) == byte)
        return false;
    if (repaint)
        repaint();
    return true;
}

DesktopAnimations spawn_animation_watcher(std::function<void()> repaint)
{
    auto value = std::make_shared<std::atomic<std::uint8_t>>(0);
    // The thread holds its own share of the value, so the byte outlives the caller's handle for as
    // long as the watcher runs.
    const bool started = base::spawn_thread("animation-setting", [value, repaint = std::move(repaint)] {
        auto report = [&](Animations a) { (void)store_animation_setting(*value, a, repaint); };
        if (!watch_portal_animations(report))
            report(read_desktop_animation_files());
    });
    if (!started)
        base::log::warn(kTarget, "desktop animation setting: the watcher thread could not start");
    // The value is returned even without a thread; it then stays 0, which readers see as unknown.
    return value;
}

// An empty optional means that the desktop gave no answer or no value exists, and leaves the
// choice to the caller.
std::optional<bool> desktop_animations_enabled(const DesktopAnimations& value)
{
    if (!value)
        return std::nullopt;
    switch (value->load()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

}
