// The drag-out queue between the code that prepares copies and the interface thread, and the
// checks a request's paths go through before the desktop would be given them.

#include "support/temp_folder.h"
#include "ui/system/drag_out.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

std::optional<DragOutcome> answer_of(base::chan::Receiver<DragOutcome>& reply)
{
    base::chan::Received<DragOutcome> got = reply.try_recv();
    return got.status == base::chan::RecvStatus::Ok ? got.value : std::nullopt;
}

void write_file(const fs::path& path, std::uintmax_t size = 4)
{
    std::ofstream(path) << "copy";
    // Sparse, so that the large copies cost no disk.
    fs::resize_file(path, size);
}

TEST(DragOut, TheQueueAnswersEveryRequestOnce)
{
    DragOutBridge bridge = create_drag_out_bridge();
    // No file, or more than 64: refused before the interface sees it.
    for (std::size_t count : {std::size_t{0}, kMaxDragOutFiles + 1}) {
        SCOPED_TRACE(count);
        auto reply = bridge.requester.request(DragOutRequest{"/staged", std::vector<std::string>(count, "/staged/a")});
        EXPECT_EQ(answer_of(reply), DragOutcome::Failed);
        EXPECT_FALSE(serve_drag_out_requests(bridge, true));  // nothing reached the queue
    }

    // A second request while the first waits is told to wait; the first is answered when served.
    auto first = bridge.requester.request(DragOutRequest{"relative", {"/a"}});
    auto second = bridge.requester.request(DragOutRequest{"relative", {"/a"}});
    EXPECT_EQ(answer_of(second), DragOutcome::Busy);
    EXPECT_EQ(answer_of(first), std::nullopt);
    EXPECT_FALSE(serve_drag_out_requests(bridge, true));
    EXPECT_EQ(answer_of(first), DragOutcome::Failed);

    // Served after the button went up: the gesture is over.
    auto late = bridge.requester.request(DragOutRequest{"relative", {"/a"}});
    EXPECT_FALSE(serve_drag_out_requests(bridge, false));
    EXPECT_EQ(answer_of(late), DragOutcome::Cancelled);

    // Served on a thread other than the interface's: refused.
    auto elsewhere = bridge.requester.request(DragOutRequest{"relative", {"/a"}});
    std::thread([&] { EXPECT_FALSE(serve_drag_out_requests(bridge, true)); }).join();
    EXPECT_EQ(answer_of(elsewhere), DragOutcome::Failed);

    // With the interface gone, a request is cancelled at once.
    bridge.requests = base::chan::Receiver<DragOutWaiting>();
    auto orphan = bridge.requester.request(DragOutRequest{"/staged", {"/staged/a"}});
    EXPECT_EQ(answer_of(orphan), DragOutcome::Cancelled);
}

TEST(DragOut, ChecksThePreparedCopies)
{
    testing_support::TempFolder scratch;
    const fs::path folder = fs::path(scratch.path()) / "staged";
    fs::create_directories(folder / "inner");
    write_file(folder / "a.docx");
    write_file(folder / "b.pdf");
    write_file(folder / "inner" / "c.docx");
    write_file(fs::path(scratch.path()) / "outside.docx");
    fs::create_symlink(folder / "a.docx", folder / "link.docx");
    fs::create_directory_symlink(folder, fs::path(scratch.path()) / "folder-link");
    write_file(folder / "big1.bin", 200ull * 1024 * 1024);
    write_file(folder / "big2.bin", 200ull * 1024 * 1024);
    write_file(folder / "whole.bin", kMaxDragOutBytes);
    write_file(folder / "over.bin", kMaxDragOutBytes + 1);
    const std::string f = folder.string();

    struct Case {
        std::string_view what;
        std::string folder;
        std::vector<std::string> files;
        DragOutcome outcome;
    };
    const Case cases[] = {
        {"two copies", f, {f + "/a.docx", f + "/b.pdf"}, DragOutcome::Unavailable},
        {"a spelling with . and .. of the folder", f, {f + "/inner/../a.docx"}, DragOutcome::Unavailable},
        {"exactly 256 MiB", f, {f + "/whole.bin"}, DragOutcome::Unavailable},
        {"one byte more", f, {f + "/over.bin"}, DragOutcome::Failed},
        {"two of 200 MiB", f, {f + "/big1.bin", f + "/big2.bin"}, DragOutcome::Failed},
        {"a symbolic link to a copy", f, {f + "/link.docx"}, DragOutcome::Failed},
        {"the folder through a symbolic link", (fs::path(scratch.path()) / "folder-link").string(),
         {(fs::path(scratch.path()) / "folder-link" / "a.docx").string()}, DragOutcome::Failed},
        {"a copy in a subfolder", f, {f + "/inner/c.docx"}, DragOutcome::Failed},
        {"a file outside the folder", f, {(fs::path(scratch.path()) / "outside.docx").string()}, DragOutcome::Failed},
        {"one file twice", f, {f + "/a.docx", f + "/inner/../a.docx"}, DragOutcome::Failed},
        {"a missing file", f, {f + "/gone.docx"}, DragOutcome::Failed},
        {"a relative file", f, {"a.docx"}, DragOutcome::Failed},
        {"a relative folder", "staged", {f + "/a.docx"}, DragOutcome::Failed},
        {"no folder", "", {f + "/a.docx"}, DragOutcome::Failed},
        {"a folder that is a file", f + "/a.docx", {f + "/a.docx"}, DragOutcome::Failed},
        {"an empty path", f, {""}, DragOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check_drag_out_request(DragOutRequest{c.folder, c.files}), c.outcome);
    }

    // A valid request is answered through the queue, and the window repaints.
    DragOutBridge bridge = create_drag_out_bridge();
    auto reply = bridge.requester.request(DragOutRequest{f, {f + "/a.docx"}});
    EXPECT_TRUE(serve_drag_out_requests(bridge, true));
    EXPECT_EQ(answer_of(reply), DragOutcome::Unavailable);
}

}
}
