/*
 * Turns a request for an open or save dialog into a prepared dialog and gets it answered away from
 * the frame loop. A requester puts a job with its own reply sender on a channel; pump_file_dialogs
 * drains that channel, prepares each job and starts a thread that runs run_file_dialog. That
 * thread asks the probe, shows the dialog through the component, sends one reply and then wakes
 * the host. The rest supplies the filter lists, the check for a usable file chooser, and scripted
 * answers that share one locked queue.
 */
#include "ui/dialogs/file_dialog_runner.h"

#include "base/env.h"
#include "base/log.h"
#include "base/process.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "formats/registry.h"
#include "ui/dialogs/revision_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace calvera::ui {

namespace {

constexpr std::string_view kLog = "NorvelCalvera::file_dialogs";

struct SaveFormat {
    std::string_view extension;
    std::string_view label;
};

// The order here is the order of the filters in a save dialog. Extensions are lower case without a
// dot, because they are compared exactly with a lower-cased one. The array size must match the
// rows: too small a list would leave entries with an empty extension and label, which would show
// up as blank filters.
constexpr std::array<SaveFormat, 14> kSaveFormats = {{
    {"docx", "Word Document"},
    {"docm", "Word Macro-Enabled Document"},
    {"dotx", "Word Template"},
    {"dotm", "Word Macro-Enabled Template"},
    {"pdf", "PDF"},
    {"txt", "Plain Text"},
    {"md", "Markdown"},
    {"html", "Web Page"},
    {"rtf", "Rich Text Format"},
    {"odt", "OpenDocument Text"},
    {"tex", "LaTeX"},
    {"png", "PNG Image"},
    {"json", "JSON"},
    {"xml", "XML"},
}};

// The extension of a suggested name's last component, lower-cased; empty for none.
std::string lowered_extension(std::string_view name)
{
    const std::string_view ext = path_extension(name);
    // An extension that is not valid UTF-8 counts as none, so save_filters falls back to docx.
    return base::utf8::is_valid(ext) ? base::to_ascii_lower(ext) : std::string();
}

// Puts text in double quotes for log lines, with a backslash before each quote or backslash: a"b
// becomes "a\"b". Other characters pass unchanged.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}

tl::expected<ProgramRun, std::string> run_program(const std::vector<std::string>& argv, std::size_t keep_output_bytes)
{
    // Without this check argv[0] and begin() + 1 below would be undefined. The caller gets the
    // same kind of text as for a program that does not exist.
    if (argv.empty())
        return tl::make_unexpected(std::string(std::strerror(ENOENT)));
    base::process::Command command;
    command.program = argv[0];
    command.args.assign(argv.begin() + 1, argv.end());
    command.lookup = base::process::Lookup::SearchPath;
    command.out = base::process::Stdio::pipe();
    auto ran = base::process::run(command, {.keep_output_bytes = keep_output_bytes});
    // Only a run that could not be carried out is an error here; a program that ran and failed
    // comes back as a ProgramRun with a nonzero status.
    if (!ran)
        return tl::make_unexpected(ran.error().message());
    return ProgramRun{ran->status.shell_code(), std::move(ran->out)};
}

std::string request_debug_text(const FileDialogRequest& request)
{
    if (const auto* open = std::get_if<OpenFileRequest>(&request))
        return "Open { purpose: " + quoted(open->purpose) + " }";
    if (const auto* save = std::get_if<SaveFileRequest>(&request))
        return "Save { name: " + quoted(save->name) + " }";
    // The last alternative is taken without a test, so a new kind of request needs its own branch
    // above or std::get throws.
    const auto& in = std::get<SaveFileInRequest>(request);
    return "SaveIn { name: " + quoted(in.name) + ", directory: " + (in.folder ? "Some(" + quoted(*in.folder) + ")" : "None") +
           " }";
}

// Compares exactly, so the caller lower-cases first. An unknown extension gives an empty label,
// which save_filters uses as its test for a format it can't offer.
std::string_view save_format_label(std::string_view extension)
{
    for (const SaveFormat& f : kSaveFormats)
        if (f.extension == extension)
            return f.label;
    return {};
}

// Lists all save formats with the suggested name's own format first. "Report.PDF" gives pdf, so
// PDF leads and the other 13 follow in table order; "notes.xyz" is not in the table, so Word
// Document leads.
std::vector<FileFilter> save_filters(std::string_view suggested_name)
{
    std::string current = lowered_extension(suggested_name);
    if (save_format_label(current).empty())
        current = "docx";
    std::vector<FileFilter> out;
    auto add = [&](const SaveFormat& f) {
        out.push_back(FileFilter{std::string(f.label) + " (*." + std::string(f.extension) + ")",
                                 {std::string(f.extension)}});
    };
    // Two passes over the table, first the current format and then the others, keep the table's
    // order and list no format twice.
    for (const SaveFormat& f : kSaveFormats)
        if (f.extension == current)
            add(f);
    for (const SaveFormat& f : kSaveFormats)
        if (f.extension != current)
            add(f);
    return out;
}

// Picks the filters by exact purpose name. "document" has no branch of its own: it and any unknown
// purpose get the document filters at the end.
std::vector<FileFilter> open_filters(std::string_view purpose)
{
    if (purpose == "font")
        return {{"Fonts", {"ttf", "otf", "ttc", "otc", "woff", "woff2"}}};
    if (purpose == "recipients")
        return {{"Recipient lists", {"csv", "tsv", "txt", "xlsx", "xlsm", "xls", "ods"}}, {"All files", {"*"}}};
    if (purpose == "accountPicture")
        return {{"PNG / JPEG / WebP", {"png", "jpg", "jpeg", "webp"}}};
    if (purpose == "picture")
        return {{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "bmp", "wmf", "emf"}}};
    // Every format the program reads, as the format registry knows them, so that a file the open
    // path takes is never hidden by the filter. Page output is written only, and the flat
    // OpenDocument file is known by name alone.
    FileFilter documents{"Documents", {}};
    for (const formats::FileFormat& format : formats::file_formats()) {
        const bool read = format.route != formats::FormatRoute::Pdf && format.route != formats::FormatRoute::Png &&
                          !(format.route == formats::FormatRoute::Text && format.text == formats::TextFormat::FlatOdt);
        if (read)
            documents.extensions.emplace_back(format.extension);
    }
    return {std::move(documents), {"Word document", {"docx"}}, {"All files", {"*"}}};
}

// Fills in what the component needs. An open dialog keeps save false and has no name or folder;
// both save requests set the name and take their filters from it, and only SaveFileInRequest can
// give a starting folder.
PreparedDialog prepare_dialog(const FileDialogRequest& request, const std::optional<ParentWindow>& parent)
{
    PreparedDialog dialog;
    dialog.parent = parent;
    if (const auto* open = std::get_if<OpenFileRequest>(&request)) {
        dialog.filters = open_filters(open->purpose);
        return dialog;
    }
    dialog.save = true;
    if (const auto* save = std::get_if<SaveFileRequest>(&request)) {
        dialog.name = save->name;
        dialog.filters = save_filters(save->name);
        return dialog;
    }
    const auto& in = std::get<SaveFileInRequest>(request);
    dialog.name = in.name;
    // A folder that converts to an empty text is no starting folder.
    if (in.folder && !in.folder->empty())
        dialog.folder = in.folder;
    dialog.filters = save_filters(in.name);
    return dialog;
}

// Ties a requester and a pump together through one unbounded channel. The pump's parent stays
// empty here, so dialogs have no parent window until the host sets it.
FileDialogChannel file_dialog_channel(FileDialogComponent component, FileDialogProbe probe, std::function<void()> wake)
{
    auto [sender, receiver] = base::chan::unbounded<FileDialogJob>();
    auto pump = std::make_unique<FileDialogPump>();
    pump->requests = std::move(receiver);
    pump->component = std::move(component);
    pump->probe = std::move(probe);
    pump->wake = std::move(wake);
    FileDialogRequester requester = [sender = std::move(sender)](const FileDialogRequest& request) {
        auto [reply_sender, reply_receiver] = base::chan::unbounded<FileDialogReply>();
        // A pump that is gone drops the job, and with it the reply's sender: the receiver then sees
        // a closed channel.
        (void)sender.send(FileDialogJob{request, std::move(reply_sender)});
        // A structured binding is not moved by a plain return, so the move is spelled out.
        return std::move(reply_receiver);
    };
    return FileDialogChannel{std::move(requester), std::move(pump)};
}

void run_file_dialog(const PreparedDialog& dialog, const FileDialogProbe& probe, const FileDialogComponent& component,
                     const base::chan::Sender<FileDialogReply>& reply, const std::function<void()>& wake)
{
    // The starting answer is a pick without a path, so with neither a probe message nor a
    // component the requester sees a cancel.
    FileDialogReply answer = FileDialogPicked{};
    std::optional<std::string> unavailable = probe ? probe() : std::nullopt;
    // A message from the probe replaces showing the dialog; the component is not called at all.
    if (unavailable) {
        answer = FileDialogUnavailable{*unavailable};
    } else if (component) {
        answer = component(dialog);
        if (auto* picked = std::get_if<FileDialogPicked>(&answer); picked && picked->path)
            picked->path = base::utf8::decode_lossy(*picked->path);
    }
    (void)reply.send(std::move(answer));
    // Waking comes after sending, so that the woken loop finds the reply already in the channel.
    if (wake)
        wake();
}

// Drains the channel until it is empty or closed; either ends the loop. The parent is read for
// each job, so a change made between two pumps applies to the next dialog.
void pump_file_dialogs(FileDialogPump& pump)
{
    while (true) {
        auto received = pump.requests.try_recv();
        if (received.status != base::chan::RecvStatus::Ok)
            return;
        FileDialogJob job = std::move(*received.value);
        PreparedDialog dialog = prepare_dialog(job.request, pump.parent);
        // The thread gets its own copies of the callbacks and owns the reply sender, so it holds
        // no reference to the pump, which may go away while a dialog is still open.
        auto body = [dialog = std::move(dialog), probe = pump.probe, component = pump.component,
                     reply = std::move(job.reply), wake = pump.wake] {
            run_file_dialog(dialog, probe, component, reply, wake);
        };
        // When no thread starts, the job's reply sender goes away with the body. The requester
        // then sees a closed channel, which poll_file_dialog treats as a cancel.
        if (!base::spawn_thread("file dialog", std::move(body)))
            base::log::error(kLog, std::string("couldn't wait for the file dialog: ") + std::strerror(EAGAIN));
    }
}

// Walks the colon-separated list and stops at the first hit. "/a::/b" tests /a/zenity and
// /b/zenity; the empty entry is skipped and does not stand for the current folder.
bool zenity_on_path(const std::optional<std::string>& path_variable)
{
    if (!path_variable)
        return false;
    std::string_view rest = *path_variable;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            const std::string candidate = std::string(folder) + "/zenity";
            // stat follows symbolic links, so a link to a regular file counts too.
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                return true;
        }
        // No colon is left, so the folder just tested was the last one.
        if (colon == std::string_view::npos)
            return false;
        rest = rest.substr(colon + 1);
    }
}

std::optional<std::string> desktop_file_chooser_probe()
{
    // Looking through PATH is cheaper than starting a program, so it comes first.
    if (zenity_on_path(base::env::get("PATH")))
        return std::nullopt;
    // Reading the portal's version property shows whether a FileChooser is there. Only the exit
    // status matters, so no output is kept. The wait can last up to ten seconds, which is why this
    // belongs on the dialog thread.
    const auto status = run_program({"dbus-send", "--session", "--print-reply=literal", "--reply-timeout=10000",
                                     "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                     "org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.portal.FileChooser",
                                     "string:version"},
                                    0);
    // If dbus-send can't be run, nothing is known about the portal, so the dialog is tried instead
    // of being ruled out.
    if (!status) {
        base::log::debug(kLog, "couldn't ask D-Bus for the file chooser portal: " + status.error());
        return std::nullopt;
    }
    if (status->status == 0)
        return std::nullopt;
    return std::string(kNoFileChooser);
}

// Held through a shared_ptr, so copies of a ScriptedFileDialogs, such as one captured in a
// component, use the same answers and the same record. The mutex guards the fields below it, since
// answers are asked for on dialog threads.
struct ScriptedFileDialogs::Shared {
    std::mutex mutex;
    std::vector<std::string> answers;
    std::size_t next = 0;
    std::vector<PreparedDialog> shown;
};

ScriptedFileDialogs::ScriptedFileDialogs(std::vector<std::string> answers) : m_shared(std::make_shared<Shared>())
{
    m_shared->answers = std::move(answers);
}

FileDialogReply ScriptedFileDialogs::answer(const PreparedDialog& dialog)
{
    std::lock_guard lock(m_shared->mutex);
    // Recorded before the answer is chosen, so a dialog shown after the list ran out is in the
    // record too.
    m_shared->shown.push_back(dialog);
    if (m_shared->next >= m_shared->answers.size())
        return FileDialogPicked{};
    const std::string line = m_shared->answers[m_shared->next++];
    // Both prefixes are five characters long: "path:/a/b" gives "/a/b". A bare "path:" gives an
    // empty path, which is not the same as a cancel.
    if (line.starts_with("path:"))
        return FileDialogPicked{line.substr(5)};
    if (line.starts_with("fail:"))
        return FileDialogUnavailable{line.substr(5)};
    // "cancel" is not tested for; any line without one of the two prefixes cancels.
    return FileDialogPicked{};
}

std::vector<PreparedDialog> ScriptedFileDialogs::shown() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->shown;
}

}
