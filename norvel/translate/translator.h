#pragma once

// Routing a language pair to one pack or two through English, opening a translator for a pack
// (its files checked first, then loaded into the engine) and translating one piece of text.
//
// The neural engine that runs the packs' models is a platform facility this system does not
// carry. The engine is therefore an interface of the five operations translation needs; the one
// built in reads the SentencePiece vocabularies for real and has no model runner, so it answers
// every translation with the engine-failure error.

#include "translate/catalog.h"

#include <tl/expected.hpp>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::translate {

inline constexpr std::size_t kMaxTranslateInputBytes = 32'768;
inline constexpr std::size_t kMaxTranslateOutputBytes = 1'000'000;

enum class TranslateError : std::uint8_t {
    Cancelled = 0,
    NoRoute = 1,
    CatalogInvalid = 2,
    BadInput = 3,
    ModelInvalid = 4,
    EngineFailed = 5,
};
[[nodiscard]] std::string_view translate_error_message(TranslateError error);

// The catalogue form of a language code: "zh-TW" becomes "zh-Hant", "pt-BR" "pt", "en-US" "en".
[[nodiscard]] std::string normalize_language_code(std::string_view code);

// One pack, or the pack into English followed by the pack out of it. The pointers stay valid as
// long as the catalogue they came from (the built-in one lives for the whole process).
using TranslationRoute = std::vector<const ModelPack*>;
[[nodiscard]] std::optional<TranslationRoute> translation_route(
    std::string_view source, std::string_view target,
    const tl::expected<Catalog, CatalogInvalid>& catalog = translation_catalog());

// What the engine gives back for its operations.
class EngineModel {
public:
    virtual ~EngineModel() = default;
};
class EngineVocabulary {
public:
    virtual ~EngineVocabulary() = default;
};
class EngineTranslator {
public:
    virtual ~EngineTranslator() = default;
    // Has no failure: a translator that cannot translate answers with an empty text.
    [[nodiscard]] virtual std::string translate(std::string_view text) = 0;
};

class TranslationEngine {
public:
    virtual ~TranslationEngine() = default;
    [[nodiscard]] virtual tl::expected<std::unique_ptr<EngineModel>, std::string> parse_model(
        std::span<const std::uint8_t> bytes) = 0;
    virtual void prepare_model(EngineModel& model) = 0;
    [[nodiscard]] virtual tl::expected<std::unique_ptr<EngineVocabulary>, std::string> build_vocabulary(
        std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual std::unique_ptr<EngineTranslator> build_translator(std::unique_ptr<EngineModel> model,
                                                                             std::unique_ptr<EngineVocabulary> source,
                                                                             std::unique_ptr<EngineVocabulary> target) = 0;
};

// The built-in engine: SentencePiece vocabularies, no model runner.
[[nodiscard]] TranslationEngine& builtin_translation_engine();

struct Translator {
    std::unique_ptr<EngineTranslator> engine;
    bool shared_vocabulary = false;
};

[[nodiscard]] tl::expected<Translator, std::string> build_translator(const std::string& model_path,
                                                                     const std::string& source_vocab_path,
                                                                     const std::string& target_vocab_path,
                                                                     TranslationEngine& engine);
[[nodiscard]] tl::expected<Translator, TranslateError> load_pack_translator(const std::string& pack_dir,
                                                                            std::span<const ModelFile> files,
                                                                            TranslationEngine& engine);
[[nodiscard]] tl::expected<Translator, TranslateError> open_translator(
    const std::string& data_root, std::string_view pack_id, TranslationEngine& engine,
    const tl::expected<Catalog, CatalogInvalid>& catalog = translation_catalog());

[[nodiscard]] tl::expected<std::string, TranslateError> translate_text(Translator& translator, std::string_view text,
                                                                       const std::atomic<bool>& cancel);

}
