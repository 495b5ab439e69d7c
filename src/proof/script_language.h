#pragma once

// The proofing language of words whose script contradicts their tag. Arabic and English are
// typed side by side without switching the language of the text, so with automatic detection on
// an Arabic word in English text is checked as Arabic and a Latin word in Arabic text as English.
// Persian and Urdu words keep their tag: their letters are not Arabic's, and the Arabic
// dictionary would flag them all.

#include <string>
#include <string_view>

namespace calvera::proof {

// Process-wide, read without a lock by every proofing pass; set from the session's option.
[[nodiscard]] bool automatic_language_detection();
void set_automatic_language_detection(bool on);

// The language tag to check the word in; `lang` itself unless it is Arabic or English and the
// word's first letter is of the other script.
[[nodiscard]] std::string guess_arabic_script_language(std::string_view word, std::string_view lang);

// Around byte `pos`: Persian ("fa") when its sentence carries Persian-only letters or digits and
// Persian function words, else the guess for the word that starts there.
[[nodiscard]] std::string language_at(std::string_view text, std::size_t pos, std::string_view lang);

}
