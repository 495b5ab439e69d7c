#pragma once

// The user's AutoSave, recovery, revision and backup settings: one record, kept in "ui.json" under
// "norvelSave". Reading takes whatever the file holds (unknown keys skipped, missing keys
// defaulted); the limits that keep the intervals and counts sane apply when the program takes the
// record over.

#include "engine/recovery/save_settings.h"
#include "json/error.h"
#include "json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kSaveSettingsKey = "norvelSave";

using engine::SaveSettings;

// An object key by key or an array of the thirteen values in key order.
[[nodiscard]] json::Result<SaveSettings> save_settings_from_json(const json::Value& value);
// Every key, "location" and "backupFolder" null when unset; "path contains invalid UTF-8
// characters" for a path that JSON cannot carry.
[[nodiscard]] tl::expected<json::Value, std::string> save_settings_to_json(const SaveSettings& settings);
// The record with each interval and count inside the range the program works with.
[[nodiscard]] SaveSettings clamp_save_settings(SaveSettings settings);
// The user's settings from the saved interface state's object: the defaults for a missing or
// unreadable record, clamped either way.
[[nodiscard]] SaveSettings effective_save_settings(const json::Object& kept);

}
