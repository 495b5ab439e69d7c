/*
 * Judges a noun's declension from its written vowels, working on letter clusters, each a base
 * letter with its marks. One function runs a stem through a series of shape tests and answers true
 * only if none of them objects; the other fills plural templates with the root and lets those that
 * fit the stem vote on a class. Both are cautious: false or none means that the evidence does not
 * settle the matter, not that the opposite holds.
 */
#include "engines/engine-dalilex/dataset/noun_shape.h"


#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <set>

namespace calvera::dalilex::dataset {

namespace {

using text::kFathatan;
using text::kKasratan;
using text::kFatha;
using text::kDamma;
using text::kKasra;
using text::kShadda;
using text::kSukun;
using text::kAlef;
using text::kAlefHamzaAbove;
using text::kAlefWasla;
using text::kWaw;
using text::kAlefMaqsura;
using text::kYeh;
using text::kHamza;
using text::kTehMarbuta;
using text::kMeem;
using text::kNoon;

using text::LetterCluster;


bool weak(char32_t c) { return c == kAlef || c == kWaw || c == kAlefMaqsura || c == kYeh; }

bool carries(const LetterCluster& c, char32_t mark) { return text::to_chars(c.marks).find(mark) != std::u32string::npos; }

bool ends_with_weak_letter(std::string_view text)
{
    const std::u32string chars = text::to_chars(text);
    return !chars.empty() && weak(chars.back());
}

// A letter before the last must show its vowel or sukun; a shadda alone says too little.
bool vocalized(const LetterCluster& c)
{
    const std::u32string marks = text::to_chars(c.marks);
    for (char32_t m : marks) {
        // The range runs over the three tanween marks and the three short vowels, which are
        // adjacent in Unicode; sukun comes after shadda and so is tested by itself.
        if ((m >= kFathatan && m <= kKasra) || m == kSukun)
            return true;
    }
    return carries(c, kShadda) && marks.size() > 1;
}

bool alef_with_fatha(const LetterCluster& c) { return (c.base == kAlef || c.base == kAlefHamzaAbove) && carries(c, kFatha); }

// True means that the ending raises no objection, which includes words without alef and noon at
// the end. It is false for a fatha before the alef with a sukun before that, as in سَكْرَان.
bool alef_noon_ending(const std::vector<LetterCluster>& c)
{
    const std::size_t n = c.size();
    if (n < 2 || c[n - 2].base != kAlef || c[n - 1].base != kNoon)
        return true;
    return !(n >= 4 && carries(c[n - 3], kFatha) && carries(c[n - 4], kSukun));
}

}

// The tests run from general to particular and the first objection ends them. A false answer does
// not prove a diptote: مَكْتَب is turned down merely for having the مَفْعَل shape.
bool triptote_shape(std::string_view stem, std::string_view root)
{
    if (stem.empty() || stem == "n/a" || stem == "unknown")
        return false;
    std::string s = text::normalize_arabic_marks(stem);
    // An accusative ending, with its two characters in either order, is cut off before the letters
    // are counted. With a weak-final root the alef may stand for the root's own last letter, as in
    // عَصًا, so nothing is decided. Each character takes two bytes in UTF-8, hence the four.
    if (s.ends_with("\u064B\u0627") || s.ends_with("\u0627\u064B")) {
        if (ends_with_weak_letter(text::strip_diacritics(root)))
            return false;
        s.resize(s.size() - 4);
    }
    const std::vector<LetterCluster> c = text::letter_clusters(s);
    const std::size_t n = c.size();
    if (n < 2 || c[0].base == 0)
        return false;
    // Weak letters are let off because they may be long vowels, which are written without a mark;
    // the last letter is let off because its mark depends on case.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!weak(c[i].base) && c[i].base != kAlefWasla && !vocalized(c[i]))
            return false;
    }
    const char32_t last = c[n - 1].base;
    if (last == kAlefMaqsura || last == kAlef || (last == kHamza && c[n - 2].base == kAlef))
        return false;
    // A doubled last letter is a full consonant, so عَرَبِيّ gets past this test.
    if (weak(last) && !carries(c[n - 1], kShadda))
        return false;
    if (carries(c[n - 1], kKasratan) && ends_with_weak_letter(root))
        return false;
    // The broad plural shapes: after fatha and alef, a doubled last letter (فَعَالّ) or a kasra two or
    // three letters from the end (مَفَاعِل، مَفَاعِيل), unless the word ends in teh marbuta.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!carries(c[i], kFatha) || c[i + 1].base != kAlef)
            continue;
        const std::size_t k = i + 2;
        if (k > n)
            continue;
        // r counts the letters after the alef, and k is the first of them. In مَفَاعِل the alef is
        // at 2, so k is 3 and r is 2, and the kasra on ع rejects the stem. In مَفَاعِيل r is 3,
        // and the yeh must be without a vowel.
        const std::size_t r = n - k;
        if (r == 1 && carries(c[k], kShadda))
            return false;
        if (r >= 2 && carries(c[k], kKasra) && last != kTehMarbuta) {
            if (r == 2)
                return false;
            if (r == 3 && c[k + 1].base == kYeh && !carries(c[k + 1], kFatha) && !carries(c[k + 1], kDamma) && !carries(c[k + 1], kKasra))
                return false;
        }
    }
    // What is left depends on the number of letters: أَشَدّ and عُمَر are shapes of three, أَحْمَر
    // and ثُلَاث of four.
    switch (n) {
    case 2:
        return true;
    case 3:
        if (alef_with_fatha(c[0]) && carries(c[1], kFatha) && carries(c[2], kShadda))
            return false;
        return !(carries(c[0], kDamma) && carries(c[1], kFatha));
    case 4:
        if (alef_with_fatha(c[0]) && carries(c[1], kSukun) && carries(c[2], kFatha))
            return false;
        if (carries(c[0], kDamma) && carries(c[1], kFatha) && c[2].base == kAlef)
            return false;
        if (c[0].base == kMeem && carries(c[0], kFatha) && carries(c[1], kSukun) && carries(c[2], kFatha))
            return false;
        return alef_noon_ending(c);
    case 5:
        // Unlike alef_noon_ending, this does not ask for a fatha on the third letter, but it does
        // need one on the first.
        if (carries(c[0], kFatha) && carries(c[1], kSukun) && c[3].base == kAlef && c[4].base == kNoon)
            return false;
        return alef_noon_ending(c);
    default:
        return alef_noon_ending(c);
    }
}

std::optional<std::string> broken_plural_class(std::string_view root, std::string_view stem, const std::vector<PluralDraft>& drafts)
{
    if (root.empty())
        return std::nullopt;
    const std::string bare = text::strip_diacritics(stem);
    // The last letter is dropped on both sides so that its case ending cannot cause a mismatch;
    // the letter itself is already covered by the comparison of the bare texts.
    std::vector<LetterCluster> stem_clusters = text::letter_clusters(stem);
    if (!stem_clusters.empty())
        stem_clusters.pop_back();
    std::set<std::string> classes;
    for (const PluralDraft& draft : drafts) {
        const std::string filled = text::apply_root_to_template(draft.template_, text::to_chars(root));
        if (text::strip_diacritics(filled) != bare)
            continue;
        std::vector<LetterCluster> template_clusters = text::letter_clusters(filled);
        if (!template_clusters.empty())
            template_clusters.pop_back();
        if (template_clusters.size() != stem_clusters.size())
            continue;
        bool agree = true;
        for (std::size_t i = 0; agree && i < stem_clusters.size(); ++i) {
            if (stem_clusters[i].base != template_clusters[i].base) {
                agree = false;
                break;
            }
            const std::u32string have = text::to_chars(template_clusters[i].marks);
            // Only marks the stem has must be in the template, so a sparsely marked stem can fit
            // several drafts.
            for (char32_t m : text::to_chars(stem_clusters[i].marks)) {
                if (have.find(m) == std::u32string::npos)
                    agree = false;
            }
        }
        if (!agree)
            continue;
        if (draft.takes_tanween == "triptote")
            classes.insert("triptote");
        else if (draft.takes_tanween == "diptote")
            classes.insert(draft.ending_class == "منقوص" ? "defective_diptote" : "diptote");
    }
    // No vote and a split vote both give none; "diptote" against "defective_diptote" is a split as
    // well.
    if (classes.size() != 1)
        return std::nullopt;
    return *classes.begin();
}

}
