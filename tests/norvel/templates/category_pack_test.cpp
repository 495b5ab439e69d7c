/*
 * Follows a category pack from plan to installed folder. build_category_pack turns the catalogue
 * into a list of files and a manifest, a worker downloads and installs that plan, and
 * category_pack_state compares the folder on disk with it. The Worker tests use a local HTTP
 * server and inspect the packs folder after success, failure and cancelling. The last test kills
 * an installing child process at varying moments and requires that the folder then match the old
 * plan or the new one in full.
 */
#include "templates/category_pack.h"

#include "templates/pack_worker.h"
#include "templates/storage.h"

#include "../../support/pack_server.h"
#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::templates {
namespace {

namespace fs = std::filesystem;

std::string digest_of(std::string_view text)
{
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void put(const std::string& path, std::string_view text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

// The two bodies serve as file content, as the source of the digests and sizes in pair(), and as
// the server's answers, so changing one here keeps all three in step.
const std::string kAr = "arabic letter body";
const std::string kEn = "english letter body";

// Makes an Arabic and English pair in one category. By default templates share the same two files,
// so tests that need distinct assets pass their own paths. The Arabic variant names a preview,
// which lets the plan test see that previews are dropped.
Template pair(std::string id, std::string ar_file = "letters/memo-ar.dotx", std::string en_file = "letters/memo-en.dotx")
{
    Template t;
    t.id = std::move(id);
    // Read from t.id and not from the parameter, which has been moved from by now. "C07-01" gives
    // "C07".
    t.category = t.id.substr(0, 3);
    t.page_sizes = {PageSize::A4};
    t.orientations = {Orientation::Portrait};
    t.variants = {Variant{Language::Ar, ar_file, digest_of(kAr), kAr.size(), "p.png", {}, {}, {}},
                  Variant{Language::En, en_file, digest_of(kEn), kEn.size(), {}, {}, {}, {}}};
    return t;
}

TEST(BuildCategoryPack, PlansAssetsAndManifest)
{
    // The catalogue lists C07-02 before C07-01 and adds a template of another category, so both
    // ordering and filtering are tested.
    Manifest m{1, {pair("C07-02", "b/ar.dotx", "b/en.dotx"), pair("C07-01"), pair("C01-01")}};
    auto pack = build_category_pack(m, "C07");
    ASSERT_TRUE(pack) << pack.error().message();
    ASSERT_TRUE(*pack);
    const auto& p = **pack;
    // Two templates with two files each; the Arabic preview is not among the assets. They are
    // sorted by path, so "b/" comes before "letters/".
    ASSERT_EQ(p.assets.size(), 4u);
    EXPECT_EQ(p.assets[0].path, "b/ar.dotx");
    EXPECT_EQ(p.assets[3].path, "letters/memo-en.dotx");
    EXPECT_EQ(p.total_bytes, 2 * (kAr.size() + kEn.size()));
    // Reading the manifest back shows that the planned text is itself a valid manifest.
    auto back = parse_manifest(p.manifest);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->templates.size(), 2u);
    EXPECT_EQ(back->templates[0].id, "C07-01");  // id order, whatever the catalogue's
    EXPECT_FALSE(back->templates[0].variants[0].preview);
    // The dropped preview is written out as null, not left out of the text.
    EXPECT_NE(p.manifest.find("\"preview\": null"), std::string::npos);

    // A known category without templates is a success holding an empty optional, unlike the two
    // codes below, which are errors.
    EXPECT_FALSE(*build_category_pack(m, "C02"));  // nothing to download
    EXPECT_EQ(error_of(build_category_pack(m, "C25")), "Invalid category pack");
    EXPECT_EQ(error_of(build_category_pack(m, "c07")), "Invalid category pack");
}

TEST(BuildCategoryPack, Refusals)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*change)(Template& t);
        const char* want;
    };
    const Case cases[] = {
        {"ar and bi", [](Template& t) { t.variants[1].language = Language::Bi; },
         "Category pack requires Arabic and English pairs"},
        {"same file, same pin", [](Template& t) {
             // Both languages may share one file. The digest is put in capitals to show that pins
             // are compared without regard to case.
             t.variants[1] = t.variants[0];
             t.variants[1].language = Language::En;
             for (auto& c : t.variants[1].sha256)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         },
         "ok"},
        {"same file, other size", [](Template& t) {
             // The same path with two different sizes cannot be met by one file, so the plan is
             // refused.
             t.variants[1] = t.variants[0];
             t.variants[1].language = Language::En;
             t.variants[1].size += 1;
         },
         "Conflicting pack integrity metadata"},
        {"space", [](Template& t) { t.variants[0].file = "a b.dotx"; }, "Unsafe pack URL path"},
        {"arabic letter", [](Template& t) { t.variants[0].file = "رسالة.dotx"; }, "Unsafe pack URL path"},
        {"big", [](Template& t) { t.variants[0].size = 67108864, t.variants[1].size = 67108864; }, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for every case, so one change does not carry over into the next.
        auto t = pair("C07-01");
        c.change(t);
        EXPECT_EQ(error_of(build_category_pack(Manifest{1, {t}}, "C07")), c.want);
    }
    // The byte cap counts each path once: 8 templates of 64 MiB pairs are exactly 512 MiB.
    Manifest big{1, {}};
    // Every template has its own two paths of 64 MiB, so five of them make 10 × 64 = 640 MiB, over
    // the cap.
    for (int i = 1; i <= 5; ++i) {
        auto t = pair("C07-0" + std::to_string(i), "a" + std::to_string(i) + ".dotx", "e" + std::to_string(i) + ".dotx");
        t.variants[0].size = t.variants[1].size = 67108864;
        big.templates.push_back(t);
    }
    EXPECT_EQ(error_of(build_category_pack(big, "C07")), "Category pack exceeds cap");
    // Four templates make 8 × 64 = 512 MiB, which is exactly the cap and still allowed.
    big.templates.resize(4);
    EXPECT_EQ(error_of(build_category_pack(big, "C07")), "ok");
    // Example files count as well: one byte less here and two more for the example leave the total
    // one byte above the cap.
    big.templates[3].variants[1].size -= 1;
    big.templates[3].variants[1].example_file = "x.dotx";
    big.templates[3].variants[1].example_sha256 = std::string(64, 'a');
    big.templates[3].variants[1].example_size = 2;
    EXPECT_EQ(error_of(build_category_pack(big, "C07")), "Category pack exceeds cap");
}

CategoryPack c07_pack()
{
    // The first star unwraps the result and the second the optional plan; the input is known to
    // give both.
    return **build_category_pack(Manifest{1, {pair("C07-01")}}, "C07");
}

// Writes by hand what a finished install of c07_pack() holds. The folder passed is the pack's own,
// not the packs folder above it.
void install_by_hand(const std::string& folder, const CategoryPack& pack)
{
    put(folder + "/templates.manifest.json", pack.manifest);
    put(folder + "/letters/memo-ar.dotx", kAr);
    put(folder + "/letters/memo-en.dotx", kEn);
}

TEST(CategoryPackState, InstalledOnlyWhenExactlyThePlan)
{
    testing_support::TempFolder dir;
    const auto pack = c07_pack();
    const std::string packs = dir / "packs";
    EXPECT_EQ(category_pack_state(packs, pack), PackInstallState::Missing);
    install_by_hand(category_pack_dir(packs, "C07"), pack);
    EXPECT_EQ(category_pack_state(packs, pack), PackInstallState::Installed);

    // One extra line feed leaves the JSON equivalent but still counts as a mismatch: the manifest
    // is compared as text.
    put(category_pack_dir(packs, "C07") + "/templates.manifest.json", pack.manifest + "\n");
    EXPECT_EQ(category_pack_state(packs, pack), PackInstallState::Mismatch);
    // Restores the manifest first, so the next mismatch can come from the English file alone, now
    // one byte too long.
    put(category_pack_dir(packs, "C07") + "/templates.manifest.json", pack.manifest);
    put(category_pack_dir(packs, "C07") + "/letters/memo-en.dotx", kEn + "x");
    EXPECT_EQ(category_pack_state(packs, pack), PackInstallState::Mismatch);

    // A link to a correct copy is no installed pack.
    const std::string other = dir / "elsewhere";
    install_by_hand(other + "/templates-C07", pack);
    fs::create_directories(other + "/packs");
    // The copy behind the link is correct in full, so the link itself is what makes the state a
    // mismatch.
    fs::create_directory_symlink(other + "/templates-C07", other + "/packs/templates-C07");
    EXPECT_EQ(category_pack_state(other + "/packs", pack), PackInstallState::Mismatch);
}

// Gives each test a fresh folder, a server that already offers both correct files, and a client
// set up for it. Tests replace single answers on the server to provoke failures.
class Worker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test server speaks plain HTTP on the local machine, which the client has to be told
        // to allow.
        client.allow_loopback_http = true;
        client.connect_timeout_ms = 2000;
        // Must stay above the 1500 ms delay used in the cancel test, or that download could time
        // out before it is cancelled.
        client.stall_timeout_ms = 2000;
        server.set("/packs/C07/letters/memo-ar.dotx", {200, kAr, {}, 0, 0});
        server.set("/packs/C07/letters/memo-en.dotx", {200, kEn, {}, 0, 0});
    }

    // Starts an install and waits for its end, for at most about ten seconds (1000 × 10 ms). A
    // refused start fails the test and is reported as a failed view carrying the refusal code, so
    // callers can go on to compare codes.
    PackJobView run(const std::string& packs, CategoryPack pack, std::shared_ptr<PackFetcher> fetcher = nullptr)
    {
        if (!fetcher)
            fetcher = std::make_shared<HttpPackFetcher>(client, server.url("/packs/"));
        auto start = spawn_template_worker(packs, std::move(pack), fetcher);
        EXPECT_TRUE(start.job) << int(start.code);
        if (!start.job)
            return {PackJobStatus::Failed, start.code, 0, 0};
        for (int i = 0; i < 1000 && start.job->view().status == PackJobStatus::Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The lock file goes before the outcome is stored; give the thread its last step.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return start.job->view();
    }

    // Hidden names are listed too, so a lock or half-made folder left behind would show up in the
    // comparisons. Sorting is needed because directory order is unspecified.
    std::vector<std::string> entries(const std::string& folder)
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    testing_support::TempFolder dir;
    testing_support::PackServer server;
    HttpClient client;
};

TEST_F(Worker, InstallsAndReplacesAPack)
{
    const std::string packs = dir / "packs";
    auto view = run(packs, c07_pack());
    EXPECT_EQ(view.status, PackJobStatus::Succeeded);
    EXPECT_EQ(view.code, pack_result::kSuccess);
    // Counts the two downloaded files and not the manifest, which is part of the plan and is not
    // fetched.
    EXPECT_EQ(view.done_bytes, kAr.size() + kEn.size());
    EXPECT_EQ(category_pack_state(packs, c07_pack()), PackInstallState::Installed);
    EXPECT_EQ(entries(packs), std::vector<std::string>{"templates-C07"});

    // A file that the plan does not name. Its absence afterwards shows that a new install replaces
    // the whole folder instead of writing over it.
    put(category_pack_dir(packs, "C07") + "/stale.txt", "old");
    view = run(packs, c07_pack());
    EXPECT_EQ(view.status, PackJobStatus::Succeeded);
    EXPECT_FALSE(fs::exists(category_pack_dir(packs, "C07") + "/stale.txt"));
    EXPECT_EQ(entries(packs), std::vector<std::string>{"templates-C07"});
}

TEST_F(Worker, RefusedDownloadsLeaveTheFormerPack)
{
    struct Case {
        const char* name;
        // The answer for the English file; the Arabic one stays correct, so the failure comes
        // after part of the work can already be done.
        testing_support::PackResponse en;
        PackResultCode want;
    };
    // The wrong digest has the right length, so the hash alone can reveal it. The cut-short answer
    // announces the full length but sends four bytes, which counts as a failed fetch and not as an
    // integrity error.
    const Case cases[] = {
        {"one byte more", {200, kEn + "x", {}, 0, 0}, pack_result::kIntegrity},
        {"wrong digest", {200, std::string(kEn.size(), 'z'), {}, 0, 0}, pack_result::kIntegrity},
        {"cut short", {200, kEn.substr(0, 4), {}, kEn.size(), 0}, pack_result::kFetchFailed},
        {"redirect off the host", {302, "", "http://198.51.100.7/x", 0, 0}, pack_result::kFetchFailed},
        {"missing", {404, "no", {}, 0, 0}, pack_result::kFetchFailed},
    };
    const std::string packs = dir / "packs";
    install_by_hand(category_pack_dir(packs, "C07"), c07_pack());
    // An extra file marks the former folder: if a failed run had rebuilt the pack, the marker
    // would be gone.
    put(category_pack_dir(packs, "C07") + "/former.txt", "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.set("/packs/C07/letters/memo-en.dotx", c.en);
        const auto view = run(packs, c07_pack());
        EXPECT_EQ(view.status, PackJobStatus::Failed);
        EXPECT_EQ(view.code, c.want);
        // Nothing but the pack folder remains, so a failed run also clears its lock and temporary
        // files.
        EXPECT_EQ(entries(packs), std::vector<std::string>{"templates-C07"});
        EXPECT_TRUE(fs::exists(category_pack_dir(packs, "C07") + "/former.txt"));
    }
}

TEST_F(Worker, CancelLockAndLocations)
{
    const std::string packs = dir / "packs";
    // A stalled answer keeps the job running while a second start meets the lock.
    server.set("/packs/C07/letters/memo-ar.dotx", {200, kAr, {}, 0, 1500});
    auto fetcher = std::make_shared<HttpPackFetcher>(client, server.url("/packs"));
    auto first = spawn_template_worker(packs, c07_pack(), fetcher);
    ASSERT_TRUE(first.job);
    // Follows at once, so the lock must already be held when the first call returns, not taken
    // later by the worker thread.
    auto second = spawn_template_worker(packs, c07_pack(), fetcher);
    EXPECT_FALSE(second.job);
    EXPECT_EQ(second.code, pack_result::kBusy);
    // Asks the job to stop and returns at once; the loop then waits up to five seconds for the
    // outcome.
    first.job->request_cancel();
    for (int i = 0; i < 500 && first.job->view().status == PackJobStatus::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(first.job->view().status, PackJobStatus::Cancelled);
    EXPECT_EQ(first.job->view().code, pack_result::kCancelled);
    // With no former pack, a cancelled run leaves the packs folder empty, lock included.
    EXPECT_TRUE(entries(packs).empty());

    auto nowhere = run(packs, c07_pack(), std::make_shared<HttpPackFetcher>(client, ""));
    EXPECT_EQ(nowhere.code, pack_result::kNoLocation);
    EXPECT_TRUE(entries(packs).empty());

    fs::create_directory_symlink(packs, dir / "linked");
    // A link anywhere above the target is enough for refusal, here one step up, although it leads
    // to a real folder. The start itself fails, so there is no job.
    auto linked = spawn_template_worker(dir / "linked/sub", c07_pack(), fetcher);
    EXPECT_FALSE(linked.job);
    EXPECT_EQ(linked.code, pack_result::kStorage);
}

TEST_F(Worker, AnAssetNamedLikeTheManifestFailsTheWrite)
{
    const std::string body = "pretend manifest";
    // The plan accepts this name, but the asset and the pack's own manifest would then need the
    // same file.
    auto t = pair("C07-01", "templates.manifest.json", "letters/memo-en.dotx");
    // Digest and size match what the server sends, so the download passes its checks and the
    // failure can come from writing alone.
    t.variants[0].sha256 = digest_of(body);
    t.variants[0].size = body.size();
    server.set("/packs/C07/templates.manifest.json", {200, body, {}, 0, 0});
    const std::string packs = dir / "packs";
    const auto view = run(packs, **build_category_pack(Manifest{1, {t}}, "C07"));
    EXPECT_EQ(view.code, pack_result::kStorage);
    EXPECT_TRUE(entries(packs).empty());
}

}
}

namespace calvera::templates {
namespace {

// Serves pack files from memory, in pieces, so that a killed child has no server to wait on.
class MemoryFetcher final : public PackFetcher {
public:
    explicit MemoryFetcher(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
    // Looks the file up by its whole download path and hands it over in order. An unknown path, or
    // a piece the receiver turns down, ends in kFetchFailed.
    PackResultCode fetch(std::string_view path, const std::function<bool(std::span<const std::uint8_t>)>& piece) override
    {
        auto it = m_files.find(std::string(path));
        if (it == m_files.end())
            return pack_result::kFetchFailed;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(it->second.data());
        // A 1 MiB file takes 16 calls, and the smaller of 65536 and the rest keeps the last piece
        // inside the string. An empty file succeeds without a call.
        for (std::size_t at = 0; at < it->second.size(); at += 65536)
            if (!piece(std::span(bytes + at, std::min<std::size_t>(65536, it->second.size() - at))))
                return pack_result::kFetchFailed;
        return pack_result::kSuccess;
    }

private:
    std::map<std::string, std::string> m_files;
};

struct Generation {
    CategoryPack pack;
    std::map<std::string, std::string> files;  // by download path
};

// Makes a pack of three templates whose ids, paths and sizes are the same for every fill, while
// the bytes differ. A folder mixing files of two generations therefore matches neither plan, and
// the digests are what tell.
Generation generation(char fill)
{
    Generation g;
    Manifest m{1, {}};
    for (int i = 1; i <= 3; ++i) {
        // Six files of 1 MiB each give the install enough work for a kill to land in the middle.
        const std::string ar(1 << 20, static_cast<char>(fill + i));
        const std::string en(1 << 20, static_cast<char>(fill - i));
        Template t;
        t.id = "C07-0" + std::to_string(i);
        t.category = "C07";
        t.page_sizes = {PageSize::A4};
        t.orientations = {Orientation::Portrait};
        const std::string stem = "t" + std::to_string(i);
        t.variants = {Variant{Language::Ar, stem + "/ar.dotx", digest_of(ar), ar.size(), {}, {}, {}, {}},
                      Variant{Language::En, stem + "/en.dotx", digest_of(en), en.size(), {}, {}, {}, {}}};
        t.name_en = std::string(1, fill);
        // The download path puts the category before the asset path, as the HTTP server's
        // addresses do.
        g.files["C07/" + stem + "/ar.dotx"] = ar;
        g.files["C07/" + stem + "/en.dotx"] = en;
        m.templates.push_back(t);
    }
    g.pack = **build_category_pack(m, "C07");
    return g;
}

// Installs on the calling thread, without spawn_template_worker, so that killing the process stops
// the install itself. It therefore has to create the lock file on its own. There is no result to
// return: callers look at the folder.
void run_install(const std::string& packs, const Generation& g)
{
    const std::string lock = packs + "/.C07.lock";
    put(lock, "");
    MemoryFetcher fetcher(g.files);
    PackJob job(g.pack.total_bytes);
    install_template_pack(packs, g.pack, lock, fetcher, job);
}

TEST(TemplatePackInstall, AKilledInstallLeavesTheOldPackOrTheNew)
{
    const auto old_pack = generation('A');
    const auto new_pack = generation('a');
    testing_support::TempFolder dir;
    const std::string packs = dir / "packs";
    fs::create_directories(packs);

    // Times one full install, which sets the range of the delays below.
    const auto started = std::chrono::steady_clock::now();
    run_install(packs, old_pack);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(category_pack_state(packs, old_pack.pack), PackInstallState::Installed);

    // A fixed seed repeats the sequence of random numbers, though the point at which a kill lands
    // still depends on the machine.
    std::srand(7);
    int saw_new = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must leave right after this and not return into the test, or two processes
            // would go on using one folder.
            run_install(packs, new_pack);
            ::_exit(0);
        }
        // Between zero and one and a half times the measured duration: for 20,000 µs that is 0 to
        // 30,000, so some kills come before the end and some after. Adding 1 keeps the divisor
        // above zero.
        const auto delay = std::chrono::microseconds(std::rand() % (took.count() * 3 / 2 + 1));
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        // Waiting for the child ensures that it is gone before the folder is read. Until then its
        // process id stays reserved, so the kill is harmless even if the child has already
        // finished.
        int status = 0;
        ::waitpid(child, &status, 0);
        // Each check demands a complete match, so a half-written, mixed or absent pack makes both
        // false and fails the round.
        const bool is_old = category_pack_state(packs, old_pack.pack) == PackInstallState::Installed;
        const bool is_new = category_pack_state(packs, new_pack.pack) == PackInstallState::Installed;
        EXPECT_TRUE(is_old || is_new);
        saw_new += is_new;
        // Put the old pack back for the next round; leftovers of the killed run go with the lock.
        if (is_new) {
            // Rounds must begin with the old pack in place, or finding the new one would prove
            // nothing about the next kill.
            fs::remove_all(category_pack_dir(packs, "C07"));
            run_install(packs, old_pack);
        }
        for (const auto& e : fs::directory_iterator(packs))
            if (e.path().filename() != "templates-C07")
                fs::remove_all(e.path());
    }
    // Recorded and not asserted, because the number of finished rounds varies with timing.
    RecordProperty("rounds_that_finished", saw_new);
}

}
}
