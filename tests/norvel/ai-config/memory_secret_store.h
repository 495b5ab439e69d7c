#pragma once

// A secret store in memory for the tests of what is built on the store, with a switch for a store
// that cannot be reached.

#include "ai-config/key_vault.h"

#include <map>
#include <string>
#include <utility>

namespace calvera::ai::testing_keyring {

// Entries in memory, with switches for a store that cannot be reached.
class MemoryStore : public SecretStore {
public:
    tl::expected<std::optional<std::string>, SecretStoreUnavailable> read(std::string_view service,
                                                                         std::string_view account) override
    {
        if (down)
            return tl::unexpected(SecretStoreUnavailable{});
        const auto found = entries.find({std::string(service), std::string(account)});
        if (found == entries.end())
            return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }
    tl::expected<void, SecretStoreUnavailable> write(std::string_view service, std::string_view account,
                                                     std::string_view secret) override
    {
        if (down)
            return tl::unexpected(SecretStoreUnavailable{});
        entries[{std::string(service), std::string(account)}] = std::string(secret);
        return {};
    }
    tl::expected<void, SecretStoreUnavailable> remove(std::string_view service, std::string_view account) override
    {
        if (down)
            return tl::unexpected(SecretStoreUnavailable{});
        entries.erase({std::string(service), std::string(account)});
        return {};
    }

    std::map<std::pair<std::string, std::string>, std::string> entries;
    bool down = false;
};

}
