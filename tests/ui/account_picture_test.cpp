/*
 * Takes an account picture from a chosen file to the stored 128 by 128 square and on to the view
 * that shows it. Small banded PNGs are made in memory, written to temporary folders and passed to
 * the normalizing, storing, loading and removing functions, whose result is an outcome of one of
 * four kinds. Jobs run on a worker and send back one outcome, which has to be polled for, so the
 * tests wait in loops with a deadline. Later tests apply outcomes to the view and check the file
 * dialog request behind the real chooser.
 */
#include "ui/dialogs/file_dialogs.h"
#include "ui/system/account_picture.h"
#include "ui/system/account_picture_section.h"

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/frame/app_state.h"

#include "base/files.h"
#include "render/picture.h"
#include "render/pixmap.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// A picture of three vertical bands, red, blue and green, each `band` pixels wide.
std::vector<std::uint8_t> banded_png(std::uint32_t band, std::uint32_t height)
{
    const std::uint32_t width = band * 3;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Four bytes per pixel, row after row. The row offset is widened before it is
            // multiplied so that it cannot overflow 32 bits.
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // The integer division numbers the bands: with `band` at 100, columns 0 to 99 give 0
            // (red), 100 to 199 give 1 (blue) and 200 to 299 give 2 (green).
            const std::uint32_t which = x / band;
            p[0] = which == 0 ? 255 : 0;
            p[1] = which == 2 ? 255 : 0;
            p[2] = which == 1 ? 255 : 0;
            p[3] = 255;
        }
    return render::encode_png_straight(std::move(rgba), width, height);
}

// Replaces the whole content of the file. The folder must be there already, since opening a stream
// creates the file but not its parents.
void write(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives nothing for an outcome that is not a failure, so a comparison with an expected kind simply
// fails when the call unexpectedly worked.
std::optional<AccountPictureFailure> failure_of(const AccountPictureOutcome& outcome)
{
    const auto* failed = std::get_if<AccountPictureOutcome::Failed>(&outcome.value);
    return failed ? std::optional(failed->kind) : std::nullopt;
}

TEST(AccountPicture, AWidePictureKeepsItsCentredSquareScaledTo128)
{
    // The picture is 300 by 100, so its centred square runs from column 100 to 199, which is
    // exactly the blue band.
    const auto normalized = normalize_account_picture(banded_png(100, 100));
    ASSERT_TRUE(std::holds_alternative<NormalizedPicture>(normalized));
    const NormalizedPicture& picture = std::get<NormalizedPicture>(normalized);
    ASSERT_EQ(picture.rgba.size(), 128u * 128 * 4);
    // Away from the cut edges, where the filter reaches into the outer bands, only the blue
    // middle band is left.
    for (std::uint32_t y : {0u, 64u, 127u})
        for (std::uint32_t x = 6; x < 122; ++x) {
            // Columns 6 to 121 are checked, six short of either edge. The small tolerances allow
            // for rounding in the scaling; alpha must be exact because the source is opaque
            // throughout.
            const std::uint8_t* p = picture.rgba.data() + (static_cast<std::size_t>(y) * 128 + x) * 4;
            ASSERT_LE(p[0], 2) << x << "," << y;
            ASSERT_LE(p[1], 2) << x << "," << y;
            ASSERT_GE(p[2], 253) << x << "," << y;
            ASSERT_EQ(p[3], 255);
        }
    // The PNG holds the same square.
    const auto back = render::decode_picture(picture.png, {});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 128u);
    EXPECT_EQ(back->height, 128u);
    // PNG loses nothing, so the decoded pixels must equal the ones handed out beside it byte for
    // byte.
    EXPECT_EQ(back->rgba, picture.rgba);
}

TEST(AccountPicture, RefusesWhatItCannotOrShouldNotRead)
{
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first zero, after seven characters.
    const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    const std::string text = "not a picture at all, whatever its name says";
    std::vector<std::uint8_t> truncated = banded_png(10, 10);
    // Half of the file still begins with the PNG signature. It is therefore recognised as a
    // supported format and fails later, in decoding, which gives `Unreadable` and not
    // `UnsupportedFormat`.
    truncated.resize(truncated.size() / 2);
    struct Case {
        std::string_view what;
        std::vector<std::uint8_t> bytes;
        AccountPictureFailure failure;
    };
    // Each case breaks one rule. The picture of 5000 by 100 holds 2,000,000 bytes of pixels, far
    // below 8 MiB, so only its long side can refuse it. The block of zeros is no picture at all
    // yet counts as too large, so the size is checked before the format.
    const Case cases[] = {
        {"gif", {gif.begin(), gif.end()}, AccountPictureFailure::UnsupportedFormat},
        {"text", {text.begin(), text.end()}, AccountPictureFailure::UnsupportedFormat},
        {"one side above 4096", render::encode_png_straight(std::vector<std::uint8_t>(5000u * 100 * 4, 255), 5000, 100),
         AccountPictureFailure::TooLarge},
        {"over 8 MiB", std::vector<std::uint8_t>(kAccountPictureChosenLimit + 1, 0), AccountPictureFailure::TooLarge},
        {"cut short", truncated, AccountPictureFailure::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = normalize_account_picture(c.bytes);
        ASSERT_TRUE(std::holds_alternative<AccountPictureFailure>(got));
        EXPECT_EQ(std::get<AccountPictureFailure>(got), c.failure);
    }
    EXPECT_EQ(account_picture_message(AccountPictureFailure::TooLarge), "The account picture is too large.");
    EXPECT_EQ(account_picture_message(AccountPictureFailure::NotSaved), "The account picture could not be saved.");
}

TEST(AccountPicture, ChooseStoresLoadReadsAndRemoveClears)
{
    testing_support::TempFolder home;
    // The folder is named but not made, so the first load meets a missing folder as well as a
    // missing file. Both read as `Cleared`, not as a failure.
    const fs::path folder = fs::path(home.path()) / "settings";
    EXPECT_TRUE(std::holds_alternative<AccountPictureOutcome::Cleared>(load_account_picture(folder.string()).value))
        << "nothing stored yet";
    EXPECT_TRUE(std::holds_alternative<AccountPictureOutcome::Cancelled>(
        choose_account_picture(folder.string(), std::nullopt).value));

    const fs::path chosen = fs::path(home.path()) / "me.png";
    write(chosen, banded_png(100, 100));
    const AccountPictureOutcome stored = choose_account_picture(folder.string(), chosen.string());
    ASSERT_TRUE(std::holds_alternative<AccountPictureOutcome::Loaded>(stored.value)) << int(*failure_of(stored));
    ASSERT_TRUE(fs::exists(folder / kAccountPictureFile)) << "the folder was made";
    const AccountPictureOutcome loaded = load_account_picture(folder.string());
    ASSERT_TRUE(std::holds_alternative<AccountPictureOutcome::Loaded>(loaded.value));
    // What the store returned and what a later load reads are the same pixels, so the view can
    // show either.
    EXPECT_EQ(std::get<AccountPictureOutcome::Loaded>(loaded.value).rgba,
              std::get<AccountPictureOutcome::Loaded>(stored.value).rgba);

    // A store that cannot make its temporary file fails whole and leaves the old picture.
    const auto before = base::read_file((folder / kAccountPictureFile).string());
    ASSERT_TRUE(before);
    // This must be the very name the store gives its temporary file, process id included. A folder
    // standing there keeps the file from being created, which forces the failure.
    const fs::path temp = folder / (".local-avatar." + std::to_string(::getpid()) + ".png");
    fs::create_directory(temp);
    // A different picture from the stored one, so that an overwritten file would show in the
    // comparison with `before`.
    write(chosen, banded_png(30, 90));
    EXPECT_EQ(failure_of(choose_account_picture(folder.string(), chosen.string())), AccountPictureFailure::NotSaved);
    EXPECT_EQ(base::read_file((folder / kAccountPictureFile).string()), before);
    // The blocking folder has to go again, or it would stay in the way of any later store in this
    // test.
    fs::remove(temp);

    // Something else wrote a file too large to be a stored picture.
    write(folder / kAccountPictureFile, std::vector<std::uint8_t>(kAccountPictureStoredLimit + 1, 7));
    // One byte above the limit for stored files. The filler bytes are no picture either, so this
    // answer shows that the size is judged before the content.
    EXPECT_EQ(failure_of(load_account_picture(folder.string())), AccountPictureFailure::TooLarge);

    // Removing does not look at the content, so it also clears a file that could not be loaded.
    EXPECT_TRUE(std::holds_alternative<AccountPictureOutcome::Cleared>(remove_account_picture(folder.string()).value));
    EXPECT_FALSE(fs::exists(folder / kAccountPictureFile));
    EXPECT_TRUE(std::holds_alternative<AccountPictureOutcome::Cleared>(remove_account_picture(folder.string()).value))
        << "removing nothing is no error";
    // A folder that is a file cannot take a picture.
    write(fs::path(home.path()) / "plain", std::vector<std::uint8_t>{1});
    // "plain" is a regular file, so no folder can be made under that name and nothing can be
    // written below it. The chosen picture itself is fine, hence `NotSaved`.
    EXPECT_EQ(failure_of(choose_account_picture((fs::path(home.path()) / "plain").string(), chosen.string())),
              AccountPictureFailure::NotSaved);
}

TEST(AccountPicture, AJobOnItsWorkerSendsOneOutcomeAndAsksForARepaint)
{
    testing_support::TempFolder home;
    const fs::path chosen = fs::path(home.path()) / "me.png";
    write(chosen, banded_png(20, 60));
    // Atomic because the job's callback adds to it from the worker while this thread reads it.
    std::atomic<int> repaints = 0;
    // Both callbacks hold references to locals of this test, so the job must be done with them
    // before the test ends. Waiting for the repaint further down sees to that.
    std::optional<AccountPictureReceiver> receiver = start_account_picture_job(
        AccountPictureJob::Choose, home.path(), [&] { return std::optional<std::string>(chosen.string()); },
        [&] { ++repaints; });
    std::optional<AccountPictureOutcome> outcome;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polling returns nothing until the outcome has arrived and does not block. The deadline turns
    // a job that never answers into a failed test instead of a hang.
    while (!outcome && std::chrono::steady_clock::now() < give_up) {
        outcome = poll_account_picture(receiver);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<AccountPictureOutcome::Loaded>(outcome->value));
    EXPECT_FALSE(receiver) << "the receiver is dropped with its outcome";
    // The outcome is handed over once; with the receiver gone, another poll finds nothing and is
    // harmless.
    EXPECT_FALSE(poll_account_picture(receiver));
    // The outcome can be received before the worker has asked for the repaint, so the count needs
    // a wait of its own before it is compared.
    while (repaints.load() == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(repaints.load(), 1);

    // A channel whose sender went without a word reads as a failed save.
    auto [sender, lone] = base::chan::bounded<AccountPictureOutcome>(1);
    // Polling takes the optional itself, because it empties it once the job is over; the plain
    // receiver has to be moved into one first.
    std::optional<AccountPictureReceiver> quiet = std::move(lone);
    // Dropping the sender closes the channel with nothing in it, as a worker that ended early
    // would. Without an outcome for this case the view would wait forever.
    sender.reset();
    const auto dropped = poll_account_picture(quiet);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(failure_of(*dropped), AccountPictureFailure::NotSaved);
}

// The section's side: what each outcome does to the picture on show and its message.
TEST(AccountPictureSection, OutcomesReplaceClearOrKeepThePictureOnShow)
{
    // All outcomes go to one view in turn, and each check builds on the state the earlier ones
    // left, so the order of the steps matters.
    const std::vector<std::uint8_t> first(128u * 128 * 4, 1);
    AccountPictureView view;
    apply_account_picture_outcome(view, {AccountPictureOutcome::Failed{AccountPictureFailure::TooLarge}});
    EXPECT_FALSE(view.picture);
    EXPECT_EQ(view.message, "The account picture is too large.");
    apply_account_picture_outcome(view, {AccountPictureOutcome::Loaded{first}});
    EXPECT_EQ(view.picture, first);
    EXPECT_FALSE(view.message) << "a picture shown is the answer to the earlier failure";
    // A changed picture marks the texture as out of date, so that what is drawn gets made again.
    EXPECT_TRUE(view.texture_stale);
    // Reset by hand so that the next outcomes show whether they set it: cancelling must not,
    // clearing must.
    view.texture_stale = false;
    apply_account_picture_outcome(view, {AccountPictureOutcome::Cancelled{}});
    EXPECT_EQ(view.picture, first) << "closing the chooser changes nothing";
    EXPECT_FALSE(view.texture_stale);
    apply_account_picture_outcome(view, {AccountPictureOutcome::Failed{AccountPictureFailure::UnsupportedFormat}});
    EXPECT_EQ(view.picture, first) << "a failed choice keeps the picture";
    EXPECT_EQ(view.message, "Choose a PNG, JPEG or WebP account picture.");
    apply_account_picture_outcome(view, {AccountPictureOutcome::Cleared{}});
    EXPECT_FALSE(view.picture);
    // Losing the picture counts as a change too; otherwise the old texture would stay on show.
    EXPECT_TRUE(view.texture_stale);
}

TEST(AccountPictureSection, StartUpLoadsTheStoredPictureAndTheChooserReplacesIt)
{
    // The chosen file lies outside the settings folder, so the file found there later can only be
    // the program's own copy.
    testing_support::TempFolder settings;
    testing_support::TempFolder elsewhere;
    const fs::path chosen = fs::path(elsewhere.path()) / "me.png";
    write(chosen, banded_png(60, 180));
    AppState state{engine::session_new(doc::new_document())};
    // Polls until the running job has delivered its outcome to the view, for at most 30 seconds.
    // Nothing reaches the view without these polls. The ASSERT leaves only the lambda, so the test
    // goes on after a timeout.
    const auto settle = [](AppState& s) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (account_picture_view(s).pending && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            poll_account_picture_view(s);
        }
        ASSERT_FALSE(account_picture_view(s).pending);
    };

    // Nothing stored yet.
    start_account_picture(state, settings.path(), nullptr);
    settle(state);
    // An empty store is the normal first start, so it gives neither a picture nor a message.
    EXPECT_FALSE(account_picture_view(state).picture);
    EXPECT_FALSE(account_picture_view(state).message);

    // The chooser runs on the worker; what it gives is stored and shown.
    std::atomic<bool> asked{false};
    // The chooser has to be in place before the job starts. It runs on the worker, which is why
    // `asked` is atomic, and it refers to locals that `settle` keeps in use until the job is over.
    account_picture_view(state).chooser = [&]() -> std::optional<std::string> {
        asked = true;
        return chosen.string();
    };
    ASSERT_TRUE(start_account_picture_change(state, AccountPictureJob::Choose));
    // No poll stands between the two calls, so the first job is still pending here however fast
    // its worker was.
    EXPECT_FALSE(start_account_picture_change(state, AccountPictureJob::Remove)) << "one job at a time";
    settle(state);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(account_picture_view(state).picture);
    EXPECT_EQ(account_picture_view(state).picture->size(), 128u * 128 * 4);
    EXPECT_TRUE(fs::is_regular_file(fs::path(settings.path()) / kAccountPictureFile));

    // The next start finds it; closing the chooser then keeps it; removing clears it.
    AppState next{engine::session_new(doc::new_document())};
    // A second state on the same folder plays the next run of the program: it shares nothing with
    // the first but the stored file.
    start_account_picture(next, settings.path(), nullptr);
    settle(next);
    ASSERT_TRUE(account_picture_view(next).picture);
    // An empty answer is how a chooser says that it was closed.
    account_picture_view(next).chooser = [] { return std::optional<std::string>(); };
    ASSERT_TRUE(start_account_picture_change(next, AccountPictureJob::Choose));
    settle(next);
    EXPECT_TRUE(account_picture_view(next).picture);
    ASSERT_TRUE(start_account_picture_change(next, AccountPictureJob::Remove));
    settle(next);
    EXPECT_FALSE(account_picture_view(next).picture);
    EXPECT_FALSE(fs::exists(fs::path(settings.path()) / kAccountPictureFile));

    // Without a settings folder nothing starts.
    AppState homeless{engine::session_new(doc::new_document())};
    // Without a folder there is nowhere to load from or store to, so no job is started now and
    // later changes are refused as well.
    start_account_picture(homeless, std::nullopt, nullptr);
    EXPECT_FALSE(account_picture_view(homeless).pending);
    EXPECT_FALSE(start_account_picture_change(homeless, AccountPictureJob::Choose));
}

TEST(AccountPictureSection, TheProgramsChooserAsksForAPictureOfTheThreeFormats)
{
    const std::vector<FileFilter> filters = open_filters("accountPicture");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].name, "PNG / JPEG / WebP");
    // JPEG is one format with two common extensions, so the three formats need four entries.
    EXPECT_EQ(filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "webp"}));

    // Answered through the file dialog requester, waited for on the worker.
    AppState state{engine::session_new(doc::new_document())};
    std::optional<FileDialogRequest> seen;
    // The launcher answers at once: the reply is put into the channel before the receiver is
    // handed back. An unbounded channel keeps it until the chooser reads it.
    state.file_dialog_hooks->launcher = [&](const FileDialogRequest& request) {
        seen = request;
        auto channel = base::chan::unbounded<FileDialogReply>();
        (void)channel.sender.send(FileDialogPicked{"/pictures/me.webp"});
        // The move must be written out, because a member of a local object is not moved from on
        // its own when it is returned.
        return std::move(channel.receiver);
    };
    // The first call makes the chooser and the second pair of brackets runs it. It waits for the
    // reply, so in the program it belongs on the worker and not on the thread that draws.
    EXPECT_EQ(account_picture_desktop_chooser(state)(), "/pictures/me.webp");
    EXPECT_EQ(seen, FileDialogRequest(OpenFileRequest{"accountPicture"}));
    state.file_dialog_hooks->launcher = [](const FileDialogRequest&) {
        auto channel = base::chan::unbounded<FileDialogReply>();
        (void)channel.sender.send(FileDialogUnavailable{"no chooser"});
        return std::move(channel.receiver);
    };
    // The user's closing the dialog and a desktop without one end the same way, with no path, so
    // the job treats both as cancelled.
    EXPECT_FALSE(account_picture_desktop_chooser(state)()) << "no chooser reads as no choice";
}

}
}
