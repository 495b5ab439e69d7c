/*
 * Derives the folder of installed data from the program's own path. The path is read from
 * /proc/self/exe, split into components, checked for the bundle layout at its end and joined again
 * from its leading components. Apart from reading that link this is text work, so the folder
 * returned need not exist.
 */
#include "base/resource_dir.h"

#include <climits>
#include <vector>

#include <unistd.h>

namespace calvera::base {

namespace {

struct Components {
    bool rooted = false;
    std::vector<std::string_view> names;
};

Components components_of(std::string_view path)
{
    Components out;
    out.rooted = path.starts_with('/');
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t cut = path.find('/', from);
        const std::string_view name = path.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from);
        // A leading "." is a step of its own ("./program"); later ones say nothing.
        if (!name.empty() && (name != "." || (out.names.empty() && !out.rooted)))
            out.names.push_back(name);
        if (cut == std::string_view::npos)
            break;
        from = cut + 1;
    }
    return out;
}

std::string text_of(const Components& path, std::size_t count)
{
    std::string out = path.rooted ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += '/';
        out += path.names[i];
    }
    return out;
}

}

bool has_app_extension(std::string_view path)
{
    const Components parts = components_of(path);
    if (parts.names.empty())
        return false;
    const std::string_view name = parts.names.back();
    if (name == "." || name == "..")
        return false;
    // Only the last dot counts and it needs a stem before it: "Name.app" passes, ".app" and
    // "Name.app.bak" do not.
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "app";
}

std::string resource_dir_for_exe(std::string_view exe)
{
    const Components parts = components_of(exe);
    // The executable's folder: every component but the last.
    if (parts.names.empty())
        return {};
    const std::size_t folder = parts.names.size() - 1;
    if (folder == 0 && !parts.rooted)
        return {};
    // "/X/Name.app/Contents/MacOS/program" has five names, so `folder` is 4; the first three are
    // joined and the suffix gives "/X/Name.app/Contents/Resources/clv".
    if (folder >= 3 && parts.names[folder - 1] == "MacOS" && parts.names[folder - 2] == "Contents" &&
        has_app_extension(parts.names[folder - 3]))
        return text_of(parts, folder - 1) + "/Resources/clv";
    return text_of(parts, folder);
}

std::optional<std::string> running_program_path()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error and adds no terminator, so a result that fills
    // the buffer is refused as possibly cut.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<std::string> current_resource_dir()
{
    const std::optional<std::string> program = running_program_path();
    if (!program)
        return std::nullopt;
    return resource_dir_for_exe(*program);
}

}
