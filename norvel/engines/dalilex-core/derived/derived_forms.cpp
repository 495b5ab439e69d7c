/*
 * Builds one inflected form of a derived-form entry by editing its template as a list of letter
 * clusters, each a base letter with its mark codes, and joining the list back into a string.
 * inflect_derived_form splits the template, brings the stem ending of the entry's class to a
 * common shape, then branches on number and, in the singular, on class, state and case. Vowel
 * changes go through set_cluster_vowel, while endings and the pronoun suffix are appended as text
 * after joining. Root digits are carried through unreplaced.
 */
#include "engines/dalilex-core/derived/derived_forms.h"

#include "engines/dalilex-core/derived/root_constraints.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

namespace calvera::dalilex::derived {

using text::LetterCluster;

namespace {

constexpr std::string_view kDammatan = "\xD9\x8C";
constexpr std::string_view kYeh = "\xD9\x8A";

bool is_code(char32_t k)
{
    return k == 'Q' || k == 'E' || k == 'A' || k == 'X' || k == 'W' || k == 'S' || k == '~' || k == '`';
}

std::string join(const std::vector<LetterCluster>& clusters) { return text::join_clusters(clusters); }

}

// A code joins the cluster before it, so "1Q2~A" gives 1 with Q and 2 with ~A. Raising to upper
// case serves the code test only: a letter that is no code keeps its own character as base. A code
// at the very start has nothing to join and becomes a base itself.
std::vector<LetterCluster> template_clusters(std::string_view templ)
{
    std::vector<LetterCluster> out;
    for (char32_t c : text::to_chars(templ)) {
        const char32_t k = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if (is_code(k) && !out.empty())
            out.back().marks.push_back(static_cast<char>(k));
        else
            out.push_back({c, {}});
    }
    return out;
}

// The index must lie inside the list, since it is not checked. Empty codes clear the vowel and
// leave a shadda standing; codes such as "~Q" replace the old marks whole, so the shadda is not
// written twice.
void set_cluster_vowel(std::vector<LetterCluster>& clusters, std::size_t index, std::string_view codes)
{
    auto& marks = clusters[index].marks;
    const bool brings_shadda = codes.find('~') != std::string_view::npos || codes.find('`') != std::string_view::npos;
    marks = brings_shadda ? std::string(codes) : text::keep_shadda_codes(marks) + std::string(codes);
}

std::string indefinite_accusative(std::vector<LetterCluster> clusters, bool diptote, std::uint8_t hamza_variant)
{
    if (clusters.empty())
        return {};
    const std::size_t n = clusters.size();
    // A reference into the list: it stays valid because nothing below adds or removes clusters,
    // and it follows any change of the base.
    char32_t& c = clusters.back().base;
    // After a final alef or alef maqsura no further alef is added, and the mark sits on the letter
    // before it. A single cluster has no such letter and is left unmarked.
    if (c == 0x0627 || c == 0x0649) {
        if (n >= 2)
            set_cluster_vowel(clusters, n - 2, diptote ? "Q" : "W");
        return join(clusters);
    }
    // A diptote takes no tanween, and so no alef to carry it.
    if (diptote) {
        set_cluster_vowel(clusters, n - 1, "Q");
        return join(clusters);
    }
    set_cluster_vowel(clusters, n - 1, "W");
    // Teh marbuta and an alef bearing hamza or madda take the tanween without an added alef.
    if (c == 0x0629 || c == 0x0623 || c == 0x0625 || c == 0x0622)
        return join(clusters);
    // A final hamza after alef gets no second alef. After a letter that joins, it moves to the yeh
    // seat so that it can connect to the alef added below. If a root digit stands before it, the
    // real letter is not known yet, and the caller's hamza_variant decides: 1 picks the yeh seat.
    if (c == 0x0621 && n >= 2) {
        const char32_t p = clusters[n - 2].base;
        if (p == 0x0627)
            return join(clusters);
        if (p >= '1' && p <= '5') {
            if (hamza_variant == 1)
                clusters.back().base = 0x0626;
        } else if (kNonJoiningLetters.find(p) == std::u32string_view::npos) {
            clusters.back().base = 0x0626;
        }
    }
    return join(clusters) + "\xD8\xA7";
}

std::string inflect_derived_form(const Row& entry, std::string_view number, std::string_view case_,
                                 std::string_view state, std::string_view suffix_in, std::uint8_t hamza_variant,
                                 bool plain)
{
    const std::string templ(json_field_str(entry, "template"));
    const std::string_view stem_class = json_field_str(entry, "stem_class");
    const bool diptote = json_field_i64(entry, "diptote") != 0;
    auto clusters = template_clusters(templ);
    if (clusters.empty())
        return {};
    std::string suffix(suffix_in);
    // The case ending needs a bare final letter, so each class is prepared here. A manqus template
    // gets A on its last letter and a yeh after it, unless its context is "retained"; a maqsur one
    // gets Q before its last letter; the rest lose their final vowel.
    if (stem_class == "manqus") {
        if (json_field_str(entry, "context") != "retained") {
            set_cluster_vowel(clusters, clusters.size() - 1, "A");
            clusters.push_back({0x064A, {}});
        }
    } else if (stem_class == "maqsur" && clusters.size() >= 2) {
        set_cluster_vowel(clusters, clusters.size() - 2, "Q");
    } else {
        set_cluster_vowel(clusters, clusters.size() - 1, "");
    }
    // Taken after the step above, so for a manqus stem the last index is that of the added yeh.
    // The later removals do not update n.
    const std::size_t n = clusters.size();
    const std::size_t last = n - 1;
    const bool construct = state == "idafa" || state == "possessive";
    const bool long_state = state == "indefinite" || state == "possessive";
    const auto assemble = [&] { return join(clusters) + suffix; };

    if (number == "singular") {
        // plain returns the template itself, with the final vowel the step above cleared from the
        // clusters. In the genitive a diptote takes Q where other nouns take S.
        if (stem_class == "regular" && state == "indefinite" && case_ != "acc") {
            if (plain)
                return templ;
            const std::string ending = diptote ? (case_ == "nom" ? "E" : "Q") : (case_ == "nom" ? std::string(kDammatan) : "S");
            set_cluster_vowel(clusters, last, ending);
            return join(clusters);
        }
        // Teh marbuta is written only at the end of a word, so it opens to teh before a pronoun.
        if (state == "possessive" && clusters[last].base == 0x0629)
            clusters[last].base = 0x062A;
        if (stem_class == "manqus") {
            // The yeh drops and the letter before it takes S. n still counts the yeh: with n = 4
            // the list now ends at index 2, which is n - 2.
            if (state == "indefinite" && case_ != "acc") {
                clusters.pop_back();
                if (n >= 2)
                    set_cluster_vowel(clusters, n - 2, "S");
                return assemble();
            }
            if (state == "indefinite")
                return join(clusters) + "W\xD8\xA7";
            if (state == "possessive") {
                // The stem's yeh and the pronoun yeh merge into one with shadda, so the suffix is
                // cleared to keep it from being written again.
                if (suffix == kYeh) {
                    set_cluster_vowel(clusters, last, "~Q");
                    suffix.clear();
                } else if (case_ == "acc" && !plain) {
                    set_cluster_vowel(clusters, last, "Q");
                }
                return assemble();
            }
            if (case_ == "acc")
                return join(clusters) + "Q";
            return assemble();
        }
        if (stem_class == "maqsur") {
            // A maqsur ending does not show its case, so case_ plays no part here. Before a
            // pronoun the final letter becomes alef, because alef maqsura stands only at the end
            // of a word.
            if (long_state) {
                if (!diptote && state == "indefinite" && n >= 2)
                    set_cluster_vowel(clusters, n - 2, "W");
                if (state == "possessive") {
                    clusters[last].base = 0x0627;
                    if (suffix == kYeh)
                        suffix = std::string(kYeh) + "Q";
                }
            }
            return assemble();
        }
        if (long_state && state == "indefinite" && case_ == "acc")
            return indefinite_accusative(std::move(clusters), diptote, hamza_variant);
        if ((state == "definite" || state == "idafa") && case_ == "acc") {
            set_cluster_vowel(clusters, last, "Q");
            return assemble();
        }
        // The pronoun yeh forces A on the letter before it in every case, so this must come before
        // the case vowels are chosen.
        if (state == "possessive" && suffix == kYeh) {
            set_cluster_vowel(clusters, last, "A");
            return assemble();
        }
        if (plain || stem_class != "regular")
            return assemble();
        // A case name that is not three characters long, such as an empty one, falls back to Q.
        const bool has_case = case_.size() == 3;
        const char* vowel = !has_case ? "Q" : case_ == "nom" ? "E" : case_ == "gen" ? "A" : "Q";
        set_cluster_vowel(clusters, last, vowel);
        return assemble();
    }

    if (number == "dual" || number == "feminine-plural") {
        const bool dual = number == "dual";
        if (stem_class == "maqsur") {
            const std::int64_t type_id = json_field_i64(entry, "type_id");
            // The final letter turns to waw only in a three-cluster stem whose type is 21 to 23,
            // or 24 with present_id 1; a stem of four clusters gets yeh whatever its type.
            const bool waw = n == 3 && ((type_id >= 21 && type_id <= 23) ||
                                        (type_id == 24 && json_field_i64(entry, "present_id") == 1));
            clusters[last] = {waw ? char32_t(0x0648) : char32_t(0x064A), "Q"};
        } else if (clusters[last].base == 0x0629) {
            // The dual keeps the letter as an open teh, whereas the feminine plural drops it
            // because its own ending brings a teh.
            if (dual)
                clusters[last].base = 0x062A;
            else
                clusters.pop_back();
        }
        if (clusters.empty())
            return {};
        set_cluster_vowel(clusters, clusters.size() - 1, "Q");
        std::string ending;
        if (dual) {
            // The yeh of the dual ending and the pronoun yeh merge into one with shadda.
            if (suffix == kYeh && case_ != "nom")
                return join(clusters) + std::string(kYeh) + "~Q";
            ending = case_ == "nom" ? "\xD8\xA7" : std::string(kYeh) + "X";
            // The noon falls away before a following noun or a pronoun. The literal is split
            // because a hex escape swallows every hex digit after it, and A is one.
            if (!construct)
                ending += "\xD9\x86" "A";
        } else {
            ending = "\xD8\xA7\xD8\xAA";
            if (state == "indefinite" && !plain)
                ending += case_ == "nom" ? std::string(kDammatan) : "S";
            else
                ending += case_ == "nom" ? "E" : "A";
        }
        if (suffix == kYeh)
            suffix = std::string(kYeh) + "Q";
        return join(clusters) + ending + suffix;
    }

    if (number == "masculine-plural") {
        // The weak final letter drops before the plural ending; for a manqus stem this may be the
        // yeh added above, whose A stays on the letter before it.
        if (stem_class == "manqus" || stem_class == "maqsur")
            clusters.pop_back();
        if (clusters.empty())
            return {};
        const std::size_t end = clusters.size() - 1;
        const bool maqsur = stem_class == "maqsur";
        // Before the pronoun yeh the nominative and the other cases fall together, so case_ is not
        // consulted.
        if (state == "possessive" && suffix == kYeh) {
            set_cluster_vowel(clusters, end, maqsur ? "Q" : "A");
            return join(clusters) + std::string(kYeh) + "~Q";
        }
        // A maqsur stem keeps Q before the ending in all cases, as a trace of the dropped letter.
        // Other stems match the vowel to the ending: E before waw, A before yeh.
        set_cluster_vowel(clusters, end, maqsur ? "Q" : case_ == "nom" ? "E" : "A");
        std::string out = join(clusters) + (case_ == "nom" ? "\xD9\x88" : std::string(kYeh));
        if (maqsur)
            out += "X";
        if (!construct)
            out += "\xD9\x86" "Q";
        return out + suffix;
    }
    return {};
}

}
