/*
 * Declines one noun, first into its number forms and then each number form into the spellings its
 * case endings give. The forms from noun_number_forms are what noun_case_variants takes, one at a
 * time, with the same reading. Both must be told alike whether a pronoun follows, since the first
 * drops the noon before it and the second changes the last letter of some singulars. Dual and
 * sound masculine plural forms leave the first step with their case settled and pass through the
 * second unchanged. Stems are kept without their final vowel mark, so that an ending can simply be
 * appended.
 */
#include "engines/dalilex-core/nouns/paradigm.h"

#include "engines/dalilex-core/noun_nisba/held_nisba.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

namespace calvera::dalilex::nouns {

namespace {

using text::from_chars;
using text::to_chars;

// Removes one code point, not a letter with its marks, so the final harakat must be stripped first
// for a letter to go. An empty text stays empty.
std::string drop_last(std::string_view t)
{
    std::u32string c = to_chars(t);
    if (!c.empty())
        c.pop_back();
    return from_chars(c);
}

std::string root_text(const Row& reading)
{
    const json::Value* r = reading.get("root");
    return r && r->is_string() ? std::string(r->str()) : std::string();
}

// Dual and sound masculine plural show only two case forms, so accusative and genitive share an
// ending. Each ending begins with the vowel of the letter before it and needs a stem without a
// final vowel.
struct Endings {
    std::string_view nom;
    std::string_view acc_gen;
};
// The noon of the dual and of the sound masculine plural goes before a pronoun.
Endings sound_masculine(bool suffix_empty)
{
    return suffix_empty ? Endings{"\u064F\u0648\u0646\u064E", "\u0650\u064A\u0646\u064E"} : Endings{"\u064F\u0648", "\u0650\u064A"};
}
Endings dual(bool suffix_empty)
{
    return suffix_empty ? Endings{"\u064E\u0627\u0646\u0650", "\u064E\u064A\u0652\u0646\u0650"}
                        : Endings{"\u064E\u0627", "\u064E\u064A\u0652"};
}

// Dictionaries cite defective and shortened nouns with their indefinite ending (قَاضٍ، فَتًى، عَصًا);
// the stem the endings attach to is قَاضِي، فَتَى، عَصَا.
std::string citation_stem(const NounDataSet& data, const Row& entry, std::string voc)
{
    // Tanween and last letter take two bytes each in UTF-8, so the tanween starts four bytes from
    // the end and is replaced by a fatha.
    if (voc.ends_with("\u064B\u0649") || voc.ends_with("\u064B\u0627"))
        return voc.replace(voc.size() - 4, 2, "\u064E");
    // Kasratan alone does not show that a yeh was dropped, so the weak ending class must confirm
    // it.
    if (voc.ends_with("\u064D") && weak_ending_class(data, entry) == "منقوص")
        return voc.substr(0, voc.size() - 2) + "\u0650\u064A";
    return voc;
}

}

// When no homographs are listed the result is the argument itself, so `entry` must outlive the
// returned reference.
const Row& vowel_source_entry(const NounDataSet& data, const Row& entry)
{
    const auto found = data.lemma_bare_index.find(std::string(json_field_str(entry, "lemma_bare")));
    if (found == data.lemma_bare_index.end())
        return entry;
    return vowel_source_homograph(data, entry, found->second, [](const Row& r) { return noun_vocalized_singular(r); });
}

std::vector<std::string> noun_plural_forms(const NounDataSet& data, const Row& entry)
{
    std::vector<std::string> out;
    for (const auto& c : noun_plural_candidates(data, entry))
        out.push_back(c.form);
    return out;
}

std::vector<InflectedForm> noun_number_forms(const NounDataSet& data, const Row& reading, bool suffix_empty)
{
    const std::string voc = text::strip_final_harakat(citation_stem(data, reading, noun_vocalized_singular(reading)));
    const std::string voc_bare = text::strip_diacritics(voc);
    const Row& vowels = vowel_source_entry(data, reading);
    // The singular takes its vowels from the chosen homograph, while the dual and the sound
    // plurals below are built on the reading's own vowels.
    const std::string sing = text::strip_final_harakat(citation_stem(data, vowels, noun_vocalized_singular(vowels)));
    std::vector<InflectedForm> out{{sing, "singular", std::nullopt}};
    const Endings sm = sound_masculine(suffix_empty);
    for (const auto& plural : noun_plural_forms(data, reading)) {
        const std::string pl = text::strip_final_harakat(plural);
        const std::string pl_bare = text::strip_diacritics(pl);
        // A plural is sound masculine when its letters are the singular's plus ون or ين, or plus و
        // or ي where the noon is gone. It is then rebuilt in both cases: مُدَرِّسُونَ gives
        // مُدَرِّسُونَ and مُدَرِّسِينَ. قَاضُونَ lacks the yeh of قَاضِي, fails the test and is
        // kept as one form without a case.
        const bool sound = pl_bare == voc_bare + "\u0648\u0646" || pl_bare == voc_bare + "\u064A\u0646" ||
                           pl_bare == voc_bare + "\u0648" || pl_bare == voc_bare + "\u064A";
        if (sound) {
            out.push_back({voc + std::string(sm.nom), "plural", "nom"});
            out.push_back({voc + std::string(sm.acc_gen), "plural", "acc-gen"});
        } else {
            out.push_back({pl, "plural", std::nullopt});
        }
    }
    std::string stem = voc;
    if (voc_bare.size() > 1) {
        // The last letter changes before the dual ending: مَدْرَسَة leads to مَدْرَسَتَانِ, فَتَى
        // to فَتَيَانِ, and عَصَا, with a root ending in و, to عَصَوَانِ. A final alef with
        // another root becomes yeh.
        if (voc_bare.ends_with("\u0629")) {
            stem = drop_last(voc) + "\u062A";
        } else if (voc_bare.ends_with("\u0649")) {
            stem = drop_last(voc) + "\u064A";
        } else if (voc_bare.ends_with("\u0627")) {
            const std::string root = root_text(reading);
            stem = drop_last(voc) + (root.size() >= 2 && root.ends_with("\u0648") ? "\u0648" : "\u064A");
        }
    }
    const std::string d = text::strip_final_harakat(stem);
    const Endings du = dual(suffix_empty);
    out.push_back({d + std::string(du.nom), "dual", "nom"});
    out.push_back({d + std::string(du.acc_gen), "dual", "acc-gen"});
    // A noun in ة gets its plural in ات whatever plurals were listed above, so مَدْرَسَة yields
    // مَدْرَسَات beside a broken plural.
    if (voc_bare.size() > 1 && voc_bare.ends_with("\u0629"))
        out.push_back({drop_last(voc) + "\u0627\u062A", "plural", std::nullopt});
    return out;
}

std::vector<CaseVariant> noun_case_variants(const NounDataSet& data, const Row& reading, const InflectedForm& number_form,
                                            const AttachmentContext& context)
{
    std::string f = number_form.form;
    const std::string& n = number_form.number;
    // Before a pronoun ة is written ت and ى is written ا, as in فَتَاهُ from فَتَى.
    if (!context.suffix.empty() && n == "singular") {
        const std::string b = text::strip_diacritics(f);
        if (b.size() > 1 && b.ends_with("\u0629"))
            f = drop_last(f) + "\u062A";
        else if (b.size() > 1 && b.ends_with("\u0649"))
            f = drop_last(f) + "\u0627";
    }
    if (number_form.case_)
        return {{f, number_form.case_}};
    // The first variant has no case ending, so a word written without its last vowel still has a
    // form to match.
    std::vector<CaseVariant> out{{f, std::nullopt}};
    const std::string fb = text::strip_diacritics(f);
    const bool indefinite = context.suffix.empty() && !context.has_article;
    // A final ا or ى cannot show the case vowel, so no case is named. Only an indefinite in ى
    // gains a second variant, فَتًى for فَتَى.
    if (!fb.empty() && (fb.ends_with("\u0627") || fb.ends_with("\u0649"))) {
        if (indefinite && fb.ends_with("\u0649"))
            out.push_back({text::strip_final_harakat(drop_last(f)) + "\u064B\u0649", std::nullopt});
        return out;
    }
    // `pattern` may refer to this empty row, which therefore has to live as long as it does.
    const Row empty;
    const Row* found = find_pattern(data, json_field_str(reading, "pattern_id"));
    const Row& pattern = found ? *found : empty;
    std::string decl(json_field_str(pattern, "takes_tanween"));
    if (decl.empty())
        decl = "triptote";
    if (decl == "indeclinable")
        return out;

    bool manqus = false;
    if (fb.size() > 1 && fb.ends_with("\u064A")) {
        const auto clusters = text::letter_clusters(f);
        const bool no_shadda = clusters.empty() || clusters.back().marks.find("\u0651") == std::string::npos;
        const json::Value* ending = pattern.get("ending_class");
        const std::string root = root_text(reading);
        const std::string_view templ = json_field_str(pattern, "template");
        const bool by_class = ending && ending->is_string() && ending->str() == "منقوص";
        const bool by_root = root.size() >= 2 && root.ends_with("\u064A") && found && !pattern.empty() && templ.size() >= 2 &&
                             templ.ends_with("A3");
        // The pattern's class or the root and template together can mark a defective noun, but a
        // shadda on the yeh rules it out: the yeh of عَرَبِيّ carries all case vowels.
        manqus = no_shadda && (by_class || by_root);
    }
    struct Ending {
        std::string_view mark;
        std::string_view case_;
    };
    std::vector<Ending> table{{"\u064F", "nom"}, {"\u064E", "acc"}, {"\u0650", "gen"}};
    // The plural in ات takes no fatha; its kasra serves accusative and genitive alike.
    if (n == "plural" && fb.size() >= 4 && fb.ends_with("\u0627\u062A")) {
        table = {{"\u064F", "nom"}, {"\u0650", "acc-gen"}};
    } else if (manqus && n == "singular") {
        // A defective singular shows neither damma nor kasra on its yeh, so one form serves both
        // cases: قَاضٍ when indefinite, otherwise قَاضِي. The accusative is regular and stays in
        // the table, giving قَاضِيًا.
        out.push_back({indefinite ? text::strip_final_harakat(drop_last(f)) + "\u064D" : f, "nom-gen"});
        table = {{"\u064E", "acc"}};
    }
    // Without article or pronoun a diptote takes no tanween and its genitive shares the fatha.
    // With either of them it goes on to the table and can take the kasra.
    if (indefinite && decl == "diptote") {
        out.push_back({f + "\u064F", "nom"});
        out.push_back({f + "\u064E", "acc-gen"});
        return out;
    }
    for (const auto& e : table) {
        if (!indefinite) {
            out.push_back({f + std::string(e.mark), std::string(e.case_)});
            continue;
        }
        const std::string_view tanween = e.mark == "\u064F" ? "\u064C" : e.mark == "\u064E" ? "\u064B" : "\u064D";
        // Accusative tanween is written with an extra alef except after endings such as ة, اء and
        // أ. Writers put the mark before or after that alef, so both spellings are offered:
        // كِتَابًا and كِتَاباً.
        const bool alef = e.mark == "\u064E" && !fb.ends_with("\u0629") && !fb.ends_with("\u0649") &&
                          !fb.ends_with("\u0627\u0621") && !fb.ends_with("\u0623");
        out.push_back({f + std::string(tanween) + (alef ? "\u0627" : ""), std::string(e.case_)});
        if (alef)
            out.push_back({f + "\u0627" + std::string(tanween), std::string(e.case_)});
    }
    return out;
}

}
