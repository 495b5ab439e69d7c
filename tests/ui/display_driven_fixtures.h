#pragma once

// What the tests of the whole program on a virtual display share, for the files that hold them by
// subject.

#include "control_client.h"
#include "json/value.h"
#include "test_process.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {
namespace display_driven_fixtures {

extern const std::string kBinary;

// The real program on a virtual display, driven through its control channel after the key.
class DrivenDesktop : public ::testing::Test {
protected:
    // With a folder, the virtual display keeps its screen in a file there (see VirtualDisplay).
    explicit DrivenDesktop(std::optional<std::string> screen_folder = std::nullopt) : xvfb(std::move(screen_folder)) {}

    void SetUp() override;
    void TearDown() override;

    json::Value call(std::string_view line);
    json::Value send(const json::Value& request);
    json::Value request(std::string_view method, json::Value params = json::Value::object());
    virtual std::vector<std::pair<std::string, std::string>> more_env();
    // A program the desktop program is started through, with its arguments (none: started itself).
    virtual std::vector<std::string> launcher();

    int next_id = 100;

    testing::VirtualDisplay xvfb;
    std::filesystem::path home;
    std::uint16_t port = 0;
    std::filesystem::path key_file;
    std::optional<testing::Child> child;
    std::optional<testing::RawClient> client;
};

// Requests wait for the frames that take the queued input: ask until the answer comes or a while.
json::Value poll_until(const std::function<json::Value()>& ask, const std::function<bool(const json::Value&)>& done);

}
}
