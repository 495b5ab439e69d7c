/*
 * Gives each test a private session bus with an accessibility bus launcher on it, runs a Python
 * client against them and turns its JSON output into trees the tests can search. SetUp skips the
 * test when a needed tool is absent, and sets `address` before the launcher starts, since env()
 * hands that address to the launcher and the reader alike. Each tree() runs the reader anew,
 * tree_until() repeats that until a condition holds, and collect() searches the result. TearDown
 * stops the launcher before the bus it is connected to.
 */
#include "system_access_fixtures.h"

#include "private_bus.h"

#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace calvera::ui {
namespace system_access_fixtures {

// Appends to `found` without clearing it, a parent before its children. A match does not stop the
// descent, so matches nested in one another are both found.
void collect(const json::Value& node, const std::function<bool(const json::Value&)>& wanted,
             std::vector<const json::Value*>& found)
{
    if (wanted(node))
        found.push_back(&node);
    if (const json::Value* children = node.get("children"); children && children->is_array()) {
        for (const json::Value& child : *children->as_array())
            collect(child, wanted, found);
    }
}

std::string text_of(const json::Value& node) { return node.get("text") ? std::string(node.get("text")->str()) : ""; }
// Unlike text_of, which answers "" for a node without text, this and role_of need the key to be
// there.
std::string name_of(const json::Value& node) { return std::string(node.get("name")->str()); }
std::string role_of(const json::Value& node) { return std::string(node.get("role")->str()); }

std::string paragraph_text(const json::Value& paragraph)
{
    std::vector<const json::Value*> runs;
    // Takes text at any depth, so a link's runs keep their place: "Visit ", "page" and " now" read
    // as "Visit page now".
    collect(paragraph, [](const json::Value& n) { return n.get("text") != nullptr; }, runs);
    std::string text;
    for (const json::Value* run : runs)
        text += text_of(*run);
    return text;
}

}

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using system_access_fixtures::collect;
using system_access_fixtures::kLauncher;
using system_access_fixtures::kPython;
using system_access_fixtures::kReader;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

void SystemAccess::SetUp()
{
    // GoogleTest calls TearDown after a skip too, so it must cope with members that were never
    // set.
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    daemon = testing::find_program("dbus-daemon");
    if (!daemon || ::access(kLauncher, X_OK) != 0)
        GTEST_SKIP() << "no accessibility bus launcher (scripts/setup installs at-spi2-core)";
    if (testing::run_process({kPython, "-c", "import pyatspi"}, testing::current_environment(), "/").status != 0)
        GTEST_SKIP() << "no AT-SPI client for Python (scripts/setup installs python3-pyatspi)";
    // The process id keeps test processes that run side by side apart; tests in one process reuse
    // the name, hence the removal first.
    scratch = fs::temp_directory_path() / ("calvera-access-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "launcher");
    address = testing::start_private_bus(bus, *daemon, scratch);
    ASSERT_FALSE(address.empty());
    // The launcher runs in a process group of its own, so that its accessibility bus and the
    // registry that bus starts end with it.
    launcher.emplace(std::vector<std::string>{"/usr/bin/setsid", kLauncher, "--launch-immediately"}, env(),
                     (scratch / "launcher").string());
    ASSERT_TRUE(launcher->started());
    // A started launcher is not yet a ready one, so the bus is asked until the name has an owner.
    const json::Value owned = poll_until(
        [&] {
            const auto r = testing::run_process({"/usr/bin/dbus-send", "--session", "--print-reply",
                                                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"},
                                                env(), scratch.string());
            return json::Value(r.out.find("boolean true") != std::string::npos);
        },
        [](const json::Value& v) { return v.as_bool() == true; });
    ASSERT_EQ(owned.as_bool(), true) << "the launcher did not take its name: " << launcher->err_so_far();
}

void SystemAccess::TearDown()
{
    // The negative pid signals the whole process group, which setsid made the launcher lead.
    if (launcher && launcher->started()) {
        ::kill(-launcher->pid(), SIGTERM);
        if (!launcher->wait(milliseconds(3000)))
            ::kill(-launcher->pid(), SIGKILL);
        // What the group started outlives the launcher by a moment.
        std::this_thread::sleep_for(milliseconds(200));
        ::kill(-launcher->pid(), SIGKILL);
    }
    launcher.reset();
    bus.reset();
    // Empty when SetUp skipped before choosing a folder.
    if (!scratch.empty())
        fs::remove_all(scratch);
}

std::vector<std::string> SystemAccess::env()
{
    auto e = testing::with_env(testing::current_environment(), "DISPLAY", xvfb.display());
    return testing::with_env(e, "DBUS_SESSION_BUS_ADDRESS", address);
}

testing::ProcessResult SystemAccess::reader(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kPython, kReader};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_process(argv, env(), scratch.string());
}

json::Value SystemAccess::tree()
{
    // Output that does not parse or has no "application" becomes null, which tree_until takes as
    // "not yet".
    const testing::ProcessResult r = reader({"tree"});
    auto parsed = json::parse(r.out);
    if (!parsed || !parsed->get("application"))
        return json::Value();
    return *parsed->get("application");
}

json::Value SystemAccess::tree_until(const std::function<bool(const json::Value&)>& done)
{
    // `done` is called only with a tree that is not null.
    return poll_until([&] { return tree(); }, [&](const json::Value& t) { return !t.is_null() && done(t); });
}

// The pointers lead into `tree`, so the caller must keep that value alive while using them.
std::vector<const json::Value*> SystemAccess::of_role(const json::Value& tree, std::string_view role)
{
    std::vector<const json::Value*> found;
    collect(tree, [&](const json::Value& n) { return n.get("role") && n.get("role")->str() == role; }, found);
    return found;
}

void SystemAccess::keep_screenshot(Instance& program, const std::string& name)
{
    // Outside `scratch`, so the picture survives TearDown.
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_system";
    fs::create_directories(folder);
    EXPECT_TRUE(ok(program.call("ui.screenshot", json::Value::object({{"path", (folder / name).string()}}))));
}

}
