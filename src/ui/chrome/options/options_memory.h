#pragma once

// What the Options pages' sections keep between frames while the frame is open: the texts being
// typed, the list of found dictionaries with the proofing generation it was made for, and the
// custom dictionary's import and export under way, and the state of text recognition's engine and
// language packs.

#include "json/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::ocr {
struct OcrPackState;
}

namespace calvera::ui {

struct DictionarySlot;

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
    // The custom dictionary's import or export waiting for its file dialog, and the preview of an
    // import not yet merged (the file and the preview's answer).
    enum class DictionaryFile : std::uint8_t { None, Import, Export };
    DictionaryFile dictionary_pending = DictionaryFile::None;
    std::shared_ptr<DictionarySlot> dictionary_slot;
    std::optional<std::pair<std::string, json::Value>> import_preview;
    // Text recognition: the engine found for the settings (none until first shown), the language
    // pack download under way and the last outcome; made when the section first shows, so that
    // the state need not parse the download's workers and channels.
    std::shared_ptr<ocr::OcrPackState> ocr_packs;
    bool ocr_probed = false;
};

}
