/*
 * Runs downloads against a local test server and compares the outcome code and the state of the
 * target folder. A pinned download states the address, SHA-256 and size it expects, and the table
 * varies either the pin or the server's answer to separate integrity failures from network
 * failures. Each case starts with an old file in place, which must survive any failure. The
 * remaining tests cover address rules, cancelling, small unpinned fetches and two helpers.
 */
#include "packs/pack_download.h"

#include "base/sha256.h"

#include "../support/pack_server.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// Plain http to the local server has to be allowed explicitly. The stall limit of 1000 ms is short
// so that answers held back for 3000 run into it quickly.
HttpClient loopback()
{
    HttpClient c;
    c.allow_loopback_http = true;
    c.connect_timeout_ms = 2000;
    c.stall_timeout_ms = 1000;
    return c;
}

TEST(DownloadPinned, InstallsOnlyWhatMatchesItsPin)
{
    testing_support::PackServer server;
    const std::string body(100000, 'p');
    server.set("/good", {200, body, {}, 0, 0});
    // A complete answer of 500 bytes, so the transfer itself succeeds and only the pin can reject
    // it. /cut sends the same bytes but announces 100000, which makes it a network failure
    // instead.
    server.set("/short", {200, body.substr(0, 500), {}, 0, 0});
    server.set("/cut", {200, body.substr(0, 500), {}, body.size(), 0});  // closes before Content-Length
    server.set("/moved", {302, "", "http://198.51.100.7/good", 0, 0});
    server.set("/slow", {200, body, {}, 0, 3000});

    struct Case {
        const char* name;
        std::string path;
        std::string sha256;
        std::uint64_t size;
        PackOutcome want;
    };
    // /none is never set on the server. The stalled case stands last, so no later case has to wait
    // for a connection that is still held.
    const Case cases[] = {
        {"good", "/good", digest_of(body), body.size(), PackOutcome::Done},
        {"wrong digest", "/good", digest_of("other"), body.size(), PackOutcome::Integrity},
        {"longer than pinned", "/good", digest_of(body), 1000, PackOutcome::Integrity},
        {"shorter than pinned", "/short", digest_of(body), body.size(), PackOutcome::Integrity},
        {"truncated", "/cut", digest_of(body), body.size(), PackOutcome::Network},
        {"redirect", "/moved", digest_of(body), body.size(), PackOutcome::Network},
        {"missing", "/none", digest_of(body), body.size(), PackOutcome::Network},
        {"stalled", "/slow", digest_of(body), body.size(), PackOutcome::Network},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder dir;
        const std::string dest = dir / "pack.bin";
        // The temporary stream closes at the end of this statement, so the old content is on disk
        // before the download starts.
        std::ofstream(dest) << "old";
        DownloadControl control;
        const auto got = download_pinned(loopback(), {server.url(c.path), c.sha256, c.size}, dest, control);
        EXPECT_EQ(got, c.want) << pack_outcome_text(got);
        // Either the new file whole, or the old one untouched, and never a partial file beside it.
        EXPECT_EQ(read(dest), c.want == PackOutcome::Done ? body : "old");
        // An exact list, so a leftover temporary file under another name fails the case as well.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"pack.bin"});
    }
}

TEST(DownloadPinned, RefusesAddressesAndHonoursCancel)
{
    testing_support::TempFolder dir;
    DownloadControl control;
    const std::string dest = dir / "f";
    // A default client refuses even loopback http. The two calls after it show that the loopback
    // permission extends neither to file addresses nor to plain http on other hosts.
    EXPECT_EQ(download_pinned(HttpClient{}, {"http://127.0.0.1:1/x", std::string(64, 'a'), 1}, dest, control),
              PackOutcome::AddressNotAllowed);
    EXPECT_EQ(download_pinned(loopback(), {"file:///etc/passwd", std::string(64, 'a'), 1}, dest, control),
              PackOutcome::AddressNotAllowed);
    EXPECT_EQ(download_pinned(loopback(), {"http://example.org/x", std::string(64, 'a'), 1}, dest, control),
              PackOutcome::AddressNotAllowed);
    EXPECT_EQ(pack_outcome_text(PackOutcome::AddressNotAllowed), "The language pack download address is not allowed.");

    testing_support::PackServer server;
    server.set("/good", {200, "abc", {}, 0, 0});
    // Set only now because the calls above share this control. The flag is already up when the
    // download starts, and the correct pin leaves cancelling as the only reason to stop.
    control.cancel = true;
    EXPECT_EQ(download_pinned(loopback(), {server.url("/good"), digest_of("abc"), 3}, dest, control),
              PackOutcome::Cancelled);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(FetchSmall, StatusAndTimeoutCodes)
{
    testing_support::PackServer server;
    server.set("/ok", {200, "catalogue", {}, 0, 0});
    server.set("/slow", {200, "late", {}, 0, 3000});
    auto ok = fetch_small(loopback(), server.url("/ok"), 100);
    ASSERT_TRUE(ok.body);
    EXPECT_EQ(*ok.body, "catalogue");
    EXPECT_EQ(fetch_small(loopback(), server.url("/missing"), 100).failure, RequestFailure::Failed);
    // The body has 9 bytes, so a limit of 4 makes the fetch fail rather than return a shortened
    // text.
    EXPECT_EQ(fetch_small(loopback(), server.url("/ok"), 4).failure, RequestFailure::Failed);
    EXPECT_EQ(fetch_small(loopback(), server.url("/slow"), 100).failure, RequestFailure::TimedOut);
}

TEST(DownloadHelpers, ModelNamesAndFractions)
{
    EXPECT_EQ(model_file_name("srcvocab"), "source.spm");
    EXPECT_EQ(model_file_name("model"), "model.bin");
    // The lookup goes by the key srcvocab, not by the stem of the file name it yields.
    EXPECT_FALSE(model_file_name("source"));
    // A total of zero, as before the size is known, must give 0 and not a division by zero.
    EXPECT_EQ(download_fraction(0, 0), 0.0f);
    EXPECT_EQ(download_fraction(50, 200), 0.25f);
}

}
}
