/*
 * Pins how a Russian base word and a class tag expand into inflected forms, and which of those
 * forms the supplement's lookup accepts. One table compares whole lists for the short paradigms,
 * while the much longer verb paradigm is checked by its opening, its length and samples. Forms of
 * common words are then looked up in the installed Hunspell dictionary, which does not depend on
 * the lists typed here; without a dictionary that test is skipped. The last table asks the lookup
 * itself, including about capitals.
 */
#include "proof/lang/russian_supplement.h"

#include "proof/hunspell/affix_dictionary.h"
#include "proof/lang/affix_languages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::proof {
namespace {

using Words = std::vector<std::string>;

// Compares exact bytes at whatever position, for checks where the place of a form in the list does
// not matter.
bool has(const Words& forms, const std::string& form) { return std::find(forms.begin(), forms.end(), form) != forms.end(); }

TEST(RussianParadigm, EachClassGivesItsEndingsInOrder)
{
    struct Case {
        const char* base;
        const char* tag;
        Words forms;
    };
    // The lists are compared whole, so order and repeats count: маркетплейс serves as nominative
    // and accusative but appears once. A second instrumental goes last, as гаражем does after the
    // plurals. The base has no fixed place: it is first for синий, but last for бонусный and for
    // the tag starting with "=", whose own forms are split at runs of spaces and tabs.
    const Case cases[] = {
        {"маркетплейс", "m",
         {"маркетплейс", "маркетплейса", "маркетплейсу", "маркетплейсом", "маркетплейсе", "маркетплейсы",
          "маркетплейсов", "маркетплейсам", "маркетплейсами", "маркетплейсах"}},
        // и after к, ей after a hushing consonant, and the unstressed instrumental beside the stressed.
        {"чек", "m", {"чек", "чека", "чеку", "чеком", "чеке", "чеки", "чеков", "чекам", "чеками", "чеках"}},
        {"гараж", "m",
         {"гараж", "гаража", "гаражу", "гаражом", "гараже", "гаражи", "гаражей", "гаражам", "гаражами", "гаражах",
          "гаражем"}},
        {"аналитика", "f",
         {"аналитика", "аналитики", "аналитике", "аналитику", "аналитикой", "аналитикою", "аналитик", "аналитикам",
          "аналитиками", "аналитиках"}},
        {"задача", "f",
         {"задача", "задачи", "задаче", "задачу", "задачой", "задачою", "задач", "задачам", "задачами", "задачах",
          "задачей", "задачею"}},
        {"соцсеть", "fs", {"соцсеть", "соцсети", "соцсетью", "соцсетей", "соцсетям", "соцсетями", "соцсетях"}},
        {"юрлицо", "no",
         {"юрлицо", "юрлица", "юрлицу", "юрлицом", "юрлице", "юрлиц", "юрлицам", "юрлицами", "юрлицах"}},
        {"интеграция", "fia",
         {"интеграция", "интеграции", "интеграцию", "интеграцией", "интеграциею", "интеграций", "интеграциям",
          "интеграциями", "интеграциях"}},
        {"согласие", "nie",
         {"согласие", "согласия", "согласию", "согласием", "согласии", "согласий", "согласиям", "согласиями",
          "согласиях"}},
        {"бонусный", "adj",
         {"бонусного", "бонусному", "бонусным", "бонусном", "бонусная", "бонусной", "бонусную", "бонусное",
          "бонусные", "бонусных", "бонусными", "бонусный"}},
        {"газоиспользующий", "adj",
         {"газоиспользующий", "газоиспользующего", "газоиспользующему", "газоиспользующим", "газоиспользующем",
          "газоиспользующая", "газоиспользующей", "газоиспользующую", "газоиспользующее", "газоиспользующие",
          "газоиспользующих", "газоиспользующими"}},
        {"синий", "adj",
         {"синий", "синего", "синему", "синим", "синем", "синяя", "синей", "синюю", "синее", "синие", "синих",
          "синими"}},
        {"онлайн", "", {"онлайн"}},
        {"мониторить", "= мониторю  мониторишь\tмониторил ", {"мониторю", "мониторишь", "мониторил", "мониторить"}},
        // Bases that do not fit their tag, and a tag nobody knows: the base alone.
        {"аналитик", "f", {"аналитик"}},
        {"плавать", "ovat", {"плавать"}},
        {"тетрадь", "m2", {"тетрадь"}},
    };
    for (const Case& c : cases) {
        // Puts the base into the failure message; without it a mismatch would show two long lists
        // and not the row they came from.
        SCOPED_TRACE(c.base);
        EXPECT_EQ(expand_russian_paradigm(c.base, c.tag), c.forms);
    }
}

TEST(RussianParadigm, VerbsInOvatGetTheirTensesAndParticiples)
{
    const Words forms = expand_russian_paradigm("колеровать", "ovat");
    // The head of the list is fixed: the infinitive, the six persons of the present, then the
    // masculine past.
    EXPECT_EQ(Words(forms.begin(), forms.begin() + 8),
              (Words{"колеровать", "колерую", "колеруешь", "колерует", "колеруем", "колеруете", "колеруют", "колеровал"}));
    // A participle set has twelve forms, as many as an adj row in the table above, so six sets
    // give 72 and the whole sum is 103. A form lost or added twice changes the sum even when the
    // samples below are all present.
    EXPECT_EQ(forms.size(), 27u + 6 * 12 + 1 + 3);
    for (const char* form : {"колеруемый", "колеруемого", "колерованный", "колерующий", "колерующего",
                             "колерующийся", "колерующегося", "колеровавшимися", "колерован", "колерована", "колерованы"})
        EXPECT_TRUE(has(forms, form)) << form;
    // The short participles close the list, with the plural at the very end.
    EXPECT_EQ(forms.back(), "колерованы");
}

// A second opinion on the endings: every form the classes give for common words of each class
// is one the Russian dictionary the system ships knows.
TEST(RussianParadigm, FormsOfCommonWordsAreKnownToTheDictionary)
{
    const auto ru = russian_dictionary();
    // The pointer is tested before it is used. A dictionary without stems counts as absent too,
    // since it could confirm none of the forms and the test would fail for a reason unrelated to
    // the endings.
    if (!ru || ru->stem_count() == 0)
        GTEST_SKIP() << "no Russian dictionary installed";
    struct Case {
        const char* base;
        const char* tag;
    };
    const Case cases[] = {
        {"стол", "m"},    {"урок", "m"},     {"нож", "m"},       {"книга", "f"},    {"туча", "f"},
        {"тетрадь", "fs"}, {"лицо", "no"},   {"линия", "fia"},   {"здание", "nie"}, {"новый", "adj"},
        {"русский", "adj"}, {"хороший", "adj"}, {"синий", "adj"}, {"рисовать", "ovat"},
    };
    for (const Case& c : cases) {
        for (const std::string& form : expand_russian_paradigm(c.base, c.tag)) {
            // The unstressed instrumental beside a stressed one: one of the two is always wrong.
            if ((std::string(c.base) == "нож" && form == "ножем") || (std::string(c.base) == "туча" && form == "тучой"))
                continue;
            // Forms the dictionary leaves out though they are right: the bookish instrumental in
            // -ою, and the past gerunds and short participles of "рисовать".
            const bool short_participle = form.starts_with("рисован") && form.size() <= std::string("рисована").size();
            // Sizes are in bytes, two for each Cyrillic letter: рисована is 16, so рисован and its
            // one-letter endings are passed over, while рисованный at 20 is still looked up.
            if (form == "тучою" || form == "рисовав" || form == "рисовавшись" || short_participle)
                continue;
            EXPECT_TRUE(hunspell::word_known(*ru, form, {})) << c.base << " " << form;
        }
    }
}

TEST(RussianSupplement, KnowsItsWordsAndNamesOnlyWithACapital)
{
    struct Case {
        const char* word;
        bool known;
    };
    // An ordinary word is known in lower case, capitalised or in full capitals, but a name in
    // lower case is refused. Inflected forms count as well as bases, whereas one extra letter or
    // digit at the end makes the word unknown, as does an empty string.
    const Case cases[] = {
        {"маркетплейсами", true}, {"Маркетплейсами", true}, {"МАРКЕТПЛЕЙСАМИ", true},
        {"Яндексом", true},       {"яндексом", false},      {"Брендом", true},
        {"соцсетях", true},       {"юрлицами", true},       {"колерующегося", true},
        {"маркировок", true},     {"онлайн", true},         {"пт", true},
        {"маркетплейсами2", false}, {"маркетплейсамии", false}, {"", false},
        {"стол", false},  // common words are the dictionary's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(russian_supplement_knows(c.word), c.known);
    }
}

}
}
