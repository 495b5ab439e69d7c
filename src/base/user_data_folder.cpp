/*
 * Picks the per-user data folder from environment variables and vets it only when it falls back to
 * the temporary one. user_data_place builds the path without touching the disk. user_data_folder
 * passes that path to private_data_folder_refusal when in_temporary is set; a text coming back is
 * the reason for refusal, and nullopt means the folder may be used.
 */
#include "base/user_data_folder.h"

#include "base/env.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace calvera::base {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVendorFolder = "Norvel";
constexpr std::string_view kProgramFolder = "NorvelCalvera";
constexpr std::string_view kTemporaryDefault = "/tmp";

std::string system_error_text() { return std::strerror(errno); }

}

UserDataPlace user_data_place(const EnvLookup& env)
{
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
        std::optional<std::string> v = env(name);
        if (v && v->empty())
            return std::nullopt;
        return v;
    };
    UserDataPlace out;
    fs::path base;
    if (auto local = value("LOCALAPPDATA"))
        base = *local;
    else if (auto data = value("XDG_DATA_HOME"))
        base = *data;
    else if (auto home = value("HOME"))
        base = *home;
    else {
        base = value("TMPDIR").value_or(std::string(kTemporaryDefault));
        out.in_temporary = true;
    }
    // With only HOME=/home/u set, this gives /home/u/Norvel/NorvelCalvera and in_temporary stays
    // false.
    out.folder = (base / kVendorFolder / kProgramFolder).string();
    return out;
}

std::optional<std::string> private_data_folder_refusal(const std::string& folder)
{
    const fs::path program(folder);
    // The vendor folder first, so the program folder is only ever made inside a private one.
    for (const fs::path& step : {program.parent_path(), program}) {
        struct stat st{};
        // lstat looks at a link itself and not at its target, so a symbolic link fails the S_ISDIR
        // test below.
        if (::lstat(step.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return system_error_text();
            // EEXIST means the folder appeared since the first lstat; the second one reads it, and
            // it must pass the same checks.
            if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
                return system_error_text();
            if (::lstat(step.c_str(), &st) != 0)
                return system_error_text();
        }
        // A link, a folder someone else made or one others may write into could hand the files to
        // them or swap them under the program.
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return "the folder " + step.string() + " is not private";
    }
    return std::nullopt;
}

std::optional<std::string> user_data_folder(std::string* refusal)
{
    const UserDataPlace place = user_data_place([](std::string_view name) { return env::get(name); });
    if (place.in_temporary) {
        if (std::optional<std::string> why = private_data_folder_refusal(place.folder)) {
            if (refusal)
                *refusal = std::move(*why);
            return std::nullopt;
        }
    }
    // A place outside the temporary folder is returned as computed, and may not exist yet.
    return place.folder;
}

}
