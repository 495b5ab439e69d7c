/*
 * Presents a sentence's attested readings as tokens for role assignment, deriving splits and
 * readings on demand from the token's text. token_split decides whether a proclitic comes off by
 * asking lattice_cell whether the text, or what is left of it, has a reading. token_readings
 * builds the cell from that same stem, so the two agree about what the token is. split_check is
 * separate and looser, testing bare letters against the pack.
 */
#include "engines/engine-orq/roles/lattice_view.h"

#include "engines/dalilex-core/text/arabic_letters.h"

#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/roles/lattice_cell.h"
#include "engines/engine-orq/text/cutting.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <array>

namespace calvera::orq::roles {

namespace {

using dalilex::text::kAlef;
using dalilex::text::kLam;


bool has_tanwin(const text::LetterUnit& u) { return u.marks.contains(0x064B) || u.marks.contains(0x064C) || u.marks.contains(0x064D); }

bool ends_in_tanwin(std::string_view stem)
{
    const auto units = text::split_letters(stem);
    if (units.empty())
        return false;
    if (has_tanwin(units.back()))
        return true;
    // The second form is the support alif: in كِتَابًا the tanwin sits on the letter before a bare
    // alif.
    return units.size() >= 2 && units.back().letter == kAlef && units.back().marks.empty() && has_tanwin(units[units.size() - 2]);
}

// The proclitics cut off a word that has no reading of its own, each a letter and its vowel.
constexpr std::array<std::string_view, 5> kProclitics{"وَ", "فَ", "بِ", "لِ", "كَ"};

}

FlatReadings lattice_token_readings(const provider::OrqPack& pack, const std::vector<std::string>& words, const provider::SwitchMap& switches)
{
    FlatReadings flat;
    for (std::size_t w = 0; w < words.size(); ++w) {
        // token_of grows in step with readings. A word with three readings repeats its index three
        // times, and a word with none leaves a gap.
        for (auto& r : provider::token_readings(pack, text::normalize_token(words[w]), switches).readings) {
            flat.readings.push_back(std::move(r));
            flat.token_of.push_back(w);
        }
    }
    return flat;
}

// Gives an empty text when the entry has neither spelling.
std::string attested_text(const provider::PackEntry& reading) { return reading.vocalized.value_or(reading.surface.value_or(std::string())); }

std::optional<std::string> AttestedLatticeView::token_text(std::size_t i) const
{
    if (i >= m_tokens.size())
        return std::nullopt;
    return attested_text(m_tokens[i]);
}

std::optional<TokenSplit> AttestedLatticeView::token_split(std::size_t i) const
{
    if (i >= m_tokens.size())
        return std::nullopt;
    const std::string w = attested_text(m_tokens[i]);
    TokenSplit split{w, std::nullopt, false, false};
    // The whole text has priority, so وَلَدٌ is not cut at its و when the pack knows the word.
    if (lattice_cell(m_pack, m_valence, w).empty()) {
        for (std::string_view p : kProclitics) {
            // The vowel must be typed, so a bare و is never cut. The size test leaves at least one
            // character for the decode below.
            if (!std::string_view(w).starts_with(p) || w.size() == p.size())
                continue;
            std::string rest = w.substr(p.size());
            // A mark at the front of the rest would belong to the proclitic's own letter, so the
            // cut would split a letter from its marks.
            if (text::is_mark(base::utf8::decode(rest, 0).scalar) || text::letter_count(rest) < 2)
                continue;
            if (p == "لِ") {
                // li before the article drops the article's alif: لِلْكِتَابِ is لِ and الْكِتَابِ.
                const auto units = text::split_letters(rest);
                const auto& m = units.front().marks;
                // In لِلْكِتَابِ the second lam has no vowel, so the alif is restored. In لِلَيْلٍ
                // it has a fatha and belongs to the noun.
                if (units.front().letter == kLam && !m.contains(text::kFatha) && !m.contains(text::kDamma) && !m.contains(text::kKasra))
                    rest = "ا" + rest;
            }
            // When no cut gives a reading, the split keeps the whole text as stem and no
            // proclitic.
            if (!lattice_cell(m_pack, m_valence, rest).empty()) {
                split.stem = std::move(rest);
                split.proclitic = std::string(p);
                break;
            }
        }
    }
    // Both flags describe the stem after the cut, with any restored alif.
    split.has_article = text::strip_article(split.stem).has_value();
    split.ends_in_tanwin = ends_in_tanwin(split.stem);
    return split;
}

std::vector<LatticeReading> AttestedLatticeView::token_readings(std::size_t i) const
{
    const auto split = token_split(i);
    if (!split)
        return {};
    return lattice_cell(m_pack, m_valence, split->stem);
}

bool AttestedLatticeView::split_check(std::size_t i) const
{
    if (i >= m_tokens.size())
        return false;
    auto units = text::split_letters(attested_text(m_tokens[i]));
    // Drops the support alif so that كِتَابًا is looked up by the letters of كتاب.
    if (units.size() >= 2 && units.back().letter == kAlef && units.back().marks.empty() && has_tanwin(units[units.size() - 2]))
        units.pop_back();
    if (units.size() <= 1)
        return false;
    std::string letters;
    for (const auto& u : units)
        letters += base::utf8::encode(u.letter);
    // Marks are not compared, so this can hold for a token whose cell is empty because its typed
    // vowels fit no entry.
    return m_pack.entries.contains(text::lookup_skeleton(text::normalize_token(letters)));
}

}
