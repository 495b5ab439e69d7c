#pragma once

// The user's own templates: document files in the "user" subfolder of the templates folder, each
// with an optional JSON sidecar ("Budget.docx" beside "Budget.nvtpl.json") holding what the
// gallery shows and searches.

#include "templates/manifest.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::templates {

// The category of every user template, in place of a category code.
inline constexpr std::string_view kUserCategory = "User";
inline constexpr std::size_t kMaxUserFolderEntries = 8192;
inline constexpr std::size_t kMaxUserTemplates = 4096;

struct UserSidecar {
    std::string name;
    std::string subject;
    std::string details;
    std::vector<std::string> keywords;
    std::vector<std::string> tags;
    std::optional<Language> language;
    PageDefaults page_defaults;
    friend bool operator==(const UserSidecar&, const UserSidecar&) = default;
};

struct UserTemplate {
    UserSidecar sidecar;  // the defaults when there is none, with the name filled in
    std::string id;       // "user:" and the file name
    std::string path;     // canonical
    std::uint64_t size = 0;
    friend bool operator==(const UserTemplate&, const UserTemplate&) = default;
};

[[nodiscard]] Result<UserSidecar> parse_user_sidecar(std::string_view text);
[[nodiscard]] std::string user_sidecar_to_pretty_json(const UserSidecar& sidecar);
// The template's path with its extension replaced by "nvtpl.json".
[[nodiscard]] std::string sidecar_path_for(const std::string& template_path);

[[nodiscard]] Result<void> validate_user_metadata(const UserSidecar& sidecar);
// In file-name order; a missing folder is an empty list. The first fault fails the whole scan.
[[nodiscard]] Result<std::vector<UserTemplate>> scan_user_templates(const std::string& folder);
// Never replaces: a taken template or sidecar name is refused before anything is written.
[[nodiscard]] Result<std::string> save_user_template(const std::string& folder, std::string_view file_name,
                                                     std::span<const std::uint8_t> bytes, const UserSidecar& sidecar);
// The catalogue record of a scanned template; reads the file to take its digest.
[[nodiscard]] Result<Template> user_template_entry(const UserTemplate& user);

}
