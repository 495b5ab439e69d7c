/*
 * Runs each language's word table through a live hunspell child and checks that correct words
 * pass, misspellings are flagged and the expected correction heads the suggestions. The engine
 * answers asynchronously: hunspell_check_word both asks and reads, so words are queued first and
 * then polled through settled_verdict. Suggestions are read after the word's verdict has settled
 * and the wait for a busy engine has ended. The tables are shared static data that the tests do
 * not change. A second test starts no engine and checks how language tags map to a table code.
 */
#include "proof/hunspell/hunspell_languages.h"

#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::proof::hunspell {
namespace {

// Each table is checked through the real `hunspell` program and the distribution's dictionary of
// the language: misspellings people make, correct words (with the letters of the language), and
// the correction a speaker of the language expects first.
struct LanguageCase {
    // Passed as is to hunspell_engine_for, and also used as the trace label that tells which
    // language failed.
    std::string_view code;
    // Each word here must settle as Verdict::Correct, so a word the distribution's dictionary
    // lacks makes the test fail.
    std::vector<std::string_view> correct;
    // Each word here must settle as Verdict::Misspelled; what is suggested for it is checked only
    // if it also appears in first_suggestion.
    std::vector<std::string_view> misspelt;
    // Pairs of wrong word and expected top suggestion. The wrong word need not be in misspelt:
    // French "bibliotheque" stands only here, so it is asked for the first time in the suggestion
    // loop.
    std::vector<std::pair<std::string_view, std::string_view>> first_suggestion;
};

// Hands out a reference to the one shared table, so callers can loop over it without copying the
// nested vectors.
const std::vector<LanguageCase>& language_cases()
{
    // Built once, on the first call, and kept until the program ends. The string views point at
    // literals, which live as long, so views taken from a case never dangle. Text built at run
    // time could not be put here without an owner.
    static const std::vector<LanguageCase> cases = {
        {"en",
         {"house", "language", "beautiful", "receive", "separate", "necessary", "government", "children", "whether", "friend", "because", "knowledge", "yesterday", "library", "tomorrow", "environment", "beginning", "weird", "believe", "definitely"},
         {"recieve", "teh", "beleive", "seperate", "definately", "occured", "untill", "wich", "goverment", "enviroment", "tommorow", "acommodate", "begining", "freind", "beacuse", "neccessary", "existance", "wierd", "arguement", "publically"},
         {{"recieve", "receive"}, {"teh", "the"}, {"beleive", "believe"}, {"seperate", "separate"}, {"definately", "definitely"}, {"occured", "occurred"}, {"untill", "until"}, {"goverment", "government"}, {"freind", "friend"}, {"wierd", "weird"}}},
        {"fr",
         {"maison", "bonjour", "langue", "beaucoup", "école", "été", "français", "château", "fenêtre", "voiture", "heureux", "travail", "pourquoi", "quelque", "ensemble", "développement", "mangé", "très", "forêt", "naïf"},
         {"acceuil", "apeller", "dévelopement", "connaissence", "necessaire", "boujour", "travial", "pourqoi", "beacoup", "voitrue", "chateu", "ecole", "fenetre", "hereux", "ensembble", "maisson", "languee", "hopital", "francais", "mangerr"},
         {{"acceuil", "accueil"}, {"bibliotheque", "bibliothèque"}, {"beacoup", "beaucoup"}, {"pourqoi", "pourquoi"}, {"necessaire", "nécessaire"}, {"connaissence", "connaissance"}, {"voitrue", "voiture"}, {"travial", "travail"}, {"dévelopement", "développement"}, {"boujour", "bonjour"}}},
        {"de",
         {"Haus", "Sprache", "schön", "Straße", "Mädchen", "Gesellschaft", "Wissenschaft", "Entwicklung", "Bäume", "Fahrrad", "Schmetterling", "glücklich", "Frühstück", "heute", "vielleicht", "Freundschaft", "Regierung", "Übersetzung", "Kindergarten", "Bibliothek"},
         {"Schmeterling", "Gesselschaft", "Entwiklung", "Fahhrad", "vieleicht", "Bibliotek", "Regirung", "Frühstük", "glüklich", "Freundshaft", "Übersezung", "Wissenschft", "Mädschen", "Sprahce", "Vorraussetzung", "heuet", "Spraache", "Hauss", "schöhn", "Bäumme"},
         {{"vieleicht", "vielleicht"}, {"Bibliotek", "Bibliothek"}, {"Regirung", "Regierung"}, {"Entwiklung", "Entwicklung"}, {"glüklich", "glücklich"}, {"Freundshaft", "Freundschaft"}, {"Vorraussetzung", "Voraussetzung"}, {"Schmeterling", "Schmetterling"}, {"Frühstük", "Frühstück"}, {"Übersezung", "Übersetzung"}}},
        {"es",
         {"casa", "niño", "corazón", "también", "después", "árbol", "ciudad", "gobierno", "trabajo", "biblioteca", "mañana", "pregunta", "español", "información", "conocimiento", "siempre", "hermano", "música", "teléfono", "camión"},
         {"tambien", "despues", "arbol", "corazon", "informacion", "telefono", "musica", "camion", "gobierrno", "trabaho", "bibloteca", "preguntta", "conosimiento", "siempe", "hermanno", "ciudadd", "niñio", "expañol", "mañanna", "cassa"},
         {{"tambien", "también"}, {"despues", "después"}, {"arbol", "árbol"}, {"corazon", "corazón"}, {"informacion", "información"}, {"telefono", "teléfono"}, {"musica", "música"}, {"bibloteca", "biblioteca"}, {"siempe", "siempre"}, {"trabaho", "trabajo"}}},
        {"it",
         {"casa", "città", "perché", "bambino", "ragazza", "lingua", "giornale", "lavoro", "biblioteca", "università", "domani", "sempre", "fratello", "macchina", "scuola", "famiglia", "finestra", "bellissimo", "cioè", "acqua"},
         {"perche", "citta", "universita", "bambinno", "ragazzza", "giornalle", "lavorro", "bibilioteca", "domanni", "sempere", "fratelo", "machina", "scuolla", "famigla", "finesttra", "belissimo", "linqua", "qualcossa", "propio", "casaa"},
         {{"perche", "perché"}, {"citta", "città"}, {"universita", "università"}, {"perchè", "perché"}, {"propio", "proprio"}, {"belissimo", "bellissimo"}, {"famigla", "famiglia"}, {"efficente", "efficiente"}, {"giornalle", "giornale"}, {"scuolla", "scuola"}}},
        {"pl",
         {"dom", "język", "książka", "dziękuję", "źródło", "żółty", "szkoła", "miasto", "człowiek", "przyjaciel", "rzeka", "góra", "wiedza", "dzień", "pięknie", "chrząszcz", "łódź", "ogród", "miłość", "jabłko"},
         {"jezyk", "ksiazka", "dziekuje", "zrodlo", "zolty", "szkola", "czlowiek", "przyjacel", "żeka", "gura", "dzien", "pieknie", "chrzaszcz", "ogrod", "milosc", "jablko", "miastto", "wiedzza", "domm", "ksionżka"},
         {{"ktury", "który"}, {"ksiazka", "książka"}, {"wziąść", "wziąć"}, {"przyjacel", "przyjaciel"}, {"czlowiek", "człowiek"}, {"milosc", "miłość"}, {"dzien", "dzień"}, {"pieknie", "pięknie"}, {"ogrod", "ogród"}, {"jablko", "jabłko"}}},
        {"ru",
         {"дом", "язык", "книга", "спасибо", "здравствуйте", "человек", "город", "работа", "школа", "учитель", "красивый", "сегодня", "завтра", "правительство", "библиотека", "друг", "вопрос", "время", "молоко", "собака"},
         {"здраствуйте", "сонце", "исскуство", "пожалуста", "извените", "агенство", "интерестный", "будующий", "девчёнка", "книгга", "библиотекка", "спосибо", "челавек", "гарод", "работта", "школла", "сигодня", "завтро", "правительсво", "молако"},
         {{"здраствуйте", "здравствуйте"}, {"симпотичный", "симпатичный"}, {"пожалуста", "пожалуйста"}, {"расчитать", "рассчитать"}, {"агенство", "агентство"}, {"интерестный", "интересный"}, {"спосибо", "спасибо"}, {"сигодня", "сегодня"}, {"прийдти", "прийти"}, {"будующий", "будущий"}}},
        {"cs",
         {"dům", "jazyk", "kniha", "děkuji", "člověk", "město", "škola", "přítel", "řeka", "hora", "práce", "dnes", "zítra", "krásný", "vláda", "knihovna", "otázka", "čas", "mléko", "příliš"},
         {"dekuji", "clovek", "mesto", "skola", "pritel", "zitra", "krasny", "prilis", "knyha", "jazik", "knihovana", "otásska", "čllověk", "horra", "dness", "prácé", "čass", "ottázka", "mlékko", "vládda"},
         {{"dekuji", "děkuji"}, {"clovek", "člověk"}, {"mesto", "město"}, {"skola", "škola"}, {"pritel", "přítel"}, {"zitra", "zítra"}, {"protoze", "protože"}, {"prilis", "příliš"}, {"knyha", "kniha"}, {"jazik", "jazyk"}}},
        {"hr",
         {"kuća", "jezik", "knjiga", "hvala", "čovjek", "grad", "škola", "prijatelj", "rijeka", "planina", "posao", "danas", "sutra", "lijep", "vlada", "knjižnica", "pitanje", "vrijeme", "mlijeko", "dobro"},
         {"zadaca", "covjek", "skola", "prijatel", "rieka", "planinna", "posaoo", "dannas", "sutraa", "lijepp", "knjiznica", "pitanije", "mlieko", "dobbro", "jezk", "knjga", "hvalla", "gradd", "vladda", "vrijemme"},
         {{"nocas", "noćas"}, {"covjek", "čovjek"}, {"ponedeljak", "ponedjeljak"}, {"knjiznica", "knjižnica"}, {"sljedeci", "sljedeći"}, {"knjga", "knjiga"}, {"hvalla", "hvala"}, {"dannas", "danas"}, {"mlieko", "mlijeko"}, {"pitanije", "pitanje"}}},
        {"pt-PT",
         {"casa", "língua", "obrigado", "coração", "também", "depois", "cidade", "governo", "trabalho", "biblioteca", "amanhã", "pergunta", "português", "informação", "conhecimento", "sempre", "irmão", "música", "comboio", "autocarro"},
         {"coracao", "tambem", "informacao", "portugues", "obrigadu", "cidadde", "governno", "trabalo", "bibliotca", "ancioso", "pergunnta", "conhecimeto", "semprre", "irmao", "paralização", "telefonne", "excessão", "previlégio", "linguaa", "depoiss"},
         {{"coracao", "coração"}, {"tambem", "também"}, {"informacao", "informação"}, {"excessão", "exceção"}, {"ancioso", "ansioso"}, {"autocaro", "autocarro"}, {"trabalo", "trabalho"}, {"previlégio", "privilégio"}, {"semprre", "sempre"}, {"cidadde", "cidade"}}},
        {"pt-BR",
         {"casa", "língua", "obrigado", "coração", "também", "depois", "cidade", "governo", "trabalho", "biblioteca", "amanhã", "pergunta", "português", "informação", "conhecimento", "sempre", "irmão", "música", "ônibus", "fato"},
         {"onibus", "coracao", "tambem", "informacao", "portugues", "irmao", "paralização", "trabalo", "semprre", "cidadde", "governno", "bibliotca", "pergunnta", "conhecimeto", "obrigadu", "excessão", "previlégio", "telefonne", "ancioso", "linguaa"},
         {{"onibus", "ônibus"}, {"coracao", "coração"}, {"tambem", "também"}, {"informacao", "informação"}, {"portugues", "português"}, {"irmao", "irmão"}, {"excessão", "exceção"}, {"ancioso", "ansioso"}, {"previlégio", "privilégio"}, {"cidadde", "cidade"}}},
        {"tr",
         {"ev", "dil", "kitap", "teşekkürler", "insan", "şehir", "okul", "arkadaş", "nehir", "dağ", "iş", "bugün", "yarın", "güzel", "devlet", "kütüphane", "soru", "zaman", "süt", "çocuk"},
         {"tesekkurler", "sehir", "arkadas", "bugun", "kütüpane", "guzel", "hukumet", "kutuphane", "cocuk", "kitapp", "okull", "insann", "sorru", "zamann", "yanlız", "herkez", "malesef", "nehirr", "sütt", "dill"},
         {{"guzel", "güzel"}, {"cocuk", "çocuk"}, {"malesef", "maalesef"}, {"kütüpane", "kütüphane"}, {"orjinal", "orijinal"}, {"kiprik", "kirpik"}, {"şöför", "şoför"}, {"herşey", "her şey"}, {"pencre", "pencere"}, {"merhba", "merhaba"}}},
        {"bg",
         {"къща", "език", "книга", "благодаря", "човек", "град", "училище", "приятел", "река", "планина", "работа", "днес", "утре", "красив", "правителство", "библиотека", "въпрос", "време", "мляко", "дете"},
         {"къшта", "езикк", "книгга", "благодара", "чувек", "градд", "училеще", "приятал", "рекка", "планена", "работта", "днесс", "утри", "красеф", "правителсво", "библеотека", "въпроз", "времме", "млякко", "детте"},
         {{"училеще", "училище"}, {"библеотека", "библиотека"}, {"правителсво", "правителство"}, {"книгга", "книга"}, {"въпроз", "въпрос"}, {"планена", "планина"}, {"съжелявам", "съжалявам"}, {"вчира", "вчера"}, {"компютар", "компютър"}, {"иначи", "иначе"}}},
        {"ar",
         {"المدرسة", "كتاب", "مدينة", "جميل", "شكرا", "اللغة", "العربية", "الحكومة", "بيت", "طالب", "معلم", "سيارة", "مكتبة", "يوم", "غدا", "سؤال", "وقت", "حليب", "صديق", "عمل"},
         {"المدرسسة", "كتتاب", "مديننة", "جمميل", "اللغغة", "العرربية", "الحكوممة", "هاؤلاء", "طاللب", "معلمم", "سيااارة", "مكتببة", "سؤؤال", "الذى", "حليبب", "صدييق", "عممل", "يوووم", "غداا", "شكرراا"},
         {{"اللغغة", "اللغة"}, {"الحكوممة", "الحكومة"}, {"سؤؤال", "سؤال"}, {"الى", "إلى"}, {"مسؤلية", "مسؤولية"}, {"هاؤلاء", "هؤلاء"}, {"الذى", "الذي"}, {"إنشاءالله", "إنشاء الله"}, {"مدرسةة", "مدرسة"}, {"الجامعةة", "الجامعة"}}},
    };
    return cases;
}

// Passing nullopt means that no path is configured, so the standard places are searched. An empty
// string would not do the same: it counts as a configured path and is refused.
bool hunspell_installed() { return locate_hunspell_executable(std::nullopt).has_value(); }

// Asks until the worker has answered; the engine never waits for the child itself.
Verdict settled_verdict(HunspellEngine& engine, std::string_view word)
{
    // The limit is for one word, not for the whole table. The steady clock keeps it correct when
    // the system time is changed during the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Repeating the call is how the answer is collected: the same function asks for a word not
        // yet queued and returns the verdict once there is one.
        const Verdict v = hunspell_check_word(engine, word);
        // NotKnown is the only value that keeps the loop going; Correct and Misspelled are both
        // final.
        if (v != Verdict::NotKnown)
            return v;
        // Relies on the order of the EngineState enumerators: a state up to Ready may still bring
        // an answer, a later one ends the wait at once instead of using up the 60 seconds. Moving
        // or adding enumerators changes what this line does.
        if (hunspell_engine_state(engine) > EngineState::Ready)
            return Verdict::NotKnown;
        // Gives the worker time to run between polls rather than spinning on a core; 2 ms keeps
        // the added delay per word small.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A timeout looks the same to the caller as a stopped engine. NotKnown equals neither verdict
    // the tests expect, so both end as a failed check and not as a silent pass.
    return Verdict::NotKnown;
}

// The two macro families matter here: a failed EXPECT is recorded and the loop goes on, while a
// failed ASSERT leaves the whole test, so the languages after it are not checked in that run.
TEST(HunspellLanguages, EveryLanguageFlagsItsMisspellingsAndSuggestsTheExpectedWord)
{
    // Looks for the program only. If the program is there but the dictionary of a language is not,
    // the test is not skipped.
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    for (const LanguageCase& c : language_cases()) {
        // Traces nest: a failure below prints this code together with the word being checked,
        // which is needed because all languages share the same assertions.
        SCOPED_TRACE(c.code);
        auto engine = hunspell_engine_for(c.code);
        // The pointer is dereferenced in the rest of the loop body, so a null one has to end the
        // test here.
        ASSERT_NE(engine, nullptr);
        // Queue everything first so the worker answers the whole table in one go.
        for (std::string_view w : c.correct)
            (void)hunspell_check_word(*engine, w);
        // The verdicts are dropped on purpose, since these calls only place the requests. For
        // English that makes 20 correct and 20 misspelt words, 40 in all, before the first wait.
        for (std::string_view w : c.misspelt)
            (void)hunspell_check_word(*engine, w);
        for (std::string_view w : c.correct) {
            SCOPED_TRACE(w);
            // If the engine has stopped, settled_verdict returns NotKnown without waiting, so the
            // remaining words fail quickly instead of taking a minute each.
            EXPECT_EQ(settled_verdict(*engine, w), Verdict::Correct);
        }
        for (std::string_view w : c.misspelt) {
            SCOPED_TRACE(w);
            // Compared with Misspelled itself and not just with "not Correct", so that a missing
            // answer cannot count as a flagged word.
            EXPECT_EQ(settled_verdict(*engine, w), Verdict::Misspelled);
        }
        // Here the state must be exactly Ready, whereas the polling loop also accepts earlier
        // ones. The streamed text puts the engine's own description of its state into the failure
        // message.
        ASSERT_EQ(hunspell_engine_state(*engine), EngineState::Ready) << engine_state_text(hunspell_engine_state(*engine));
        // An absent version is replaced by text that lacks the name, so it fails this check
        // instead of being read from an empty optional.
        EXPECT_TRUE(hunspell_engine_version(*engine).value_or("").contains("Hunspell"));
        for (const auto& [wrong, expected] : c.first_suggestion) {
            SCOPED_TRACE(wrong);
            // Asks for words that were not queued above and makes sure the first answer is in
            // before the busy check and the suggestion lookup. Without a settled verdict the list
            // could be read too early.
            ASSERT_EQ(settled_verdict(*engine, wrong), Verdict::Misspelled);
            // Arabic words get a second, better list after the first answer; take the final one.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Bounded, so an engine that stays busy cannot hang the test. When the time runs out
            // the current list is used, and the checks below decide.
            while (hunspell_engine_busy(*engine) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const auto suggestions = hunspell_suggestions(*engine, wrong, 5);
            // Calling front() on an empty vector is undefined behaviour, so an empty list must
            // stop the test before the next line.
            ASSERT_FALSE(suggestions.empty());
            // Only the first place counts: for "teh" the list must start with "the", and finding
            // it second is a failure.
            EXPECT_EQ(suggestions.front(), expected);
        }
    }
}

// The cases fix the matching rules: letter case is ignored, an underscore works like a hyphen, and
// a region normally falls back to its language. Portuguese is the exception, because its two
// variants have separate tables.
TEST(HunspellLanguages, TagsFindTheirLanguage)
{
    struct Case {
        std::string_view tag;
        std::string_view code;  // empty: no language
    };
    // "pt_br" tests case and separator together and must still reach "pt-BR". Plain "pt" and the
    // region in "pt-AO" both go to "pt-PT". "ja" and the empty tag must find nothing, not a
    // default language.
    const Case cases[] = {
        {"en-GB", "en"}, {"EN", "en"}, {"fr-CA", "fr"}, {"pt-BR", "pt-BR"}, {"pt_br", "pt-BR"},
        {"pt", "pt-PT"},  {"pt-AO", "pt-PT"}, {"ar-EG", "ar"}, {"ja", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A null pointer is the normal result for a tag without a language, so it must be tested
        // before use.
        const HunspellLanguage* l = hunspell_language_for(c.tag);
        // Null is turned into an empty view so that one comparison serves both outcomes: "ja"
        // gives null, then an empty view, which equals the empty code of its case.
        EXPECT_EQ(l ? l->code : std::string_view(), c.code);
    }
}

}
}
