/*
 * Converts the save settings to and from JSON and brings their numbers into range. Reading and
 * clamping are separate steps: save_settings_from_json returns the numbers as stored, and
 * effective_save_settings joins both steps for callers that need a usable record whatever the file
 * holds.
 */
#include "ui/state/save_settings.h"

#include "base/utf8.h"
#include "json/record_io.h"

#include <algorithm>

namespace calvera::ui {

namespace {

constexpr std::uint64_t kLongestInterval = 86'400;  // seconds: a day
constexpr std::uint64_t kMostRevisions = 1'000;
constexpr std::uint64_t kLongestRetention = 36'500;  // days: a century
constexpr std::uint64_t kLargestQuota = 1'048'576;   // MB: a terabyte

// The lower bound is 1, so a stored 0 becomes 1 and does not mean "off"; with a day as the
// largest, 100000 seconds become 86400 and 300 stay 300.
std::uint64_t within(std::uint64_t value, std::uint64_t largest) { return std::clamp<std::uint64_t>(value, 1, largest); }

}

json::Result<SaveSettings> save_settings_from_json(const json::Value& value) { return json::read_tree<SaveSettings>(value); }

tl::expected<json::Value, std::string> save_settings_to_json(const SaveSettings& settings)
{
    // An unset path passes, since it has no text to check.
    auto valid = [](const base::OptStr& path) { return !path || base::utf8::is_valid(*path); };
    bool roots_valid = std::all_of(settings.knownRoots.begin(), settings.knownRoots.end(),
                                   [](const std::string& root) { return base::utf8::is_valid(root); });
    if (!valid(settings.location) || !valid(settings.backupFolder) || !roots_valid)
        return tl::make_unexpected(std::string("path contains invalid UTF-8 characters"));
    return json::to_tree(settings);
}

SaveSettings clamp_save_settings(SaveSettings settings)
{
    settings.autoSaveSeconds = within(settings.autoSaveSeconds, kLongestInterval);
    settings.recoverySeconds = within(settings.recoverySeconds, kLongestInterval);
    settings.retainCount = within(settings.retainCount, kMostRevisions);
    settings.retainDays = within(settings.retainDays, kLongestRetention);
    settings.quotaMb = within(settings.quotaMb, kLargestQuota);
    return settings;
}

SaveSettings effective_save_settings(const json::Object& kept)
{
    // These defaults stand unless one of the reads below succeeds.
    SaveSettings settings;
    if (const json::Value* saved = kept.get(kSaveSettingsKey)) {
        if (auto read = save_settings_from_json(*saved)) {
            settings = std::move(*read);
        } else if (const json::Object* members = saved->as_object()) {
            // A bad member costs only itself: the others are read without it.
            json::Value good = json::Value::object();
            for (const json::Member& m : *members) {
                // Each member is tried in an object of its own. Missing keys take their defaults,
                // so a failed read can only be the fault of that member.
                json::Value alone = json::Value::object();
                alone.set(m.key, m.value);
                if (save_settings_from_json(alone))
                    good.set(m.key, m.value);
            }
            if (auto read = save_settings_from_json(good))
                settings = std::move(*read);
        }
    }
    // Clamping comes last so that it covers the salvaged record as well as one read whole.
    return clamp_save_settings(std::move(settings));
}

}
