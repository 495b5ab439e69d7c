#pragma once

// Provider API keys. A profile never holds its key: its credential reference names either an
// environment variable or an entry of the desktop's secret store, and the entry holds the key
// together with the connection it was saved for (settings folder, profile, provider, protocol,
// endpoint), so a key is never sent to another connection than the one it was pasted for.
//
// The secret store itself is reached through SecretStore. This component links nothing of D-Bus:
// the desktop program installs the implementation on the desktop's secret service at start-up
// (ai-config/secret_service/), and a program that installs none has no secret store.

#include "ai-config/config.h"
#include "ai-config/exchange.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ai {

// Failures of the key operations, worded by the settings interface.
enum class KeyStoreError : std::uint8_t {
    InvalidProfile,
    InvalidKey,
    MissingKey,
    ForeignKey,
    VaultUnavailable,
    PlatformUnsupported,
};
[[nodiscard]] std::string_view message(KeyStoreError error);

inline constexpr std::string_view kKeyringPrefix = "NORVEL_KEYRING_";
inline constexpr std::string_view kSecretService = "com.norvel.ai.profiles";
// A stored record is at most this long; a longer secret is refused without being read as JSON.
inline constexpr std::size_t kVaultRecordLimit = 12'288;

// The store could not be opened, read or written; nothing else is said about why.
struct SecretStoreUnavailable {};

// Entries addressed by service and account name, holding one secret text each.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret of the entry; none when there is no such entry.
    [[nodiscard]] virtual tl::expected<std::optional<std::string>, SecretStoreUnavailable> read(
        std::string_view service, std::string_view account) = 0;
    // Creates the entry or replaces its secret.
    [[nodiscard]] virtual tl::expected<void, SecretStoreUnavailable> write(std::string_view service,
                                                                        std::string_view account,
                                                                        std::string_view secret) = 0;
    // A missing entry counts as removed.
    [[nodiscard]] virtual tl::expected<void, SecretStoreUnavailable> remove(std::string_view service,
                                                                         std::string_view account) = 0;
};

// The store every key operation of the process uses from now on; none means the platform has no
// secret store (PlatformUnsupported). Installed once, before the first worker starts.
void install_secret_store(std::shared_ptr<SecretStore> store);
[[nodiscard]] std::shared_ptr<SecretStore> installed_secret_store();

enum class ReferenceForm : std::uint8_t { None, Keyring, MalformedKeyring, Environment };
[[nodiscard]] ReferenceForm credential_reference_form(std::string_view reference);

// What one secret-store entry holds; the member names are those of the stored JSON text.
struct VaultRecord {
    std::string installation;  // "namespace", a keyword here
    std::string profile_id;
    std::string provider;
    Protocol protocol = Protocol::openAiCompatible;
    std::string base_url;
    std::string key;
};
// All six members required, a repeated one refused, others ignored.
[[nodiscard]] std::optional<VaultRecord> read_vault_record(std::string_view text);
[[nodiscard]] std::string write_vault_record(const VaultRecord& record);

// The upper-case SHA-256 of the settings folder's canonical path (the path as resolved when it
// cannot be made canonical), so a record saved for another user or installation never matches.
[[nodiscard]] tl::expected<std::string, KeyStoreError> vault_namespace();
[[nodiscard]] std::string vault_namespace_of(std::string_view folder);

// The key of a profile, with the full record check.
[[nodiscard]] tl::expected<std::string, KeyStoreError> api_key_for_profile(const AiProfile& profile);
// The same for a model-list request, whose check covers namespace, provider and base URL only.
[[nodiscard]] tl::expected<std::string, KeyStoreError> api_key_for_endpoint(std::string_view provider,
                                                                            std::string_view base_url,
                                                                            std::string_view credential_env);
// Stores the key under a new, unpredictable reference, which the profile's credentialEnv must then
// hold. An earlier entry is never overwritten or deleted.
[[nodiscard]] tl::expected<std::string, KeyStoreError> save_profile_key(const AiProfile& profile,
                                                                        std::string_view key);
// Deletes the profile's own entry; an entry of another connection is left alone (ForeignKey).
[[nodiscard]] tl::expected<void, KeyStoreError> forget_profile_key(const AiProfile& profile);

}
