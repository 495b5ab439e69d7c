/*
 * Points the variables that locate the feedback store into a temporary folder for each test, and
 * puts the earlier values back afterwards. Work handed to a new thread is finished before the call
 * returns, so a test can then read from disk what that thread stored. The environment belongs to
 * the whole process, so no thread may still be reading it when the variables change.
 */
#include "template_feedback_fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace calvera::ui::filetab {

void FeedbackCounts::SetUp()
{
    for (const char* name : kNames) {
        if (const char* v = std::getenv(name))
            saved.emplace_back(name, v);
        ::unsetenv(name);
    }
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
}

void FeedbackCounts::TearDown()
{
    // Clearing first leaves a variable that was unset before the test unset again.
    for (const char* name : kNames)
        ::unsetenv(name);
    for (const auto& [name, value] : saved)
        ::setenv(name.c_str(), value.c_str(), 1);
}

void FeedbackCounts::on_a_new_thread(const std::function<void()>& f)
{
    std::thread t(f);
    t.join();
}

std::string FeedbackCounts::store_file() const { return folder / "data/Norvel/NorvelCalvera/feedback.json"; }

void FeedbackCounts::write(const std::string& path, std::string_view text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string FeedbackCounts::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, Counts> FeedbackCounts::counters() const
{
    auto loaded = load_feedback_state(store_file());
    // A failed load also reads as no counters.
    return loaded ? loaded->counters : std::map<std::string, Counts>{};
}

}
