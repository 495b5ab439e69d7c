/*
 * Checks how interface texts are read, looked up, filled in and ordered, and how a locale or a
 * setting picks the language. Catalogue text is parsed into entries and refused lines; a lookup
 * then goes from the current language's catalogue to the English source when no entry exists. The
 * current language belongs to the calling thread, and several tests count on starting in English,
 * so a test that switches it does so through a scope object that switches back. The texts noted
 * while drawing are also shared between tests, and that test clears them before it begins.
 */
#include "ui/i18n/i18n.h"

#include "ui/frame/desktop_app.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/shell/startup.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

using namespace calvera::ui;
namespace json = calvera::json;

namespace {

// An unknown code is reported as a test failure, yet the first row is still returned, so the
// caller gets a valid reference and the rest of the test can run.
const InterfaceLanguage& language(std::string_view code)
{
    const auto* found = language_code_lookup(code);
    EXPECT_NE(found, nullptr) << code;
    return found ? *found : interface_languages()[0];
}

// Restores English on the test's thread, whatever the test switched to.
struct LanguageScope {
    // The scope needs a named variable: a temporary would be destroyed at the end of its statement
    // and English would be back before the first check.
    explicit LanguageScope(std::string_view code) { set_ui_language(language(code)); }
    ~LanguageScope() { set_ui_language(interface_languages()[0]); }
};

}

TEST(InterfaceCatalogue, TakesGoodLinesAndRefusesEachFaultWithItsLine)
{
    const std::string text = "# comment\n"
                             "\tParagraph\tFa\\tsel\r\n"
                             "   \n"
                             " #\tNot a comment\tKein Kommentar\n"  // an entry, not a comment
                             "\tAddress\\nBlock\tAdress\\nblock\n"
                             "preview\tParagraph\tVorschau\n"
                             "\tone\ttwo\tthree\tfour\n"
                             "\tPath\tPfad\\\n"
                             "\tReturn\tZur\\rück\n"
                             "\tEmpty\t\n"
                             "draft\tDraft\tEntwurf\n"
                             "\tPage {page} of {pages}\tSeite {page}\n"
                             "\tOf {pages}, page {page}\tVon {pages}, Seite {page}\n"
                             "\tOpen…\tÖffnen\n"
                             "\tParagraph\tAbsatz\n"
                             "\tLast\tLetzte";
    // A refused line does not stop the parsing: all nine faults come back in line order, and the
    // good lines between them are kept.
    const ParsedCatalogue parsed = parse_catalogue(text);
    const std::vector<std::string> expected = {
        "line 4: unknown context \" #\"; use one of [\"preview\", \"template\", \"math\"] or leave the first column empty",
        "line 7: expected `context<TAB>source<TAB>translation`",
        "line 8: trailing backslash; use \\\\ for a literal backslash",
        "line 9: unknown escape \\r; use \\n, \\t or \\\\",
        "line 10: source and translation must be nonempty",
        "line 11: unknown context \"draft\"; use one of [\"preview\", \"template\", \"math\"] or leave the first column empty",
        "line 12: placeholders differ from the English source",
        "line 14: trailing ellipsis differs from the English source",
        "line 15: duplicate key \"\" / \"Paragraph\"",
    };
    EXPECT_EQ(parsed.errors, expected);
    const auto& plain = parsed.catalogue.plain;
    EXPECT_EQ(plain.at("Paragraph"), "Fa\tsel") << "the first entry stays";
    EXPECT_EQ(plain.at("Address\nBlock"), "Adress\nblock");
    EXPECT_EQ(plain.at("Of {pages}, page {page}"), "Von {pages}, Seite {page}") << "placeholders may move";
    EXPECT_EQ(plain.at("Last"), "Letzte") << "the last line needs no line end";
    EXPECT_FALSE(plain.contains("Path"));
    // A context's own entry comes first, then the plain one. If neither exists the result is
    // nullopt and not the English text, so a caller can tell a missing entry from a translated
    // one.
    EXPECT_EQ(tr_context(parsed.catalogue, "preview", "Paragraph"), "Vorschau");
    EXPECT_EQ(tr_context(parsed.catalogue, "template", "Paragraph"), "Fa\tsel");
    EXPECT_EQ(tr_context(parsed.catalogue, "template", "Missing"), std::nullopt);
}

TEST(InterfaceTranslation, MissingTextsComeBackInEnglishOnEveryThread)
{
    EXPECT_EQ(tr("Paragraph"), "Paragraph");
    EXPECT_FALSE(tr_has("Paragraph")) << "English has no catalogue";
    LanguageScope french("fr");
    EXPECT_EQ(ui_language().code, "fr");
    EXPECT_EQ(tr("Paragraph"), "Paragraphe");
    EXPECT_TRUE(tr_has("Paragraph"));
    EXPECT_EQ(tr("Not an interface text"), "Not an interface text");
    EXPECT_FALSE(tr_has("Not an interface text"));
    EXPECT_EQ(tr_for_direction("Not an interface text"), "Not an interface text");
    EXPECT_FALSE(tr_has(language("ar"), "Not an interface text"));
    std::string_view worker_text;
    // The main thread is in French at this point, but the worker starts without a language and
    // gets the source text back. join() finishes the write before the view is read.
    std::thread([&] { worker_text = tr("Paragraph"); }).join();
    EXPECT_EQ(worker_text, "Paragraph");
    std::string_view worker_language;
    std::thread([&] { worker_language = ui_language().code; }).join();
    EXPECT_EQ(worker_language, "en") << "a thread that never sets a language translates nothing";
}

TEST(InterfaceTranslation, FillsPlaceholdersOnce)
{
    const std::array<FillArgument, 1> page = {{{"page", "3"}}};
    // A placeholder with no argument stays as written, and so does an opening brace that is never
    // closed.
    EXPECT_EQ(tr_fill("Page {page} of {pages}", page), "Page 3 of {pages}");
    EXPECT_EQ(tr_fill("Open {page", page), "Open {page");
    EXPECT_EQ(tr_fill("Plain", page), "Plain");
    // The first argument of a name wins. Filling in one argument after another would turn "Level
    // {n}" into "Level {n}" and then into "Level second".
    const std::array<FillArgument, 2> twice = {{{"n", "{n}"}, {"n", "second"}}};
    EXPECT_EQ(tr_fill("Level {n}", twice), "Level {n}") << "values are not filled again";

    // English is current here, so these must come back unchanged whether the tail is a number,
    // empty, or digits mixed with letters.
    EXPECT_EQ(tr_placeholders("Heading 12"), "Heading 12");
    EXPECT_EQ(tr_placeholders("TOC 3"), "TOC 3");
    EXPECT_EQ(tr_placeholders("Heading "), "Heading ");
    EXPECT_EQ(tr_placeholders("Heading 1a"), "Heading 1a");
    EXPECT_EQ(tr_with_action("Undo", "Typing"), "Undo Typing");
    // With no action name the joining space is left out as well.
    EXPECT_EQ(tr_with_action("Undo", ""), "Undo");
}

TEST(InterfaceLanguages, LocalesAndSettingsFindTheirRow)
{
    // The positions matter beyond this test: the scope object above takes row 0 to be English.
    ASSERT_EQ(interface_languages().size(), 24u);
    EXPECT_EQ(interface_languages().front().code, "en");
    EXPECT_EQ(interface_languages().back().code, "ar");
    // The code used for lookups is lower case, while the document language keeps the usual
    // capitals for the region.
    EXPECT_EQ(language("pt-br").document_language, "pt-BR");

    struct Case {
        std::string_view locale;
        std::optional<std::string_view> code;
    };
    // The encoding after the dot and the modifier after the at sign do not affect the match, so
    // de_DE@euro gives de, and case is ignored. Chinese is split by region or script: Hong Kong
    // and Taiwan give the traditional catalogue, plain zh the simplified one. European Portuguese
    // finds nothing and does not settle for the Brazilian row.
    for (const Case c : {Case{"pt_BR.UTF-8", "pt-br"}, Case{"pt_PT", std::nullopt}, Case{"zh_HK", "zh-hant"},
                         Case{"zh_TW.UTF-8", "zh-hant"}, Case{"zh_CN", "zh-hans"}, Case{"zh", "zh-hans"},
                         Case{"zh_Hant_TW", "zh-hant"}, Case{"sr_RS@latin", "sr"}, Case{"C", "en"},
                         Case{"POSIX", "en"}, Case{"EN_us", "en"}, Case{"ar_EG.UTF-8", "ar"},
                         Case{"de_DE@euro", "de"}, Case{"xx", std::nullopt}}) {
        const auto* found = language_for_locale(c.locale);
        EXPECT_EQ(found ? std::optional<std::string_view>(found->code) : std::nullopt, c.code) << c.locale;
    }
    // The list is tried in order and the first match wins. pt_PT has no row and is passed over,
    // C.UTF-8 means English, and ar_EG is not reached.
    const std::vector<std::string> preferred = {"pt_PT", "C.UTF-8", "ar_EG"};
    EXPECT_EQ(interface_language_for_locales(preferred).code, "en");
    const std::vector<std::string> none = {"xx_YY"};
    EXPECT_EQ(interface_language_for_locales(none).code, "en");

    EXPECT_EQ(normalize_language_setting("AUTO"), "auto");
    EXPECT_EQ(normalize_language_setting("ZH-HANT"), "zh-hant");
    EXPECT_EQ(normalize_language_setting("klingon"), std::nullopt);
    EXPECT_EQ(language_or_default("Ar").code, "ar");
}

TEST(InterfaceLanguages, TheSettingWinsOverTheLocaleUnlessItIsAutomatic)
{
    struct Case {
        std::optional<json::Value> setting;
        std::string_view code;
    };
    // Asked at run time, because the answer depends on the locale of the machine that runs the
    // test.
    const std::string_view system = system_interface_language().code;
    // An unknown code, a value that is not a string and a missing setting all count as automatic.
    for (const Case& c : {Case{json::Value("ar"), "ar"}, Case{json::Value("PT-BR"), "pt-br"},
                          Case{json::Value("auto"), system}, Case{json::Value("klingon"), system},
                          Case{json::Value(3), system}, Case{std::nullopt, system}}) {
        UiState ui;
        if (c.setting)
            ui.kept.set("language", *c.setting);
        EXPECT_EQ(chosen_interface_language(ui).code, c.code) << (c.setting ? c.setting->to_compact() : "none");
    }
}

TEST(InterfaceTranslation, LowerCaseFollowsTurkishRulesOnlyInTurkish)
{
    EXPECT_EQ(lowercase_for_interface("KAPI"), "kapi");
    EXPECT_EQ(lowercase_for_interface("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    LanguageScope turkish("tr");
    EXPECT_EQ(lowercase_for_interface("KAPI"), "kap\xC4\xB1");
    EXPECT_EQ(lowercase_for_interface("\xC4\xB0STANBUL"), "istanbul");
    EXPECT_EQ(lowercase_for_interface("\xC3\x87OK"), "\xC3\xA7ok");
}

// Display order moves whole directional runs, never the letters inside a run, and leaves
// placeholders as they were.
TEST(InterfaceTranslation, ArabicDisplayOrderKeepsPlaceholders)
{
    const std::string arabic = "\xD8\xB5\xD9\x81\xD8\xAD\xD8\xA9";  // one Arabic word
    EXPECT_EQ(arabic_display_order(arabic), arabic);
    const std::string mixed = arabic + " PDF {count}";
    const std::string shown = arabic_display_order(mixed);
    EXPECT_NE(shown, mixed);
    EXPECT_NE(shown.find("{count}"), std::string::npos);
    // Reordering only moves bytes, so nothing may be added or lost.
    EXPECT_EQ(shown.size(), mixed.size());
    EXPECT_EQ(shown, "PDF {count}" + arabic + " ") << "the right-to-left run is drawn rightmost";
    EXPECT_EQ(arabic_display_order("NorvelFormatSlot {a}\n" + arabic).find("{a}") != std::string::npos, true);
    // Each line is ordered by itself. The first holds a single Arabic run and stays as it was, and
    // no run crosses the line break.
    const auto lines = arabic_display_order(arabic + "\n" + mixed);
    EXPECT_EQ(lines.substr(0, arabic.size() + 1), arabic + "\n");
}

TEST(InterfaceLanguages, CjkTextsPickTheirCatalogues)
{
    const auto texts = cjk_glyph_texts(false, false);
    EXPECT_EQ(texts.catalogues.size(), 1u) << "Japanese";
    // The first flag brings in a second catalogue; the second flag leaves the number at one.
    EXPECT_EQ(cjk_glyph_texts(true, false).catalogues.size(), 2u);
    EXPECT_EQ(cjk_glyph_texts(false, true).catalogues.size(), 1u);
    EXPECT_TRUE(texts.names.starts_with("English "));
    EXPECT_TRUE(texts.names.ends_with(std::string(interface_languages().back().name)));
}

// The built-in catalogues are the project's own data: each one parses without a refused line, so
// nothing of it shows in English by accident.
TEST(InterfaceCatalogue, BuiltInCataloguesHaveNoRefusedLine)
{
    std::vector<std::string_view> with_text;
    for (const InterfaceLanguage& row : interface_languages()) {
        // A row without text has nothing to parse. English is such a row, since its texts are the
        // sources themselves.
        if (row.catalogue_text.empty())
            continue;
        with_text.push_back(row.code);
        const ParsedCatalogue parsed = parse_catalogue(row.catalogue_text);
        // Compared with an empty list instead of testing empty(), so a failure prints the refused
        // lines themselves.
        EXPECT_EQ(parsed.errors, std::vector<std::string>()) << row.code;
        // A lower bound on the size, so a catalogue that parses without faults but holds next to
        // nothing still fails.
        EXPECT_GT(parsed.catalogue.plain.size(), 100u) << row.code;
    }
    // Every language of the chooser but English, the source, in the chooser's order.
    EXPECT_EQ(with_text, (std::vector<std::string_view>{"zh-hans", "zh-hant", "ja", "ko", "uk", "es", "pt-br", "sr",
                                                        "sr-latn", "pl", "cs", "et", "de", "ru", "tr", "it", "hu",
                                                        "fr", "bg", "vi", "sv", "hr", "ar"}));
    EXPECT_EQ(menu_label_table().plain.size(), 6u);
    EXPECT_EQ(catalogue_warning("fr", "line 3: placeholders differ from the English source"),
              "fr interface catalog: line 3: placeholders differ from the English source; that entry shows in English");
}

// The interface draws every text through its text layer, which orders directional runs itself, so
// an Arabic text comes out of both lookups in logical order; reordering it here as well would show
// mixed lines backwards.
TEST(InterfaceTranslation, ArabicComesInLogicalOrderFromBothLookups)
{
    LanguageScope arabic("ar");
    const std::string_view question = tr("Do you want to save the changes to {name}?");
    EXPECT_EQ(question, "\xD9\x87\xD9\x84 \xD8\xAA\xD8\xB1\xD9\x8A\xD8\xAF \xD8\xAD\xD9\x81\xD8\xB8 "
                        "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xBA\xD9\x8A\xD9\x8A\xD8\xB1\xD8\xA7\xD8\xAA "
                        "\xD9\x81\xD9\x8A {name}\xD8\x9F");
    EXPECT_EQ(tr_for_direction("Do you want to save the changes to {name}?"), question);
    // The addresses are compared, not the contents: with Arabic current, both functions must
    // return the same object and not two parsed copies.
    EXPECT_EQ(&builtin_arabic_catalogue(), &interface_catalogue());
    EXPECT_EQ(tr("File"), "\xD9\x85\xD9\x84\xD9\x81");
}

TEST(MenuLabelTable, TakesTwoColumnLinesAndDropsEverythingOnOneFault)
{
    // A line without English, without Arabic, with a third column or with no tab is passed over
    // and is not an error. Only the first and the last line give entries.
    const ParsedCatalogue good = parse_menu_label_table("Open\tفتح\n"
                                                         "\tno English\n"
                                                         "No Arabic\t\n"
                                                         "Three\tcolumns\there\n"
                                                         "No tab at all\n"
                                                         "Save As…\tحفظ باسم…\r\n");
    EXPECT_TRUE(good.errors.empty());
    EXPECT_EQ(good.catalogue.plain.size(), 2u);
    EXPECT_EQ(good.catalogue.plain.at("Save As…"), "حفظ باسم…");

    // The first line is good by itself, but the fault on the second takes it out too.
    const ParsedCatalogue bad = parse_menu_label_table("Open\tفتح\nOpen {n}\tفتح\n");
    EXPECT_EQ(bad.errors, std::vector<std::string>{"line 2: placeholders differ from the English source"});
    EXPECT_TRUE(bad.catalogue.plain.empty()) << "one bad line empties the whole table";
}

TEST(MenuLabelTable, MenuLabelsComeFromTheCatalogueThenTheTableThenEnglish)
{
    EXPECT_EQ(translate_to_string("Close all documents"), "Close all documents");
    {
        // The inner block ends the German scope and restores English before Arabic is set below.
        LanguageScope german("de");
        // The literal is split because a hex escape takes in every hex digit that follows; written
        // in one piece, the "e" of "en" would become part of \x9F.
        EXPECT_EQ(translate_to_string("Close all documents"), "Alle Dokumente schlie\xC3\x9F" "en");
        EXPECT_EQ(translate_to_string("No such label"), "No such label");
    }
    LanguageScope arabic("ar");
    EXPECT_EQ(translate_to_string("Close"), "\xD8\xA5\xD8\xBA\xD9\x84\xD8\xA7\xD9\x82");
    EXPECT_EQ(translate_to_string("No such label"), "No such label");
}

// The splash is shown before the first frame sets the interface language, so its steps come from
// the catalogue of the language the window starts in.
TEST(InterfaceTranslation, SplashStepsSpeakTheStartLanguage)
{
    // The language is handed to the constructor, so the steps can be translated while the thread
    // itself stays in English.
    const StartupSnapshot arabic = StartupProgress(language("ar")).snapshot();
    ASSERT_EQ(arabic.steps.size(), 5u);
    EXPECT_EQ(arabic.steps[1].label, "\xD8\xAC\xD8\xA7\xD8\xB1\xD9\x8D \xD8\xAA\xD8\xAD\xD9\x85\xD9\x8A\xD9\x84 "
                                     "\xD8\xA7\xD9\x84\xD8\xAA\xD9\x81\xD8\xB6\xD9\x8A\xD9\x84\xD8\xA7\xD8\xAA\xE2\x80\xA6");
    EXPECT_EQ(StartupProgress(language("en")).snapshot().steps[1].label, "Loading preferences\xE2\x80\xA6");
    EXPECT_EQ(ui_language().code, "en") << "the splash does not switch the thread's language";
}

// What a frame drew is bounded: a long text is cut on a character boundary and a frame keeps at
// most so many texts; the list read is the last finished frame's.
TEST(DrawnTexts, KeepTheFinishedFrameWithinBounds)
{
    // Twice, to drop what other tests' frames noted.
    begin_drawn_texts();
    begin_drawn_texts();
    note_drawn_text("Home");
    note_drawn_text("");
    // Noted texts gather in the list of the frame in progress; the next begin_drawn_texts() call
    // turns it into the finished one.
    EXPECT_TRUE(last_drawn_texts().empty()) << "the frame is not finished yet";
    begin_drawn_texts();
    // The empty text noted between the two calls leaves no entry.
    EXPECT_EQ(last_drawn_texts(), std::vector<std::string>{"Home"});

    std::string long_text = "a";
    for (std::size_t i = 0; i < kMaxDrawnTextBytes; ++i)
        long_text += "\xD8\xB9";  // two bytes each, so the bound falls inside one
    // Five more than a frame keeps, so the surplus must be dropped.
    for (std::size_t i = 0; i < kMaxDrawnTexts + 5; ++i)
        note_drawn_text(long_text);
    begin_drawn_texts();
    const std::vector<std::string> drawn = last_drawn_texts();
    ASSERT_EQ(drawn.size(), kMaxDrawnTexts);
    // The single byte "a" puts every two-byte letter at an odd offset, so the cut has to step back
    // one byte. With a bound of 8, "a" and three letters make 7 bytes and a fourth letter would
    // need 9.
    EXPECT_EQ(drawn.front().size(), kMaxDrawnTextBytes - 1);
    EXPECT_EQ(drawn.front(), long_text.substr(0, kMaxDrawnTextBytes - 1));
    // Nothing was noted since the last call, so the finished list is replaced by an empty one and
    // old texts do not linger.
    begin_drawn_texts();
    EXPECT_TRUE(last_drawn_texts().empty());
}
