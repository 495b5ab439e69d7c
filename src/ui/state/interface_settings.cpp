#include "ui/state/interface_settings.h"

#include "base/utf8.h"

#include <algorithm>

namespace calvera::ui {

bool setting(const UiState& ui, const BoolSetting& s)
{
    const json::Value* value = ui.kept.get(s.key);
    return value && value->is_bool() ? value->boolean() : s.fallback;
}

void set_setting(UiState& ui, const BoolSetting& s, bool value)
{
    ui.kept.set(std::string(s.key), json::Value(value));
}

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
    RevisionNames out;
    const json::Value* stored = ui.kept.get(kRevisionKey);
    if (!stored || !stored->is_object())
        return out;
    if (const json::Value* prefix = stored->get("prefix"); prefix && prefix->is_string()) {
        for (std::string_view name : kRevisionPrefixes) {
            if (prefix->str() == name)
                out.prefix = std::string(name);
        }
    }
    if (const json::Value* digits = stored->get("digits")) {
        if (const auto n = digits->as_u64())
            out.digits = static_cast<int>(std::clamp<std::uint64_t>(*n, kRevisionDigitsLow, kRevisionDigitsHigh));
    }
    return out;
}

void set_revision_names(UiState& ui, RevisionNames names)
{
    if (std::find(std::begin(kRevisionPrefixes), std::end(kRevisionPrefixes), names.prefix) == std::end(kRevisionPrefixes))
        names.prefix = std::string(kRevisionPrefixes[0]);
    names.digits = std::clamp(names.digits, kRevisionDigitsLow, kRevisionDigitsHigh);
    ui.kept.set(std::string(kRevisionKey),
                json::Value::object({{"prefix", names.prefix}, {"digits", static_cast<std::uint64_t>(names.digits)}}));
}

namespace {

constexpr std::string_view kBuiltInCaptionLabels[] = {"Figure", "Table", "Equation"};

bool is_built_in_caption_label(std::string_view label)
{
    return std::find(std::begin(kBuiltInCaptionLabels), std::end(kBuiltInCaptionLabels), label) !=
           std::end(kBuiltInCaptionLabels);
}

void store_caption_labels(UiState& ui, const std::vector<std::string>& labels)
{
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
    if (trimmed.empty())
        ui.kept.erase(key);
    else
        ui.kept.set(std::string(key), json::Value(std::string(trimmed)));
}

}
