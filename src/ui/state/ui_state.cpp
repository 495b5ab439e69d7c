#include "ui/state/ui_state.h"

#include "base/files.h"
#include "base/log.h"
#include "base/try.h"
#include "json/writer.h"
#include "base/settings_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace calvera::ui {

namespace {

constexpr std::string_view kFileName = "ui.json";

// The window record's keys, in record order.
constexpr std::string_view kWindowKeys[] = {"position", "width", "height", "maximized", "monitor"};

std::optional<float> read_number(const json::Value& v)
{
    if (auto f = v.as_f64())
        return static_cast<float>(*f);
    return std::nullopt;
}

// An optional pair of numbers: null, or an array of exactly two numbers.
struct PairRead {
    bool ok = false;
    std::optional<Point2> value;
};

PairRead read_pair(const json::Value& v)
{
    if (v.is_null())
        return PairRead{true, std::nullopt};
    const json::Array* items = v.as_array();
    if (!items || items->size() != 2)
        return PairRead{};
    auto x = read_number((*items)[0]);
    auto y = read_number((*items)[1]);
    if (!x || !y)
        return PairRead{};
    return PairRead{true, Point2{*x, *y}};
}

bool read_window_member(std::string_view key, const json::Value& v, WindowGeometry& out)
{
    if (key == "position" || key == "monitor") {
        const PairRead pair = read_pair(v);
        if (!pair.ok)
            return false;
        (key == "position" ? out.position : out.monitor) = pair.value;
        return true;
    }
    if (key == "width" || key == "height") {
        auto f = read_number(v);
        if (!f)
            return false;
        (key == "width" ? out.width : out.height) = *f;
        return true;
    }
    if (key == "maximized") {
        auto b = v.as_bool();
        if (!b)
            return false;
        out.maximized = *b;
        return true;
    }
    return true;  // keys the record does not have are skipped
}

std::optional<std::optional<WindowGeometry>> read_window(const json::Value& v)
{
    if (v.is_null())
        return std::optional<WindowGeometry>();
    WindowGeometry out;
    if (const json::Object* object = v.as_object()) {
        for (const json::Member& m : *object) {
            if (!read_window_member(m.key, m.value, out))
                return std::nullopt;
        }
        return std::optional<WindowGeometry>(out);
    }
    if (const json::Array* items = v.as_array()) {
        if (items->size() > std::size(kWindowKeys))
            return std::nullopt;
        for (std::size_t i = 0; i < items->size(); ++i) {
            if (!read_window_member(kWindowKeys[i], (*items)[i], out))
                return std::nullopt;
        }
        return std::optional<WindowGeometry>(out);
    }
    return std::nullopt;
}

json::Value pair_value(const std::optional<Point2>& p)
{
    if (!p)
        return nullptr;
    return json::Value::array({json::Value(p->x), json::Value(p->y)});
}

json::Value window_value(const WindowGeometry& w)
{
    json::Value out = json::Value::object();
    out.set("position", pair_value(w.position));
    out.set("width", json::Value(w.width));
    out.set("height", json::Value(w.height));
    out.set("maximized", w.maximized);
    out.set("monitor", pair_value(w.monitor));
    return out;
}

[[nodiscard]] json::Result<void> write_pair(json::Writer& w, const std::optional<Point2>& p)
{
    if (!p)
        return w.null();
    TRY(w.begin_array());
    TRY(w.element());
    TRY(w.f32(p->x));
    TRY(w.element());
    TRY(w.f32(p->y));
    return w.end_array();
}

[[nodiscard]] json::Result<void> write_window(json::Writer& w, const std::optional<WindowGeometry>& window)
{
    if (!window)
        return w.null();
    TRY(w.begin_object());
    TRY(w.key("position"));
    TRY(write_pair(w, window->position));
    TRY(w.key("width"));
    TRY(w.f32(window->width));
    TRY(w.key("height"));
    TRY(w.f32(window->height));
    TRY(w.key("maximized"));
    TRY(w.boolean(window->maximized));
    TRY(w.key("monitor"));
    TRY(write_pair(w, window->monitor));
    return w.end_object();
}

// Root members in byte order, as the value tree holds them.
[[nodiscard]] json::Result<void> write_root(json::Writer& w, const UiState& state)
{
    TRY(w.begin_object());
    bool window_written = false;
    for (const json::Member& m : state.kept) {
        if (!window_written && m.key > "window") {
            TRY(w.key("window"));
            TRY(write_window(w, state.window));
            window_written = true;
        }
        TRY(w.key(m.key));
        TRY(w.value(m.value));
    }
    if (!window_written) {
        TRY(w.key("window"));
        TRY(write_window(w, state.window));
    }
    return w.end_object();
}

std::string errno_text(int error)
{
    return std::strerror(error);
}

}

std::optional<UiState> load_ui_state(std::string_view bytes)
{
    auto parsed = json::parse(bytes);
    if (!parsed)
        return std::nullopt;
    UiState state;
    const json::Object* root = parsed->as_object();
    if (!root)
        return state;
    for (const json::Member& m : *root) {
        if (m.key == "window") {
            if (auto window = read_window(m.value))
                state.window = *window;
            continue;
        }
        state.kept.set(m.key, m.value);
    }
    return state;
}

json::Value ui_state_to_json(const UiState& state)
{
    json::Value out(state.kept);
    out.set("window", state.window ? window_value(*state.window) : json::Value(nullptr));
    return out;
}

std::string ui_state_text(const UiState& state)
{
    json::PrettyWriter w;
    MUST(write_root(w, state));
    std::string text = w.take();
    text += '\n';
    return text;
}

bool save_ui_state(std::string_view settings_folder, const UiState& state)
{
    const std::string folder(settings_folder);
    const std::string target = base::join_path(folder, kFileName);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        base::log::warn(kLogTarget, "preferences: cannot create " + folder + ": " + ec.message());
        return false;
    }
    const std::string text = ui_state_text(state);
    const std::string temp = base::join_path(folder, "." + std::string(kFileName) + "." + std::to_string(::getpid()) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    bool ok = fd >= 0;
    int error = ok ? 0 : errno;
    if (ok) {
        ok = base::write_all(fd, text);
        if (!ok)
            error = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        (void)::unlink(temp.c_str());
        base::log::warn(kLogTarget, "preferences: cannot save " + target + ": " + errno_text(error));
    }
    return ok;
}

std::optional<UiState> read_ui_state_file(std::string_view settings_folder)
{
    auto bytes = base::read_file_limited(base::join_path(settings_folder, kFileName), 64 * 1024 * 1024, "settings file");
    if (!bytes)
        return std::nullopt;
    return load_ui_state(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}
