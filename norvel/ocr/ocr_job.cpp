/*
 * Carries a picture and the user's settings through reading, decoding, engine lookup and
 * recognition, and turns the first step that fails into a fixed message. That sequence runs on a
 * worker thread, and language packs are installed on another. Each worker shares a cancel flag
 * with its owner and sends one value through a channel, which the owner polls. Pack downloads keep
 * their state in OcrPackState, where starting, polling and cancelling replace the running
 * download, the message and the engine result.
 */
#include "ocr/ocr_job.h"

#include "base/overloaded.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "ocr/large_image.h"

#include <unicode/uchar.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace calvera::ocr {

namespace {

using Fail = tl::unexpected<std::string>;

std::optional<std::vector<std::uint8_t>> read_picture_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // One byte more than the limit, so an oversized file shows itself without being read to its
    // end: it fills all 67,108,865 bytes and prepare_ocr_image refuses it, while a file of exactly
    // 67,108,864 passes.
    std::vector<std::uint8_t> bytes(kMaxPictureBytes + 1);
    std::size_t got = 0;
    bool failed = false;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal interrupted the read before any data came, so the same offset is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Tested after the close so the descriptor is released on failure too; bytes read before the
    // error are dropped. An empty file is no failure and yields an empty vector.
    if (failed)
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

}

TessdataPack pack_for(const OcrPrefs& prefs)
{
    // Anything but the exact word "fast", an unknown or empty value included, selects Best.
    return prefs.quality == "fast" ? TessdataPack::Fast : TessdataPack::Best;
}

OcrLanguages languages_for(const OcrPrefs& prefs)
{
    if (prefs.language == "ara")
        return OcrLanguages::Arabic;
    if (prefs.language == "eng")
        return OcrLanguages::English;
    // The default "ara+eng" ends here, and so does any value not recognised above.
    return OcrLanguages::ArabicAndEnglish;
}

tl::expected<OcrImage, std::string> prepare_ocr_image(OcrSource source, const PictureDecoder& decode)
{
    std::vector<std::uint8_t> bytes;
    if (auto* file = std::get_if<PictureFile>(&source)) {
        auto read = read_picture_file(file->path);
        if (!read)
            return Fail(std::string(kPictureUnreadable));
        bytes = std::move(*read);
    } else {
        bytes = std::move(std::get<EncodedPicture>(source).bytes);
    }
    // Covers both sources, since bytes handed over in memory have had no size check before this.
    if (bytes.size() > kMaxPictureBytes)
        return Fail(std::string(kPictureTooLarge));
    // Calling an empty std::function would throw, so a missing decoder is treated like an
    // undecodable picture.
    std::optional<DecodedRgba> decoded = decode ? decode(bytes, kMaxDecodedRgbaBytes) : std::nullopt;
    bytes = {};
    if (!decoded)
        return Fail(std::string(kPixelsInvalid));
    // Widened before multiplying: 65,536 by 65,536 would wrap to 0 in 32 bits. A zero side gives 0
    // pixels, which the next check refuses.
    const std::uint64_t pixels = std::uint64_t{decoded->width} * decoded->height;
    if (decoded->width > kMaxRequestSide || decoded->height > kMaxRequestSide || pixels < 1 || pixels > kMaxRequestPixels)
        return Fail(std::string(kAreaTooLarge));
    // Exactly four bytes per pixel are required, so 100 by 50 must come with 20,000.
    if (decoded->rgba.size() != pixels * 4)
        return Fail(std::string(kPixelsInvalid));
    OcrImage image;
    image.width = decoded->width;
    image.height = decoded->height;
    image.pixels = std::move(decoded->rgba);
    // One side over the pass limit is enough, however few pixels there are, and raises the time
    // limit from 30 to 600 seconds.
    const bool large = pixels > kMaxPassPixels || image.width > kMaxPassSide || image.height > kMaxPassSide;
    image.time_limit = large ? std::chrono::nanoseconds(kLargePictureTimeLimit) : std::chrono::nanoseconds(kSmallPictureTimeLimit);
    return image;
}

tl::expected<OcrEngine, OcrEngineError> check_ocr_engine(const OcrPrefs& prefs)
{
    const std::string_view trimmed = base::trim_whitespace(prefs.engine_path);
    return find_ocr_engine(pack_for(prefs), languages_for(prefs),
                           trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed));
}

std::string_view engine_error_message(OcrEngineError error)
{
    return error == OcrEngineError::LanguageDataMissing ? kLanguagePacksMissing : kEngineMissing;
}

OcrAnswer run_ocr_job(OcrSource source, const OcrPrefs& prefs, const CancelFlag& cancel, const PictureDecoder& decode)
{
    if (cancel.load(std::memory_order_relaxed))
        return std::string(kRecognitionCancelled);
    // The picture comes before the engine, so a bad picture is reported even when no engine is
    // installed. Preparation takes no cancel flag; a cancel during it is seen no earlier than
    // recognition.
    auto image = prepare_ocr_image(std::move(source), decode);
    if (!image)
        return std::move(image.error());
    image->pack = pack_for(prefs);
    image->languages = languages_for(prefs);
    auto engine = check_ocr_engine(prefs);
    if (!engine)
        return std::string(engine_error_message(engine.error()));
    OcrProgress progress;
    auto result = recognise_large_image(*engine, *image, LargeImageMode::Automatic, cancel, progress);
    image->pixels = {};
    if (!result)
        return std::string(ocr_error_message(result.error()));
    return std::move(*result);
}

tl::expected<OcrJob, std::string> spawn_ocr_worker(OcrSource source, OcrPrefs prefs, PictureDecoder decode)
{
    // Shared ownership keeps the flag alive for the worker even if the OcrJob is destroyed first.
    auto cancel = std::make_shared<CancelFlag>(false);
    auto channel = base::chan::unbounded<OcrAnswer>();
    const bool started = base::spawn_thread(
        "norvel-image-text", [source = std::move(source), prefs = std::move(prefs), decode = std::move(decode), cancel,
                              sender = std::move(channel.sender)]() mutable {
            OcrAnswer answer = run_ocr_job(std::move(source), prefs, *cancel, decode);
            // A receiver already gone drops the answer without a word.
            (void)sender.send(std::move(answer));
        });
    if (!started)
        return Fail(std::string(kWorkerStopped));
    return OcrJob{std::move(channel.receiver), std::move(cancel)};
}

std::optional<OcrAnswer> poll_ocr_result(OcrJob& job)
{
    auto got = job.answers.try_recv();
    if (got.status == base::chan::RecvStatus::Ok)
        return std::move(*got.value);
    // The worker ended with no answer left to take; reporting it keeps the interface from waiting
    // forever.
    if (got.status == base::chan::RecvStatus::Disconnected)
        return OcrAnswer(std::string(kWorkerStopped));
    return std::nullopt;
}

void cancel_ocr_pack_download(OcrPackState& state)
{
    if (state.download) {
        state.download->cancel->store(true);
        state.download.reset();
    }
    state.message = std::string(kRecognitionCancelled);
}

void spawn_ocr_pack_download(OcrPackState& state, const OcrPrefs& prefs, TessdataSource source)
{
    // Must precede the reset below, because cancelling writes its own message.
    if (state.download)
        cancel_ocr_pack_download(state);
    state.message.reset();
    const TessdataPack pack = pack_for(prefs);
    const OcrLanguages languages = languages_for(prefs);
    auto cancel = std::make_shared<CancelFlag>(false);
    auto channel = base::chan::unbounded<std::uint8_t>();
    const bool started = base::spawn_thread(
        "norvel-ocr-packs", [pack, languages, cancel, source, sender = std::move(channel.sender)]() mutable {
            // Success and errors travel as one byte, so kPackInstalled must differ from every
            // error value.
            auto installed = install_tessdata_pack(pack, languages, *cancel, source);
            (void)sender.send(installed ? kPackInstalled : static_cast<std::uint8_t>(installed.error()));
        });
    if (!started) {
        state.message = std::string(kWorkerStopped);
        return;
    }
    state.download = OcrPackDownload{std::move(channel.receiver), std::move(cancel)};
}

void poll_ocr_pack_download(OcrPackState& state, const OcrPrefs& prefs)
{
    if (!state.download)
        return;
    auto got = state.download->outcome.try_recv();
    if (got.status == base::chan::RecvStatus::Empty || got.status == base::chan::RecvStatus::TimedOut)
        return;
    // The value is read only on Ok; a disconnected worker counts as a failed download.
    const bool installed = got.status == base::chan::RecvStatus::Ok && *got.value == kPackInstalled;
    state.download->cancel->store(true);
    state.download.reset();
    state.message = std::string(installed ? kPacksInstalled : kPackDownloadFailed);
    // Looked up again after failure too, using the settings as they are now.
    state.engine = check_ocr_engine(prefs);
}

bool is_mostly_arabic(std::string_view text)
{
    std::uint64_t arabic = 0;
    std::uint64_t other = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        at += d.length;
        const char32_t c = d.scalar;
        const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // The 0xAA bound spares the ICU lookup for lower characters, none of which is a letter
        // outside ASCII. The marks 0x0610 to 0x061A are excluded by hand because Unicode counts
        // them as alphabetic.
        const bool letter = ascii_letter
                            || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)
                                && !(c >= 0x0610 && c <= 0x061A));
        if (!letter)
            continue;
        // Tatweel, the superscript alef, harakat and Quranic marks say nothing of the script mix.
        if (c == 0x0640 || c == 0x0670 || (c >= 0x064B && c <= 0x065F) || (c >= 0x06D6 && c <= 0x06ED)
            || (c >= 0x08D3 && c <= 0x08FF))
            continue;
        const bool is_arabic = (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF)
                               || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
        if (is_arabic)
            ++arabic;
        else
            ++other;
    }
    // Strict majority: four Arabic letters against three Latin give true, while a tie or text
    // without letters gives false.
    return arabic > other;
}

}
