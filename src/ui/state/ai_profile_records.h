#pragma once

// The AI assistant's records the interface reads from JSON: a provider profile (how to reach one
// provider and which model to ask) as the settings file keeps it under "nvAiProfiles", and a
// provider's model catalogue with its models as the shared AI settings keep them. A profile never
// holds an API key, only the name of the environment variable that does.

#include "ai-config/config.h"
#include "base/opt_str.h"
#include "json/error.h"
#include "json/field_table.h"
#include "json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class ProfileProvider : std::uint8_t { OpenAiCompatible, Ollama, Anthropic, Gemini };

// The local server's address a profile takes when it names none.
inline constexpr std::string_view kProfileDefaultBaseUrl = ai::kOllamaBaseUrl;

struct Profile {
    std::string id;
    std::string name;
    ProfileProvider provider = ProfileProvider::Ollama;
    std::string model;
    std::string baseUrl = std::string(kProfileDefaultBaseUrl);
    std::string credentialEnv;  // empty: no key is needed
    ai::Destination destination = ai::Destination::local;
    bool allowCloud = false;
    friend bool operator==(const Profile&, const Profile&) = default;
};

// "nvAiProfiles": the profiles kept with the interface, the default one and the next id to give.
struct AiProfiles {
    std::vector<Profile> profiles;
    base::OptStr defaultProfile;
    std::uint64_t nextId = 1;
    friend bool operator==(const AiProfiles&, const AiProfiles&) = default;
};

inline constexpr std::string_view kAiProfilesKey = "nvAiProfiles";

[[nodiscard]] json::Result<Profile> profile_from_json(const json::Value& value);
[[nodiscard]] json::Result<ai::Catalog> catalog_from_json(const json::Value& value);
[[nodiscard]] json::Result<ai::CatalogModel> catalog_model_from_json(const json::Value& value);
[[nodiscard]] json::Result<AiProfiles> ai_profiles_from_json(const json::Value& value);
[[nodiscard]] json::Value to_json(const AiProfiles& profiles);

}

namespace calvera::json {

template <>
struct Enum<ui::ProfileProvider> {
    static constexpr std::array<std::string_view, 4> names = {"openAiCompatible", "ollama", "anthropic", "gemini"};
};

template <>
struct Record<ui::Profile> {
    using R = ui::Profile;
    static constexpr std::string_view name = "Profile";
    static constexpr auto fields = json::make_fields(
        field("id", &R::id, Presence::Defaulted, Omit::Never), field("name", &R::name, Presence::Defaulted, Omit::Never),
        field("provider", &R::provider, Presence::Defaulted, Omit::Never),
        field("model", &R::model, Presence::Defaulted, Omit::Never),
        field("baseUrl", &R::baseUrl, Presence::Defaulted, Omit::Never),
        field("credentialEnv", &R::credentialEnv, Presence::Defaulted, Omit::Never),
        field("destination", &R::destination, Presence::Defaulted, Omit::Never),
        field("allowCloud", &R::allowCloud, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::AiProfiles> {
    using R = ui::AiProfiles;
    static constexpr std::string_view name = "AiProfiles";
    static constexpr auto fields =
        json::make_fields(field("profiles", &R::profiles, Presence::Defaulted, Omit::Never),
                          field("defaultProfile", &R::defaultProfile, Presence::Optional, Omit::NullWhenUnset),
                          field("nextId", &R::nextId, Presence::Defaulted, Omit::Never));
};

}
