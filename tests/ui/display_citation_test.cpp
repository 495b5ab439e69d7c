// The citation manager's commands in the window: the desktop program answers them through its
// bridge, and a citation command started with no manager running ends with the notice that says so.

#include "display_driven_fixtures.h"

#include "json/value.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;

// Whether something answers on the citation manager's port of this machine.
bool manager_port_answers()
{
    // This makes a real TCP connection to the loopback address, so what it reports is the state of
    // the machine at that moment.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A socket that can't be made counts as no answer, so the test goes on instead of skipping.
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port goes in network byte order; without htons a little-endian machine would try port
    // 19546 (0x4C5A) instead of 23116 (0x5A4C).
    address.sin_port = htons(23116);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

json::Value command(std::string_view id)
{
    return json::Value::object({{"command", std::string(id)}, {"params", json::Value::object()}});
}

TEST_F(DrivenDesktop, CitationCommandsReachTheBridgeAndSayWhenNoManagerRuns)
{
    // The notice expected below depends on the port being silent; with a listener there the
    // refresh could succeed and the wait would be for nothing.
    if (manager_port_answers())
        GTEST_SKIP() << "a citation manager is listening on this machine";
    const json::Value status = request("engine.execute", command("ui.zotero.status"));
    ASSERT_TRUE(status.get("result")) << status.to_compact();
    // The key must be present with a null value, which differs from a missing key, for which get
    // gives a null pointer.
    EXPECT_TRUE(status.get("result")->get("busy")) << status.to_compact();
    EXPECT_TRUE(status.get("result")->get("busy")->is_null()) << "nothing runs yet";

    const json::Value started = request("engine.execute", command("ui.zotero.refresh"));
    ASSERT_TRUE(started.get("result")) << started.to_compact();
    // The reply to the refresh doesn't carry the outcome, so ui.inspect is asked repeatedly until
    // the notice appears. A reply without a result or a string notice just means another round.
    const json::Value ended = poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        const json::Value* notice = r.get("result") ? r.get("result")->get("notice") : nullptr;
        return notice && notice->is_string() && notice->str().starts_with("Zotero isn't running");
    });
    const json::Value* notice = ended.get("result") ? ended.get("result")->get("notice") : nullptr;
    ASSERT_TRUE(notice && notice->is_string()) << ended.to_compact().substr(0, 400);
    EXPECT_TRUE(notice->str().starts_with("Zotero isn't running (start Zotero and try again)")) << notice->str();
    const json::Value after = request("engine.execute", command("ui.zotero.status"));
    ASSERT_TRUE(after.get("result")) << after.to_compact();
    EXPECT_TRUE(after.get("result")->get("busy")->is_null()) << "the session ended";
}

}
}
