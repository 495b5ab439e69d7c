/*
 * Builds translation packs on disk, the catalogue JSON that describes them, and an engine that can
 * run them without a real model. One PackSpec drives both sides: file_content decides the bytes
 * for a role, install_pack writes those bytes, and catalog_document records their size and digest.
 * The two agree only while both take their content from file_content; tests then damage a file or
 * edit the document to break that agreement. StandInEngine reads a pack's model file back as the
 * pack id, so translated text shows which packs it passed through and in which order.
 */
#pragma once

// Translation packs the tests assemble: real files (a trained SentencePiece vocabulary, a model
// file the stand-in engine reads as its name, a lexical table, the licence) in a store below a
// data root of the test's own, and the catalogue document that lists them with their digests.

#include "translate/catalog.h"
#include "translate/model_store.h"
#include "translate/translator.h"

#include "../../support/temp_folder.h"

#include <sentencepiece_trainer.h>

#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace calvera::translate::testing_packs {

inline std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, because the stream state is not examined
    // here.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file(const std::string& path, std::string_view bytes)
{
    // An output stream does not create missing folders, so the parents have to exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Opening truncates, so writing a path again replaces a damaged file completely. The temporary
    // stream closes at the end of the statement, and the bytes can be read back as soon as this
    // returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string sha256_of(std::string_view bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return digest_hex(std::span<const std::uint8_t>(digest, sizeof digest));
}

// One small vocabulary trained once per test program.
inline const std::string& vocabulary_bytes()
{
    // Training runs on the first call and its bytes are kept. The catalogue digests and the
    // installed files must come from the same training result, so both use this one copy.
    static const std::string bytes = [] {
        // The process id keeps test programs that run at the same time out of each other's folder.
        const std::string dir = ::testing::TempDir() + "calvera-spm-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        std::ofstream corpus(dir + "/corpus.txt");
        for (int i = 0; i < 20; ++i)
            corpus << "the quick brown fox jumps over the lazy dog\nhello world of offline translation\n"
                   << "packs are checked before they are loaded\n";
        // Closing flushes the buffered sentences; the trainer opens the file by path and would
        // otherwise miss some of them.
        corpus.close();
        const auto status = sentencepiece::SentencePieceTrainer::Train(
            "--input=" + dir + "/corpus.txt --model_prefix=" + dir + "/vocab --vocab_size=40 --minloglevel=2");
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda must
        // return a string.
        EXPECT_TRUE(status.ok()) << status.ToString();
        std::string model = read_file(dir + "/vocab.model");
        std::filesystem::remove_all(dir);
        return model;
    }();
    return bytes;
}

struct PackSpec {
    std::string id, source, target;
    bool enabled = true;
    // The order of roles is the order of the file entries in the catalogue document.
    std::vector<std::string> roles = {"vocab", "model", "lex"};
};

inline std::string file_content(const PackSpec& pack, std::string_view role)
{
    // The three vocabulary roles share the same bytes, so a pack with separate source and target
    // vocabularies lists two files with equal digests.
    if (role == "vocab" || role == "srcvocab" || role == "trgvocab")
        return vocabulary_bytes();
    if (role == "model")
        return pack.id;  // the stand-in engine translates by appending the model's name
    return "lexical table of " + pack.id;
}

// The catalogue document for the packs, each file's digests those of file_content.
inline std::string catalog_document(const std::vector<PackSpec>& packs)
{
    // Values are pasted into the JSON without escaping, so ids, languages and roles must not
    // contain quotes or backslashes.
    std::string doc = "{\"schema\": 1, \"decoder\": \"stand-in=1 test\", \"models\": [";
    for (std::size_t p = 0; p < packs.size(); ++p) {
        const PackSpec& pack = packs[p];
        std::string files;
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < pack.roles.size(); ++i) {
            const std::string content = file_content(pack, pack.roles[i]);
            // Download sizes differ by position: three roles give 1000, 1001 and 1002, and
            // download_bytes becomes their sum, 3003. Only the decompressed size and digest
            // describe the bytes that install_pack writes.
            const std::uint64_t bytes = 1000 + i;
            total += bytes;
            files += std::string(i ? "," : "") + "{\"role\": \"" + pack.roles[i] + "\", \"name\": \"f\", \"url\": \"" +
                     std::string(kModelDownloadBase) + pack.id + pack.roles[i] + ".zst\", \"bytes\": " +
                     std::to_string(bytes) + ", \"sha256\": \"" + std::string(64, 'a') +
                     "\", \"decompressed_bytes\": " + std::to_string(content.size()) +
                     ", \"decompressed_sha256\": \"" + sha256_of(content) + "\"}";
        }
        doc += std::string(p ? "," : "") + "{\"id\": \"" + pack.id + "\", \"source\": \"" + pack.source +
               "\", \"target\": \"" + pack.target + "\", \"enabled\": " + (pack.enabled ? "true" : "false") +
               ", \"architecture\": \"tiny\", \"license\": \"MPL-2.0\", \"license_url\": \"u\", \"download_bytes\": " +
               std::to_string(total) + ", \"files\": [" + files + "]}";
    }
    return doc + "]}\n";
}

// Installs a pack's files as the download would leave them.
inline void install_pack(const std::string& data_root, const PackSpec& pack)
{
    const std::string dir = translation_pack_dir(data_root, pack.id);
    // The file name is dereferenced unchecked, so each role must be one that installed_file_name
    // knows.
    for (const std::string& role : pack.roles)
        write_file(dir + "/" + std::string(*installed_file_name(role)), file_content(pack, role));
    write_file(dir + "/LICENSE.txt", model_license_text());
}

inline std::vector<PackSpec> standard_packs()
{
    // Tests pick entries by position, [0] for ar-en and [4] for the disabled de-en, so new packs
    // belong at the end.
    return {{"ar-en", "ar", "en"},
            {"en-ar", "en", "ar"},
            {"ru-en", "ru", "en", true, {"vocab", "lex", "model"}},
            {"en-ru", "en", "ru"},
            {"de-en", "de", "en", false},
            {"sv-en", "sv", "en"},
            {"en-ja", "en", "ja", true, {"lex", "trgvocab", "srcvocab", "model"}}};
}

// The stand-in engine: the model's bytes are its name, and a translation appends it.
class StandInEngine : public TranslationEngine {
public:
    std::function<void()> during_translate;  // runs inside each translation
    std::string answer_override;             // answered instead when set
    bool use_override = false;

    tl::expected<std::unique_ptr<EngineModel>, std::string> parse_model(std::span<const std::uint8_t> bytes) override
    {
        // Any bytes are accepted. They are copied into the name, so the model does not depend on
        // the caller's buffer afterwards.
        auto model = std::make_unique<Model>();
        model->name.assign(bytes.begin(), bytes.end());
        return model;
    }
    void prepare_model(EngineModel&) override {}
    tl::expected<std::unique_ptr<EngineVocabulary>, std::string> build_vocabulary(std::span<const std::uint8_t> bytes) override
    {
        // The built-in engine judges vocabularies; the stand-in only needs to reject garbage.
        return builtin_translation_engine().build_vocabulary(bytes);
    }
    std::unique_ptr<EngineTranslator> build_translator(std::unique_ptr<EngineModel> model, std::unique_ptr<EngineVocabulary>,
                                                       std::unique_ptr<EngineVocabulary>) override
    {
        // The cast relies on the model having come from parse_model. The name is copied before the
        // model is destroyed on return.
        return std::make_unique<Machine>(static_cast<Model&>(*model).name, *this);
    }

private:
    struct Model : EngineModel {
        std::string name;
    };
    // Keeps a reference to the engine and reads its fields on each call, so a test can change the
    // behaviour of a translator already open. The engine must outlive it.
    struct Machine : EngineTranslator {
        Machine(std::string n, StandInEngine& e) : name(std::move(n)), engine(e) {}
        std::string translate(std::string_view text) override
        {
            if (engine.during_translate)
                engine.during_translate();
            if (engine.use_override)
                return engine.answer_override;
            return std::string(text) + " [" + name + "]";
        }
        std::string name;
        StandInEngine& engine;
    };
};

}
