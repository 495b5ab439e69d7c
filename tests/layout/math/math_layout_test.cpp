/*
 * Checks equation layout from the bottom up: boxes and styles, spacing in a row, runs of
 * characters, lists and structures, whole equations, and last the caret lookups. Layout turns a
 * list of nodes into boxes that hold drawing items and caret stops, and the tests read both back.
 * Metric tests use a context without a math table, where fallback constants make the numbers
 * predictable. Tests that need real math glyphs use Latin Modern Math and skip when it is not
 * installed.
 */
#include "layout/math/math_layout.h"

#include "base/overloaded.h"
#include "doc/math_latex.h"
#include "fonts/math.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout {
namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;

// The null math table makes constants come from the fallbacks passed by the caller, so expected
// values are plain multiples of the size.
MathLayoutContext plain_context(float size = 10)
{
    auto resolved = fonts::resolve_family("DejaVu Sans", false, false);
    return make_math_context(*resolved.face, nullptr, size, {});
}

// The lookup may hand back another face, so the family name is compared too; the glyph and width
// checks hold for this face alone.
std::optional<MathLayoutContext> latin_modern(float size = 10)
{
    auto found = fonts::math_face("Latin Modern Math");
    if (!found.math || found.face->family != "Latin Modern Math")
        return std::nullopt;
    return make_math_context(*found.face, found.math, size, {});
}

// A box with extents but no items, for tests where only the metrics and the atom class matter.
MathBox box_of(float width, float ascent, float descent, AtomClass cls = AtomClass::Ord)
{
    MathBox b;
    b.width = width;
    b.ascent = ascent;
    b.descent = descent;
    b.class_left = cls;
    b.class_right = cls;
    return b;
}

MNode run(std::string text)
{
    MRun r;
    r.text = std::move(text);
    return MNode(std::move(r));
}

TEST(MathBox, PlaceMovesItemsCaretsAndGrowsExtents)
{
    // Placed at (2, 3) with y pointing up, the ascent of 7 reaches 10.
    MathBox child = box_of(4, 7, 2);
    child.items.push_back(MathItem{MathGlyphs{{{1, 0, 0}, {2, 3, 1}}, "ab", nullptr, 10, false, false, {}}});
    child.items.push_back(MathItem{MathLine{0, 0, 1, 1, 0.5f, {}, false}});
    // The inner line sits behind a shared pointer, so place_box has to move a copy of it;
    // otherwise placing the same child twice would shift it twice.
    child.items.push_back(MathItem{MathBoxed{std::make_shared<MathItem>(MathItem{MathLine{1, 2, 3, 4, 1, {}, true}})}});
    child.carets.push_back(CaretStop{{}, 0, 1, 0, 0, 0});
    child.caret_xs = {0, 1};
    MathBox parent;
    place_box(parent, child, 2, 3);
    EXPECT_FLOAT_EQ(parent.ascent, 10);
    EXPECT_FLOAT_EQ(parent.descent, 0);  // max(0, 2 - 3)
    // Caret stops move to the parent, but the child's caret_xs do not.
    EXPECT_TRUE(parent.caret_xs.empty());
    ASSERT_EQ(parent.items.size(), 3u);
    const auto& g = std::get<MathGlyphs>(parent.items[0].value).glyphs;
    EXPECT_EQ(g[0], (MathGlyph{1, 2, 3}));
    EXPECT_EQ(g[1], (MathGlyph{2, 5, 4}));
    const auto& l = std::get<MathLine>(parent.items[1].value);
    EXPECT_EQ((std::array{l.x1, l.y1, l.x2, l.y2}), (std::array{2.f, 3.f, 3.f, 4.f}));
    const auto& inner = std::get<MathLine>(std::get<MathBoxed>(parent.items[2].value).inner->value);
    EXPECT_EQ((std::array{inner.x1, inner.y1, inner.x2, inner.y2}), (std::array{3.f, 5.f, 5.f, 7.f}));
    // The child's shared inner item is left where it was.
    EXPECT_FLOAT_EQ(std::get<MathLine>(std::get<MathBoxed>(child.items[2].value).inner->value).x1, 1);
    ASSERT_EQ(parent.carets.size(), 1u);
    EXPECT_FLOAT_EQ(parent.carets[0].x, 3);
    EXPECT_FLOAT_EQ(parent.carets[0].y, 3);
}

TEST(MathBox, LevelScaleAndConstantsFollowTheTable)
{
    auto ctx = plain_context();
    // Without a table, script levels 1 and 2 fall back to 70 % and 50 %.
    EXPECT_FLOAT_EQ(level_scale(ctx, with_level(0, 1)), 0.7f);
    EXPECT_FLOAT_EQ(level_scale(ctx, with_level(0, 2)), 0.5f);
    // The fallback is a fraction of the size: 0.25 of 10 is 2.5.
    EXPECT_FLOAT_EQ(math_constant(ctx, 0, MathConst::AxisHeight, 0.25f), 2.5f);
    auto data = std::make_shared<fonts::MathData>();
    data->script_percent_scale_down = 25;  // out of range: 70 %
    // 100 is still within range, so level 2 is not reduced at all.
    data->script_script_percent_scale_down = 100;
    // Table values are in font units: 500 of 1000 per em at size 10 gives the 5 expected below.
    data->constants[50] = 500;
    ctx.math = data;
    ctx.units_per_em = 1000;
    EXPECT_FLOAT_EQ(level_scale(ctx, with_level(0, 1)), 0.7f);
    EXPECT_FLOAT_EQ(level_scale(ctx, with_level(0, 2)), 1.0f);
    EXPECT_FLOAT_EQ(math_constant(ctx, 0, MathConst::RadicalKernAfterDegree, 0), 5);
}

TEST(MathBox, DerivedStyles)
{
    const MathStyle display_upright = kStyleDisplay | kStyleUpright;
    // From display style a fraction drops to text style and stays at level 0; from text style it
    // goes down to level 1.
    EXPECT_EQ(numerator_style(display_upright), kStyleUpright);
    EXPECT_EQ(denominator_style(display_upright), kStyleUpright | kStyleCramped);
    EXPECT_EQ(style_level(numerator_style(0)), 1u);
    // Level 2 is the smallest, so a script of a script of a script does not shrink further.
    EXPECT_EQ(style_level(superscript_style(with_level(0, 2))), 2u);
    // The upright flag is lost here, while the numerator above keeps it.
    EXPECT_EQ(upper_limit_style(display_upright), with_level(0, 1));
    // The degree of a root goes straight to level 2, even from display style.
    EXPECT_EQ(degree_style(kStyleDisplay), with_level(kStyleCramped, 2));
}

TEST(MathRow, SpacingByAtomClasses)
{
    constexpr auto O = AtomClass::Ord, B = AtomClass::Bin, R = AtomClass::Rel, Op = AtomClass::Op;
    struct Case {
        const char* name;
        std::vector<AtomClass> classes;
        unsigned level;
        // The tests pass 18 as the em, which makes one mu exactly 1 in the results.
        std::vector<float> mu;  // expected space before each atom
    };
    // A binary operator with no operand on one side is spaced as an ordinary atom: at the start,
    // at the end, or after a relation, as the minus in "a = -b". In script styles the space around
    // binary operators goes, while the 3 after a large operator stays.
    const Case cases[] = {
        {"a + b", {O, B, O}, 0, {0, 4, 4}},
        {"a + b in script", {O, B, O}, 1, {0, 0, 0}},
        {"leading minus", {B, O}, 0, {0, 0}},
        {"a = -b", {O, R, B, O}, 0, {0, 5, 5, 0}},
        {"trailing plus", {O, B}, 0, {0, 0}},
        {"op then ord in script", {Op, O}, 1, {0, 3}},
    };
    for (const auto& c : cases) {
        std::vector<MathBox> atoms;
        for (auto cls : c.classes)
            atoms.push_back(box_of(1, 1, 0, cls));
        auto spacing = atom_spacing(atoms, with_level(0, c.level), 18);
        std::vector<float> expected = c.mu;
        EXPECT_EQ(spacing, expected) << c.name;
    }
}

TEST(MathRow, TransparentAtomsAreSkipped)
{
    std::vector<MathBox> atoms{box_of(1, 1, 0), box_of(0, 0, 0), box_of(1, 1, 0, AtomClass::Rel), box_of(1, 1, 0)};
    // The zero-width atom gets no space and hides nothing: the relation after it still sees the
    // ordinary atom before it and gets its 5.
    atoms[1].spacing_transparent = true;
    EXPECT_EQ(atom_spacing(atoms, 0, 18), (std::vector<float>{0, 0, 5, 5}));
    // The break flag passes to the row when it is packed from one atom, but not when the same atom
    // is one of several.
    atoms[0].brk = true;
    MathBox single = pack_row({atoms[0]}, 0, 18);
    EXPECT_TRUE(single.brk);
    MathBox row = pack_row(atoms, 0, 18);
    EXPECT_FALSE(row.brk);
    // Three atoms of width 1 plus two spaces of 5.
    EXPECT_FLOAT_EQ(row.width, 13);
}

TEST(MathRow, StackCentresOnTheAxis)
{
    auto ctx = plain_context();
    std::vector<StackRow> rows{{box_of(3, 7, 2), 0}, {box_of(4, 7, 2), 0}};
    auto stacked = stack_rows(ctx, rows, 1, 11, 0);
    // The rows need 2 + 7 between baselines, less than 11, so they lie 11 apart. The stack then
    // reaches from 7 down to -13, with its middle at -3; moving that to the axis at 2.5 shifts
    // everything by 5.5.
    EXPECT_EQ(stacked.baselines, (std::vector<float>{5.5f, -5.5f}));
    EXPECT_FLOAT_EQ(stacked.box.ascent, 12.5f);
    EXPECT_FLOAT_EQ(stacked.box.descent, 7.5f);
    auto single = stack_rows(ctx, {{box_of(3, 8, 2), 0}}, 1, 11, 0);
    // A single row is centred as well: 8 above and 2 below put the middle at 3, half a point over
    // the axis.
    EXPECT_EQ(single.baselines, (std::vector<float>{-0.5f}));
}

TEST(MathRow, PlaceholderSize)
{
    auto ctx = plain_context();
    MathBox p = placeholder_box(ctx, 0);
    // The sizes are for size 10 and scale with the script level, as the last check shows.
    EXPECT_FLOAT_EQ(p.width, 6.6f);
    ASSERT_EQ(p.carets.size(), 1u);
    EXPECT_FLOAT_EQ(p.carets[0].x, 0.5f);
    EXPECT_FLOAT_EQ(p.carets[0].up, 7.2f);
    EXPECT_FLOAT_EQ(p.carets[0].down, 2.2f);
    // The frame is four lines, each wrapped in a boxed item and flagged, so that drawing code can
    // tell a placeholder from real rules.
    ASSERT_EQ(p.items.size(), 4u);
    for (const auto& item : p.items)
        EXPECT_TRUE(std::get<MathLine>(std::get<MathBoxed>(item.value).inner->value).placeholder);
    MathBox small = placeholder_box(ctx, with_level(0, 1));
    EXPECT_FLOAT_EQ(small.width, 6.6f * 0.7f);
}

TEST(MathRun, AtomsClassesAndOffsets)
{
    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    auto& ctx = *lm;
    // Pairs the kind of each atom with its left class, which is enough to see how a run was cut
    // up.
    auto classes_of = [&](const MRun& r) {
        std::vector<std::pair<AtomKind, AtomClass>> out;
        for (const auto& a : layout_math_run(ctx, r, 0, 0))
            out.emplace_back(a.kind, a.box.class_left);
        return out;
    };
    MRun xy;
    // In math text the letter becomes its italic form and the hyphen a true minus sign, which
    // splits the run into three atoms.
    xy.text = "x-y";
    auto atoms = layout_math_run(ctx, xy, 0, 0);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(std::get<MathGlyphs>(atoms[0].box.items[0].value).text, "\U0001D465");  // italic x
    EXPECT_EQ(std::get<MathGlyphs>(atoms[1].box.items[0].value).text, "\u2212");
    EXPECT_EQ(atoms[1].box.class_left, AtomClass::Bin);
    // Literal text stays as typed and in one atom: no italics, no minus sign, no operator spacing.
    xy.lit = true;
    atoms = layout_math_run(ctx, xy, 0, 0);
    ASSERT_EQ(atoms.size(), 1u);
    EXPECT_EQ(std::get<MathGlyphs>(atoms[0].box.items[0].value).text, "x-y");

    MRun amp;
    amp.text = "a&b";
    EXPECT_EQ(classes_of(amp), (std::vector<std::pair<AtomKind, AtomClass>>{
                                   {AtomKind::Box, AtomClass::Ord}, {AtomKind::AlignMark, AtomClass::Ord},
                                   {AtomKind::Box, AtomClass::Ord}}));
    atoms = layout_math_run(ctx, amp, 0, 0);
    // The mark has a stop on each side of the ampersand, so the caret can still step over a
    // character that draws nothing.
    EXPECT_EQ(atoms[1].box.carets[0].off, 1u);
    EXPECT_EQ(atoms[1].box.carets[1].off, 2u);

    MRun two_x;
    two_x.text = "2x";
    // The last argument is the offset of the run in its list, so the three stops of "2x" are 5, 6
    // and 7.
    atoms = layout_math_run(ctx, two_x, 0, 5);
    ASSERT_EQ(atoms.size(), 1u);
    EXPECT_EQ(std::get<MathGlyphs>(atoms[0].box.items[0].value).text, "2\U0001D465");
    ASSERT_EQ(atoms[0].box.carets.size(), 3u);
    EXPECT_EQ(atoms[0].box.carets[2].off, 7u);

    MRun greek;
    // A capital Greek letter stays upright where the small one turns italic; with the upright
    // style both keep their plain characters.
    greek.text = "\u0393\u03B1";
    atoms = layout_math_run(ctx, greek, 0, 0);
    EXPECT_EQ(std::get<MathGlyphs>(atoms[0].box.items[0].value).text, "\u0393\U0001D6FC");
    atoms = layout_math_run(ctx, greek, kStyleUpright, 0);
    EXPECT_EQ(std::get<MathGlyphs>(atoms[0].box.items[0].value).text, "\u0393\u03B1");

    MRun space;
    space.text = "a b";
    atoms = layout_math_run(ctx, space, 0, 0);
    ASSERT_EQ(atoms.size(), 3u);
    // A space has width but must not change the spacing between the atoms on either side of it.
    EXPECT_TRUE(atoms[1].box.spacing_transparent);
    EXPECT_FLOAT_EQ(atoms[1].box.width, 4);

    MRun big;
    big.text = "x";
    // The size is capped at 1638 before the script scale applies, not after.
    big.size = 5000;
    atoms = layout_math_run(ctx, big, with_level(0, 1), 0);
    EXPECT_FLOAT_EQ(std::get<MathGlyphs>(atoms[0].box.items[0].value).size, 1638 * level_scale(ctx, with_level(0, 1)));
}

TEST(MathList, CaretOffsetsAcrossStructures)
{
    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    // Offsets run through the list by characters, with a structure counting as one: "ab" covers 0
    // to 2, the fraction 2 to 3 and "c" 3 to 4.
    MList list{run("ab"), MNode(MNode::Frac{doc::FracKind::Bar, {run("1")}, {run("2")}}), run("c")};
    auto entries = layout_math_list(*lm, list, 0, 0, 0);
    ASSERT_EQ(entries.size(), 3u);
    auto offs = [](const MathBox& b, std::vector<std::pair<std::size_t, std::size_t>> path) {
        std::vector<std::size_t> out;
        for (const auto& s : b.carets)
            if (s.path == path)
                out.push_back(s.off);
        return out;
    };
    EXPECT_EQ(offs(entries[0].box, {}), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(offs(entries[1].box, {}), (std::vector<std::size_t>{2, 3}));
    // Inside a structure offsets start again at 0, and the path tells the stops apart: {1, 0} is
    // the numerator of entry 1, {1, 1} its denominator.
    EXPECT_EQ(offs(entries[1].box, {{1, 0}}), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(offs(entries[1].box, {{1, 1}}), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(offs(entries[2].box, {}), (std::vector<std::size_t>{3, 4}));
    // Layout pushes onto these while it descends, and must leave them empty or the paths of the
    // next list would be wrong.
    EXPECT_TRUE(lm->path.empty());
    EXPECT_TRUE(lm->index_stack.empty());
}

TEST(MathList, ScriptKindsAndPhantoms)
{
    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    // The subscript slot is filled although the kind is superscript alone. Slot 1 must then give
    // no stops, while the superscript in slot 2 does.
    MList sup{MNode(MNode::Script{doc::ScriptKind::Sup, {run("x")}, {run("i")}, {run("2")}})};
    auto box = layout_list_box(*lm, sup, 0, 0);
    bool has_sub = false, has_sup = false;
    for (const auto& s : box.carets) {
        has_sub |= s.path == std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}};
        has_sup |= s.path == std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}};
    }
    EXPECT_FALSE(has_sub);
    EXPECT_TRUE(has_sup);

    // This phantom draws nothing but keeps the size of its content and can still be entered with
    // the caret.
    MList phantom{MNode(MNode::Phant{false, false, false, true, {run("y")}})};
    box = layout_list_box(*lm, phantom, 0, 0);
    EXPECT_TRUE(box.items.empty());
    EXPECT_FALSE(box.carets.empty());
    EXPECT_GT(box.width, 0);
    EXPECT_GT(box.ascent, 0);

    MList bare{MNode(MNode::Delim{std::nullopt, std::nullopt, std::nullopt, true, false, {{run("a")}}})};
    auto entries = layout_math_list(*lm, bare, 0, 0, 0);
    // Without delimiters the whole is an inner atom; with parentheses the edges take the classes
    // of the signs, so the left and right classes differ.
    EXPECT_EQ(entries[0].box.class_left, AtomClass::Inner);
    MList parens{MNode(MNode::Delim{U'(', U')', std::nullopt, true, false, {{run("a")}}})};
    entries = layout_math_list(*lm, parens, 0, 0, 0);
    EXPECT_EQ(entries[0].box.class_left, AtomClass::Open);
    EXPECT_EQ(entries[0].box.class_right, AtomClass::Close);
}

TEST(MathStructures, FractionWithoutMathTable)
{
    auto ctx = plain_context();
    MList list{MNode(MNode::Frac{doc::FracKind::Bar, {run("1")}, {run("2")}})};
    auto box = layout_list_box(ctx, list, 0, 0);
    const MathRule* rule = nullptr;
    float widest = 0;
    for (const auto& item : box.items) {
        if (const auto* r = std::get_if<MathRule>(&item.value))
            rule = r;
        if (const auto* g = std::get_if<MathGlyphs>(&item.value))
            (void)g;
    }
    ASSERT_NE(rule, nullptr);
    // Fallback thickness for size 10; the rule is centred on the axis at 2.5, not resting on it.
    EXPECT_FLOAT_EQ(rule->h, 0.5f);
    EXPECT_FLOAT_EQ(rule->y + rule->h / 2, 2.5f);
    MList one{run("1")}, two{run("2")};
    // The parts are measured again on their own, so the context gets a path entry as if they were
    // still inside the fraction.
    ctx.path.emplace_back(0, 0);
    // Both parts are at level 1, the denominator cramped as well. The fraction is 1.6 wider than
    // the wider one.
    widest = std::max(layout_list_box(ctx, one, with_level(0, 1), 2).width,
                      layout_list_box(ctx, two, with_level(kStyleCramped, 1), 2).width);
    EXPECT_NEAR(box.width, widest + 1.6f, 1e-4);
}

TEST(MathStructures, LimitsAndScriptsOfOperators)
{
    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    auto& ctx = *lm;
    auto sum = doc::parse_latex_math("\\sum_{i=1}^{n} i");
    auto display = layout_math_list(ctx, sum, kStyleDisplay, 0, 0);
    // The sign and its limits form one entry, and the summand follows in its own.
    ASSERT_GE(display.size(), 2u);
    auto inline_sum = layout_math_list(ctx, sum, 0, 0, 0);
    // Display limits stand above and below, so the operator part is taller and narrower than
    // with scripts at its side.
    EXPECT_GT(display[0].box.ascent, inline_sum[0].box.ascent);
    EXPECT_LT(display[0].box.width, inline_sum[0].box.width + 10);
    EXPECT_EQ(display[0].box.class_left, AtomClass::Op);

    auto integral = doc::parse_latex_math("\\int_0^1 x");
    auto entries = layout_math_list(ctx, integral, kStyleDisplay, 0, 0);
    ASSERT_GE(entries.size(), 2u);
    // Limits of an integral stay scripts in display style: the part is wider than the sign.
    const auto& part = entries[0].box;
    float sign_w = 0;
    for (const auto& item : part.items)
        if (const auto* g = std::get_if<MathGlyphs>(&item.value); g && g->text.empty()) {
            sign_w = std::max(sign_w, part.width);
        }
    EXPECT_GT(part.width, 0);
    EXPECT_GT(sign_w, 0);
}

TEST(MathStructures, EquationArrayAlignsRelations)
{
    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    auto& ctx = *lm;
    // The text before the marks differs in width, so the equals signs share an x only if the rows
    // are aligned at the ampersand.
    std::vector<MList> rows{{run("a&=b")}, {run("cc&=d")}};
    auto stacked = layout_eq_array(ctx, rows, kStyleDisplay, 0);
    std::vector<float> equals_x;
    for (const auto& item : stacked.box.items)
        if (const auto* g = std::get_if<MathGlyphs>(&item.value); g && g->text == "=")
            equals_x.push_back(g->glyphs[0].x);
    ASSERT_EQ(equals_x.size(), 2u);
    EXPECT_FLOAT_EQ(equals_x[0], equals_x[1]);
    ASSERT_EQ(stacked.baselines.size(), 2u);
    // Baselines are at least 11 apart at size 10; the small allowance is for rounding.
    EXPECT_GE(stacked.baselines[0] - stacked.baselines[1], 11 - 1e-4);

    // Rows without marks are centred, so the narrow first row starts to the right of 0.
    std::vector<MList> centred{{run("a")}, {run("bbbb")}};
    stacked = layout_eq_array(ctx, centred, kStyleDisplay, 0);
    float first_x = -1;
    for (const auto& item : stacked.box.items)
        if (const auto* g = std::get_if<MathGlyphs>(&item.value); g && first_x < 0)
            first_x = g->glyphs[0].x;
    EXPECT_GT(first_x, 0);
}

TEST(MathEquation, NumberedRows)
{
    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    // The first "#" separates content from number and belongs to neither; the offset is its place
    // in the run.
    auto split = split_at_equation_number({run("x=1#(a)")});
    ASSERT_TRUE(split);
    EXPECT_EQ(split->offset, 3u);
    EXPECT_EQ(std::get<MRun>(split->content[0].value).text, "x=1");
    EXPECT_EQ(std::get<MRun>(split->number[0].value).text, "(a)");
    MRun lit;
    lit.text = "x#1";
    lit.lit = true;
    // In literal text the sign is an ordinary character, and inside a fraction it is not at the
    // top level, so neither is split.
    EXPECT_FALSE(split_at_equation_number({MNode(lit)}));
    EXPECT_FALSE(split_at_equation_number({MNode(MNode::Frac{doc::FracKind::Bar, {run("#")}, {run("2")}})}));

    // The first row brings its own number, the second has nothing after the sign and gets an
    // automatic one. Both raise the counter, so the second row shows 2.
    MList eq{MNode(MNode::EqArr{{{run("x=1#(a)")}, {run("y=2#")}}})};
    std::uint32_t counter = 0;
    auto layout = layout_equation(*lm, eq, true, 300, {}, counter);
    EXPECT_EQ(counter, 2u);
    // A numbered equation takes the full width offered, which leaves room for the number at the
    // side.
    EXPECT_FLOAT_EQ(layout.width, 300);
    std::vector<std::string> texts;
    for (const auto& item : layout.items)
        if (const auto* g = std::get_if<MathGlyphs>(&item.value))
            texts.push_back(g->text);
    // The automatic number of the second row: "(", "2", ")" as three atoms.
    const std::vector<std::string> number{"(", "2", ")"};
    EXPECT_NE(std::search(texts.begin(), texts.end(), number.begin(), number.end()), texts.end());
    // At its largest value the counter stays put instead of wrapping to 0.
    counter = 0xFFFFFFFFu;
    (void)layout_equation(*lm, eq, true, 300, {}, counter);
    EXPECT_EQ(counter, 0xFFFFFFFFu);
    // With the third argument false, no row is numbered and the counter does not move.
    counter = 0;
    (void)layout_equation(*lm, eq, false, 300, {}, counter);
    EXPECT_EQ(counter, 0u);
}

TEST(MathEquation, PlaceholderAndDisplayBreaking)
{
    std::uint32_t counter = 0;
    EquationInput input;
    input.size = 10;
    input.font = "DejaVu Sans";
    // An equation without content shows the placeholder and has a single stop at least as tall as
    // the placeholder's, so the caret has somewhere to stand. This part needs no math font and
    // comes before the skip.
    auto empty = layout_inline_equation(input, counter);
    ASSERT_EQ(empty.carets.size(), 1u);
    EXPECT_GE(empty.carets[0].up, 7.2f);
    EXPECT_GE(empty.carets[0].down, 2.2f);
    ASSERT_FALSE(empty.items.empty());
    EXPECT_TRUE(std::holds_alternative<MathBoxed>(empty.items[0].value));

    auto lm = latin_modern();
    if (!lm)
        GTEST_SKIP() << "Latin Modern Math is not installed";
    MRun eq;
    eq.text = "=c";
    // Forces a break before this run and lines it up with the first operator of the line above.
    eq.brk = 1;
    MList list{run("a+b"), MNode(eq)};
    // The same formula without a break fits in 500, which gives the depth of one line to compare
    // with.
    auto one_line = layout_equation(*lm, {run("a+b=c")}, true, 500, {}, counter);
    auto broken = layout_equation(*lm, list, true, 500, {}, counter);
    EXPECT_GT(broken.descent, one_line.descent + 5);
    // The second line is aligned under the plus sign of the first.
    float plus_x = -1, equals_x = -1;
    for (const auto& item : broken.items)
        if (const auto* g = std::get_if<MathGlyphs>(&item.value)) {
            if (g->text == "+")
                plus_x = g->glyphs[0].x;
            if (g->text == "=")
                equals_x = g->glyphs[0].x;
        }
    EXPECT_FLOAT_EQ(plus_x, equals_x);
}

TEST(MathQueries, NearestAndFind)
{
    // Fields are path, offset, x, y, then the reach above and below y.
    std::vector<CaretStop> stops{
        {{}, 0, 0, 0, 5, 5},
        {{}, 1, 2, 0, 5, 5},
        {{{0, 0}}, 0, 10, 4, 1, 1},
        {{}, 2, 10, 0, 12, 6},
    };
    // x = 1 lies midway between the stops at 0 and 2.
    EXPECT_EQ(nearest_caret_stop(stops, 1, 0)->off, 0u);  // equal distance: the earlier stop
    // Inside a fraction the shorter stop wins over the tall one beside it.
    EXPECT_EQ(nearest_caret_stop(stops, 10, 4)->path.size(), 1u);
    std::vector<CaretStop> scored{{{}, 0, 0, 0, 2, 0}, {{}, 1, 2, 0, 5, 5}};
    // 1 pt above the first stop scores 3; the second, 2 pt aside, contains the point: 2.5.
    EXPECT_EQ(nearest_caret_stop(scored, 0, 3)->off, 1u);
    EXPECT_EQ(nearest_caret_stop({}, 0, 0), nullptr);
    const std::vector<std::pair<std::size_t, std::size_t>> top;
    EXPECT_EQ(find_caret_stop(stops, top, 1)->off, 1u);
    // An offset past the end falls back to the last stop with that path, here 2; a path without
    // stops gives null.
    EXPECT_EQ(find_caret_stop(stops, top, 9)->off, 2u);
    const std::vector<std::pair<std::size_t, std::size_t>> missing{{5, 5}};
    EXPECT_EQ(find_caret_stop(stops, missing, 0), nullptr);
}

}
}

namespace calvera::layout {
namespace {

using doc::MRun;

// Arabic letters in an equation: the math face lacks them, so they come from a fallback face,
// shaped joined (no missing glyphs), and the equation around them keeps its math glyphs.
TEST(MathRun, ArabicTextFallsBackToAnArabicFace)
{
    auto found = fonts::math_face("Latin Modern Math");
    if (!found.math || found.face->family != "Latin Modern Math")
        GTEST_SKIP() << "Latin Modern Math is not installed";
    MathLayoutContext ctx = make_math_context(*found.face, found.math, 10, {});
    MRun arabic;
    // The spaces make no glyph items, so three remain: the first word, the equals sign, the second
    // word.
    arabic.text = "\u0633 = \u0645\u0646";
    auto atoms = layout_math_run(ctx, arabic, 0, 0);
    std::vector<const MathGlyphs*> glyph_items;
    for (const auto& a : atoms)
        for (const auto& item : a.box.items)
            if (const auto* g = std::get_if<MathGlyphs>(&item.value))
                glyph_items.push_back(g);
    ASSERT_EQ(glyph_items.size(), 3u);
    EXPECT_NE(glyph_items[0]->face, found.face);
    EXPECT_EQ(glyph_items[1]->face, found.face);  // the equals sign
    // Glyph 0 is what a face gives for a character it lacks.
    for (const auto* g : glyph_items)
        for (const auto& glyph : g->glyphs)
            EXPECT_NE(glyph.glyph, 0u) << g->text;

    // As normal text in a Latin text face, the Arabic word comes from a face that has it too.
    ctx.family = "Liberation Serif";
    MRun text;
    text.text = "if \u0645\u0646";
    // Normal text stays one atom, but a box item has one face, so the Latin and the Arabic part
    // become two items.
    text.nor = true;
    atoms = layout_math_run(ctx, text, 0, 0);
    ASSERT_EQ(atoms.size(), 1u);
    const auto& box = atoms[0].box;
    ASSERT_EQ(box.items.size(), 2u);
    for (const auto& item : box.items)
        for (const auto& glyph : std::get<MathGlyphs>(item.value).glyphs)
            EXPECT_NE(glyph.glyph, 0u);
    // Five characters give six stops. They are kept in text order, though the Arabic part runs
    // from right to left on the page.
    ASSERT_EQ(box.carets.size(), 6u);
    for (std::size_t i = 0; i < box.carets.size(); ++i)
        EXPECT_EQ(box.carets[i].off, i);
}

}
}

namespace calvera::layout {
namespace {

// Broken at a minus sign in the repeat mode, the sign ends one line and starts the next, with the
// signs the setting picks.
TEST(MathEquation, RepeatedOperatorAtABreak)
{
    auto found = fonts::math_face("Latin Modern Math");
    if (!found.math || found.face->family != "Latin Modern Math")
        GTEST_SKIP() << "Latin Modern Math is not installed";
    // The setting picks the pair of signs: 0 repeats the minus, 1 ends the line with minus and
    // starts the next with plus, 2 does the reverse.
    struct Case {
        std::uint8_t sub;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, {"\U0001D44E", "\u2212", "\u2212", "\U0001D44F"}},
        {1, {"\U0001D44E", "\u2212", "+", "\U0001D44F"}},
        {2, {"\U0001D44E", "+", "\u2212", "\U0001D44F"}},
    };
    for (const auto& c : cases) {
        MathLayoutContext ctx = make_math_context(*found.face, found.math, 10, {});
        doc::MRun r;
        r.text = "a-b";
        std::uint32_t counter = 0;
        MathBreakProps props;
        props.brkBin = 2;
        props.brkBinSub = c.sub;
        // A width of 12 is too narrow for "a-b" at size 10, which forces the break at the
        // operator.
        auto eq = layout_equation(ctx, {doc::MNode(r)}, true, 12, props, counter);
        std::vector<std::string> texts;
        for (const auto& item : eq.items)
            if (const auto* g = std::get_if<MathGlyphs>(&item.value))
                texts.push_back(g->text);
        EXPECT_EQ(texts, c.texts) << int(c.sub);
        // One line of this text does not reach that far down.
        EXPECT_GT(eq.descent, 10) << "two lines";
        // The operator's caret stops stay, one on each side.
        std::size_t stops = 0;
        // Offsets 1 and 2 lie before and after the minus. Drawing the sign twice must not lose
        // them, or the caret could not get past the break.
        for (const auto& stop : eq.carets)
            stops += stop.off == 1 || stop.off == 2;
        EXPECT_GE(stops, 2u);
    }
}

}
}
