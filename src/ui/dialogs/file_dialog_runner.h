#pragma once

// Native file dialogs without blocking the frame loop. The interface asks through a requester that
// puts the request on a channel; the frame hooks pump the channel every frame and start one
// "file dialog" thread per request, which shows the dialog and answers on the request's own reply
// channel. What shows the dialog is swappable: the desktop portal or zenity in the program, a
// scripted stand-in in tests.

#include "base/chan.h"

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui {

struct OpenFileRequest {
    std::string purpose;  // "document", "picture", "font", "recipients", ...
    friend bool operator==(const OpenFileRequest&, const OpenFileRequest&) = default;
};
struct SaveFileRequest {
    std::string name;  // suggested file name
    friend bool operator==(const SaveFileRequest&, const SaveFileRequest&) = default;
};
struct SaveFileInRequest {
    std::string name;
    std::optional<std::string> folder;
    friend bool operator==(const SaveFileInRequest&, const SaveFileInRequest&) = default;
};
using FileDialogRequest = std::variant<OpenFileRequest, SaveFileRequest, SaveFileInRequest>;

// The debug form of log lines: Open { purpose: "document" }.
[[nodiscard]] std::string request_debug_text(const FileDialogRequest& request);

// The one answer of a dialog: a path (none when the user cancelled), or the text saying that no
// dialog could be shown.
struct FileDialogPicked {
    std::optional<std::string> path;  // valid UTF-8: the runner converts lossily
    friend bool operator==(const FileDialogPicked&, const FileDialogPicked&) = default;
};
struct FileDialogUnavailable {
    std::string text;
    friend bool operator==(const FileDialogUnavailable&, const FileDialogUnavailable&) = default;
};
using FileDialogReply = std::variant<FileDialogPicked, FileDialogUnavailable>;

inline constexpr std::string_view kNoFileChooser = "no xdg-desktop-portal FileChooser on the session bus and no zenity";

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// The parent window's window-system handles, when the frame host knows them.
struct ParentWindow {
    std::uint64_t window = 0;  // X11 window id
    std::string display;
    friend bool operator==(const ParentWindow&, const ParentWindow&) = default;
};

// A dialog as the pump prepares it: everything the component needs to show it.
struct PreparedDialog {
    bool save = false;
    std::vector<FileFilter> filters;
    std::optional<std::string> folder;
    std::optional<std::string> name;
    std::optional<ParentWindow> parent;
    friend bool operator==(const PreparedDialog&, const PreparedDialog&) = default;
};

// Shows a prepared dialog and waits for it (on the "file dialog" thread). A component that can
// tell that it cannot show anything answers with FileDialogUnavailable.
using FileDialogComponent = std::function<FileDialogReply(const PreparedDialog&)>;

// Decides before showing whether the desktop can show a file chooser at all; none when it can.
using FileDialogProbe = std::function<std::optional<std::string>()>;

struct FileDialogJob {
    FileDialogRequest request;
    base::chan::Sender<FileDialogReply> reply;
};

// What the frame host keeps: the receiving end of the requests and how dialogs are shown.
struct FileDialogPump {
    base::chan::Receiver<FileDialogJob> requests;
    FileDialogComponent component;
    FileDialogProbe probe;
    std::function<void()> wake;
    std::optional<ParentWindow> parent;
};

using FileDialogRequester = std::function<base::chan::Receiver<FileDialogReply>(const FileDialogRequest&)>;

struct FileDialogChannel {
    FileDialogRequester requester;
    std::unique_ptr<FileDialogPump> pump;
};

// The requester (shareable) and the pump state for the frame host. A request sent after the pump
// is gone returns a receiver that reports a closed channel.
[[nodiscard]] FileDialogChannel file_dialog_channel(FileDialogComponent component, FileDialogProbe probe,
                                                    std::function<void()> wake);

// Takes every waiting request without blocking and starts its dialog thread.
void pump_file_dialogs(FileDialogPump& pump);

// The body of one "file dialog" thread: probe, show, answer, wake.
void run_file_dialog(const PreparedDialog& dialog, const FileDialogProbe& probe, const FileDialogComponent& component,
                     const base::chan::Sender<FileDialogReply>& reply, const std::function<void()>& wake);

[[nodiscard]] PreparedDialog prepare_dialog(const FileDialogRequest& request, const std::optional<ParentWindow>& parent);

// The filter sets of open dialogs by purpose, and the save formats with the current one first.
[[nodiscard]] std::vector<FileFilter> open_filters(std::string_view purpose);
[[nodiscard]] std::vector<FileFilter> save_filters(std::string_view suggested_name);
[[nodiscard]] std::string_view save_format_label(std::string_view extension);

// Whether a regular file named zenity is in one of the PATH folders (execute permission is not
// asked: the dialog may still manage).
[[nodiscard]] bool zenity_on_path(const std::optional<std::string>& path_variable);

struct ProgramRun {
    int status = 0;  // exit status; 128 + signal when a signal ended it
    std::string output;  // standard output, at most the bytes asked for
};

// Runs a program found on the search path, arguments as given, standard input and error on the
// null device, and waits for it; the reason when it could not start.
[[nodiscard]] tl::expected<ProgramRun, std::string> run_program(const std::vector<std::string>& argv,
                                                                std::size_t keep_output_bytes);

// The program's probe: zenity on the search path, or a portal that answers dbus-send.
[[nodiscard]] std::optional<std::string> desktop_file_chooser_probe();

// The program's component: the portal's FileChooser over the session bus, zenity where no portal
// answers; defined beside the bus code.
[[nodiscard]] FileDialogReply show_native_file_dialog(const PreparedDialog& dialog);

// A stand-in for tests and scripted runs: answers in order from a list of lines, "path:/a/b",
// "cancel" or "fail:text"; an exhausted list cancels. Thread-safe.
class ScriptedFileDialogs {
public:
    explicit ScriptedFileDialogs(std::vector<std::string> answers);
    [[nodiscard]] FileDialogReply answer(const PreparedDialog& dialog);
    [[nodiscard]] std::vector<PreparedDialog> shown() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}
