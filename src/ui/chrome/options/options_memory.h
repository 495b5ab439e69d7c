#pragma once

// What the Options pages' sections keep between frames while the frame is open: the texts being
// typed and the list of found dictionaries with the proofing generation it was made for.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct FoundDictionary {
    std::string language;            // English, translated where shown
    std::optional<std::string> file;  // the ".dic" file found, or none
};

struct OptionsSectionsMemory {
    std::string engine_path;  // the Hunspell program being typed
    std::string ocr_engine;   // the OCR program being typed
    bool texts_loaded = false;
    std::optional<std::uint64_t> found_generation;
    std::vector<FoundDictionary> found;
};

}
