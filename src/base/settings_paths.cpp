/*
 * Builds the paths of the settings folder and the control key from environment variables, a port
 * and the sandbox file. The two-argument control_key_path asks flatpak_instance_id, which limits
 * the file's size and checks its UTF-8 before instance_id_from_text searches its lines. A failure
 * on that route gives none, and the key's name then falls back to the port.
 */
#include "base/settings_paths.h"

#include "base/env.h"
#include "base/files.h"
#include "base/utf8.h"

namespace calvera::base {

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    // An empty folder gets no separator, so the result stays relative: "" and "a" give "a", not
    // "/a".
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += name;
    return out;
}

std::optional<std::string> settings_dir()
{
    if (auto xdg = base::env::get("XDG_CONFIG_HOME"); xdg && !xdg->empty())
        return join_path(*xdg, "calvera");
    if (auto home = base::env::get("HOME"))
        return join_path(join_path(*home, ".config"), "calvera");
    return std::nullopt;
}

std::optional<std::string> instance_id_from_text(std::string_view text)
{
    constexpr std::string_view kPrefix = "instance-id=";
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.starts_with(kPrefix))
            continue;
        const std::string_view id = base::trim_whitespace(line.substr(kPrefix.size()));
        // The first line with the prefix decides; an empty or malformed id there gives none, and
        // later lines are not tried.
        if (id.empty())
            return std::nullopt;
        // Refusing "/" and "." keeps an id read here within a single file name when
        // control_key_path appends it.
        for (char c : id) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_';
            if (!ok)
                return std::nullopt;
        }
        return std::string(id);
    }
    return std::nullopt;
}

std::optional<std::string> flatpak_instance_id(std::string_view info_path)
{
    auto bytes = base::read_file_limited(info_path, 1024 * 1024, "sandbox file");
    if (!bytes)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!base::utf8::is_valid(text))
        return std::nullopt;
    return instance_id_from_text(text);
}

std::string control_key_path(std::string_view settings_folder, std::uint16_t port,
                             const std::optional<std::string>& instance_id)
{
    if (instance_id)
        return join_path(settings_folder, "control-key." + *instance_id);
    return join_path(settings_folder, "control-key.local-" + std::to_string(port));
}

std::string control_key_path(std::string_view settings_folder, std::uint16_t port)
{
    return control_key_path(settings_folder, port, flatpak_instance_id());
}

}
