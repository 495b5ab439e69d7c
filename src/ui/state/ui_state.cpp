#include "ui/state/ui_state.h"

#include "base/files.h"
#include "base/log.h"
#include "base/try.h"
#include "json/writer.h"
#include "base/settings_paths.h"
#include "ui/state/interface_records.h"
#include "ui/theme/theme_palette.h"


#include <filesystem>
#include <string>
#include <vector>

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

// Settings with a typed reading beyond the window: a stored value of another shape is refused, so
// the setting keeps its default.
struct KnownSetting {
    std::string_view key;
    bool (*valid)(const json::Value&);
};

bool is_text(const json::Value& v) { return v.is_string(); }
bool is_color_theme(const json::Value& v) { return v.is_string() && color_theme_from_name(v.str()).has_value(); }
bool is_accent(const json::Value& v) { return v.is_string() && accent_from_name(v.str()).has_value(); }

constexpr KnownSetting kKnownSettings[] = {
    {"accent", is_accent},
    {"colorTheme", is_color_theme},
    {"language", is_text},
    {"theme", is_text},
};

const KnownSetting* known_setting(std::string_view key)
{
    for (const KnownSetting& k : kKnownSettings) {
        if (k.key == key)
            return &k;
    }
    return nullptr;
}

// Objects deeper than this below the root are taken or refused whole.
constexpr std::size_t kMergeDepth = 4;


}

namespace {

// Whether one root member reads as its part of the record.
bool member_reads(std::string_view key, const json::Value& value)
{
    if (key == "window")
        return read_window(value).has_value();
    if (!interface_record_reads(key, value))
        return false;
    const KnownSetting* known = known_setting(key);
    return !known || known->valid(value);
}

// The trial read of one stored setting. The record's members read independently of each other,
// so the whole record reads with the new value exactly when the root member holding it does; the
// others read before the change and are untouched by it.
bool record_reads_with(const json::Value& tree, std::string_view root_key)
{
    const json::Object* root = tree.as_object();
    if (!root)
        return false;
    const json::Value* member = root->get(root_key);
    return !member || member_reads(root_key, *member);
}

}

std::optional<UiState> read_ui_state_record(const json::Value& tree)
{
    const json::Object* root = tree.as_object();
    if (!root)
        return std::nullopt;
    UiState state;
    for (const json::Member& m : *root) {
        if (!member_reads(m.key, m.value))
            return std::nullopt;
        if (m.key == "window") {
            state.window = *read_window(m.value);
            continue;
        }
        state.kept.set(m.key, m.value);
    }
    return state;
}

void merge_stored_settings(json::Value& tree, std::vector<std::string>& path, const json::Object& stored,
                           std::size_t depth)
{
    // The object at `path`, found again from the root after every change.
    const auto at_path = [&]() -> json::Value* {
        json::Value* node = &tree;
        for (const std::string& key : path) {
            node = node->get(key);
            if (!node)
                return nullptr;
        }
        return node;
    };
    for (const json::Member& m : stored) {
        json::Value* here = at_path();
        if (!here || !here->is_object())
            return;
        if (depth < kMergeDepth && m.value.is_object()) {
            if (json::Value* existing = here->get(m.key); existing && existing->is_object()) {
                path.push_back(m.key);
                merge_stored_settings(tree, path, *m.value.as_object(), depth + 1);
                path.pop_back();
                continue;
            }
        }
        std::optional<json::Value> replaced;
        if (const json::Value* before = here->get(m.key))
            replaced = *before;
        here->as_object()->set(m.key, m.value);
        if (record_reads_with(tree, path.empty() ? std::string_view(m.key) : std::string_view(path.front())))
            continue;
        json::Value* undo = at_path();
        if (replaced)
            undo->as_object()->set(m.key, std::move(*replaced));
        else
            undo->as_object()->erase(m.key);
    }
}

UiState ui_state_from_json(const json::Value& stored)
{
    json::Value tree = ui_state_to_json(UiState{});
    // The records' defaults stand in the tree while the stored values merge into it, so that a
    // stored record is taken member by member; those the file did not hold leave again, and the
    // file keeps only what was stored.
    const json::Object* object = stored.as_object();
    const auto defaults = interface_record_defaults();
    for (const auto& [key, value] : defaults)
        tree.set(std::string(key), value);
    if (object) {
        std::vector<std::string> path;
        merge_stored_settings(tree, path, *object, 0);
    }
    for (const auto& [key, value] : defaults) {
        if (!object || !object->get(key))
            tree.as_object()->erase(key);
    }
    if (auto read = read_ui_state_record(tree))
        return std::move(*read);
    return UiState{};
}

std::optional<UiState> load_ui_state(std::string_view bytes)
{
    auto parsed = json::parse(bytes);
    if (!parsed)
        return std::nullopt;
    return ui_state_from_json(*parsed);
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
    // A crash in the middle of the save leaves the earlier file whole: the new text goes to a
    // temporary file that takes the old one's place in one step.
    auto written = base::atomic_write(target, text, base::kSettingsSave);
    if (!written) {
        base::log::warn(kLogTarget, "preferences: cannot save " + target + ": " + written.error().message());
        return false;
    }
    return true;
}

std::optional<UiState> read_ui_state_file(std::string_view settings_folder)
{
    auto bytes = base::read_file_limited(base::join_path(settings_folder, kFileName), 64 * 1024 * 1024, "settings file");
    if (!bytes)
        return std::nullopt;
    return load_ui_state(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}
