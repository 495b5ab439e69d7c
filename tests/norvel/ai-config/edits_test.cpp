/*
 * Exercises the edits of the stored AI settings, each case on a temporary folder of its own. An
 * edit loads the settings, checks what it is given and returns the new settings or an error.
 * Profiles, app routes and general instructions carry a revision: the caller sends back the one it
 * loaded, and a stale one is refused as a conflict. Deleting a profile also reaches into the app
 * routes, and migration moves an app's older profiles into the shared list.
 */
#include "ai-config/edits.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace calvera::ai {
namespace {

// The id stays empty and the revision zero, which makes saving this a creation and not a
// replacement.
AiProfile cloud_profile()
{
    AiProfile p;
    p.name = "Cloud";
    p.provider = "openAiCompatible";
    p.protocol = Protocol::openAiCompatible;
    p.baseUrl = "https://api.openai.com/v1";
    p.model = "gpt-6-luna";
    p.destination = Destination::cloud;
    p.allowCloud = true;
    return p;
}

TEST(AiEdits, ProfilesAreCreatedReplacedAndCheckedByRevision)
{
    testing_support::TempFolder tmp;
    const auto created = save_ai_profile(tmp.path(), cloud_profile());
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->id, "ai-1");
    AiProfile stored = created->config.profiles.at(0);
    EXPECT_EQ(stored.revision, 1u);

    AiProfile renamed = stored;
    renamed.name = "Renamed";
    const auto after_rename = save_ai_profile(tmp.path(), renamed);
    ASSERT_TRUE(after_rename.has_value());
    // A new name leaves the cloud consent in place. A new model, tried below, withdraws it
    // although the saved profile still asks for it.
    EXPECT_TRUE(after_rename->config.profiles[0].allowCloud);
    EXPECT_EQ(after_rename->config.profiles[0].revision, 2u);

    // Based on the first load: refused, and the stored profile stays.
    EXPECT_EQ(save_ai_profile(tmp.path(), stored).error(), AiConfigError::Conflict);
    AiProfile moved = after_rename->config.profiles[0];
    moved.model = "gpt-6.1-sol";
    const auto after_move = save_ai_profile(tmp.path(), moved);
    ASSERT_TRUE(after_move.has_value());
    EXPECT_FALSE(after_move->config.profiles[0].allowCloud);

    AiProfile stranger = cloud_profile();
    // An id that is not stored is an error; it does not create a profile under that id.
    stranger.id = "my-own-id";
    EXPECT_EQ(save_ai_profile(tmp.path(), stranger).error(), AiConfigError::ProfileMissing);
    AiProfile invalid = cloud_profile();
    // The only change is https to http: a profile for a remote host may not use the plain form.
    invalid.baseUrl = "http://api.openai.com/v1";
    EXPECT_EQ(save_ai_profile(tmp.path(), invalid).error(), AiConfigError::InvalidProfile);
}

TEST(AiEdits, RoutesInstructionsCataloguesAndDeletion)
{
    testing_support::TempFolder tmp;
    const std::string id = save_ai_profile(tmp.path(), cloud_profile())->id;
    AppRoutes routes;
    routes.defaultProfile = id;
    // Both tasks point at the same profile, one without a model of its own and one with a model,
    // so the deletion below has to clear both kinds of choice.
    routes.tasks.insert_or_assign("translate", TaskRoute{false, {{id, base::OptStr()}}});
    routes.tasks.insert_or_assign("rewrite", TaskRoute{false, {{id, "gpt-6.1-sol"}}});
    // Tab and line feed are accepted in instructions, while the bell character further down is
    // refused.
    routes.taskInstructions.insert_or_assign("translate", "Keep\tit\nshort.");
    const auto stored = update_ai_config(tmp.path(), "writer", routes);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->apps.find(std::string_view("writer"))->second.revision, 1u);
    // The local routes still carry revision 0 while the stored ones are at 1, so sending them
    // again is a conflict.
    EXPECT_EQ(update_ai_config(tmp.path(), "writer", routes).error(), AiConfigError::Conflict);

    AppRoutes bad;
    // The choice names a profile that does not exist, which makes the routes invalid.
    bad.tasks.insert_or_assign("translate", TaskRoute{true, {{"nobody", base::OptStr()}}});
    EXPECT_EQ(update_ai_config(tmp.path(), "other", bad).error(), AiConfigError::InvalidRoutes);
    AppRoutes bell;
    bell.taskInstructions.insert_or_assign("ocr", "ring\x07");
    EXPECT_EQ(update_ai_config(tmp.path(), "other", bell).error(), AiConfigError::InvalidInstructions);

    EXPECT_TRUE(save_general_instructions(tmp.path(), "Be brief.", 0));
    // The first save expected revision 0 and moved it on, so a second save expecting 0 comes too
    // late.
    EXPECT_EQ(save_general_instructions(tmp.path(), "Again", 0).error(), AiConfigError::Conflict);

    const Catalog newer{"deepSeek", 200, "live", "", {{"deepseek-flash", "Flash", std::nullopt, {}, {}}}, true};
    ASSERT_TRUE(store_ai_catalog(tmp.path(), newer));
    Catalog older = newer;
    older.fetchedAt = 100;
    // A catalogue fetched at 100 may not replace the one fetched at 200, so a late reply cannot
    // undo a newer one.
    EXPECT_EQ(store_ai_catalog(tmp.path(), older).error(), AiConfigError::Conflict);
    const std::uint64_t revision = load_ai_config(tmp.path())->revision;
    EXPECT_EQ(store_ai_catalog(tmp.path(), newer)->revision, revision);  // identical: nothing written

    const auto deleted = delete_ai_profile(tmp.path(), id);
    ASSERT_TRUE(deleted.has_value());
    // Deletion removes each reference to the profile: the default is cleared and the choices are
    // emptied, but the task entries remain. The routes changed with it, so their revision goes
    // from 1 to 2.
    const AppRoutes& left = deleted->apps.find(std::string_view("writer"))->second;
    EXPECT_FALSE(left.defaultProfile.has_value());
    EXPECT_TRUE(left.tasks.find(std::string_view("translate"))->second.choices.empty());
    EXPECT_TRUE(left.tasks.find(std::string_view("rewrite"))->second.choices.empty());
    EXPECT_EQ(left.revision, 2u);
    EXPECT_EQ(delete_ai_profile(tmp.path(), id).error(), AiConfigError::ProfileMissing);
    // No row is rejected on reading back, so the edits left nothing in the file that points to the
    // deleted profile or is otherwise invalid.
    EXPECT_EQ(load_ai_config(tmp.path())->invalid_rows, 0u);
}

TEST(AiEdits, OlderProfilesAreMigratedOnce)
{
    testing_support::TempFolder tmp;
    const auto legacy = [](std::string_view text) { return *json::parse(text); };
    // Returns the raw bytes of the settings file, or an empty string when it is absent or
    // unreadable. Comparing bytes shows that nothing was written, which comparing loaded values
    // would not.
    const auto file = [&] {
        auto bytes = read_ai_config_file(tmp.path(), kConfigFile);
        return bytes && *bytes ? **bytes : std::string();
    };
    ASSERT_TRUE(save_ai_profile(tmp.path(), cloud_profile()).has_value());  // ai-1 exists already

    // Refusals change nothing.
    const std::string before = file();
    // In order: an unsupported version, profiles that are not a list, a top level that is not an
    // object, a repeated id, an empty id, a wrong field type, and a default that names no listed
    // profile.
    const std::string refused[] = {
        R"({"version":2,"profiles":[]})",
        R"({"profiles":{}})",
        R"([])",
        R"({"profiles":[{"id":"p","name":"A","model":"m"},{"id":"p","name":"B","model":"m"}]})",
        R"({"profiles":[{"id":"","name":"A","model":"m"}]})",
        R"({"profiles":[{"id":"p","name":"A","model":"m","allowCloud":"yes"}]})",
        R"({"profiles":[{"id":"p","name":"A","model":"m"}],"defaultProfile":"q"})",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(migrate_app_profiles(tmp.path(), "writer", legacy(text)).error(), AiConfigError::MigrationFailed);
    }
    // Here the legacy value is not at fault; the app name with its space is refused.
    EXPECT_EQ(migrate_app_profiles(tmp.path(), "bad app", legacy("{}")).error(), AiConfigError::MigrationFailed);
    EXPECT_EQ(file(), before);

    const auto moved = migrate_app_profiles(
        tmp.path(), "writer",
        legacy(R"({"version":1,"profiles":[{"id":"old-b","name":"B","model":"m1"},{"id":"old-a","name":"A","model":"m2"}],"defaultProfile":"old-a","nextId":9})"));
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->moved);
    ASSERT_EQ(moved->config.profiles.size(), 3u);
    // New ids follow the list's order and continue from the stored profiles: ai-1 is taken, so
    // old-b becomes ai-2 and old-a becomes ai-3. The legacy nextId of 9 has no influence.
    EXPECT_EQ(moved->config.profiles[1].id, "ai-2");
    EXPECT_EQ(moved->config.profiles[1].name, "B");
    EXPECT_EQ(moved->config.profiles[1].revision, 1u);
    EXPECT_EQ(moved->config.profiles[2].id, "ai-3");
    const AppRoutes& routes = moved->config.apps.find("writer")->second;
    // The default is translated through the same mapping, from old-a to ai-3.
    EXPECT_EQ(routes.defaultProfile, base::OptStr("ai-3"));
    EXPECT_EQ(routes.revision, 1u);
    const Migration& record = moved->config.migrations.find("writer")->second;
    EXPECT_TRUE(record.complete);
    EXPECT_EQ(record.profileIds.find("old-b")->second, "ai-2");

    // The second call finds the complete record and writes nothing.
    const std::string after = file();
    const auto again = migrate_app_profiles(tmp.path(), "writer", legacy(R"({"profiles":[{"id":"x","name":"X","model":"m"}]})"));
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->moved);
    EXPECT_EQ(file(), after);

    // An empty list is a complete migration that stores no routes.
    const auto empty = migrate_app_profiles(tmp.path(), "reader", legacy(R"({"profiles":[]})"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->moved);
    EXPECT_TRUE(empty->config.migrations.find("reader")->second.complete);
    EXPECT_TRUE(empty->config.migrations.find("reader")->second.profileIds.empty());
    EXPECT_EQ(empty->config.apps.find("reader"), empty->config.apps.end());
}

}
}
