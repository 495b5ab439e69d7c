/*
 * Feeds rule text to the parser and compares the resulting call tree, its printed form and its
 * error positions with tables of expected results. parse_call reads one call and reports where it
 * stopped, while parse_rule_expression and parse_rule_actions take the whole text and also check
 * names, argument counts and argument types. print_call turns a tree back into text, which gives
 * the round-trip check its second input. The last test looks up action and condition names
 * directly, without parsing.
 */
#include "engines/engine-orq/rules/call_table.h"
#include "engines/engine-orq/rules/parser.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::orq::rules {
namespace {

// Flattens the argument types of one call into a string such as "int set enum", so a table row can
// state them as plain text. Nested calls show up as "call" and their own arguments are not
// visited.
std::string kinds(const RuleCall& call)
{
    std::string out;
    for (const auto& a : call.args) {
        // Indexed by the position of the active variant alternative, so the order here must follow
        // the order of the alternatives in the argument's value type. A reordered or added
        // alternative needs the same change in this array.
        const char* names[] = {"sel", "set", "enum", "str", "int", "call"};
        out += std::string(out.empty() ? "" : " ") + names[a.value.index()];
    }
    return out;
}

// Takes each accepted text through parse, print and parse again. The printed column differs from
// the input where the parser drops a distinction: whitespace after a comma goes, and w+0 becomes
// w0.
TEST(RuleParser, ParsesEveryArgumentForm)
{
    struct Case {
        const char* text;
        const char* kinds;
        const char* printed;
    };
    // Upper-case words such as VIII and PRONOUN are sets, while Verb, verb and a lone w are enums.
    // @+0 keeps its sign when printed, unlike w+0, because it is a different cell selector from
    // @0. 2147483647 is the largest offset a signed 32-bit integer holds; the error table below
    // has the next number up.
    const Case cases[] = {
        {"f()", "", "f()"},
        {"f(a, b)", "enum enum", "f(a,b)"},
        {"f(w0,w+1,w-1,@0,@-1,@first,@last,@differing,w+2@last)", "sel sel sel sel sel sel sel sel sel",
         "f(w0,w+1,w-1,@0,@-1,@first,@last,@differing,w+2@last)"},
        {"f(w+0)", "sel", "f(w0)"},
        {"f(@+0)", "sel", "f(@+0)"},
        {"f(@+2147483647)", "sel", "f(@+2147483647)"},
        {"f(3,3+,VIII,verb,Verb-2)", "int int set enum enum", "f(3,3+,VIII,verb,Verb-2)"},
        {"f(word,w,Verb,PRONOUN)", "enum enum enum set", "f(word,w,Verb,PRONOUN)"},
        {"f(\"\")", "str", "f(\"\")"},
        {"f(g(h(1)))", "call", "f(g(h(1)))"},
        {"f(a,\n\tb)", "enum enum", "f(a,b)"},
        {"f(\"line\nbreak\")", "str", "f(\"line\nbreak\")"},
        {"all(pos(w-1,verb),role(w0,subject),adjacent(w-1,w0),not(agrees-vso(w-1,w0)))", "call call call call",
         "all(pos(w-1,verb),role(w0,subject),adjacent(w-1,w0),not(agrees-vso(w-1,w0)))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_call(c.text, 0, 0);
        ASSERT_TRUE(parsed) << parsed.error().display();
        // next is a byte offset, so equality with the text size proves that nothing after the
        // closing parenthesis was left unread.
        EXPECT_EQ(parsed->next, std::string_view(c.text).size());
        EXPECT_EQ(kinds(parsed->call), c.kinds);
        EXPECT_EQ(print_call(parsed->call), c.printed);
        // The printed form parses back to an equal call (positions aside).
        auto again = parse_call(print_call(parsed->call), 0, 0);
        ASSERT_TRUE(again);
        // Compared as text because offsets may shift: "f(w+0)" is six bytes long and its printed
        // form "f(w0)" five.
        EXPECT_EQ(print_call(again->call), print_call(parsed->call));
    }
}

// A selector has an optional word offset and an optional cell part. "w-2" fills just the first,
// "@+3" just the second, and "w+1@first" both, so an absent part stays distinguishable from a zero
// one.
TEST(RuleParser, SelectorsCarryTheirOffsets)
{
    auto parsed = parse_call("f(w-2,@+3,w+1@first,@-1)", 0, 0);
    ASSERT_TRUE(parsed);
    const auto& a = parsed->call.args;
    EXPECT_EQ(std::get<Selector>(a[0].value), (Selector{-2, std::nullopt}));
    EXPECT_EQ(std::get<Selector>(a[1].value), (Selector{std::nullopt, CellSel{CellSel::Kind::Offset, 3}}));
    EXPECT_EQ(std::get<Selector>(a[2].value), (Selector{1, CellSel{CellSel::Kind::First, 0}}));
    EXPECT_EQ(std::get<Selector>(a[3].value), (Selector{std::nullopt, CellSel{CellSel::Kind::Offset, -1}}));
    // "@+0" and "@0" must stay unequal although both carry the number zero; folding them together
    // would change which cell a rule addresses.
    EXPECT_NE(std::get<Selector>(parse_call("f(@+0)", 0, 0)->call.args[0].value),
              std::get<Selector>(parse_call("f(@0)", 0, 0)->call.args[0].value));
    EXPECT_EQ(parsed->call.start, 0u);
    // The end is exclusive: the text is 24 bytes long and its closing parenthesis sits at byte 23.
    EXPECT_EQ(parsed->call.end, 24u);
}

// Unicode gives fatha combining class 30 and shadda class 33, hence the swap. Without it, two
// rules that look the same on screen could hold different bytes and fail to compare equal.
TEST(RuleParser, StringsAreNormalised)
{
    // Shadda typed before fatha is stored in canonical order (fatha first).
    auto parsed = parse_call("f(\"\u0634\u0651\u064E\")", 0, 0);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::get<RuleArg::Str>(parsed->call.args[0].value).text, "\u0634\u064E\u0651");
}

// Pins the wording as well as the place of each syntax error. start counts bytes from zero,
// whereas line and column count from one, and column counts characters.
TEST(RuleParser, ErrorsGiveMessageAndPosition)
{
    struct Case {
        std::string text;
        const char* message;
        std::size_t start;
        std::size_t line;
        std::size_t column;
    };
    // A malformed argument is reported where its token ends: "f(w12)" gives byte 5, the closing
    // parenthesis. A word followed by a parenthesis is read as a nested call from its first
    // letter, so "f(Foo(1))" points at byte 2 and "f(a+b(1))" at the plus sign. In the last row
    // the Arabic letter takes two bytes, so end of input is byte 9 but column 9, not 10.
    const Case cases[] = {
        {"f(a,)", "expected a selector, set, enum, string, integer, or call", 4, 1, 5},
        {"f(a ,b)", "expected `,` or `)` after the argument", 3, 1, 4},
        {"f( a)", "expected a selector, set, enum, string, integer, or call", 2, 1, 3},
        {"f (a)", "expected `(` immediately after the call name", 1, 1, 2},
        {" f()", "expected a lower-case ASCII call name", 0, 1, 1},
        {"", "expected a lower-case ASCII call name", 0, 1, 1},
        {"F()", "expected a lower-case ASCII call name", 0, 1, 1},
        {"f(\"a\\b\")", "string escapes are not defined by LANGUAGE section 1", 4, 1, 5},
        {"f(\"abc", "unterminated string", 6, 1, 7},
        {"f(@+)", "selector offset `` is not a nonnegative integer", 4, 1, 5},
        {"f(@+2147483648)", "selector offset `2147483648` exceeds i32", 14, 1, 15},
        {"f(w1)", "`w1` is not a word selector (LANGUAGE section 1)", 4, 1, 5},
        {"f(w12)", "`w12` is not a word selector (LANGUAGE section 1)", 5, 1, 6},
        {"f(w0@x)", "`@x` is not a cell selector (LANGUAGE section 1)", 6, 1, 7},
        {"f(@)", "`@` is not a cell selector (LANGUAGE section 1)", 3, 1, 4},
        {"f(@1)", "`@1` is not a cell selector (LANGUAGE section 1)", 4, 1, 5},
        {"f(3x)", "invalid selector, set, enum, or integer (LANGUAGE section 1)", 4, 1, 5},
        {"f(-a)", "invalid selector, set, enum, or integer (LANGUAGE section 1)", 4, 1, 5},
        {"f(3+4)", "invalid selector, set, enum, or integer (LANGUAGE section 1)", 5, 1, 6},
        {"f(a@b)", "invalid selector, set, enum, or integer (LANGUAGE section 1)", 5, 1, 6},
        {"f(Foo(1))", "expected a lower-case ASCII call name", 2, 1, 3},
        {"f(a+b(1))", "expected `(` immediately after the call name", 3, 1, 4},
        {"f(a,\nb c)", "expected `,` or `)` after the argument", 6, 2, 2},
        {"f(\"\u0643\u062A\u0628\",\n  \u0643)", "expected a selector, set, enum, string, integer, or call", 14, 2, 3},
        {"f(\"\u0643\", x", "expected `,` or `)` after the argument", 9, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_call(c.text, 0, 0);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message, c.message);
        EXPECT_EQ(parsed.error().start, c.start);
        EXPECT_EQ(parsed.error().line, c.line);
        EXPECT_EQ(parsed.error().column, c.column);
    }
}

// The error range covers the whole offending character, here two bytes for one Arabic letter, so a
// caller that cuts the text at start and end does not split a UTF-8 sequence. At end of input
// there is no character to cover and the range is empty.
TEST(RuleParser, ErrorEndCoversOneCharacter)
{
    auto e = parse_call("f(a,\u0643)", 0, 0).error();
    EXPECT_EQ(e.start, 4u);
    EXPECT_EQ(e.end, 6u);  // a two-byte letter
    auto at_end = parse_call("f(\"x", 0, 0).error();
    EXPECT_EQ(at_end.start, at_end.end);
    auto ascii = parse_call("abcdefgh", 0, 0).error();
    // display() joins line, column and byte range. Column 9 and byte 8 name the same place, one
    // counted from one and the other from zero.
    EXPECT_EQ(ascii.display(), "1:9 bytes 8..8: expected `(` immediately after the call name");
    EXPECT_EQ(parse_call("abcdefgh!", 0, 0).error().display(), "1:9 bytes 8..9: expected `(` immediately after the call name");
}

// The limit counts calls, including the innermost g(), so nested(n) makes n + 1 of them.
TEST(RuleParser, NestingIsBounded)
{
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "f(";
        text += "g()";
        for (std::size_t i = 0; i < depth; ++i)
            text += ")";
        return text;
    };
    // 255 wrappers plus g() make exactly 256 calls, the deepest input still accepted. One more
    // wrapper must fail.
    EXPECT_TRUE(parse_call(nested(255), 0, 0));
    auto deep = parse_call(nested(256), 0, 0);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "nesting exceeds the limit of 256 calls (ENGINE section 2)");
    // Each "f(" is two bytes, so 256 of them put g at byte 512. The error points at the first
    // character of the call that is one too deep.
    EXPECT_EQ(deep.error().start, 512u);
}

// Conditions go through syntax first and vocabulary second. "known-word(w0,w1)" shows the order:
// it has too many arguments, yet the reported error is the malformed selector w1.
TEST(RuleEntryPoints, ConditionsAreChecked)
{
    struct Case {
        const char* text;
        const char* message;  // null: accepted
        std::size_t start;
    };
    // Syntax errors carry the byte where reading failed, but vocabulary and type errors carry the
    // start of the whole expression: the unknown frob inside any(...) is reported at 0. The
    // leading word selector may be left out in calls such as feat and known-word, which is why the
    // x in known-word(x) counts as a surplus argument and not as a wrong word.
    const Case cases[] = {
        {"all(pos(w-1,verb),role(w0,subject),adjacent(w-1,w0),not(agrees-vso(w-1,w0)))", nullptr, 0},
        {"feat(case,nominative)", nullptr, 0},
        {"feat(w+1,case,\"x\")", nullptr, 0},
        {"lemma(\"\u0643\u0627\u0646\")", nullptr, 0},
        {"known-word()", nullptr, 0},
        {"known-word(w+1)", nullptr, 0},
        {"letter(@last,\"\u0627\")", nullptr, 0},
        {"letter(w0@last,HAMZA)", nullptr, 0},
        {"agrees(w-1,w0,gender,number)", nullptr, 0},
        {"verb-form(w0,VIII,X)", nullptr, 0},
        {"numeral-range(w0,3,10)", nullptr, 0},
        {"pos(w0,verb) ", "trailing input; whitespace is allowed after commas only", 12},
        {"pos(w0,verb)x", "trailing input; whitespace is allowed after commas only", 12},
        {"frob(w0)", "unknown condition atom `frob` (LANGUAGE section 5)", 0},
        {"flag(\"x\")", "unknown condition atom `flag` (LANGUAGE section 5)", 0},
        {"adjacent(w0)", "wrong argument count for `adjacent`", 0},
        {"adjacent(w0,\"x\")", "wrong argument type at position 2 in `adjacent`", 0},
        {"adjacent(w0@last,w1@first)", "`w1@first` is not a word selector (LANGUAGE section 1)", 25},
        {"adjacent(w0@last,w+1)", "wrong argument type at position 1 in `adjacent`", 0},
        {"feat(w0,case,x,y)", "wrong argument count for `feat`", 0},
        {"feat(w0,\"case\",x)", "wrong argument type at position 2 in `feat`", 0},
        {"known-word(w0,w1)", "`w1` is not a word selector (LANGUAGE section 1)", 16},
        {"known-word(x)", "wrong argument count for `known-word`", 0},
        {"has-enclitic(w0)", "wrong argument count for `has-enclitic`", 0},
        {"all()", "boolean arity error in `all` (LANGUAGE section 2)", 0},
        {"not(known-word(),known-word())", "boolean arity error in `not` (LANGUAGE section 2)", 0},
        {"any(x)", "boolean connectives accept expressions only", 0},
        {"any(known-word(),frob())", "unknown condition atom `frob` (LANGUAGE section 5)", 0},
        {"agrees(w0,w1)", "`w1` is not a word selector (LANGUAGE section 1)", 12},
        {"agrees(w0,w+1)", "agrees requires two words and at least one feature", 0},
        {"agrees(w0,@last,gender)", "agrees starts with two word selectors", 0},
        {"agrees(w0,w+1,\"gender\")", "agrees features must be bare names", 0},
        {"verb-form(w0)", "verb-form requires at least one form", 0},
        {"verb-form(\"VIII\")", "verb-form values must be bare Roman forms", 0},
        {"count-readings(x)", "wrong argument type at position 1 in `count-readings`", 0},
        {"letter(@last,x)", "wrong argument type at position 2 in `letter`", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_rule_expression(c.text);
        // An accepted row has no error to compare, so it must leave the loop body before error()
        // is read.
        if (!c.message) {
            EXPECT_TRUE(parsed) << parsed.error().display();
            continue;
        }
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message, c.message);
        EXPECT_EQ(parsed.error().start, c.start);
    }
}

// Actions are separated by semicolons, with whitespace permitted after one but not before it. Each
// call is checked on its own and keeps its offset in the full text.
TEST(RuleEntryPoints, ActionsAreCheckedOneByOne)
{
    auto ok = parse_rule_actions("require(w0,case,genitive);suggest(w0,\"ending\",\"kasra\"); stop()");
    ASSERT_TRUE(ok) << ok.error().display();
    ASSERT_EQ(ok->size(), 3u);
    EXPECT_EQ(print_call((*ok)[1]), "suggest(w0,\"ending\",\"kasra\")");
    // The two earlier actions, their semicolons and the space fill bytes 0 to 55.
    EXPECT_EQ((*ok)[2].start, 56u);

    struct Case {
        const char* text;
        const char* message;
        std::size_t start;
    };
    // A semicolon promises another action, so "stop();" fails at byte 7, its end. In the last row
    // delete starts after seven bytes, a newline and two spaces, and its type error is placed
    // there at 10, not at the start of the text.
    const Case cases[] = {
        {"", "expected a lower-case ASCII call name", 0},
        {"stop();", "expected a lower-case ASCII call name", 7},
        {"stop() ;skip-word()", "expected `;` between actions or end of input", 6},
        {"stop();frob()", "unknown action `frob` (LANGUAGE section 6)", 7},
        {"pos(w0,verb)", "unknown action `pos` (LANGUAGE section 6)", 0},
        {"stop(x)", "wrong argument count for `stop`", 0},
        {"flag(x)", "wrong argument type at position 1 in `flag`", 0},
        {"require(w0,case)", "wrong argument count for `require`", 0},
        {"replace-mark(@last,fatha,\"x\")", "wrong argument type at position 3 in `replace-mark`", 0},
        {"stop();\n  delete(w0)", "wrong argument type at position 1 in `delete`", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_rule_actions(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message, c.message);
        EXPECT_EQ(parsed.error().start, c.start);
    }
}

// An action name must not also be a condition name, or a call in the wrong position would be
// accepted. The list is kept by hand, so a new action gets this check when it is added here.
TEST(RuleEntryPoints, EveryActionNameIsKnownAndNoNameIsBoth)
{
    const char* actions[] = {"flag", "stop", "delete", "require", "suggest", "add-mark", "skip-cell", "skip-word",
                             "set-letter", "seat-hamza", "move-marks", "remove-mark", "order-marks", "choose-mark",
                             "replace-mark", "insert-after", "use-spelling", "require-form", "apply-pattern",
                             "mark-all-stem", "treat-as-article", "mark-case-ending", "apply-alternation", "mark-fixed-ending"};
    for (const char* a : actions) {
        EXPECT_TRUE(is_action_name(a)) << a;
        EXPECT_FALSE(is_condition_name(a)) << a;
    }
    // Lookup is case-sensitive, in line with the lower-case rule for call names.
    EXPECT_FALSE(is_action_name("Stop"));
}

}
}
