#include "ai-config/secret_service/secret_service_store.h"

#include <libsecret/secret.h>

#include <cstring>
#include <string>

namespace calvera::ai {

namespace {

// The schema name is part of what the service matches, so entries of another program that happen
// to use the same two attribute names are never read or removed.
const SecretSchema kSchema = {
    "com.norvel.ai.profiles",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The label the desktop's key manager shows for an entry; it names the program, never the key.
constexpr const char* kItemLabel = "Norvel AI provider key";

struct ErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

// Frees with libsecret's own routine, which clears the secret's memory first.
struct PasswordFree {
    void operator()(gchar* password) const noexcept { secret_password_free(password); }
};
using OwnedPassword = std::unique_ptr<gchar, PasswordFree>;

class SecretServiceStore final : public SecretStore {
public:
    tl::expected<std::optional<std::string>, SecretStoreUnavailable> read(std::string_view service,
                                                                         std::string_view account) override
    {
        const std::string s(service);
        const std::string a(account);
        GError* raw = nullptr;
        OwnedPassword password(
            secret_password_lookup_sync(&kSchema, nullptr, &raw, "service", s.c_str(), "account", a.c_str(), nullptr));
        const OwnedError error(raw);
        if (error)
            return tl::unexpected(SecretStoreUnavailable{});
        if (!password)
            return std::optional<std::string>();
        return std::optional<std::string>(std::string(password.get(), std::strlen(password.get())));
    }

    tl::expected<void, SecretStoreUnavailable> write(std::string_view service, std::string_view account,
                                                     std::string_view secret) override
    {
        // The service takes a NUL-terminated text: a secret holding a NUL would be cut short.
        if (secret.find('\0') != std::string_view::npos)
            return tl::unexpected(SecretStoreUnavailable{});
        const std::string s(service);
        const std::string a(account);
        std::string text(secret);
        GError* raw = nullptr;
        const gboolean stored = secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, kItemLabel,
                                                           text.c_str(), nullptr, &raw, "service", s.c_str(),
                                                           "account", a.c_str(), nullptr);
        std::fill(text.begin(), text.end(), '\0');
        const OwnedError error(raw);
        if (error || !stored)
            return tl::unexpected(SecretStoreUnavailable{});
        return {};
    }

    tl::expected<void, SecretStoreUnavailable> remove(std::string_view service, std::string_view account) override
    {
        const std::string s(service);
        const std::string a(account);
        GError* raw = nullptr;
        // False without an error means there was nothing to remove, which is what was asked.
        (void)secret_password_clear_sync(&kSchema, nullptr, &raw, "service", s.c_str(), "account", a.c_str(), nullptr);
        const OwnedError error(raw);
        if (error)
            return tl::unexpected(SecretStoreUnavailable{});
        return {};
    }
};

}

std::shared_ptr<SecretStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}
