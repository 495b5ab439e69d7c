// Checking spelling as you type in the window: the marks of misspelt words come once the spelling
// engine has answered, with no input to wake the window, and go when the switch is turned off.

#include "display_driven_fixtures.h"

#include "formats/flow/pictures.h"
#include "json/value.h"
#include "proof/hunspell/hunspell_process.h"
#include "render/picture.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;

fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
    fs::create_directories(folder);
    return folder;
}

float number(const json::Value* value)
{
    return value && value->as_f64() ? static_cast<float>(*value->as_f64()) : std::nanf("");
}

// The screen rows from the word's middle to a little under its line, left of the caret that ends it.
struct Band {
    int x0, y0, x1, y1;
};

// Pixels of the window's picture inside the band that pass the test.
template <typename Test>
std::optional<std::size_t> pixels_where(const json::Value& shot, const Band& band, Test test)
{
    const json::Value* result = shot.get("result");
    if (!result || !result->get("png"))
        return std::nullopt;
    const auto png = formats::flow::base64_decode_lenient(*result->get("png")->as_string());
    const auto screen = png ? render::decode_pixmap(*png) : std::nullopt;
    if (!screen)
        return std::nullopt;
    std::size_t count = 0;
    for (int y = std::max(band.y0, 0); y < std::min(band.y1, static_cast<int>(screen->height)); ++y) {
        for (int x = std::max(band.x0, 0); x < std::min(band.x1, static_cast<int>(screen->width)); ++x)
            count += test(&screen->data[(static_cast<std::size_t>(y) * screen->width + x) * 4]);
    }
    return count;
}

// Red pixels inside the band: the text is black and the page white, so any red there is a
// spelling mark.
std::optional<std::size_t> red_pixels(const json::Value& shot, const Band& band)
{
    return pixels_where(shot, band, [](const std::uint8_t* p) { return p[0] > 150 && p[1] < 110 && p[2] < 110; });
}

// Pixels of a red tint inside the band, however faint: a vowel mark at this size is a few pixels
// blended with the page, and grey text has none.
std::optional<std::size_t> tinted_pixels(const json::Value& shot, const Band& band)
{
    return pixels_where(shot, band, [](const std::uint8_t* p) { return p[0] > std::max(p[1], p[2]) + 40; });
}

TEST_F(DrivenDesktop, MisspeltWordsGetRedWavyLinesUntilSpellingIsNoLongerChecked)
{
    if (!proof::hunspell::locate_hunspell_executable(std::nullopt))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    EXPECT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    request("ui.text", json::Value::object({{"text", "I recieve"}}));
    const json::Value text = poll_until([&] { return request("document.text"); }, [](const json::Value& r) {
        return r.get("result") && *r.get("result")->get("text") == json::Value("I recieve");
    });
    ASSERT_EQ(*text.get("result")->get("text"), json::Value("I recieve")) << text.to_compact();

    const json::Value inspected = poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        return r.get("result") && r.get("result")->get("caret") && r.get("result")->get("caret")->is_object();
    });
    const json::Value* caret = inspected.get("result") ? inspected.get("result")->get("caret") : nullptr;
    ASSERT_TRUE(caret && caret->is_object()) << inspected.to_compact().substr(0, 400);
    const float x = number(caret->get("x")), y = number(caret->get("y")), h = number(caret->get("h"));
    ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && h > 4) << caret->to_compact();
    // The caret stands right after "recieve"; its own column is left out.
    const Band band{static_cast<int>(x - 6 * h), static_cast<int>(y + h / 2), static_cast<int>(x - 3),
                    static_cast<int>(y + h + h / 3)};

    // No key is pressed from here on: the answer of the spelling engine alone must bring the marks.
    const json::Value marked = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return red_pixels(shot, band).value_or(0) >= 10;
    });
    const auto marked_red = red_pixels(marked, band);
    ASSERT_TRUE(marked_red) << marked.to_compact().substr(0, 300);
    EXPECT_GE(*marked_red, 10u) << "no red line under the misspelt word";
    const std::string on_path = (shots_folder() / "spelling-marks-on.png").string();
    EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", on_path}})).get("result"));

    const json::Value off = request(
        "engine.execute", json::Value::object({{"command", "review.proofing"}, {"params", json::Value::object()}}));
    ASSERT_TRUE(off.get("result")) << off.to_compact();
    EXPECT_EQ(off.get("result")->to_compact(), R"({"value":false})");
    const json::Value cleared = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return red_pixels(shot, band) == std::optional<std::size_t>(0);
    });
    EXPECT_EQ(red_pixels(cleared, band), std::optional<std::size_t>(0)) << "the marks stayed with checking off";
    const std::string off_path = (shots_folder() / "spelling-marks-off.png").string();
    EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", off_path}})).get("result"));
}

// The desktop program opens the Arabic readings dictionary the build placed beside it, so its Arabic
// words are decided by the readings worker. Only the worker also asks about a word's bare form: a
// stray tanwin inside مدرسة is accepted through it, where Hunspell alone would flag the word.
TEST_F(DrivenDesktop, ArabicWordsAreDecidedByTheReadingsWorkerBesideTheProgram)
{
    if (!proof::hunspell::locate_hunspell_executable(std::nullopt))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    const std::string marked = "مدًرسة";
    const std::string misspelt = "مدرصة";
    const std::string correct = "كتاب";
    const std::string typed = correct + " " + marked + " " + misspelt;
    EXPECT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    request("ui.text", json::Value::object({{"text", typed}}));
    const json::Value text = poll_until([&] { return request("document.text"); }, [&](const json::Value& r) {
        return r.get("result") && *r.get("result")->get("text") == json::Value(typed);
    });
    ASSERT_EQ(*text.get("result")->get("text"), json::Value(typed)) << text.to_compact();

    const auto flagged = [](const json::Value& answer) {
        std::vector<std::string> words;
        const json::Value* result = answer.get("result");
        if (result && result->as_array())
            for (const json::Value& issue : *result->as_array())
                if (issue.get("text") && issue.get("text")->is_string())
                    words.emplace_back(*issue.get("text")->as_string());
        return words;
    };
    // The worker's verdicts come after it has opened the dictionary: until then no Arabic word is marked.
    const json::Value issues = poll_until(
        [&] { return request("engine.execute", json::Value::object({{"command", "review.issues"}, {"params", json::Value::object()}})); },
        [&](const json::Value& r) { return !flagged(r).empty(); });
    EXPECT_EQ(flagged(issues), std::vector<std::string>{misspelt}) << issues.to_compact().substr(0, 600);

    // The line is right to left: the caret after the last word stands at its left end. The band is
    // below the letters, where the red vowel marks do not reach. An Arabic word's spelling mark is a
    // muted dotted line, a faint tint at this size.
    const json::Value inspected = poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        return r.get("result") && r.get("result")->get("caret") && r.get("result")->get("caret")->is_object();
    });
    const json::Value* caret = inspected.get("result") ? inspected.get("result")->get("caret") : nullptr;
    ASSERT_TRUE(caret && caret->is_object()) << inspected.to_compact().substr(0, 400);
    const float x = number(caret->get("x")), y = number(caret->get("y")), h = number(caret->get("h"));
    ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && h > 4) << caret->to_compact();
    const Band band{static_cast<int>(x + 3), static_cast<int>(y + 3 * h / 4), static_cast<int>(x + 3 * h),
                    static_cast<int>(y + h + h / 3)};
    const auto dotted = [&](const json::Value& shot) {
        return pixels_where(shot, band, [](const std::uint8_t* p) { return p[0] > std::max(p[1], p[2]) + 12; }).value_or(0);
    };
    const json::Value marked_shot = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return dotted(shot) >= 10;
    });
    EXPECT_GE(dotted(marked_shot), 10u) << "no mark under the misspelt word; caret " << caret->to_compact();
    const std::string path = (shots_folder() / "arabic-readings-marks.png").string();
    EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result"));
}

// Reading colours are the document's own choice: by default the short vowels of dark text are drawn
// red, "Off" draws them as their text, and a preset colours them again.
TEST_F(DrivenDesktop, ReadingColoursDrawTheShortVowelsOfArabicTextInTheirOwnColour)
{
    EXPECT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    auto run = [&](std::string_view command, json::Value params) {
        const json::Value answer =
            request("engine.execute", json::Value::object({{"command", command}, {"params", std::move(params)}}));
        EXPECT_TRUE(answer.get("result")) << command << ": " << answer.to_compact();
        return answer;
    };
    // Spelling marks are red too: they must not be taken for coloured vowels.
    run("review.proofing", json::Value::object({{"value", false}}));
    const std::string word = "\xd9\x83\xd9\x8e\xd8\xaa\xd9\x8e\xd8\xa8\xd9\x8e";  // كَتَبَ
    request("ui.text", json::Value::object({{"text", word}}));
    const json::Value typed = poll_until([&] { return request("document.text"); }, [&](const json::Value& r) {
        return r.get("result") && *r.get("result")->get("text") == json::Value(word);
    });
    ASSERT_EQ(*typed.get("result")->get("text"), json::Value(word)) << typed.to_compact();
    const json::Value inspected = poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        return r.get("result") && r.get("result")->get("caret") && r.get("result")->get("caret")->is_object();
    });
    const json::Value* caret = inspected.get("result") ? inspected.get("result")->get("caret") : nullptr;
    ASSERT_TRUE(caret && caret->is_object()) << inspected.to_compact().substr(0, 400);
    const float x = number(caret->get("x")), y = number(caret->get("y")), h = number(caret->get("h"));
    ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && h > 4) << caret->to_compact();
    // The word lies on one side of the caret or the other, whatever the paragraph's direction.
    const Band band{static_cast<int>(x - 6 * h), static_cast<int>(y - h / 2), static_cast<int>(x + 6 * h),
                    static_cast<int>(y + h)};

    const json::Value automatic = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return tinted_pixels(shot, band).value_or(0) >= 4;
    });
    EXPECT_GE(tinted_pixels(automatic, band).value_or(0), 4u) << "the vowels are not drawn in colour by default";
    EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", (shots_folder() / "reading-colours-auto.png").string()}}))
                    .get("result"));

    run("view.readingSet", json::Value::object({{"mode", "off"}}));
    const json::Value off = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return tinted_pixels(shot, band) == std::optional<std::size_t>(0);
    });
    EXPECT_EQ(tinted_pixels(off, band), std::optional<std::size_t>(0)) << "the vowels kept their colour when off";

    run("view.readingSet", json::Value::object({{"preset", "high-contrast"}}));
    const json::Value preset = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return tinted_pixels(shot, band).value_or(0) >= 4;
    });
    EXPECT_GE(tinted_pixels(preset, band).value_or(0), 4u) << "the preset did not colour the vowels";

    // Undo takes the choice back with the document.
    run("edit.undo", json::Value::object());
    const json::Value undone = poll_until([&] { return request("ui.screenshot"); }, [&](const json::Value& shot) {
        return tinted_pixels(shot, band) == std::optional<std::size_t>(0);
    });
    EXPECT_EQ(tinted_pixels(undone, band), std::optional<std::size_t>(0));
}

}
}
