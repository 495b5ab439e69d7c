#pragma once

// The two failure enumerations of the AI assistant: one for everything done to the shared settings,
// one for connection tests and translation requests. A code is the whole report: the interface shows
// its text (which is also the key of the translation table) and nothing else travels with it.

#include <cstdint>
#include <string_view>

namespace calvera::ai {

enum class AiConfigError : std::uint8_t {
    RootUnavailable,
    UnexpectedEntry,
    ReadFailed,
    SaveFailed,
    Busy,
    Damaged,
    NewerVersion,
    InvalidRows,
    BackupOnly,
    NoValidBackup,
    Conflict,
    InvalidProfile,
    InvalidRoutes,
    InvalidCatalog,
    InvalidInstructions,
    ProfileMissing,
    LimitReached,
    MigrationFailed,
};
inline constexpr std::size_t kAiConfigErrorCount = 18;

[[nodiscard]] std::string_view message(AiConfigError error);

enum class AiRequestError : std::uint8_t {
    NoApiKey,
    InvalidCredential,
    VaultUnreadable,
    IncompleteProfile,
    CloudNotAllowed,
    UnsupportedEndpoint,
    AccessRejected,
    InsufficientBalance,
    ModelUnavailable,
    RateLimited,
    TimedOut,
    Unreachable,
    InvalidResponse,
    ResponseTooLarge,
    AlreadyRunning,
    TestCancelled,
    Unavailable,
    NoRoute,
    NotAllowed,
    InvalidInput,
    InputTooLarge,
    Cancelled,
};
inline constexpr std::size_t kAiRequestErrorCount = 22;

// Where a request error is shown: a few kinds read differently in the translation pane.
enum class RequestContext : std::uint8_t { ConnectionTest, Translation };

[[nodiscard]] std::string_view message(AiRequestError error, RequestContext context = RequestContext::ConnectionTest);

// Failures of reading or refreshing a provider's model list; the catalogue kept before stays.
enum class CatalogError : std::uint8_t {
    AlreadyRunning,
    UnsupportedProvider,
    UnofficialEndpoint,
    CredentialMissing,
    CredentialInvalid,
    TimedOut,
    Unreachable,
    Unauthorized,
    RateLimited,
    InvalidCatalog,
    LimitExceeded,
    Cancelled,
    Unavailable,
};
inline constexpr std::size_t kCatalogErrorCount = 13;

[[nodiscard]] std::string_view message(CatalogError error);

}
