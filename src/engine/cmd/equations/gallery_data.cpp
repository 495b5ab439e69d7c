// The equation gallery: structure templates by group and section, symbol groups and built-in
// equations. Empty arguments are written U+2B1A; function names are followed by U+2061.

#include "engine/cmd/equations/gallery.h"

namespace calvera::engine {

namespace {

// The four separator characters choose the fraction form: ASCII slash, U+2044, U+2215 and the
// broken bar. Two of them look much like the plain slash, so retyping a row from its look would
// silently turn it into another form.
constexpr GalleryTemplate kTemplates0_0[] = {
    {"frac.stacked", "Stacked Fraction", "⬚/⬚", 2},
    {"frac.skewed", "Skewed Fraction", "⬚⁄⬚", 2},
    {"frac.linear", "Linear Fraction", "⬚∕⬚", 2},
    {"frac.nobar", "Stacked, no bar", "⬚¦⬚", 2},
};
// These rows hold no U+2B1A, so they bring in finished content and leave no argument to fill. The
// ids frac.dydx and frac.DyDx differ only in case, which works because the look-up compares ids
// exactly.
constexpr GalleryTemplate kTemplates0_1[] = {
    {"frac.dydx", "Differential", "dy/dx", 2},
    {"frac.DyDx", "Change in y over change in x", "Δy/Δx", 2},
    {"frac.partial", "Partial Differential", "∂y/∂x", 2},
    {"frac.delta", "Small change", "δy/δx", 2},
    {"frac.pi2", "Pi Over 2", "π/2", 2},
    {"frac.half", "One half", "1/2", 2},
};
// Each row turns a whole array into a span, so the count follows the array and a template can be
// added without touching this table. The arrays have static storage, which keeps the spans valid
// for the whole run.
constexpr GallerySection kSections0[] = {
    {"Fraction", kTemplates0_0},
    {"Common Fractions", kTemplates0_1},
};
// In script.pre the two script operators come first, with nothing to their left to act as a base.
// The base is the argument after ▒, which is what makes the scripts stand on its left.
constexpr GalleryTemplate kTemplates1_0[] = {
    {"script.sup", "Superscript", "⬚^⬚", 2},
    {"script.sub", "Subscript", "⬚_⬚", 2},
    {"script.subsup", "Subscript-Superscript", "⬚_⬚^⬚", 2},
    {"script.pre", "Left Subscript-Superscript", "_⬚^⬚▒⬚", 2},
};
// The parentheses in e^(−iωt) only hold the exponent together and are not part of the result;
// without them just the first operand would be raised. The minus is U+2212, not the ASCII hyphen.
constexpr GalleryTemplate kTemplates1_1[] = {
    {"script.xy2", "Subscript-Superscript", "x_y^2", 2},
    {"script.eiwt", "Exponential", "e^(−iωt)", 2},
    {"script.x2", "Square", "x^2", 2},
    {"script.pre1n", "Left Subscript-Superscript", "_1^n▒Y", 2},
};
constexpr GallerySection kSections1[] = {
    {"Subscripts and Superscripts", kTemplates1_0},
    {"Common Subscripts and Superscripts", kTemplates1_1},
};
// Inside the parentheses of a radical, & parts the degree from the radicand. So √(3&⬚) has the
// degree 3 and one empty argument, √(⬚&⬚) has two empty arguments, and √⬚ has no degree at all.
constexpr GalleryTemplate kTemplates2_0[] = {
    {"rad.sqrt", "Square Root", "√⬚", 2},
    {"rad.nth", "Radical with Degree", "√(⬚&⬚)", 2},
    {"rad.sqrt2", "Square Root with Degree", "√(2&⬚)", 2},
    {"rad.cbrt", "Cube Root", "√(3&⬚)", 2},
};
// In the quadratic row the outer parentheses bind the sum into one numerator, while 2a needs none
// as its characters run together into one operand. The inner pair marks how far the root reaches.
constexpr GalleryTemplate kTemplates2_1[] = {
    {"rad.quadratic", "Quadratic Root", "(−b±√(b^2−4ac))/2a", 2},
    {"rad.hyp", "Hypotenuse", "√(a^2+b^2)", 2},
};
constexpr GallerySection kSections2[] = {
    {"Radicals", kTemplates2_0},
    {"Common Radicals", kTemplates2_1},
};
// The Limits and Stacked rows have the same linear text and differ only in the last field: 1 sets
// the limits as scripts, 0 above and below. Rows without limits use 2, since there is nothing to
// place.
constexpr GalleryTemplate kTemplates3_0[] = {
    {"int.plain", "Integral", "∫▒⬚", 2},
    {"int.limits", "Integral with Limits", "∫_⬚^⬚▒⬚", 1},
    {"int.stacked", "Integral with Stacked Limits", "∫_⬚^⬚▒⬚", 0},
    {"int.double", "Double Integral", "∬▒⬚", 2},
    {"int.doubleLimits", "Double Integral with Limits", "∬_⬚^⬚▒⬚", 1},
    {"int.doubleStacked", "Double Integral with Stacked Limits", "∬_⬚^⬚▒⬚", 0},
    {"int.triple", "Triple Integral", "∭▒⬚", 2},
    {"int.tripleLimits", "Triple Integral with Limits", "∭_⬚^⬚▒⬚", 1},
    {"int.tripleStacked", "Triple Integral with Stacked Limits", "∭_⬚^⬚▒⬚", 0},
};
// The rows come in threes as for the plain integrals: no limits with 2, limits as scripts with 1,
// and limits above and below with 0. The text of the last two is equal, so the number alone tells
// them apart.
constexpr GalleryTemplate kTemplates3_1[] = {
    {"int.contour", "Contour Integral", "∮▒⬚", 2},
    {"int.contourLimits", "Contour Integral with Limits", "∮_⬚^⬚▒⬚", 1},
    {"int.contourStacked", "Contour Integral with Stacked Limits", "∮_⬚^⬚▒⬚", 0},
    {"int.surface", "Surface Integral", "∯▒⬚", 2},
    {"int.surfaceLimits", "Surface Integral with Limits", "∯_⬚^⬚▒⬚", 1},
    {"int.surfaceStacked", "Surface Integral with Stacked Limits", "∯_⬚^⬚▒⬚", 0},
    {"int.volume", "Volume Integral", "∰▒⬚", 2},
    {"int.volumeLimits", "Volume Integral with Limits", "∰_⬚^⬚▒⬚", 1},
    {"int.volumeStacked", "Volume Integral with Stacked Limits", "∰_⬚^⬚▒⬚", 0},
};
// Plain letters with no operator and no empty argument, so they add text and no structure.
constexpr GalleryTemplate kTemplates3_2[] = {
    {"int.dx", "Differential x", "dx", 2},
    {"int.dy", "Differential y", "dy", 2},
    {"int.dtheta", "Differential theta", "dθ", 2},
};
constexpr GallerySection kSections3[] = {
    {"Integrals", kTemplates3_0},
    {"Contour Integrals", kTemplates3_1},
    {"Differentials", kTemplates3_2},
};
// Here an id ending in Limits carries 0, limits above and below, whereas an integral id ending in
// Limits carries 1. Copying a row from one table to the other therefore means checking the last
// field, not just the sign.
constexpr GalleryTemplate kTemplates4_0[] = {
    {"nary.sum", "Summation", "∑▒⬚", 2},
    {"nary.sumLimits", "Summation with Limits", "∑_⬚^⬚▒⬚", 0},
    {"nary.sumScripts", "Summation with Subscript-Superscript Limits", "∑_⬚^⬚▒⬚", 1},
    {"nary.sumLower", "Summation with Lower Limit", "∑_⬚▒⬚", 0},
    {"nary.sumSub", "Summation with Subscript Limit", "∑_⬚▒⬚", 1},
};
// The Lower rows leave out the ^ part, so the operator has a lower limit and an operand but no
// upper limit to fill.
constexpr GalleryTemplate kTemplates4_1[] = {
    {"nary.prod", "Product", "∏▒⬚", 2},
    {"nary.prodLimits", "Product with Limits", "∏_⬚^⬚▒⬚", 0},
    {"nary.prodScripts", "Product with Subscript-Superscript Limits", "∏_⬚^⬚▒⬚", 1},
    {"nary.prodLower", "Product with Lower Limit", "∏_⬚▒⬚", 0},
    {"nary.coprod", "Coproduct", "∐▒⬚", 2},
    {"nary.coprodLimits", "Coproduct with Limits", "∐_⬚^⬚▒⬚", 0},
    {"nary.coprodScripts", "Coproduct with Subscript-Superscript Limits", "∐_⬚^⬚▒⬚", 1},
    {"nary.coprodLower", "Coproduct with Lower Limit", "∐_⬚▒⬚", 0},
};
// The signs are the n-ary ⋃ and ⋂, which are other characters than the binary ∪ and ∩ found
// between operands. With the binary ones the text would not describe a large operator with limits.
constexpr GalleryTemplate kTemplates4_2[] = {
    {"nary.union", "Union", "⋃▒⬚", 2},
    {"nary.unionLimits", "Union with Limits", "⋃_⬚^⬚▒⬚", 0},
    {"nary.unionScripts", "Union with Subscript-Superscript Limits", "⋃_⬚^⬚▒⬚", 1},
    {"nary.unionLower", "Union with Lower Limit", "⋃_⬚▒⬚", 0},
    {"nary.intersection", "Intersection", "⋂▒⬚", 2},
    {"nary.intersectionLimits", "Intersection with Limits", "⋂_⬚^⬚▒⬚", 0},
    {"nary.intersectionScripts", "Intersection with Subscript-Superscript Limits", "⋂_⬚^⬚▒⬚", 1},
    {"nary.intersectionLower", "Intersection with Lower Limit", "⋂_⬚▒⬚", 0},
};
// Only the two logical operators have a row with limits, set above and below. The remaining signs
// come with an operand alone, so their last field stays 2.
constexpr GalleryTemplate kTemplates4_3[] = {
    {"nary.or", "Logical OR", "⋁▒⬚", 2},
    {"nary.orLimits", "Logical OR with Limits", "⋁_⬚^⬚▒⬚", 0},
    {"nary.and", "Logical AND", "⋀▒⬚", 2},
    {"nary.andLimits", "Logical AND with Limits", "⋀_⬚^⬚▒⬚", 0},
    {"nary.oplus", "Circled Plus", "⨁▒⬚", 2},
    {"nary.otimes", "Circled Times", "⨂▒⬚", 2},
    {"nary.odot", "Circled Dot", "⨀▒⬚", 2},
    {"nary.uplus", "Union with Plus", "⨄▒⬚", 2},
    {"nary.sqcup", "Square Union", "⨆▒⬚", 2},
};
// The brackets 〖〗 group without being shown: in ∑_k▒〖(n¦k)〗 they make the whole binomial the
// operand, while its own parentheses stay visible. The double sum has a single lower limit that
// holds both conditions, parted by a comma.
constexpr GalleryTemplate kTemplates4_4[] = {
    {"nary.binomial", "Summation over binomials", "∑_k▒〖(n¦k)〗", 0},
    {"nary.sum0n", "Summation from 0 to n", "∑_(i=0)^n▒⬚", 0},
    {"nary.double", "Double summation", "∑_(0≤i≤m,0<j<n)▒P(i,j)", 0},
    {"nary.prodA", "Product of A", "∏_(k=1)^n▒A_k", 0},
    {"nary.unionXY", "Union of intersections", "⋃_(n=1)^m▒〖(X_n∩Y_n)〗", 0},
};
constexpr GallerySection kSections4[] = {
    {"Summations", kTemplates4_0},
    {"Products and Coproducts", kTemplates4_1},
    {"Unions and Intersections", kTemplates4_2},
    {"Other Large Operators", kTemplates4_3},
    {"Common Large Operators", kTemplates4_4},
};
// The last three rows put ├ and ┤ around their signs, because the same bracket twice or a reversed
// pair cannot be matched as an ordinary opening and closing pair. The other rows use pairs that
// need no such marks.
constexpr GalleryTemplate kTemplates5_0[] = {
    {"brk.paren", "Parentheses", "(⬚)", 2},
    {"brk.square", "Brackets", "[⬚]", 2},
    {"brk.brace", "Braces", "{⬚}", 2},
    {"brk.angle", "Angle Brackets", "⟨⬚⟩", 2},
    {"brk.floor", "Floor", "⌊⬚⌋", 2},
    {"brk.ceil", "Ceiling", "⌈⬚⌉", 2},
    {"brk.abs", "Vertical Bars", "|⬚|", 2},
    {"brk.norm", "Double Vertical Bars", "‖⬚‖", 2},
    {"brk.dbl", "Double Square Brackets", "⟦⬚⟧", 2},
    {"brk.leftSquare", "Left Bracket Twice", "├[⬚[┤", 2},
    {"brk.rightSquare", "Right Bracket Twice", "├]⬚]┤", 2},
    {"brk.outward", "Outward Brackets", "├]⬚[┤", 2},
};
// The separator is U+2502, not the ASCII bar that serves as a delimiter in brk.abs. One more
// argument than there are separators results: ⟨⬚│⬚│⬚⟩ has two separators and three empty
// arguments.
constexpr GalleryTemplate kTemplates5_1[] = {
    {"brk.parenSep", "Parentheses with Separator", "(⬚│⬚)", 2},
    {"brk.braceSep", "Braces with Separator", "{⬚│⬚}", 2},
    {"brk.angleSep", "Angle Brackets with Separator", "⟨⬚│⬚⟩", 2},
    {"brk.angleSep2", "Angle Brackets with Two Separators", "⟨⬚│⬚│⬚⟩", 2},
};
// A lone ├ or ┤ stands for the side that shows no sign, so the delimiter is still closed as far as
// the text goes. The bar needs ├ in front as well, since | by itself does not say whether it opens
// or closes.
constexpr GalleryTemplate kTemplates5_2[] = {
    {"brk.leftParen", "Single Left Parenthesis", "(⬚┤", 2},
    {"brk.rightParen", "Single Right Parenthesis", "├⬚)", 2},
    {"brk.leftSquareOnly", "Single Left Bracket", "[⬚┤", 2},
    {"brk.rightSquareOnly", "Single Right Bracket", "├⬚]", 2},
    {"brk.leftBrace", "Single Left Brace", "{⬚┤", 2},
    {"brk.rightBrace", "Single Right Brace", "├⬚}", 2},
    {"brk.leftBar", "Single Left Bar", "├|⬚┤", 2},
    {"brk.leftAngle", "Single Left Angle", "⟨⬚┤", 2},
};
// █ stacks rows and @ parts them, so █(⬚@⬚@⬚) has three rows. In the cases rows the brace opens
// the delimiter and ┤ ends it without a sign on the right.
constexpr GalleryTemplate kTemplates5_3[] = {
    {"brk.cases2", "Cases (Two Conditions)", "{█(⬚@⬚)┤", 2},
    {"brk.cases3", "Cases (Three Conditions)", "{█(⬚@⬚@⬚)┤", 2},
    {"brk.stack2", "Stack Object", "█(⬚@⬚)", 2},
    {"brk.stack3", "Stack Object (Three)", "█(⬚@⬚@⬚)", 2},
    {"brk.binom", "Binomial Coefficient", "(⬚¦⬚)", 2},
    {"brk.binomAngle", "Binomial Coefficient with Angle Brackets", "⟨⬚¦⬚⟩", 2},
};
// In the cases example & marks the point where rows line up: −x,&x<0 and x,&x≥0 align at their
// conditions. The label of brk.nk is also that of brk.binom, so a label cannot serve as a key.
constexpr GalleryTemplate kTemplates5_4[] = {
    {"brk.casesAbs", "Absolute value cases", "f(x)={█(−x,&x<0@x,&x≥0)┤", 2},
    {"brk.nk", "Binomial Coefficient", "(n¦k)", 2},
    {"brk.nk2", "Binomial Coefficient (angle)", "⟨n¦k⟩", 2},
};
constexpr GallerySection kSections5[] = {
    {"Brackets", kTemplates5_0},
    {"Brackets with Separators", kTemplates5_1},
    {"Single Brackets", kTemplates5_2},
    {"Cases and Stacks", kTemplates5_3},
    {"Common Brackets", kTemplates5_4},
};
// U+2061 is invisible and parts the function name from its argument. It is written as an escape so
// that it can be seen in the source; without it the name and the box would be mere neighbours.
constexpr GalleryTemplate kTemplates6_0[] = {
    {"fn.sin", "Sine Function", "sin\u2061⬚", 2},
    {"fn.cos", "Cosine Function", "cos\u2061⬚", 2},
    {"fn.tan", "Tangent Function", "tan\u2061⬚", 2},
    {"fn.csc", "Cosecant Function", "csc\u2061⬚", 2},
    {"fn.sec", "Secant Function", "sec\u2061⬚", 2},
    {"fn.cot", "Cotangent Function", "cot\u2061⬚", 2},
};
// The exponent comes before U+2061, so it belongs to the name and not to the argument: the
// function applied is sin^(−1) as a whole.
constexpr GalleryTemplate kTemplates6_1[] = {
    {"fn.asin", "Inverse Sine Function", "sin^(−1)\u2061⬚", 2},
    {"fn.acos", "Inverse Cosine Function", "cos^(−1)\u2061⬚", 2},
    {"fn.atan", "Inverse Tangent Function", "tan^(−1)\u2061⬚", 2},
    {"fn.acsc", "Inverse Cosecant Function", "csc^(−1)\u2061⬚", 2},
    {"fn.asec", "Inverse Secant Function", "sec^(−1)\u2061⬚", 2},
    {"fn.acot", "Inverse Cotangent Function", "cot^(−1)\u2061⬚", 2},
};
constexpr GalleryTemplate kTemplates6_2[] = {
    {"fn.sinh", "Hyperbolic Sine Function", "sinh\u2061⬚", 2},
    {"fn.cosh", "Hyperbolic Cosine Function", "cosh\u2061⬚", 2},
    {"fn.tanh", "Hyperbolic Tangent Function", "tanh\u2061⬚", 2},
    {"fn.csch", "Hyperbolic Cosecant Function", "csch\u2061⬚", 2},
    {"fn.sech", "Hyperbolic Secant Function", "sech\u2061⬚", 2},
    {"fn.coth", "Hyperbolic Cotangent Function", "coth\u2061⬚", 2},
};
// As in the other inverse table, the exponent sits between the name and U+2061. The ids differ
// from those by a final h alone, as in fn.asin and fn.asinh.
constexpr GalleryTemplate kTemplates6_3[] = {
    {"fn.asinh", "Inverse Hyperbolic Sine Function", "sinh^(−1)\u2061⬚", 2},
    {"fn.acosh", "Inverse Hyperbolic Cosine Function", "cosh^(−1)\u2061⬚", 2},
    {"fn.atanh", "Inverse Hyperbolic Tangent Function", "tanh^(−1)\u2061⬚", 2},
    {"fn.acsch", "Inverse Hyperbolic Cosecant Function", "csch^(−1)\u2061⬚", 2},
    {"fn.asech", "Inverse Hyperbolic Secant Function", "sech^(−1)\u2061⬚", 2},
    {"fn.acoth", "Inverse Hyperbolic Cotangent Function", "coth^(−1)\u2061⬚", 2},
};
constexpr GalleryTemplate kTemplates6_4[] = {
    {"fn.sintheta", "Sine theta", "sin\u2061θ", 2},
    {"fn.cos2x", "Cosine 2x", "cos\u20612x", 2},
    {"fn.tanIdentity", "Tangent formula", "tan\u2061θ=sin\u2061θ/cos\u2061θ", 2},
};
constexpr GallerySection kSections6[] = {
    {"Trigonometric Functions", kTemplates6_0},
    {"Inverse Functions", kTemplates6_1},
    {"Hyperbolic Functions", kTemplates6_2},
    {"Inverse Hyperbolic Functions", kTemplates6_3},
    {"Common Functions", kTemplates6_4},
};
// In most rows a combining mark follows the box, so the visible glyph is two code points and the
// box must stay first. The braces are prefix operators instead. With ┴ or ┬ they take a second
// argument: ⏞(⬚)┴⬚ has one under the brace and one above it.
constexpr GalleryTemplate kTemplates7_0[] = {
    {"acc.dot", "Dot", "⬚̇", 2},
    {"acc.ddot", "Double Dot", "⬚̈", 2},
    {"acc.dddot", "Triple Dot", "⬚⃛", 2},
    {"acc.hat", "Hat", "⬚̂", 2},
    {"acc.check", "Check", "⬚̌", 2},
    {"acc.acute", "Acute", "⬚́", 2},
    {"acc.grave", "Grave", "⬚̀", 2},
    {"acc.breve", "Breve", "⬚̆", 2},
    {"acc.tilde", "Tilde", "⬚̃", 2},
    {"acc.bar", "Bar", "⬚̅", 2},
    {"acc.dbar", "Double Bar", "⬚̿", 2},
    {"acc.overbrace", "Overbrace", "⏞⬚", 2},
    {"acc.underbrace", "Underbrace", "⏟⬚", 2},
    {"acc.braceAbove", "Grouping Character Above", "⏞(⬚)┴⬚", 2},
    {"acc.braceBelow", "Grouping Character Below", "⏟(⬚)┬⬚", 2},
    {"acc.leftArrow", "Leftwards Arrow Above", "⬚⃖", 2},
    {"acc.rightArrow", "Rightwards Arrow Above", "⬚⃗", 2},
    {"acc.bothArrow", "Left Right Arrow Above", "⬚⃡", 2},
    {"acc.leftHarpoon", "Leftwards Harpoon Above", "⬚⃐", 2},
    {"acc.rightHarpoon", "Rightwards Harpoon Above", "⬚⃑", 2},
};
// The parentheses show how far the box reaches and are not drawn themselves.
constexpr GalleryTemplate kTemplates7_1[] = {
    {"acc.boxed", "Boxed Formula", "▭(⬚)", 2},
    {"acc.boxedPythagoras", "Boxed Formula (example)", "▭(a^2=b^2+c^2)", 2},
};
// These are prefix operators over a group, unlike acc.bar, where a combining mark follows its
// base.
constexpr GalleryTemplate kTemplates7_2[] = {
    {"acc.overbar", "Overbar", "¯(⬚)", 2},
    {"acc.underbar", "Underbar", "▁(⬚)", 2},
};
// In (AB)⃡ the parentheses make the mark cover both letters; written after a bare AB it would
// attach to the B only.
constexpr GalleryTemplate kTemplates7_3[] = {
    {"acc.vecA", "Vector A", "A⃗", 2},
    {"acc.vecAB", "Vector AB", "(AB)⃡", 2},
    {"acc.xbar", "x bar", "x̅", 2},
    {"acc.notAxorB", "A xor B", "¯(A⊕B)", 2},
};
constexpr GallerySection kSections7[] = {
    {"Accents", kTemplates7_0},
    {"Boxed Formulas", kTemplates7_1},
    {"Overbars and Underbars", kTemplates7_2},
    {"Common Accent Objects", kTemplates7_3},
};
// The base of a logarithm is a subscript, while ┬ sets the limit text underneath the name. Both
// come before U+2061, so the last box in each row is the argument of the function.
constexpr GalleryTemplate kTemplates8_0[] = {
    {"lim.logBase", "Logarithm with Base", "log_⬚\u2061⬚", 2},
    {"lim.log", "Logarithm", "log\u2061⬚", 2},
    {"lim.lim", "Limit", "lim┬⬚\u2061⬚", 2},
    {"lim.min", "Minimum", "min┬⬚\u2061⬚", 2},
    {"lim.max", "Maximum", "max┬⬚\u2061⬚", 2},
    {"lim.ln", "Natural Logarithm", "ln\u2061⬚", 2},
};
// The group 〖(1+1/n)^n〗 keeps the whole power as the argument of lim. Its inner parentheses remain
// visible, the outer brackets do not.
constexpr GalleryTemplate kTemplates8_1[] = {
    {"lim.e", "Limit Example", "lim┬(n→∞)\u2061〖(1+1/n)^n〗", 2},
    {"lim.maxExample", "Maximum Example", "max┬(0≤x≤1)\u2061〖xe^(−x^2)〗", 2},
};
constexpr GallerySection kSections8[] = {
    {"Functions", kTemplates8_0},
    {"Common Functions", kTemplates8_1},
};
// Three rows are two characters long, ==, += and −=, and the others are single code points. The
// minus in −= is U+2212.
constexpr GalleryTemplate kTemplates9_0[] = {
    {"op.colonEq", "Colon Equal", "≔", 2},
    {"op.eqeq", "Equal Equal", "==", 2},
    {"op.plusEq", "Plus Equal", "+=", 2},
    {"op.minusEq", "Minus Equal", "−=", 2},
    {"op.defEq", "Equal by Definition", "≝", 2},
    {"op.measured", "Measured By", "≞", 2},
    {"op.delta", "Delta Equal To", "≜", 2},
};
// The case of the first letter after the dot tells a single arrow from a double one:
// op.leftArrowBelow is ⟵ and op.LeftArrowBelow is ⟸. A look-up that ignored case would stop at the
// single arrow each time. In the text, ┬ puts the argument below and ┴ above.
constexpr GalleryTemplate kTemplates9_1[] = {
    {"op.leftArrowBelow", "Left Arrow with Text Below", "⟵┬⬚", 2},
    {"op.rightArrowBelow", "Right Arrow with Text Below", "⟶┬⬚", 2},
    {"op.leftArrowAbove", "Left Arrow with Text Above", "⟵┴⬚", 2},
    {"op.rightArrowAbove", "Right Arrow with Text Above", "⟶┴⬚", 2},
    {"op.LeftArrowBelow", "Double Left Arrow with Text Below", "⟸┬⬚", 2},
    {"op.RightArrowBelow", "Double Right Arrow with Text Below", "⟹┬⬚", 2},
    {"op.LeftArrowAbove", "Double Left Arrow with Text Above", "⟸┴⬚", 2},
    {"op.RightArrowAbove", "Double Right Arrow with Text Above", "⟹┴⬚", 2},
    {"op.bothArrowBelow", "Left Right Arrow with Text Below", "⟷┬⬚", 2},
    {"op.bothArrowAbove", "Left Right Arrow with Text Above", "⟷┴⬚", 2},
    {"op.BothArrowBelow", "Double Left Right Arrow with Text Below", "⟺┬⬚", 2},
    {"op.BothArrowAbove", "Double Left Right Arrow with Text Above", "⟺┴⬚", 2},
    {"op.colonEqAbove", "Text over Colon Equal", "≔┴⬚", 2},
    {"op.eqAbove", "Text over Equal", "=┴⬚", 2},
};
// The parentheses round yields hold the word together as the one argument set above the arrow.
constexpr GalleryTemplate kTemplates9_2[] = {
    {"op.yields", "Yields", "⟶┴(yields)", 2},
    {"op.deltaArrow", "Delta over arrow", "⟶┴∆", 2},
};
constexpr GallerySection kSections9[] = {
    {"Common Operators", kTemplates9_0},
    {"Operator Structures", kTemplates9_1},
    {"Common Operator Structures", kTemplates9_2},
};
// & parts cells and @ parts rows, and the ids give rows before columns: mat.3x2 is three rows of
// two cells. The cells are later numbered row by row as slots, here 0 to 5.
constexpr GalleryTemplate kTemplates10_0[] = {
    {"mat.1x2", "1×2 Empty Matrix", "■(⬚&⬚)", 2},
    {"mat.2x1", "2×1 Empty Matrix", "■(⬚@⬚)", 2},
    {"mat.1x3", "1×3 Empty Matrix", "■(⬚&⬚&⬚)", 2},
    {"mat.3x1", "3×1 Empty Matrix", "■(⬚@⬚@⬚)", 2},
    {"mat.2x2", "2×2 Empty Matrix", "■(⬚&⬚@⬚&⬚)", 2},
    {"mat.2x3", "2×3 Empty Matrix", "■(⬚&⬚&⬚@⬚&⬚&⬚)", 2},
    {"mat.3x2", "3×2 Empty Matrix", "■(⬚&⬚@⬚&⬚@⬚&⬚)", 2},
    {"mat.3x3", "3×3 Empty Matrix", "■(⬚&⬚&⬚@⬚&⬚&⬚@⬚&⬚&⬚)", 2},
};
// Single characters for use inside a cell, with no matrix around them.
constexpr GalleryTemplate kTemplates10_1[] = {
    {"mat.cdots", "Midline Dots", "⋯", 2},
    {"mat.ldots", "Baseline Dots", "…", 2},
    {"mat.vdots", "Vertical Dots", "⋮", 2},
    {"mat.ddots", "Diagonal Dots", "⋱", 2},
    {"mat.adots", "Up Diagonal Dots", "⋰", 2},
};
// The ids ending in zeros are the ones whose cells off the diagonal are empty boxes. The rows that
// really hold the digit 0 are mat.id2 and mat.id3.
constexpr GalleryTemplate kTemplates10_2[] = {
    {"mat.id2", "2×2 Identity Matrix", "■(1&0@0&1)", 2},
    {"mat.id2zeros", "2×2 Identity Matrix (sparse)", "■(1&⬚@⬚&1)", 2},
    {"mat.id3", "3×3 Identity Matrix", "■(1&0&0@0&1&0@0&0&1)", 2},
    {"mat.id3zeros", "3×3 Identity Matrix (sparse)", "■(1&⬚&⬚@⬚&1&⬚@⬚&⬚&1)", 2},
};
// The delimiters lie outside ■, so the result is a delimiter node whose argument holds the matrix,
// and the caret path to a cell is one step longer than for mat.2x2.
constexpr GalleryTemplate kTemplates10_3[] = {
    {"mat.paren", "2×2 Matrix in Parentheses", "(■(⬚&⬚@⬚&⬚))", 2},
    {"mat.square", "2×2 Matrix in Brackets", "[■(⬚&⬚@⬚&⬚)]", 2},
    {"mat.det", "2×2 Determinant", "|■(⬚&⬚@⬚&⬚)|", 2},
    {"mat.norm", "2×2 Matrix in Double Bars", "‖■(⬚&⬚@⬚&⬚)‖", 2},
};
// A subscript such as 1n needs parentheses to stay whole, while 11 is one number and needs none.
// The first row has three rows of three cells, the second four rows of four, with dots taking up
// cells of their own.
constexpr GalleryTemplate kTemplates10_4[] = {
    {"mat.sparse", "n×n Matrix", "(■(a_11&⋯&a_(1n)@⋮&⋱&⋮@a_(m1)&⋯&a_(mn)))", 2},
    {"mat.identityN", "n×n Identity Matrix", "[■(1&0&⋯&0@0&1&⋯&0@⋮&⋮&⋱&⋮@0&0&⋯&1)]", 2},
};
constexpr GallerySection kSections10[] = {
    {"Empty Matrices", kTemplates10_0},
    {"Dots", kTemplates10_1},
    {"Identity Matrices", kTemplates10_2},
    {"Matrices with Brackets", kTemplates10_3},
    {"Sparse Matrices", kTemplates10_4},
};
// find_gallery_structure walks the groups in this order and does not look at their ids or labels.
// Template ids must therefore be unique over the whole table, not just within a group, or the
// later one cannot be reached.
constexpr GalleryGroup kGroups[] = {
    {"fraction", "Fraction", kSections0},
    {"script", "Script", kSections1},
    {"radical", "Radical", kSections2},
    {"integral", "Integral", kSections3},
    {"largeOperator", "Large\nOperator", kSections4},
    {"bracket", "Bracket", kSections5},
    {"function", "Function", kSections6},
    {"accent", "Accent", kSections7},
    {"limitLog", "Limit and\nLog", kSections8},
    {"operator", "Operator", kSections9},
    {"matrix", "Matrix", kSections10},
};
// Each string is a run of UTF-8 symbols of one to four bytes, so it has to be walked by code
// point: = is one byte, ± two and 𝒜 four. A symbol may stand in several groups, as ∂ does. The
// Scripts row mixes two ranges because Unicode encodes some of these letters, such as ℬ and ℂ,
// among the letter-like symbols and leaves gaps for them in the mathematical alphabets.
constexpr SymbolGroup kSymbols[] = {
    {"Basic Math", "±∞=≠~×÷!∝<≪>≫≤≥∓≅≈≡∀∁∂√∛∜∪∩∅%°℉℃∆∇∃∄∈∋←↑→↓↔∴+−¬αβγδεϵθϑμπρστφωω∗∙⋮⋯⋰⋱ℵℶ∎"},
    {"Greek Letters", "αβγδεϵζηθϑικλμνξοπϖρϱσςτυφϕχψωΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
    {"Letter-Like Symbols", "∀∁ℂ∂ðℇϝℱℊℋℌℍℎℏıℑȷℒℓℕ℘ℙℚℛℜℝℤ℧Åℬℭℰℯℳℴℵℶℷℸⅅⅆⅇⅈⅉ"},
    {"Operators", "+−÷×±∓∝∕∗∘∙√∛∜∩∪⊎⊓⊔∧∨⊕⊖⊗⊘⊙⊚⊛⊞⊟⊠⊡⋄⋅⋆⋉⋊∔∸∖≀=≠<>≤≥≮≰≯≱≡∼≃≈≅≢≄≉≇∝≪≫∈∋∉⊂⊃⊆⊇≺≻≼≽⊏⊐⊑⊒∥⊥⊢⊣⋈≍∴∵∷≐≑≒≓≔≕≖≗≜≝≞≟∑∫∬∭∮∯∰∏∐⋂⋃⋀⋁⨀⨁⨂⨄⨆"},
    {"Arrows", "←→↑↓↔↕⇐⇒⇑⇓⇔⇕⟵⟶⟷⟸⟹⟺↦⟼↩↪↼↽⇀⇁↿↾⇃⇂⇋⇌⇄⇆⇇⇉⇈⇊↖↗↘↙↶↷↺↻⊸↜↝↞↠↢↣↫↬↭⇚⇛↰↱⇝"},
    {"Negated Relations", "≠≮≯≰≱≢≁≄≉≇≭≨≩⊀⊁⋠⋡∉∌⊄⊅⊈⊉⊊⊋⋢⋣⋦⋧⋨⋩⋪⋫⋬⋭∤∦⊬⊭⊮⊯∄"},
    {"Scripts", "𝒜ℬ𝒞𝒟ℰℱ𝒢ℋℐ𝒥𝒦ℒℳ𝒩𝒪𝒫𝒬ℛ𝒮𝒯𝒰𝒱𝒲𝒳𝒴𝒵𝒶𝒷𝒸𝒹ℯ𝒻ℊ𝒽𝒾𝒿𝓀𝓁𝓂𝓃ℴ𝓅𝓆𝓇𝓈𝓉𝓊𝓋𝓌𝓍𝓎𝓏𝔄𝔅ℭ𝔇𝔈𝔉𝔊ℌℑ𝔍𝔎𝔏𝔐𝔑𝔒𝔓𝔔ℜ𝔖𝔗𝔘𝔙𝔚𝔛𝔜ℨ𝔸𝔹ℂ𝔻𝔼𝔽𝔾ℍ𝕀𝕁𝕂𝕃𝕄ℕ𝕆ℙℚℝ𝕊𝕋𝕌𝕍𝕎𝕏𝕐ℤ"},
    {"Geometry", "∟∠∡∢⊾⊿⋕⊥∤∥∦∶∷∴∵∎△▭▱○◊□◇⊡⊙"},
};
// Unlike a template, an entry has no field for the placing of limits, so its operators take them
// as the linear text gives. In the binomial row 〖〗 makes the whole product the summand, and the
// spaces end one factor before the next. The superscripts in the labels are plain Unicode text and
// are not parsed.
constexpr BuiltinEquation kBuiltins[] = {
    {"pythagoras", "Sides of a right triangle", "a^2+b^2=c^2"},
    {"area", "Circle area from its radius", "A=πr^2"},
    {"quadratic", "Roots of ax²+bx+c", "x=(−b±√(b^2−4ac))/2a"},
    {"binomial", "Binomial expansion of (x+a)ⁿ", "(x+a)^n=∑_(k=0)^n▒〖(n¦k) x^k a^(n−k)〗"},
    {"expansion", "Power series of (1+x)ⁿ", "(1+x)^n=1+nx/1!+(n(n−1)x^2)/2!+⋯"},
    {"euler", "Euler's identity", "e^(iπ)+1=0"},
    {"derivative", "Derivative as a limit", "f'(x)=lim┬(h→0)\u2061〖(f(x+h)−f(x))/h〗"},
    {"taylor", "Exponential series", "e^x=1+x/1!+x^2/2!+x^3/3!+⋯,  −∞<x<∞"},
    {"gaussian", "Integral of e^(−x²)", "∫_(−∞)^∞▒e^(−x^2) dx=√π"},
    {"fourier", "Sine and cosine series of f(x)", "f(x)=a_0+∑_(n=1)^∞▒〖(a_n cos\u2061〖nπx/L〗+b_n sin\u2061〖nπx/L〗)〗"},
    {"trig1", "Sum or difference of sines", "sin\u2061α±sin\u2061β=2 sin\u2061〖1/2(α±β)〗 cos\u2061〖1/2(α∓β)〗"},
    {"trig2", "Sum of cosines", "cos\u2061α+cos\u2061β=2 cos\u2061〖1/2(α+β)〗 cos\u2061〖1/2(α−β)〗"},
    {"normal", "Normal probability density", "f(x)=1/(σ√(2π)) e^(−(x−μ)^2/(2σ^2))"},
    {"bayes", "Bayes' rule", "P(A|B)=(P(B|A)P(A))/P(B)"},
};

}

// The three accessors hand out views of constant tables with static storage, so callers own
// nothing and may keep the spans.
std::span<const GalleryGroup> structure_gallery() { return kGroups; }
std::span<const SymbolGroup> symbol_groups() { return kSymbols; }
std::span<const BuiltinEquation> equation_builtins() { return kBuiltins; }

}

namespace calvera::engine {

// Scans groups, sections and templates in table order and gives the first exact match. The pointer
// refers to the static table, so it stays valid and must not be freed.
const GalleryTemplate* find_gallery_structure(std::string_view id)
{
    // The loop variables have to be references: the address of t is returned, and a copy would be
    // gone after the loop.
    for (const auto& group : structure_gallery())
        for (const auto& section : group.sections)
            for (const auto& t : section.templates)
                if (t.id == id)
                    return &t;
    // An empty id also ends here, since no template has one.
    return nullptr;
}

// Searches only the built-in equations. Their ids have no dot while the template ids do, so an id
// found here is not found by find_gallery_structure and a caller has to know which table it wants.
const BuiltinEquation* find_builtin_equation(std::string_view id)
{
    // The reference matters here too, as the address of the table's own entry is returned.
    for (const auto& b : equation_builtins())
        if (b.id == id)
            return &b;
    return nullptr;
}

}
