#include "ui/control_dispatch.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/samples.h"
#include "proof/personal_dictionary.h"
#include "ui/desktop_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace calvera::ui {
namespace {

struct Dispatcher {
    AppState state{engine::session_new(doc::new_document())};

    json::Value call(std::string method, json::Value params = json::Value::object())
    {
        ControlRequest request{std::move(method), std::move(params), {}};
        ControlOutcome outcome = control_dispatch(state, request);
        auto* reply = std::get_if<json::Value>(&outcome.value);
        return reply ? *reply : json::Value("pending");
    }

    std::vector<InputEvent> take_queue() { return std::exchange(state.control_input_queue, {}); }
};

json::Value params(std::string_view text)
{
    return *json::parse(text);
}

std::size_t count_buttons(const std::vector<InputEvent>& events)
{
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const InputEvent& e) {
        return std::holds_alternative<PointerButtonEvent>(e);
    }));
}

TEST(ControlDispatch, PointerInputIsQueued)
{
    Dispatcher d;
    const json::Value queued = *json::parse(R"({"ok": true, "result": {"queued": true}})");
    const std::vector<std::pair<std::string, std::size_t>> clicks = {
        {R"({"x": 1, "y": 2})", 2}, {R"({"x": 1, "y": 2, "count": 0})", 2}, {R"({"x": 1, "y": 2, "count": 7})", 6},
        {R"({"x": 1, "y": 2, "count": -1})", 2}, {R"({"x": 1, "y": 2, "count": 2.5})", 2},
        {R"({"x": 1.5, "y": -2, "count": 2})", 4},
    };
    for (const auto& [p, buttons] : clicks) {
        EXPECT_EQ(d.call("ui.click", params(p)), queued) << p;
        const auto events = d.take_queue();
        EXPECT_TRUE(std::holds_alternative<PointerMoved>(events.front())) << p;
        EXPECT_EQ(count_buttons(events), buttons) << p;
    }

    EXPECT_EQ(d.call("ui.click", params(R"({"x": 3, "y": 4, "button": "right", "cmd": true})")), queued);
    const auto right = std::get<PointerButtonEvent>(d.take_queue()[1]);
    EXPECT_EQ(right.button, PointerButton::Secondary);
    EXPECT_TRUE(right.modifiers.ctrl && right.modifiers.command);

    const std::vector<std::pair<std::string, std::size_t>> drags = {
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20})", 8}, {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": 0})", 1},
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": 1000})", 100},
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": -5})", 8},
    };
    for (const auto& [p, moves] : drags) {
        EXPECT_EQ(d.call("ui.drag", params(p)), queued) << p;
        const auto events = d.take_queue();
        ASSERT_EQ(events.size(), moves + 3) << p;
        EXPECT_EQ(std::get<PointerMoved>(events[events.size() - 2]).pos, (Point2{10, 20})) << p;
        EXPECT_FALSE(std::get<PointerButtonEvent>(events.back()).pressed);
    }

    EXPECT_EQ(d.call("ui.wheel", params(R"({"x": 1, "y": 1, "unit": "linex", "phase": "End", "dy": 3})")), queued);
    const auto wheel = std::get<WheelEvent>(d.take_queue()[1]);
    EXPECT_EQ(wheel.unit, WheelUnit::Point);
    EXPECT_EQ(wheel.phase, WheelPhase::Move);
    EXPECT_EQ(wheel.delta, (Point2{0, 3}));
}

TEST(ControlDispatch, ParameterErrors)
{
    Dispatcher d;
    auto error = [](std::string_view text) { return json::Value::object({{"ok", false}, {"error", text}}); };
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"ui.move", R"({"x": 1})", "missing x/y"},
        {"ui.click", R"({"x": "1", "y": 2})", "missing x/y"},
        {"ui.press", R"([1, 2])", "missing x/y"},
        {"ui.wheel", R"(null)", "missing x/y"},
        {"ui.drag", R"({"x": 1, "y": 2, "toX": 3})", "missing x/y/toX/toY"},
        {"ui.resize", R"({"width": 100})", "missing width/height"},
        {"ui.text", R"({"text": 5})", "missing text"},
        {"ui.key", R"({"key": "nope"})", "unknown key"},
        {"ui.key", R"({})", "unknown key"},
        {"ui.clickText", R"({"x": 1, "y": 2})", "page not on screen"},
        {"ui.clickText", R"({"page": 0})", "missing x/y"},
        {"engine.execute", R"({"id": 5})", "missing `command`"},
        {"command", R"("text.insert")", "missing `command`"},
    };
    for (const auto& [method, p, text] : cases) {
        EXPECT_EQ(d.call(method, params(p)), error(text)) << method << " " << p;
        EXPECT_TRUE(d.state.control_input_queue.empty()) << method;
    }
}

TEST(ControlDispatch, KeyNamesAndAliases)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Enter", "Enter"}, {"enter", "Enter"}, {"RETURN", "Enter"}, {"altgr", "AltLeft"}, {"AltRight", "AltRight"},
        {"Esc", "Escape"}, {"KeyA", "KeyA"}, {"keya", std::nullopt}, {"F5", "F5"}, {"F0", std::nullopt},
        {"Digit1", "Digit1"}, {"up", "ArrowUp"}, {"", std::nullopt},
    };
    for (const auto& [name, key] : cases) {
        auto found = resolve_key_name(name);
        EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, key) << name;
    }
    Dispatcher d;
    (void)d.call("ui.key", params(R"({"key": "Tab", "shift": true})"));
    const auto events = d.take_queue();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::get<KeyEvent>(events[0]).pressed);
    EXPECT_TRUE(std::get<KeyEvent>(events[1]).modifiers.shift);
}

TEST(ControlDispatch, CommandsReachTheSession)
{
    Dispatcher d;
    EXPECT_EQ(d.call("ui.inspect", json::Value(3)).get("result")->get("dirty")->as_bool(), false);
    const json::Value inserted =
        d.call("engine.execute", params(R"({"command": "text.insert", "params": {"text": "مرحبا Hello"}})"));
    EXPECT_EQ(inserted.get("ok")->as_bool(), true) << inserted.to_compact();
    EXPECT_EQ(d.call("document.text").get("result")->get("text")->as_string(), "مرحبا Hello");
    const json::Value report = d.call("ui.inspect").get("result") ? *d.call("ui.inspect").get("result") : json::Value();
    EXPECT_EQ(report.get("dirty")->as_bool(), true);
    EXPECT_EQ(report.get("title")->as_string(), "Document1");
    EXPECT_TRUE(report.get("canvasRect")->is_null());
    EXPECT_EQ(report.get("window")->to_compact(), "[1440.0,920.0]");
    EXPECT_EQ(report.get("view")->get("mode")->as_string(), "print");

    // The unsaved-changes guard reads "force" from the params the command gets.
    const std::string guard =
        "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close";
    EXPECT_EQ(d.call("file.close").get("error")->as_string(), guard);
    EXPECT_EQ(d.call("file.close", params(R"({"force": "yes"})")).get("error")->as_string(), guard);
    EXPECT_EQ(d.call("command", params(R"({"command": "file.close", "force": true})")).get("error")->as_string(), guard);

    const json::Value listed = d.call("engine.commands", params(R"({"search": "TEXT.INS"})"));
    ASSERT_TRUE(listed.get("result")->as_array());
    EXPECT_FALSE(listed.get("result")->as_array()->empty());
    for (const json::Value& record : *listed.get("result")->as_array())
        EXPECT_TRUE(record.get("enabled")->is_bool());

    // Quitting with unsaved words asks about them before the window may close.
    EXPECT_EQ(d.call("app.quit", json::Value(1)).get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_FALSE(d.state.close.may_close_window);
    EXPECT_EQ(d.call("ui.saveChanges", params(R"({"answer": "dontSave"})")).get("result")->to_compact(),
              R"({"done":true})");
    EXPECT_TRUE(d.state.close.may_close_window);
}

// The state reply's view: every key of the record, nested ones included (objects keep their keys
// sorted, so the record's own order is not what is compared).
TEST(ControlDispatch, TheStateReplyWritesTheWholeView)
{
    Dispatcher d;
    auto view = [&] {
        const json::Value report = d.call("ui.inspect");
        const json::Value* written = report.get("result") ? report.get("result")->get("view") : nullptr;
        return written ? *written : json::Value();
    };
    std::vector<std::string_view> keys = {
        "zoom", "mode", "readMode", "focusMode", "marks", "ruler", "gridlines", "tableGridlines", "navPane",
        "stylesPane", "styleInspector", "commentsPane", "clipboardPane", "smartArtPane", "accessibilityPane",
        "altTextPane", "multiPage", "singleColumn", "fit", "webWidth", "darkMode", "showMarkup", "trackChangesPane",
        "proofing", "numeral", "hideInk", "draw", "fieldCodes", "hideWhiteSpace", "outline", "designMode",
        "fullScreen"};
    std::sort(keys.begin(), keys.end());
    const json::Value fresh = view();
    ASSERT_TRUE(fresh.as_object()) << fresh.to_compact();
    std::vector<std::string_view> written;
    for (const auto& [key, value] : *fresh.as_object())
        written.push_back(key);
    EXPECT_EQ(written, keys);

    struct Expect {
        std::string_view key;
        std::string_view compact;
    };
    const Expect fresh_values[] = {
        {"zoom", "1.0"},          {"mode", R"("print")"},    {"ruler", "true"},           {"tableGridlines", "true"},
        {"multiPage", "false"},   {"singleColumn", "false"}, {"fit", R"("")"},            {"webWidth", "800.0"},
        {"showMarkup", "true"},   {"proofing", "true"},      {"numeral", R"("arabic")"},  {"marks", "false"},
        {"outline", R"({"collapsed":[],"firstLineOnly":false,"hideFormatting":false,"showLevel":0})"},
    };
    for (const Expect& e : fresh_values)
        EXPECT_EQ(fresh.get(e.key)->to_compact(), e.compact) << e.key;
    const json::Value* draw = fresh.get("draw");
    ASSERT_TRUE(draw && draw->as_object());
    std::vector<std::string_view> draw_keys;
    for (const auto& [key, value] : *draw->as_object())
        draw_keys.push_back(key);
    EXPECT_EQ(draw_keys, (std::vector<std::string_view>{"highlighter", "inkToShape", "mode", "pen", "pencil", "pens"}));
    EXPECT_EQ(draw->get("mode")->to_compact(), R"("select")");

    // Fitting the page width shows one column; a plain percentage clears the fit again.
    ASSERT_EQ(d.call("engine.execute", params(R"({"command": "view.zoom", "params": {"value": "pageWidth"}})"))
                  .get("ok")->as_bool(),
              true);
    const json::Value fitted = view();
    EXPECT_EQ(fitted.get("fit")->to_compact(), R"("pageWidth")");
    EXPECT_EQ(fitted.get("singleColumn")->to_compact(), "true");
    EXPECT_EQ(fitted.get("multiPage")->to_compact(), "false");
    ASSERT_EQ(d.call("engine.execute", params(R"({"command": "view.zoom", "params": {"value": 150}})"))
                  .get("ok")->as_bool(),
              true);
    EXPECT_EQ(view().get("zoom")->to_compact(), "1.5");
    EXPECT_EQ(view().get("fit")->to_compact(), R"("")");
}

TEST(ControlDispatch, ScreenshotsAreAnsweredByTheirOwnCapture)
{
    AppState state{engine::session_new(doc::new_document())};
    auto channel = base::chan::unbounded<ControlRequest>();
    state.requests = std::move(channel.receiver);
    auto first = base::chan::unbounded<json::Value>();
    auto second = base::chan::unbounded<json::Value>();
    (void)channel.sender.send(ControlRequest{"ui.screenshot", json::Value::object(), first.sender});
    (void)channel.sender.send(ControlRequest{"ui.screenshot", json::Value::object(), second.sender});
    first.sender.reset();
    second.sender.reset();

    const double t0 = 1'000'000;
    handle_control_requests(state, t0);
    ASSERT_EQ(state.pending_screenshot_replies.size(), 2u);
    bool soon = false;
    EXPECT_TRUE(advance_screenshots(state, t0 + 200, {}, soon).empty());  // frame 1
    EXPECT_TRUE(advance_screenshots(state, t0 + 200, {}, soon).empty());  // frame 2
    EXPECT_EQ(advance_screenshots(state, t0 + 200, {}, soon), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(soon);

    CapturedFrame frame{2, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    (void)advance_screenshots(state, t0 + 220, {frame}, soon);
    auto answered = second.receiver.try_recv();
    ASSERT_EQ(answered.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(answered.value->get("result")->get("width")->as_u64(), 2u);
    EXPECT_TRUE(answered.value->get("result")->get("png")->is_string());
    EXPECT_EQ(first.receiver.try_recv().status, base::chan::RecvStatus::Empty);

    (void)advance_screenshots(state, t0 + 8000, {}, soon);
    auto expired = first.receiver.try_recv();
    ASSERT_EQ(expired.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(expired.value->get("error")->as_string(), "no frame was presented (window hidden?); use ui.render");
    EXPECT_FALSE(soon);

    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-folder-calvera" / "a.png").string();
    const json::Value failed = screenshot_reply(frame, missing);
    EXPECT_TRUE(failed.get("error")->as_string()->starts_with(missing + ": "));
}

TEST(DesktopApp, OpensTheCommandLineFilesAndReportsFailures)
{
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "missing.txt").string();
    const std::string notes = (dir / "notes.txt").string();
    const std::string raw = (dir / "caf\xE9.txt").string();
    {
        std::ofstream(notes) << "first note\n";
        std::ofstream(raw) << "raw name\n";
    }
    LaunchOptions options;
    options.files = {missing, notes};
    auto app = create_app(options, AppContext{std::nullopt, [] {}});
    ASSERT_EQ(app->state.notices.size(), 1u);
    EXPECT_TRUE(app->state.notices[0].starts_with(missing + ": ")) << app->state.notices[0];
    EXPECT_EQ(app->state.session.file_path, notes);
    EXPECT_EQ(control_state_snapshot(app->state).get("title")->as_string(), "notes.txt");

    LaunchOptions raw_options;
    raw_options.raw_files = {raw};
    auto raw_app = create_app(raw_options, AppContext{std::nullopt, [] {}});
    EXPECT_TRUE(raw_app->state.notices.empty()) << raw_app->state.notices[0];
    EXPECT_EQ(raw_app->state.session.file_path, raw);  // the exact bytes, not the lossy name
    std::filesystem::remove_all(dir);
}

// The first document is a blank page of the user's region's paper, written by the session's author,
// and a document opened over it keeps its own size.
TEST(DesktopApp, StartsOnABlankPageOfTheLocalesPaper)
{
    const char* saved = std::getenv("LC_ALL");
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* locale;
        float width;
        float height;
    };
    for (const Case c : {Case{"en_US.UTF-8", 612.0f, 792.0f}, Case{"ar_SA.UTF-8", 595.3f, 841.9f},
                         Case{"de_DE.UTF-8", 595.3f, 841.9f}, Case{"es_MX.UTF-8", 612.0f, 792.0f}}) {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        auto app = create_app(LaunchOptions{}, AppContext{std::nullopt, [] {}});
        const auto& page = app->state.session.document.lastSection;
        EXPECT_NEAR(page.pageW, c.width, 0.1);
        EXPECT_NEAR(page.pageH, c.height, 0.1);
        EXPECT_EQ(app->state.session.document.core->creator, app->state.session.author);
        EXPECT_FALSE(app->state.session.modified);
        EXPECT_FALSE(app->state.session.file_path.has_value());
    }
    if (restore)
        ::setenv("LC_ALL", restore->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

// The start-up folder worker creates "fonts" and "recovery" in the settings folder on its own
// thread; a test removes the folder only after it is done.
namespace {
void wait_for_start_up_folders(const DesktopApp& app)
{
    for (int i = 0; i < 500; ++i) {
        if (app.progress->snapshot().steps[static_cast<std::size_t>(StartupStepIndex::UserFolders)].done)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
}

// Start-up loads the settings folder's personal dictionary, and the session saves every change of
// it back to that file; without a settings folder there is no file to load or save.
TEST(DesktopApp, LoadsThePersonalDictionaryAndSavesItsChanges)
{
    proof::detail::clear_dictionary_sets();
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-dictionary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "custom-dictionary.txt").string();
    std::ofstream(path) << "Zeta\nalpha\n";

    {
        auto app = create_app(LaunchOptions{}, AppContext{dir.string(), [] {}});
        EXPECT_TRUE(proof::user_dictionary_contains("zeta"));
        const auto settings = engine::execute(
            app->state.session, "file.options",
            json::Value::object({{"addWords", json::Value::array({"Beta"})}, {"removeWords", json::Value::array({"alpha"})}}));
        ASSERT_TRUE(settings) << settings.error().message();
        EXPECT_EQ(settings->get("dictionaryPath")->as_string(), path);
        std::ifstream in(path);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(saved, "beta\nzeta\n");
        wait_for_start_up_folders(*app);
    }
    {
        auto app = create_app(LaunchOptions{}, AppContext{std::nullopt, [] {}});
        const auto settings = engine::execute(app->state.session, "file.options",
                                              json::Value::object({{"addWords", json::Value::array({"gamma"})}}));
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->get("dictionaryPath")->is_null());
        EXPECT_TRUE(proof::user_dictionary_contains("gamma"));
    }
    proof::detail::clear_dictionary_sets();
    std::filesystem::remove_all(dir);
}

// The user's own shortcuts come back from "ui.json" at start-up.
TEST(DesktopApp, TakesTheSavedKeyboardCustomisation)
{
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-keymap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ui.json") << R"({"keyboard":{"assigned":{"ctrl+j":"format.bold"},"removed":["Mod+B"]}})";
    auto app = create_app(LaunchOptions{}, AppContext{dir.string(), [] {}});
    EXPECT_EQ(app->state.keymap.assigned, (std::map<std::string, std::string>{{"Ctrl+J", "format.bold"}}));
    EXPECT_EQ(app->state.keymap.removed, std::set<std::string>{"Mod+B"});
    wait_for_start_up_folders(*app);
    std::filesystem::remove_all(dir);
}

// The sample is the handbook as built: not replaced by the locale's blank page, nor stamped with the
// session's author.
TEST(DesktopApp, StartsOnTheSampleHandbookWhenAsked)
{
    LaunchOptions options;
    options.sample = true;
    auto app = create_app(options, AppContext{std::nullopt, [] {}});
    const doc::Document& document = app->state.session.document;
    const doc::Document handbook = engine::sample_handbook_document();
    EXPECT_EQ(document.core->title, "The Open Studio Handbook");
    EXPECT_EQ(document.core->creator, handbook.core->creator);
    EXPECT_EQ(document.body.size(), handbook.body.size());
    EXPECT_EQ(*document.parts, *handbook.parts);
    EXPECT_EQ(document.lastSection, handbook.lastSection);
    EXPECT_FALSE(app->state.session.modified);
    EXPECT_FALSE(app->state.session.file_path.has_value());
}

TEST(ControlDispatch, InputBatchesKeepPressAndReleaseApart)
{
    std::vector<InputEvent> queue = {
        PointerMoved{{1, 1}},
        PointerButtonEvent{{1, 1}, PointerButton::Primary, true, {}},
        PointerButtonEvent{{1, 1}, PointerButton::Primary, false, {}},
        TextEvent{"a"},
        KeyEvent{Key{"Enter"}, true, false, {}},
        KeyEvent{Key{"Enter"}, false, false, {}},
        TextEvent{"b"},
    };
    std::vector<std::size_t> sizes;
    while (!queue.empty())
        sizes.push_back(take_input_batch(queue).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 2, 3, 1}));
}

}
}
