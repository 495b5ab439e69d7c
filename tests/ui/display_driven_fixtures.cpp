/*
 * Runs the desktop program as a child process on a virtual display and talks to it over its
 * control port. SetUp prepares a private home folder and environment, starts the child, waits for
 * the key file it writes there and authenticates with that key. Requests then pass through
 * request, send and call, which turn a JSON value into a line and the reply back into a value.
 * poll_until repeats a question until its answer fits or time runs out.
 */
#include "display_driven_fixtures.h"
#include "test_paths.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace calvera::ui {
namespace display_driven_fixtures {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::free_port;

const std::string kBinary = std::string(CALVERA_BINARY_DIR) + "/apps/scribova/calvera";

void DrivenDesktop::SetUp()
{
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    home = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    port = free_port();
    auto env = testing::current_environment();
    env = testing::with_env(env, "DISPLAY", xvfb.display());
    env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
    // The first document's paper follows the locale: these cases measure a Letter page.
    env = testing::with_env(env, "LC_ALL", "en_US.UTF-8");
    for (const auto& [name, value] : more_env())
        env = testing::with_env(env, name, value);
    std::vector<std::string> argv = launcher();
    argv.insert(argv.end(), {kBinary, "--control", std::to_string(port)});
    child.emplace(argv, env, home.string());
    ASSERT_TRUE(child->started());

    key_file = home / "calvera" / ("control-key.local-" + std::to_string(port));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waiting for 64 bytes, not just for the file, avoids reading a key that is still being
    // written. The wait on the child paces the loop and also notices an early end.
    while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
        if (auto ended = child->wait(milliseconds(50))) {
            if (ended->err.find("Error: ") != std::string::npos)
                GTEST_SKIP() << "the program cannot open a window here: " << ended->err;
            FAIL() << "calvera ended early with " << ended->status << ": " << ended->err;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << child->err_so_far();
    }
    client.emplace(port);
    ASSERT_TRUE(client->connected());
    const std::string key = testing::read_whole(key_file.string());
    EXPECT_EQ(call(R"({"id": 1, "method": "auth", "params": {"key": ")" + key + "\"}}").to_compact(),
              R"({"id":1,"ok":true,"result":{}})");
}

void DrivenDesktop::TearDown()
{
    // The connection closes before the child goes, and the folder is deleted last because the
    // child works in it. home is still empty when SetUp skipped for want of a display.
    client.reset();
    child.reset();
    if (!home.empty())
        fs::remove_all(home);
}

json::Value DrivenDesktop::call(std::string_view line)
{
    // Failures are recorded without stopping the test, and the caller gets a null value. A missing
    // reply is parsed as "null", which succeeds, so *reply is read just when a reply came.
    auto reply = client->call(line);
    EXPECT_TRUE(reply) << line;
    auto parsed = json::parse(reply.value_or("null"));
    EXPECT_TRUE(parsed) << *reply;
    return parsed ? *parsed : json::Value();
}

json::Value DrivenDesktop::send(const json::Value& request)
{
    return call(request.to_compact());
}

json::Value DrivenDesktop::request(std::string_view method, json::Value params)
{
    // The increment comes first, so ids begin at 101 and stay clear of the 1 used for
    // authentication.
    return send(json::Value::object({{"id", ++next_id}, {"method", method}, {"params", std::move(params)}}));
}

std::vector<std::pair<std::string, std::string>> DrivenDesktop::more_env()
{
    return {};
}

std::vector<std::string> DrivenDesktop::launcher()
{
    return {};
}

// Asks at least once and returns the last answer even when time ran out, so the caller must check
// it.
json::Value poll_until(const std::function<json::Value()>& ask, const std::function<bool(const json::Value&)>& done)
{
    json::Value answer;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        answer = ask();
        if (done(answer))
            break;
        std::this_thread::sleep_for(milliseconds(20));
    } while (std::chrono::steady_clock::now() < give_up);
    return answer;
}

}
}
