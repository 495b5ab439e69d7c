// Local recovery of the real program: started on a virtual display, typed into through its control
// channel, killed without warning, and started again on the same settings folder.

#include "control_client.h"
#include "docstore/revision_store.h"
#include "json/value.h"
#include "test_paths.h"
#include "test_process.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kBinary = std::string(CALVERA_BINARY_DIR) + "/apps/scribova/calvera";

// One run of the program on the shared settings folder.
struct Desktop {
    std::uint16_t port = 0;
    std::optional<testing::Child> child;
    std::optional<testing::RawClient> client;
    int next_id = 100;

    json::Value request(std::string_view method, json::Value params = json::Value::object())
    {
        const json::Value line =
            json::Value::object({{"id", ++next_id}, {"method", method}, {"params", std::move(params)}});
        auto reply = client->call(line.to_compact());
        EXPECT_TRUE(reply) << line.to_compact();
        auto parsed = json::parse(reply.value_or("null"));
        return parsed ? *parsed : json::Value();
    }
    const json::Value* result(const json::Value& reply) const { return reply.get("result"); }
};

class RecoveryDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        home = fs::temp_directory_path() / ("calvera-recovery-e2e-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "calvera");
        // Copies every second, so that a run of a few seconds has several.
        std::ofstream(home / "calvera" / "ui.json") << R"({"norvelSave": {"recoverySeconds": 1}})";
    }
    void TearDown() override
    {
        for (auto& d : desktops)
            d.reset();
        if (!home.empty())
            fs::remove_all(home);
    }

    std::string recovery_folder() const { return (home / "calvera" / "recovery").string(); }

    // Starts one more program; empty when it could not come up.
    Desktop* start(std::vector<std::pair<std::string, std::string>> more_env = {})
    {
        auto desktop = std::make_unique<Desktop>();
        desktop->port = testing::free_port();
        auto env = testing::current_environment();
        for (const auto& [name, value] : more_env)
            env = testing::with_env(env, name, value);
        env = testing::with_env(env, "DISPLAY", xvfb.display());
        env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
        env = testing::with_env(env, "LC_ALL", "en_US.UTF-8");
        // The leak checker would report the GL driver's buffers of a program that is killed anyway.
        env = testing::with_env(env, "ASAN_OPTIONS", "detect_leaks=0");
        const std::string scratch = (home / ("run-" + std::to_string(desktops.size()))).string();
        fs::create_directories(scratch);
        desktop->child.emplace(std::vector<std::string>{kBinary, "--control", std::to_string(desktop->port)}, env,
                               scratch);
        if (!desktop->child->started())
            return nullptr;
        const fs::path key_file = home / "calvera" / ("control-key.local-" + std::to_string(desktop->port));
        const auto give_up = Clock::now() + 60s;
        while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
            if (auto ended = desktop->child->wait(std::chrono::milliseconds(50))) {
                ADD_FAILURE() << "calvera ended early with " << ended->status << ": " << ended->err;
                return nullptr;
            }
            if (Clock::now() > give_up) {
                ADD_FAILURE() << desktop->child->err_so_far();
                return nullptr;
            }
        }
        desktop->client.emplace(desktop->port);
        if (!desktop->client->connected())
            return nullptr;
        const std::string key = testing::read_whole(key_file.string());
        auto auth = desktop->request("auth", json::Value::object({{"key", key}}));
        if (!auth.get("ok") || !auth.get("ok")->boolean())
            return nullptr;
        desktops.push_back(std::move(desktop));
        return desktops.back().get();
    }

    static void kill(Desktop& desktop)
    {
        desktop.client.reset();
        ::kill(desktop.child->pid(), SIGKILL);
        (void)desktop.child->wait();
    }

    // The records of the recovery folder that hold a committed copy, by their folder names (a
    // record is made just before its first copy is written).
    std::vector<std::string> records_on_disk() const
    {
        std::vector<std::string> ids;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(recovery_folder(), error)) {
            if (!entry.is_directory() || entry.path().filename().string().size() != 32)
                continue;
            bool committed = false;
            for (const auto& file : fs::directory_iterator(entry.path(), error))
                committed = committed || file.path().filename().string().starts_with("snapshot-");
            if (committed)
                ids.push_back(entry.path().filename().string());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static std::vector<std::string> listed_ids(const json::Value& status)
    {
        std::vector<std::string> ids;
        if (const json::Value* docs = status.get("documents"); docs && docs->as_array())
            for (const json::Value& d : *docs->as_array())
                ids.emplace_back(d.get("id")->str());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The copies the program offers once it looked at the folder again ("file.recover" answers at
    // once, with the refresh in flight).
    static json::Value offered(Desktop& desktop)
    {
        json::Value status = desktop.request("file.recover", json::Value::object({{"refresh", true}}));
        const auto give_up = Clock::now() + 20s;
        while (status.get("result") && status.get("result")->get("busy")->boolean() && Clock::now() < give_up) {
            std::this_thread::sleep_for(20ms);
            status = desktop.request("file.recover");
        }
        return status;
    }

    // Restores the copy into a new tab and answers the text it brought back.
    static std::optional<std::string> restore(Desktop& desktop, const std::string& id)
    {
        auto asked = desktop.request("file.recover", json::Value::object({{"restore", id}}));
        EXPECT_TRUE(asked.get("result")) << asked.to_compact();
        if (!asked.get("result"))
            return std::nullopt;
        const auto give_up = Clock::now() + 20s;
        while (Clock::now() < give_up) {
            // The state first: once nothing is in flight, the text read after it is the restored one.
            auto status = desktop.request("file.recover");
            auto text = desktop.request("document.text");
            const json::Value* busy = status.get("result") ? status.get("result")->get("busy") : nullptr;
            if (text.get("result") && busy && !busy->boolean()) {
                if (const json::Value* error = status.get("result")->get("error"); error && error->is_string())
                    ADD_FAILURE() << "restoring " << id << ": " << error->str();
                return std::string(text.get("result")->get("text")->str());
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    testing::VirtualDisplay xvfb;
    fs::path home;
    std::vector<std::unique_ptr<Desktop>> desktops;
};

std::string json_text(const json::Value* v) { return v && v->is_string() ? std::string(v->str()) : std::string(); }
bool ok(const json::Value& reply) { return reply.get("ok") && reply.get("ok")->is_bool() && reply.get("ok")->boolean(); }

// Typing, a kill at a random moment, a new start that gives the text back, more typing into the
// restored document: round after round, bounded in time. Whatever had been typed more than the
// copy interval (plus the frames that take typing in and the time a copy takes) before a kill comes
// back, and nothing comes back that was never typed.
TEST_F(RecoveryDesktop, KilledAtRandomMomentsGivesBackWhatWasTyped)
{
    std::mt19937 random(20261227);
    const auto budget_end = Clock::now() + 60s;
    constexpr auto kAllowance = 1s + 1500ms;  // the interval, and slack for frames and the write
    struct Chunk {
        std::string text;
        Clock::time_point at;
    };
    std::vector<Chunk> typed;
    std::optional<std::string> record;
    int rounds = 0;
    while (Clock::now() < budget_end && rounds < 50) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        Desktop* desktop = start();
        ASSERT_NE(desktop, nullptr);
        if (record) {
            const json::Value status = offered(*desktop);
            ASSERT_TRUE(status.get("result")) << status.to_compact();
            const std::vector<std::string> ids = listed_ids(*status.get("result"));
            ASSERT_EQ(ids, std::vector<std::string>{*record}) << status.to_compact();
            const std::optional<std::string> text = restore(*desktop, *record);
            ASSERT_TRUE(text);
            std::string everything;
            std::string required;
            for (const Chunk& c : typed) {
                everything += c.text;
                if (c.at + kAllowance <= typed.back().at)
                    required = everything;
            }
            EXPECT_TRUE(everything.starts_with(*text)) << "recovered text that was never typed: " << *text;
            EXPECT_TRUE(text->starts_with(required)) << "lost: " << required.substr(text->size());
            // The next round goes on from what actually came back.
            typed.clear();
            typed.push_back({*text, Clock::now() - 1h});
        }
        EXPECT_TRUE(ok(desktop->request("ui.focus")));
        EXPECT_TRUE(desktop->request("caret.docEnd").get("result"));
        // Type for a random while, then die at a random moment: between two keystrokes, while a
        // copy is written, or while the frame takes the text in.
        const auto typing_for = std::chrono::milliseconds(std::uniform_int_distribution<int>(400, 3500)(random));
        const auto stop = Clock::now() + typing_for;
        int k = 0;
        while (Clock::now() < stop) {
            const std::string chunk = "r" + std::to_string(rounds) + "w" + std::to_string(k++) + " ";
            auto reply = desktop->request("ui.text", json::Value::object({{"text", chunk}}));
            ASSERT_TRUE(ok(reply)) << reply.to_compact();
            typed.push_back({chunk, Clock::now()});
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 120)(random)));
        }
        // Everything typed counts from the moment of the kill, not from the last keystroke.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        typed.push_back({"", Clock::now()});
        kill(*desktop);
        const std::vector<std::string> ids = records_on_disk();
        if (record) {
            EXPECT_EQ(ids, std::vector<std::string>{*record}) << "the restored document keeps its record";
        } else if (ids.size() == 1) {
            record = ids.front();
        } else {
            // Killed before the first copy: nothing is on disk yet and nothing can be offered.
            ASSERT_TRUE(ids.empty());
            typed.clear();
        }
        ++rounds;
    }
    EXPECT_GE(rounds, 3);
}

TEST_F(RecoveryDesktop, ASecondProgramLeavesTheFirstOnesLiveCopiesAloneAndTakesThemOverOnceItDied)
{
    Desktop* first = start();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(ok(first->request("ui.focus")));
    ASSERT_TRUE(ok(first->request("ui.text", json::Value::object({{"text", "the first program's words"}}))));
    const auto give_up = Clock::now() + 20s;
    while (records_on_disk().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    const std::vector<std::string> ids = records_on_disk();
    ASSERT_EQ(ids.size(), 1u);

    Desktop* second = start();
    ASSERT_NE(second, nullptr);
    const json::Value status = offered(*second);
    ASSERT_TRUE(status.get("result")) << status.to_compact();
    EXPECT_TRUE(listed_ids(*status.get("result")).empty()) << status.to_compact();
    const json::Value discard = second->request("file.recover", json::Value::object({{"discard", ids[0]}}));
    EXPECT_FALSE(ok(discard));
    EXPECT_NE(json_text(discard.get("error")).find("no such recovery copy"), std::string::npos) << discard.to_compact();
    EXPECT_EQ(records_on_disk(), ids);

    kill(*first);
    const json::Value after = offered(*second);
    ASSERT_TRUE(after.get("result")) << after.to_compact();
    EXPECT_EQ(listed_ids(*after.get("result")), ids);
    EXPECT_EQ(restore(*second, ids[0]), std::optional<std::string>("the first program's words"));
}

TEST_F(RecoveryDesktop, DecideLaterKeepsEveryDocumentForTheNextStart)
{
    Desktop* desktop = start();
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(ok(desktop->request("ui.focus")));
    ASSERT_TRUE(desktop->request("document.setText", json::Value::object({{"text", "first kept"}})).get("result"));
    ASSERT_TRUE(desktop->request("file.new").get("result"));
    ASSERT_TRUE(desktop->request("document.setText", json::Value::object({{"text", "second kept"}})).get("result"));
    const json::Value review =
        desktop->request("ui.documents.closeGroup", json::Value::object({{"scope", "all"}}));
    ASSERT_EQ(review.get("result") ? review.get("result")->to_compact() : review.to_compact(),
              R"({"pending":"closeDocuments"})");
    const json::Value later = desktop->request("ui.documents.choice", json::Value::object({{"choice", "later"}}));
    ASSERT_TRUE(later.get("result")) << later.to_compact();
    EXPECT_EQ(later.get("result")->to_compact(), R"({"done":true,"preserved":true})");
    kill(*desktop);
    Desktop* next = start();
    ASSERT_NE(next, nullptr);
    const json::Value status = offered(*next);
    ASSERT_TRUE(status.get("result")) << status.to_compact();
    const std::vector<std::string> ids = listed_ids(*status.get("result"));
    ASSERT_EQ(ids.size(), 2u) << status.to_compact();
    std::vector<std::string> texts;
    for (const std::string& id : ids) {
        auto text = restore(*next, id);
        ASSERT_TRUE(text);
        texts.push_back(*text);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first kept", "second kept"}));
}

// A copy left by a killed program, previewed by the next start beside its own document and saved under
// a new name through the Save As dialog, without replacing the file already at the chosen path.
TEST_F(RecoveryDesktop, ARecoveryCopyIsPreviewedAndSavedUnderANewName)
{
    Desktop* desktop = start();
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(desktop->request("document.setText", json::Value::object({{"text", "previewed words"}})).get("result"));
    const auto give_up = Clock::now() + 20s;
    while (records_on_disk().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(records_on_disk().size(), 1u);
    kill(*desktop);

    const fs::path chosen = home / "Recovered.docx";
    std::ofstream(chosen) << "not to be replaced";
    Desktop* next = start({{"CALVERA_FILE_DIALOG_ANSWERS", "path:" + chosen.string()}});
    ASSERT_NE(next, nullptr);
    const json::Value status = offered(*next);
    ASSERT_TRUE(status.get("result")) << status.to_compact();
    const std::vector<std::string> ids = listed_ids(*status.get("result"));
    ASSERT_EQ(ids.size(), 1u) << status.to_compact();
    const std::string before = json_text(next->request("document.text").get("result")->get("text"));

    auto recovery = [&](json::Value params) {
        const json::Value reply = next->request("ui.recovery", std::move(params));
        EXPECT_TRUE(reply.get("result")) << reply.to_compact();
        return reply.get("result") ? *reply.get("result") : json::Value::object();
    };
    auto settle = [&](auto done) {
        json::Value now = recovery(json::Value::object());
        const auto give_up = Clock::now() + 20s;
        while (!done(now) && Clock::now() < give_up) {
            std::this_thread::sleep_for(50ms);
            now = recovery(json::Value::object());
        }
        return now;
    };
    EXPECT_EQ(*recovery(json::Value::object({{"action", "preview"}, {"id", ids[0]}})).get("loading"), json::Value(true));
    const json::Value previewed = settle([](const json::Value& s) { return !s.get("loading")->boolean(); });
    EXPECT_EQ(*previewed.get("preview"), json::Value(ids[0])) << previewed.to_compact();
    EXPECT_EQ(json_text(next->request("document.text").get("result")->get("text")), before)
        << "the open document stays as it was";

    recovery(json::Value::object({{"action", "save"}, {"id", ids[0]}}));
    const json::Value saved = settle([](const json::Value& s) {
        return !s.get("loading")->boolean() && !s.get("saving")->boolean() && !json_text(s.get("message")).empty();
    });
    EXPECT_EQ(json_text(saved.get("message")), "Saved recovery copy: Recovered-2.docx") << saved.to_compact();
    EXPECT_EQ(testing::read_whole(chosen.string()), "not to be replaced");
    ASSERT_TRUE(fs::exists(home / "Recovered-2.docx"));
    const json::Value opened =
        next->request("file.open", json::Value::object({{"path", (home / "Recovered-2.docx").string()}}));
    ASSERT_TRUE(opened.get("result")) << opened.to_compact();
    EXPECT_EQ(json_text(next->request("document.text").get("result")->get("text")), "previewed words");
}

// The "Discard recovery copy" prompt: Cancel keeps the copy, Discard removes it from the disk.
TEST_F(RecoveryDesktop, TheDiscardPromptRemovesACopyOnlyWhenConfirmed)
{
    Desktop* desktop = start();
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(ok(desktop->request("document.setText", json::Value::object({{"text", "to be thrown away"}}))));
    const auto give_up = Clock::now() + 20s;
    while (records_on_disk().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    const std::vector<std::string> ids = records_on_disk();
    ASSERT_EQ(ids.size(), 1u);
    kill(*desktop);

    Desktop* next = start();
    ASSERT_NE(next, nullptr);
    const json::Value cancelled =
        next->request("ui.recoveryDiscard", json::Value::object({{"answer", "cancel"}, {"id", ids[0]}}));
    EXPECT_EQ(cancelled.to_compact().find(R"("discarded":false)") != std::string::npos, true) << cancelled.to_compact();
    EXPECT_EQ(records_on_disk(), ids);
    const json::Value discarded =
        next->request("ui.recoveryDiscard", json::Value::object({{"answer", "discard"}, {"id", ids[0]}}));
    EXPECT_TRUE(ok(discarded)) << discarded.to_compact();
    EXPECT_TRUE(records_on_disk().empty());
    const json::Value again =
        next->request("ui.recoveryDiscard", json::Value::object({{"answer", "discard"}, {"id", ids[0]}}));
    EXPECT_NE(json_text(again.get("error")).find("no such recovery copy"), std::string::npos) << again.to_compact();
}

// A document that has a file is written to it once it rested for the AutoSave interval, and then
// keeps no recovery copy. Every save keeps a backup of what it overwrote and a saved revision of
// what it wrote.
TEST_F(RecoveryDesktop, AutoSaveWritesAChangedDocumentToItsFileOnceItRested)
{
    std::ofstream(home / "calvera" / "ui.json")
        << R"({"norvelSave": {"recoverySeconds": 1, "autoSaveSeconds": 1, "backupEnabled": true}})";
    Desktop* desktop = start();
    ASSERT_NE(desktop, nullptr);
    const std::string path = (home / "autosaved.docx").string();
    ASSERT_TRUE(ok(desktop->request("document.setText", json::Value::object({{"text", "saved once"}}))));
    ASSERT_TRUE(ok(desktop->request("file.save", json::Value::object({{"path", path}}))));
    const std::string first = testing::read_whole(path);
    ASSERT_TRUE(ok(desktop->request("document.setText",
                                    json::Value::object({{"text", "saved once, and then again by AutoSave"}}))));
    const auto give_up = Clock::now() + 20s;
    while (testing::read_whole(path) == first && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    const std::string second = testing::read_whole(path);
    EXPECT_NE(second, first);
    // Saved, the document keeps no recovery copy: one taken before the save goes.
    while (!records_on_disk().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    kill(*desktop);
    EXPECT_TRUE(records_on_disk().empty());

    EXPECT_EQ(testing::read_whole(path + ".bak"), first);
    auto lock = docstore::lock_revision_store((home / "calvera" / "revisions").string());
    ASSERT_TRUE(lock.has_value()) << lock.error().message();
    const std::string id = *docstore::revision_file_id(path);
    auto manifest = docstore::load_revision_manifest(*lock, id);
    ASSERT_TRUE(manifest.has_value()) << manifest.error().message();
    ASSERT_EQ(manifest->revisions.size(), 2u);
    auto newest = docstore::read_revision(*lock, id, manifest->revisions.back().sequence);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(std::string(newest->begin(), newest->end()), second);
}

// "Don't Save" means the document is not wanted: its recovery copy goes with it, so the next start
// does not offer it.
TEST_F(RecoveryDesktop, DontSaveTakesTheRecoveryCopyAlong)
{
    Desktop* desktop = start();
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(ok(desktop->request("document.setText", json::Value::object({{"text", "not wanted"}}))));
    const auto give_up = Clock::now() + 20s;
    while (records_on_disk().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(records_on_disk().size(), 1u);
    const json::Value closing = desktop->request("ui.documents.closeAll");
    ASSERT_TRUE(ok(closing)) << closing.to_compact();
    EXPECT_EQ(closing.get("result")->to_compact(), R"({"pending":"saveChanges"})");
    const json::Value answered = desktop->request("ui.saveChanges", json::Value::object({{"answer", "dontSave"}}));
    EXPECT_TRUE(ok(answered)) << answered.to_compact();
    while (!records_on_disk().empty() && Clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(records_on_disk().empty());
    kill(*desktop);
    EXPECT_TRUE(records_on_disk().empty());
}

}
}
