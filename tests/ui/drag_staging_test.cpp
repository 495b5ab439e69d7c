// The private copies made before documents are dragged out of the window: the staging root's
// housekeeping and refusals, the copy worker's checks, and the drag-out flow from the rows of a
// drag to the answer the desktop shell gives.

#include "support/temp_folder.h"
#include "ui/filetab/recent_previews.h"
#include "ui/system/drag_staging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr std::string_view kFull = "Temporary copy storage is full. Use Save As.";
constexpr std::string_view kUnexpected = "Temporary copy storage contains an unexpected entry. Use Save As.";
constexpr std::string_view kUnsafe = "Unsafe staging directory";
// The test's bridge gives this answer once a drag with finished copies reaches the shell, so the
// drag tests below read it as the sign that staging went through. The same text comes when there
// is no service at all.
constexpr std::string_view kUnavailableHere = "Drag out is unavailable here. Use Save As.";

// Replaces what the file held. The stream is a temporary, so the file is closed and its bytes
// written by the end of the statement. The folder must exist already.
void write_file(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Sparse, so that the large files cost no disk.
void sized_file(const fs::path& path, std::uintmax_t size)
{
    // resize_file needs an existing file. The bytes after the first are a hole that reads as
    // zeros.
    write_file(path, "x");
    fs::resize_file(path, size);
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Moves the modification time into the past. Call it after the contents are in place, because
// writing a file or adding an entry to a folder renews the time.
void age(const fs::path& path, std::int64_t seconds)
{
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(path, now - std::chrono::seconds(seconds));
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    // With the error code a missing folder gives an empty list; without it the iterator would
    // throw.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified. The sort goes by byte, so capitals come before small
    // letters.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DragStaging, TheRootRefusesWhatItCannotTrust)
{
    // arrange sets up the root before the call, and elsewhere is a folder outside it that the
    // links point to.
    struct Case {
        std::string name;
        std::function<void(const fs::path& root, const fs::path& elsewhere)> arrange;
        std::string_view refusal;  // empty: a folder is made
    };
    const std::vector<Case> cases = {
        {"a root that is a link to a folder",
         [](const fs::path& root, const fs::path& elsewhere) {
             // The loop does not make the root for this case, so the profile folder above it has
             // to be made here.
             fs::create_directories(root.parent_path());
             fs::create_symlink(elsewhere, root);
         },
         kUnsafe},
        {"a plain file in the root", [](const fs::path& root, const fs::path&) { write_file(root / "notes.txt", "x"); },
         kUnexpected},
        {"a folder named with a letter", [](const fs::path& root, const fs::path&) { fs::create_directory(root / "12-a"); },
         kUnexpected},
        {"a link to a folder in the root",
         [](const fs::path& root, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, root / "1-2-3"); },
         kUnexpected},
        {"a link inside a staging folder",
         [](const fs::path& root, const fs::path& elsewhere) {
             fs::create_directory(root / "1-2-0");
             // The link leads to a real file outside the root, whose contents are checked after
             // each case.
             fs::create_symlink(elsewhere / "kept.docx", root / "1-2-0" / "kept.docx");
         },
         kUnsafe},
        {"a folder inside a staging folder",
         [](const fs::path& root, const fs::path&) { fs::create_directories(root / "1-2-0" / "inner"); }, kUnsafe},
        {"exactly 128 folders",
         [](const fs::path& root, const fs::path&) {
             // The limit looks at the folders already present: with 128 of them a new one is still
             // made.
             for (int i = 0; i < 128; ++i)
                 fs::create_directory(root / ("1-1-" + std::to_string(i)));
         },
         ""},
        {"a 129th folder",
         [](const fs::path& root, const fs::path&) {
             // Counting up to and including 128 makes 129 folders.
             for (int i = 0; i <= 128; ++i)
                 fs::create_directory(root / ("1-1-" + std::to_string(i)));
         },
         kFull},
        {"exactly 512 MiB of copies",
         [](const fs::path& root, const fs::path&) {
             // Copies that fill the limit to the byte do not yet refuse a new folder.
             fs::create_directory(root / "1-1-0");
             sized_file(root / "1-1-0" / "a.docx", kMaxStagingRootBytes);
         },
         ""},
        {"one byte more",
         [](const fs::path& root, const fs::path&) {
             // Neither folder is over the limit by itself; the refusal shows that sizes are added
             // up across folders.
             fs::create_directory(root / "1-1-0");
             sized_file(root / "1-1-0" / "a.docx", kMaxStagingRootBytes);
             fs::create_directory(root / "1-1-1");
             sized_file(root / "1-1-1" / "b.docx", 1);
         },
         kFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so nothing left by one case counts in the next.
        TempFolder temp;
        const fs::path profile = temp / "profile", elsewhere = temp / "elsewhere";
        const fs::path root = profile / kStagingRootName;
        fs::create_directories(elsewhere);
        write_file(elsewhere / "kept.docx", "mine");
        // A case whose name starts with "a root" makes the root itself, since a link cannot be
        // created where a folder already stands. New cases must follow this naming.
        if (!c.name.starts_with("a root"))
            fs::create_directories(root);
        c.arrange(root, elsewhere);
        const auto prepared = prepare_staging_folder(profile.string());
        if (c.refusal.empty()) {
            ASSERT_TRUE(prepared) << prepared.error();
            // The returned path has its links resolved, so it is compared with the canonical root;
            // the temporary folder may itself lie behind a link.
            EXPECT_EQ(fs::path(*prepared).parent_path(), fs::canonical(root));
        } else {
            ASSERT_FALSE(prepared);
            EXPECT_EQ(prepared.error(), c.refusal);
        }
        // Nothing outside the root is ever touched.
        EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"kept.docx"});
        EXPECT_EQ(read_file(elsewhere / "kept.docx"), "mine");
    }
    // With no profile folder there is nowhere to put the root.
    EXPECT_EQ(prepare_staging_folder(std::nullopt).error(), "Local profile unavailable");
}

TEST(DragStaging, StaleFoldersGoBeforeTheRoomIsCounted)
{
    TempFolder temp;
    const fs::path root = fs::path(temp.path()) / kStagingRootName;
    fs::create_directories(root / "1-1-0");
    fs::create_directories(root / "1-1-1");
    // The old folder alone fills the whole limit, so with the 10 bytes of the recent one the room
    // would be over if it were counted.
    sized_file(root / "1-1-0" / "old.docx", kMaxStagingRootBytes);
    sized_file(root / "1-1-1" / "recent.docx", 10);
    // Just under 72 hours and a second stays; older goes, with its copies.
    age(root / "1-1-1", kStaleStagingSeconds - 60);
    // The ages lie a minute to either side of the limit, so the time the test takes cannot move a
    // folder across it.
    age(root / "1-1-0", kStaleStagingSeconds + 60);
    const auto prepared = prepare_staging_folder(temp.path());
    ASSERT_TRUE(prepared) << prepared.error();
    EXPECT_FALSE(fs::exists(root / "1-1-0"));
    EXPECT_TRUE(fs::exists(root / "1-1-1" / "recent.docx"));
    // The root is the user's alone.
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);

    // Without the stale folder's copies gone the room would be over.
    sized_file(fs::path(*prepared) / "big.docx", kMaxStagingRootBytes);
    // The full file and the 10 bytes of recent.docx are together over the limit, and neither
    // folder is old enough to go.
    EXPECT_EQ(prepare_staging_folder(temp.path()).error(), kFull);
}

TEST(DragStaging, FolderNamesTakeTheProcessTheTimeAndTheNextFreeAttempt)
{
    TempFolder temp;
    // A fixed clock puts both folders in the same millisecond, which leaves the attempt number as
    // the only difference between their names.
    const StagingClock clock = [] { return std::uint64_t{1700000000123}; };
    const std::string prefix = std::to_string(::getpid()) + "-1700000000123-";
    const auto first = prepare_staging_folder(temp.path(), clock);
    const auto second = prepare_staging_folder(temp.path(), clock);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(fs::path(*first).filename().string(), prefix + "0");
    EXPECT_EQ(fs::path(*second).filename().string(), prefix + "1");
}

TEST(DragStaging, AFreePathIsNumberedAsTheRevisionSettingsSay)
{
    TempFolder temp;
    write_file(temp / "report.docx", "a");
    // The file without a number counts as the first revision, so numbering starts at 02.
    EXPECT_EQ(free_file_path(temp / "report.docx", RevisionNames{}), temp / "report Rev02.docx");
    write_file(temp / "report Rev02.docx", "b");
    EXPECT_EQ(free_file_path(temp / "report.docx", RevisionNames{}), temp / "report Rev03.docx");
    // The settings give the label and the number of digits: "V." with 3 makes V.002. The Rev files
    // do not count, as their names differ.
    EXPECT_EQ(free_file_path(temp / "report.docx", RevisionNames{"V.", 3}), temp / "report V.002.docx");
    write_file(temp / "notes", "c");
    // Without an extension the number goes at the very end.
    EXPECT_EQ(free_file_path(temp / "notes", RevisionNames{"Version", 2}), temp / "notes Version02");
}

TEST(DragStaging, TheCopyWorkerCopiesOnlyTheFileTheListSaw)
{
    TempFolder temp;
    write_file(temp / "a.docx", "the document's bytes");
    // The stamp stands for the file as the list read it; the copy is made only while the file
    // still has the same one.
    const std::string stamp = *filetab::file_stamp(temp / "a.docx");
    const auto copied = copy_for_drag(temp / "a.docx", stamp, temp / "copy.docx");
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(read_file(*copied), "the document's bytes");

    sized_file(temp / "limit.docx", kMaxDragFileBytes);
    // One byte over the limit; the file just at the limit is copied at the end of the test.
    sized_file(temp / "over.docx", kMaxDragFileBytes + 1);
    struct Case {
        std::string source, stamp, destination, error;
    };
    // The refusals write to b.docx, which must not exist afterwards, except the one aimed at
    // copy.docx, left by the copy above. Adding "0" to a good stamp is enough to make it differ.
    const Case cases[] = {
        {temp / "a.docx", stamp + "0", temp / "b.docx", "The file changed. Refresh Recent work."},
        {temp / "gone.docx", stamp, temp / "b.docx", "The file changed. Refresh Recent work."},
        {temp / "a.docx", stamp, temp / "copy.docx", "Copy unavailable"},  // the copy is never replaced
        {temp / "over.docx", *filetab::file_stamp(temp / "over.docx"), temp / "b.docx",
         "The file exceeds the 64 MiB drag limit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " to " + c.destination);
        const auto refused = copy_for_drag(c.source, c.stamp, c.destination);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.error);
    }
    EXPECT_FALSE(fs::exists(temp / "b.docx"));
    EXPECT_EQ(read_file(temp / "copy.docx"), "the document's bytes");
    // The limit itself is allowed: a file of exactly 64 MiB is copied whole.
    const auto at_limit = copy_for_drag(temp / "limit.docx", *filetab::file_stamp(temp / "limit.docx"), temp / "c.docx");
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(fs::file_size(*at_limit), kMaxDragFileBytes);
}

// A window's drag-out: the flow with the bridge the shell serves, driven frame by frame.
class DragFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flow holds the asking end of the bridge, and run() serves the other end in place of
        // the shell.
        flow.service = bridge.requester;
        flow.profile_folder = temp.path();
        write_file(temp / "a.docx", "first document");
        write_file(temp / "b.odt", "second document");
    }

    // The stamp and size are read from disk at each call, so a row built after an edit describes
    // the edited file. The file must exist, since file_size throws otherwise.
    DragRow row(const std::string& name) const
    {
        const std::string path = temp / name;
        return DragRow{"file:" + path, path, name, filetab::file_stamp(path).value_or(""), fs::file_size(path), false};
    }

    // Frames until nothing is in flight, the shell serving its requests with the button as given.
    DragMessages run(bool held)
    {
        // Keeps the last message of each kind over all frames, as a message may come some frames
        // before the flow settles.
        DragMessages said;
        for (int frame = 0; frame < 2000; ++frame) {
            (void)serve_drag_out_requests(bridge, held);
            // Fresh for each frame, so only what this frame said is taken over.
            DragMessages messages;
            const bool busy = drag_out_frame(flow, RevisionNames{}, held, present, messages);
            if (messages.recent)
                said.recent = messages.recent;
            if (messages.notice)
                said.notice = messages.notice;
            // Checked after the messages are taken, because the frame that ends the drag may also
            // be the one that reports its result.
            if (!busy)
                return said;
            // Leaves time for the copying between frames. With 2000 frames the wait is at least
            // four seconds before the test gives up.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the drag never settled";
        return said;
    }

    // Starts a drag and runs it to its end. The messages of the start are returned only if the
    // later frames said nothing, which is how an immediate refusal reaches the test.
    DragMessages drag(const std::vector<DragRow>& rows, bool held = true)
    {
        DragMessages messages;
        drag_rows_out(flow, rows, false, held, present, messages);
        DragMessages settled = run(held);
        return settled.recent || settled.notice ? settled : messages;
    }

    std::vector<std::string> staging_folders() const { return names_in(fs::path(temp.path()) / kStagingRootName); }

    // Declared first and so destroyed last, after the flow and the bridge that work with its
    // paths.
    TempFolder temp;
    DragOutBridge bridge = create_drag_out_bridge();
    DragOutFlow flow;
    // Answers yes for every row, so no refusal in these tests comes from this check.
    DragRowPresent present = [](std::string_view) { return true; };
};

TEST_F(DragFlow, RowsAreCopiedIntoOneFolderAndHandedToTheShell)
{
    // Both rows are one batch, which is why one folder holds both copies.
    const DragMessages said = drag({row("a.docx"), row("b.odt")});
    EXPECT_EQ(said.recent, kUnavailableHere);
    ASSERT_EQ(staging_folders().size(), 1u);
    const fs::path folder = fs::path(temp.path()) / kStagingRootName / staging_folders().front();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"a.docx", "b.odt"}));
    EXPECT_EQ(read_file(folder / "a.docx"), "first document");
    EXPECT_EQ(read_file(folder / "b.odt"), "second document");
    ASSERT_TRUE(flow.record);
    // The record of the staged batch keeps the keys in the order of the drag; a later drag is
    // matched against it.
    EXPECT_EQ(flow.record->keys, (std::vector<std::string>{row("a.docx").key, row("b.odt").key}));

    // The same rows again: the copies are handed out as they are, no folder is made.
    EXPECT_EQ(drag({row("a.docx"), row("b.odt")}).recent, kUnavailableHere);
    // Still one folder, so the second drag used the copies of the first.
    EXPECT_EQ(staging_folders().size(), 1u);

    // A source changed since its copy was made: the copies no longer stand for the selection.
    write_file(temp / "a.docx", "first document, edited since");
    EXPECT_EQ(drag({row("a.docx"), row("b.odt")}).recent, "The selection changed. Refresh Recent work and drag again.");
    // The refusal also drops the record; otherwise the next drag would meet the same outdated
    // copies again.
    EXPECT_FALSE(flow.record);
    // The next drag stages afresh.
    EXPECT_EQ(drag({row("a.docx"), row("b.odt")}).recent, kUnavailableHere);
    // The folder of the first batch stays on disk beside the new one.
    EXPECT_EQ(staging_folders().size(), 2u);
}

TEST_F(DragFlow, AButtonReleasedBeforeTheCopiesAreReadyKeepsThemForTheNextDrag)
{
    // The button is already up when the copies are done, so they are not handed over, but the
    // record stays for the next try.
    EXPECT_EQ(drag({row("a.docx")}, false).recent, "Copies are ready. Drag the selection again, or use Save As.");
    ASSERT_TRUE(flow.record);
    EXPECT_EQ(drag({row("a.docx")}).recent, kUnavailableHere);
    EXPECT_EQ(staging_folders().size(), 1u);

    // Without the shell's service the copies are made and Save As is advised.
    flow.service.reset();
    EXPECT_EQ(drag({row("b.odt")}).recent, kUnavailableHere);
    // b.odt is another selection than the recorded one, so it gets a folder of its own.
    EXPECT_EQ(staging_folders().size(), 2u);
}

TEST_F(DragFlow, AFailedRowEndsTheBatchWithItsSummaryAndNoDrag)
{
    // The file can exist under this name on the system the test runs on, and still its row is
    // refused for the name.
    write_file(temp / "CON", "a device's name");
    // flow.recovery is not set in this test, so nothing can supply this copy.
    DragRow recovery{"recovery:0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef", "Draft", "", {}, true};
    struct Case {
        std::string name;
        std::vector<DragRow> rows;
        std::string said;
    };
    // The stale row gives the right size, 14 bytes, so only its stamp is wrong. In the last case
    // b.odt is listed with the whole allowance of a batch, which the 14 bytes of a.docx push over
    // the limit.
    const Case cases[] = {
        {"a name no file system takes", {row("a.docx"), row("CON")}, "Completed: 1. Unavailable: 1."},
        {"a recovery copy without a recovery store", {recovery, row("b.odt")}, "Completed: 1. Unavailable: 1."},
        {"a file changed since the list read it",
         {DragRow{row("a.docx").key, row("a.docx").path, "a.docx", "stale", 14, false}},
         "Completed: 0. Unavailable: 1."},
        {"more than the drag may stage",
         {row("a.docx"), DragRow{row("b.odt").key, row("b.odt").path, "b.odt", row("b.odt").stamp, kMaxStagedBytes, false}},
         "Completed: 1. Unavailable: 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed row does not stop the ones after it: the recovery row comes first and fails,
        // and b.odt is still counted as completed.
        EXPECT_EQ(drag(c.rows).recent, c.said);
        // No record is kept, so the copies that did succeed are not offered to a later drag. The
        // next case relies on this and on the flow being idle.
        EXPECT_FALSE(flow.record);
        EXPECT_FALSE(drag_out_busy(flow));
    }
}

// The recovery store as the drag sees it: a copy loads over a few frames, then writes its text.
struct FakeRecovery {
    // Maps the id of each copy to its time of saving, which serves as its stamp.
    std::map<std::string, std::string> saved_at{{"c0ffee", "2026-12-01T10:00:00Z"}};
    std::vector<std::string> requested;
    // Counted in calls of take: with 3 the first two find nothing and the third gets the copy.
    int frames_to_load = 3;
    // The number of requests turned away before one is accepted.
    int busy_frames = 2;
    std::optional<std::string> refuse_request, fail_load, fail_write;
    int waited = 0;

    // The functions hold a pointer to this object and read its fields when called, so it must
    // outlive their use, and a test may change the fields after connecting it.
    RecoveryCopySource source()
    {
        RecoveryCopySource s;
        // An error fails the row, false means ask again in a later frame, and true means the load
        // has begun.
        s.request = [this](const std::string& id) -> tl::expected<bool, std::string> {
            if (refuse_request)
                return tl::make_unexpected(*refuse_request);
            // Busy with another read for the first frames: the row waits its turn.
            if (busy_frames > 0) {
                --busy_frames;
                return false;
            }
            requested.push_back(id);
            // Each accepted request starts its own count of frames.
            waited = 0;
            return true;
        };
        // No value means still loading; otherwise the result is an error or the function that will
        // write the copy.
        s.take = [this](const std::string& id) -> std::optional<tl::expected<DragCopyWriter, std::string>> {
            if (++waited < frames_to_load)
                return std::nullopt;
            if (fail_load)
                return tl::make_unexpected(*fail_load);
            // Copied into the writer, which thus holds no pointer to this object and can run apart
            // from it.
            const std::optional<std::string> failing = fail_write;
            return DragCopyWriter([id, failing](const std::string& to) -> tl::expected<std::string, std::string> {
                if (failing)
                    return tl::make_unexpected(*failing);
                const std::string text = "recovered " + id;
                // The span only looks at the text, which lives until the write has returned.
                return write_staged_copy(to, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            });
        };
        // No value means that the store does not list the copy.
        s.stamp = [this](const std::string& id) -> std::optional<std::string> {
            const auto found = saved_at.find(id);
            return found == saved_at.end() ? std::nullopt : std::optional(found->second);
        };
        return s;
    }
    DragRow row(const std::string& name) const
    {
        // The path field carries the id and the size is left empty. at() throws for an id that is
        // gone, so a row must be built before its entry is removed.
        return DragRow{"\trecovery:c0ffee", "c0ffee", name, saved_at.at("c0ffee"), std::nullopt, true};
    }
};

TEST_F(DragFlow, ARecoveryCopyIsLoadedAndStagedAsADocumentOfItsOwn)
{
    FakeRecovery recovery;
    flow.recovery = recovery.source();
    EXPECT_EQ(drag({recovery.row("Draft.odt"), row("a.docx")}).recent, kUnavailableHere);
    // The requests turned away while the store was busy are not recorded, so one entry means one
    // load.
    EXPECT_EQ(recovery.requested, (std::vector<std::string>{"c0ffee"}));
    ASSERT_EQ(staging_folders().size(), 1u);
    const fs::path folder = fs::path(temp.path()) / kStagingRootName / staging_folders().front();
    // The copy takes the stem of the name it recorded and the program's own format.
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"Draft.docx", "a.docx"}));
    EXPECT_EQ(read_file(folder / "Draft.docx"), "recovered c0ffee");
    ASSERT_TRUE(flow.record);
    EXPECT_EQ(flow.record->keys, (std::vector<std::string>{recovery.row("Draft.odt").key, row("a.docx").key}));

    // Dragged again as it is: the staged copy goes out without loading the copy anew.
    EXPECT_EQ(drag({recovery.row("Draft.odt"), row("a.docx")}).recent, kUnavailableHere);
    // No second request: the staged copy was used again.
    EXPECT_EQ(recovery.requested.size(), 1u);
    EXPECT_EQ(staging_folders().size(), 1u);

    // The store wrote a newer copy meanwhile: the staged one no longer stands for it.
    const DragRow before = recovery.row("Draft.odt");
    // The row keeps its old stamp, so the change can be found only by asking the store.
    recovery.saved_at["c0ffee"] = "2026-12-01T10:05:00Z";
    EXPECT_EQ(drag({before, row("a.docx")}).recent, "The selection changed. Refresh Recent work and drag again.");
    EXPECT_FALSE(flow.record);
    // And a copy the store no longer lists does not go out either.
    EXPECT_EQ(drag({recovery.row("Draft.odt")}, false).recent, "Copies are ready. Drag the selection again, or use Save As.");
    recovery.saved_at.clear();
    // The store still answers and lists another copy; just this one is missing from it.
    recovery.saved_at["other"] = "x";
    EXPECT_EQ(drag({before}).recent, "The selection changed. Refresh Recent work and drag again.");
}

TEST_F(DragFlow, ARecoveryCopyThatCannotBeHadFailsItsRow)
{
    struct Case {
        std::string name;
        std::function<void(FakeRecovery&)> set;
        std::string row_name = "Draft";
    };
    // Each case fails at another step, from the request through the load and the write to the file
    // name, yet all end in the same summary.
    const Case cases[] = {
        {"the store refuses the request", [](FakeRecovery& r) { r.refuse_request = "Local recovery is unavailable."; }},
        {"the copy fails to load", [](FakeRecovery& r) { r.fail_load = "no such recovery copy"; }},
        {"the copy fails to be written", [](FakeRecovery& r) { r.fail_write = "Copy unavailable"; }},
        {"the recorded name gives no file name", [](FakeRecovery&) {}, "CON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so the busy and loading frames are gone through again every
        // time.
        FakeRecovery recovery;
        c.set(recovery);
        flow.recovery = recovery.source();
        EXPECT_EQ(drag({recovery.row(c.row_name), row("b.odt")}).recent, "Completed: 1. Unavailable: 1.");
        EXPECT_FALSE(flow.record);
        EXPECT_FALSE(drag_out_busy(flow));
    }
}

TEST_F(DragFlow, ABatchStartsOnlyWhenNothingElseRuns)
{
    // One row more than a drag may hold.
    std::vector<DragRow> many(kMaxDragOutFiles + 1, row("a.docx"));
    struct Case {
        std::string name;
        std::vector<DragRow> rows;
        bool blocked;
        std::string said;
    };
    const Case cases[] = {
        {"65 rows", many, false, "At most 64 files can be dragged at once."},
        {"no row", {}, false, "Select a document first."},
        {"another operation", {row("a.docx")}, true, "Wait for the current operation to finish."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragMessages messages;
        // Called without running frames, since these refusals are given at once.
        drag_rows_out(flow, c.rows, c.blocked, true, present, messages);
        EXPECT_EQ(messages.recent, c.said);
        EXPECT_FALSE(drag_out_busy(flow));
    }
    // The checks come before any staging, so not even the root has been made.
    EXPECT_FALSE(fs::exists(fs::path(temp.path()) / kStagingRootName));

    // 64 rows start, and while they are copied a second drag waits.
    DragMessages messages;
    drag_rows_out(flow, std::vector<DragRow>(kMaxDragOutFiles, row("a.docx")), false, true, present, messages);
    // The three bytes are the ellipsis in UTF-8.
    EXPECT_EQ(messages.recent, "Working\xE2\x80\xA6");
    EXPECT_TRUE(drag_out_busy(flow));
    // blocked is false here: the refusal comes from the flow's own running batch.
    drag_rows_out(flow, {row("b.odt")}, false, true, present, messages);
    EXPECT_EQ(messages.recent, "Wait for the current operation to finish.");
    // The 64 copies of one file are numbered beside each other.
    EXPECT_EQ(run(true).recent, kUnavailableHere);
    const fs::path folder = fs::path(temp.path()) / kStagingRootName / staging_folders().front();
    EXPECT_EQ(names_in(folder).size(), kMaxDragOutFiles);
    // The first copy is plain a.docx and the others run from Rev02, so the 64th is Rev64.
    EXPECT_TRUE(fs::exists(folder / "a Rev64.docx"));
}

TEST_F(DragFlow, ADocumentTabGoesOutAsACopyOfItsDocument)
{
    std::string written;
    // The flow chooses the path and the caller writes the document there. No value in return means
    // that the copy was written and the drag goes on in later frames.
    const auto said = drag_document_out(flow, "Quarterly report", RevisionNames{}, [&](const std::string& path) {
        written = path;
        write_file(path, "the tab's document");
        return tl::expected<void, std::string>();
    });
    EXPECT_EQ(said, std::nullopt);
    EXPECT_EQ(fs::path(written).filename(), "Quarterly report.docx");
    // Two steps up from the file: first its staging folder, then the root.
    EXPECT_EQ(fs::path(written).parent_path().parent_path(), fs::canonical(fs::path(temp.path()) / kStagingRootName));
    // The shell's answer is the window's notice, not the Recent work page's message.
    const DragMessages settled = run(true);
    EXPECT_EQ(settled.notice, kUnavailableHere);
    EXPECT_EQ(settled.recent, std::nullopt);

    // A copy that cannot be written stops there.
    const auto failed = drag_document_out(flow, "Quarterly report", RevisionNames{}, [](const std::string&) {
        return tl::expected<void, std::string>(tl::make_unexpected(std::string("disk full")));
    });
    // The user gets this fixed text; the reason given by the writer, "disk full", is not in it.
    EXPECT_EQ(failed, "Saving the copy failed.");
    // A button released before the shell looked: the gesture is over.
    ASSERT_EQ(drag_document_out(flow, "Notes", RevisionNames{}, [](const std::string& path) {
                  write_file(path, "x");
                  return tl::expected<void, std::string>();
              }),
              std::nullopt);
    // Unlike a batch of rows, which reports that its copies are ready, a document's drag is
    // reported as cancelled.
    EXPECT_EQ(run(false).notice, "Drag cancelled.");
}

}
}
