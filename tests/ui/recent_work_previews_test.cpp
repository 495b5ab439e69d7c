// The Recent work page's pictures made on their worker from the files and the recovery copies,
// refused for what it cannot show and dropped when the file changed meanwhile.

#include "doc/construct.h"
#include "ui/filetab/recent_previews.h"
#include "ui/filetab/recent_work_model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own. The process id and the test name in the folder's name keep
// tests that run at the same time apart.
class RecentWorkFiles : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("calvera-recent-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder of the same name, and its files must not
        // be seen here.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a caller takes its stamp.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path folder;
};

std::string long_text()
{
    std::string text;
    for (int i = 0; i < 160; ++i)
        text += "Line " + std::to_string(i) + " of a text long enough to run over a second page.\n\n";
    return text;
}

TEST_F(RecentWorkFiles, TheWorkerDrawsTheFirstPageAndRefusesWhatItCannotShow)
{
    const fs::path notes = write("notes.txt", long_text());
    // The stamp tells which state of the file the caller means. Rendering compares it with the
    // file, so each refusal below needs a fitting stamp to be refused for the intended reason.
    const std::string stamp = *file_stamp(notes.string());
    const PreviewAnswer answer = render_file_preview(notes.string(), stamp);
    ASSERT_FALSE(answer.error) << *answer.error;
    ASSERT_TRUE(answer.picture);
    ASSERT_TRUE(answer.pages);
    EXPECT_GE(*answer.pages, 2u);
    // The longer side is 512 pixels; the page is taller than wide.
    EXPECT_NEAR(static_cast<double>(answer.picture->height), 512.0, 1.0);
    EXPECT_LT(answer.picture->width, answer.picture->height);
    // Four bytes per pixel with no padding between rows.
    EXPECT_EQ(answer.picture->data.size(), static_cast<std::size_t>(answer.picture->width) * answer.picture->height * 4);
    // Some pixels are ink, most are paper.
    std::size_t dark = 0;
    // Looks at the first byte of each pixel only, which is enough to tell ink from paper.
    for (std::size_t i = 0; i + 3 < answer.picture->data.size(); i += 4)
        dark += answer.picture->data[i] < 128;
    EXPECT_GT(dark, 100u);
    // The data holds four bytes per pixel, so an eighth of its size is half the number of pixels.
    EXPECT_LT(dark, answer.picture->data.size() / 8);

    // A missing file has no stamp of its own. Passing that of the notes shows that absence is
    // reported ahead of a changed stamp.
    EXPECT_EQ(render_file_preview((folder / "missing.docx").string(), stamp).error, "File unavailable");
    EXPECT_EQ(render_file_preview(notes.string(), "another stamp").error, "The file changed. Refresh Recent work.");
    const fs::path broken = write("broken.docx", "this is not a package");
    EXPECT_EQ(render_file_preview(broken.string(), *file_stamp(broken.string())).error,
              "Preview unavailable. Open the file to continue.");
    // One byte over 64 MiB, as a sparse file.
    const fs::path huge = folder / "huge.txt";
    { std::ofstream(huge, std::ios::binary) << "x"; }
    // The block above has closed the stream, so the new length is applied to a finished file.
    fs::resize_file(huge, kMaxPreviewBytes + 1);
    EXPECT_EQ(render_file_preview(huge.string(), *file_stamp(huge.string())).error, "Preview exceeds the 64 MiB limit");
}

// Polls for up to 600 rounds of 20 ms, about 12 seconds. True means poll() reported a change;
// false means the worker went idle without one, as when an answer is dropped, or the time ran out.
bool wait_for(RecentPreviews& previews, const std::function<std::optional<std::string>(std::string_view)>& stamp)
{
    for (int i = 0; i < 600; ++i) {
        // Taken before poll(), so the loop gives up only after a poll made when nothing was
        // running any more. Asking afterwards could miss an answer that came in between.
        const bool running = previews.busy();
        if (previews.poll(stamp))
            return true;
        if (!running)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(RecentWorkFiles, PreviewsArriveFromTheWorkerAndAreDroppedWhenTheFileChanged)
{
    const fs::path a = write("a.txt", "First document.");
    const fs::path b = write("b.txt", "Second document.");
    std::map<std::string, std::string> stamps = {{"file:" + a.string(), *file_stamp(a.string())},
                                                 {"file:" + b.string(), *file_stamp(b.string())}};
    // Captures the map by reference, so a stamp changed later in the test is what the next poll
    // sees.
    auto stamp = [&](std::string_view key) -> std::optional<std::string> {
        const auto found = stamps.find(std::string(key));
        return found == stamps.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // Turns a key into the path and stamp to draw from; substr(5) cuts off the "file:" prefix.
    auto locate = [&](std::string_view key) -> std::optional<RecentPreviews::Source> {
        const auto s = stamp(key);
        return s ? std::optional<RecentPreviews::Source>({std::string(key.substr(5)), *s}) : std::nullopt;
    };
    RecentPreviews previews;
    previews.want("file:" + a.string());
    previews.want("file:" + b.string());
    previews.start_wanted(locate);
    // One worker at a time: asking again while it runs starts nothing.
    previews.want("file:" + b.string());
    previews.start_wanted(locate);
    ASSERT_TRUE(wait_for(previews, stamp));
    const RecentPreview* first = previews.find("file:" + a.string());
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->failed());
    EXPECT_EQ(first->pages, 1u);
    EXPECT_TRUE(first->picture);
    // Both keys were wanted, but one start draws one picture, so b has no entry yet.
    EXPECT_FALSE(previews.find("file:" + b.string()));

    // The file changes while its picture is made: the answer is dropped and no entry is kept.
    previews.want("file:" + b.string());
    previews.start_wanted(locate);
    // Only the map changes, not the file on disk. The worker still finds the stamp it was given,
    // so it is poll() that drops the answer.
    stamps["file:" + b.string()] = "rewritten";
    EXPECT_FALSE(wait_for(previews, stamp));
    EXPECT_FALSE(previews.busy());
    EXPECT_FALSE(previews.find("file:" + b.string()));
}

// A recovery copy's picture: the recovery store reads the copy (refused, busy or answering late
// as the case may be), then the preview worker draws the document it read.
TEST(RecentPreviewsOfRecoveryCopies, TheStoreReadsTheCopyAndTheWorkerDrawsIt)
{
    const std::string key = "\trecovery:c0ffee";
    std::map<std::string, std::string> stamps = {{key, "2026-12-01T10:00:00Z"}};
    auto stamp = [&](std::string_view k) -> std::optional<std::string> {
        const auto found = stamps.find(std::string(k));
        return found == stamps.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // A recovery copy has no path. The id in the third field sends the request to the store
    // instead of to a file.
    auto locate = [&](std::string_view k) -> std::optional<RecentPreviews::Source> {
        const auto s = stamp(k);
        return s ? std::optional(RecentPreviews::Source{{}, *s, "c0ffee"}) : std::nullopt;
    };
    std::optional<bool> answer_request;  // none: the store is busy
    // How many times take() says that the read is still going on before it answers.
    int frames_to_read = 0;
    bool store_has_it = true;
    std::vector<std::string> asked;
    RecentPreviews::RecoveryLoads loads;
    loads.request = [&](const std::string& id) -> std::optional<bool> {
        // Compared with true because an optional holding false would also pass a plain test. Only
        // reads the store accepts are noted.
        if (answer_request == true)
            asked.push_back(id);
        return answer_request;
    };
    // Has three outcomes: no value while the read goes on, a null pointer when the store has
    // nothing for the copy, or the document. With frames_to_read at 3, the fourth call answers.
    loads.take = [&](const std::string&) -> std::optional<std::shared_ptr<const doc::Document>> {
        if (frames_to_read-- > 0)
            return std::nullopt;
        // The nullptr becomes an empty shared_ptr inside a filled optional, so it counts as an
        // answer and not as "still reading".
        return store_has_it ? std::make_shared<const doc::Document>(doc::new_document()) : nullptr;
    };
    // Runs the two stages in order: first the store's read, for at most 50 polls, then the
    // worker's drawing of the document.
    const auto read_and_draw = [&](RecentPreviews& previews) {
        for (int i = 0; i < 50 && previews.poll_recovery(loads, stamp); ++i) {
        }
        return wait_for(previews, stamp);
    };

    RecentPreviews previews;
    // The store is busy with another read: nothing is asked, nothing is stored, the page asks again.
    previews.want(key);
    previews.start_wanted(locate, loads);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(previews.busy());
    EXPECT_FALSE(previews.find(key));

    answer_request = true;
    frames_to_read = 3;
    previews.want(key);
    previews.start_wanted(locate, loads);
    EXPECT_EQ(asked, (std::vector<std::string>{"c0ffee"}));
    EXPECT_TRUE(previews.reading_recovery());
    ASSERT_TRUE(read_and_draw(previews));
    const RecentPreview* drawn = previews.find(key);
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->failed());
    EXPECT_EQ(drawn->pages, 1u);
    EXPECT_TRUE(drawn->picture);

    // In a row, failed means that an entry with an error is kept; otherwise no entry may remain.
    struct Case {
        std::string name;
        std::optional<bool> request;
        bool has_it;
        bool rewritten;
        bool failed;
    };
    const Case cases[] = {
        {"the store refuses the read", false, true, false, true},
        {"the store has no answer for the copy", true, false, false, true},
        {"a newer copy is written while the old one is read", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A key that has an entry is not asked for again, so the result of the row before must go
        // first.
        previews.clear();
        stamps[key] = "2026-12-01T10:00:00Z";
        answer_request = c.request;
        store_has_it = c.has_it;
        frames_to_read = 2;
        previews.want(key);
        previews.start_wanted(locate, loads);
        // The change falls between the request and the first poll, so the copy being read belongs
        // to the older stamp.
        if (c.rewritten)
            stamps[key] = "2026-12-01T10:05:00Z";
        (void)read_and_draw(previews);
        EXPECT_FALSE(previews.busy());
        const RecentPreview* entry = previews.find(key);
        if (c.failed) {
            ASSERT_TRUE(entry);
            // Both failures keep an entry with the same text, unlike a busy store, which leaves
            // none so that the page can ask again.
            EXPECT_EQ(entry->error, "Recovery preview unavailable.");
        } else {
            EXPECT_FALSE(entry);
        }
    }
}

}
}
