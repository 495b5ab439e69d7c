/*
 * Turns the parsed settings into an AiConfig and back, hands out profile ids, and resolves a
 * task's route into the choices that may be used. ai_config_from_json fails as a whole on a bad
 * top level or a spent id counter; below that, a bad row is dropped and added to invalid_rows
 * while reading goes on. Profiles are read first, because the application routes are pruned
 * against them. The id counter is raised last, once the surviving profiles and migrations are
 * known.
 */
#include "ai-config/config.h"

#include "ai-config/checks.h"
#include "json/record_io.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace calvera::ai {

namespace {

// Never handed out as an id number: a counter at this value is spent, as one more step would wrap
// it to 0.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// The keys of a record, for counting the keys a row holds that are none of them.
template <typename R>
std::vector<std::string_view> record_keys()
{
    std::vector<std::string_view> keys;
    json::for_each_field<R>([&](const auto& f) { keys.push_back(f.key); });
    return keys;
}

// Looks at one level only, so callers walk nested records themselves. The writer emits just the
// keys in the field table, so an unknown key would be lost on a rewrite; counting it here makes it
// show up in invalid_rows. A value that is not an object gives 0 and is left to the caller's other
// checks.
template <typename R>
std::uint64_t stray_keys(const json::Value& value)
{
    const json::Object* object = value.as_object();
    if (!object)
        return 0;
    // One list per record type R, built on the first call for that type.
    static const std::vector<std::string_view> keys = record_keys<R>();
    std::uint64_t count = 0;
    for (const json::Member& m : *object)
        if (std::find(keys.begin(), keys.end(), std::string_view(m.key)) == keys.end())
            ++count;
    return count;
}

// Drops the reason for a failed read; callers need only know that the row is unusable and count
// it.
template <typename R>
std::optional<R> read_row(const json::Value& value)
{
    auto read = json::read_tree<R>(value);
    if (!read)
        return std::nullopt;
    return std::move(*read);
}

// n of "ai-{n}" when the id has that form and n fits in 64 bits.
std::optional<std::uint64_t> generated_number(std::string_view id)
{
    // A bare "ai-" has no number. Leading zeros are accepted further down, so "ai-007" yields 7.
    if (!id.starts_with("ai-") || id.size() == 3)
        return std::nullopt;
    const std::string_view digits = id.substr(3);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Too many digits end here: "ai-18446744073709551616" is one past the 64-bit range and is
    // treated like an id of any other form.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return n;
}

std::string generated_id(std::uint64_t n) { return "ai-" + std::to_string(n); }

// Each member of a keyed table, at most `limit` of them. A value that is not an object, and every
// member past the limit, counts as one dropped row.
template <typename Row>
void each_member(const json::Value& value, std::size_t limit, AiConfig& config, Row&& row)
{
    const json::Object* object = value.as_object();
    if (!object) {
        ++config.invalid_rows;
        return;
    }
    std::size_t seen = 0;
    for (const json::Member& entry : *object) {
        // Counts members met, not members kept, so one that `row` rejects still uses up a place.
        // With a limit of 64 the 65th member is the first to be dropped.
        if (++seen > limit) {
            ++config.invalid_rows;
            continue;
        }
        row(entry);
    }
}

void read_profiles(const json::Value& value, AiConfig& config)
{
    const json::Array* array = value.as_array();
    if (!array) {
        ++config.invalid_rows;
        return;
    }
    // With 130 rows the first 128 are looked at and 2 are counted as dropped, even if some of the
    // 128 turn out to be invalid.
    const std::size_t taken = std::min(array->size(), kMaxProfiles);
    config.invalid_rows += array->size() - taken;
    for (std::size_t i = 0; i < taken; ++i) {
        const json::Value& row = (*array)[i];
        // Stray keys are counted before the row is judged, so a row that is then dropped can add
        // more than one to the total.
        config.invalid_rows += stray_keys<ProfileWire>(row);
        auto wire = read_row<ProfileWire>(row);
        if (!wire) {
            ++config.invalid_rows;
            continue;
        }
        AiProfile profile = profile_from_wire(std::move(*wire));
        // On a repeated id the first valid row wins and the later one is dropped, which keeps ids
        // unique for find_profile.
        if (profile.id.empty() || !validate_profile(profile) || find_profile(config, profile.id)) {
            ++config.invalid_rows;
            continue;
        }
        normalize_profile(profile);
        config.profiles.push_back(std::move(profile));
    }
}

void read_apps(const json::Value& value, AiConfig& config)
{
    each_member(value, kMaxApps, config, [&](const json::Member& entry) {
        config.invalid_rows += stray_keys<AppRoutes>(entry.value);
        // This walk only counts. It works on the raw JSON because the parsed AppRoutes has no
        // place for unknown keys of its tasks and choices.
        if (const json::Value* tasks = entry.value.get("tasks"); tasks && tasks->is_object()) {
            for (const json::Member& task : *tasks->as_object()) {
                config.invalid_rows += stray_keys<TaskRoute>(task.value);
                if (const json::Value* choices = task.value.get("choices"); choices && choices->is_array())
                    for (const json::Value& choice : *choices->as_array())
                        config.invalid_rows += stray_keys<RouteChoice>(choice);
            }
        }
        if (!is_config_id(entry.key, 96)) {
            ++config.invalid_rows;
            return;
        }
        auto routes = read_row<AppRoutes>(entry.value);
        if (!routes) {
            ++config.invalid_rows;
            return;
        }
        // Needs config.profiles to be filled already; against an empty list, routes to valid
        // profiles would look like routes to missing ones.
        config.invalid_rows += prune_app_routes(*routes, config.profiles);
        config.apps.insert_or_assign(entry.key, std::move(*routes));
    });
}

void read_catalogs(const json::Value& value, AiConfig& config)
{
    each_member(value, kMaxCatalogs, config, [&](const json::Member& entry) {
        config.invalid_rows += stray_keys<Catalog>(entry.value);
        if (const json::Value* models = entry.value.get("models"); models && models->is_array())
            for (const json::Value& model : *models->as_array())
                config.invalid_rows += stray_keys<CatalogModel>(model);
        auto catalog = read_row<Catalog>(entry.value);
        // The table key and the providerId inside the row must agree, so a lookup by key cannot
        // return another provider's catalogue.
        if (!catalog || catalog->providerId != entry.key || !validate_catalog(*catalog)) {
            ++config.invalid_rows;
            return;
        }
        config.catalogs.insert_or_assign(entry.key, std::move(*catalog));
    });
}

void read_migrations(const json::Value& value, AiConfig& config)
{
    each_member(value, kMaxMigrations, config, [&](const json::Member& entry) {
        config.invalid_rows += stray_keys<Migration>(entry.value);
        if (!is_config_id(entry.key, 96)) {
            ++config.invalid_rows;
            return;
        }
        auto migration = read_row<Migration>(entry.value);
        // One bad id on either side of a pair, or more than 128 pairs, rejects the whole migration
        // rather than the single pair. The leading test also guards the dereferences after it.
        const bool ids_ok = migration && migration->profileIds.size() <= kMaxMigrationEntries &&
                            std::all_of(migration->profileIds.begin(), migration->profileIds.end(), [](const auto& kv) {
                                return is_config_id(kv.first, 96) && is_config_id(kv.second, 96);
                            });
        if (!ids_ok) {
            ++config.invalid_rows;
            return;
        }
        // An unfinished migration is counted but still kept, so its ids take part in raising
        // nextId.
        if (!migration->complete)
            ++config.invalid_rows;
        config.migrations.insert_or_assign(entry.key, std::move(*migration));
    });
}

// Keeps nextId above a number already in use: "ai-7" moves a counter of 3 to 8 and leaves one of
// 12 alone. Ids of another form cannot collide with generated ones and change nothing.
ConfigResult<void> raise_next_id(AiConfig& config, std::string_view id)
{
    const auto n = generated_number(id);
    if (!n)
        return {};
    if (*n == kMaxU64)
        return tl::unexpected(AiConfigError::LimitReached);
    config.nextId = std::max(config.nextId, *n + 1);
    return {};
}

}

ConfigResult<AiConfig> ai_config_from_json(const json::Value& value)
{
    const json::Object* top = value.as_object();
    if (!top)
        return tl::unexpected(AiConfigError::Damaged);
    const json::Value* version = top->get("version");
    if (!version || !version->is_u64())
        return tl::unexpected(AiConfigError::Damaged);
    // The version is settled before any row is read, so rows are only ever interpreted under
    // version 1.
    if (*version->as_u64() != 1)
        return tl::unexpected(AiConfigError::NewerVersion);

    AiConfig config;
    config.invalid_rows = stray_keys<AiConfig>(value);

    const json::Value* revision = top->get("revision");
    const json::Value* next_id = top->get("nextId");
    const bool revision_ok = !revision || revision->is_u64();
    const bool next_ok = !next_id || (next_id->is_u64() && *next_id->as_u64() > 0);
    // A bad revision and a bad nextId together add one, not two. The bad value is ignored and the
    // default stays: 0 for revision, 1 for nextId. A nextId of 0 counts as bad.
    if (!revision_ok || !next_ok)
        ++config.invalid_rows;
    if (revision && revision_ok)
        config.revision = *revision->as_u64();
    if (next_id && next_ok)
        config.nextId = *next_id->as_u64();

    if (const json::Value* general = top->get("generalInstructions")) {
        config.invalid_rows += stray_keys<InstructionSetting>(*general);
        auto setting = read_row<InstructionSetting>(*general);
        std::optional<std::string_view> text;
        // A view into `setting`, so the text must be validated before `setting` is moved from
        // below.
        if (setting && setting->text)
            text = *setting->text;
        if (!setting || !validate_instruction_text(text))
            ++config.invalid_rows;
        else
            config.generalInstructions = std::move(*setting);
    }
    // A missing section leaves its table empty and counts nothing. Profiles must come before apps,
    // whose routes are checked against them.
    if (const json::Value* profiles = top->get("profiles"))
        read_profiles(*profiles, config);
    if (const json::Value* apps = top->get("apps"))
        read_apps(*apps, config);
    if (const json::Value* catalogs = top->get("catalogs"))
        read_catalogs(*catalogs, config);
    if (const json::Value* migrations = top->get("migrations"))
        read_migrations(*migrations, config);

    for (const AiProfile& profile : config.profiles)
        if (auto raised = raise_next_id(config, profile.id); !raised)
            return tl::unexpected(raised.error());
    // A shared id stays reserved even when its profile is no longer in the list. With a profile
    // "ai-4" and a migration to "ai-9", nextId becomes at least 10. The old ids on the left do not
    // count.
    for (const auto& [app, migration] : config.migrations)
        for (const auto& [old_id, shared_id] : migration.profileIds)
            if (auto raised = raise_next_id(config, shared_id); !raised)
                return tl::unexpected(raised.error());
    while (find_profile(config, generated_id(config.nextId))) {
        if (config.nextId == kMaxU64)
            return tl::unexpected(AiConfigError::LimitReached);
        ++config.nextId;
    }
    return config;
}

std::string ai_config_to_json(const AiConfig& config)
{
    // A copy, so that the version can be forced to 1, the one value the reader accepts, whatever
    // the caller's config holds. invalid_rows has no entry in the field table and so stays out of
    // the text.
    AiConfig written = config;
    written.version = 1;
    return json::to_pretty(written);
}

AiProfile profile_from_wire(ProfileWire wire)
{
    AiProfile p;
    p.id = std::move(wire.id);
    p.revision = wire.revision;
    p.name = std::move(wire.name);
    // Must be settled first, since the three defaults below depend on it. A row naming only
    // "anthropic" gets the anthropic protocol, an empty base URL and a cloud destination; a row
    // naming no provider becomes a local Ollama profile.
    p.provider = wire.provider ? wire.provider.str() : std::string("ollama");
    if (wire.protocol)
        p.protocol = *wire.protocol;
    else if (p.provider == "anthropic")
        p.protocol = Protocol::anthropic;
    else if (p.provider == "gemini")
        p.protocol = Protocol::gemini;
    else if (p.provider == "ollama")
        p.protocol = Protocol::ollama;
    else
        p.protocol = Protocol::openAiCompatible;
    p.model = std::move(wire.model);
    if (wire.baseUrl)
        p.baseUrl = wire.baseUrl.str();
    else
        p.baseUrl = p.provider == "ollama" ? std::string(kOllamaBaseUrl) : std::string();
    p.credentialEnv = std::move(wire.credentialEnv);
    // The default follows the provider name and not the base URL: another provider at a localhost
    // address is still given cloud here unless the row says otherwise.
    if (wire.destination)
        p.destination = *wire.destination;
    else
        p.destination = p.provider == "ollama" ? Destination::local : Destination::cloud;
    p.allowCloud = wire.allowCloud;
    return p;
}

// The member initialisers describe a local Ollama profile without cloud use. Its id is empty,
// which read_profiles would reject, so it needs one before it is stored.
AiProfile default_ai_profile() { return AiProfile{}; }

// Changes only the counter and adds no profile; the caller has to keep the changed config for the
// number to stay used. With nextId 3 and "ai-3" taken, it returns "ai-4" and leaves nextId at 5.
ConfigResult<std::string> next_profile_id(AiConfig& config)
{
    while (true) {
        if (config.nextId == kMaxU64)
            return tl::unexpected(AiConfigError::LimitReached);
        std::string candidate = generated_id(config.nextId);
        ++config.nextId;
        if (!find_profile(config, candidate))
            return candidate;
    }
}

// The pointer refers into config.profiles, so adding or removing profiles can invalidate it. Ids
// are compared exactly, including case.
const AiProfile* find_profile(const AiConfig& config, std::string_view id)
{
    for (const AiProfile& p : config.profiles)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Returns a copy, so changes to it do not reach the config.
std::optional<AppRoutes> ai_config_map_get(const AiConfig& config, std::string_view app)
{
    const auto it = config.apps.find(app);
    if (it == config.apps.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, base::OptStr>> resolve_task_route(const AiConfig& config, std::string_view app,
                                                                     std::string_view task)
{
    // An unknown application, an unknown task and a route without usable choices all give the same
    // empty list. The application's defaultProfile is not consulted here.
    std::vector<std::pair<std::string, base::OptStr>> out;
    const auto a = config.apps.find(app);
    if (a == config.apps.end())
        return out;
    const auto t = a->second.tasks.find(task);
    if (t == a->second.tasks.end())
        return out;
    for (const RouteChoice& choice : t->second.choices) {
        const AiProfile* profile = find_profile(config, choice.profileId);
        if (!profile)
            continue;
        const bool local = profile->destination == Destination::local;
        // With localOnly set, allowCloud has no effect and only local profiles pass. Otherwise a
        // cloud profile passes if it has allowCloud. For a permitted cloud choice followed by a
        // local one, a localOnly route yields just the second, any other route both in that order.
        // An unset model is passed on unset, not replaced by the profile's own.
        if (t->second.localOnly ? local : (local || profile->allowCloud))
            out.emplace_back(choice.profileId, choice.model);
    }
    return out;
}

}
