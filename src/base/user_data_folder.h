#pragma once

// The per-user data folder, "Norvel/NorvelCalvera" under the first of LOCALAPPDATA, XDG_DATA_HOME
// and HOME that is set and not empty, where the template preferences, the tashkeel learning and
// the local feedback live. Without any of them it lies in the shared temporary folder (TMPDIR when
// set and not empty, else "/tmp"), which anyone may write into: there it is only used while its
// two folders are this user's own and closed to everyone else.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::base {

// The value of an environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

struct UserDataPlace {
    std::string folder;         // ".../Norvel/NorvelCalvera"
    bool in_temporary = false;  // under the shared temporary folder
};

// Where the folder is for these variables; creates and checks nothing. An empty variable counts as
// unset: it would otherwise name a folder relative to wherever the program was started.
[[nodiscard]] UserDataPlace user_data_place(const EnvLookup& env);

// Why a folder of the shared temporary folder cannot be used; none when it is the user's own.
// Makes the two folders, closed to others, when they are missing.
[[nodiscard]] std::optional<std::string> private_data_folder_refusal(const std::string& folder);

// The folder for the process environment; none when it would lie in the shared temporary folder
// and is not (and cannot be made) private. `refusal`, when given, receives the reason.
[[nodiscard]] std::optional<std::string> user_data_folder(std::string* refusal = nullptr);

}
