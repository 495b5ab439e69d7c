/*
 * Downloads model packs from a local HTTP server and checks what is left in the models folder
 * after success, refusal, cancellation or a held lock. The fixture compresses each pack file,
 * serves it, and builds a catalogue whose sizes and digests match what is served. Tests then spoil
 * the server, the catalogue or the folder. They call the downloader directly or go through the
 * translate worker, which receives the same catalogue and source by way of services().
 */
#include "translate/model_download.h"
#include "translate/translate_worker.h"

#include "pack_fixture.h"

#include "../../support/pack_server.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace calvera::translate {
namespace {

using namespace testing_packs;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The bound is the largest size the compressed data can have, so the buffer always suffices.
// Cutting it to the real size matters because length and digest are later taken from the whole
// string.
std::string zstd_of(std::string_view bytes)
{
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
    out.resize(n);
    return out;
}

// A pack served by the stand-in server under the publisher's paths, with the catalogue that pins
// what it serves.
class ModelDownload : public testing::Test {
protected:
    // Publishing has to come before the catalogue is built, since that reads m_published. The
    // order counts as well: tests use index 1 for en-ar. The de-en pack is published but disabled.
    void SetUp() override
    {
        publish({"ar-en", "ar", "en"});
        publish({"en-ar", "en", "ar"});
        publish({"de-en", "de", "en", false});
        reload_catalog();
        // The server speaks plain HTTP on the loopback address, which the client refuses without
        // this flag.
        m_source.client.allow_loopback_http = true;
        m_source.client.connect_timeout_ms = 2000;
        m_source.client.stall_timeout_ms = 1000;
        // The catalogue keeps the publisher's URLs; this base stands in for that prefix, so a file
        // is requested from /m/ on the local server.
        m_source.base = m_server.url("/m/");
    }

    void publish(const PackSpec& spec)
    {
        // Both forms are kept: the compressed bytes are served and pinned, and the content
        // supplies the pin for the decompressed file.
        Published p{spec, {}};
        for (const std::string& role : spec.roles) {
            const std::string content = file_content(spec, role);
            const std::string compressed = zstd_of(content);
            const std::string path = spec.id + "-" + role + ".zst";
            p.files.push_back({role, path, compressed, content});
            m_server.set("/m/" + path, {200, compressed, {}, 0, 0});
        }
        m_published.push_back(std::move(p));
    }

    // The catalogue document of what was published, through the program's own reader.
    void reload_catalog()
    {
        // Can be called again after a test has changed m_published; the pins are computed anew
        // from the stored strings.
        std::string doc = "{\"schema\": 1, \"decoder\": \"stand-in=1 test\", \"models\": [";
        for (std::size_t i = 0; i < m_published.size(); ++i) {
            const Published& p = m_published[i];
            std::string files;
            std::uint64_t total = 0;
            for (std::size_t f = 0; f < p.files.size(); ++f) {
                const auto& file = p.files[f];
                // The reader refuses a pack whose download_bytes is not the sum of its files, so
                // the total is built from the same strings.
                total += file.compressed.size();
                files += std::string(f ? "," : "") + "{\"role\": \"" + file.role + "\", \"name\": \"f\", \"url\": \"" +
                         std::string(kModelDownloadBase) + file.path + "\", \"bytes\": " +
                         std::to_string(file.compressed.size()) + ", \"sha256\": \"" + sha256_of(file.compressed) +
                         "\", \"decompressed_bytes\": " + std::to_string(file.content.size()) +
                         ", \"decompressed_sha256\": \"" + sha256_of(file.content) + "\"}";
            }
            doc += std::string(i ? "," : "") + "{\"id\": \"" + p.spec.id + "\", \"source\": \"" + p.spec.source +
                   "\", \"target\": \"" + p.spec.target + "\", \"enabled\": " + (p.spec.enabled ? "true" : "false") +
                   ", \"architecture\": \"tiny\", \"license\": \"MPL-2.0\", \"license_url\": \"u\", "
                   "\"download_bytes\": " +
                   std::to_string(total) + ", \"files\": [" + files + "]}";
        }
        m_catalog = read_translation_catalog(doc + "]}\n");
        // A fatal assertion leaves this function but not its caller, so a test goes on after a
        // failure here.
        ASSERT_TRUE(m_catalog.has_value());
    }

    tl::expected<void, ModelPackError> download(std::string_view id, const std::atomic<bool>& cancel,
                                                const std::function<void(float)>& progress = {})
    {
        return download_translation_model(m_root.path(), id, cancel, progress, m_catalog, m_source);
    }

    // The worker gets pointers to fixture members and a lambda that holds this, so a job must be
    // finished before the fixture is destroyed.
    TranslateServices services()
    {
        return {&m_catalog, &m_engine,
                [this](const std::string& root, const std::string& id, const std::atomic<bool>& cancel,
                       const std::function<void(float)>& progress) {
                    return download_translation_model(root, id, cancel, progress, m_catalog, m_source);
                }};
    }

    // The models folder holds the installed packs and the lock file, never a staging folder.
    std::set<std::string> models_entries() const
    {
        std::set<std::string> names;
        // With an error code the iterator does not throw on a missing folder; it becomes the end
        // iterator and the set stays empty.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_root.path() + "/translate/models", ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    struct Published {
        PackSpec spec;
        struct File {
            std::string role, path, compressed, content;
        };
        std::vector<File> files;
    };
    // Members are destroyed in reverse order, so the folder declared here outlives the server and
    // the engine.
    testing_support::TempFolder m_root;
    testing_support::PackServer m_server;
    std::vector<Published> m_published;
    ModelDownloadSource m_source;
    tl::expected<Catalog, CatalogInvalid> m_catalog = tl::make_unexpected(CatalogInvalid{});
    StandInEngine m_engine;
};

// Collects events up to and including DoneEvent. If the channel closes or stays silent for 10
// seconds, it returns what it has, so a stuck job shows up as a failed check and not as a hang.
std::vector<TranslateEvent> drain(base::chan::Receiver<TranslateEvent>& events)
{
    std::vector<TranslateEvent> got;
    while (true) {
        auto e = events.recv_for(10s);
        if (e.status != base::chan::RecvStatus::Ok)
            return got;
        got.push_back(std::move(*e.value));
        if (std::holds_alternative<DoneEvent>(got.back()))
            return got;
    }
}

TEST_F(ModelDownload, ADownloadedPackIsInstalledWholeAndTranslatesAtOnce)
{
    auto job = start_translate_job(DownloadPack{m_root.path(), "ar-en"}, services());
    ASSERT_TRUE(job.has_value());
    const auto events = drain(job->events);
    std::vector<float> progress;
    const PacksEvent* packs = nullptr;
    for (const auto& e : events) {
        if (const auto* p = std::get_if<ProgressEvent>(&e))
            progress.push_back(p->fraction);
        if (const auto* p = std::get_if<PacksEvent>(&e))
            packs = p;
        // The streamed text is evaluated only when the check fails, which is when the event does
        // hold a StatusEvent and std::get can succeed.
        EXPECT_FALSE(std::holds_alternative<StatusEvent>(e)) << std::get<StatusEvent>(e).text;
    }
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(packs->installed, std::set<std::string>{"ar-en"});
    ASSERT_FALSE(progress.empty());
    // Progress may repeat a value but never goes back, and it ends at 1 once the pack is in place.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(models_entries(), (std::set<std::string>{".download.lock", "ar-en"}));
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(translation_pack_dir(m_root.path(), "ar-en")))
        files.insert(entry.path().filename().string());
    // The catalogue calls each file "f", so the names on disk do not come from there. The licence
    // is added to the three model files.
    EXPECT_EQ(files, (std::set<std::string>{"LICENSE.txt", "lex.bin", "model.bin", "vocab.spm"}));

    // The same process translates with the pack it has just installed.
    for (int i = 0; i < 500 && translate_worker_busy(); ++i)
        std::this_thread::sleep_for(2ms);
    // The request runs on this thread and the events are read afterwards, so the channel must hold
    // them all without a reader.
    auto channel = base::chan::unbounded<TranslateEvent>();
    std::atomic<bool> cancel{false};
    EXPECT_EQ(run_translate_request(TranslateOffline{m_root.path(), "ar", "en", "one"}, cancel, channel.sender, services()),
              std::nullopt);
    std::string output;
    while (true) {
        // Everything has been sent by now, so the first empty receive ends the loop.
        auto e = channel.receiver.try_recv();
        if (e.status != base::chan::RecvStatus::Ok)
            break;
        if (auto* o = std::get_if<OutputEvent>(&*e.value))
            output = o->text;
    }
    EXPECT_EQ(output, "one [ar-en]");

    // Asked again, an installed whole pack is kept without a request.
    const int requests = m_server.requests();
    EXPECT_TRUE(download("ar-en", cancel).has_value());
    EXPECT_EQ(m_server.requests(), requests);
}

TEST_F(ModelDownload, EveryRefusalLeavesNoPackAndNoStagingFolder)
{
    const std::string vocab = "/m/en-ar-vocab.zst";
    const std::string model = "/m/en-ar-model.zst";
    // The vocabulary is the first file of the pack and the model the second, so faults in the
    // model strike after one file has already arrived.
    const std::string good_vocab = m_published[1].files[0].compressed;
    struct Case {
        const char* what;
        std::string path;
        testing_support::PackResponse response;
        ModelPackError expected;
    };
    std::string longer = good_vocab + "x";
    std::string shorter = good_vocab.substr(0, good_vocab.size() - 1);
    std::string other = good_vocab;
    // Flips one bit in the middle and keeps the length, so the digest is the check that must catch
    // it.
    other[other.size() / 2] ^= 0x20;
    // A complete answer of the wrong length is a Verification error. The row that is cut short
    // sends the same bytes but announces the full length, so the transfer itself fails and counts
    // as Network. The stalled row waits 3000 ms against a stall limit of 1000 ms. The redirect is
    // reported as an error and not followed.
    const Case cases[] = {
        {"not found", vocab, {404, "no", {}, 0, 0}, ModelPackError::Network},
        {"redirect", vocab, {302, "", m_server.url("/elsewhere"), 0, 0}, ModelPackError::Network},
        {"one byte longer", vocab, {200, longer, {}, 0, 0}, ModelPackError::Verification},
        {"one byte shorter", vocab, {200, shorter, {}, 0, 0}, ModelPackError::Verification},
        {"cut short", vocab, {200, shorter, {}, good_vocab.size(), 0}, ModelPackError::Network},
        {"other digest", vocab, {200, other, {}, 0, 0}, ModelPackError::Verification},
        {"second file missing", model, {404, "no", {}, 0, 0}, ModelPackError::Network},
        {"stalled", model, {200, m_published[1].files[1].compressed, {}, 0, 3000}, ModelPackError::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto saved = c.path == vocab ? m_published[1].files[0].compressed : m_published[1].files[1].compressed;
        m_server.set(c.path, c.response);
        std::atomic<bool> cancel{false};
        const auto got = download("en-ar", cancel);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.expected);
        // The lock file stays behind after a refusal, but no pack and no staging folder, not even
        // when one file had been fetched.
        EXPECT_EQ(models_entries(), std::set<std::string>{".download.lock"});
        // Puts the good response back, so the next case meets a single fault.
        m_server.set(c.path, {200, saved, {}, 0, 0});
    }

    std::atomic<bool> cancel{false};
    // An unknown pack and a disabled one give the same answer.
    EXPECT_EQ(download("xx-yy", cancel).error(), ModelPackError::Unavailable);
    EXPECT_EQ(download("de-en", cancel).error(), ModelPackError::Unavailable);
    // A catalogue that could not be read is a Verification error, even for an id that would
    // otherwise exist.
    const tl::expected<Catalog, CatalogInvalid> broken = tl::make_unexpected(CatalogInvalid{});
    EXPECT_EQ(download_translation_model(m_root.path(), "en-ar", cancel, {}, broken, m_source).error(),
              ModelPackError::Verification);
    // The flag is already set before the call, so the download must notice it without any progress
    // having been made.
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(download("en-ar", cancelled).error(), ModelPackError::Cancelled);
    EXPECT_EQ(models_entries(), std::set<std::string>{".download.lock"});
}

TEST_F(ModelDownload, ADecompressedFileOffItsPinIsRefused)
{
    // The compressed file matches its pin, but what it decompresses to is not the pinned model.
    Published& p = m_published[1];
    // The served bytes and, after the reload, their pins are changed together while content stays
    // as it was. The compressed checks therefore pass, and the refusal has to come after
    // decompression.
    p.files[1].compressed = zstd_of("another model");
    m_server.set("/m/" + p.files[1].path, {200, p.files[1].compressed, {}, 0, 0});
    reload_catalog();
    // reload_catalog pins the decompressed form of `content`, still the original model.
    std::atomic<bool> cancel{false};
    EXPECT_EQ(download("en-ar", cancel).error(), ModelPackError::Verification);
    EXPECT_EQ(models_entries(), std::set<std::string>{".download.lock"});
}

TEST_F(ModelDownload, AnIncompletePackFolderIsLeftAlone)
{
    std::atomic<bool> cancel{false};
    const std::string folder = translation_pack_dir(m_root.path(), "en-ar");
    // A folder with one file is neither absent nor a whole pack. The download reports Storage and
    // keeps the file, and the request count of 0 shows it decided before using the network.
    write_file(folder + "/model.bin", "half");
    EXPECT_EQ(download("en-ar", cancel).error(), ModelPackError::Storage);
    EXPECT_EQ(read_file(folder + "/model.bin"), "half");
    EXPECT_EQ(m_server.requests(), 0);

    // Another operation holds the store.
    fs::remove_all(folder);
    // The folder is gone, so the lock is the one obstacle left. It is held by this variable until
    // the test ends, and the download answers Busy.
    auto held = lock_translation_models(m_root.path());
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(download("en-ar", cancel).error(), ModelPackError::Busy);
}

}
}
