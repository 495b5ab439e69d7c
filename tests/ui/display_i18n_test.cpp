// The window in the Arabic interface, on a virtual display: what the control channel says the frame
// drew, where the frame puts its parts, and screenshots kept for a reader to look at.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"
#include "ui/shell/control_server.h"

#include "base/utf8.h"
#include "test_paths.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <set>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class ArabicWindow : public RibbonInProcess {
protected:
    json::Value request(std::string_view method, json::Value params)
    {
        const ControlOutcome outcome =
            control_dispatch(app->state, ControlRequest{std::string(method), std::move(params), {}});
        const auto* reply = std::get_if<json::Value>(&outcome.value);
        EXPECT_TRUE(reply);
        return reply ? *reply : json::Value::object();
    }

    json::Value inspect() { return request("ui.inspect", json::Value::object({{"texts", true}})); }

    // The texts the last frame drew, as the control channel lists them.
    std::vector<std::string> drawn_texts()
    {
        const json::Value report = inspect();
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        std::vector<std::string> out;
        if (texts && texts->is_array()) {
            for (const json::Value& t : *texts->as_array())
                out.emplace_back(t.str());
        }
        return out;
    }

    // The "language" setting as the settings file would be written now.
    std::string saved_language()
    {
        const json::Value report = inspect();
        const json::Value* ui = report.get("result") ? report.get("result")->get("ui") : nullptr;
        const json::Value* language = ui ? ui->get("language") : nullptr;
        return language && language->is_string() ? std::string(language->str()) : std::string("(none)");
    }

    // Kept beside the test binary's output, so that a reader can look at how the window came out.
    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/i18n-screenshots", name);
    }
};

bool has_arabic_letter(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        if (d.scalar >= 0x0600 && d.scalar <= 0x06FF && !(d.scalar >= 0x0660 && d.scalar <= 0x0669))
            return true;
        at += d.length;
    }
    return false;
}

bool has_latin_letter(std::string_view text)
{
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    }
    return false;
}

// What every language shows as it is: the program's name and the language switch, which names both
// languages in their own letters.
bool same_in_every_language(std::string_view text) { return text == "Norvel Calvera" || text == "EN \u21c4 \u0639"; }

// A translated text keeps its key chord in the keys' own letters ("... Ctrl+K").
bool latin_only_in_a_key_chord(std::string_view text)
{
    const std::size_t chord = text.find("Ctrl+");
    return chord != std::string_view::npos && has_arabic_letter(text.substr(0, chord)) &&
           !has_latin_letter(text.substr(0, chord));
}

TEST_F(ArabicWindow, EveryDrawnTextIsArabicButNamesAndNumbersAndTheFrameMirrors)
{
    control("file.new");
    const CapturedFrame english = settle();
    keep_screenshot(english, "window-en");
    // The classic layout's row starts with its File tab, Home after it.
    const std::optional<WidgetRecord> english_home = widget("tab:Home");
    ASSERT_TRUE(english_home);

    app->state.interface_language = "ar";
    (void)settle();
    const CapturedFrame arabic = settle();
    keep_screenshot(arabic, "window-ar");
    const json::Value report = inspect();
    ASSERT_TRUE(report.get("ok") && report.get("ok")->is_bool() && report.get("ok")->boolean()) << report.to_compact();

    // Names the user or the program gave are not translated: the document's own name.
    std::set<std::string> names;
    if (app->state.display_name)
        names.insert(*app->state.display_name);
    const json::Value* result = report.get("result");
    const json::Value* texts = result ? result->get("texts") : nullptr;
    ASSERT_TRUE(texts && texts->is_array());
    const json::Array& drawn = *texts->as_array();
    ASSERT_GT(drawn.size(), 10u) << "tabs and group captions at least";
    std::size_t arabic_texts = 0;
    for (const json::Value& text : drawn) {
        const std::string_view t = text.str();
        if (has_arabic_letter(t))
            ++arabic_texts;
        else if (!names.contains(std::string(t)) && !same_in_every_language(t)) {
            EXPECT_FALSE(has_latin_letter(t)) << "left in English: " << t;
        }
    }
    EXPECT_GT(arabic_texts, 10u);
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [](const json::Value& t) { return t.str() == "\xD9\x85\xD9\x84\xD9\x81"; }))
        << "the File tab reads in Arabic";

    // The frame mirrors: the tab row starts at the right edge, the File tab first, then Home and
    // Insert to its left; the Home tab's first group and the first document tab stand at the right too.
    const float width = static_cast<float>(arabic.width);
    const std::optional<WidgetRecord> file_tab = widget("tab:File");
    const std::optional<WidgetRecord> home = widget("tab:Home");
    const std::optional<WidgetRecord> insert = widget("tab:Insert");
    const std::optional<WidgetRecord> clipboard = widget("group:Clipboard");
    const std::optional<WidgetRecord> paragraph = widget("group:Paragraph");
    ASSERT_TRUE(file_tab && home && insert && clipboard && paragraph);
    EXPECT_LT(english_home->rect.min.x, width / 4);
    EXPECT_GT(file_tab->rect.max.x, width - 30);
    EXPECT_LT(home->rect.max.x, file_tab->rect.min.x);
    EXPECT_LT(insert->rect.max.x, home->rect.min.x);
    EXPECT_GT(clipboard->rect.min.x, paragraph->rect.max.x);
    EXPECT_GT(clipboard->rect.max.x, width * 3 / 4);
    std::size_t document_tabs = 0;
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id.starts_with("doc:") || w.id == "doc.chip") {
            EXPECT_GT(w.rect.min.x, width / 2) << w.id;
            ++document_tabs;
        }
    }
    EXPECT_GT(document_tabs, 0u);
}

// The language command changes the very next frame: every text and the frame's direction, there
// and back, without a restart; the choice is kept as the setting written at exit.
TEST_F(ArabicWindow, SwitchingTheLanguageRedrawsTheNextFrameThereAndBack)
{
    control("file.new");
    (void)settle();
    ASSERT_EQ(app->state.interface_language, "en");
    const float width = static_cast<float>(settle().width);
    const auto is_name = [&](std::string_view t) { return app->state.display_name && t == *app->state.display_name; };
    // The classic layout's row starts with its File tab.
    const auto first_tab = [&] {
        const std::optional<WidgetRecord> file = widget("tab:File");
        EXPECT_TRUE(file);
        return file ? file->rect : Rect{};
    };
    EXPECT_LT(first_tab().min.x, width / 4);

    control("ui.language", json::Value::object({{"value", "ar"}}));
    keep_screenshot(settle(), "switched-ar");
    EXPECT_EQ(saved_language(), "ar");
    const std::vector<std::string> arabic = drawn_texts();
    ASSERT_GT(arabic.size(), 10u);
    std::size_t arabic_texts = 0;
    for (const std::string& t : arabic) {
        arabic_texts += has_arabic_letter(t);
        if (!is_name(t) && !same_in_every_language(t) && !latin_only_in_a_key_chord(t)) {
            EXPECT_FALSE(has_latin_letter(t)) << "left in English: " << t;
        }
    }
    EXPECT_GT(arabic_texts, 10u);
    EXPECT_NE(std::ranges::find(arabic, "\xD9\x85\xD9\x84\xD9\x81"), arabic.end()) << "File";
    EXPECT_GT(first_tab().max.x, width - 30);
    const std::optional<WidgetRecord> clipboard = widget("group:Clipboard");
    ASSERT_TRUE(clipboard);
    EXPECT_GT(clipboard->rect.max.x, width * 3 / 4);

    // A code no row has is refused and changes nothing.
    const json::Value refused = request("ui.language", json::Value::object({{"value", "xx"}}));
    EXPECT_EQ(refused.get("ok") ? refused.get("ok")->to_compact() : "", "false");
    const json::Value* error = refused.get("error");
    ASSERT_TRUE(error && error->is_string()) << refused.to_compact();
    EXPECT_EQ(error->str(), "unknown language `xx`; use auto or one of en, zh-hans, zh-hant, ja, ko, uk, es, pt-br, "
                            "sr, sr-latn, pl, cs, et, de, ru, tr, it, hu, fr, bg, vi, sv, hr, ar");
    (void)settle();
    EXPECT_EQ(app->state.interface_language, "ar");
    EXPECT_EQ(saved_language(), "ar");

    control("ui.language", json::Value::object({{"value", "en"}}));
    keep_screenshot(settle(), "switched-back-en");
    EXPECT_EQ(saved_language(), "en");
    const std::vector<std::string> english = drawn_texts();
    ASSERT_GT(english.size(), 10u);
    for (const std::string& t : english) {
        if (!same_in_every_language(t)) {
            EXPECT_FALSE(has_arabic_letter(t)) << "left in Arabic: " << t;
        }
    }
    EXPECT_NE(std::ranges::find(english, "File"), english.end());
    EXPECT_NE(std::ranges::find(english, "Home"), english.end());
    EXPECT_LT(first_tab().min.x, width / 4);
}

// The other interface languages: the ribbon's tabs and groups and the status bar come out of each
// one's catalogue, left to right, and the frame draws them in that language's script.
TEST_F(ArabicWindow, TheOtherLanguagesDrawTheirRibbonAndStatusBar)
{
    control("file.new");
    (void)settle();
    const float width = static_cast<float>(settle().width);
    for (const char* code : {"ru", "ja", "zh-hans", "ko", "pl", "tr"}) {
        SCOPED_TRACE(code);
        const InterfaceLanguage* language = language_code_lookup(code);
        ASSERT_NE(language, nullptr);
        control("ui.language", json::Value::object({{"value", code}}));
        keep_screenshot(settle(), std::string("switched-") + code);
        const std::vector<std::string> drawn = drawn_texts();
        for (const char* english : {"File", "Home", "Insert", "Clipboard", "Paragraph"}) {
            const std::string_view translated = tr_in(*language, english);
            EXPECT_NE(translated, english) << english;
            EXPECT_NE(std::ranges::find(drawn, translated), drawn.end()) << english << " as " << translated;
        }
        EXPECT_EQ(std::ranges::find(drawn, "Clipboard"), drawn.end()) << "left in English";
        const std::optional<WidgetRecord> file = widget("tab:File");
        ASSERT_TRUE(file);
        EXPECT_LT(file->rect.min.x, width / 4) << "a left-to-right language keeps File at the left";
    }
    control("ui.language", json::Value::object({{"value", "en"}}));
    (void)settle();
}

// Every tab's body: its group captions are Arabic too.
TEST_F(ArabicWindow, EveryTabsGroupsReadInArabic)
{
    control("file.new");
    app->state.interface_language = "ar";
    (void)settle();
    for (const RibbonTabEntry& tab : default_ribbon_tabs()) {
        if (tab.name == "File")
            continue;
        SCOPED_TRACE(tab.name);
        control("ui.tab", json::Value::object({{"tab", tab.name}}));
        const CapturedFrame frame = settle();
        if (tab.name == "References")
            keep_screenshot(frame, "references-ar");
        const json::Value report = inspect();
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        ASSERT_TRUE(texts && texts->is_array());
        std::size_t captions = 0;
        for (const json::Value& text : *texts->as_array()) {
            const std::string_view t = text.str();
            if ((app->state.display_name && t == *app->state.display_name) || same_in_every_language(t))
                continue;
            EXPECT_FALSE(has_latin_letter(t) && !has_arabic_letter(t)) << "left in English: " << t;
            captions += has_arabic_letter(t);
        }
        EXPECT_GE(captions, tab_group_keys(tab.name).size() + 13) << "the tab row and the captions";
    }
}

// A ribbon button's tooltip and the Save Changes prompt, the texts that come and go.
// The mirrored frame puts the canvas's vertical scroll bar at the left of the pages, and the font
// and size boxes' arrows at their left ends; the English frame keeps both at the right.
TEST_F(ArabicWindow, TheScrollBarAndTheBoxArrowsStandAtTheLeftInArabic)
{
    control("file.new");
    // A page taller than the view, so that the bar shows.
    control("view.zoom", json::Value::object({{"value", 200}}));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        app->state.interface_language = arabic ? "ar" : "en";
        for (auto& [id, memory] : app->state.combos) {
            memory.field_area.reset();
            memory.arrow_area.reset();
        }
        (void)settle();
        const CapturedFrame frame = settle();
        keep_screenshot(frame, arabic ? "scroll-bar-and-boxes-ar" : "scroll-bar-and-boxes-en");

        const std::optional<WidgetRecord> bar = widget("scroll.vertical");
        const std::optional<Rect> view = app->state.canvas->view_rect;
        ASSERT_TRUE(bar && view && app->state.canvas_rect);
        if (arabic) {
            EXPECT_LE(bar->rect.max.x, view->min.x + 0.5f) << "the bar stands left of the pages";
            EXPECT_LE(bar->rect.min.x, app->state.canvas_rect->min.x + 0.5f);
        } else {
            EXPECT_GE(bar->rect.min.x, view->max.x - 0.5f);
            EXPECT_GE(bar->rect.max.x, app->state.canvas_rect->max.x - 0.5f);
        }
        for (const std::string_view box : {"font", "size"}) {
            SCOPED_TRACE(box);
            const auto found = app->state.combos.find(std::string(box));
            ASSERT_NE(found, app->state.combos.end());
            ASSERT_TRUE(found->second.field_area && found->second.arrow_area) << "drawn in this frame";
            const Rect field = *found->second.field_area, arrow = *found->second.arrow_area;
            if (arabic)
                EXPECT_LE(arrow.max.x, field.min.x + 0.5f);
            else
                EXPECT_GE(arrow.min.x, field.max.x - 0.5f);
        }
    }
}

TEST_F(ArabicWindow, TooltipsAndThePromptSpeakArabic)
{
    control("file.new");
    app->state.interface_language = "ar";
    (void)settle();
    const std::optional<WidgetRecord> bold = widget("format.bold");
    ASSERT_TRUE(bold);
    control("ui.move", json::Value::object({{"x", (bold->rect.min.x + bold->rect.max.x) / 2},
                                            {"y", (bold->rect.min.y + bold->rect.max.y) / 2}}));
    (void)settle();
    keep_screenshot(settle(), "tooltip-ar");
    const auto drew = [&](std::string_view wanted) {
        const json::Value report = inspect();
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        if (!texts || !texts->is_array())
            return false;
        const json::Array& all = *texts->as_array();
        return std::any_of(all.begin(), all.end(), [&](const json::Value& t) { return t.str() == wanted; });
    };
    EXPECT_TRUE(drew("\xD8\xBA\xD8\xA7\xD9\x85\xD9\x82")) << "Bold";

    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "abc"}}));
    (void)settle();
    control("ui.documents.closeAll");
    (void)settle();
    keep_screenshot(settle(), "save-changes-ar");
    EXPECT_TRUE(drew("\xD8\xAD\xD9\x81\xD8\xB8")) << "Save";
    EXPECT_TRUE(drew("\xD8\xB9\xD8\xAF\xD9\x85 \xD8\xA7\xD9\x84\xD8\xAD\xD9\x81\xD8\xB8")) << "Don't Save";
    // The answers run from the right: Save first, Cancel last.
    const std::optional<WidgetRecord> save = widget("prompt.save");
    const std::optional<WidgetRecord> cancel = widget("prompt.cancel");
    ASSERT_TRUE(save && cancel);
    EXPECT_GT(save->rect.min.x, cancel->rect.max.x);
}

}
}
