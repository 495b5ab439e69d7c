/*
 * Measures how long the stages of one word's processing take and writes them to standard error as
 * one line. Each record call closes the stage that began at the previous mark, and finish, called
 * directly or by the destructor, writes the line once.
 */
#include "engines/dalilex-core/api/presence_profile.h"

#include "base/env.h"

#include <cstdio>

namespace calvera::dalilex {

bool presence_profile_enabled()
{
    static const bool enabled = base::env::is_set(kProfilePresenceVar);
    return enabled;
}

PresenceProfile::PresenceProfile(std::string word)
    : m_word(std::move(word)), m_start(std::chrono::steady_clock::now()), m_mark(m_start)
{
}

PresenceProfile::~PresenceProfile() { finish(); }

void PresenceProfile::record(std::string_view stage)
{
    const auto now = std::chrono::steady_clock::now();
    m_stages.set(std::string(stage), json::Value(std::chrono::duration<double, std::milli>(now - m_mark).count()));
    // Uses the time taken before the value was stored, so the cost of storing counts towards the
    // next stage.
    m_mark = now;
}

std::string PresenceProfile::line() const
{
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    const double total = elapsed.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(elapsed).count();
    // Members in this order, not in key order: the line is read by people first.
    return "PRESENCE_PROFILE {\"stages_ms\":" + json::Value(m_stages).to_compact() +
           ",\"total_ms\":" + json::Value(total).to_compact() + ",\"word\":" + json::Value(m_word).to_compact() + "}";
}

void PresenceProfile::finish()
{
    if (m_written)
        return;
    // Set before writing, so the destructor adds no second line after an explicit finish.
    m_written = true;
    const std::string text = line() + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}
