/*
 * Installs, replaces and removes packs in temporary folders, with a local server supplying the
 * data, and checks that a pack folder is whole or absent after each outcome. Archive packs come as
 * one pinned zip, pinned packs as separate files completed by a callback. Both are staged out of
 * sight and take the place of the installed pack only once everything has passed. A lock file per
 * pack keeps two installs apart, and PackJobs runs installs in the background with progress and
 * cancel. The tests therefore look at leftovers in the folder as closely as at the outcome codes.
 */
#include "packs/pack_install.h"

#include "base/sha256.h"

#include "../support/pack_server.h"
#include "../support/temp_folder.h"
#include "../support/zip_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <utime.h>

namespace calvera::packs {
namespace {

namespace fs = std::filesystem;

std::string digest_of(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stall limit of 1000 ms keeps the stalled case short; tests that need a slow answer to
// succeed or to be cancelled raise it on their own copy.
HttpClient loopback()
{
    HttpClient c;
    c.allow_loopback_http = true;
    c.connect_timeout_ms = 2000;
    c.stall_timeout_ms = 1000;
    return c;
}

// The fill character goes into all three files, so a test can tell which version each file came
// from and notice a folder that mixes two.
std::string pack_zip(char fill)
{
    return testing_support::zip_archive({
        {"pack.json", std::string("{\"v\":\"") + fill + "\"}", 0},
        {"data/words.dic", std::string(200000, fill), 8},
        {"data/model.bin", std::string(300000, fill), 93},
    });
}

// The pin is taken from body, not from what the server holds at path. Passing the full body with
// the path of a cut or redirected answer is how the failure cases get a pin that the answer cannot
// meet.
ArchivePack pack_at(const testing_support::PackServer& server, const std::string& path, const std::string& body)
{
    return ArchivePack{"ocr-ara", {server.url(path), digest_of(body), body.size()}, kPackArchiveLimits};
}

// The packs folder holds the installed pack and nothing else: no lock, staging or download file.
void expect_only_installed(const testing_support::TempFolder& dir, bool installed)
{
    EXPECT_EQ(dir.entries(), installed ? std::vector<std::string>{"ocr-ara"} : std::vector<std::string>{});
}

TEST(ArchivePackInstall, InstallsFindsAndRemovesEachKind)
{
    testing_support::PackServer server;
    const std::string body = pack_zip('a');
    server.set("/p.zip", {200, body, {}, 0, 0});
    for (const std::string name : {"proofing-fr", "ocr-ara", "translate-en-ar", "catt-ar", "templates-C07"}) {
        SCOPED_TRACE(name);
        testing_support::TempFolder dir;
        // Looking up a pack that was never installed gives an empty result, not an error.
        EXPECT_FALSE(installed_pack_folder(dir.path(), name));
        DownloadControl control;
        ArchivePack pack{name, {server.url("/p.zip"), digest_of(body), body.size()}, kPackArchiveLimits};
        ASSERT_EQ(install_archive_pack(loopback(), pack, dir.path(), control), PackOutcome::Done);
        const auto folder = installed_pack_folder(dir.path(), name);
        ASSERT_TRUE(folder);
        EXPECT_TRUE(read(*folder + "/data/model.bin") == std::string(300000, 'a'));
        EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
        // Progress ends at the size of the downloaded archive, not at the larger size of the
        // unpacked files.
        EXPECT_EQ(control.done.load(), body.size());
        EXPECT_EQ(remove_installed_pack(dir.path(), name), PackOutcome::Done);
        EXPECT_FALSE(installed_pack_folder(dir.path(), name));
        EXPECT_TRUE(dir.entries().empty());
        // Removing a pack that is already gone counts as done, so a caller may repeat a removal.
        EXPECT_EQ(remove_installed_pack(dir.path(), name), PackOutcome::Done);
    }
}

TEST(ArchivePackInstall, EveryRefusalKeepsTheOldPackWhole)
{
    testing_support::PackServer server;
    const std::string old_body = pack_zip('o');
    const std::string body = pack_zip('n');
    // Unpacked in a staging folder directly inside the packs folder, two steps up would land
    // beside the packs folder. That is where the loop below looks for escaped.txt.
    const std::string traversal = testing_support::zip_archive({{"../../escaped.txt", "x", 0}});
    // 32 MiB of zeros deflate to a small download with a correct pin, so the refusal has to come
    // from unpacking.
    const std::string bomb = testing_support::zip_archive({{"zeros.bin", std::string(32u << 20, '\0'), 8}});
    server.set("/old.zip", {200, old_body, {}, 0, 0});
    server.set("/good.zip", {200, body, {}, 0, 0});
    server.set("/cut.zip", {200, body.substr(0, body.size() / 2), {}, body.size(), 0});
    server.set("/moved.zip", {302, "", "http://198.51.100.7/good.zip", 0, 0});
    // Its own server: the stalled answer holds its server's one connection for a while.
    testing_support::PackServer slow_server;
    slow_server.set("/slow.zip", {200, body, {}, 0, 3000});
    server.set("/traversal.zip", {200, traversal, {}, 0, 0});
    server.set("/bomb.zip", {200, bomb, {}, 0, 0});

    struct Case {
        const char* name;
        ArchivePack pack;
        PackOutcome want;
    };
    // These helpers take the pack by value and return the changed copy, so each case differs from
    // a valid pack in one field.
    auto with_digest = [&](ArchivePack p, std::string digest) {
        p.archive.sha256 = std::move(digest);
        return p;
    };
    auto with_size = [&](ArchivePack p, std::uint64_t size) {
        p.archive.size = size;
        return p;
    };
    auto named = [&](ArchivePack p, std::string name) {
        p.name = std::move(name);
        return p;
    };
    // Refusals made while unpacking, such as traversal and bomb, surface as Integrity, the same
    // code as a wrong digest. Bad pack names give NotAvailable although their address and pin are
    // good.
    const Case cases[] = {
        {"wrong digest", with_digest(pack_at(server, "/good.zip", body), digest_of("other")), PackOutcome::Integrity},
        {"larger than pinned", with_size(pack_at(server, "/good.zip", body), body.size() - 1), PackOutcome::Integrity},
        {"cut short", pack_at(server, "/cut.zip", body), PackOutcome::Network},
        {"redirect off the host", pack_at(server, "/moved.zip", body), PackOutcome::Network},
        {"stalled", pack_at(slow_server, "/slow.zip", body), PackOutcome::Network},
        {"missing", pack_at(server, "/none.zip", body), PackOutcome::Network},
        {"traversal", pack_at(server, "/traversal.zip", traversal), PackOutcome::Integrity},
        {"bomb", pack_at(server, "/bomb.zip", bomb), PackOutcome::Integrity},
        {"plain http elsewhere", ArchivePack{"ocr-ara", {"http://198.51.100.7/p.zip", digest_of(body), body.size()}, {}},
         PackOutcome::AddressNotAllowed},
        {"hidden name", named(pack_at(server, "/good.zip", body), ".ocr"), PackOutcome::NotAvailable},
        {"name with a slash", named(pack_at(server, "/good.zip", body), "a/b"), PackOutcome::NotAvailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder dir;
        DownloadControl control;
        // Each case first installs the old pack into a fresh folder, so there is something to lose
        // and no case depends on the one before.
        ASSERT_EQ(install_archive_pack(loopback(), pack_at(server, "/old.zip", old_body), dir.path(), control),
                  PackOutcome::Done);
        const auto got = install_archive_pack(loopback(), c.pack, dir.path(), control);
        EXPECT_EQ(got, c.want) << pack_outcome_text(got);
        EXPECT_EQ(read(dir / "ocr-ara/pack.json"), "{\"v\":\"o\"}");
        // Compared inside EXPECT_TRUE so that a mismatch does not print 200000 characters.
        EXPECT_TRUE(read(dir / "ocr-ara/data/words.dic") == std::string(200000, 'o'));
        expect_only_installed(dir, true);
        EXPECT_FALSE(fs::exists(dir / "../escaped.txt"));
    }
    // The unaltered pack does install, which shows that the cases above failed because of their
    // one change and not because of the archive itself.
    testing_support::TempFolder dir;
    DownloadControl control;
    ASSERT_EQ(install_archive_pack(loopback(), pack_at(server, "/good.zip", body), dir.path(), control),
              PackOutcome::Done);
    EXPECT_EQ(read(dir / "ocr-ara/pack.json"), "{\"v\":\"n\"}");
}

TEST(ArchivePackInstall, LockAdmitsOneAndBreaksOnlyStaleLocks)
{
    testing_support::TempFolder dir;
    const std::string lock = dir / ".ocr-ara.lock";
    {
        // The lock lives as long as the returned object. A second attempt inside this block is
        // Busy, and leaving the block deletes the file.
        auto first = acquire_pack_lock(lock);
        ASSERT_TRUE(std::holds_alternative<PackLock>(first));
        EXPECT_EQ(std::get<PackOutcome>(acquire_pack_lock(lock)), PackOutcome::Busy);
    }
    EXPECT_FALSE(fs::exists(lock));
    // A lock of half an hour still counts as held, one of two hours is taken over. The limit lies
    // between the two ages, so moving it past either one breaks this test.
    for (const auto& [age, want_busy] : {std::pair{1800, true}, std::pair{7200, false}}) {
        SCOPED_TRACE(age);
        std::ofstream(lock) << "";
        const std::time_t then = std::time(nullptr) - age;
        // Setting the file's times back stands in for waiting; the age is judged from the file
        // time, as the file itself is empty.
        const utimbuf times{then, then};
        ASSERT_EQ(::utime(lock.c_str(), &times), 0);
        auto got = acquire_pack_lock(lock);
        EXPECT_EQ(std::holds_alternative<PackOutcome>(got), want_busy);
        // A refused attempt leaves the other holder's file alone, so the test deletes it. In the
        // second round the lock was acquired, and got deletes the file when it goes out of scope.
        if (want_busy)
            fs::remove(lock);
    }
    EXPECT_FALSE(fs::exists(lock));
}

TEST(ArchivePackInstall, JobsReportProgressCancelAndBusy)
{
    testing_support::PackServer server;
    const std::string body = pack_zip('j');
    // The answer is held back for 600, long enough for the calls below to meet a running job,
    // while the stall limit of 5000 ms keeps the wait from ending as a network failure.
    server.set("/slow.zip", {200, body, {}, 0, 600});
    server.set("/good.zip", {200, body, {}, 0, 0});
    testing_support::TempFolder dir;
    PackJobs jobs;
    HttpClient client = loopback();
    client.stall_timeout_ms = 5000;
    EXPECT_FALSE(jobs.status("ocr-ara"));
    // Atomic because the callback may run on the job's thread while this one goes on.
    std::atomic<int> after_calls{0};
    // Done from start means that the job was accepted, not that the install has finished; the
    // result is read later through status.
    ASSERT_EQ(jobs.start(client, pack_at(server, "/slow.zip", body), dir.path(), [&](PackOutcome) { ++after_calls; }),
              PackOutcome::Done);
    // The same pack name is refused while its job runs, so two jobs never work on one pack folder.
    EXPECT_EQ(jobs.start(client, pack_at(server, "/slow.zip", body), dir.path()), PackOutcome::Busy);
    jobs.clear("ocr-ara");  // a running job stays
    ASSERT_TRUE(jobs.status("ocr-ara"));
    EXPECT_EQ(jobs.status("ocr-ara")->total, body.size());
    // Cancel only asks. The job ends on its own a little later, hence the polling, and its status
    // stays available afterwards so that the outcome can be read.
    jobs.cancel("ocr-ara");
    while (jobs.status("ocr-ara")->state == PackJobState::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(jobs.status("ocr-ara")->state, PackJobState::Failed);
    EXPECT_EQ(jobs.status("ocr-ara")->outcome, PackOutcome::Cancelled);
    EXPECT_EQ(pack_outcome_text(PackOutcome::Cancelled), "The download was cancelled.");
    expect_only_installed(dir, false);

    // The cancelled job was not cleared, so a finished entry does not block a new start under the
    // same name.
    ASSERT_EQ(jobs.start(client, pack_at(server, "/good.zip", body), dir.path()), PackOutcome::Done);
    while (jobs.status("ocr-ara")->state == PackJobState::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(jobs.status("ocr-ara")->state, PackJobState::Succeeded);
    EXPECT_EQ(jobs.status("ocr-ara")->done, body.size());
    // Only the first job was given a callback, and that job was cancelled. The count of one shows
    // that the callback runs after a failure too, and just once.
    EXPECT_EQ(after_calls.load(), 1);
    jobs.clear("ocr-ara");
    EXPECT_FALSE(jobs.status("ocr-ara"));
    expect_only_installed(dir, true);
}

TEST(ArchivePackInstall, AKilledInstallLeavesTheOldPackOrTheNew)
{
    testing_support::PackServer server;
    const std::string old_body = pack_zip('o');
    const std::string new_body = pack_zip('n');
    server.set("/old.zip", {200, old_body, {}, 0, 0});
    server.set("/new.zip", {200, new_body, {}, 0, 0});
    testing_support::TempFolder dir;
    DownloadControl control;
    // The first install is timed so that the kill delays below scale with the speed of the
    // machine.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(install_archive_pack(loopback(), pack_at(server, "/old.zip", old_body), dir.path(), control),
              PackOutcome::Done);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    // A fixed seed gives the same series of random numbers in each run, though the delays still
    // scale with the measured time.
    std::srand(11);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit. A normal return would run the destructors and the
        // rest of the test program a second time, on copies of the parent's objects.
        if (child == 0) {
            DownloadControl own;
            (void)install_archive_pack(loopback(), pack_at(server, "/new.zip", new_body), dir.path(), own);
            ::_exit(0);
        }
        // The delay runs from zero to one and a half times the measured install. If that took
        // 20000 microseconds, kills fall between 0 and 30000, so they can hit before, during or
        // after the work.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % (took.count() * 3 / 2 + 1)));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure that it has stopped writing before the folder is
        // read.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string version = read(dir / "ocr-ara/pack.json");
        const std::string words = read(dir / "ocr-ara/data/words.dic");
        const std::string model = read(dir / "ocr-ara/data/model.bin");
        // All three files must agree. A new pack.json beside old data satisfies neither test,
        // which is how a half-finished replacement would show.
        const bool is_old = version == "{\"v\":\"o\"}" && words == std::string(200000, 'o') &&
                            model == std::string(300000, 'o');
        const bool is_new = version == "{\"v\":\"n\"}" && words == std::string(200000, 'n') &&
                            model == std::string(300000, 'n');
        EXPECT_TRUE(is_old || is_new);
        // The killed run's lock and leftovers go, as a stale lock's would after an hour.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename() != "ocr-ara")
                fs::remove_all(e.path());
        // Puts the old pack back so that the next round again replaces old with new. This has to
        // follow the cleanup, since the killed run's fresh lock would make the install Busy.
        if (is_new) {
            ASSERT_EQ(install_archive_pack(loopback(), pack_at(server, "/old.zip", old_body), dir.path(), control),
                      PackOutcome::Done);
        }
    }
}

TEST(PinnedPackInstall, FilesPinnedOneByOneAsProofingPacksAre)
{
    testing_support::PackServer server;
    const std::string aff(3000, 'a');
    const std::string dic(250000, 'd');
    server.set("/packs/fr-FR/fr.aff", {200, aff, {}, 0, 0});
    server.set("/packs/fr-FR/fr.dic", {200, dic, {}, 0, 0});
    server.set("/packs/fr-FR/long.dic", {200, dic + "x", {}, 0, 0});
    server.set("/packs/fr-FR/moved.dic", {302, "", "http://198.51.100.7/x", 0, 0});
    server.set("/packs/fr-FR/slow.dic", {200, dic, {}, 0, 400});
    const std::string root = server.url("/packs");
    // The second file is pinned to the digest of dic whatever its name. long.dic therefore fails
    // its pin, while slow.dic matches and gets as far as the callback.
    const auto pack = [&](std::string locale, std::string second, std::uint64_t size = 250000) {
        return PinnedPack{std::move(locale), root, {{"fr.aff", digest_of(aff), aff.size()}, {std::move(second), digest_of(dic), size}}};
    };
    int completed = 0;
    // Runs on the staging folder once the files are there, and its result decides the install:
    // anything but Done discards the staged pack. It insists on fr.dic, so a pack whose second
    // file has another name is refused even when its downloads match.
    const auto describe = [&](const std::string& staging) {
        ++completed;
        std::ofstream(staging + "/pack.json") << "{\"locale\":\"fr-FR\"}";
        return fs::exists(staging + "/fr.dic") ? PackOutcome::Done : PackOutcome::Integrity;
    };

    testing_support::TempFolder dir;
    DownloadControl control;
    ASSERT_EQ(install_pinned_pack(loopback(), pack("fr-FR", "fr.dic"), dir.path(), control, describe), PackOutcome::Done);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"fr-FR"});
    EXPECT_EQ(read(dir / "fr-FR/pack.json"), "{\"locale\":\"fr-FR\"}");
    EXPECT_TRUE(read(dir / "fr-FR/fr.dic") == dic);
    // Progress adds up over the files of a pack: 3000 + 250000 = 253000 bytes.
    EXPECT_EQ(control.done.load(), aff.size() + dic.size());

    struct Case {
        const char* name;
        PinnedPack pack;
        PackOutcome want;
    };
    // The NotAvailable cases fail on the description of the pack alone: locale, file name, pinned
    // size or an empty file list. The two size cases are off by one byte in either direction, so a
    // check that allows any slack would let one through.
    const Case cases[] = {
        {"locale with an underscore", pack("fr_FR", "fr.dic"), PackOutcome::NotAvailable},
        {"locale of 17 bytes", pack("fr-FR-aaaaaaaaaaa", "fr.dic"), PackOutcome::NotAvailable},
        {"hidden file name", pack("fr-FR", ".fr.dic"), PackOutcome::NotAvailable},
        {"file over 64 MiB", pack("fr-FR", "fr.dic", kMaxPinnedFileBytes + 1), PackOutcome::NotAvailable},
        {"no files", PinnedPack{"fr-FR", root, {}}, PackOutcome::NotAvailable},
        {"one byte longer", pack("fr-FR", "long.dic"), PackOutcome::Integrity},
        {"one byte shorter", pack("fr-FR", "fr.dic", 250001), PackOutcome::Integrity},
        {"redirect", pack("fr-FR", "moved.dic"), PackOutcome::Network},
        {"missing", pack("fr-FR", "none.dic"), PackOutcome::Network},
        {"description refused", pack("fr-FR", "slow.dic"), PackOutcome::Integrity},
    };
    // All cases run against the pack installed above and not a fresh folder, so damage done by one
    // case also shows in those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadControl own;
        const auto got = install_pinned_pack(loopback(), c.pack, dir.path(), own, describe);
        EXPECT_EQ(got, c.want) << pack_outcome_text(got);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"fr-FR"});
        EXPECT_TRUE(read(dir / "fr-FR/fr.dic") == dic);
    }

    // Cancelled during the last file: the installed pack stays.
    PackJobs jobs;
    HttpClient slow = loopback();
    slow.stall_timeout_ms = 5000;
    const PinnedPack last_slow = pack("fr-FR", "slow.dic");
    // The job holds references to slow, last_slow and describe, so these must live until it has
    // ended; the loops below wait for that.
    ASSERT_EQ(jobs.start("fr-FR", 253000, [&](DownloadControl& c) {
        return install_pinned_pack(slow, last_slow, dir.path(), c, describe);
    }), PackOutcome::Done);
    // Once the 3000 bytes of fr.aff are counted, the job has only slow.dic left, whose answer is
    // held back for 400. The cancel thus arrives with one file already staged, and that file must
    // vanish too.
    while (jobs.status("fr-FR")->done < aff.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    jobs.cancel("fr-FR");
    while (jobs.status("fr-FR")->state == PackJobState::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(jobs.status("fr-FR")->outcome, PackOutcome::Cancelled);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"fr-FR"});

    int released = 0;
    // The hook runs once when there is a pack to remove, which gives a caller the chance to let go
    // of its files.
    EXPECT_EQ(remove_installed_pack(dir.path(), "fr-FR", [&] { ++released; }), PackOutcome::Done);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(dir.entries().empty());
    // Nothing installed: done at once, without the lock and without the hook.
    EXPECT_EQ(remove_installed_pack(dir.path(), "fr-FR", [&] { ++released; }), PackOutcome::Done);
    EXPECT_EQ(released, 1);
}

}
}
