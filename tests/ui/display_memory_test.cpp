// The whole program's memory on a virtual display, driven through its control channel: what a run
// of typing leaves resident, and the address space the program needs to start.

#include "display_driven_fixtures.h"

#include "json/value.h"
#include "test_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr std::size_t kParagraphLength = 20000;
constexpr int kWarmUpKeys = 20;
constexpr int kTypedKeys = 400;
// Each keystroke used to leave the paragraph's old layout behind, about a megabyte at this length,
// and after a heading a look-ahead layout as large, so these keystrokes grew the program by 400 MB
// and more; what stays now is two bounded caches of old layouts (32 MB each) and the allocator's
// slack.
constexpr std::int64_t kGrowthBudgetKib = 160 * 1024;
// Idle, the program takes about 650 MB of address space.
constexpr std::uint64_t kAddressLimit = std::uint64_t{1} << 30;

// A /proc status field in kB; none when the process is gone.
std::optional<std::int64_t> status_kib(pid_t pid, std::string_view field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::strtoll(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return std::nullopt;
}

class TypingDesktop : public DrivenDesktop {
protected:
    std::vector<std::pair<std::string, std::string>> more_env() override
    {
        // The sanitizer holds freed blocks back in a quarantine of 256 MB, which a run of layouts
        // fills whatever the program keeps; a small one leaves the growth to what is kept.
        return {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:quarantine_size_mb=16"}};
    }

    void type_letter()
    {
        request("ui.text", json::Value::object({{"text", "x"}}));
        // Answered in the frame after the one that took the letter.
        request("ui.inspect");
    }
};

// The paragraph follows a heading kept with its next, as under most headings: each keystroke then
// leaves both the paragraph's old layout and a look-ahead layout of it behind.
TEST_F(TypingDesktop, TypingInALongParagraphKeepsTheResidentSizeBounded)
{
    std::string text;
    while (text.size() < kParagraphLength)
        text += "lorem ipsum dolor sit amet ";
    text.resize(kParagraphLength);
    auto execute = [&](std::string_view command, json::Value params) {
        const json::Value reply =
            request("engine.execute", json::Value::object({{"command", command}, {"params", std::move(params)}}));
        EXPECT_EQ(*reply.get("ok"), json::Value(true)) << command << ": " << reply.to_compact();
    };
    execute("text.insert", json::Value::object({{"text", "Heading"}}));
    execute("para.keepNext", json::Value::object({{"value", true}}));
    execute("text.newParagraph", json::Value::object());
    execute("para.keepNext", json::Value::object({{"value", false}}));
    execute("text.insert", json::Value::object({{"text", text}}));
    ASSERT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    for (int i = 0; i < kWarmUpKeys; ++i)
        type_letter();
    const std::optional<std::int64_t> before = status_kib(child->pid(), "VmRSS");
    ASSERT_TRUE(before);
    for (int i = 0; i < kTypedKeys; ++i)
        type_letter();

    // Every letter reached the paragraph, so the growth is that of the whole run.
    const std::size_t want = std::string_view("Heading\n").size() + kParagraphLength + kWarmUpKeys + kTypedKeys;
    auto length_of = [](const json::Value& reply) -> std::size_t {
        const json::Value* result = reply.get("result");
        const json::Value* got = result ? result->get("text") : nullptr;
        return got && got->is_string() ? got->str().size() : 0;
    };
    const json::Value typed = poll_until([&] { return request("document.text"); },
                                         [&](const json::Value& r) { return length_of(r) == want; });
    EXPECT_EQ(length_of(typed), want);
    const std::optional<std::int64_t> after = status_kib(child->pid(), "VmRSS");
    ASSERT_TRUE(after);
    EXPECT_LT(*after - *before, kGrowthBudgetKib)
        << "resident " << *before / 1024 << " MB before, " << *after / 1024 << " MB after " << kTypedKeys
        << " keystrokes";
}

// Started through prlimit, so the limit holds from the first instruction.
class LimitedDesktop : public DrivenDesktop {
protected:
    void SetUp() override
    {
        if (kAddressSanitizer)
            GTEST_SKIP() << "the address sanitizer reserves terabytes of shadow memory, so no address-space "
                            "limit can hold it; a release build shows the limit (bench/ui/memory_process.py "
                            "--address-limit)";
        if (!testing::find_program("prlimit"))
            GTEST_SKIP() << "prlimit is not installed";
        DrivenDesktop::SetUp();
    }

    std::vector<std::string> launcher() override
    {
        return {*testing::find_program("prlimit"), "--as=" + std::to_string(kAddressLimit), "--"};
    }
};

TEST_F(LimitedDesktop, StartsAndAnswersWithinAGigabyteOfAddressSpace)
{
    const json::Value report = request("ui.inspect");
    ASSERT_TRUE(report.get("result")) << report.to_compact();
    EXPECT_EQ(report.get("result")->get("title")->as_string(), "Document1");
    const json::Value shot = request("ui.screenshot");
    EXPECT_TRUE(shot.get("result")) << shot.to_compact().substr(0, 200);
    const std::optional<std::int64_t> size = status_kib(child->pid(), "VmSize");
    ASSERT_TRUE(size);
    EXPECT_LT(static_cast<std::uint64_t>(*size) * 1024, kAddressLimit);
}

}
}
