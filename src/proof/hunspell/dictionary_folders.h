#pragma once

// Where Hunspell dictionaries lie on this machine: the folder named in the options, the user's own
// folder, the system's folders and the office suite's dictionary extensions.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::hunspell {

struct DictionaryFiles {
    std::string aff_path;
    std::string dic_path;
    friend bool operator==(const DictionaryFiles&, const DictionaryFiles&) = default;
};

// In search order, duplicates kept; folders are not checked for existence. `hints` are office
// extension folder names ("dict-en").
[[nodiscard]] std::vector<std::string> hunspell_dictionary_folders(const std::optional<std::string>& configured,
                                                                   std::span<const std::string> hints);
// The first locale whose ".aff" and ".dic" are both regular files in the folder.
[[nodiscard]] std::optional<DictionaryFiles> find_dictionary_in_folder(std::string_view folder,
                                                                       std::span<const std::string> locales);
[[nodiscard]] bool is_regular_file(const std::string& path);

}
