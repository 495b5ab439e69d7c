// The HTTP client of the text recognition language packs, against a stand-in server on loopback:
// a whole 200 answer is handed on byte for byte in the reader's blocks, and every other answer,
// a redirect included, is a failed request, as is any address the downloads may not use.

#include "ui/filetab/options_recognition.h"

#include "../support/pack_server.h"

#include <gtest/gtest.h>

#include <array>

namespace calvera::ui::filetab {
namespace {

using testing_support::PackResponse;
using testing_support::PackServer;

std::optional<std::string> fetch(ocr::Fetcher& fetcher, const std::string& url)
{
    auto response = fetcher.get(url);
    if (!response)
        return std::nullopt;
    EXPECT_EQ(response->status, 200);
    std::string out;
    std::array<std::uint8_t, 7> block{};
    for (;;) {
        const auto n = response->body->read(block);
        if (!n)
            return std::nullopt;
        if (*n == 0)
            return out;
        out.append(reinterpret_cast<const char*>(block.data()), *n);
    }
}

TEST(PackFetcher, HandsOnWholeAnswersAndRefusesTheRest)
{
    PackServer server;
    const std::string body(100'003, 'x');
    server.set("/ara.traineddata", PackResponse{200, body});
    server.set("/gone", PackResponse{404, "no"});
    server.set("/moved", PackResponse{302, "", "/ara.traineddata"});
    server.set("/short", PackResponse{200, "abc", "", 10});
    packs::HttpClient client;
    client.allow_loopback_http = true;
    client.total_timeout_ms = 10000;
    const auto fetcher = pack_fetcher(client);
    EXPECT_EQ(fetch(*fetcher, server.url("/ara.traineddata")), body);
    for (const char* path : {"/gone", "/moved", "/short"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fetch(*fetcher, server.url(path)));
    }
    // Without the tests' allowance plain HTTP is refused before anything is asked.
    const int asked = server.requests();
    EXPECT_FALSE(pack_fetcher(packs::HttpClient{})->get(server.url("/ara.traineddata")));
    EXPECT_FALSE(fetcher->get("ftp://127.0.0.1/ara.traineddata"));
    EXPECT_EQ(server.requests(), asked);
}

}
}
