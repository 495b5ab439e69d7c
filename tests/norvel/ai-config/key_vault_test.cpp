/*
 * Checks how API keys are saved, found and deleted through a credential reference in the profile.
 * A reference names either an environment variable or an entry in the installed secret store, and
 * its form alone decides which. A store entry records the connection it was saved for, and a
 * lookup compares that record with the asking profile before it hands out the key. Most cases use
 * an in-memory store that can be switched off; one uses a private secret service when available.
 * Store and environment are process-wide, so the fixture swaps them in and restores them.
 */
#include "ai-config/key_vault.h"

#include "ai-config/requests.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "base/log.h"
#include "memory_secret_store.h"
#include "private_secret_service.h"
#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace calvera::ai {
namespace {

using testing_support::TempFolder;
using testing_keyring::MemoryStore;

// The settings folder under a scratch XDG_CONFIG_HOME (created, so its path is canonical), and the
// store installed for the test; both put back afterwards.
class KeyVaultTest : public ::testing::Test {
protected:
    // The old values are saved before they are replaced, since TearDown needs them. The folder
    // must exist before a key is saved, because its path goes into each record as the namespace.
    void SetUp() override
    {
        m_saved_config_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", m_tmp.path()));
        std::filesystem::create_directories(m_tmp / "Norvel/AI");
        m_saved_store = installed_secret_store();
        install_secret_store(m_store);
    }
    // A variable that was not set before is removed again and not left as an empty string, which
    // would be a different state.
    void TearDown() override
    {
        install_secret_store(m_saved_store);
        if (m_saved_config_home)
            (void)base::env::set("XDG_CONFIG_HOME", *m_saved_config_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    // A complete, valid profile whose URL ends in a slash, so that the cases can show the slash
    // being left out of the stored record.
    static AiProfile profile()
    {
        AiProfile p;
        p.id = "ai-7";
        p.revision = 2;
        p.name = "Work";
        p.provider = "openAiCompatible";
        p.protocol = Protocol::openAiCompatible;
        p.model = "gpt-6-luna";
        p.baseUrl = "https://api.openai.com/v1/";
        p.destination = Destination::cloud;
        p.allowCloud = true;
        return p;
    }

    // The folder is made anew for each test, so every test has a namespace of its own.
    TempFolder m_tmp;
    std::shared_ptr<MemoryStore> m_store = std::make_shared<MemoryStore>();
    std::optional<std::string> m_saved_config_home;
    std::shared_ptr<SecretStore> m_saved_store;
};

TEST(KeyVault, ReferenceFormsAreReadInTheirOrder)
{
    // A store reference needs exactly 64 digits after the prefix. The table tries 63, 65, none,
    // and 64 with a lower-case last one; each counts as damaged.
    const std::string digits(64, 'A');
    struct Case {
        std::string reference;
        ReferenceForm form;
    };
    const Case cases[] = {
        {"NORVEL_KEYRING_" + digits, ReferenceForm::Keyring},
        {"NORVEL_KEYRING_" + std::string(63, 'A'), ReferenceForm::MalformedKeyring},
        {"NORVEL_KEYRING_" + std::string(63, 'A') + "a", ReferenceForm::MalformedKeyring},
        {"NORVEL_KEYRING_" + digits + "0", ReferenceForm::MalformedKeyring},
        // The prefix alone is a damaged store reference, not a variable name.
        {"NORVEL_KEYRING_", ReferenceForm::MalformedKeyring},
        {"OPENAI_API_KEY", ReferenceForm::Environment},
        {"_x", ReferenceForm::Environment},
        {"1KEY", ReferenceForm::None},
        {"MY-KEY", ReferenceForm::None},
        {"", ReferenceForm::None},
        {std::string(129, 'K'), ReferenceForm::None},
    };
    // The prefix is tested first. A damaged store reference would otherwise pass as a variable
    // name, since it too consists of capitals, digits and underscores.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(credential_reference_form(c.reference), c.form);
    }
}

TEST(KeyVault, StoredRecordsAreReadStrictly)
{
    const std::string good =
        R"({"namespace":"N","profile_id":"ai-1","provider":"anthropic","protocol":"anthropic","base_url":"https://x","key":"sk"})";
    const auto read = read_vault_record(good);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->protocol, Protocol::anthropic);
    // Writing the record back gives the same bytes, so field order and spacing are fixed as well.
    EXPECT_EQ(write_vault_record(*read), good);
    // The closing brace is cut off and an unknown member added, followed by a space. Both are
    // tolerated, so a record with extra members can still be read.
    EXPECT_TRUE(read_vault_record(good.substr(0, good.size() - 1) + R"(,"label":3} )"));

    // In order: a missing key, a repeated member, a protocol in the wrong letter case, a wrong
    // type, text after the record, the positional form, and an empty string. The settings records
    // accept the positional form, but this one does not.
    const std::string bad[] = {
        R"({"namespace":"N","profile_id":"ai-1","provider":"anthropic","protocol":"anthropic","base_url":"https://x"})",
        R"({"namespace":"N","namespace":"M","profile_id":"ai-1","provider":"anthropic","protocol":"anthropic","base_url":"https://x","key":"sk"})",
        R"({"namespace":"N","profile_id":"ai-1","provider":"anthropic","protocol":"Anthropic","base_url":"https://x","key":"sk"})",
        R"({"namespace":1,"profile_id":"ai-1","provider":"anthropic","protocol":"anthropic","base_url":"https://x","key":"sk"})",
        good + "x",
        R"(["N","ai-1","anthropic","anthropic","https://x","sk"])",
        "",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read_vault_record(text).has_value());
    }
}

TEST_F(KeyVaultTest, EnvironmentReferencesAreReadAsTheyStand)
{
    AiProfile p = profile();
    p.credentialEnv = "CALVERA_VAULT_TEST_KEY";
    ASSERT_TRUE(base::env::unset("CALVERA_VAULT_TEST_KEY"));
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::MissingKey);
    // The trailing space is not trimmed away: a variable with such a value is reported as an
    // invalid key and not as a missing one.
    ASSERT_TRUE(base::env::set("CALVERA_VAULT_TEST_KEY", "sk-abc "));
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::InvalidKey);
    ASSERT_TRUE(base::env::set("CALVERA_VAULT_TEST_KEY", "sk-abc"));
    EXPECT_EQ(*api_key_for_profile(p), "sk-abc");
    // This lookup works from provider, URL and reference alone, without a profile.
    EXPECT_EQ(*api_key_for_endpoint(p.provider, p.baseUrl, p.credentialEnv), "sk-abc");
    // Invalid names are never looked up, so the variable "1KEY" could not answer even if set.
    p.credentialEnv = "CALVERA-VAULT";
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::MissingKey);
    ASSERT_TRUE(base::env::unset("CALVERA_VAULT_TEST_KEY"));
    // A damaged store reference never falls back to a variable of the same name.
    p.credentialEnv = "NORVEL_KEYRING_" + std::string(63, 'A');
    // The variable exists and holds a usable key, so the error can only come from the form of the
    // reference.
    ASSERT_TRUE(base::env::set(p.credentialEnv, "sk-abc"));
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::ForeignKey);
    ASSERT_TRUE(base::env::unset(p.credentialEnv));
}

TEST_F(KeyVaultTest, ASavedKeyIsFoundOnlyByItsOwnConnection)
{
    AiProfile p = profile();
    const auto first = save_profile_key(p, "sk-first");
    const auto second = save_profile_key(p, "sk-first");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    // Saving the same key twice gives two references and two entries; an earlier entry is neither
    // reused nor overwritten.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(credential_reference_form(*first), ReferenceForm::Keyring);
    EXPECT_EQ(m_store->entries.size(), 2u);
    const std::string stored = m_store->entries.at({"com.norvel.ai.profiles", *first});
    // The record carries the namespace of the settings folder and the whole connection, with the
    // URL written without its trailing slash.
    EXPECT_EQ(stored, write_vault_record({vault_namespace_of(m_tmp / "Norvel/AI"), "ai-7", "openAiCompatible",
                                          Protocol::openAiCompatible, "https://api.openai.com/v1", "sk-first"}));

    p.credentialEnv = *first;
    EXPECT_EQ(*api_key_for_profile(p), "sk-first");
    // The trailing slash is not part of the connection.
    p.baseUrl = "https://api.openai.com/v1";
    EXPECT_EQ(*api_key_for_profile(p), "sk-first");

    // Each change is applied to a copy that keeps the reference, so the entry is found but no
    // longer fits. The flag tells whether the lookup by endpoint still succeeds: it compares only
    // provider and URL, so a changed profile id or protocol does not disturb it.
    struct Case {
        const char* what;
        void (*change)(AiProfile&);
        bool endpoint_matches;
    };
    const Case cases[] = {
        {"provider", [](AiProfile& q) { q.provider = "openRouter"; }, false},
        {"endpoint", [](AiProfile& q) { q.baseUrl = "https://api.openai.com/v2"; }, false},
        {"profile id", [](AiProfile& q) { q.id = "ai-8"; }, true},
        {"protocol", [](AiProfile& q) { q.protocol = Protocol::anthropic; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AiProfile q = p;
        c.change(q);
        // The profile lookup compares every one of the four fields, so each change alone is enough
        // to refuse the key.
        EXPECT_EQ(api_key_for_profile(q).error(), KeyStoreError::ForeignKey);
        const auto listing = api_key_for_endpoint(q.provider, q.baseUrl, q.credentialEnv);
        EXPECT_EQ(listing.has_value(), c.endpoint_matches);
    }

    // Another settings folder is another installation.
    TempFolder other;
    std::filesystem::create_directories(other / "Norvel/AI");
    // The profile and the store stay the same; only the settings folder moves. The namespace then
    // differs, and a copied profile cannot use the key.
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", other.path()));
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::ForeignKey);
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", m_tmp.path()));
    EXPECT_EQ(*api_key_for_profile(p), "sk-first");
}

TEST_F(KeyVaultTest, SavingChecksTheKeyThenTheProfile)
{
    AiProfile p = profile();
    EXPECT_EQ(save_profile_key(p, "Bearer sk").error(), KeyStoreError::InvalidKey);
    EXPECT_EQ(save_profile_key(p, "").error(), KeyStoreError::InvalidKey);
    // A key may have 8192 bytes but not 8193, the same limit as when a request is sent.
    EXPECT_EQ(save_profile_key(p, std::string(8193, 'k')).error(), KeyStoreError::InvalidKey);
    EXPECT_TRUE(save_profile_key(p, std::string(8192, 'k')).has_value());
    AiProfile unsaved = p;
    // Without an id the record could not be tied to a profile, so a profile has to be stored
    // before its key is.
    unsaved.id.clear();
    EXPECT_EQ(save_profile_key(unsaved, "sk").error(), KeyStoreError::InvalidProfile);
    AiProfile nameless = p;
    // A name of spaces alone counts as no name.
    nameless.name = " ";
    EXPECT_EQ(save_profile_key(nameless, "sk").error(), KeyStoreError::InvalidProfile);
    m_store->down = true;
    EXPECT_EQ(save_profile_key(p, "sk").error(), KeyStoreError::VaultUnavailable);
    // The one entry is the 8192-byte key. None of the refused saves left anything behind.
    EXPECT_EQ(m_store->entries.size(), 1u);
    // Having no store installed is a different error from an installed store that does not answer.
    install_secret_store(nullptr);
    EXPECT_EQ(save_profile_key(p, "sk").error(), KeyStoreError::PlatformUnsupported);
}

TEST_F(KeyVaultTest, LookupFailuresHaveTheirKinds)
{
    AiProfile p = profile();
    p.credentialEnv = *save_profile_key(p, "sk-ok");
    // Overwrites the entry under the profile's reference directly, past the checks of the save, so
    // that a lookup meets contents which saving would never write.
    const auto put = [&](std::string text) { m_store->entries[{"com.norvel.ai.profiles", p.credentialEnv}] = text; };

    // One byte over the record limit, and refused as an invalid key like the unreadable record
    // that follows.
    put(std::string(kVaultRecordLimit + 1, ' '));
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::InvalidKey);
    put("{}");
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::InvalidKey);
    // The record is well formed and fits the connection, so the space in the key is the only thing
    // left to refuse.
    put(write_vault_record({vault_namespace_of(m_tmp / "Norvel/AI"), "ai-7", "openAiCompatible",
                            Protocol::openAiCompatible, "https://api.openai.com/v1", "sk with space"}));
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::InvalidKey);
    m_store->down = true;
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::VaultUnavailable);
    // The store has to answer again before the next check, or the missing entry would be reported
    // as an unavailable store.
    m_store->down = false;
    m_store->entries.clear();
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::MissingKey);
    install_secret_store(nullptr);
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::PlatformUnsupported);

    // The request path words them in the client's kinds.
    EXPECT_EQ(provider_error_from(KeyStoreError::ForeignKey), ProviderError::InvalidCredential);
    // An unavailable store keeps a kind of its own, so the user is not told that the key is wrong.
    EXPECT_EQ(provider_error_from(KeyStoreError::VaultUnavailable), ProviderError::VaultUnreadable);
    EXPECT_EQ(message(KeyStoreError::ForeignKey),
              "This saved key belongs to another connection. Paste the key again for this provider and endpoint.");
}

TEST_F(KeyVaultTest, ForgettingDeletesOnlyTheProfilesOwnEntry)
{
    AiProfile p = profile();
    EXPECT_TRUE(forget_profile_key(p).has_value());  // no store reference: nothing to forget
    p.credentialEnv = *save_profile_key(p, "sk-mine");
    // The copy shares the reference but has another id. Holding a reference is not enough to
    // delete the entry; the record must belong to the profile.
    AiProfile other = p;
    other.id = "ai-9";
    EXPECT_EQ(forget_profile_key(other).error(), KeyStoreError::ForeignKey);
    EXPECT_EQ(m_store->entries.size(), 1u);
    // A failed deletion is reported and leaves the entry in place, so the same call succeeds once
    // the store is back.
    m_store->down = true;
    EXPECT_EQ(forget_profile_key(p).error(), KeyStoreError::VaultUnavailable);
    m_store->down = false;
    EXPECT_TRUE(forget_profile_key(p).has_value());
    EXPECT_TRUE(m_store->entries.empty());
    EXPECT_TRUE(forget_profile_key(p).has_value());  // already gone
}

// Keeps every log line in memory, at all levels and for all targets, so that a test can search the
// whole text for a key. The mutex guards the text because lines may arrive from other threads
// while it is read.
class CapturingLogger : public base::log::Logger {
public:
    bool enabled(base::log::Level, std::string_view) const override { return true; }
    void write(base::log::Level, std::string_view target, std::string_view message) override
    {
        std::lock_guard lock(m_mutex);
        m_text += std::string(target) + " " + std::string(message) + "\n";
    }
    std::string text() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// Searches each regular file below the folder for the text and returns the paths that hold it. An
// empty result means that no file contains it in plain form.
std::vector<std::string> files_holding(const std::string& folder, const std::string& needle)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        if (testing_keyring::read_file(entry.path()).find(needle) != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

// The whole path on the desktop's real secret service: save, look up, send, forget.
TEST_F(KeyVaultTest, TheSecretServiceKeepsTheKeyOutOfEveryFileAndTheLog)
{
    std::string why;
    // A null result means that the service could not be provided, with the reason in the string.
    // The test is then skipped and not failed.
    testing_keyring::PrivateSecretService* service = testing_keyring::PrivateSecretService::get(why);
    if (!service)
        GTEST_SKIP() << why;
    install_secret_store(service->store());
    auto logger = std::make_shared<CapturingLogger>();
    // The result tells whether this logger was really installed. If it was not, its empty text
    // would prove nothing, so the log check at the end depends on it.
    const bool ours = base::log::install_logger(logger);
    const std::string key = "sk-calvera-vault-probe-51c0de";

    AiProfile p = profile();
    const auto reference = save_profile_key(p, key);
    ASSERT_TRUE(reference.has_value());
    p.credentialEnv = *reference;
    // Writes the profile with its reference to the settings file, so that the search below has a
    // real file to look at. The next id is 8 because the profile already uses ai-7.
    ASSERT_TRUE(edit_ai_config(m_tmp / "Norvel/AI", [&](AiConfig& c) {
        c.profiles.push_back(p);
        c.nextId = 8;
        return ConfigResult<void>();
    }));
    const auto found = api_key_for_profile(p);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, key);

    // The key travels to the provider and nowhere else.
    testing_support::AiProviderStandIn server;
    server.answer("/v1/chat/completions", testing_support::ScriptedReply{401, R"({"error":{"message":"no"}})"});
    // The profile keeps its real URL, which the key was saved for, while the request goes to the
    // local server instead.
    const ProviderEndpoint here{server.base_url() + "/v1/chat/completions", true, AuthStyle::Bearer};
    const std::atomic<bool> cancel{false};
    // The scripted 401 comes back as a refused access, so the exchange got as far as the
    // provider's answer.
    EXPECT_EQ(exchange_connection_test(p, here, *found, cancel).error(), ProviderError::AccessRejected);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer " + key);

    // Saved twice, the service holds two entries, each found by its own reference.
    AiProfile again = p;
    again.credentialEnv = *save_profile_key(p, key);
    EXPECT_NE(again.credentialEnv, p.credentialEnv);
    EXPECT_EQ(*api_key_for_profile(again), key);
    // Deleting the second entry leaves the first usable: each reference stands for itself even
    // when the keys are equal.
    EXPECT_TRUE(forget_profile_key(again).has_value());
    EXPECT_EQ(api_key_for_profile(again).error(), KeyStoreError::MissingKey);
    EXPECT_EQ(*api_key_for_profile(p), key);
    EXPECT_TRUE(forget_profile_key(p).has_value());
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::MissingKey);

    EXPECT_EQ(files_holding(m_tmp.path(), key), std::vector<std::string>());
    // The service's own keyring files are encrypted with the login password.
    EXPECT_EQ(files_holding(service->home(), key), std::vector<std::string>());
    // The reference is found by the same search that finds no key, so the empty results above do
    // not come from a search that misses everything.
    EXPECT_FALSE(files_holding(m_tmp.path(), p.credentialEnv).empty());  // the reference is in config.json
    if (ours) {
        // Searched last, so that lines logged by the save, the lookups, the request and the
        // deletions are all included.
        EXPECT_EQ(logger->text().find(key), std::string::npos);
    }
}

// Without a secret service on the bus the store reports itself unavailable; nothing falls back.
TEST_F(KeyVaultTest, AnAbsentSecretServiceIsUnavailable)
{
    // Once this process has used a private service, pointing it at a bus that does not exist would
    // no longer give a reliable result.
    if (testing_keyring::PrivateSecretService::started_in_this_process())
        GTEST_SKIP() << "this process already talks to a private secret service";
    TempFolder empty;
    const std::optional<std::string> saved = base::env::get("DBUS_SESSION_BUS_ADDRESS");
    // The path lies in a new, empty folder, so no bus can be listening there.
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (empty / "no-bus")));
    install_secret_store(make_secret_service_store());
    AiProfile p = profile();
    EXPECT_EQ(save_profile_key(p, "sk-nowhere").error(), KeyStoreError::VaultUnavailable);
    // The reference is well formed, so the lookup gets as far as asking the store. A damaged one
    // would be refused earlier with another error.
    p.credentialEnv = "NORVEL_KEYRING_" + std::string(64, 'B');
    EXPECT_EQ(api_key_for_profile(p).error(), KeyStoreError::VaultUnavailable);
    // The failed save must not have put the key into a file as a substitute.
    EXPECT_EQ(files_holding(m_tmp.path(), "sk-nowhere"), std::vector<std::string>());
    if (saved)
        (void)base::env::set("DBUS_SESSION_BUS_ADDRESS", *saved);
    else
        (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
}

}
}
