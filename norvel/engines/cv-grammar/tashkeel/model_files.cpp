/*
 * Locates the two network files and loads them into memory only if their contents match the pinned
 * SHA-256 digests. The loader looks in the resource folder first and goes on to the user's data
 * folder only when no model was found there; both folders are named by the encoder's digest. Each
 * file is read whole, then hashed, and a model is returned only when both files pass. Failures
 * come back as a TashkeelModelError, whose kind steers that search.
 */
#include "engines/cv-grammar/tashkeel/model_files.h"

#include "base/debug_quoted.h"
#include "base/env.h"
#include "base/resource_dir.h"
#include "base/sha256.h"
#include "base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <sys/stat.h>

#ifndef CALVERA_CATT_ENCODER_SHA256
#define CALVERA_CATT_ENCODER_SHA256 ""
#endif
#ifndef CALVERA_CATT_DECODER_SHA256
#define CALVERA_CATT_DECODER_SHA256 ""
#endif
#ifndef CALVERA_CATT_PUBLISHER
#define CALVERA_CATT_PUBLISHER ""
#endif

namespace calvera::cvgrammar::tashkeel {

namespace {

tl::unexpected<TashkeelModelError> fail(TashkeelModelError::Kind kind, std::string text = {}) { return tl::make_unexpected(TashkeelModelError{kind, std::move(text)}); }
tl::unexpected<TashkeelModelError> io_error(int code) { return fail(TashkeelModelError::Kind::Io, std::strerror(code)); }

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Lets unique_ptr close the file on every return path; it is not called for a null pointer.
struct FileClose {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

}

std::string tashkeel_model_error_text(const TashkeelModelError& e)
{
    using K = TashkeelModelError::Kind;
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added without its text. The return after the switch serves values outside the enum.
    switch (e.kind) {
    case K::Busy: return "Busy";
    case K::Disconnected: return "Disconnected";
    case K::InputTooLong: return "InputTooLong";
    case K::ModelNotFound: return "ModelNotFound";
    case K::ModelHashUnconfigured: return "ModelHashUnconfigured";
    case K::ModelHashMismatch: return "ModelHashMismatch";
    case K::Io: return "Io(" + base::debug_quoted(e.text) + ")";
    case K::Runtime: return "Runtime(" + base::debug_quoted(e.text) + ")";
    case K::InvalidOutput: return "InvalidOutput";
    }
    return "InvalidOutput";
}

ModelPins built_in_model_pins() { return {CALVERA_CATT_ENCODER_SHA256, CALVERA_CATT_DECODER_SHA256, CALVERA_CATT_PUBLISHER}; }

// Only builds the path; whether anything lies there is found out by load_model_in.
ModelResult<std::string> catt_model_folder(const std::optional<std::string>& resource_dir, const ModelPins& pins)
{
    if (!resource_dir || resource_dir->empty())
        return fail(TashkeelModelError::Kind::ModelNotFound);
    return (std::filesystem::path(*resource_dir) / "dictionaries" / "arabic-tashkeel" / "catt" / pins.encoder_sha256).string();
}

ModelResult<std::vector<std::uint8_t>> read_pinned_model_file(const std::string& path, std::string_view expected)
{
    // Checked before the file is opened, so an unusable pin is reported as such even when the file
    // is missing too.
    if (expected.size() != 64 || std::find_if_not(expected.begin(), expected.end(), hex_digit) != expected.end())
        return fail(TashkeelModelError::Kind::ModelHashUnconfigured);
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return io_error(errno);
    struct stat info {};
    // Asks the open handle and not the path, so the size belongs to the very file that is read,
    // even if the path is replaced meanwhile.
    if (::fstat(::fileno(file.get()), &info) != 0)
        return io_error(errno);
    // A file of exactly 536870912 bytes still passes. A larger one is refused before any memory is
    // reserved for it.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxModelFileBytes)
        return fail(TashkeelModelError::Kind::ModelHashMismatch);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A file that grew while it was read is not the file that was measured.
        if (bytes.size() > kMaxModelFileBytes)
            return fail(TashkeelModelError::Kind::ModelHashMismatch);
        // A short read means the end or an error, and ferror tells which. A file of 150000 bytes
        // comes as 65536, 65536 and 18928; one of exactly 65536 needs a second read that returns
        // 0.
        if (n < sizeof buffer) {
            if (std::ferror(file.get()))
                return io_error(errno);
            break;
        }
    }
    // Hashes the bytes in memory that are then returned, so a later change to the file on disk
    // cannot part the checked data from the used data.
    const std::string digest = base::sha256_hex(bytes);
    // The pin may be written in either case and is lowered here, which relies on sha256_hex giving
    // lowercase. The fixed 64 rests on the length check at the top.
    for (std::size_t i = 0; i < 64; ++i)
        if (digest[i] != base::ascii_lower(expected[i]))
            return fail(TashkeelModelError::Kind::ModelHashMismatch);
    return bytes;
}

namespace {

ModelResult<TashkeelModel> load_model_in(const std::filesystem::path& folder, const ModelPins& pins)
{
    const std::filesystem::path encoder = folder / "encoder.onnx";
    std::error_code ec;
    // Only a missing encoder counts as no model. If the encoder is there and the decoder is not,
    // opening the decoder fails with Io, and load_tashkeel_model does not go on to the packs. The
    // error_code form keeps a failed check from throwing.
    if (!std::filesystem::is_regular_file(encoder, ec))
        return fail(TashkeelModelError::Kind::ModelNotFound);
    TashkeelModel model;
    auto e = read_pinned_model_file(encoder.string(), pins.encoder_sha256);
    if (!e)
        return tl::make_unexpected(e.error());
    auto d = read_pinned_model_file((folder / "decoder.onnx").string(), pins.decoder_sha256);
    if (!d)
        return tl::make_unexpected(d.error());
    model.encoder = std::move(*e);
    model.decoder = std::move(*d);
    return model;
}

bool is_digest(std::string_view text)
{
    // Hex digits alone also mean that the text holds no path separator or dots when it is used as
    // a folder name.
    return text.size() == 64 && std::find_if_not(text.begin(), text.end(), hex_digit) == text.end();
}

}

std::optional<std::string> catt_model_packs_folder()
{
    std::string data;
    if (auto xdg = base::env::get("XDG_DATA_HOME"); xdg && !xdg->empty())
        data = *xdg;
    else if (auto home = base::env::get("HOME"); home && !home->empty())
        data = *home + "/.local/share";
    else
        return std::nullopt;
    return (std::filesystem::path(data) / "calvera" / "dictionaries" / "arabic-tashkeel" / "catt").string();
}

ModelResult<TashkeelModel> load_tashkeel_model(const std::optional<std::string>& resource_dir, const ModelPins& pins)
{
    if (auto folder = catt_model_folder(resource_dir, pins)) {
        auto model = load_model_in(*folder, pins);
        // Any other failure, such as a digest mismatch, is returned at once, so a damaged
        // installation is reported and not hidden by a pack.
        if (model || model.error().kind != TashkeelModelError::Kind::ModelNotFound)
            return model;
    }
    // Looked for at every load, so a model installed while the program runs serves the next pass.
    // Only a pinned digest names a folder: an unpinned build finds no model anywhere.
    const auto packs = catt_model_packs_folder();
    if (!packs || !is_digest(pins.encoder_sha256))
        return fail(TashkeelModelError::Kind::ModelNotFound);
    return load_model_in(std::filesystem::path(*packs) / pins.encoder_sha256, pins);
}

ModelResult<TashkeelModel> load_tashkeel_model() { return load_tashkeel_model(base::current_resource_dir(), built_in_model_pins()); }

}
