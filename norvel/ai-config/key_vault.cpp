/*
 * Saves, finds and deletes provider API keys through the installed secret store, or reads them
 * from an environment variable. save_profile_key writes a record that joins the key to its
 * connection and returns a fresh reference. Both api_key functions hand that reference to lookup,
 * which compares the record with the asking connection before giving the key out.
 * forget_profile_key uses the same check before it deletes. The store pointer is the shared state,
 * guarded by a mutex, and has to be installed before keyring references can work.
 */
#include "ai-config/key_vault.h"

#include "ai-config/checks.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "base/sha256.h"
#include "json/record_io.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

namespace calvera::json {

template <>
struct Record<ai::VaultRecord> {
    using R = ai::VaultRecord;
    static constexpr std::string_view name = "VaultRecord";
    // Each member is written even at its default value, since reading requires all of them.
    static constexpr auto fields = make_fields(
        field("namespace", &R::installation, Presence::Required, Omit::Never),
        field("profile_id", &R::profile_id, Presence::Required, Omit::Never),
        field("provider", &R::provider, Presence::Required, Omit::Never),
        field("protocol", &R::protocol, Presence::Required, Omit::Never),
        field("base_url", &R::base_url, Presence::Required, Omit::Never),
        field("key", &R::key, Presence::Required, Omit::Never));
};

}

namespace calvera::ai {

namespace {

// Guards only the pointer. Callers take their own shared_ptr copy, so store calls run outside the
// lock and the store lives until they finish.
std::mutex g_store_mutex;
std::shared_ptr<SecretStore> g_store;

constexpr std::size_t kEntryRandomBytes = 32;

// References must carry upper-case digits, because credential_reference_form rejects a to f as
// malformed.
std::string upper_hex(std::string hex)
{
    for (char& c : hex)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return hex;
}

std::string upper_sha256(std::string_view bytes)
{
    return upper_hex(base::sha256_hex(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

std::string_view without_trailing_slashes(std::string_view url)
{
    while (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    return url;
}

// True for empty text; the caller checks the length first.
bool is_upper_hex(std::string_view digits)
{
    return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues from what is already filled. After false the buffer may be partly filled and must not
// be used.
bool fill_random(std::span<std::uint8_t> out)
{
    std::size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

// Which members of the stored record must match the connection asking for the key.
enum class RecordCheck : std::uint8_t { WholeProfile, Endpoint };

// Borrows the caller's strings, so it must not outlive the lookup call it is built for.
struct Connection {
    std::string_view profile_id;
    std::string_view provider;
    Protocol protocol = Protocol::openAiCompatible;
    std::string_view base_url;
};

tl::expected<std::string, KeyStoreError> lookup(std::string_view reference, const Connection& connection,
                                                RecordCheck check)
{
    // Every form but Keyring is settled inside the switch; only a well-formed store reference goes
    // on to the secret store.
    switch (credential_reference_form(reference)) {
    case ReferenceForm::None:
        return tl::unexpected(KeyStoreError::MissingKey);
    case ReferenceForm::MalformedKeyring:
        return tl::unexpected(KeyStoreError::ForeignKey);
    case ReferenceForm::Environment: {
        // Read as it stands: a key pasted with a stray space is refused, not repaired.
        auto value = base::env::get_utf8(reference);
        if (!value)
            return tl::unexpected(KeyStoreError::MissingKey);
        if (!is_valid_api_key(*value))
            return tl::unexpected(KeyStoreError::InvalidKey);
        return std::move(*value);
    }
    case ReferenceForm::Keyring:
        break;
    }
    const std::shared_ptr<SecretStore> store = installed_secret_store();
    if (!store)
        return tl::unexpected(KeyStoreError::PlatformUnsupported);
    // Two layers of result: an error means the store could not be read, while a successful but
    // empty answer means it has no such entry.
    auto secret = store->read(kSecretService, reference);
    if (!secret)
        return tl::unexpected(KeyStoreError::VaultUnavailable);
    if (!*secret)
        return tl::unexpected(KeyStoreError::MissingKey);
    if ((*secret)->size() > kVaultRecordLimit)
        return tl::unexpected(KeyStoreError::InvalidKey);
    auto record = read_vault_record(**secret);
    if (!record)
        return tl::unexpected(KeyStoreError::InvalidKey);
    auto installation = vault_namespace();
    if (!installation)
        return tl::unexpected(installation.error());
    // The record's URL was trimmed when it was saved, so only the connection's side needs trimming
    // here.
    bool same = record->installation == *installation && record->provider == connection.provider &&
                record->base_url == without_trailing_slashes(connection.base_url);
    if (check == RecordCheck::WholeProfile)
        same = same && record->profile_id == connection.profile_id && record->protocol == connection.protocol;
    if (!same)
        return tl::unexpected(KeyStoreError::ForeignKey);
    // Tested after the connection check, so an entry of another connection reports ForeignKey
    // whatever its key looks like.
    if (!is_valid_api_key(record->key))
        return tl::unexpected(KeyStoreError::InvalidKey);
    return std::move(record->key);
}

}

std::string_view message(KeyStoreError error)
{
    switch (error) {
    case KeyStoreError::InvalidProfile:
        return "Save a valid profile before storing its API key.";
    case KeyStoreError::InvalidKey:
        return "Paste the API or Subscription Key itself, without spaces, quotes or an Authorization prefix.";
    case KeyStoreError::MissingKey:
        return "No API key is available. Paste a key or configure the advanced environment variable.";
    case KeyStoreError::ForeignKey:
        return "This saved key belongs to another connection. Paste the key again for this provider and endpoint.";
    case KeyStoreError::VaultUnavailable:
        return "The operating system credential vault is unavailable. No key was written to configuration files. "
               "Use the advanced environment variable or unlock the vault.";
    case KeyStoreError::PlatformUnsupported:
        return "Secure key storage is unavailable on this platform.";
    }
    // Only a value outside the enumeration gets here; it yields empty text.
    return {};
}

void install_secret_store(std::shared_ptr<SecretStore> store)
{
    const std::lock_guard lock(g_store_mutex);
    g_store = std::move(store);
}

std::shared_ptr<SecretStore> installed_secret_store()
{
    const std::lock_guard lock(g_store_mutex);
    return g_store;
}

ReferenceForm credential_reference_form(std::string_view reference)
{
    // The prefix decides: a damaged store reference is never read as a variable name, so a key
    // lookup cannot end up in the environment because a reference was cut short.
    if (reference.starts_with(kKeyringPrefix)) {
        const std::string_view digits = reference.substr(kKeyringPrefix.size());
        // 64 digits are the hex length of a SHA-256, which is what save_profile_key appends to the
        // prefix.
        return digits.size() == 64 && is_upper_hex(digits) ? ReferenceForm::Keyring : ReferenceForm::MalformedKeyring;
    }
    return is_credential_env_form(reference) ? ReferenceForm::Environment : ReferenceForm::None;
}

std::optional<VaultRecord> read_vault_record(std::string_view text)
{
    if (text.size() > kVaultRecordLimit)
        return std::nullopt;
    // One object: the reader would also take the positional array form, which no writer makes.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '{')
        return std::nullopt;
    auto record = json::read_json<VaultRecord>(text);
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

std::string write_vault_record(const VaultRecord& record) { return json::to_compact_string(record); }

std::string vault_namespace_of(std::string_view folder)
{
    std::error_code ec;
    // Resolves symbolic links, so different paths to one folder give the same hash. It needs an
    // existing path, and the error_code overload reports failure without throwing.
    const std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(folder), ec);
    if (!ec)
        return upper_sha256(canonical.native());
    // The fallback tidies the path by text alone: "/a/../b" is hashed as "/b". If even that fails,
    // the folder is hashed as given.
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(folder), ec);
    return upper_sha256(ec ? std::string(folder) : absolute.lexically_normal().native());
}

tl::expected<std::string, KeyStoreError> vault_namespace()
{
    auto root = ai_config_root();
    if (!root)
        return tl::unexpected(KeyStoreError::InvalidProfile);
    return vault_namespace_of(*root);
}

tl::expected<std::string, KeyStoreError> api_key_for_profile(const AiProfile& profile)
{
    return lookup(profile.credentialEnv, {profile.id, profile.provider, profile.protocol, profile.baseUrl},
                  RecordCheck::WholeProfile);
}

tl::expected<std::string, KeyStoreError> api_key_for_endpoint(std::string_view provider, std::string_view base_url,
                                                              std::string_view credential_env)
{
    // The empty profile id and the protocol are placeholders; the Endpoint check never compares
    // them.
    return lookup(credential_env, {{}, provider, Protocol::openAiCompatible, base_url}, RecordCheck::Endpoint);
}

tl::expected<std::string, KeyStoreError> save_profile_key(const AiProfile& profile, std::string_view key)
{
    // Key, profile and settings folder are checked before anything is written, so a refusal here
    // leaves the store untouched.
    if (!is_valid_api_key(key))
        return tl::unexpected(KeyStoreError::InvalidKey);
    if (profile.id.empty() || !validate_profile(profile))
        return tl::unexpected(KeyStoreError::InvalidProfile);
    auto installation = vault_namespace();
    if (!installation)
        return tl::unexpected(installation.error());
    const std::string base_url(without_trailing_slashes(profile.baseUrl));
    // Indexes the name table by the enumerator's value, so the table must keep the order of
    // Protocol.
    const std::string protocol(json::Enum<Protocol>::names[static_cast<std::size_t>(profile.protocol)]);

    // Serialized as a JSON array, so the borders between members count: "ab","c" and "a","bc" give
    // different hashes.
    const std::vector<std::string> binding = {*installation, profile.id, profile.provider, protocol, base_url};
    const std::string binding_reference = std::string(kKeyringPrefix) + upper_sha256(json::to_compact_string(binding));
    std::array<std::uint8_t, kEntryRandomBytes> fresh{};
    if (!fill_random(fresh))
        return tl::unexpected(KeyStoreError::VaultUnavailable);
    // The seed is the 15-character prefix, 64 hex digits and 32 random bytes, 111 bytes in all.
    // The random part gives a second save of the same profile a new reference, so the earlier
    // entry stays as it was.
    std::string seed = binding_reference;
    seed.append(reinterpret_cast<const char*>(fresh.data()), fresh.size());
    std::string reference = std::string(kKeyringPrefix) + upper_sha256(seed);

    const std::shared_ptr<SecretStore> store = installed_secret_store();
    if (!store)
        return tl::unexpected(KeyStoreError::PlatformUnsupported);
    std::string secret = write_vault_record({*installation, profile.id, profile.provider, profile.protocol, base_url,
                                             std::string(key)});
    const bool written = store->write(kSecretService, reference, secret).has_value();
    std::fill(secret.begin(), secret.end(), '\0');
    if (!written)
        return tl::unexpected(KeyStoreError::VaultUnavailable);
    return reference;
}

tl::expected<void, KeyStoreError> forget_profile_key(const AiProfile& profile)
{
    // An environment variable or an empty reference has no entry to delete, so this succeeds at
    // once. A malformed keyring reference does go on, and ends as ForeignKey.
    if (!profile.credentialEnv.starts_with(kKeyringPrefix))
        return {};
    // Only an entry that proves to be this profile's own is deleted.
    auto key = api_key_for_profile(profile);
    // An entry already gone counts as forgotten, so repeating the call succeeds. Any other
    // failure, an unreadable record included, returns before the removal and leaves the entry in
    // place.
    if (!key)
        return key.error() == KeyStoreError::MissingKey ? tl::expected<void, KeyStoreError>()
                                                        : tl::unexpected(key.error());
    std::fill(key->begin(), key->end(), '\0');
    const std::shared_ptr<SecretStore> store = installed_secret_store();
    if (!store)
        return tl::unexpected(KeyStoreError::PlatformUnsupported);
    if (!store->remove(kSecretService, profile.credentialEnv))
        return tl::unexpected(KeyStoreError::VaultUnavailable);
    return {};
}

}
