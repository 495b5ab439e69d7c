#include "ui/state/ai_profile_records.h"

#include "json/record_io.h"

namespace calvera::ui {

json::Result<Profile> profile_from_json(const json::Value& value) { return json::read_tree<Profile>(value); }
json::Result<ai::Catalog> catalog_from_json(const json::Value& value) { return json::read_tree<ai::Catalog>(value); }
json::Result<ai::CatalogModel> catalog_model_from_json(const json::Value& value)
{
    return json::read_tree<ai::CatalogModel>(value);
}
json::Result<AiProfiles> ai_profiles_from_json(const json::Value& value) { return json::read_tree<AiProfiles>(value); }
json::Value to_json(const AiProfiles& profiles) { return json::to_tree(profiles); }

}
