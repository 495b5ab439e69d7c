#pragma once

// What a provider profile kept with the interface settings must be before the assistant may use
// it: a well-formed HTTP or HTTPS endpoint and, unless the user allowed cloud use, one on this
// machine or the local network. Both checks only answer; the settings reader drops a profile that
// fails them without a message, as it cannot know which field the user meant.

#include "ui/state/ai_profile_records.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::ui {

// The number of an id "profile-N": N one or more ASCII digits (leading zeros allowed), not zero
// and within 64 bits. None for any other id.
[[nodiscard]] std::optional<std::uint64_t> parse_profile_id(std::string_view id);
[[nodiscard]] bool validate_ai_profile(const Profile& profile);
// A host whose dot-separated labels include an empty one or one that begins or ends with "-".
[[nodiscard]] bool host_labels_invalid(std::string_view host);

}
