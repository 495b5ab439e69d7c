#pragma once

// The screen reader's side of the window tests: a session bus of the test's own with the desktop's
// accessibility bus launcher (and the registry it starts), and a client on the AT-SPI client
// library that reads the program's tree.

#include "json/value.h"
#include "system_fixtures.h"
#include "test_paths.h"
#include "test_process.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
namespace system_access_fixtures {

inline constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
inline constexpr const char* kPython = "/usr/bin/python3";
inline const std::string kReader = std::string(CALVERA_SOURCE_DIR) + "/tests/ui/atspi_reader.py";

// Every object of a kind under `node`, depth first.
void collect(const json::Value& node, const std::function<bool(const json::Value&)>& wanted,
             std::vector<const json::Value*>& found);
std::string text_of(const json::Value& node);
std::string name_of(const json::Value& node);
std::string role_of(const json::Value& node);
// A paragraph as a screen reader reads it: the text of its runs in order.
std::string paragraph_text(const json::Value& paragraph);

}

class SystemAccess : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<std::string> env();
    testing::ProcessResult reader(const std::vector<std::string>& args);
    // The program's objects as the reader found them; null until the reader sees the program.
    json::Value tree();
    // Reads until `done` holds for the tree.
    json::Value tree_until(const std::function<bool(const json::Value&)>& done);
    static std::vector<const json::Value*> of_role(const json::Value& tree, std::string_view role);
    void keep_screenshot(system_fixtures::Instance& program, const std::string& name);

    testing::VirtualDisplay xvfb;
    std::optional<std::filesystem::path> daemon;
    std::filesystem::path scratch;
    std::string address;
    std::optional<testing::Child> bus;
    std::optional<testing::Child> launcher;
};

}
