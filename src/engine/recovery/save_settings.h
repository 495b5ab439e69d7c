#pragma once

// The user's AutoSave, recovery, revision and backup settings as one record. The desktop program
// keeps it in its interface settings file and hands it to the saved-revision store of its sessions,
// which reads it around every save and adds the store folders it uses to `knownRoots`.

#include "base/opt_str.h"
#include "json/field_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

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

}

namespace calvera::json {

template <>
struct Record<engine::SaveSettings> {
    using R = engine::SaveSettings;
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
