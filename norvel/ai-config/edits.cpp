/*
 * Changes the shared AI settings: model catalogs, profiles, application routes, general
 * instructions and the import of older profiles. Each function passes edit_ai_config a callback
 * that tests the loaded config and changes it in place; input that can be judged without the
 * stored data is mostly checked before that. Saving a profile, routes or instructions compares the
 * caller's revision with the stored one and raises it by one. Deleting a profile also takes it out
 * of the routes of every application.
 */
#include "ai-config/edits.h"

#include "ai-config/checks.h"
#include "json/record_io.h"

#include <algorithm>
#include <limits>
#include <set>

namespace calvera::ai {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

ConfigResult<void> fail(AiConfigError error) { return tl::unexpected(error); }

// The fields that decide where a request goes and which credential it names; a new field of that
// kind belongs here too, or changing it would leave allowCloud standing. A save that changes the
// model and sets allowCloud together stores allowCloud as false, and a second save with the same
// connection can then set it.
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
        // The limit holds only for new providers, so a stored catalog can still be refreshed when
        // the map is full.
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
            // If the caller loaded revision 4 and another application has since saved 5, the edit
            // still carries 4 and is refused.
            if (it->revision != profile.revision)
                return fail(AiConfigError::Conflict);
            // Permission to reach the cloud was given for one connection, not for whatever it becomes.
            if (!same_connection(*it, profile))
                profile.allowCloud = false;
            // One more step would wrap the revision to 0, and an old copy could then match again.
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

// Takes no revision: the profile goes whatever its current one is. Routes that named it are
// cleaned in the same edit, so that none points at a missing profile.
ConfigResult<AiConfig> delete_ai_profile(std::string_view folder, std::string_view id)
{
    return edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        const auto it = std::find_if(config.profiles.begin(), config.profiles.end(),
                                     [&](const AiProfile& p) { return p.id == id; });
        if (it == config.profiles.end())
            return fail(AiConfigError::ProfileMissing);
        config.profiles.erase(it);
        for (auto& [app, routes] : config.apps) {
            // The revision goes up once per application, however many references went: with a
            // default and two choices removed, 4 becomes 5. An application that never named the
            // profile keeps its revision, so its pending edits still save.
            bool changed = false;
            if (routes.defaultProfile && *routes.defaultProfile == id) {
                routes.defaultProfile = base::OptStr();
                changed = true;
            }
            // The |= keeps a change seen earlier, since a later task without the profile yields
            // false. A task that loses its last choice stays in the map with an empty list.
            for (auto& [task, route] : routes.tasks)
                changed |= std::erase_if(route.choices, [&](const RouteChoice& c) { return c.profileId == id; }) > 0;
            if (changed) {
                // The profile is already erased from config here, so a failure leaves the stored
                // settings whole only if edit_ai_config drops config on an error.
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
        // An application without stored routes counts as revision 0: its first save must carry 0
        // and is stored as 1. A caller that carries 3 for an application no longer stored gets
        // Conflict.
        const std::uint64_t stored_revision = stored == config.apps.end() ? 0 : stored->second.revision;
        if (stored_revision != routes.revision)
            return fail(AiConfigError::Conflict);
        if (stored == config.apps.end() && config.apps.size() >= kMaxApps)
            return fail(AiConfigError::LimitReached);
        // The check may remove entries, so it runs on a copy. It uses the profiles loaded in this
        // edit, so a route to a profile deleted since the caller's load is refused.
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

// Passing no text clears the stored instructions and still raises the revision, so an editor
// holding the older text gets Conflict.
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

ConfigResult<MigratedProfiles> migrate_app_profiles(std::string_view folder, std::string_view app,
                                                    const json::Value& legacy)
{
    if (!is_config_id(app, 96))
        return tl::unexpected(AiConfigError::MigrationFailed);
    constexpr std::size_t kMaxMigratedProfiles = 32;
    bool moved = false;
    auto edited = edit_ai_config(folder, [&](AiConfig& config) -> ConfigResult<void> {
        const auto record = config.migrations.find(app);
        // An incomplete record does not stop the import: it runs again and takes no further place
        // under the limit below.
        if (record != config.migrations.end() && record->second.complete)
            return {};
        if (record == config.migrations.end() && config.migrations.size() >= kMaxMigrations)
            return fail(AiConfigError::LimitReached);
        if (!legacy.is_object())
            return fail(AiConfigError::MigrationFailed);
        if (const json::Value* version = legacy.get("version"); version && version->as_u64() != std::optional<std::uint64_t>(1))
            return fail(AiConfigError::MigrationFailed);
        const json::Value* listed = legacy.get("profiles");
        if (!listed || !listed->is_array())
            return fail(AiConfigError::MigrationFailed);
        const json::Array& elements = *listed->as_array();
        // Two limits apply: 40 profiles are too many in any case, and 5 are too many when 4 places
        // are left. The subtraction is unsigned and counts on the stored list never exceeding
        // kMaxProfiles.
        if (elements.size() > kMaxMigratedProfiles || elements.size() > kMaxProfiles - config.profiles.size())
            return fail(AiConfigError::LimitReached);
        const auto stored_routes = config.apps.find(app);
        if (stored_routes == config.apps.end() && config.apps.size() >= kMaxApps)
            return fail(AiConfigError::LimitReached);

        // Collected apart from config.profiles, so that a bad entry late in the list fails the
        // import before any profile is added.
        std::vector<AiProfile> migrated;
        base::FlatMap<std::string, std::string> ids;
        for (const json::Value& element : elements) {
            auto wire = json::read_tree<ProfileWire>(element);
            if (!wire)
                return fail(AiConfigError::MigrationFailed);
            AiProfile profile = profile_from_wire(std::move(*wire));
            // Two entries with one id are refused, because the default could mean either. Unlike
            // save_ai_profile this validates before normalizing, so an entry that would pass only
            // once normalized fails the import.
            if (profile.id.empty() || !validate_profile(profile) || ids.find(profile.id) != ids.end())
                return fail(AiConfigError::MigrationFailed);
            normalize_profile(profile);
            const std::string old_id = profile.id;
            auto fresh = next_profile_id(config);
            if (!fresh)
                return fail(fresh.error());
            profile.id = *fresh;
            profile.revision = 1;
            ids.insert_or_assign(old_id, profile.id);
            migrated.push_back(std::move(profile));
        }
        std::optional<std::string> default_id;
        if (const json::Value* named = legacy.get("defaultProfile"); named && !named->is_null()) {
            const auto text = named->as_string();
            // A default that is not a string, or that names no listed profile, fails the whole
            // import.
            const auto target = text ? ids.find(*text) : ids.end();
            if (target == ids.end())
                return fail(AiConfigError::MigrationFailed);
            default_id = target->second;
        }
        AppRoutes routes = stored_routes == config.apps.end() ? AppRoutes{} : stored_routes->second;
        // A default the application already has in the shared file is never replaced.
        if (!routes.defaultProfile && default_id)
            routes.defaultProfile = base::OptStr(*default_id);
        // An empty list leaves the routes and their revision alone but is still recorded as
        // complete below, so a later call returns with moved false.
        if (!migrated.empty()) {
            if (routes.revision == kMaxU64)
                return fail(AiConfigError::LimitReached);
            routes.revision += 1;
            config.apps.insert_or_assign(std::string(app), std::move(routes));
        }
        for (AiProfile& profile : migrated)
            config.profiles.push_back(std::move(profile));
        config.migrations.insert_or_assign(std::string(app), Migration{std::move(ids), true});
        moved = true;
        return {};
    });
    if (!edited)
        return tl::unexpected(edited.error());
    return MigratedProfiles{std::move(*edited), moved};
}

}
