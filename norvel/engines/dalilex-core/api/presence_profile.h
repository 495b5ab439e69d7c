#pragma once

#include "json/value.h"

#include <chrono>
#include <string>
#include <string_view>

namespace calvera::dalilex {

inline constexpr std::string_view kProfilePresenceVar = "DALILEX_PROFILE_PRESENCE";

// Whether the variable was present the first time this was asked; the answer holds for the process.
[[nodiscard]] bool presence_profile_enabled();

// The stage timings of one word, for development: written to standard error as one line when the
// profile finishes or is dropped.
class PresenceProfile {
public:
    explicit PresenceProfile(std::string word);
    ~PresenceProfile();
    PresenceProfile(const PresenceProfile&) = delete;
    PresenceProfile& operator=(const PresenceProfile&) = delete;

    // Milliseconds since the previous mark; a stage recorded again replaces its value.
    void record(std::string_view stage);
    // The line without its line break: "PRESENCE_PROFILE " and the compact JSON object.
    [[nodiscard]] std::string line() const;
    void finish();

private:
    std::string m_word;
    json::Object m_stages;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_mark;
    bool m_written = false;
};

}
