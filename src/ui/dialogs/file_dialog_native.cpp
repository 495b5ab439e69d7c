// The native file dialog: the desktop portal's FileChooser over the session bus, and zenity where
// no portal answers.

#include "ui/dialogs/file_dialog_runner.h"

#include "base/log.h"
#include "base/utf8.h"

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

namespace calvera::ui {

namespace {

constexpr std::string_view kLog = "NorvelCalvera::file_dialogs";
// A dialog path longer than this is not a path a person chose.
constexpr std::size_t kMaxChosenPathBytes = 64 * 1024;

// `answered` with no path is a final result, such as a cancel, and must not lead to a second
// dialog.
struct PortalOutcome {
    bool answered = false;  // false: no portal, fall back to zenity
    std::optional<std::string> path;
};

// Replaces each "%" followed by two hex digits with that byte: "%41b" gives "Ab", as 4 × 16 + 1 =
// 65. A "%" without two digits after it, as in "100%", is copied as it stands.
std::string percent_decode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() ? base::ascii_hex_value(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? base::ascii_hex_value(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Only local files can be opened or saved here: a remote URI is no path.
std::optional<std::string> local_path_of(std::string_view uri)
{
    constexpr std::string_view kScheme = "file://";
    if (!uri.starts_with(kScheme))
        return std::nullopt;
    std::string_view rest = uri.substr(kScheme.size());
    if (!rest.starts_with('/')) {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos || (rest.substr(0, slash) != "localhost"))
            return std::nullopt;
        rest = rest.substr(slash);
    }
    std::string path = percent_decode(rest);
    // Tested after decoding, because "%00" only becomes a zero byte there. System calls would end
    // the path at that byte and open a different file.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

// Turns a bus name into the form the portal uses in request paths: ":1.42" becomes "1_42".
std::string bus_name_part(std::string unique)
{
    if (!unique.empty() && unique[0] == ':')
        unique.erase(0, 1);
    for (char& c : unique)
        if (c == '.')
            c = '_';
    return unique;
}

// Asks the portal for a dialog and blocks the calling thread until its Response signal arrives.
// Any exception on the way gives an unanswered outcome, which sends the caller on to zenity.
PortalOutcome portal_dialog(const PreparedDialog& dialog)
{
    static std::atomic<std::uint64_t> counter{0};
    try {
        auto connection = sdbus::createSessionBusConnection();
        // The process id and the counter make each token unique, so that two dialogs never share a
        // request path.
        const std::string token = "calvera" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        // The portal forms the request path from the caller's bus name and the token, so the path
        // is known before the call is made.
        const std::string handle =
            "/org/freedesktop/portal/desktop/request/" + bus_name_part(connection->getUniqueName()) + "/" + token;

        // The signal handler captures these by reference. They are declared before the proxy, so
        // they are destroyed after it.
        std::mutex mutex;
        std::condition_variable done;
        bool responded = false;
        std::uint32_t response = 2;
        std::optional<std::string> chosen;
        // Subscribed before the call, so that a quick answer is not missed.
        auto request = sdbus::createProxy(*connection, "org.freedesktop.portal.Desktop", handle);
        request->uponSignal("Response")
            .onInterface("org.freedesktop.portal.Request")
            .call([&](std::uint32_t code, const std::map<std::string, sdbus::Variant>& results) {
                std::optional<std::string> path;
                // A missing "uris" or one of another type leaves the path empty; reading the
                // variant as the wrong type would throw.
                if (auto uris = results.find("uris"); uris != results.end() &&
                                                     uris->second.containsValueOfType<std::vector<std::string>>()) {
                    const auto list = uris->second.get<std::vector<std::string>>();
                    if (!list.empty())
                        path = local_path_of(list.front());
                }
                // The handler runs on the connection's event loop thread, while the caller waits
                // on these values.
                std::lock_guard lock(mutex);
                responded = true;
                response = code;
                chosen = std::move(path);
                done.notify_all();
            });
        request->finishRegistration();
        // The loop needs its own thread, because this one sleeps below until the signal has been
        // handled.
        connection->enterEventLoopAsync();

        std::map<std::string, sdbus::Variant> options;
        options["handle_token"] = sdbus::Variant(token);
        options["modal"] = sdbus::Variant(true);
        std::vector<sdbus::Struct<std::string, std::vector<sdbus::Struct<std::uint32_t, std::string>>>> filters;
        for (const FileFilter& f : dialog.filters) {
            std::vector<sdbus::Struct<std::uint32_t, std::string>> patterns;
            // The 0 marks a glob pattern, as opposed to a MIME type. The extension "pdf" becomes
            // "*.pdf", and "*" stays as it is.
            for (const std::string& e : f.extensions)
                patterns.push_back(sdbus::Struct<std::uint32_t, std::string>(0u, e == "*" ? "*" : "*." + e));
            filters.emplace_back(f.name, patterns);
        }
        // Guards the call of front(), which needs at least one filter.
        if (!filters.empty()) {
            options["filters"] = sdbus::Variant(filters);
            options["current_filter"] = sdbus::Variant(filters.front());
        }
        if (dialog.name)
            options["current_name"] = sdbus::Variant(*dialog.name);
        if (dialog.folder) {
            // The portal takes the folder as bytes with a closing zero, not as a string, so "/tmp"
            // is sent as five bytes.
            std::vector<std::uint8_t> bytes(dialog.folder->begin(), dialog.folder->end());
            bytes.push_back(0);
            options["current_folder"] = sdbus::Variant(bytes);
        }
        std::string parent;
        // An X11 window is passed in hexadecimal, 0x2a00007 as "x11:2a00007". Without a window the
        // string stays empty and the dialog has no parent.
        if (dialog.parent && dialog.parent->window != 0) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "x11:%llx", static_cast<unsigned long long>(dialog.parent->window));
            parent = hex;
        }
        auto desktop = sdbus::createProxy(*connection, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop");
        sdbus::ObjectPath returned;
        // This returns as soon as the request exists; the user's choice comes later with the
        // signal.
        desktop->callMethod(dialog.save ? "SaveFile" : "OpenFile")
            .onInterface("org.freedesktop.portal.FileChooser")
            .withArguments(parent, std::string(dialog.save ? "Save As" : "Open"), options)
            .storeResultsTo(returned);
        if (std::string(returned) != handle)
            base::log::debug(kLog, "the portal answers on another request path than the one asked for");

        std::unique_lock lock(mutex);
        // The condition also covers a response that arrived before the wait began.
        done.wait(lock, [&] { return responded; });
        // Released before the loop is left, so that a handler waiting for the mutex can finish and
        // its thread can end.
        lock.unlock();
        connection->leaveEventLoop();
        // Only code 0 is a choice; every other code counts as answered without a path.
        return PortalOutcome{true, response == 0 ? chosen : std::nullopt};
    } catch (const sdbus::Error& e) {
        base::log::debug(kLog, "the file chooser portal did not answer: " + e.getMessage());
        return PortalOutcome{};
    } catch (const std::exception& e) {
        base::log::debug(kLog, std::string("the file chooser portal did not answer: ") + e.what());
        return PortalOutcome{};
    }
}

// `ran` is false both when zenity could not start and when it failed to show a dialog; a cancel
// has `ran` true and no path.
struct ZenityOutcome {
    bool ran = false;
    std::optional<std::string> path;
};

ZenityOutcome zenity_dialog(const PreparedDialog& dialog)
{
    std::vector<std::string> argv = {"zenity", "--file-selection", dialog.save ? "--title=Save As" : "--title=Open"};
    if (dialog.save)
        argv.push_back("--save");
    if (dialog.save)
        argv.push_back("--confirm-overwrite");
    // The slash after the folder makes zenity open inside it when no name follows. "/tmp" and
    // "a.pdf" give "/tmp/a.pdf".
    std::string start = dialog.folder ? *dialog.folder + "/" : std::string();
    if (dialog.name)
        start += *dialog.name;
    if (!start.empty())
        argv.push_back("--filename=" + start);
    // Builds zenity's form of a filter, a name and its patterns separated by spaces: "Pictures |
    // *.png *.jpg".
    for (const FileFilter& f : dialog.filters) {
        std::string patterns;
        for (const std::string& e : f.extensions)
            patterns += (patterns.empty() ? "" : " ") + (e == "*" ? std::string("*") : "*." + e);
        argv.push_back("--file-filter=" + f.name + " | " + patterns);
    }
    if (dialog.parent && dialog.parent->window != 0)
        argv.push_back("--attach=" + std::to_string(dialog.parent->window));

    const auto ran = run_program(argv, kMaxChosenPathBytes);
    if (!ran) {
        base::log::debug(kLog, "zenity could not start: " + ran.error());
        return {};
    }
    const int code = ran->status;
    std::string text = ran->output;
    // 1 is zenity's cancel; anything else but 0 means it could not show the dialog.
    if (code == 1)
        return ZenityOutcome{true, std::nullopt};
    if (code != 0)
        return {};
    // zenity ends the path it prints with a line break, which is not part of the name.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Output as long as the limit may have been cut off, so it is treated as no choice instead of
    // as a wrong path.
    if (text.empty() || text.size() >= kMaxChosenPathBytes)
        return ZenityOutcome{true, std::nullopt};
    return ZenityOutcome{true, std::move(text)};
}

}

// zenity is tried only when the portal gave no answer, so a cancelled portal dialog is not
// followed by another one. "Unavailable" is returned only when both failed.
FileDialogReply show_native_file_dialog(const PreparedDialog& dialog)
{
    const PortalOutcome portal = portal_dialog(dialog);
    if (portal.answered)
        return FileDialogPicked{portal.path};
    const ZenityOutcome zenity = zenity_dialog(dialog);
    if (zenity.ran)
        return FileDialogPicked{zenity.path};
    return FileDialogUnavailable{std::string(kNoFileChooser)};
}

}
