#pragma once

#include <string>
#include <string_view>

namespace calvera::base {

// The full Unicode lower-case mapping of the root locale: the same result whatever the user's
// language ("I" gives "i" for a Turkish user too). Text ICU cannot map comes back unchanged.
[[nodiscard]] std::string unicode_lower(std::string_view text);
// The full upper-case mapping of the root locale ("ß" gives "SS"); unchanged when ICU cannot map it.
[[nodiscard]] std::string unicode_upper(std::string_view text);

// For matching what a user typed in the interface language `language`: lower case, with Turkish
// ("tr") pairing dotted İ with i and plain I with dotless ı.
[[nodiscard]] std::string search_fold_case(std::string_view text, std::string_view language);

// The text in Unicode normal form C (composed) or D (decomposed); unchanged when it cannot be
// normalised.
[[nodiscard]] std::string unicode_nfc(std::string_view text);
[[nodiscard]] std::string unicode_nfd(std::string_view text);
// Compatibility decomposition (NFKD): "ﬁ" gives "fi"; unchanged when it cannot be normalised.
[[nodiscard]] std::string unicode_nfkd(std::string_view text);

}
