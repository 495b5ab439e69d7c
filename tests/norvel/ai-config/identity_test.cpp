/*
 * Checks how the author's name is cleaned, chosen, edited and stored. A typed name passes through
 * one cleaning step, and the name shown is the explicit one, then the offered fallback, then the
 * default. The identity remembers the name it last displayed, so a refresh can tell a user's edit
 * of the field from its own output. Only the explicit name is saved.
 */
#include "ai-config/identity.h"

#include <gtest/gtest.h>

namespace calvera::ai {
namespace {

TEST(AuthorIdentity, TypedNamesAreCleaned)
{
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    const std::string letters255(255, 'a');
    // The limit is 255 characters after cleaning. In the last row 254 letters, one Arabic letter
    // and an x make 256 characters in 257 bytes; the x is cut and the two-byte letter stays whole.
    const Case cases[] = {
        {"  Layla Haddad \n", "Layla Haddad"},
        {" \t\r\n ", std::nullopt},
        {"", std::nullopt},
        // A tab is a control character: dropped, not turned into a space.
        {"Layla\tHaddad", "LaylaHaddad"},
        {std::string(300, 'b'), std::string(255, 'b')},
        // Dropped control characters do not count towards the limit.
        {std::string(10, '\x01') + letters255, letters255},
        {"\xC2\x85Name\x7F", "Name"},  // U+0085 and DEL
        {"\x01 Name \x02", "Name"},     // trimmed again after the drop
        {"ليلى حداد", "ليلى حداد"},
        {std::string(254, 'c') + "ل" + "x", std::string(254, 'c') + "ل"},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clean_user_name(c.text), c.name);
    }
}

TEST(AuthorIdentity, TheAuthorIsTheExplicitNameThenTheFallbackThenTheDefault)
{
    Identity identity;
    std::string field = "something";
    // The previous text of the field is overwritten, and the name shown is also recorded in the
    // identity.
    resolve_author_name(identity, field);
    EXPECT_EQ(field, "Norvel User");
    EXPECT_EQ(identity.display_name, "Norvel User");
    identity.fallback_name = "Offered";
    resolve_author_name(identity, field);
    EXPECT_EQ(field, "Offered");
    identity.explicitName = "Chosen";
    resolve_author_name(identity, field);
    EXPECT_EQ(field, "Chosen");
    EXPECT_EQ(identity.display_name, "Chosen");

    std::string target = "old";
    std::optional<std::string> remembered;
    fill_author_name(target, remembered, "  Sami\x01 ");
    EXPECT_EQ(target, "Sami");
    EXPECT_EQ(remembered, "Sami");
    // A name that cleans to nothing gives the default, in the target as well as in the remembered
    // name.
    fill_author_name(target, remembered, "\t");
    EXPECT_EQ(target, "Norvel User");
    EXPECT_EQ(remembered, "Norvel User");
}

TEST(AuthorIdentity, LoadingTakesTheStoredOrTheLegacyName)
{
    // Former defaults are not frozen as the user's own name.
    for (const char* legacy : {"Norvel User", " Scribova User ", "", "  "}) {
        SCOPED_TRACE(legacy);
        EXPECT_EQ(identity_from_settings(std::nullopt, legacy), Identity{});
    }
    EXPECT_EQ(identity_from_settings(std::nullopt, " Hana\t").explicitName, "Hana");
    Identity stored;
    stored.explicitName = " Rami ";
    stored.fallback_name = "x";
    stored.display_name = "y";
    const Identity loaded = identity_from_settings(stored, "Legacy");
    // Only the explicit name is taken from a stored identity, and it is cleaned again. Fallback
    // and display name are dropped, to be worked out afresh.
    EXPECT_EQ(loaded.explicitName, "Rami");
    EXPECT_FALSE(loaded.fallback_name);
    EXPECT_FALSE(loaded.display_name);
    // This cleans to nothing, yet the legacy name is still not used: that a stored identity exists
    // is what counts.
    stored.explicitName = "\x01";
    EXPECT_FALSE(identity_from_settings(stored, "Legacy").explicitName);
    stored.explicitName.reset();
    EXPECT_FALSE(identity_from_settings(stored, "Legacy").explicitName);  // a stored identity wins
}

TEST(AuthorIdentity, EditsOfTheNameFieldAreTakenOver)
{
    Identity identity;
    identity.explicitName = "Mona";
    std::string field;
    // Nothing has been displayed yet, so the empty field is not taken as the user clearing the
    // name, and "Mona" survives.
    refresh_identity(identity, field, std::string("Offered"));
    EXPECT_EQ(field, "Mona");
    // The field still shows the display name: nothing changes.
    refresh_identity(identity, field, std::string("Offered"));
    EXPECT_EQ(identity.explicitName, "Mona");

    EXPECT_EQ(identity_with_edited_name(identity, " Mona Z ").explicitName, "Mona Z");
    EXPECT_EQ(identity_with_edited_name(identity, "Mona").explicitName, "Mona");
    EXPECT_EQ(identity.explicitName, "Mona");  // the preview changes nothing

    field = " Mona Z ";
    // The field differs from the displayed "Mona", so its cleaned text becomes the explicit name
    // and is written back without the spaces.
    refresh_identity(identity, field, std::string("Offered"));
    EXPECT_EQ(identity.explicitName, "Mona Z");
    EXPECT_EQ(field, "Mona Z");
    // Clearing the field removes the explicit name; the fallback shows, then the default.
    field = "";
    refresh_identity(identity, field, std::string(" Offered "));
    EXPECT_FALSE(identity.explicitName);
    EXPECT_EQ(field, "Offered");
    refresh_identity(identity, field, std::nullopt);
    EXPECT_EQ(field, "Norvel User");
}

TEST(AuthorIdentity, OnlyTheExplicitNameIsSaved)
{
    Identity identity;
    identity.explicitName = "Nour";
    identity.display_name = "Nour";
    EXPECT_EQ(write_identity(identity), R"({"explicitName":"Nour"})");
    EXPECT_EQ(read_identity(R"({"explicitName":"Nour","other":1})")->explicitName, "Nour");
    EXPECT_FALSE(read_identity(R"({"explicitName":null})")->explicitName);
    EXPECT_FALSE(read_identity("{}")->explicitName);
    // A repeated key fails the read, while the unknown key above is skipped and a null or missing
    // name reads as no name.
    EXPECT_FALSE(read_identity(R"({"explicitName":"a","explicitName":"b"})"));
    EXPECT_FALSE(read_identity(R"({"explicitName":3})"));
}

}
}
