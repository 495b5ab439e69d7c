/*
 * Checks the ribbon's icons from name lookup to cached texture. A name leads to a table entry, the
 * entry to the position of a drawing, the drawing's SVG text to path elements, and those to a
 * square bitmap of four bytes a pixel, which the cache uploads once and then reuses. Assets and
 * parsed paths are matched by position, so their order matters. Two helpers gather the names and
 * commands from the ribbon's own catalogue, so an item added there is tested without a change
 * here. The raster test also leaves a PNG sheet in the build directory.
 */
#include "ui/theme/icon_outline.h"
#include "ui/theme/icon_raster.h"
#include "ui/theme/icon_table.h"

#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/theme/command_icons.h"
#include "ui/theme/icon_painter.h"

#include "render/pixmap.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <set>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// The opening tag with the five attributes and values the parser insists on. The parser cases
// below vary it one point at a time, so a change here must be carried into their written-out
// variants.
constexpr std::string_view kHead =
    R"(<svg width="20" height="20" viewBox="0 0 20 20" fill="none" xmlns="http://www.w3.org/2000/svg">)";

// Joins the three parts into one text. Passing an empty tail leaves the drawing without its end
// tag, which one of the rejected cases needs.
std::string drawing(std::string_view head, std::string_view body, std::string_view tail = "</svg>")
{
    return std::string(head) + std::string(body) + std::string(tail);
}

// Every icon name the ribbon paints: group buttons, catalogue items and the Font and Paragraph rows.
std::set<std::string> ribbon_icon_names()
{
    // A set, because the same icon can serve several buttons and needs testing once.
    std::set<std::string> names;
    for (std::string_view tab : catalogue_tabs()) {
        for (const CatalogueGroup& group : catalogue_groups(tab)) {
            // A group's icon goes in without the empty check that items get, so a group with no
            // icon would put an empty name among those that must be drawn.
            names.emplace(group.icon);
            for (const CatalogueItem& item : group.items) {
                if (!item.icon.empty())
                    names.emplace(item.icon);
            }
        }
    }
    // The Font and Paragraph rows come from functions of their own and not from the catalogue
    // groups, so they are walked separately.
    for (const auto rows : {font_name_size_items(), character_format_items(), paragraph_list_items(),
                            paragraph_alignment_items()}) {
        for (const RibbonItemSpec& item : rows) {
            if (!item.icon.empty())
                names.emplace(item.icon);
        }
    }
    // Added by hand so that it is tested whether or not an item names it.
    names.emplace("dropdown");
    return names;
}

// The commands that must map to an icon. A catalogue item counts even if it names no icon itself,
// while an item of the Font and Paragraph rows counts only when it has one.
std::set<std::string> ribbon_commands()
{
    std::set<std::string> commands;
    for (std::string_view tab : catalogue_tabs()) {
        for (const CatalogueGroup& group : catalogue_groups(tab)) {
            for (const CatalogueItem& item : group.items) {
                // The dialog opener serves many buttons; each names its icon itself.
                if (!item.command.empty() && item.command != "ui.dialog")
                    commands.emplace(item.command);
            }
        }
    }
    for (const auto rows : {font_name_size_items(), character_format_items(), paragraph_list_items(),
                            paragraph_alignment_items()}) {
        for (const RibbonItemSpec& item : rows) {
            if (!item.command.empty() && !item.icon.empty())
                commands.emplace(item.command);
        }
    }
    return commands;
}

// Holds the table to what lookup and drawing rely on: names in strict byte order, positions within
// the asset list, and no asset left without an entry that refers to it.
TEST(IconTable, SortedUniqueAndEveryDrawingUsed)
{
    const auto table = icon_table();
    const auto assets = icon_assets();
    ASSERT_FALSE(table.empty());
    // One flag per drawing, set when an entry refers to it from either direction, so that
    // leftovers show up after the loop.
    std::vector<bool> used(assets.size(), false);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const IconEntry& e = table[i];
        SCOPED_TRACE(std::string(e.name));
        if (i > 0) {
            // Strictly less, so a repeated name fails here as well as a misplaced one.
            EXPECT_LT(table[i - 1].name, e.name);
        }
        ASSERT_TRUE(e.asset_position());
        // Fatal, because the position is used as an index on the next line.
        ASSERT_LT(*e.asset_position(), assets.size());
        used[*e.asset_position()] = true;
        if (e.rtl_position()) {
            ASSERT_LT(*e.rtl_position(), assets.size());
            used[*e.rtl_position()] = true;
        }
        // An icon that turns with the paragraph needs a second drawing to turn to.
        if (e.follows_paragraph) {
            EXPECT_TRUE(e.rtl_position());
        }
        const auto found = icon_by_name(e.name);
        ASSERT_TRUE(found);
        // The lookup returns the table index beside the entry. Comparing the index shows that the
        // search lands on this very entry.
        EXPECT_EQ(found->first, i);
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        EXPECT_TRUE(used[i]) << assets[i].file_name;
        // File names begin with their position padded to three digits and a dash: position 7 gives
        // "007-", 42 gives "042-" and 123 gives "123-". A file inserted or removed without
        // renumbering the rest fails here.
        EXPECT_EQ(assets[i].file_name.substr(0, 4), (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + "-");
    }
    // Near misses: another case, a trailing space, nothing at all, a digit too many and a mere
    // fragment. The match must be of the whole name.
    for (std::string_view miss : {"Bold", "bold ", "", "undo2", "alig"})
        EXPECT_FALSE(icon_by_name(miss)) << miss;
    EXPECT_TRUE(icon_by_name("bold"));
    // Byte order, not case-folded: a lookup built on another collation would miss these.
    EXPECT_TRUE(icon_by_name("addPen"));
    EXPECT_TRUE(icon_by_name("textLtr"));
    const IconEntry& undo = *icon_by_name("undo")->second;
    const IconEntry& redo = *icon_by_name("redo")->second;
    // Undo has a separate right-to-left drawing. Bold has the same one for both directions, so
    // asking for its right-to-left form must still give a usable drawing.
    EXPECT_NE(icon_drawing(undo, true), icon_drawing(undo, false));
    EXPECT_EQ(icon_drawing(*icon_by_name("bold")->second, true), icon_drawing(*icon_by_name("bold")->second, false));
    EXPECT_NE(icon_drawing(redo, false), icon_drawing(undo, false));
}

// Parses the real assets, so a drawing outside the accepted subset of SVG fails here under its
// file name.
TEST(IconOutline, EveryDrawingOfTheSetIsRead)
{
    const auto paths = icon_paths();
    // Paths and assets share their positions. A drawing that could not be read keeps its place as
    // an empty optional and does not shift the ones after it.
    ASSERT_EQ(paths.size(), icon_assets().size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(std::string(icon_assets()[i].file_name));
        ASSERT_TRUE(paths[i]);
        ASSERT_FALSE(paths[i]->elements.empty());
        // A path has to begin with a move, since the other elements start from the current point.
        EXPECT_EQ(paths[i]->elements.front().kind, IconPathElement::Kind::Move);
        for (const IconPathElement& e : paths[i]->elements) {
            // How many entries of the point array this kind fills: none for a close, three for a
            // cubic, two for a quadratic, one for a move or a line. The rest of the array is left
            // unchecked.
            const int points = e.kind == IconPathElement::Kind::Close ? 0
                               : e.kind == IconPathElement::Kind::Cubic ? 3
                               : e.kind == IconPathElement::Kind::Quad  ? 2
                                                                        : 1;
            for (int p = 0; p < points; ++p) {
                // Control points are held to the 20-unit box too. A Bezier curve stays within the
                // hull of its points, so this keeps the whole curve inside without sampling it.
                EXPECT_GE(e.p[p][0], 0);
                EXPECT_LE(e.p[p][0], 20);
                EXPECT_GE(e.p[p][1], 0);
                EXPECT_LE(e.p[p][1], 20);
            }
        }
    }
}

// The parser takes one narrow form of SVG and rejects the rest outright, so an asset using another
// feature is reported and not drawn wrongly.
TEST(IconOutline, OnlyTheOneShapeIsAccepted)
{
    const std::string path = R"(<path d="M2 2L18 2L18 18Z" fill="#212121"/>)";
    struct Case {
        std::string text;
        bool accepted;
        const char* what;
    };
    // Most rejected cases differ from an accepted one in a single point, so a failure names the
    // rule that gave way. The path without "d" is accepted beside a real one because it adds no
    // outline, whereas two real paths are refused.
    const Case cases[] = {
        {drawing(kHead, path), true, "the shape itself"},
        {drawing(kHead, "\n  " + path + "\n") + " \n", true, "white space around and after"},
        {drawing(R"(<svg width="20" height="20" viewBox="0&#32;0 20 20" fill="none" xmlns="http://www.w3.org/2000/svg">)",
                 path),
         true, "a character reference in a value"},
        {drawing(R"(<svg xmlns="http://www.w3.org/2000/svg" fill="none" viewBox="0 0 20 20" height="20" width="20">)",
                 R"(<path fill="#212121" d="M2 2L18 2L18 18Z"/>)"),
         true, "attributes in any order"},
        {drawing(R"(<svg width="24" height="20" viewBox="0 0 20 20" fill="none" xmlns="http://www.w3.org/2000/svg">)",
                 path),
         false, "another width"},
        {drawing(R"(<svg width="20" height="20" viewBox="0 0 20 20" fill="none" xmlns="http://www.w3.org/2000/svg" id="a">)",
                 path),
         false, "a sixth attribute"},
        {drawing(R"(<svg width="20" height="20" viewBox="0 0 20 20" fill="red" xmlns="http://www.w3.org/2000/svg">)",
                 path),
         false, "svg filled"},
        {drawing(kHead, R"(<path d="M2 2L18 2L18 18Z" fill="#212121" stroke="red"/>)"), false, "a third path attribute"},
        {drawing(kHead, R"(<path d="M2 2L18 2L18 18Z" fill="#000000"/>)"), false, "another fill"},
        {drawing(kHead, R"(<path d="M2 2L18 2L18 18Z"/>)"), false, "no fill"},
        {drawing(kHead, R"(<path d="M2 2L18 2L18 18Z" d="M1 1Z" fill="#212121"/>)"), false, "an attribute twice"},
        {drawing(kHead, "<!-- a note -->" + path), false, "a comment"},
        {"<?xml version=\"1.0\"?>" + drawing(kHead, path), false, "a declaration"},
        {drawing(kHead, path + path), false, "two paths"},
        {drawing(kHead, ""), false, "no path"},
        {drawing(kHead, R"(<path fill="#212121"/>)" + path), true, "a path without d keeps nothing"},
        {drawing(kHead, R"(<path d="M2 2L18 2L18 18Z" fill="#212121"></path>)"), false, "a path with an end tag"},
        {drawing(kHead, R"(<path d="M2 2 X" fill="#212121"/>)"), false, "path data that does not parse"},
        {drawing(kHead, path) + "x", false, "text after the end"},
        {drawing(kHead, path, ""), false, "no end tag"},
        {drawing(kHead, "text" + path), false, "text inside"},
        {drawing(kHead, "<g/>" + path), false, "another element"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_icon_svg(c.text).has_value(), c.accepted) << c.what;
}

TEST(IconOutline, PathDataCommands)
{
    // Relative forms, horizontal and vertical lines and an implicit repetition after a move.
    const auto lines = parse_path_data("m2,3 4 0 h2 v5 H1 V2 l1-1 z");
    ASSERT_TRUE(lines);
    using K = IconPathElement::Kind;
    // The points in absolute terms. The opening relative move counts from the origin, giving (2,
    // 3); the pair "4 0" after it is a relative line to (6, 3); h2 and v5 lead to (8, 8), H1 and
    // V2 to (1, 2). In "l1-1" the minus sign alone separates the numbers, which gives (2, 1).
    const std::vector<std::pair<double, double>> want = {{2, 3}, {6, 3}, {8, 3}, {8, 8}, {1, 8}, {1, 2}, {2, 1}};
    // One more than the points, for the close at the end.
    ASSERT_EQ(lines->elements.size(), want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lines->elements[i].kind, i == 0 ? K::Move : K::Line);
        EXPECT_DOUBLE_EQ(lines->elements[i].p[0][0], want[i].first) << i;
        EXPECT_DOUBLE_EQ(lines->elements[i].p[0][1], want[i].second) << i;
    }
    EXPECT_EQ(lines->elements.back().kind, K::Close);

    // A half circle of radius 5 from (5, 10) to (15, 10), clockwise on the screen: it passes
    // above the centre, and its cubic pieces end where the arc does.
    const auto arc = parse_path_data("M5 10A5 5 0 0 1 15 10");
    ASSERT_TRUE(arc);
    // The move and two cubics, one for each quarter turn.
    ASSERT_EQ(arc->elements.size(), 3u);
    EXPECT_EQ(arc->elements[1].kind, K::Cubic);
    // The first quarter ends at the top of the circle: the centre is (10, 10) and the radius 5, so
    // the joint is (10, 5). The opposite sweep would put it at (10, 15).
    EXPECT_NEAR(arc->elements[1].p[2][0], 10, 1e-9);
    EXPECT_NEAR(arc->elements[1].p[2][1], 5, 1e-9);
    EXPECT_NEAR(arc->elements[2].p[2][0], 15, 1e-9);
    EXPECT_NEAR(arc->elements[2].p[2][1], 10, 1e-9);

    // Smooth curves reflect the previous control point.
    const auto smooth = parse_path_data("M0 0C1 2 3 2 4 0S7 -2 8 0Q9 2 10 0T12 0");
    ASSERT_TRUE(smooth);
    // S mirrors the last control point (3, 2) about the current point (4, 0), giving (5, -2). T
    // does the same with (9, 2) about (10, 0), giving (11, -2).
    EXPECT_DOUBLE_EQ(smooth->elements[2].p[0][0], 5);
    EXPECT_DOUBLE_EQ(smooth->elements[2].p[0][1], -2);
    EXPECT_DOUBLE_EQ(smooth->elements[4].p[0][0], 11);
    EXPECT_DOUBLE_EQ(smooth->elements[4].p[0][1], -2);
    // In turn: a line before any move, a move lacking its second number, an arc flag that is
    // neither 0 nor 1, a curve without its points, and a number with no command.
    for (std::string_view bad : {"L1 1", "M1", "M1 1 A1 1 0 2 0 3 3", "M1 1 Q1", "12"})
        EXPECT_FALSE(parse_path_data(bad)) << bad;
}

// Two measures of a bitmap: how much of it is filled, and whether the drawing reaches its border.
struct Ink {
    std::size_t covered = 0;
    std::uint32_t edge = 0;  // the most alpha on the bitmap's outermost ring
};

// Reads the alpha bytes alone, so the tint has no say as long as it is opaque. The bitmap must
// hold side * side * 4 bytes in rows.
Ink ink_of(const std::vector<std::uint8_t>& px, int side)
{
    Ink out;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Alpha is the fourth byte of a pixel: at side 20, x 3 and y 2 it lies at (2 * 20 + 3)
            // * 4 + 3 = 175.
            const std::uint8_t a = px[(static_cast<std::size_t>(y) * side + x) * 4 + 3];
            // A pixel counts once it is at least half covered, which leaves out the faint
            // antialiased fringe.
            if (a > 127)
                ++out.covered;
            if (x == 0 || y == 0 || x == side - 1 || y == side - 1)
                out.edge = std::max<std::uint32_t>(out.edge, a);
        }
    }
    return out;
}

// Every icon the ribbon paints comes from the set and shows at the three interface scales: ink
// enough to read, inside its box, in both directions.
// A sheet of every icon at 1x, 1.5x and 2x, left to right then right to left, kept beside the test
// output for a reader to look at.
void keep_icon_sheet(const std::set<std::string>& names)
{
    // A cell has to hold the largest icon, 40 pixels, and the margin of 3 to its left.
    constexpr std::uint32_t kCell = 46, kPerRow = 12;
    render::Pixmap sheet;
    // Rounded up, so a last row that is only partly filled gets its space: 80 names make (80 + 11)
    // / 12 = 7 rows.
    const auto rows = static_cast<std::uint32_t>((names.size() + kPerRow - 1) / kPerRow);
    // Twice the row's width, for the left-to-right half and the right-to-left half beside it.
    sheet.width = kCell * kPerRow * 2;
    sheet.height = rows * kCell * 3;
    // Opaque white. The copy below writes three bytes a pixel and leaves this alpha as it is.
    sheet.data.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
    std::size_t i = 0;
    for (const std::string& name : names) {
        for (const bool rtl : {false, true}) {
            // Starts again for each direction, so that both halves line up. The three sizes are
            // stacked below it and take 20 + 30 + 40 pixels and three gaps of 2, 96 in all, within
            // the 138 of three cells.
            std::uint32_t top = static_cast<std::uint32_t>(i / kPerRow) * kCell * 3;
            for (const std::uint16_t side : {20, 30, 40}) {
                const auto px = rasterise_icon(name, side, 0xFF26221Bu, rtl);
                // The right-to-left half begins 12 cells further on: icon 13 is in column 1, so
                // its left edge is at 49 in the first half and at 601 in the second.
                const std::uint32_t left = (static_cast<std::uint32_t>(i % kPerRow) + (rtl ? kPerRow : 0)) * kCell + 3;
                // An icon that could not be drawn leaves its cells white. The sheet is still
                // written, and the test that calls this reports the failure.
                for (std::uint32_t y = 0; px && y < side; ++y) {
                    for (std::uint32_t x = 0; x < side; ++x) {
                        const std::uint8_t* from = px->data() + (y * side + x) * 4;
                        std::uint8_t* to = sheet.data.data() + ((top + y) * sheet.width + left + x) * 4;
                        // Lays the icon over white. The colour bytes are already multiplied by
                        // alpha, so only the white that shows through is added: a byte of 14 at
                        // alpha 128 gives 14 + 127 = 141.
                        for (int c = 0; c < 3; ++c)
                            to[c] = static_cast<std::uint8_t>(from[c] + (255 - from[3]));
                    }
                }
                top += side + 2;
                (void)top;
            }
        }
        ++i;
    }
    const std::filesystem::path dir = std::filesystem::path(CALVERA_BINARY_DIR) / "tests" / "ui" / "icon-sheets";
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = render::encode_png(sheet);
    // Fatal assertions need a function returning void, and this one ends only the helper. The
    // calling test carries on with its own checks.
    ASSERT_FALSE(png.empty());
    std::ofstream(dir / "ribbon-icons.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST(IconRaster, EveryRibbonIconIsDrawnAtEachScale)
{
    const std::set<std::string> names = ribbon_icon_names();
    // Guards the loops below, which would pass without testing anything if the catalogue came back
    // empty.
    EXPECT_GE(names.size(), 80u);
    // Written before the checks, so the sheet is there to look at when one of them stops the test.
    keep_icon_sheet(names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(icon_in_set(name));
        for (const std::uint16_t side : {20, 30, 40}) {
            for (const bool rtl : {false, true}) {
                const auto px = rasterise_icon(name, side, 0xFF202020u, rtl);
                ASSERT_TRUE(px) << side;
                ASSERT_EQ(px->size(), static_cast<std::size_t>(side) * side * 4);
                const Ink ink = ink_of(*px, side);
                // The share of the box that is inked. At side 20 the bounds below mean more than 8
                // and fewer than 300 of the 400 pixels.
                const double fraction = static_cast<double>(ink.covered) / (side * side);
                EXPECT_GT(fraction, 0.02) << side << " is nearly blank";
                EXPECT_LT(fraction, 0.75) << side << " is nearly solid";
                // Some antialiasing may touch the border, up to about a quarter of full alpha.
                // More than that means the drawing is cut off there.
                EXPECT_LT(ink.edge, 64u) << side << " runs out of its box";
            }
        }
    }
    // The other way to an icon: from the command, without the name given in the catalogue. Both
    // have to end in the set.
    for (const std::string& command : ribbon_commands()) {
        SCOPED_TRACE(command);
        const std::string_view icon = command_icon_name(command);
        EXPECT_FALSE(icon.empty());
        EXPECT_TRUE(icon_in_set(icon)) << icon;
    }
    EXPECT_EQ(command_icon_name("no.suchCommand"), "");
}

TEST(IconRaster, TintSizesAndDirections)
{
    // A solid bar is covered fully inside: the tint comes back exactly; a clear tint gives nothing.
    const auto bar = rasterise_icon("fontcolor", 40, 0xFF3366CCu, false);
    ASSERT_TRUE(bar);
    const std::size_t inside = (static_cast<std::size_t>(35) * 40 + 20) * 4;  // grid (10, 17.5)
    // The bitmap stores blue first, then green, red and alpha, while the tint is written
    // 0xAARRGGBB. 0xFF3366CC therefore reads back as CC, 66, 33, FF.
    EXPECT_EQ((*bar)[inside + 0], 0xCC);
    EXPECT_EQ((*bar)[inside + 1], 0x66);
    EXPECT_EQ((*bar)[inside + 2], 0x33);
    EXPECT_EQ((*bar)[inside + 3], 0xFF);
    const auto clear = rasterise_icon("fontcolor", 40, 0u, false);
    ASSERT_TRUE(clear);
    EXPECT_EQ(std::count(clear->begin(), clear->end(), 0), static_cast<std::ptrdiff_t>(clear->size()));

    // Both ends of the size range: 0 and 513 are refused and 512 is still drawn.
    EXPECT_FALSE(rasterise_icon("bold", 0, 0xFF000000u, false));
    EXPECT_FALSE(rasterise_icon("bold", 513, 0xFF000000u, false));
    EXPECT_TRUE(rasterise_icon("bold", 512, 0xFF000000u, false));
    EXPECT_FALSE(rasterise_icon("noSuchIcon", 20, 0xFF000000u, false));

    // The right-to-left drawing of a mirrored icon is the default one turned over.
    const auto ltr = *rasterise_icon("indent", 20, 0xFF000000u, false);
    const auto rtl = *rasterise_icon("indent", 20, 0xFF000000u, true);
    int differing = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Column x of one bitmap is held against column 19 - x of the other, alpha to alpha.
            const int a = ltr[(y * 20 + x) * 4 + 3], b = rtl[(y * 20 + (19 - x)) * 4 + 3];
            // The two directions are separate drawings, so their antialiased edges need not agree
            // exactly. Up to 40 of 255 is let through.
            if (std::abs(a - b) > 40)
                ++differing;
        }
    }
    EXPECT_LE(differing, 4);
    // Without this, a symmetrical icon would meet the comparison above even if the direction were
    // ignored.
    EXPECT_NE(ltr, rtl);

    struct Mirror {
        const char* name;
        const char* language;
        std::optional<bool> paragraph;
        bool mirrored;
    };
    // The language decides unless the icon follows the paragraph and a paragraph direction is
    // given: "indent" turns in English when that is true, "undo" does not, and "bold" in Arabic
    // ignores a false one. The language tag is matched by case, so "AR" does not count.
    const Mirror mirrors[] = {
        {"undo", "ar", std::nullopt, true},  {"undo", "en", true, false},  {"indent", "en", true, true},
        {"indent", "en", false, false},      {"indent", "en", std::nullopt, false}, {"bold", "ar", false, true},
        {"noSuchIcon", "ar", std::nullopt, true}, {"undo", "AR", std::nullopt, false},
    };
    for (const Mirror& m : mirrors)
        EXPECT_EQ(icon_is_mirrored(m.name, m.language, m.paragraph), m.mirrored) << m.name << " " << m.language;

    struct Size {
        Rect rect;
        float scale;
        std::optional<std::uint16_t> pixels;
    };
    // Width times scale, rounded: 20 at 1.5 gives 30, also when the box is taller. 512.4 rounds
    // down to the limit of 512, while 512.5 goes past it and gives nothing, as do an empty box and
    // an infinite scale.
    const Size sizes[] = {
        {{{0, 0}, {20, 20}}, 1.5f, 30},      {{{0, 0}, {20, 32}}, 1.5f, 30},    {{{0, 0}, {512.4f, 600}}, 1, 512},
        {{{0, 0}, {512.5f, 600}}, 1, std::nullopt}, {{{0, 0}, {0, 20}}, 1, std::nullopt},
        {{{0, 0}, {20, 20}}, std::numeric_limits<float>::infinity(), std::nullopt},
    };
    for (const Size& s : sizes)
        EXPECT_EQ(icon_pixel_size(s.rect, s.scale), s.pixels) << s.rect.width() << " x " << s.rect.height();
}

TEST(IconTextureCache, HitsMissesAndLeastRecentlyUsedEviction)
{
    std::uint64_t next = 1;
    std::vector<std::uint64_t> released;
    std::vector<std::string> uploaded;
    std::size_t kept = 0;
    {
        IconTextureCache cache(IconTextureBackend{
            [&](const std::string& name, int, const std::vector<std::uint8_t>&) {
                uploaded.push_back(name);
                return next++;
            },
            [&](std::uint64_t id) { released.push_back(id); }});
        const auto bold = icon_by_name("bold")->first;
        const auto first = cache.texture(bold, 5, 20, 1, 20, 0xFF000000u, "bold", false);
        ASSERT_TRUE(first);
        EXPECT_EQ(uploaded.back(), "norvel-icons/bold/5/20");
        EXPECT_EQ(cache.texture(bold, 5, 20, 1, 20, 0xFF000000u, "bold", false), first) << "a hit";
        EXPECT_NE(cache.texture(bold, 5, 20, 1, 20, 0xFF0000FFu, "bold", false), first) << "another colour";
        // Two entries and two misses after three successful requests: the hit added neither.
        // Colour is part of the key, so a second tint takes up a texture of its own.
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(cache.misses(), 2u);
        EXPECT_EQ(cache.total_bytes(), 2u * 20 * 20 * 4);
        EXPECT_FALSE(cache.texture(0, 0, 20, 1, 20, 0xFF000000u, "noSuchIcon", false));

        // Fill to the count limit; the first texture is drawn again on the way, so the one made
        // second is the least recently drawn when the limit is reached.
        for (std::uint32_t i = 2; i < kMaxIconTextures; ++i) {
            // Starts at 2 because two textures are held already, and gives each request its own
            // colour so that it misses. At 4 * 4 * 4 = 64 bytes apiece, the count is the limit
            // under test here and not the bytes.
            ASSERT_TRUE(cache.texture(bold, 5, 4, 1, 4, 0xFF000000u | i, "bold", false));
            if (i == 100)
                (void)cache.texture(bold, 5, 20, 1, 20, 0xFF000000u, "bold", false);
        }
        EXPECT_EQ(cache.size(), kMaxIconTextures);
        EXPECT_TRUE(released.empty());
        ASSERT_TRUE(cache.texture(bold, 5, 4, 1, 4, 0xFFFFFFFFu, "bold", false));
        EXPECT_EQ(cache.size(), kMaxIconTextures);
        ASSERT_EQ(released.size(), 1u);
        // Id 1 was drawn again on the way and so outlives id 2, which a cache that evicted by age
        // alone would have kept.
        EXPECT_EQ(released[0], 2u);

        // Big bitmaps run into the byte limit: 8 MiB holds at most eight of 1 MiB.
        for (std::uint32_t i = 0; i < 10; ++i)
            ASSERT_TRUE(cache.texture(bold, 5, 512, 1, 512, 0xFF000000u | i, "bold", false));
        // Ten bitmaps of 512 * 512 * 4 bytes are asked for, 10 MiB in all, so older textures have
        // to go although the count is within its limit.
        EXPECT_LE(cache.total_bytes(), kMaxIconTextureBytes);
        EXPECT_GT(released.size(), 2u);
        // Forgets the evictions so far, so that what is counted after the block was released by
        // the destructor alone.
        released.clear();
        kept = cache.size();
    }
    EXPECT_EQ(released.size(), kept) << "the cache frees its textures when it goes";
}

}
}
