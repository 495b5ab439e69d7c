#pragma once

#include "engines/engine-orq/provider/pack.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The reading lattice: for each typed word, the pack readings that its written marks allow.
namespace calvera::orq::roles {

enum class PosClass : std::uint8_t { Noun, Adjective, ProperNoun, Numeral, Verb, Pronoun, Demonstrative, Relative, Particle, Other };

[[nodiscard]] PosClass pos_class(std::string_view pos);
[[nodiscard]] bool is_nominal(PosClass c);

// What the reading cut off its stem: nothing, the verb's person suffix (and an object pronoun), the
// article, an attached pronoun, the support alif, or a dual or sound plural ending.
struct Segment {
    enum class Kind : std::uint8_t { Whole, VerbAffixes, Article, NounPronoun, SupportAlif, SoundEnding };
    Kind kind = Kind::Whole;
    std::string suffix;  // VerbAffixes: the subject suffix or mood ending, unvowelled, empty for none
    std::optional<std::string> object_pronoun;  // VerbAffixes: the attached object pronoun, unvowelled
    std::optional<char32_t> prefix;             // VerbAffixes: the imperfect's person prefix
    std::string ending;  // SoundEnding: the ending's letters (ون, ين, ان, ات ...)
    bool operator==(const Segment&) const = default;
};

struct LatticeReading {
    PosClass klass = PosClass::Other;
    std::string lemma;
    std::string vocalized;
    std::string pos;
    std::string declension;
    std::string case_;  // "case" of the form: nominative, accusative, genitive, or empty
    std::string state;
    std::string number;
    std::string gender;
    std::string person;
    std::string tense;
    std::string mood;
    std::string voice;
    Segment segment;
    std::set<std::uint8_t> transitivity;
    std::optional<std::string> pronoun;
    bool operator==(const LatticeReading&) const = default;
};

struct TokenSplit {
    std::string stem;
    std::optional<std::string> proclitic;
    bool has_article = false;
    bool ends_in_tanwin = false;
    bool operator==(const TokenSplit&) const = default;
};

struct LatticeToken {
    std::string text;
    std::vector<LatticeReading> readings;
    std::optional<TokenSplit> split;
    // The uncut word's bare letters spell a form of the pack although its typed marks gave it no
    // reading: a proclitic cut off it may be the word's own first letter.
    bool whole_known = false;
};

// The reading a pack entry gives, its segment read off the form against its lemma.
[[nodiscard]] LatticeReading pack_reading(const provider::PackEntry& entry, const provider::VerbValence& valence);

// True when every mark typed on a letter is also written on that letter of `candidate`, and both
// spell the same letters.
[[nodiscard]] bool marks_allow(std::string_view typed, std::string_view candidate);

// The readings of one typed word: pack entries (and definite-article entries) under its skeleton
// whose text the typed marks allow; failing that, a proclitic (wa, fa, bi, li, ka) cut off the
// front and the rest looked up the same way.
[[nodiscard]] LatticeToken lattice_token(const provider::OrqPack& pack, const provider::VerbValence& valence, std::string_view word,
                                         const provider::SwitchMap& switches);

// Splits a sentence at white space and at the punctuation that ends or divides it.
[[nodiscard]] std::vector<std::string> sentence_tokens(std::string_view sentence);

}
