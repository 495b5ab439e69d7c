#pragma once

#include "engines/dalilex-core/text/arabic_text.h"

#include <string>
#include <string_view>

// Exact comparisons of Arabic words that come from the dictionary's readings, the meanings
// database and the verbs database, which may spell one word in composed or decomposed hamza forms
// and with or without its case ending.
namespace calvera::dalilex::meanings {

// A mark of the Arabic block (harakat, Quranic marks, superscript alef).
using text::is_arabic_mark;
// Canonical composition restricted to the Arabic block; a text holding any other non-ASCII
// character is returned unchanged.
[[nodiscard]] std::string arabic_nfc(std::string_view text);
// A vocalized headword without its case ending and without a shadda on its first letter.
[[nodiscard]] std::string headword_key(std::string_view text);
// An English gloss in ASCII lower case without outer white space.
[[nodiscard]] std::string gloss_key(std::string_view text);

// "lx_" and the first 16 hexadecimal digits of the SHA-256 of the five normalised texts written as a
// compact JSON array: how the readings data set names its lexemes.
[[nodiscard]] std::string recipe_lexeme_id(std::string_view kind, std::string_view lemma, std::string_view root,
                                           std::string_view cell, std::string_view source);
// The line that explains a rebuilt verb id.
[[nodiscard]] std::string recipe_explanation(std::string_view kind, std::string_view cell, std::string_view source,
                                             std::string_view id);

// A lookup token: at most 128 bytes, no white space and no control character.
[[nodiscard]] bool is_plain_token(std::string_view text);
// One of the twelve parts of speech the meanings know.
[[nodiscard]] bool meaning_pos_class(std::string_view pos);
// A leading proclitic letter (و ف س ل أ) with its fatha written after it.
[[nodiscard]] std::string mark_proclitic(std::string_view text);

}
