/*
 * Turns the error codes of the AI assistant into the fixed English sentences the interface shows.
 * Each enumeration has a table in the order of its values, and a message overload uses the code as
 * the index into it. Request errors pass through a switch first, because three of them read
 * differently for a translation. The texts live in static storage, so the returned views stay
 * valid for the life of the process.
 */
#include "ai-config/errors.h"

#include <array>

namespace calvera::ai {

namespace {

// The position of a sentence is the value of its code: Conflict is 10 and finds the eleventh
// entry. A code inserted in the middle of AiConfigError needs its sentence at the same place here,
// or the codes after it show a neighbour's text. Too many entries do not compile, but too few do,
// and they leave empty views at the end.
constexpr std::array<std::string_view, kAiConfigErrorCount> kConfigMessages = {
    "The shared AI configuration folder is unavailable or is not an absolute path.",
    "The shared AI configuration contains a linked or unexpected filesystem entry.",
    "The shared AI configuration could not be read.",
    "The shared AI configuration could not be saved. The previous valid configuration is retained.",
    "Another Norvel application is saving AI settings. Try again shortly.",
    "The shared AI configuration is damaged. It was not overwritten.",
    "This shared AI configuration was written by a newer version. It was not overwritten.",
    "Some shared AI settings are invalid. Valid rows are available read-only until the configuration is repaired.",
    "The primary AI configuration is missing but a backup exists. Restore the backup before editing.",
    "No valid AI configuration backup is available.",
    "These AI settings changed in another application. Reload before saving this edit.",
    "Enter a valid profile name, provider, model, endpoint and credential environment variable name.",
    "Choose existing profiles and valid model identifiers for this application's ordered task routes.",
    "The provider model catalog is invalid or exceeds the supported limits.",
    "Instructions exceed the supported size or contain unsupported control characters.",
    "This shared AI profile no longer exists.",
    "The shared AI configuration has reached its supported limit.",
    "The existing application profiles could not be migrated without losing settings. They remain unchanged.",
};

// Four entries are two adjacent literals that the compiler joins. A comma lost between two entries
// would join those as well, moving the later sentences up one place and leaving Cancelled with an
// empty text.
constexpr std::array<std::string_view, kAiRequestErrorCount> kRequestMessages = {
    "No API key is available. Paste your API or Subscription Key, then test again.",
    "The key or credential reference is invalid. Paste the key without spaces or an Authorization prefix.",
    "The operating system credential vault could not be read. Unlock it or use an environment variable.",
    "Complete the profile name, provider, model and endpoint before testing.",
    "Allow cloud access for this profile before testing. Only a fixed test sentence will be sent.",
    "Connection testing supports official provider endpoints and numeric loopback Ollama only. Check the provider "
    "and endpoint.",
    "The provider rejected the key or account access. Check the key, service region and selected provider. MiniMax "
    "Subscription Keys and pay-as-you-go keys are separate.",
    "The provider reports insufficient balance, subscription usage or plan access. Check your provider account; no "
    "other key or paid fallback was used.",
    "The selected model or request is not available for this account or endpoint. Choose a supported text model "
    "and test again.",
    "The provider temporarily limited requests. Wait briefly, then test again.",
    "The connection test timed out after 20 seconds. No fallback request was sent.",
    "The provider could not be reached securely. Check your network and the endpoint.",
    "The provider did not return a valid text-model test response. Configuration has not been verified.",
    "The provider response exceeded the connection test limit.",
    "A connection test is already running.",
    "The connection test was cancelled. Its result was not applied.",
    "Connection testing is unavailable on this platform.",
    "Enable and select an AI translation route in AI settings.",
    "Allow the selected text to be sent to this provider and model for this session.",
    "Choose valid source and target languages and non-empty text.",
    "The translation exceeds the supported size. Translate a shorter selection.",
    "Translation was cancelled. No further sentence will be sent.",
};

// Several sentences promise that the previous catalog is unchanged, so code that reports TimedOut,
// Unreachable, InvalidCatalog or LimitExceeded must leave the stored list alone.
constexpr std::array<std::string_view, kCatalogErrorCount> kCatalogMessages = {
    "A model refresh is already running.",
    "Choose a supported provider or enter a model identifier manually.",
    "Live model discovery is limited to the provider's official endpoint. Enter custom models manually.",
    "Set the selected profile's credential environment variable before refreshing.",
    "The credential reference or value is not valid for an HTTP header.",
    "Model refresh timed out. The previous catalog is unchanged.",
    "The model catalog could not be reached. The previous catalog is unchanged.",
    "The provider did not authorize model listing. Check this profile's API credential and account access.",
    "The provider limited this request. Refresh again later.",
    "The provider returned an invalid model catalog. The previous catalog is unchanged.",
    "The model catalog exceeded the safety limit. The previous catalog is unchanged.",
    "Model refresh was cancelled.",
    "Model refresh is unavailable on this platform. Enter a model identifier manually.",
};

}

std::string_view message(CatalogError error)
{
    // A value outside the enumeration, such as one cast from a number, gives an empty text instead
    // of a read past the table; 13 is the first such value here.
    const auto index = static_cast<std::size_t>(error);
    return index < kCatalogMessages.size() ? kCatalogMessages[index] : std::string_view();
}

std::string_view message(AiConfigError error)
{
    const auto index = static_cast<std::size_t>(error);
    // With 18 sentences, 17 (MigrationFailed) is the last code that finds one.
    return index < kConfigMessages.size() ? kConfigMessages[index] : std::string_view();
}

std::string_view message(AiRequestError error, RequestContext context)
{
    if (context == RequestContext::Translation) {
        // Codes not listed go on to the shared table, so RateLimited reads the same in both
        // contexts. A new code whose table text speaks of a connection test needs a case here if a
        // translation can report it.
        switch (error) {
        case AiRequestError::TimedOut:
            return "Translation timed out after 20 seconds. No fallback request was sent.";
        case AiRequestError::InvalidResponse:
            return "The provider did not return a complete, valid translation.";
        case AiRequestError::AlreadyRunning:
            return "An AI translation is already running.";
        default:
            break;
        }
    }
    const auto index = static_cast<std::size_t>(error);
    return index < kRequestMessages.size() ? kRequestMessages[index] : std::string_view();
}

}
