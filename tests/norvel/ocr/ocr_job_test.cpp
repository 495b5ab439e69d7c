/*
 * Tests the OCR job from the picture, on disk or in memory, to the message its caller sees; no
 * case here expects recognised text. Pictures are built by png and decoded through codecs, so the
 * limits are checked against the real renderer. Background work is started by a spawn call and
 * then polled until it yields an answer. The download test also redirects XDG_DATA_HOME, which is
 * shared by the whole process, and restores it at the end.
 */
#include "ocr/ocr_job.h"

#include "base/env.h"
#include "render/picture.h"
#include "render/pixmap.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace calvera::ocr {
namespace {

using namespace std::chrono_literals;

// The job's byte limit is passed on, but the side length is left open with UINT32_MAX. A 65537 x 1
// picture therefore decodes and is refused for its area, not as an undecodable one.
PictureDecoder codecs()
{
    return [](std::span<const std::uint8_t> bytes, std::uint64_t max_bytes) -> std::optional<DecodedRgba> {
        auto decoded = render::decode_picture(bytes, {UINT32_MAX, max_bytes});
        if (!decoded)
            return std::nullopt;
        return DecodedRgba{decoded->width, decoded->height, std::move(decoded->rgba)};
    };
}

std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h)
{
    render::Pixmap pixmap;
    pixmap.width = w;
    pixmap.height = h;
    // Widening w first keeps the product of width, height and four channels out of 32-bit
    // arithmetic.
    pixmap.data.assign(std::size_t{w} * h * 4, 255);
    return render::encode_png(pixmap);
}

// Success becomes an empty string, so a picture accepted by mistake fails the comparison with a
// message instead of reading an error that is not there.
std::string message_of(const tl::expected<OcrImage, std::string>& got)
{
    return got ? std::string() : got.error();
}

OcrAnswer wait_for(OcrJob& job)
{
    // 2000 polls 5 ms apart give the worker about ten seconds; after that the returned text
    // matches none of the expected messages.
    for (int i = 0; i < 2000; ++i) {
        if (auto answer = poll_ocr_result(job))
            return std::move(*answer);
        std::this_thread::sleep_for(5ms);
    }
    return std::string("no answer");
}

TEST(OcrJob, PicturesArePreparedWithinTheirLimits)
{
    testing_support::TempFolder folder;
    std::ofstream(folder / "text.png") << "not a picture";
    const auto picture = png(20, 10);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // they are read back. A real PNG under a .txt name must pass, because content decides and not
    // the extension.
    std::ofstream(folder / "picture.txt", std::ios::binary).write(reinterpret_cast<const char*>(picture.data()),
                                                                    static_cast<std::streamsize>(picture.size()));
    EXPECT_EQ(message_of(prepare_ocr_image(PictureFile{folder / "missing.png"}, codecs())), kPictureUnreadable);
    EXPECT_EQ(message_of(prepare_ocr_image(PictureFile{folder / "text.png"}, codecs())), kPixelsInvalid);
    auto named_txt = prepare_ocr_image(PictureFile{folder / "picture.txt"}, codecs());
    ASSERT_TRUE(named_txt.has_value());
    EXPECT_EQ(named_txt->width, 20u);
    EXPECT_EQ(named_txt->time_limit, 30s);
    EXPECT_EQ(message_of(prepare_ocr_image(EncodedPicture{std::vector<std::uint8_t>(kMaxPictureBytes + 1)}, codecs())),
              kPictureTooLarge);
    EXPECT_EQ(message_of(prepare_ocr_image(EncodedPicture{png(65537, 1)}, codecs())), kAreaTooLarge);
    // The longer limit follows the side length, not the area: 32768 x 10 is 327,680 pixels and
    // gets 600 s, while 32767 x 100 is 3,276,700 pixels and stays at 30 s.
    EXPECT_EQ(prepare_ocr_image(EncodedPicture{png(32768, 10)}, codecs())->time_limit, 600s);
    EXPECT_EQ(prepare_ocr_image(EncodedPicture{png(32767, 100)}, codecs())->time_limit, 30s);
}

TEST(OcrJob, SettingsChoosePackAndLanguages)
{
    struct Case {
        std::string language, quality;
        OcrLanguages languages;
        TessdataPack pack;
    };
    // Matching is exact and case-sensitive: "Fast" falls back to Best, and "ARA" falls back to
    // both languages.
    const Case cases[] = {{"ara", "fast", OcrLanguages::Arabic, TessdataPack::Fast},
                          {"eng", "Fast", OcrLanguages::English, TessdataPack::Best},
                          {"ARA", "best", OcrLanguages::ArabicAndEnglish, TessdataPack::Best},
                          {"ara+eng", "", OcrLanguages::ArabicAndEnglish, TessdataPack::Best}};
    for (const Case& c : cases) {
        OcrPrefs prefs;
        prefs.language = c.language;
        prefs.quality = c.quality;
        EXPECT_EQ(languages_for(prefs), c.languages);
        EXPECT_EQ(pack_for(prefs), c.pack);
    }
    EXPECT_EQ(engine_error_message(OcrEngineError::LanguageDataMissing),
              "The selected OCR language packs are missing. Get language packs, then try again.");
}

TEST(OcrJob, EveryFailureIsOneMessage)
{
    // The picture is judged before the engine: an undecodable picture with no engine names the picture.
    OcrPrefs no_engine;
    no_engine.engine_path = "  /nonexistent/tesseract  ";
    CancelFlag cancel{false};
    auto answer = run_ocr_job(EncodedPicture{{1, 2, 3}}, no_engine, cancel, codecs());
    EXPECT_EQ(std::get<std::string>(answer), kPixelsInvalid);
    answer = run_ocr_job(EncodedPicture{png(20, 10)}, no_engine, cancel, codecs());
    EXPECT_EQ(std::get<std::string>(answer), kEngineMissing);

    cancel = true;
    answer = run_ocr_job(EncodedPicture{png(20, 10)}, OcrPrefs{}, cancel, codecs());
    EXPECT_EQ(std::get<std::string>(answer), kRecognitionCancelled);

    // Through the worker: started, polled, one answer.
    auto job = spawn_ocr_worker(EncodedPicture{{1, 2, 3}}, OcrPrefs{}, codecs());
    // Spawning can fail, so the job is checked before it is dereferenced.
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(std::get<std::string>(wait_for(*job)), kPixelsInvalid);
    // The worker has gone; asking again says so.
    for (int i = 0; i < 200 && !poll_ocr_result(*job); ++i)
        std::this_thread::sleep_for(5ms);
    // The loop above ends at the first answer it sees, and this further poll must still report the
    // stopped worker.
    EXPECT_EQ(std::get<std::string>(*poll_ocr_result(*job)), kWorkerStopped);
}

TEST(OcrJob, PackDownloadStates)
{
    OcrPackState state;
    OcrPrefs prefs;
    prefs.quality = "fast";
    // Cancelling with no download running still leaves the cancel message.
    cancel_ocr_pack_download(state);
    EXPECT_EQ(state.message, std::string(kRecognitionCancelled));

    testing_support::TempFolder folder;
    const auto saved = base::env::get("XDG_DATA_HOME");
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", folder.path()));
    // No fetcher: every file fails, and the page learns only that.
    spawn_ocr_pack_download(state, prefs, TessdataSource{});
    // Starting a download clears the message left by the cancel above.
    EXPECT_FALSE(state.message.has_value());
    ASSERT_TRUE(state.download.has_value());
    // Polling is what resets state.download and sets the final message, so the loop runs until the
    // download is gone.
    for (int i = 0; i < 2000 && state.download; ++i) {
        poll_ocr_pack_download(state, prefs);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(state.message, std::string(kPackDownloadFailed));
    // An empty optional means the variable was unset before, which is not the same as empty. The
    // casts give both branches type void.
    saved ? (void)base::env::set("XDG_DATA_HOME", *saved) : (void)base::env::unset("XDG_DATA_HOME");
}

}
}
