#include "ui/state/ai_profile_records.h"

#include "json/record_io.h"
#include "ui/state/ai_profile_checks.h"

#include <set>

namespace calvera::ui {

json::Result<Profile> profile_from_json(const json::Value& value) { return json::read_tree<Profile>(value); }
json::Result<ai::Catalog> catalog_from_json(const json::Value& value) { return json::read_tree<ai::Catalog>(value); }
json::Result<ai::CatalogModel> catalog_model_from_json(const json::Value& value)
{
    return json::read_tree<ai::CatalogModel>(value);
}
json::Result<AiProfiles> ai_profiles_from_json(const json::Value& value)
{
    auto read = json::read_tree<AiProfiles>(value);
    if (!read)
        return read;
    // A profile that could send text somewhere it should not, or a second one under an id already
    // taken, is left out; the others stay usable.
    std::vector<Profile> kept;
    std::set<std::string> seen;
    for (Profile& profile : read->profiles) {
        if (!parse_profile_id(profile.id) || !validate_ai_profile(profile) || !seen.insert(profile.id).second)
            continue;
        kept.push_back(std::move(profile));
    }
    read->profiles = std::move(kept);
    // A default that named a profile left out would point at nothing.
    if (read->defaultProfile && !seen.contains(std::string(*read->defaultProfile)))
        read->defaultProfile = base::OptStr();
    return read;
}
json::Value to_json(const AiProfiles& profiles) { return json::to_tree(profiles); }

}
