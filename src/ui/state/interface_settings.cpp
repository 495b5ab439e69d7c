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
