// The pure parts of the shared widgets: wrapped bidirectional rows, script detection and font
// coverage, the vector shape generators, the pane text helpers and the popup surface's choice of
// owner.

#include "ui/i18n/i18n.h"
#include "ui/theme/text_scripts.h"
#include "ui/theme/vector_shapes.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/pane_text.h"
#include "ui/widgets/popup_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace calvera::ui {
namespace {

// Feeds fixed inputs to the interface code's helper functions and compares the returned values,
// with no window and no drawing. The text tests share two Arabic words and a measuring function
// with round numbers, so widths can be added up by hand. The popup tests work differently: the
// step function takes a state object that lives across calls and the record from an earlier
// outcome, so their calls depend on order and on frame numbers. Only the font test depends on the
// machine, because it reads installed font files.
const std::string kArabic1 = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";  // كتاب
const std::string kArabic2 = "\xD9\x82\xD9\x84\xD9\x85";          // قلم

// Every character 10 wide and 12 tall: a space advance of 10, a line height of 12.
BlockSize fixed_measure(std::string_view text, bool)
{
    // Counts characters, not bytes: a UTF-8 continuation byte has the bit pattern 10xxxxxx and is
    // skipped. kArabic1 has 8 bytes but 4 characters and measures 40; kArabic2 has 6 bytes and 3
    // characters and measures 30. The expected widths below rest on this.
    std::size_t chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return BlockSize{10.0f * static_cast<float>(chars), 12.0f};
}

// Reduces runs to their texts in the order given, so a whole split compares against one list.
// Direction is lost here, which is why the tests check rtl separately.
std::vector<std::string> run_texts(const std::vector<BidiRun>& runs)
{
    std::vector<std::string> out;
    for (const BidiRun& r : runs)
        out.push_back(r.text);
    return out;
}

// Reads the items in the order the row stores them, which the layout tests expect to be left to
// right on screen. Spaces between words do not show up as items; they appear only as gaps in x and
// in the row width.
std::vector<std::string> row_texts(const BidiRow& row)
{
    std::vector<std::string> out;
    for (const BidiItem& item : row.items)
        out.push_back(item.text);
    return out;
}

TEST(BidiText, RunsAndVisualOrderOfMixedParagraphs)
{
    // Arabic, hello, world, Arabic in a right-to-left paragraph: seven runs, read from the right.
    const std::string mixed = kArabic1 + " hello world " + kArabic2;
    const std::vector<BidiRun> runs = split_bidi_runs(mixed, true);
    // An assertion that stops the test, because the lines below index into runs and would read
    // past the end of a shorter list.
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(run_texts(runs), (std::vector<std::string>{kArabic1, " ", "hello", " ", "world", " ", kArabic2}));
    EXPECT_FALSE(runs[3].rtl) << "the space between two Latin words takes their direction";
    EXPECT_TRUE(runs[1].rtl);
    // The result lists run indices from left to right on screen. Run 6, the last one read, is
    // leftmost and run 0 is rightmost, while 2, 3, 4 keep their order so that "hello world" still
    // reads forwards.
    EXPECT_EQ(bidi_levels_for_direction(runs, true), (std::vector<std::size_t>{6, 5, 2, 3, 4, 1, 0}));
    // Joins the runs in that same visual order, so the two Arabic words trade places around the
    // Latin phrase. The letters inside each Arabic word stay in reading order.
    EXPECT_EQ(bidi_runs(mixed, true), kArabic2 + " hello world " + kArabic1);

    // Digits make a left-to-right run of their own; the second Arabic word comes first.
    const std::vector<BidiRun> digits = split_bidi_runs(kArabic1 + " 123 " + kArabic2, true);
    ASSERT_EQ(digits.size(), 5u);
    EXPECT_FALSE(digits[2].rtl);
    // The five runs are word, space, digits, space, word, so index 4 at the front means the last
    // word read stands leftmost.
    EXPECT_EQ(bidi_levels_for_direction(digits, true).front(), 4u);

    // Brackets next to an Arabic word are runs of their own.
    const std::vector<BidiRun> brackets = split_bidi_runs(kArabic1 + " (" + kArabic2 + ")", true);
    EXPECT_EQ(run_texts(brackets), (std::vector<std::string>{kArabic1, " ", "(", kArabic2, ")"}));
    // Both brackets take the direction of the Arabic paragraph, although they are runs apart from
    // the word they enclose.
    EXPECT_TRUE(brackets[2].rtl && brackets[4].rtl);

    // The Arabic decimal separator between Arabic-Indic digits stays inside their run.
    const std::string number = "\xD9\xA1\xD9\xAB\xD9\xA2";  // ١٫٢
    const std::vector<BidiRun> decimal = split_bidi_runs(number, true);
    // Three characters in six bytes give one run. Were the separator split off, there would be
    // three runs and the number's parts could be reordered.
    ASSERT_EQ(decimal.size(), 1u);
    EXPECT_FALSE(decimal[0].rtl);

    // Empty input gives no runs at all, not one run with an empty text.
    EXPECT_TRUE(split_bidi_runs("", true).empty());
    EXPECT_EQ(bidi_runs("", false), "");
    // One class per character, not per byte: the seven bytes here give five entries. The digit
    // counts as left-to-right, and so does the accented Latin letter directly after the Arabic
    // one.
    EXPECT_EQ(classify_bidi_chars("a1 \xD8\xA8\xC3\xA9"),
              (std::vector<BidiClass>{BidiClass::Ltr, BidiClass::Ltr, BidiClass::Neutral, BidiClass::Rtl, BidiClass::Ltr}));
}

TEST(BidiText, RowsWrapAtSpacesOfTheParagraphDirection)
{
    const float infinite = std::numeric_limits<float>::infinity();
    // Empty text still lays out as one row, so it keeps a height. That height is 14 where the
    // measure reports 12, so a row adds 2 to its text.
    const BidiLayout empty = layout_bidi_text("", false, infinite, fixed_measure);
    ASSERT_EQ(empty.rows.size(), 1u);
    EXPECT_EQ(empty.rows[0].width, 0);
    EXPECT_EQ(empty.rows[0].height, 14);

    // A trailing newline opens a second row without items. That row has full height, hence 2 * 14
    // = 28.
    const BidiLayout two = layout_bidi_text("abc\n", false, infinite, fixed_measure);
    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_TRUE(two.rows[1].items.empty());
    EXPECT_EQ(two.height, 28);

    // 60 wide: "one two" is 70, so "two" moves down; rows never start or end with a space.
    const BidiLayout wrapped = layout_bidi_text("one two  three", false, 60, fixed_measure);
    ASSERT_EQ(wrapped.rows.size(), 3u);
    EXPECT_EQ(row_texts(wrapped.rows[0]), std::vector<std::string>{"one"});
    EXPECT_EQ(wrapped.rows[0].width, 30);
    EXPECT_EQ(row_texts(wrapped.rows[2]), std::vector<std::string>{"three"});
    // The layout's width is that of its widest row, not the limit of 60: the rows measure 30, 30
    // and 50.
    EXPECT_EQ(wrapped.width, 50);

    // A word wider than the row stays whole, and leading spaces do not close a row.
    const BidiLayout wide = layout_bidi_text("   extraordinary", false, 30, fixed_measure);
    // The three leading spaces already fill the limit of 30, so a layout that counted them would
    // put the word on a second row. One row of 13 * 10 = 130 shows that they take no part.
    ASSERT_EQ(wide.rows.size(), 1u);
    EXPECT_EQ(wide.rows[0].items[0].x, 0) << "leading spaces are dropped";
    EXPECT_EQ(wide.rows[0].width, 130);

    // In an Arabic paragraph the Latin phrase never wraps apart, and keeps its inner space's width.
    const std::string mixed = kArabic1 + " hello world " + kArabic2;
    const BidiLayout rtl = layout_bidi_text(mixed, true, 60, fixed_measure);
    // Without this flag the test would pass even if no row held both words, since the check on x
    // runs only inside the loop's match.
    bool together = false;
    for (const BidiRow& row : rtl.rows) {
        const std::vector<std::string> texts = row_texts(row);
        if (texts == std::vector<std::string>{"hello", "world"}) {
            together = true;
            // World starts after hello's five characters and one space: 50 + 10 = 60.
            EXPECT_EQ(row.items[1].x, 60) << "hello (50) and the space between (10)";
        }
    }
    EXPECT_TRUE(together);
    // The phrase needs 50 + 10 + 50 = 110, more than the limit of 60, and still gets a single row.
    // Each Arabic word therefore has a row to itself.
    ASSERT_EQ(rtl.rows.size(), 3u);
    EXPECT_EQ(row_texts(rtl.rows[0]), std::vector<std::string>{kArabic1});

    // One row with an infinite width, runs placed from the right.
    const BidiLayout line = layout_bidi_text(mixed, true, infinite, fixed_measure);
    ASSERT_EQ(line.rows.size(), 1u);
    EXPECT_EQ(row_texts(line.rows[0]), (std::vector<std::string>{kArabic2, "hello", "world", kArabic1}));
    // The terms follow the screen from left to right: kArabic2, space, hello, space, world, space,
    // kArabic1, together 200.
    EXPECT_EQ(line.rows[0].width, 30 + 10 + 50 + 10 + 50 + 10 + 40);
}

TEST(TextScripts, DominantScriptAndCharacterClasses)
{
    // The script with the most letters wins, and digits and punctuation do not vote. Three Latin
    // letters against three Arabic ones stay Latin; a fourth Arabic letter tips it. Two Han and
    // two Kana characters count as Kana, and text without letters falls back to Latin.
    const std::pair<std::string, TextScript> texts[] = {
        {"", TextScript::Latin},
        {"123, 456!", TextScript::Latin},
        {"abc\xD8\xA8\xD8\xAA\xD8\xAB", TextScript::Latin},
        {"abc\xD8\xA8\xD8\xAA\xD8\xAB\xD8\xAC", TextScript::Arabic},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\x82\xE3\x81\x84", TextScript::Kana},
        {"\xE6\x97\xA5\xE6\x9C\xAC", TextScript::Han},
        {"\xD0\x9C\xD0\xB8\xD1\x80 ok", TextScript::Cyrillic},
    };
    for (const auto& [text, script] : texts)
        EXPECT_EQ(dominant_script(text), script) << text;
    // Picks characters where a plain range test goes wrong: U+00D7 is a multiplication sign among
    // Latin letters, U+FF21 is a fullwidth A, U+FE8D is an Arabic presentation form, and U+20000
    // needs more than 16 bits.
    const std::pair<char32_t, TextScript> chars[] = {
        {0x00E9, TextScript::Latin},  {0x00DF, TextScript::Latin},  {0x00D7, TextScript::Other},
        {0xFF21, TextScript::Latin},  {0x0671, TextScript::Arabic}, {0xFE8D, TextScript::Arabic},
        {U'0', TextScript::Other},    {0x05D0, TextScript::Hebrew}, {0xAC00, TextScript::Hangul},
        {0x0E01, TextScript::Thai},   {0x20000, TextScript::Han},
    };
    for (const auto& [c, script] : chars)
        EXPECT_EQ(script_of_char(c), script) << static_cast<std::uint32_t>(c);
    const std::pair<TextScript, std::size_t> sample_sizes[] = {
        {TextScript::Latin, 52}, {TextScript::Arabic, 36},   {TextScript::Hebrew, 27},   {TextScript::Greek, 49},
        {TextScript::Cyrillic, 64}, {TextScript::Armenian, 38}, {TextScript::Georgian, 33}, {TextScript::Devanagari, 53},
        {TextScript::Bengali, 32}, {TextScript::Tamil, 30},   {TextScript::Thai, 46},     {TextScript::Han, 16},
        {TextScript::Kana, 56},  {TextScript::Hangul, 17},  {TextScript::Other, 52},
    };
    std::size_t total = 0;
    for (const auto& [script, size] : sample_sizes) {
        EXPECT_EQ(script_samples(script).size(), size) << static_cast<int>(script);
        // Other is the fallback entry and stays out of the sum; with its 52 samples the total
        // would be 601 instead of 549.
        if (script != TextScript::Other)
            total += size;
    }
    EXPECT_EQ(total, 549u);
    const std::vector<char32_t> greek = script_samples(TextScript::Greek);
    // U+03A2 is an unassigned gap between capital rho and capital sigma, so a sample list filled
    // from a plain range of capitals would wrongly include it.
    EXPECT_EQ(std::count(greek.begin(), greek.end(), 0x03A2), 0);
}

// Reads the file unchanged in binary mode. A file that cannot be opened yields an empty vector
// rather than an error, and the callers take that as "not installed".
std::vector<std::uint8_t> file_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(TextScripts, FontCoverageOfInstalledFaces)
{
    const std::vector<std::uint8_t> arabic = file_bytes("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
    // Skipping ends the whole test, including the refusal checks at the end, which reuse these
    // bytes. The second font is optional and only its own block is left out.
    if (arabic.empty())
        GTEST_SKIP() << "Noto Sans Arabic is not installed";
    const auto scripts = font_scripts(arabic, 0);
    ASSERT_TRUE(scripts.has_value()) << scripts.error();
    EXPECT_NE(std::find(scripts->begin(), scripts->end(), TextScript::Arabic), scripts->end());
    EXPECT_EQ(std::find(scripts->begin(), scripts->end(), TextScript::Han), scripts->end());
    // The list follows the order of the enum's values, which is what gives the front() check below
    // its meaning.
    EXPECT_TRUE(std::is_sorted(scripts->begin(), scripts->end()));

    const std::vector<std::uint8_t> dejavu = file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!dejavu.empty()) {
        const auto latin = font_scripts(dejavu, 0);
        ASSERT_TRUE(latin.has_value());
        EXPECT_EQ(latin->front(), TextScript::Latin);
        EXPECT_NE(std::find(latin->begin(), latin->end(), TextScript::Cyrillic), latin->end());
    }

    // A hundred equal bytes are no font, and the parser must answer with an error value instead of
    // a result.
    const std::vector<std::uint8_t> garbage(100, 7);
    EXPECT_FALSE(font_scripts(garbage, 0).has_value());
    EXPECT_FALSE(font_scripts(arabic, 3).has_value()) << "a single font has no face 3";
    EXPECT_FALSE(font_scripts(arabic, -1).has_value());
}

TEST(VectorShapes, ArcsLinesChipsAndOutlines)
{
    const std::vector<ShapePoint> undo = icon_arc_points(IconArc::Undo);
    // The arc has 13 points, so index 6 is its middle; the assertion also guards that access.
    ASSERT_EQ(undo.size(), 13u);
    EXPECT_NEAR(undo.front().x, 13, 1e-4);
    EXPECT_NEAR(undo.front().y, 8, 1e-4);
    // The arc starts at y 8 and ends at y 17, so its radius is 4.5, and the middle point lies that
    // far to the right of x 13, at 17.5.
    EXPECT_NEAR(undo[6].x, 17.5, 1e-4) << "through the right-most point";
    EXPECT_NEAR(undo.back().y, 17, 1e-4);
    const std::vector<ShapePoint> redo = icon_arc_points(IconArc::Redo);
    // Mirroring maps x to 20 - x, so 17.5 becomes 2.5.
    EXPECT_NEAR(redo[6].x, 2.5, 1e-4) << "the mirror image";
    const std::vector<ShapePoint> user = icon_arc_points(IconArc::User);
    ASSERT_EQ(user.size(), 17u);
    EXPECT_NEAR(user.front().x, 3.5, 1e-4);
    EXPECT_NEAR(user[8].y, 12, 1e-4);
    // Grid point 0, 0 is the icon's top left corner: centre 50 less half the size of 40 gives 30
    // on both axes. The NaN argument must not reach the result.
    const ShapePoint corner = icon_grid_point(50, 50, 40, std::nanf(""), {0, 0});
    EXPECT_EQ(corner, (ShapePoint{30, 30}));

    // 18 segments need 19 points. The arc starts at the top, which is y -10 because y grows
    // downwards, and index 9 is a quarter turn further on, at the far right.
    const std::vector<ShapePoint> half = progress_arc_points({0, 0}, 10, 0.5f, 18);
    ASSERT_EQ(half.size(), 19u);
    EXPECT_NEAR(half.front().y, -10, 1e-4);
    EXPECT_NEAR(half.back().x, 0, 1e-4);
    EXPECT_NEAR(half.back().y, 10, 1e-4) << "half way ends at the bottom";
    EXPECT_NEAR(half[9].x, 10, 1e-4) << "clockwise on screen";
    // A fraction of 3 is treated as 1, so the last point comes back to the top instead of going
    // round again.
    const std::vector<ShapePoint> over = progress_arc_points({0, 0}, 10, 3.0f, 4);
    EXPECT_NEAR(over.back().y, -10, 1e-4) << "held at a full circle";
    EXPECT_EQ(progress_arc_segments(0.5f), 18u);
    EXPECT_EQ(progress_arc_segments(0), 0u);

    // The segment count is held between 1 and 400, so a very short line still draws something and
    // a very long one stays bounded.
    EXPECT_EQ(wavy_line_segments(2), 1u);
    EXPECT_EQ(wavy_line_segments(100000), 400u);
    // One segment gives two points, 2 apart along the first direction and pushed to alternating
    // sides along the second, by 1.5 each.
    const std::vector<ShapePoint> wave = wavy_line_points({0, 0}, {1, 0}, {0, 1}, 2, wavy_line_segments(2));
    EXPECT_EQ(wave, (std::vector<ShapePoint>{{0, -1.5f}, {2, 1.5f}}));

    const std::vector<Chip> chips = {{"a", 10}, {"b", 20}, {"c", 30}};
    const std::vector<ChipRect> ltr = chip_row_rects(chips, 0, 100, 5, 25, false);
    // Neighbouring chips are 4 apart: a ends at 10, b runs from 14 to 34 and c from 38 to 68.
    EXPECT_EQ(ltr, (std::vector<ChipRect>{{"a", 0, 5, 10, 25}, {"b", 14, 5, 34, 25}, {"c", 38, 5, 68, 25}}));
    const std::vector<ChipRect> rtl = chip_row_rects(chips, 0, 100, 5, 25, true);
    // The same widths and gaps are laid from the right edge at 100, so the first chip ends there.
    // The results keep the order of the input, not the order on screen.
    EXPECT_EQ(rtl, (std::vector<ChipRect>{{"a", 90, 5, 100, 25}, {"b", 66, 5, 86, 25}, {"c", 32, 5, 62, 25}}));

    const std::vector<MarkerSpan> spans = {{10, 5}, {40, 0}};
    // Each marker's x is the sum of its span's two numbers, and its y is 100 plus twice the
    // callback's value at that x. For the first, 10 + 5 = 15, 15 / 5 = 3 and 100 + 2 * 3 = 106.
    EXPECT_EQ(ruler_marker_points(spans, 100, 2, [](float x) { return x / 5; }),
              (std::vector<ShapePoint>{{15, 106}, {40, 116}}));

    // A move-to after a lone point hands nothing over; that point starts the next polyline.
    const std::vector<PathElement> path = {PathMoveTo{0, 0}, PathMoveTo{1, 1}, PathLineTo{2, 1}, PathClose{},
                                           PathMoveTo{5, 5}, PathOther{},     PathLineTo{6, 6}};
    std::vector<std::vector<ShapePoint>> stroked;
    // The offset 10, 0 is added to every point. Closing repeats the first point, an unknown
    // element is passed over without breaking its line, and the last polyline is handed over at
    // the end of the path although nothing closes it.
    outline_polylines(path, {10, 0}, [&](const std::vector<ShapePoint>& line) { stroked.push_back(line); });
    ASSERT_EQ(stroked.size(), 2u);
    EXPECT_EQ(stroked[0], (std::vector<ShapePoint>{{10, 0}, {11, 1}, {12, 1}, {10, 0}}));
    EXPECT_EQ(stroked[1], (std::vector<ShapePoint>{{15, 5}, {16, 6}}));
}

TEST(PaneText, SplitsCountsAndNames)
{
    const std::string word = "a" + kArabic1 + "b";  // the Arabic word is bytes 1..9
    EXPECT_EQ(split_at_range(word, 1, 9), (TextSplit{"a", kArabic1, "b", false}));
    // An empty range is valid as long as it falls between two characters: byte 3 is the end of the
    // first Arabic letter.
    EXPECT_EQ(split_at_range(word, 3, 3), (TextSplit{"a" + kArabic1.substr(0, 2), "", kArabic1.substr(2) + "b", false}));
    // Each range breaks one rule: 2 and 8 fall inside a two-byte letter, 40 is past the end of the
    // ten bytes, and 5 to 3 runs backwards. The whole text then comes back as the first part.
    for (const auto& [start, end] : {std::pair<std::size_t, std::size_t>{2, 9}, {1, 8}, {1, 40}, {5, 3}})
        EXPECT_EQ(split_at_range(word, start, end), (TextSplit{word, "", "", false})) << start << ".." << end;

    EXPECT_EQ(results_count_label(0), "0 results");
    // A pattern still equal to the English one counts as untranslated, so the translated heading
    // is used with the number behind it. When the heading is English too, as in the last case, the
    // pattern is filled in after all.
    EXPECT_EQ(results_count_text(12, "{count} results", "Ergebnisse"), "Ergebnisse: 12");
    EXPECT_EQ(results_count_text(3, "{count} Treffer", "Ergebnisse"), "3 Treffer");
    EXPECT_EQ(results_count_text(3, "{count} results", "Results"), "3 results");

    EXPECT_EQ(translation_language_name("zh-Hans"), "Chinese (Simplified)");
    EXPECT_EQ(translation_language_name("sr"), "Serbian (Cyrillic)");
    // Codes match exactly, with no folding of case and no fallback from a region to its language.
    // An unknown code is returned as it came.
    for (const char* unknown : {"EN", "en-GB", ""})
        EXPECT_EQ(translation_language_name(unknown), unknown);
    EXPECT_EQ(speed_factor_text(1), "1.00\xC3\x97");
    EXPECT_EQ(speed_factor_text(0.5), "0.50\xC3\x97");
    EXPECT_EQ(speed_factor_text(1.25), "1.25\xC3\x97");
}

// Builds one frame's input with a fixed tab and document, so a test sees a switch only if it
// changes them. The active owners are flags in an array, so the order of the list is lost; who was
// there first can be known only from the earlier record. All areas are the same rectangle: 150,
// 150 lies inside and 10, 10 outside.
PopupSurfaceInput input_with(std::initializer_list<PopupOwner> active, std::uint64_t frame)
{
    PopupSurfaceInput in;
    in.ribbon_tab = "Home";
    in.document = 1;
    in.frame = frame;
    for (const PopupOwner o : active) {
        in.active[static_cast<std::size_t>(o)] = true;
        in.areas[static_cast<std::size_t>(o)] = {PopupRect{100, 100, 200, 200}};
    }
    return in;
}

TEST(PopupSurface, OneOwnerAtATime)
{
    // Carried through all the steps of this sequence: the state remembers what was handled in a
    // frame, while the record passed in tells who owned the surface before.
    PopupSurfaceState state;
    // The thesaurus opens and becomes the owner; the toolkit's open popups are closed.
    PopupSurfaceOutcome first = popup_surface_step(state, std::nullopt, input_with({PopupOwner::Thesaurus}, 1));
    EXPECT_EQ(first.owner, PopupOwner::Thesaurus);
    EXPECT_TRUE(first.clear_open_popups);
    EXPECT_TRUE(first.end_review);
    EXPECT_FALSE(first.close[static_cast<std::size_t>(PopupOwner::Thesaurus)]);

    // A content-control popup appears: the thesaurus stays, the popup record is dropped.
    PopupSurfaceOutcome second =
        popup_surface_step(state, first.record, input_with({PopupOwner::Thesaurus, PopupOwner::ContentControl}, 2));
    EXPECT_EQ(second.owner, PopupOwner::Thesaurus);
    EXPECT_TRUE(second.close[static_cast<std::size_t>(PopupOwner::ContentControl)]);
    // Dropping the newcomer is settled within this pass, so the frame need not be run again.
    EXPECT_FALSE(second.rerun_frame);

    // A click inside keeps it; a click outside closes it; a second pass of the same frame does not
    // test the click again.
    PopupSurfaceInput inside = input_with({PopupOwner::Thesaurus}, 3);
    inside.first_click = std::array<float, 2>{150, 150};
    PopupSurfaceOutcome kept = popup_surface_step(state, second.record, inside);
    EXPECT_EQ(kept.owner, PopupOwner::Thesaurus);
    // Frame 3 a second time, now with a click outside. The owner survives only because the state
    // knows that this frame's click has been dealt with.
    PopupSurfaceInput again = input_with({PopupOwner::Thesaurus}, 3);
    again.first_click = std::array<float, 2>{10, 10};
    EXPECT_EQ(popup_surface_step(state, kept.record, again).owner, PopupOwner::Thesaurus);
    PopupSurfaceInput composing = input_with({PopupOwner::Thesaurus}, 4);
    composing.first_click = std::array<float, 2>{10, 10};
    composing.text_input_pending = true;
    PopupSurfaceOutcome typing = popup_surface_step(state, kept.record, composing);
    EXPECT_EQ(typing.owner, PopupOwner::Thesaurus) << "no dismissal while text is being composed";
    // The same outside click in a new frame, with no text pending, is the one that dismisses.
    PopupSurfaceInput outside = input_with({PopupOwner::Thesaurus}, 5);
    outside.first_click = std::array<float, 2>{10, 10};
    PopupSurfaceOutcome closed = popup_surface_step(state, typing.record, outside);
    EXPECT_EQ(closed.owner, PopupOwner::None);
    EXPECT_TRUE(closed.record.dismissed);
    // The owner is still reported as active in this frame, so it has to be told to close.
    EXPECT_TRUE(closed.close[static_cast<std::size_t>(PopupOwner::Thesaurus)]);

    // The diacritics review outranks a notice opened while it runs, and the notice is cleared.
    PopupSurfaceState review;
    PopupSurfaceOutcome r1 = popup_surface_step(review, std::nullopt, input_with({PopupOwner::TashkeelReview}, 1));
    PopupSurfaceOutcome r2 = popup_surface_step(
        review, r1.record, input_with({PopupOwner::TashkeelReview, PopupOwner::ArabicNotice}, 2));
    EXPECT_EQ(r2.owner, PopupOwner::TashkeelReview);
    // The review is ended whenever something else, or nothing, owns the surface; as the owner it
    // must go on running.
    EXPECT_FALSE(r2.end_review);
    EXPECT_TRUE(r2.close[static_cast<std::size_t>(PopupOwner::ArabicNotice)]);

    // A tab switch drops the owner, and nothing is chosen in that frame.
    PopupSurfaceInput tab = input_with({PopupOwner::TashkeelReview}, 3);
    // Only the tab differs from the frame before. The review is still active in the input and yet
    // is not chosen again.
    tab.ribbon_tab = "Insert";
    PopupSurfaceOutcome switched = popup_surface_step(review, r2.record, tab);
    EXPECT_EQ(switched.owner, PopupOwner::None);
    EXPECT_TRUE(switched.end_review);

    // A report window asked for while a content-control list owns the screen takes it: the list
    // is closed in the same frame and the toolkit's popups with it. A list opened while a report
    // owns is the one that gives way.
    for (const PopupOwner report :
         {PopupOwner::FeedbackReport, PopupOwner::LocalReportConfirmation, PopupOwner::TesterLocalReport}) {
        SCOPED_TRACE(static_cast<int>(report));
        // A fresh state for each kind of report, as the frame numbers start again at 1.
        PopupSurfaceState list;
        const PopupSurfaceOutcome opened = popup_surface_step(list, std::nullopt, input_with({PopupOwner::ContentControl}, 1));
        ASSERT_EQ(opened.owner, PopupOwner::ContentControl);
        PopupSurfaceInput asked = input_with({PopupOwner::ContentControl, report}, 2);
        asked.first_click = std::array<float, 2>{150, 150};  // the shortcut's press fell inside the list
        const PopupSurfaceOutcome taken = popup_surface_step(list, opened.record, asked);
        EXPECT_EQ(taken.owner, report);
        EXPECT_TRUE(taken.close[static_cast<std::size_t>(PopupOwner::ContentControl)]);
        EXPECT_FALSE(taken.close[static_cast<std::size_t>(report)]);
        // The change of owner brings this about, just as the first opening did.
        EXPECT_TRUE(taken.clear_open_popups);
        const PopupSurfaceOutcome kept =
            popup_surface_step(list, taken.record, input_with({report, PopupOwner::ContentControl}, 3));
        // Both are active as in the frame before, but the record now names the report, and that
        // alone decides who stays.
        EXPECT_EQ(kept.owner, report);
        EXPECT_TRUE(kept.close[static_cast<std::size_t>(PopupOwner::ContentControl)]);
    }
    // The thesaurus is no list: a report asked for meanwhile is refused, as any later panel is.
    PopupSurfaceState pane;
    const PopupSurfaceOutcome thesaurus = popup_surface_step(pane, std::nullopt, input_with({PopupOwner::Thesaurus}, 1));
    const PopupSurfaceOutcome refused = popup_surface_step(
        pane, thesaurus.record, input_with({PopupOwner::Thesaurus, PopupOwner::LocalReportConfirmation}, 2));
    EXPECT_EQ(refused.owner, PopupOwner::Thesaurus);
    EXPECT_TRUE(refused.close[static_cast<std::size_t>(PopupOwner::LocalReportConfirmation)]);

    // Nothing active: a record without owner, and only the review's leftovers are ended.
    PopupSurfaceState idle;
    PopupSurfaceOutcome none = popup_surface_step(idle, std::nullopt, input_with({}, 1));
    EXPECT_EQ(none.owner, PopupOwner::None);
    EXPECT_EQ(none.record.owner, PopupOwner::None);
    EXPECT_TRUE(none.end_review);
    EXPECT_FALSE(none.end_review_keep_job);
}

}
}
