/*
 * Gives typed access to single settings in UiState::kept: switches, choices, texts, caption
 * labels, interface size and the recent count. Getters check the stored JSON on every call and
 * fall back when it is missing or unsuitable, so a hand-edited file cannot bring in a wrong type.
 * Setters normalize or refuse a value before storing it. Revision names are the exception in form:
 * they pass through the RevisionOptions record. The two scale functions at the end touch no state
 * and only do arithmetic.
 */
#include "ui/state/interface_settings.h"

#include "base/utf8.h"
#include "ui/state/interface_records.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

bool setting(const UiState& ui, const BoolSetting& s)
{
    const json::Value* value = ui.kept.get(s.key);
    // No conversion is tried: a stored 1 or "true" gives the fallback.
    return value && value->is_bool() ? value->boolean() : s.fallback;
}

void set_setting(UiState& ui, const BoolSetting& s, bool value)
{
    ui.kept.set(std::string(s.key), json::Value(value));
}

// The result is a view into s.names, never into the stored text, so it stays valid when the
// setting is later overwritten. The names must be lower case to match the folded text, and the
// list must not be empty because its first entry is the default.
std::string_view setting(const UiState& ui, const ChoiceSetting& s)
{
    const json::Value* value = ui.kept.get(s.key);
    if (value && value->is_string()) {
        const std::string folded = base::to_ascii_lower(base::trim_whitespace(value->str()));
        for (std::string_view name : s.names) {
            if (folded == name)
                return name;
        }
    }
    return s.names.front();
}

// Unlike the getter, this needs an exact match, with no trimming or folding. An unknown value
// returns false and leaves the stored one alone.
bool set_setting(UiState& ui, const ChoiceSetting& s, std::string_view value)
{
    const auto found = std::find(s.names.begin(), s.names.end(), value);
    if (found == s.names.end())
        return false;
    ui.kept.set(std::string(s.key), json::Value(std::string(*found)));
    return true;
}

RevisionNames revision_names(const UiState& ui)
{
    const RevisionOptions options = revision_options(ui);
    // The style is used as an index, so kRevisionPrefixes must keep the order of RevisionStyle.
    // The record may hold up to 255 digits, hence the clamp on reading.
    return RevisionNames{std::string(kRevisionPrefixes[static_cast<std::size_t>(options.style)]),
                         std::clamp<int>(options.minDigits, kRevisionDigitsLow, kRevisionDigitsHigh)};
}

void set_revision_names(UiState& ui, RevisionNames names)
{
    // Starts from the defaults, so a prefix not in the table is stored as Rev.
    RevisionOptions options;
    for (std::size_t i = 0; i < std::size(kRevisionPrefixes); ++i)
        if (names.prefix == kRevisionPrefixes[i])
            options.style = static_cast<RevisionStyle>(i);
    // Clamped while still an int; casting first would let 258 wrap to 2 and pass as valid.
    options.minDigits = static_cast<std::uint8_t>(std::clamp(names.digits, kRevisionDigitsLow, kRevisionDigitsHigh));
    set_revision_options(ui, options);
}

namespace {

constexpr std::string_view kBuiltInCaptionLabels[] = {"Figure", "Table", "Equation"};

// Compares exactly, so "figure" counts as a custom label while "Figure" does not.
bool is_built_in_caption_label(std::string_view label)
{
    return std::find(std::begin(kBuiltInCaptionLabels), std::end(kBuiltInCaptionLabels), label) !=
           std::end(kBuiltInCaptionLabels);
}

void store_caption_labels(UiState& ui, const std::vector<std::string>& labels)
{
    // An empty list removes the key, and caption_labels reads a missing key as no labels.
    if (labels.empty()) {
        ui.kept.erase(kCaptionLabelsKey);
        return;
    }
    json::Value list = json::Value::array();
    for (const std::string& label : labels)
        list.push(json::Value(label));
    ui.kept.set(std::string(kCaptionLabelsKey), std::move(list));
}

}

// Cleans the list while reading and keeps the order of first appearance. From [" Map ", "Table",
// 5, "Map"] only "Map" remains: the built-in label, the number and the repeat are dropped.
std::vector<std::string> caption_labels(const UiState& ui)
{
    std::vector<std::string> out;
    const json::Value* stored = ui.kept.get(kCaptionLabelsKey);
    if (!stored || !stored->is_array())
        return out;
    for (const json::Value& item : *stored->as_array()) {
        if (!item.is_string())
            continue;
        const std::string_view label = base::trim_whitespace(item.str());
        if (label.empty() || is_built_in_caption_label(label) ||
            std::find(out.begin(), out.end(), label) != out.end())
            continue;
        out.emplace_back(label);
    }
    return out;
}

// Checks against the cleaned list, so trimming must come first for repeats to be found. A rejected
// label writes nothing; an accepted one goes last, and the cleaned list replaces the stored one.
void add_caption_label(UiState& ui, std::string_view label)
{
    label = base::trim_whitespace(label);
    std::vector<std::string> labels = caption_labels(ui);
    if (label.empty() || is_built_in_caption_label(label) || std::find(labels.begin(), labels.end(), label) != labels.end())
        return;
    labels.emplace_back(label);
    store_caption_labels(ui, labels);
}

void remove_caption_label(UiState& ui, std::string_view label)
{
    std::vector<std::string> labels = caption_labels(ui);
    // The label is matched as given, without trimming. The list is written back even if nothing
    // matched.
    std::erase(labels, label);
    store_caption_labels(ui, labels);
}

std::string text_setting(const UiState& ui, std::string_view key)
{
    const json::Value* value = ui.kept.get(key);
    return value && value->is_string() ? std::string(value->str()) : std::string();
}

void set_text_setting(UiState& ui, std::string_view key, std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    // Blank text erases the key, which text_setting then reports as an empty string.
    if (trimmed.empty())
        ui.kept.erase(key);
    else
        ui.kept.set(std::string(key), json::Value(std::string(trimmed)));
}

std::optional<std::uint16_t> interface_size(const UiState& ui)
{
    const json::Value* value = ui.kept.get(kInterfaceSizeKey);
    if (!value)
        return std::nullopt;
    const auto n = value->as_u64();
    // An out-of-range size is treated as not chosen rather than pulled to the nearest bound.
    if (!n || *n < kInterfaceSizeLow || *n > kInterfaceSizeHigh)
        return std::nullopt;
    return static_cast<std::uint16_t>(*n);
}

bool set_interface_size(UiState& ui, std::optional<std::uint16_t> percent)
{
    if (!percent) {
        // Automatic sizing is stored as a word, which keeps it distinct from any percent.
        ui.kept.set(std::string(kInterfaceSizeKey), json::Value("auto"));
        return true;
    }
    if (*percent < kInterfaceSizeLow || *percent > kInterfaceSizeHigh)
        return false;
    ui.kept.set(std::string(kInterfaceSizeKey), json::Value(static_cast<std::uint64_t>(*percent)));
    return true;
}

std::uint16_t automatic_interface_percent(float pixels_per_point)
{
    if (!std::isfinite(pixels_per_point) || pixels_per_point <= 0)
        return 100;
    const double percent = std::round(static_cast<double>(pixels_per_point) * 100.0);
    // Clamping before the cast matters because converting a double outside the target range is
    // undefined. A scale of 1.25 gives 125, while 700 gives 70000 and is held at 65535.
    return static_cast<std::uint16_t>(std::clamp(percent, 0.0, 65535.0));
}

// A chosen percent within the bounds wins, so an accepted 125 gives 1.25. Otherwise the system
// scale is used, or 1.0 if that is not finite and positive.
float interface_pixels_per_point(std::optional<std::uint16_t> percent, float system_pixels_per_point)
{
    if (percent && *percent >= kInterfaceSizeLow && *percent <= kInterfaceSizeHigh)
        return static_cast<float>(*percent) / 100.0f;
    return std::isfinite(system_pixels_per_point) && system_pixels_per_point > 0 ? system_pixels_per_point : 1.0f;
}

std::uint32_t recent_count(const UiState& ui)
{
    const json::Value* value = ui.kept.get(kRecentCountKey);
    const auto n = value ? value->as_u64() : std::nullopt;
    if (!n)
        return kRecentCountDefault;
    // The minimum is taken in 64 bits before narrowing; 4294967296 would otherwise become 0. There
    // is no lower bound, so a stored 0 is kept.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kRecentCountHigh));
}

void set_recent_count(UiState& ui, std::uint32_t count)
{
    ui.kept.set(std::string(kRecentCountKey), json::Value(static_cast<std::uint64_t>(std::min(count, kRecentCountHigh))));
}

}
