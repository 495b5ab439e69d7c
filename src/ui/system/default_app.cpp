/*
 * Registers the program's desktop entry as the default for a fixed set of document types by
 * running xdg-mime once. Before the process starts, a Flatpak sandbox is ruled out and the entry
 * is looked for in the XDG data folders, so the common obstacles get their own message. What
 * xdg-mime writes to its error stream is turned into a short text when it fails.
 */
#include "ui/system/default_app.h"

#include "base/env.h"
#include "base/process.h"
#include "base/text_lines.h"
#include "base/utf8.h"

#include <cerrno>
#include <sys/stat.h>

namespace calvera::ui {

namespace {

constexpr std::size_t kShownErrorChars = 200;
constexpr std::string_view kMimeTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.ms-word.document.macroEnabled.12",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template",
    "application/vnd.ms-word.template.macroEnabled.12",
    "application/msword",
    "application/msword-template",
    "application/rtf",
    "text/rtf",
    "application/vnd.oasis.opendocument.text",
};

bool absolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

// Either sign is enough: the variable Flatpak sets, or the info file at the sandbox's root, which
// still tells when the environment was cleared.
bool in_sandbox()
{
    if (base::env::is_set("FLATPAK_ID"))
        return true;
    struct stat info {};
    return ::lstat("/.flatpak-info", &info) == 0;
}

}

// The user's folder comes first, so its entry is found before a system one. Relative and empty
// entries are dropped: with no data home, HOME "/home/me" and dirs "/a::rel:/b", the result is
// "/home/me/.local/share", "/a", "/b".
std::vector<std::string> desktop_data_folders(std::optional<std::string> data_home, std::optional<std::string> home,
                                              std::optional<std::string> data_dirs)
{
    std::vector<std::string> folders;
    if (absolute(data_home))
        folders.push_back(*data_home);
    else if (absolute(home))
        folders.push_back(*home + "/.local/share");
    const std::string dirs = data_dirs && !data_dirs->empty() ? *data_dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The bound includes the end of the string, so after a trailing colon one last empty entry is
    // cut, skipped, and the loop ends.
    while (start <= dirs.size()) {
        const std::size_t colon = dirs.find(':', start);
        const std::string entry = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!entry.empty() && entry.front() == '/')
            folders.push_back(entry);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return folders;
}

// Shows only the first line that isn't blank, cut to kShownErrorChars; with no such line and exit
// code 3 the text is "xdg-mime failed (exit status: 3)".
std::string xdg_mime_failure(std::string_view standard_error, int exit_code)
{
    const std::string text = base::utf8::decode_lossy(standard_error);
    std::optional<std::string> first;
    base::for_each_line(text, [&](std::string_view line) {
        const std::string_view trimmed = base::trim_whitespace(line);
        if (trimmed.empty())
            return true;
        first = std::string(base::utf8::take_chars(trimmed, kShownErrorChars));
        return false;
    });
    if (first)
        return "xdg-mime failed: " + *first;
    return "xdg-mime failed (exit status: " + std::to_string(exit_code) + ")";
}

tl::expected<void, std::string> register_default_app()
{
    if (in_sandbox())
        return tl::make_unexpected(std::string("the Flatpak sandbox can't change default apps; choose Norvel Calvera "
                                               "under Open With in your file manager or system settings"));
    bool installed = false;
    for (const std::string& folder : desktop_data_folders(base::env::get_utf8("XDG_DATA_HOME"),
                                                          base::env::get_utf8("HOME"),
                                                          base::env::get_utf8("XDG_DATA_DIRS"))) {
        struct stat info {};
        const std::string entry = folder + "/applications/" + std::string(kDesktopEntry);
        // stat follows links, so a linked desktop entry counts as installed, while a folder of
        // that name does not.
        if (::stat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            installed = true;
            break;
        }
    }
    if (!installed)
        return tl::make_unexpected(std::string(kDesktopEntry) +
                                   " isn't installed (an AppImage needs desktop integration first)");
    base::process::Command command;
    command.program = "xdg-mime";
    command.args = {"default", std::string(kDesktopEntry)};
    // All types go into one call after the entry's name, so there is one exit status to judge.
    for (std::string_view type : kMimeTypes)
        command.args.emplace_back(type);
    command.lookup = base::process::Lookup::SearchPath;
    command.out = base::process::Stdio::pipe();
    command.err = base::process::Stdio::pipe();
    auto ran = base::process::run(command);
    if (!ran) {
        // ENOENT here means that the program wasn't found on the search path, which the user can
        // mend by installing it; other start errors keep their own text.
        if (ran.error().code == ENOENT)
            return tl::make_unexpected(std::string("xdg-mime isn't installed (it comes with xdg-utils)"));
        return tl::make_unexpected("couldn't run xdg-mime: " + ran.error().message());
    }
    if (ran->status.success())
        return {};
    return tl::make_unexpected(xdg_mime_failure(ran->err, ran->status.shell_code()));
}

}
