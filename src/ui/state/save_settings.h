#pragma once

// The user's AutoSave, recovery, revision and backup settings: one record, kept in "ui.json" under
// "norvelSave". Reading takes whatever the file holds (unknown keys skipped, missing keys
// defaulted); the limits that keep the intervals and counts sane apply when the program takes the
// record over.

#include "base/opt_str.h"
#include "json/error.h"
#include "json/field_table.h"
#include "json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kSaveSettingsKey = "norvelSave";

struct SaveSettings {
    bool autoSaveEnabled = true;
    std::uint64_t autoSaveSeconds = 3;
    std::uint64_t recoverySeconds = 10;
    bool revisionsEnabled = true;
    base::OptStr location;  // folder of the revision stores; unset: "revisions" in the per-user folder
    bool besideFile = false;
    std::uint64_t retainCount = 50;
    std::uint64_t retainDays = 30;
    std::uint64_t quotaMb = 2048;
    bool backupEnabled = false;
    std::string backupSuffix = ".bak";
    base::OptStr backupFolder;  // unset: beside the file
    std::vector<std::string> knownRoots;

    friend bool operator==(const SaveSettings&, const SaveSettings&) = default;
};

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

namespace calvera::json {

template <>
struct Record<ui::SaveSettings> {
    using R = ui::SaveSettings;
    static constexpr std::string_view name = "Settings";
    static constexpr auto fields = json::make_fields(
        field("autoSaveEnabled", &R::autoSaveEnabled, Presence::Defaulted, Omit::Never),
        field("autoSaveSeconds", &R::autoSaveSeconds, Presence::Defaulted, Omit::Never),
        field("recoverySeconds", &R::recoverySeconds, Presence::Defaulted, Omit::Never),
        field("revisionsEnabled", &R::revisionsEnabled, Presence::Defaulted, Omit::Never),
        field("location", &R::location, Presence::Optional, Omit::NullWhenUnset),
        field("besideFile", &R::besideFile, Presence::Defaulted, Omit::Never),
        field("retainCount", &R::retainCount, Presence::Defaulted, Omit::Never),
        field("retainDays", &R::retainDays, Presence::Defaulted, Omit::Never),
        field("quotaMb", &R::quotaMb, Presence::Defaulted, Omit::Never),
        field("backupEnabled", &R::backupEnabled, Presence::Defaulted, Omit::Never),
        field("backupSuffix", &R::backupSuffix, Presence::Defaulted, Omit::Never),
        field("backupFolder", &R::backupFolder, Presence::Optional, Omit::NullWhenUnset),
        field("knownRoots", &R::knownRoots, Presence::Defaulted, Omit::Never));
};

}
