#include "ai-config/edits.h"

#include "ai-config/checks.h"

#include <algorithm>
#include <limits>

namespace calvera::ai {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

ConfigResult<void> fail(AiConfigError error) { return tl::unexpected(error); }

bool same_connection(const AiProfile& a, const AiProfile& b)
{
    return a.provider == b.provider && a.protocol == b.protocol && a.model == b.model && a.baseUrl == b.baseUrl &&
           a.credentialEnv == b.credentialEnv && a.destination == b.destination;
}

}

ConfigResult<AiConfig> store_ai_catalog(std::string_view folder, const Catalog& catalog)
{
    if (auto valid = validate_catalog(catalog); !valid)
        return tl::unexpected(valid.error());
    return edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        const auto stored = config.catalogs.find(catalog.providerId);
        if (stored == config.catalogs.end() && config.catalogs.size() >= kMaxCatalogs)
            return fail(AiConfigError::LimitReached);
        // An older list never replaces a newer one.
        if (stored != config.catalogs.end() && stored->second.fetchedAt > catalog.fetchedAt)
            return fail(AiConfigError::Conflict);
        config.catalogs.insert_or_assign(catalog.providerId, catalog);
        return {};
    });
}

ConfigResult<SavedProfile> save_ai_profile(std::string_view folder, AiProfile profile)
{
    normalize_profile(profile);
    if (auto valid = validate_profile(profile); !valid)
        return tl::unexpected(valid.error());
    std::string id = profile.id;
    auto edited = edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        if (!profile.id.empty()) {
            auto it = std::find_if(config.profiles.begin(), config.profiles.end(),
                                   [&](const AiProfile& p) { return p.id == profile.id; });
            if (it == config.profiles.end())
                return fail(AiConfigError::ProfileMissing);
            if (it->revision != profile.revision)
                return fail(AiConfigError::Conflict);
            // Permission to reach the cloud was given for one connection, not for whatever it becomes.
            if (!same_connection(*it, profile))
                profile.allowCloud = false;
            if (profile.revision == kMaxU64)
                return fail(AiConfigError::LimitReached);
            profile.revision += 1;
            *it = profile;
            return {};
        }
        if (config.profiles.size() >= kMaxProfiles)
            return fail(AiConfigError::LimitReached);
        auto fresh = next_profile_id(config);
        if (!fresh)
            return fail(fresh.error());
        profile.id = *fresh;
        profile.revision = 1;
        id = profile.id;
        config.profiles.push_back(profile);
        return {};
    });
    if (!edited)
        return tl::unexpected(edited.error());
    return SavedProfile{id, std::move(*edited)};
}

ConfigResult<AiConfig> delete_ai_profile(std::string_view folder, std::string_view id)
{
    return edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        const auto it = std::find_if(config.profiles.begin(), config.profiles.end(),
                                     [&](const AiProfile& p) { return p.id == id; });
        if (it == config.profiles.end())
            return fail(AiConfigError::ProfileMissing);
        config.profiles.erase(it);
        for (auto& [app, routes] : config.apps) {
            bool changed = false;
            if (routes.defaultProfile && *routes.defaultProfile == id) {
                routes.defaultProfile = base::OptStr();
                changed = true;
            }
            for (auto& [task, route] : routes.tasks)
                changed |= std::erase_if(route.choices, [&](const RouteChoice& c) { return c.profileId == id; }) > 0;
            if (changed) {
                if (routes.revision == kMaxU64)
                    return fail(AiConfigError::LimitReached);
                routes.revision += 1;
            }
        }
        return {};
    });
}

ConfigResult<AiConfig> update_ai_config(std::string_view folder, std::string_view app, const AppRoutes& routes)
{
    if (!is_config_id(app, 96))
        return tl::unexpected(AiConfigError::InvalidRoutes);
    if (routes.taskInstructions.size() > kMaxTaskInstructions)
        return tl::unexpected(AiConfigError::InvalidInstructions);
    for (const auto& [task, text] : routes.taskInstructions)
        if (!is_config_id(task, 64) || !validate_instruction_text(text))
            return tl::unexpected(AiConfigError::InvalidInstructions);
    return edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        const auto stored = config.apps.find(app);
        const std::uint64_t stored_revision = stored == config.apps.end() ? 0 : stored->second.revision;
        if (stored_revision != routes.revision)
            return fail(AiConfigError::Conflict);
        if (stored == config.apps.end() && config.apps.size() >= kMaxApps)
            return fail(AiConfigError::LimitReached);
        AppRoutes copy = routes;
        // Routes are stored only as given: anything the check would prune is refused instead.
        if (prune_app_routes(copy, config.profiles) != 0)
            return fail(AiConfigError::InvalidRoutes);
        if (routes.revision == kMaxU64)
            return fail(AiConfigError::LimitReached);
        copy.revision = routes.revision + 1;
        config.apps.insert_or_assign(std::string(app), std::move(copy));
        return {};
    });
}

ConfigResult<AiConfig> save_general_instructions(std::string_view folder, std::optional<std::string_view> text,
                                                 std::uint64_t revision)
{
    if (auto valid = validate_instruction_text(text); !valid)
        return tl::unexpected(valid.error());
    return edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        if (config.generalInstructions.revision != revision)
            return fail(AiConfigError::Conflict);
        if (revision == kMaxU64)
            return fail(AiConfigError::LimitReached);
        config.generalInstructions.revision = revision + 1;
        config.generalInstructions.text = text ? base::OptStr(*text) : base::OptStr();
        return {};
    });
}

}
