#pragma once

// Finding a language's ".aff"/".dic" pair among the dictionary folders and reading both files as
// UTF-8 text, converted from the character set the ".aff" file declares. Nothing is cached: every
// call searches the file system again, and callers keep what they load.

#include "proof/hunspell/dictionary_folders.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::proof::hunspell {

// The office extension folders of a locale list: "dict-" + the first locale's language, then
// "dict-" + its dashed form when that differs ("it_IT" gives dict-it and dict-it-IT).
[[nodiscard]] std::vector<std::string> dictionary_hints(std::span<const std::string> locales);
// Folder by folder (the configured folder of set_hunspell_dictionary_folder first), each folder
// with every locale of the list, so that a configured "it_CH" wins over the system's "it_IT".
[[nodiscard]] std::optional<DictionaryFiles> find_hunspell_dictionary(std::span<const std::string> locales);

struct DictionaryTexts {
    std::string aff;
    std::string dic;
};

// A whole dictionary file of at most 64 MiB, or "{path}: {system error}" or
// "{path}: too large ({size} bytes)".
[[nodiscard]] tl::expected<std::string, std::string> read_hunspell_file(const std::string& path);
// Both files read and decoded; the ".dic" file is not read when the ".aff" file fails.
[[nodiscard]] tl::expected<DictionaryTexts, std::string> read_dictionary_texts(const DictionaryFiles& files);
// The character set is the first "SET " line within the ".aff" file's first 8192 bytes (UTF-8
// without one): UTF-8, KOI8-R, windows-1251 or ISO-8859-2; any other gives
// "unsupported encoding {NAME}". UTF-8 files must be valid: "{.aff|.dic}: not UTF-8: ...".
[[nodiscard]] tl::expected<DictionaryTexts, std::string> decode_dictionary_texts(std::string_view aff,
                                                                                 std::string_view dic);

// Bytes below 0x80 as they are, the others through the table of the upper half.
[[nodiscard]] std::string decode_single_byte(std::string_view bytes, std::span<const char16_t> upper_half);
[[nodiscard]] std::string decode_iso8859_2(std::string_view bytes);

}
