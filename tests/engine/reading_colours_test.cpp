/*
 * Checks the reading colours a document keeps for its vowel marks and symbols, from stored text to
 * painted page. Commands go through the session executor, and their answers are compared with the
 * custom property they leave in the document. The property's text is also parsed and formatted
 * directly, then turned into the colours handed to the painter. The last test lays out a page and
 * looks for those colours among the drawn glyphs. No test shares a document with another.
 */
#include "engine/cmd/view/reading_colours.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"
#include "layout/paint/display_list.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Folds a failure into text starting with "error: ", so a table can compare refusals and answers
// as plain strings. Parameters that are not valid JSON fail the test, yet the command still runs
// with an empty object because EXPECT does not stop it.
std::string run(Session& session, std::string_view id, std::string_view params)
{
    auto parsed = json::parse(params);
    EXPECT_TRUE(parsed.has_value()) << params;
    auto result = execute(session, id, parsed ? *parsed : json::Value::object());
    if (!result)
        return "error: " + result.error().text();
    return result->to_compact();
}

// Goes straight to the document's property list instead of asking a command. The name has to match
// exactly, and a missing property gives "(none)", which keeps it apart from a property holding
// empty text.
std::string stored(const Session& session)
{
    for (const doc::CustomProp& p : *session.document.customProps) {
        if (p.name == kReadingColoursProperty)
            return p.value;
    }
    return "(none)";
}

TEST(ReadingColours, ADocumentWithoutThePropertyReadsAsTheDefault)
{
    Session session = session_new(doc::document_from_plain_text("x"));
    EXPECT_EQ(run(session, "view.readingState", "{}"),
              R"({"mode":"auto","presets":["ink-on-cream","night-reading","high-contrast"],)"
              R"("symbols":{"colour":"000000","follow":true},"tashkeel":{"colour":"C0392B","follow":false}})");
    // Asking for the state must not write anything: the defaults are answered while the property
    // stays absent.
    EXPECT_EQ(stored(session), "(none)");
}

TEST(ReadingColours, SetAppliesModePresetAndChannelsInOrder)
{
    struct Case {
        std::string_view params;
        std::string_view stored;    // the property afterwards
        std::string_view contains;  // a piece of the answer
    };
    // The stored text is the mode and, for a custom choice, t for tashkeel and s for symbols, each
    // as follow flag and colour. In the first case ffcc00 comes without follow, so tashkeel keeps
    // its default false and becomes t=0:FFCC00, while the untouched symbols give s=1:000000. The
    // auto and off modes are written without channels.
    const Case cases[] = {
        // A new colour alone turns the mode to custom; yellow on white is hard to read.
        {R"({"tashkeel":{"colour":"#ffcc00"}})", "custom;t=0:FFCC00;s=1:000000",
         R"("warnings":["LowTashkeelContrast"])"},
        // With the mode given, a changed colour keeps it; automatic keeps no colours of its own, so
        // the answer says the default one is in use.
        {R"({"mode":"auto","tashkeel":{"colour":"2255AA"}})", "auto", R"("mode":"auto")"},
        {R"({"mode":"custom","tashkeel":{"colour":"2255AA"}})", "custom;t=0:2255AA;s=1:000000",
         R"("tashkeel":{"colour":"2255AA","follow":false})"},
        // The preset wins over the mode given beside it.
        {R"({"mode":"off","preset":"night-reading"})", "custom;t=0:FF8A80;s=0:9AA0A6",
         R"("warnings":["LowTashkeelContrast","LowSymbolContrast"])"},
        {R"({"preset":"high-contrast"})", "custom;t=0:B00020;s=0:000000", R"("warnings":[])"},
        // Following the text needs no colour; a changed channel makes the choice custom.
        {R"({"tashkeel":{"follow":true}})", "custom;t=1:C0392B;s=1:000000",
         R"("tashkeel":{"colour":"C0392B","follow":true})"},
        // Unchanged channels leave the mode alone.
        {R"({"symbols":{"follow":true}})", "auto", R"("mode":"auto")"},
        {R"({"mode":"off"})", "off", R"("mode":"off")"},
        // Nothing asked: the property is written all the same.
        {"{}", "auto", R"("mode":"auto")"},
        // A colour given with follow true keeps follow.
        {R"({"symbols":{"colour":"123456","follow":true}})", "custom;t=0:C0392B;s=1:123456", R"("mode":"custom")"},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that each starts from the default preference and the
        // order of the table does not matter.
        Session session = session_new(doc::document_from_plain_text("x"));
        const std::string answer = run(session, "view.readingSet", c.params);
        EXPECT_EQ(stored(session), c.stored) << c.params;
        EXPECT_NE(answer.find(c.contains), std::string::npos) << c.params << " gave " << answer;
        // A later query has to repeat the answer of the set command word for word, warnings
        // included, so both must describe what was really stored.
        EXPECT_EQ(run(session, "view.readingState", "{}"), answer) << c.params;
    }
}

TEST(ReadingColours, RefusalsLeaveThePropertyAlone)
{
    struct Case {
        std::string_view params;
        std::string_view error;
    };
    // Mode names are case-sensitive. A colour is a string of six hex digits: five digits, a second
    // #, a leading space or a JSON number are all refused with the same message.
    const Case cases[] = {
        {R"({"mode":"Auto"})", "error: `mode` must be off, auto or custom"},
        {R"({"preset":"sunset"})", "error: unknown `preset`"},
        {R"({"symbols":{"colour":"12345"}})", "error: `colour` must be a colour like C0392B"},
        {R"({"tashkeel":{"colour":"##C0392B"}})", "error: `colour` must be a colour like C0392B"},
        {R"({"tashkeel":{"colour":" C0392B"}})", "error: `colour` must be a colour like C0392B"},
        {R"({"tashkeel":{"colour":12}})", "error: `colour` must be a colour like C0392B"},
    };
    for (const Case& c : cases) {
        Session session = session_new(doc::document_from_plain_text("x"));
        // Starts from off because it differs from the default. A refusal that reset or rewrote the
        // property would then show up as something other than "off".
        const std::string set = run(session, "view.readingSet", R"({"mode":"off"})");
        ASSERT_EQ(set, run(session, "view.readingState", "{}"));
        EXPECT_EQ(run(session, "view.readingSet", c.params), c.error) << c.params;
        EXPECT_EQ(stored(session), "off") << c.params;
    }
}

TEST(ReadingColours, TheStoredTextIsReadLeniently)
{
    struct Case {
        std::string_view text;
        ReadingColourPref pref;
    };
    const ReadingColourPref defaults;
    ReadingColourPref custom = defaults;
    custom.mode = ReadingMode::Custom;
    ReadingColourPref both = custom;
    // Each channel is the follow flag and then the colour, so this is what t=1:112233 must parse
    // to.
    both.tashkeel = {true, doc::Rgb{0x11, 0x22, 0x33}};
    both.symbols = {false, doc::Rgb{0xAA, 0xBB, 0xCC}};
    ReadingColourPref off = defaults;
    off.mode = ReadingMode::Off;
    // Spaces around a piece are ignored, but the mode is case-sensitive, and an unknown one gives
    // the whole default preference even when channels follow it. Channels count only after custom,
    // which is why "off;t=1:112233" equals plain off. In the long broken line t=2 has a flag other
    // than 0 or 1, 12345 and ABCDE are a digit short, "t =" has a space inside the key and x is no
    // channel, so both colours stay at their defaults.
    const Case cases[] = {
        {"", defaults},
        {"nonsense", defaults},
        {"  off ", off},
        {"off;t=1:112233", off},
        {"custom", custom},
        {"custom;t=1:112233;s=0:aabbcc", both},
        {"  custom ; t=1:#112233 ; s=0:AABBCC  ", both},
        // Unreadable pieces are skipped; a later readable one for the same key wins.
        {"custom;t=2:112233;t=1:12345;t =1:112233;s=0:ABCDE;x=1:112233", custom},
        {"custom;t=1:FF0000;t=1:112233;s=0:AABBCC", both},
        {"custom;t=1:##112233", custom},
        {"AUTO", defaults},
        {"Custom;t=1:112233", defaults},
        {"Off", defaults},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_reading_colour_pref(c.text), c.pref) << c.text;
    // Writing and reading back must lose nothing. The written form is also fixed: upper-case
    // digits, no spaces and t before s.
    EXPECT_EQ(parse_reading_colour_pref(format_reading_colours(both)), both);
    EXPECT_EQ(format_reading_colours(both), "custom;t=1:112233;s=0:AABBCC");
}

TEST(ReadingColours, ThePropertyIsFoundIgnoringCaseAndDrivesThePainter)
{
    Session session = session_new(doc::document_from_plain_text("x"));
    doc::set_custom_prop(session.document, "norvel.readingcolours", "custom;t=0:112233;s=1:000000");
    const ReadingColourPref pref = reading_colour_pref(session.document);
    EXPECT_EQ(pref.mode, ReadingMode::Custom);

    // A channel with follow 0 passes its own colour to the painter, while one with follow 1 passes
    // none, leaving the text colour in force. Here t=0:112233 fills the diacritics and s=1 leaves
    // the punctuation empty.
    const auto colours = reading_colours_for_view(pref);
    ASSERT_TRUE(colours.has_value());
    EXPECT_EQ(std::get<doc::Rgb>(colours->diacritics), (doc::Rgb{0x11, 0x22, 0x33}));
    EXPECT_FALSE(colours->punctuation.has_value());

    // Off gives the painter no colours at all, whereas the default preference gives it the
    // Automatic alternative, so the two must stay distinguishable.
    EXPECT_FALSE(reading_colours_for_view(parse_reading_colour_pref("off")).has_value());
    const auto automatic = reading_colours_for_view(ReadingColourPref{});
    ASSERT_TRUE(automatic.has_value());
    EXPECT_TRUE(std::holds_alternative<layout::paint::ReadingColours::Automatic>(automatic->diacritics));
}


// On a real page the short vowels of black Arabic text come out red under the default preference,
// and the letters stay black.
TEST(ReadingColours, TheDefaultColoursTheVowelsOfALaidOutPage)
{
    const doc::Document document = doc::document_from_plain_text("\xd9\x83\xd9\x8e\xd8\xaa\xd9\x8e\xd8\xa8\xd9\x8e");
    layout::DocLayout pages;
    layout::LayoutContext context;
    layout::layout_document(pages, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_FALSE(pages.pages.empty());
    layout::paint::PageDrawOptions options;
    // The document carries no preference of its own, so this is the default auto mode.
    options.reading_colours = reading_colours_for_view(reading_colour_pref(document));
    const layout::paint::DrawList items = layout::paint::page_overlay_items(document, pages.pages[0], options);
    std::vector<doc::Rgb> colours;
    // Only glyph items carry the text colours looked for here; other kinds of drawing item are
    // passed over.
    for (const auto& item : items) {
        if (const auto* run = item.get_if<layout::paint::Glyphs>())
            colours.push_back(run->color);
    }
    // This is C0392B, the default tashkeel colour that the first test reads from the state.
    EXPECT_NE(std::find(colours.begin(), colours.end(), doc::Rgb{0xC0, 0x39, 0x2B}), colours.end())
        << layout::paint::debug_dump(items);
    EXPECT_NE(std::find(colours.begin(), colours.end(), doc::Rgb{0, 0, 0}), colours.end());
}

}
}
