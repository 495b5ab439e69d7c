/*
 * Exercises finding, reading and checking a two-file model on disk against pinned SHA-256 digests.
 * The encoder's digest also names the model's folder, so a wrong encoder pin ends in a missing
 * model, while a wrong decoder pin ends in a hash mismatch. The tests write small byte strings
 * into temporary folders, since loading compares digests and needs no real network. One test
 * installs the same files as a downloaded pack and loads them from the data folder, with an
 * environment variable redirected for its duration.
 */
#include "engines/cv-grammar/tashkeel/model_files.h"

#include "base/env.h"
#include "base/sha256.h"
#include "packs/pack_install.h"

#include "support/pack_server.h"
#include "support/temp_folder.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace calvera::cvgrammar::tashkeel {
namespace {

using testing_support::TempFolder;

std::string digest_of(const std::string& bytes)
{
    return base::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Folds success and every error into one string, so a single comparison covers both, and a failure
// prints the error that came instead.
std::string text_of(const ModelResult<TashkeelModel>& r) { return r ? std::string("loaded") : tashkeel_model_error_text(r.error()); }

// An installed model: RESOURCES/dictionaries/arabic-tashkeel/catt/<encoder digest>/{encoder,decoder}.onnx.
struct Installation {
    TempFolder dir;
    std::string encoder = "encoder bytes: a stand-in for the ONNX graph";
    std::string decoder = "decoder bytes";
    // Members are initialised in declaration order, so this must stay below the two strings it
    // hashes. The digests are taken once: changing a string afterwards leaves the pins, and with
    // them the folder, as they were.
    ModelPins pins{digest_of(encoder), digest_of(decoder)};
    std::filesystem::path folder() const { return std::filesystem::path(dir.path()) / "dictionaries/arabic-tashkeel/catt" / pins.encoder_sha256; }
    void write(bool with_decoder = true) const
    {
        // Each stream below is a temporary that closes at the end of its statement, so the bytes
        // are on disk before a test loads them.
        std::filesystem::create_directories(folder());
        std::ofstream(folder() / "encoder.onnx", std::ios::binary) << encoder;
        if (with_decoder)
            std::ofstream(folder() / "decoder.onnx", std::ios::binary) << decoder;
    }
};

TEST(TashkeelModelFiles, LoadsBothFilesAgainstTheirDigests)
{
    Installation inst;
    inst.write();
    auto model = load_tashkeel_model(inst.dir.path(), inst.pins);
    ASSERT_TRUE(model) << text_of(model);
    EXPECT_EQ(std::string(model->encoder.begin(), model->encoder.end()), inst.encoder);
    EXPECT_EQ(std::string(model->decoder.begin(), model->decoder.end()), inst.decoder);

    // Digests in capitals are the same digests.
    ModelPins upper = inst.pins;
    // Only the decoder's digest is changed, because the encoder's also names the folder and this
    // case is about comparing digests, not paths.
    for (char& c : upper.decoder_sha256)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), upper)), "loaded");
}

TEST(TashkeelModelFiles, EveryRefusalHasItsText)
{
    Installation inst;
    inst.write(false);
    // No decoder beside a valid encoder: the system's text for a missing file.
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), inst.pins)), "Io(\"No such file or directory\")");
    // One added byte is enough to change the digest. The encoder still matches, so the refusal
    // comes from the decoder.
    std::ofstream(inst.folder() / "decoder.onnx", std::ios::binary) << inst.decoder << "!";
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), inst.pins)), "ModelHashMismatch");

    // Another version's folder, no resource folder, a folder where the encoder should be.
    ModelPins other = inst.pins;
    // A well-formed digest of 64 hex digits, so the refusal is about the missing folder and not
    // about the form of the pin.
    other.encoder_sha256 = std::string(64, 'a');
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), other)), "ModelNotFound");
    EXPECT_EQ(text_of(load_tashkeel_model(std::nullopt, inst.pins)), "ModelNotFound");
    // This makes encoder.onnx itself a directory: the path now exists under the pinned name, yet
    // it is still no model.
    std::filesystem::create_directories(std::filesystem::path(inst.dir.path()) / "dictionaries/arabic-tashkeel/catt" / other.encoder_sha256 / "encoder.onnx");
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), other)), "ModelNotFound");
    // A build without digests finds no model at all.
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), ModelPins{})), "ModelNotFound");

    const std::string encoder = (inst.folder() / "encoder.onnx").string();
    // The right length with one character that is no hex digit; the next line has hex digits only,
    // but three of them. Both count as no digest configured, whatever the file holds.
    EXPECT_EQ(read_pinned_model_file(encoder, std::string(63, '0') + "g").error().kind, TashkeelModelError::Kind::ModelHashUnconfigured);
    EXPECT_EQ(read_pinned_model_file(encoder, "abc").error().kind, TashkeelModelError::Kind::ModelHashUnconfigured);
    EXPECT_EQ(read_pinned_model_file(encoder, std::string(64, '0')).error().kind, TashkeelModelError::Kind::ModelHashMismatch);

    // Larger than the limit: refused from its size alone (the file is sparse and never read).
    const std::string big = inst.dir / "big.onnx";
    { std::ofstream(big, std::ios::binary) << ""; }
    // One byte past the limit is the smallest size that must be refused.
    std::filesystem::resize_file(big, kMaxModelFileBytes + 1);
    EXPECT_EQ(read_pinned_model_file(big, std::string(64, '0')).error().kind, TashkeelModelError::Kind::ModelHashMismatch);

    const TashkeelModelError texts[] = {{TashkeelModelError::Kind::Runtime, "bad \"graph\"\n"}, {TashkeelModelError::Kind::InvalidOutput, {}},
                                        {TashkeelModelError::Kind::InputTooLong, {}}, {TashkeelModelError::Kind::ModelHashUnconfigured, {}}};
    // The quotes and the newline inside the message come out escaped, so the text stays on one
    // line. The kinds checked after it print their bare name, without brackets.
    EXPECT_EQ(tashkeel_model_error_text(texts[0]), "Runtime(\"bad \\\"graph\\\"\\n\")");
    EXPECT_EQ(tashkeel_model_error_text(texts[1]), "InvalidOutput");
    EXPECT_EQ(tashkeel_model_error_text(texts[2]), "InputTooLong");
    EXPECT_EQ(tashkeel_model_error_text(texts[3]), "ModelHashUnconfigured");
}

TEST(TashkeelModelFiles, AModelInstalledAsAPackServesTheNextLoad)
{
    TempFolder data;
    // Read before the variable is overwritten. The guard below puts it back on every way out,
    // including the early return of a failed ASSERT, so later tests in the process see the old
    // value. It is declared after the folder and so runs before the folder is destroyed.
    const auto saved = base::env::get("XDG_DATA_HOME");
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", data.path()));
    struct Restore {
        std::optional<std::string> saved;
        // An empty optional means the variable was not set at all, which differs from being set to
        // an empty string, hence unset.
        ~Restore() { saved ? (void)base::env::set("XDG_DATA_HOME", *saved) : (void)base::env::unset("XDG_DATA_HOME"); }
    } restore{saved};

    const Installation inst;  // pins only: nothing in the installation's folder
    // The baseline: nothing is found before the install, so a later success can only come from the
    // pack.
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), inst.pins)), "ModelNotFound");

    const std::string archive = testing_support::zip_archive(
        {{"encoder.onnx", inst.encoder, 93}, {"decoder.onnx", inst.decoder, 8}});
    testing_support::PackServer server;
    server.set("/catt.zip", {200, archive, {}, 0, 0});
    packs::HttpClient client;
    client.allow_loopback_http = true;
    client.connect_timeout_ms = 2000;
    packs::DownloadControl control;
    const auto folder = catt_model_packs_folder();
    // Comparing with a path also fails on an empty optional, so the later uses of *folder have a
    // value.
    ASSERT_EQ(folder, data.path() + "/calvera/dictionaries/arabic-tashkeel/catt");
    // The pack takes the encoder's digest as its name, which gives it the folder name the loader
    // looks for. The digest and size beside the URL belong to the zip, not to the files inside.
    const packs::ArchivePack pack{inst.pins.encoder_sha256, {server.url("/catt.zip"), digest_of(archive), archive.size()}};
    ASSERT_EQ(packs::install_archive_pack(client, pack, *folder, control), packs::PackOutcome::Done);

    auto model = load_tashkeel_model(inst.dir.path(), inst.pins);
    ASSERT_TRUE(model) << text_of(model);
    EXPECT_EQ(std::string(model->encoder.begin(), model->encoder.end()), inst.encoder);
    EXPECT_EQ(std::string(model->decoder.begin(), model->decoder.end()), inst.decoder);
    // Without the installation's folder too; a damaged pack is refused as a damaged installation is.
    EXPECT_EQ(text_of(load_tashkeel_model(std::nullopt, inst.pins)), "loaded");
    ModelPins other_decoder = inst.pins;
    // The encoder pin stays, so the pack's folder is still found and only its decoder fails the
    // check.
    other_decoder.decoder_sha256 = std::string(64, '0');
    EXPECT_EQ(text_of(load_tashkeel_model(std::nullopt, other_decoder)), "ModelHashMismatch");
    // A build without pins never looks there.
    EXPECT_EQ(text_of(load_tashkeel_model(std::nullopt, ModelPins{})), "ModelNotFound");

    // After removal the same call finds nothing again, so a load depends on the disk and not on an
    // earlier success.
    ASSERT_EQ(packs::remove_installed_pack(*folder, inst.pins.encoder_sha256), packs::PackOutcome::Done);
    EXPECT_EQ(text_of(load_tashkeel_model(inst.dir.path(), inst.pins)), "ModelNotFound");
}

TEST(TashkeelModelFiles, ThisBuildPinsNoModel)
{
    // Without pinned digests the installation's model is never found, whatever lies on disk.
    const ModelPins pins = built_in_model_pins();
    // With pinned digests the result would depend on which files the machine has, so there is
    // nothing fixed to expect.
    if (!pins.encoder_sha256.empty())
        GTEST_SKIP() << "this build pins a model";
    EXPECT_EQ(text_of(load_tashkeel_model()), "ModelNotFound");
}

}
}
