// The Arabic readings dictionary as the desktop program finds it: what the build places beside the
// program must be the data set the build pins, or the readings worker stands down and Arabic words
// are checked by Hunspell alone.

#include "engine/proofing_readings.h"

#include "base/resource_dir.h"
#include "engines/cv-grammar/tester/case_tester.h"
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"
#include "proof/hunspell/arabic_readings_worker.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;
namespace tk = cvgrammar::tester;
namespace ph = proof::hunspell;

#ifdef CALVERA_APP_PATH
// The resource folder the desktop program computes for itself from where it was built.
std::string desktop_resources() { return base::resource_dir_for_exe(CALVERA_APP_PATH); }
#endif

// A guard against a worker that never answers, not a speed target.
bool wait_until(const std::function<bool()>& done)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ProofingReadings, TheDesktopProgramsFolderHoldsThePinnedReadingsAndTheTestersPack)
{
#ifndef CALVERA_APP_PATH
    GTEST_SKIP() << "this build has no desktop program";
#else
    const std::string resources = desktop_resources();
    ASSERT_FALSE(resources.empty());
    const tk::TesterSources sources = tk::installed_tester_sources(resources, std::nullopt);
    ASSERT_FALSE(sources.readings_candidates.empty());
    EXPECT_EQ(fs::path(sources.readings_candidates.front()), fs::path(resources) / "dictionaries" / "arabic-readings" / "db");
    EXPECT_EQ(sources.readings_sha256, tk::shipped_readings_data_hash());
    if (tk::shipped_readings_data_hash() != tk::built_readings_data_hash())
        GTEST_SKIP() << "this build accepts another readings data set";

    // Opened through the installed folder itself, not the user's: the layout, the noun database and
    // the data digest are all checked there, and the digest is the one the build pinned.
    auto opened = dalilex::adapter::open_dalilex_engine(sources.readings_candidates.front(), sources.readings_sha256);
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_EQ(opened->data_hash, tk::built_readings_data_hash());
    const std::optional<ph::ReadingsSource> source = open_installed_readings(resources);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->digest, tk::built_readings_data_hash());
    ASSERT_TRUE(source->queries.knowledge);
    const auto known = source->queries.knowledge("كتاب");
    ASSERT_TRUE(known);
    EXPECT_TRUE(known->known);

    // The case-ending tester finds its pack there too, and proposes from the same readings.
    const auto report = tk::tester_case_worker("ذهب الطالب إلى المدرسة.", sources);
    ASSERT_TRUE(report) << report.error();
    const json::Value* rows = report->get("endingRows");
    ASSERT_TRUE(rows && rows->as_array() && !rows->as_array()->empty());
    const json::Value* hash = rows->as_array()->front().get("readingsDataHash");
    ASSERT_TRUE(hash && hash->is_string());
    EXPECT_EQ(hash->str(), tk::built_readings_data_hash());
#endif
}

TEST(ProofingReadings, TheArabicWorkerIsOnInTheDesktopProgramsFolder)
{
#ifndef CALVERA_APP_PATH
    GTEST_SKIP() << "this build has no desktop program";
#else
    if (!ph::TesterSpellingUnion::open().has_processes())
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    const std::string resources = desktop_resources();
    ph::ArabicReadingsWorker worker([resources] { return open_installed_readings(resources); });
    const std::string correct[] = {"كتاب", "المدرسة", "الطالب"};
    const std::string misspelt[] = {"مدرصة", "كتابب", "الطالپ"};
    std::string text;
    for (const std::string& word : correct)
        text += word + " ";
    for (const std::string& word : misspelt)
        text += word + " ";
    EXPECT_TRUE(worker.queue_proof_request(text, ""));
    ASSERT_TRUE(wait_until([&] { return worker.idle(); }));
    // Without the readings dictionary the worker gives up and every verdict stays unknown.
    ASSERT_FALSE(worker.unavailable());
    for (const std::string& word : correct) {
        SCOPED_TRACE(word);
        EXPECT_EQ(worker.combined_word_verdict(word), 1);
    }
    for (const std::string& word : misspelt) {
        SCOPED_TRACE(word);
        EXPECT_EQ(worker.combined_word_verdict(word), 0);
    }
#endif
}

}
}
