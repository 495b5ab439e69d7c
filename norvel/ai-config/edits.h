#pragma once

// The edits of the shared AI settings. Each runs in the storage's edit frame and carries the
// revision its caller loaded, so an edit based on an older load is refused (Conflict) instead of
// overwriting another application's change.

#include "ai-config/storage.h"
#include "json/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ai {

[[nodiscard]] ConfigResult<AiConfig> store_ai_catalog(std::string_view folder, const Catalog& catalog);

struct SavedProfile {
    std::string id;
    AiConfig config;
};
// An empty id creates the profile under a fresh id; any other id must name a stored profile.
[[nodiscard]] ConfigResult<SavedProfile> save_ai_profile(std::string_view folder, AiProfile profile);
[[nodiscard]] ConfigResult<AiConfig> delete_ai_profile(std::string_view folder, std::string_view id);
[[nodiscard]] ConfigResult<AiConfig> update_ai_config(std::string_view folder, std::string_view app,
                                                      const AppRoutes& routes);
[[nodiscard]] ConfigResult<AiConfig> save_general_instructions(std::string_view folder,
                                                               std::optional<std::string_view> text,
                                                               std::uint64_t revision);

struct MigratedProfiles {
    AiConfig config;
    bool moved = false;  // false when the application's profiles had been moved before
};
// The one-time import of an application's own older profile list ({"version": 1, "profiles":
// [...], "defaultProfile": id}): every profile gets a fresh shared id, and a complete migration
// record makes later calls change nothing. Any doubt about the input (MigrationFailed) or a limit
// (LimitReached) changes nothing, so the application keeps its older settings.
[[nodiscard]] ConfigResult<MigratedProfiles> migrate_app_profiles(std::string_view folder, std::string_view app,
                                                                  const json::Value& legacy);

}
