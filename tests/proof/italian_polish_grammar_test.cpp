/*
 * Each grammar or style checker gets a whole text and returns findings with a byte range,
 * suggestions, a message and a language. described() flattens them into short strings, and the
 * tables compare the complete list, so an extra, missing or reordered finding fails a case. Many
 * rows exist to stay silent: abbreviations, smileys, allowed repetitions and numbers that look
 * like mistakes. The exact messages are checked apart from the tables.
 */
#include "proof/lang/italian_grammar.h"
#include "proof/lang/polish_grammar.h"
#include "proof/lang/style_checks.h"
#include "proof/lang/turkish_russian_grammar.h"

#include <gtest/gtest.h>

namespace calvera::proof {
namespace {

// "marked text>suggestion" per finding; several suggestions joined by "/".
std::vector<std::string> described(std::string_view text, const std::vector<GrammarFinding>& findings)
{
    std::vector<std::string> out;
    for (const GrammarFinding& f : findings) {
        // Start and end are byte offsets into the same text that was checked, so letters outside
        // ASCII need no conversion.
        std::string s = std::string(text.substr(f.start, f.end - f.start)) + ">";
        // A finding whose one suggestion is empty, meaning deletion, reads "word>" and looks the
        // same as one with no suggestion.
        for (std::size_t i = 0; i < f.suggestions.size(); ++i)
            s += (i ? "/" : "") + f.suggestions[i];
        out.push_back(s);
    }
    return out;
}

// An empty list demands silence, which is as strict as a list of findings.
struct Case {
    std::string_view text;
    std::vector<std::string> found;
};

TEST(ItalianGrammar, ChecksFireOnTheirExamplesOnly)
{
    // Findings may overlap: "pò" at the start of a text is reported once for its small letter and
    // once for its accent. "Un artista" and "un problema" stay silent because the article is right
    // without an apostrophe there, while "amica" needs it. In "un  amica" only the double space is
    // reported, since the article check wants a single space.
    const Case cases[] = {
        {"Il il gatto", {"Il il>Il"}},
        {"Era il il gatto", {"il il>il"}},
        {"Sì sì, piano piano. Il, il", {}},
        {"Ciao , mondo", {" ,>,"}},
        {"Ore 10 :30, Ciao :) va bene ;) va bene ;-) costa .5", {}},
        {"Fine .", {" .>."}},
        {"Tre   spazi", {"  > "}},
        {"ciao. come stai", {"ciao>Ciao", "come>Come"}},
        {"Vedi ecc. poi XIV. poi a. poi... poi fine.poi", {}},
        {"Fine. \u00ABpoi", {"poi>Poi"}},
        {"l'anno scorso", {}},
        {"Davvero!! Ciao,,", {"!!>!", ",,>,"}},
        {"Tre... quattro.... A..b", {"..>.", "..>."}},
        {"Un po di sale, un po' di pepe, P\u00F2 di", {"po>po'", "P\u00F2>Po'"}},
        {"Qual'\u00E8 e qual\u2019ERA, quale, qual \u00E8", {"Qual'\u00E8>Qual \u00E8", "qual\u2019ERA>qual ERA"}},
        {"E' vero", {"E'>\u00C8"}},
        {"E'vero e 'E' qui", {}},
        {"Un'amico", {"Un'amico>Un amico"}},
        {"Un'auto, un'eco, un'amica", {}},
        {"Vidi un amica", {"un amica>un'amica"}},
        {"Un artista, un problema, un atleta, un odontoiatra, un Amica, un  amica", {"  > "}},
        {"p\u00F2 poi", {"p\u00F2>P\u00F2", "p\u00F2>po'"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, check_italian_grammar(c.text)), c.found);
    }
}

TEST(ItalianGrammar, MessagesNameWhatTheyFound)
{
    // The small letter at the start is a finding of its own and comes first, which puts the
    // repetition at index 1.
    const auto repeated = check_italian_grammar("il il");
    ASSERT_FALSE(repeated.empty());
    EXPECT_EQ(repeated[1].message, "Parola ripetuta: \"il\"");
    EXPECT_EQ(repeated[1].lang, "it");
    const auto masculine = check_italian_grammar("Un'amico");
    ASSERT_EQ(masculine.size(), 1U);
    EXPECT_EQ(masculine[0].message, "Davanti a un nome maschile \u00ABUn\u00BB non vuole l'apostrofo");
    const auto feminine = check_italian_grammar("Vidi un amica");
    ASSERT_EQ(feminine.size(), 1U);
    EXPECT_EQ(feminine[0].message, "Davanti a un nome femminile si scrive \u00ABun'\u00BB, con l'apostrofo");
}

TEST(PolishGrammar, ChecksFireOnTheirExamplesOnly)
{
    // A missing comma is reported on the space and the word together, so " że" can be replaced by
    // ", że". "Tak że" and "Mimo że" are exempt. "w" and "z" get their vowel before hard clusters
    // such as "wt" or "sn", but not before "sza" or "żo". A small first letter passes when the
    // text ends in a comma, as in a list item; two commas before a letter are taken for an opening
    // quote.
    const Case cases[] = {
        {"Nie nie, bardzo bardzo", {}},
        {"Mam dom dom", {"dom dom>dom"}},
        {"Tak ?", {" ?>?"}},
        {"Tak ?\u00BB oraz tak !\u201D", {" ?>?", " !>!"}},
        {"Tak ok :)", {}},
        {"ala ma kota,", {}},
        {"\u201Eala ma kota", {"ala>Ala"}},
        {"Np. kot, dr. pies, XIV. wiek, a. b, tak... nie", {}},
        {"Koniec. kolejne", {"kolejne>Kolejne"}},
        {"Wiem że to prawda", {" \u017Ce>, \u017Ce"}},
        {"Wiem, \u017Ce tak. Tak \u017Ce nie. Mimo \u017Ce tak. Wiem \u017Be", {}},
        {"Mam dom kt\u00F3ry stoi", {" kt\u00F3ry>, kt\u00F3ry"}},
        {"Mam w kt\u00F3rym, to kt\u00F3ry", {}},
        {"Jestem w wtorek", {"w>we"}},
        {"W Wroc\u0142awiu", {"W>We"}},
        {"Mam w mnie", {"w>we"}},
        {"Ide z szko\u0142y, z zdaniem, z \u017Ar\u00F3d\u0142a, z snem, z mn\u0105",
         {"z>ze", "z>ze", "z>ze", "z>ze", "z>ze"}},
        {"Ide z szacunkiem, z \u017Con\u0105, w  wtorek", {"  > "}},
        {"Koniec..", {"..>./\u2026"}},
        {"Koniec...", {}},
        {"Tak,,, nie", {",,,>,"}},
        {"Rzek\u0142 ,,Tak", {" ,>,", ",,>\u201E"}},
        {"Tak,,", {",,>,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, check_polish_grammar(c.text)), c.found);
    }
    // The letter y counts as a vowel in upper case too, and a digit is no consonant.
    EXPECT_TRUE(is_polish_consonant(U'\u017C'));
    EXPECT_FALSE(is_polish_consonant(U'\u0119'));
    EXPECT_FALSE(is_polish_consonant(U'Y'));
    EXPECT_FALSE(is_polish_consonant(U'1'));
}

TEST(TurkishGrammar, ChecksFireOnTheirExamplesOnly)
{
    // The repeated "çok" and the comma before "ve" are deleted, hence the empty suggestions.
    // Capitals follow Turkish casing, so "i" becomes "İ" and "ı" becomes "I". The whole run of
    // three spaces is marked, where the Italian and Russian tables mark two.
    const Case cases[] = {
        {"G\u00FCle g\u00FCle, bir bir", {}},
        {"\u00C7ok \u00E7ok g\u00FCzel", {"\u00E7ok>"}},
        {"\u00C7ok, \u00E7ok", {}},
        {"Merhaba .", {" .>."}},
        {"Merhaba ...", {}},
        {"Elma  , armut", {"  > ", " ,>,"}},
        {"Elma   armut", {"   > "}},
        {"Elma, ve armut", {",>"}},
        {"Hem, elma hem armut", {",>"}},
        {"Velev, elma", {}},
        {"Geldim. gittim.", {"gittim>Gittim"}},
        {"Bkz. sayfa, bitti... sonra", {}},
        {"istanbul", {"istanbul>\u0130stanbul"}},
        {"\u0131rmak", {"\u0131rmak>Irmak"}},
        // A letter whose upper case is two letters is replaced by one.
        {"\u00DFu", {"\u00DFu>Su"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, check_turkish_grammar(c.text)), c.found);
    }
    const auto comma = check_turkish_grammar("Elma, ve armut");
    ASSERT_EQ(comma.size(), 1U);
    EXPECT_EQ(comma[0].message, "'ve' ba\u011Flac\u0131ndan \u00F6nce virg\u00FCl konulmaz");
    EXPECT_EQ(comma[0].lang, "tr");
}

TEST(RussianGrammar, ChecksFireOnTheirExamplesOnly)
{
    // In "потому что" the comma belongs before the first word, so the finding covers " потому" and
    // not " что". Double commas become an opening quote before a word and a single comma after
    // one. Two dots could be a full stop or an ellipsis, so both are offered.
    const Case cases[] = {
        {"Да да, так так, очень очень", {}},
        {"Это стол стол", {"стол стол>стол"}},
        {"Это стол, стол и стол-стол", {}},
        {"Смайл :) и ;) и .5 тут", {}},
        {"Конец .", {" .>."}},
        {"Один , два", {" ,>,"}},
        {"Один    два", {"  > "}},
        {"См. т. е. далее. XX. век. А. нет", {}},
        {"Стоп! иди", {"иди>Иди"}},
        {"первый пункт,", {}},
        {"он сказал что придёт", {"он>Он", " что>, что"}},
        {"И и что, в котором, потому что, хотя бы", {"И и>И"}},
        {"Он ушёл потому что устал", {" потому>, потому"}},
        {",,Ура", {",,>\u00AB"}},
        {"Ура,, да", {",,>,"}},
        {"Так... вот.. да", {"..>./\u2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, check_russian_grammar(c.text)), c.found);
    }
}

TEST(StyleChecks, PortugueseCzechAndCroatianRules)
{
    // The replacement for a repeated word keeps the spelling of its first occurrence, so "Que que"
    // becomes "Que". "Fim. 2 começo" is silent because the sentence begins with the number.
    const Case portuguese[] = {
        {"Disse que que sim", {"que que>que"}},
        {"Sim sim, muito muito", {}},
        {"Que que foi", {"Que que>Que"}},
        {"Disse que,  que", {"  > "}},
        {"Ol\u00E1 , tudo", {" ,>,"}},
        {"Veja ... isto, custa .5 ou ok ;) e Sim !x", {}},
        {"Custa ,5", {" ,>,"}},
        {"Sim !", {" !>!"}},
        {"Fica 2 : 1", {" :>:"}},
        {"Fim.. come\u00E7o", {"..>./\u2026"}},
        {"Fim... e fim.... e a,,b", {",,>,"}},
        {"Fim. come\u00E7o", {"come\u00E7o>Come\u00E7o"}},
        {"Sr. silva, p\u00E1g. dois, XIV. cap\u00EDtulo, J. silva, fim.come\u00E7o", {}},
        {"Fim! (come\u00E7o", {"come\u00E7o>Come\u00E7o"}},
        {"Fim. 2 come\u00E7o", {}},
        {"item um;", {}},
        {"\u2014 come\u00E7o", {"come\u00E7o>Come\u00E7o"}},
    };
    for (const Case& c : portuguese) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, portuguese_style_checks(c.text)), c.found);
    }
    // A spaced colon between two numbers is a score and stays, unlike in Portuguese, but "2 : x"
    // is reported. Double dots and small letters after a full stop are left alone in Czech.
    const Case czech[] = {
        {"To je je dobr\u00E9", {"je je>je"}},
        {"ano ano", {"ano ano>ano"}},
        {"sk\u00F3re 2 : 1", {}},
        {"sk\u00F3re 2 : x", {" :>:"}},
        {"\u010Das 2 :", {" :>:"}},
        {"konec.. a. b", {}},
    };
    for (const Case& c : czech) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, czech_style_checks(c.text)), c.found);
    }
    // Czech does not report a small first letter, so the repetition is the first finding here.
    EXPECT_EQ(czech_style_checks("je je")[0].message, "Opakovan\u00E9 slovo: \u201Eje\u201C");
    EXPECT_EQ(portuguese_style_checks("Que que")[0].message, "Palavra repetida: \"que\"");
    // "Da da" and "malo malo" are allowed repetitions; "Kuća kuća" is not, and is matched despite
    // the capital.
    const Case croatian[] = {
        {"Da da, malo malo", {}},
        {"Kuća kuća", {"Kuća kuća>Kuća"}},
        {"Npr. ovo, kraj. novo", {"novo>Novo"}},
        {"Kraj;; dalje", {";;>;"}},
    };
    for (const Case& c : croatian) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(described(c.text, croatian_style_checks(c.text)), c.found);
    }
    EXPECT_TRUE(portuguese_style_checks("").empty());
}

}
}
