#pragma once

// The shared AI settings file "config.json" and its records: provider connection profiles, each
// application's task routes and task instructions, the general instructions, the model catalogue
// per provider and the record of migrated application profiles. Several applications read and
// write the file, so the reader is tolerant (it keeps every row that passes its checks and counts
// the rest) and the file, each profile, each application's routes and the general instructions
// carry a change counter for optimistic concurrency.

#include "ai-config/errors.h"
#include "base/flat_map.h"
#include "base/opt_str.h"
#include "json/field_table.h"
#include "json/value.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ai {

template <typename T>
using ConfigResult = tl::expected<T, AiConfigError>;

enum class Protocol : std::uint8_t { openAiCompatible, anthropic, gemini, ollama };
enum class Destination : std::uint8_t { local, cloud };

// The endpoint a profile gets when it names no base URL and its provider is the local Ollama server.
inline constexpr std::string_view kOllamaBaseUrl = "http://127.0.0.1:11434/v1";

inline constexpr std::size_t kMaxProfiles = 128;
inline constexpr std::size_t kMaxApps = 64;
inline constexpr std::size_t kMaxCatalogs = 64;
inline constexpr std::size_t kMaxMigrations = 64;
inline constexpr std::size_t kMaxMigrationEntries = 128;
inline constexpr std::size_t kMaxCatalogModels = 4096;
inline constexpr std::size_t kMaxModalities = 16;
inline constexpr std::size_t kMaxTasks = 64;
inline constexpr std::size_t kMaxTaskInstructions = 64;
inline constexpr std::size_t kMaxRouteChoices = 32;

struct AiProfile {
    std::string id;
    std::uint64_t revision = 0;
    std::string name;
    std::string provider = "ollama";
    Protocol protocol = Protocol::ollama;
    std::string model;
    std::string baseUrl = std::string(kOllamaBaseUrl);
    std::string credentialEnv;
    Destination destination = Destination::local;
    bool allowCloud = false;

    friend bool operator==(const AiProfile&, const AiProfile&) = default;
};

// A profile as the file holds it: the four keys whose defaults depend on the provider stay unset
// when missing, and profile_from_wire fills them in.
struct ProfileWire {
    std::string id;
    std::uint64_t revision = 0;
    std::string name;
    base::OptStr provider;
    std::optional<Protocol> protocol;
    std::string model;
    base::OptStr baseUrl;
    std::string credentialEnv;
    std::optional<Destination> destination;
    bool allowCloud = false;
};

struct RouteChoice {
    std::string profileId;
    base::OptStr model;
    friend bool operator==(const RouteChoice&, const RouteChoice&) = default;
};

struct TaskRoute {
    bool localOnly = true;  // a route left unspecified keeps the text on this computer
    std::vector<RouteChoice> choices;
    friend bool operator==(const TaskRoute&, const TaskRoute&) = default;
};

struct AppRoutes {
    std::uint64_t revision = 0;
    base::OptStr defaultProfile;
    base::FlatMap<std::string, TaskRoute> tasks;
    base::FlatMap<std::string, std::string> taskInstructions;
    friend bool operator==(const AppRoutes&, const AppRoutes&) = default;
};

struct InstructionSetting {
    std::uint64_t revision = 0;
    base::OptStr text;
    friend bool operator==(const InstructionSetting&, const InstructionSetting&) = default;
};

struct CatalogModel {
    std::string id;
    std::string name;
    std::optional<std::uint64_t> contextTokens;
    std::vector<std::string> inputModalities;
    std::vector<std::string> outputModalities;
    friend bool operator==(const CatalogModel&, const CatalogModel&) = default;
};

struct Catalog {
    std::string providerId;
    std::int64_t fetchedAt = 0;
    std::string source;
    std::string sourceUrl;
    std::vector<CatalogModel> models;
    bool complete = false;
    friend bool operator==(const Catalog&, const Catalog&) = default;
};

struct Migration {
    base::FlatMap<std::string, std::string> profileIds;
    bool complete = false;
    friend bool operator==(const Migration&, const Migration&) = default;
};

struct AiConfig {
    std::uint64_t version = 1;
    std::uint64_t revision = 0;
    std::vector<AiProfile> profiles;
    base::FlatMap<std::string, AppRoutes> apps;
    base::FlatMap<std::string, Catalog> catalogs;
    InstructionSetting generalInstructions;
    std::uint64_t nextId = 1;
    base::FlatMap<std::string, Migration> migrations;
    // Rows, values and keys the reader dropped or found wrong; never written. Edits are refused
    // while it is not zero, so a damaged row is never written away unseen.
    std::uint64_t invalid_rows = 0;

    friend bool operator==(const AiConfig&, const AiConfig&) = default;
};

// 1 to `max` bytes of ASCII letters, digits, "-", "." and "_".
[[nodiscard]] bool is_config_id(std::string_view text, std::size_t max);

// The settings from the parsed value of "config.json": every row that passes its checks, the rest
// counted in invalid_rows. Damaged, NewerVersion or LimitReached.
[[nodiscard]] ConfigResult<AiConfig> ai_config_from_json(const json::Value& value);
// The file's text: every key in declared order, two-space indentation.
[[nodiscard]] std::string ai_config_to_json(const AiConfig& config);

[[nodiscard]] AiProfile profile_from_wire(ProfileWire wire);
[[nodiscard]] AiProfile default_ai_profile();
// "ai-{n}" for the next free n, advancing nextId; LimitReached when the counter is spent.
[[nodiscard]] ConfigResult<std::string> next_profile_id(AiConfig& config);
[[nodiscard]] const AiProfile* find_profile(const AiConfig& config, std::string_view id);
[[nodiscard]] std::optional<AppRoutes> ai_config_map_get(const AiConfig& config, std::string_view app);
// The usable choices of a task's route, in order: (profile id, model or none).
[[nodiscard]] std::vector<std::pair<std::string, base::OptStr>> resolve_task_route(const AiConfig& config,
                                                                                   std::string_view app,
                                                                                   std::string_view task);

}

namespace calvera::json {

template <>
struct Enum<ai::Protocol> {
    static constexpr std::array<std::string_view, 4> names = {"openAiCompatible", "anthropic", "gemini", "ollama"};
};

template <>
struct Enum<ai::Destination> {
    static constexpr std::array<std::string_view, 2> names = {"local", "cloud"};
};

template <>
struct Record<ai::AiProfile> {
    using R = ai::AiProfile;
    static constexpr std::string_view name = "AiProfile";
    static constexpr auto fields = make_fields(
        field("id", &R::id, Presence::Defaulted, Omit::Never),
        field("revision", &R::revision, Presence::Defaulted, Omit::Never),
        field("name", &R::name, Presence::Defaulted, Omit::Never),
        field("provider", &R::provider, Presence::Defaulted, Omit::Never),
        field("protocol", &R::protocol, Presence::Defaulted, Omit::Never),
        field("model", &R::model, Presence::Defaulted, Omit::Never),
        field("baseUrl", &R::baseUrl, Presence::Defaulted, Omit::Never),
        field("credentialEnv", &R::credentialEnv, Presence::Defaulted, Omit::Never),
        field("destination", &R::destination, Presence::Defaulted, Omit::Never),
        field("allowCloud", &R::allowCloud, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::ProfileWire> {
    using R = ai::ProfileWire;
    static constexpr std::string_view name = "ProfileWire";
    static constexpr auto fields = make_fields(
        field("id", &R::id, Presence::Defaulted, Omit::Never),
        field("revision", &R::revision, Presence::Defaulted, Omit::Never),
        field("name", &R::name, Presence::Defaulted, Omit::Never),
        field("provider", &R::provider, Presence::Optional, Omit::NullWhenUnset),
        field("protocol", &R::protocol, Presence::Optional, Omit::NullWhenUnset),
        field("model", &R::model, Presence::Defaulted, Omit::Never),
        field("baseUrl", &R::baseUrl, Presence::Optional, Omit::NullWhenUnset),
        field("credentialEnv", &R::credentialEnv, Presence::Defaulted, Omit::Never),
        field("destination", &R::destination, Presence::Optional, Omit::NullWhenUnset),
        field("allowCloud", &R::allowCloud, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::RouteChoice> {
    using R = ai::RouteChoice;
    static constexpr std::string_view name = "RouteChoice";
    static constexpr auto fields = make_fields(
        field("profileId", &R::profileId, Presence::Defaulted, Omit::Never),
        field("model", &R::model, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<ai::TaskRoute> {
    using R = ai::TaskRoute;
    static constexpr std::string_view name = "TaskRoute";
    static constexpr auto fields = make_fields(
        field("localOnly", &R::localOnly, Presence::Defaulted, Omit::Never),
        field("choices", &R::choices, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::AppRoutes> {
    using R = ai::AppRoutes;
    static constexpr std::string_view name = "AppRoutes";
    static constexpr auto fields = make_fields(
        field("revision", &R::revision, Presence::Defaulted, Omit::Never),
        field("defaultProfile", &R::defaultProfile, Presence::Optional, Omit::NullWhenUnset),
        field("tasks", &R::tasks, Presence::Defaulted, Omit::Never),
        field("taskInstructions", &R::taskInstructions, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::InstructionSetting> {
    using R = ai::InstructionSetting;
    static constexpr std::string_view name = "InstructionSetting";
    static constexpr auto fields = make_fields(
        field("revision", &R::revision, Presence::Defaulted, Omit::Never),
        field("text", &R::text, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<ai::CatalogModel> {
    using R = ai::CatalogModel;
    static constexpr std::string_view name = "CatalogModel";
    static constexpr auto fields = make_fields(
        field("id", &R::id, Presence::Defaulted, Omit::Never),
        field("name", &R::name, Presence::Defaulted, Omit::Never),
        field("contextTokens", &R::contextTokens, Presence::Optional, Omit::NullWhenUnset),
        field("inputModalities", &R::inputModalities, Presence::Defaulted, Omit::Never),
        field("outputModalities", &R::outputModalities, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::Catalog> {
    using R = ai::Catalog;
    static constexpr std::string_view name = "Catalog";
    static constexpr auto fields = make_fields(
        field("providerId", &R::providerId, Presence::Defaulted, Omit::Never),
        field("fetchedAt", &R::fetchedAt, Presence::Defaulted, Omit::Never),
        field("source", &R::source, Presence::Defaulted, Omit::Never),
        field("sourceUrl", &R::sourceUrl, Presence::Defaulted, Omit::Never),
        field("models", &R::models, Presence::Defaulted, Omit::Never),
        field("complete", &R::complete, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::Migration> {
    using R = ai::Migration;
    static constexpr std::string_view name = "Migration";
    static constexpr auto fields = make_fields(
        field("profileIds", &R::profileIds, Presence::Defaulted, Omit::Never),
        field("complete", &R::complete, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ai::AiConfig> {
    using R = ai::AiConfig;
    static constexpr std::string_view name = "AiConfig";
    static constexpr auto fields = make_fields(
        field("version", &R::version, Presence::Required, Omit::Never),
        field("revision", &R::revision, Presence::Defaulted, Omit::Never),
        field("profiles", &R::profiles, Presence::Defaulted, Omit::Never),
        field("apps", &R::apps, Presence::Defaulted, Omit::Never),
        field("catalogs", &R::catalogs, Presence::Defaulted, Omit::Never),
        field("generalInstructions", &R::generalInstructions, Presence::Defaulted, Omit::Never),
        field("nextId", &R::nextId, Presence::Defaulted, Omit::Never),
        field("migrations", &R::migrations, Presence::Defaulted, Omit::Never));
};

}
