/*
 * Turns text from one language into another through installed model packs and an exchangeable
 * engine. translation_route picks one pack or a pair by way of English; open_translator finds a
 * pack in the catalogue, and load_pack_translator checks its files before build_translator reads
 * them and hands the bytes to the engine. translate_text then runs one piece of text through the
 * result. The built-in engine parses vocabularies, but its translator answers with empty text,
 * which translate_text reports as EngineFailed. Loading steps fail with free text, which is
 * reduced to a TranslateError on the way up.
 */
#include "translate/translator.h"

#include "base/utf8.h"
#include "translate/model_store.h"

#include <sentencepiece_processor.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace calvera::translate {

namespace {

using Fail = tl::unexpected<TranslateError>;

// Reads blocks of up to 64 KiB until read returns 0. On a failure the bytes gathered so far are
// dropped and the reason is returned as text.
tl::expected<std::vector<std::uint8_t>, std::string> read_whole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return tl::make_unexpected(std::string(std::strerror(errno)));
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    while (true) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A signal can interrupt read before any data arrives; that is no error of the file, so
        // the read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            return tl::make_unexpected(std::string(std::strerror(error)));
        }
        if (n == 0)
            break;
        // Installed files are at most 80 MiB each, checked before they get here.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxModelFileBytes) {
            ::close(fd);
            return tl::make_unexpected(std::string("the file is too large"));
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    ::close(fd);
    return bytes;
}

// A slash is added just where one is needed: "packs" and "model.bin" give "packs/model.bin",
// "packs/" does not get a second one, and an empty first part leaves the name alone.
std::string join(std::string_view a, std::string_view b)
{
    std::string out(a);
    if (!out.empty() && !out.ends_with('/'))
        out += '/';
    out += b;
    return out;
}

// Holds nothing: without a model runner there is nothing to load the weights into.
class BuiltinModel : public EngineModel {};

class BuiltinVocabulary : public EngineVocabulary {
public:
    sentencepiece::SentencePieceProcessor processor;
};

class BuiltinTranslator : public EngineTranslator {
public:
    std::string translate(std::string_view) override { return {}; }
};

class BuiltinEngine : public TranslationEngine {
public:
    tl::expected<std::unique_ptr<EngineModel>, std::string> parse_model(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.empty())
            return tl::make_unexpected(std::string("the model file is empty"));
        return std::make_unique<BuiltinModel>();
    }
    void prepare_model(EngineModel&) override {}
    tl::expected<std::unique_ptr<EngineVocabulary>, std::string> build_vocabulary(std::span<const std::uint8_t> bytes) override
    {
        auto vocabulary = std::make_unique<BuiltinVocabulary>();
        const auto status = vocabulary->processor.LoadFromSerializedProto(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!status.ok())
            return tl::make_unexpected(std::string(status.ToString()));
        return vocabulary;
    }
    // Takes ownership of all three parts and lets them go at the end of the call, since the
    // translator returned needs none of them.
    std::unique_ptr<EngineTranslator> build_translator(std::unique_ptr<EngineModel>, std::unique_ptr<EngineVocabulary>,
                                                       std::unique_ptr<EngineVocabulary>) override
    {
        return std::make_unique<BuiltinTranslator>();
    }
};

}

std::string_view translate_error_message(TranslateError error)
{
    switch (error) {
    case TranslateError::Cancelled:
        return "Translation cancelled.";
    case TranslateError::NoRoute:
        return "Offline translation is not available for this language pair yet.";
    case TranslateError::CatalogInvalid:
        return "The translation model catalog is invalid.";
    // The worker also answers BadInput when a request runs past its time budget.
    case TranslateError::BadInput:
        return "The selected text is too long or empty.";
    case TranslateError::ModelInvalid:
        return "The translation model is missing or failed verification. Download it again.";
    case TranslateError::EngineFailed:
        return "The offline translation engine could not translate this text.";
    }
    return "The offline translation engine could not translate this text.";
}

std::string normalize_language_code(std::string_view code)
{
    // Lowering first makes the table match in any letter case: "ZH-HK" becomes "zh-hk" and then
    // "zh-Hant".
    const std::string lowered = base::to_ascii_lower(code);
    static constexpr std::pair<std::string_view, std::string_view> kWhole[] = {
        {"zh", "zh-Hans"},    {"zh-cn", "zh-Hans"}, {"zh-sg", "zh-Hans"}, {"zh-hans", "zh-Hans"},
        {"zh-tw", "zh-Hant"}, {"zh-hk", "zh-Hant"}, {"zh-mo", "zh-Hant"}, {"zh-hant", "zh-Hant"},
        {"pt-br", "pt"},      {"sr-latn", "sr"},    {"sr-cyrl", "sr"},
    };
    for (const auto& [from, to] : kWhole)
        if (lowered == from)
            return std::string(to);
    // Codes not in the table lose what follows the first hyphen, so "fr-CA" becomes "fr". Without
    // a hyphen find gives npos and the whole code is kept.
    return lowered.substr(0, lowered.find('-'));
}

std::optional<TranslationRoute> translation_route(std::string_view source, std::string_view target,
                                                  const tl::expected<Catalog, CatalogInvalid>& catalog)
{
    const std::string from = normalize_language_code(source);
    const std::string to = normalize_language_code(target);
    // Compared after normalising, so "pt-BR" to "pt" counts as the same language and has no route.
    if (from == to || !catalog)
        return std::nullopt;
    const auto enabled_pack = [&](std::string_view s, std::string_view t) -> const ModelPack* {
        for (const ModelPack& pack : *catalog)
            if (pack.enabled && pack.source == s && pack.target == t)
                return &pack;
        return nullptr;
    };
    if (const ModelPack* direct = enabled_pack(from, to))
        return TranslationRoute{direct};
    // When either side is already "en", one of these lookups repeats the direct one that just
    // failed, so the result is no route rather than a detour from English to itself.
    const ModelPack* into_english = enabled_pack(from, "en");
    const ModelPack* out_of_english = enabled_pack("en", to);
    if (into_english == nullptr || out_of_english == nullptr)
        return std::nullopt;
    return TranslationRoute{into_english, out_of_english};
}

TranslationEngine& builtin_translation_engine()
{
    static BuiltinEngine engine;
    return engine;
}

tl::expected<Translator, std::string> build_translator(const std::string& model_path, const std::string& source_vocab_path,
                                                       const std::string& target_vocab_path, TranslationEngine& engine)
{
    // Compares spelling alone: normalising makes "a/./v.spm" equal "a/v.spm", but the disk is not
    // consulted and links are not followed.
    const bool shared = source_vocab_path == target_vocab_path
                        || std::filesystem::path(source_vocab_path).lexically_normal()
                               == std::filesystem::path(target_vocab_path).lexically_normal();
    auto model_bytes = read_whole(model_path);
    if (!model_bytes)
        return tl::make_unexpected(model_bytes.error());
    auto model = engine.parse_model(*model_bytes);
    if (!model)
        return tl::make_unexpected(model.error());
    // The raw bytes are finished with here, so an engine's model must not keep pointing into the
    // span it was given.
    model_bytes->clear();
    engine.prepare_model(**model);
    auto source_bytes = read_whole(source_vocab_path);
    if (!source_bytes)
        return tl::make_unexpected(source_bytes.error());
    auto source = engine.build_vocabulary(*source_bytes);
    if (!source)
        return tl::make_unexpected(source.error());
    // Read and built again even when it is the same file: the engine owns each vocabulary.
    auto target_bytes = read_whole(target_vocab_path);
    if (!target_bytes)
        return tl::make_unexpected(target_bytes.error());
    auto target = engine.build_vocabulary(*target_bytes);
    if (!target)
        return tl::make_unexpected(target.error());
    return Translator{engine.build_translator(std::move(*model), std::move(*source), std::move(*target)), shared};
}

// Checks the files the translator will read against the catalogue's size and hash, then opens them
// by fixed names. One file that fails is enough for ModelInvalid, before the engine sees any
// bytes.
tl::expected<Translator, TranslateError> load_pack_translator(const std::string& pack_dir, std::span<const ModelFile> files,
                                                              TranslationEngine& engine)
{
    bool shared_vocab = false;
    for (const ModelFile& file : files) {
        if (file.role == "lex")
            continue;
        // Must come before the file name lookup below, whose result is dereferenced without a
        // test.
        const bool known = file.role == "model" || file.role == "vocab" || file.role == "srcvocab" || file.role == "trgvocab";
        if (!known)
            return Fail(TranslateError::CatalogInvalid);
        // A single "vocab" entry makes both languages use vocab.spm; without one, source.spm and
        // target.spm are opened.
        shared_vocab = shared_vocab || file.role == "vocab";
        if (!verify_model_file(join(pack_dir, *installed_file_name(file.role)), file.decompressed_bytes,
                               file.decompressed_sha256))
            return Fail(TranslateError::ModelInvalid);
    }
    const std::string source = join(pack_dir, shared_vocab ? "vocab.spm" : "source.spm");
    const std::string target = join(pack_dir, shared_vocab ? "vocab.spm" : "target.spm");
    auto translator = build_translator(join(pack_dir, "model.bin"), source, target, engine);
    if (!translator)
        return Fail(TranslateError::EngineFailed);
    return std::move(*translator);
}

tl::expected<Translator, TranslateError> open_translator(const std::string& data_root, std::string_view pack_id,
                                                         TranslationEngine& engine,
                                                         const tl::expected<Catalog, CatalogInvalid>& catalog)
{
    if (!catalog)
        return Fail(TranslateError::CatalogInvalid);
    const ModelPack* pack = nullptr;
    for (const ModelPack& p : *catalog) {
        // A disabled pack is passed over, so asking for it by id gives NoRoute just like an
        // unknown id.
        if (p.id == pack_id && p.enabled) {
            pack = &p;
            break;
        }
    }
    if (pack == nullptr)
        return Fail(TranslateError::NoRoute);
    return load_pack_translator(translation_pack_dir(data_root, pack_id), pack->files, engine);
}

// The flag is read before and after the engine's call, which is not interrupted itself. A cancel
// that arrives during the call discards the finished text.
tl::expected<std::string, TranslateError> translate_text(Translator& translator, std::string_view text,
                                                         const std::atomic<bool>& cancel)
{
    if (cancel.load(std::memory_order_relaxed))
        return Fail(TranslateError::Cancelled);
    // The limit counts bytes, not characters.
    if (text.size() > kMaxTranslateInputBytes || base::trim_whitespace(text).empty())
        return Fail(TranslateError::BadInput);
    // A missing engine yields an empty string, which the output check below turns into
    // EngineFailed.
    std::string output = translator.engine ? translator.engine->translate(text) : std::string();
    if (cancel.load(std::memory_order_relaxed))
        return Fail(TranslateError::Cancelled);
    if (base::trim_whitespace(output).empty() || output.size() > kMaxTranslateOutputBytes)
        return Fail(TranslateError::EngineFailed);
    return output;
}

}
