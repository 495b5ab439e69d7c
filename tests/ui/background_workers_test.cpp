// The export-size estimate worker and the close review's preview worker, run on their own threads
// over real documents.

#include "ui/frame/close_preview.h"
#include "ui/frame/export_estimates.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calvera::ui {
namespace {

using namespace std::chrono_literals;

// Polls `done` every 5 ms until it holds or 60 seconds have passed. Giving up returns false, so a
// stuck worker fails the test instead of hanging it. `done` runs on the calling thread and many
// times over, so a lookup that also asks for work may be passed and is asked again on each round.
template <typename Done>
bool wait_until(Done done)
{
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

engine::Session session_with(std::string_view text)
{
    engine::Session session = engine::session_new(doc::document_from_plain_text(text));
    return session;
}

TEST(ClosePreview, StraightensPremultipliedColour)
{
    // `straight` is (colour · 255 + alpha / 2) / alpha in whole numbers, capped at 255. The added
    // half rounds to the nearest: 10 at alpha 100 gives 2600 / 100 = 26, where 2550 / 100 would be
    // cut to 25.
    struct Case {
        std::array<std::uint8_t, 4> premultiplied;
        std::array<std::uint8_t, 4> straight;
    };
    const Case cases[] = {
        {{64, 0, 0, 128}, {128, 0, 0, 128}},   // (64·255 + 64) / 128
        {{200, 10, 0, 100}, {255, 26, 0, 100}},  // 510 is capped; (2550 + 50) / 100
        {{7, 8, 9, 0}, {7, 8, 9, 0}},          // transparent pixels are left as they are
        {{7, 8, 9, 255}, {7, 8, 9, 255}},
    };
    for (const Case& c : cases) {
        render::Pixmap pixmap;
        pixmap.data.assign(c.premultiplied.begin(), c.premultiplied.end());
        unpremultiply(pixmap);
        EXPECT_EQ(std::vector<std::uint8_t>(c.straight.begin(), c.straight.end()), pixmap.data);
    }
}

TEST(ClosePreview, RendersOneAtATimeAndEvictsTheLeastRecentlyShown)
{
    ClosePreviews previews;
    const engine::Session session = session_with("A page to look at");
    // A lookup is also a request: with no render running it starts one for a picture that is
    // missing. The session and size stay the same, so only the tab tells these requests apart.
    auto look = [&](std::uint64_t tab) { return close_preview(previews, tab, session, 64, {}); };
    EXPECT_EQ(look(1).state, ClosePreviewState::Pending);
    // Another row asks while the first renders: it waits without an entry of its own.
    if (previews.running->load()) {
        // The first render may end between the check and this call. Tab 2 has no picture either
        // way, so Pending holds in both cases.
        EXPECT_EQ(look(2).state, ClosePreviewState::Pending);
    }
    // Waits for any state but Pending, so a render that ends without a picture is reported by the
    // next assertion at once and not after the full minute.
    ASSERT_TRUE(wait_until([&] { return look(1).state != ClosePreviewState::Pending; }));
    const ClosePreviewLookup first = look(1);
    ASSERT_EQ(first.state, ClosePreviewState::Ready);
    EXPECT_EQ(std::max(first.pixels->width, first.pixels->height), 64u);
    // Four bytes for each pixel and no padding between rows.
    EXPECT_EQ(first.pixels->data.size(), std::size_t{first.pixels->width} * first.pixels->height * 4);

    // A request made while another tab renders leaves no entry, so each tab is asked for until it
    // is Ready. Tabs 2 to 9 are eight pictures after the first, enough to push out tab 1 alone
    // from a ring of eight.
    for (std::uint64_t tab = 2; tab <= 9; ++tab) {
        ASSERT_TRUE(wait_until([&] { return look(tab).state == ClosePreviewState::Ready; })) << tab;
    }
    {
        // The worker thread shares the ring, so its entries are read under the mutex. The block
        // ends the lock before `look` is called again.
        std::lock_guard lock(previews.ring->mutex);
        ASSERT_EQ(previews.ring->entries.size(), kClosePreviewRingSize);
        EXPECT_EQ(previews.ring->entries.front().key.tab, 2u) << "the first preview was evicted";
    }
    EXPECT_EQ(look(1).state, ClosePreviewState::Pending) << "an evicted preview is rendered again";
    ASSERT_TRUE(wait_until([&] { return look(1).state == ClosePreviewState::Ready; }));
    // A size above the cap asks for the capped one.
    ASSERT_TRUE(wait_until([&] { return close_preview(previews, 1, session, 4000, {}).state == ClosePreviewState::Ready; }));
    // These lookups repeat the 4000 request and find the picture the wait above left Ready, so
    // `pixels` may be dereferenced.
    EXPECT_EQ(std::max(close_preview(previews, 1, session, 4000, {}).pixels->width,
                       close_preview(previews, 1, session, 4000, {}).pixels->height),
              kMaxClosePreviewSize);
}

TEST(ClosePreview, APictureWithoutItsEntryIsDroppedAndTheFlagStillClears)
{
    // The ring has no entry for the job's key, as when a preview is evicted while its picture is
    // still being rendered.
    auto ring = std::make_shared<ClosePreviewRing>();
    std::atomic<bool> running{true};
    int wakes = 0;
    const ClosePreviewJob job{doc::document_from_plain_text("gone"), ClosePreviewKey{1, 1, 1, 32}, ring,
                              [&] { ++wakes; }};
    // Runs on the test's own thread, so `wakes` needs no atomic and the results can be checked
    // straight away. The flag has to clear even for a dropped picture, or no later preview could
    // start.
    run_close_preview(job, running);
    EXPECT_FALSE(running.load());
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(ring->entries.empty());
}

TEST(ExportEstimates, MeasuresEveryFormatButTheUnconfiguredBlackAndWhitePdf)
{
    ExportEstimates estimates;
    engine::Session session = session_with("Estimated words");
    ASSERT_TRUE(start_export_estimates(estimates, session, std::nullopt, {}));
    // Refused whichever way the timing falls: the first pass is still running, or it has ended and
    // the key is already measured.
    EXPECT_FALSE(start_export_estimates(estimates, session, std::nullopt, {})) << "one pass at a time";
    ASSERT_TRUE(wait_until([&] { return !estimates.running->load(); }));
    for (std::string_view format : kEstimateFormats) {
        SCOPED_TRACE(std::string(format));
        const auto estimate = export_estimate(estimates, format);
        ASSERT_TRUE(estimate.has_value());
        // No black-and-white settings were passed, so this format is recorded as unknown. It still
        // has an entry, which tells it from a format not measured yet.
        if (format == "pdf-bilevel") {
            EXPECT_FALSE(estimate->known);
        } else {
            EXPECT_TRUE(estimate->known);
            EXPECT_GT(estimate->bytes, 0u);
        }
    }
    EXPECT_EQ(export_estimate(estimates, kEstimatePending), SizeEstimate{});
    EXPECT_FALSE(start_export_estimates(estimates, session, std::nullopt, {})) << "the key is measured already";

    // An edit is a new key: the old results go, and a new pass starts.
    ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "more "}})));
    ASSERT_TRUE(start_export_estimates(estimates, session, std::nullopt, {}));
    ASSERT_TRUE(wait_until([&] { return !estimates.running->load(); }));
    EXPECT_TRUE(export_estimate(estimates, "txt")->known);
}

TEST(ExportEstimates, APassForAnOldKeyOrWithTooMuchMediaRecordsNothingMeasured)
{
    auto store = std::make_shared<EstimateStore>();
    // The store expects this key. The stale job below differs from it only in the second field,
    // which is enough to have its results refused.
    const EstimateKey current{1, 2, false, false, 0};
    store->key = current;
    std::atomic<bool> running{true};
    doc::Document document = doc::document_from_plain_text("x");
    // The old key's pass never writes into the new key's map.
    EstimateJob stale{document, std::nullopt, EstimateKey{1, 1, false, false, 0}, store,
                      std::make_shared<std::atomic<bool>>(false), {}};
    run_export_estimates(stale, running);
    EXPECT_TRUE(store->results.empty());
    EXPECT_FALSE(running.load());

    // A cancelled pass stops before its first format.
    running = true;
    // The key matches here, so the raised cancel flag alone keeps the map empty.
    EstimateJob cancelled{document, std::nullopt, current, store, std::make_shared<std::atomic<bool>>(true), {}};
    run_export_estimates(cancelled, running);
    EXPECT_TRUE(store->results.empty());

    // Above the media limit nothing is encoded and every format is unknown.
    (void)doc::add_media(document, std::make_shared<const std::vector<std::uint8_t>>(kMaxEstimateMedia + 1, 0), "bin");
    running = true;
    int wakes = 0;
    // The media is one byte over the limit. The flag was set again above because the cancelled
    // pass had cleared it.
    EstimateJob heavy{document, std::nullopt, current, store, std::make_shared<std::atomic<bool>>(false),
                      [&] { ++wakes; }};
    run_export_estimates(heavy, running);
    EXPECT_EQ(store->results.size(), kEstimateFormats.size());
    for (const auto& [format, estimate] : store->results)
        EXPECT_FALSE(estimate.known) << format;
    // One wake for each format recorded, even though nothing was encoded.
    EXPECT_EQ(wakes, static_cast<int>(kEstimateFormats.size()));
}

}
}
