#pragma once

// Common modern Russian words that older Russian dictionaries lack: commerce, marketing and web
// vocabulary, building materials, a few brand names, indeclinable loans, weekday abbreviations.
// The list the program carries holds base forms with a declension tag; every inflected form is
// generated from them once, on first use.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// Every form of `base` under `tag`, in the order of the tag's endings; duplicates are possible.
// Tags: "" (the base alone), "=" followed by the forms themselves, "m", "f", "fs", "no", "fia",
// "nie", "adj" and "ovat". A base that does not fit its tag, or an unknown tag, gives the base alone.
[[nodiscard]] std::vector<std::string> expand_russian_paradigm(std::string_view base, std::string_view tag);

// Whether `word` is a form of a supplement entry. Forms of names (entries written with a capital)
// count only when the word is written with a capital too; other forms in any case.
[[nodiscard]] bool russian_supplement_knows(std::string_view word);

}
