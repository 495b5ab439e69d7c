/*
 * Checks how command lines are read, at two levels. The CliArgs tests call the parsing helpers
 * directly with hand-made argument lists, while the CliDispatch tests pass a whole command line to
 * run_cli and look at the Failure that comes back. Both compare message text, so rewording a
 * message means changing the tables here. Some dispatch rows name documents that must not exist in
 * the working directory, because the missing-file error shows that the earlier argument checks let
 * the row through.
 */
#include "cli.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace calvera::cli;

namespace {

// Passed to std::optional::transform, so an absent failure stays nullopt and a present one becomes
// its message; either can then be compared with the expected optional string.
std::string failure_text(const Failure& f)
{
    return f.message;
}

}

TEST(CliArgs, FindsTheDocumentPathArgument)
{
    struct Case {
        std::vector<std::string> args;
        std::optional<std::size_t> index;
    };
    // Indexes count from the command word at 0. In the first row `--format` takes `flatopc` with
    // it and `--markup` takes nothing, so the document is at 4. For `zotero` the subcommand word
    // is passed over, which is why `refresh` alone gives nullopt. For `run` the document is the
    // value of the first `--file`, and the value of `--cmd` at 2 does not count.
    const Case cases[] = {
        {{"convert", "--format", "flatopc", "--markup", "in.docx", "out.xml"}, 4},
        {{"convert", "--page-size", "a4", "in.txt", "out.pdf"}, 3},
        {{"info", "--x", "a.docx"}, 2},
        {{"render", "a.docx", "b.png"}, 1},
        {{"grammar", "--pack", "p.pack", "a.docx"}, 2},  // the pack value is the first non-option
        {{"zotero", "refresh", "a.docx"}, 2},
        {{"zotero", "refresh"}, std::nullopt},
        {{"run", "--cmd", "x", "--file", "a.docx", "--file", "b.docx"}, 4},
        {{"run", "--file"}, std::nullopt},
        {{"commands", "a.docx"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Calling front() on an empty vector is undefined, so the row without arguments needs its
        // own label.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front() + " #" + std::to_string(c.args.size()));
        EXPECT_EQ(document_path_argument(c.args), c.index);
    }
}

TEST(CliArgs, ChecksOptionsAgainstTheTable)
{
    // The bool says whether the option takes a value: `--page` does, `--print` does not.
    constexpr OptionSpec table[] = {{"--page", true}, {"--print", false}};
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> failure;
    };
    // Names are matched whole, so `--page=2` is unknown even though `--page` is in the table. A
    // lone `--` is refused like an unknown name, whereas words with a single dash, such as `-h`
    // and `-`, are let through.
    const Case cases[] = {
        {{"a", "--page", "--print"}, std::nullopt},
        {{"--page", "--bogus"}, "x: unknown option --bogus"},  // an option is never taken as a value
        {{"--page", "--x"}, "x: unknown option --x"},
        {{"--print", "--page"}, std::nullopt},  // a value-taking option last is fine here
        {{"--page=2"}, "x: unknown option --page=2"},
        {{"--page", "--", "a"}, "x: unknown option --"},
        {{"-h", "-"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto got = check_options("x", c.args, table);
        EXPECT_EQ(got.transform(failure_text), c.failure);
    }
}

TEST(CliArgs, TakesPositionalsValuesAndFlags)
{
    // These helpers get no option table, so `3` counts as the first positional although it follows
    // `--page`, and the empty string is a real second positional, not a gap. Likewise option_value
    // hands back whatever word comes next, here `--x` for `--save`, and gives nullopt when the
    // option is last or absent.
    const std::vector<std::string> args = {"--page", "3", "", "--save", "--x"};
    EXPECT_EQ(std::get<std::string>(positional_argument(args, Position::First)), "3");
    EXPECT_EQ(std::get<std::string>(positional_argument(args, Position::Second)), "");
    EXPECT_TRUE(std::get<Failure>(positional_argument({}, Position::First)).message.starts_with("missing argument\n\n"));
    EXPECT_EQ(option_value(args, "--save"), std::optional<std::string>("--x"));
    EXPECT_EQ(option_value(args, "--x"), std::nullopt);
    EXPECT_EQ(option_value(args, "--cmd"), std::nullopt);
    EXPECT_TRUE(has_flag(args, "--x"));
    EXPECT_FALSE(has_flag(args, "--sav"));
}

TEST(CliArgs, ParsesPageNumbers)
{
    struct Case {
        std::vector<std::string> args;
        // monostate stands for an absent option, the number for the parsed page, and the string
        // for the complete failure message.
        std::variant<std::monostate, std::uint64_t, std::string> expected;
    };
    // One leading `+` is allowed. The largest 64-bit value passes and the next one up fails as not
    // an integer. For zero the message shows the parsed number, so `+0` is reported as `0`. A
    // following word that starts with two dashes means the value is missing, but `-1` is taken as
    // the value and then fails to parse. The last row shows that a duplicate is reported before
    // the bad value `x`.
    const Case cases[] = {
        {{"a"}, std::monostate{}},
        {{"--page", "+3"}, std::uint64_t{3}},
        {{"--page", "18446744073709551615"}, std::uint64_t{18446744073709551615ull}},
        {{"--page", "18446744073709551616"}, "r: invalid --page `18446744073709551616`: not a valid integer"},
        {{"--page", "0"}, "r: invalid --page `0`: page numbers start at 1"},
        {{"--page", "+0"}, "r: invalid --page `0`: page numbers start at 1"},
        {{"--page", "-1"}, "r: invalid --page `-1`: not a valid integer"},
        {{"--page", "+"}, "r: invalid --page `+`: not a valid integer"},
        {{"--page", ""}, "r: invalid --page ``: not a valid integer"},
        {{"--page", "2x"}, "r: invalid --page `2x`: not a valid integer"},
        {{"--page", "+-2"}, "r: invalid --page `+-2`: not a valid integer"},
        {{"--page", " 2"}, "r: invalid --page ` 2`: not a valid integer"},
        {{"--page"}, "r: --page requires a value"},
        {{"--page", "--scale", "2"}, "r: --page requires a value"},
        {{"--page", "x", "--page"}, "r: duplicate --page option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto got = parse_page_option("r", c.args);
        if (auto* text = std::get_if<std::string>(&c.expected)) {
            // std::get throws on the wrong alternative, so the type is asserted first.
            ASSERT_TRUE(std::holds_alternative<Failure>(got));
            EXPECT_EQ(std::get<Failure>(got).message, *text);
        } else if (auto* page = std::get_if<std::uint64_t>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<std::uint64_t>(got));
            EXPECT_EQ(std::get<std::uint64_t>(got), *page);
        } else {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(got));
        }
    }
}

TEST(CliArgs, ParsesScales)
{
    struct Case {
        std::string value;
        std::variant<double, std::string> expected;
    };
    const std::string positive = "scale must be a positive number";
    // Two reasons are kept apart: text that cannot be read as a number, and a number that is
    // unusable as a scale. `1e400` is too large for a double and `1e-400` too small, yet both are
    // well-formed and so get the second reason, as do the infinities and NaN.
    const Case cases[] = {
        {"2", 2.0},
        {"+1.5", 1.5},
        {"2.5e1", 25.0},
        {".5", 0.5},
        {"5e-324", 5e-324},  // subnormal, still positive
        {"0", positive},
        {"-0", positive},
        {"-2", positive},
        {"inf", positive},
        {"Infinity", positive},
        {"NaN", positive},
        {"1e400", positive},
        {"1e-400", positive},
        {"abc", "not a number"},
        {"", "not a number"},
        {"+", "not a number"},
        {"++1", "not a number"},
        {"0x10", "not a number"},
        {"1,5", "not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::vector<std::string> args = {"--scale", c.value};
        const auto got = parse_scale_option("render", args);
        if (auto* reason = std::get_if<std::string>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<Failure>(got));
            EXPECT_EQ(std::get<Failure>(got).message, "render: invalid --scale `" + c.value + "`: " + *reason);
        } else {
            ASSERT_TRUE(std::holds_alternative<double>(got));
            // Exact comparison is intended: the parser must give the same double as the literal,
            // down to the subnormal.
            EXPECT_EQ(std::get<double>(got), std::get<double>(c.expected));
        }
    }
}

TEST(CliDispatch, RefusesArgumentsThatAreNotUnicodeExceptTheDocumentPath)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Argument numbers in the messages start at 1, and each bad byte is shown as U+FFFD. In the
    // second row the document path at 2 is exempt, so the first argument reported is 3. An exempt
    // path keeps its raw byte in the missing-file message. For `run` the exemption covers the
    // value of `--file` but not that of `--save`.
    const Case cases[] = {
        {{"\xC3"}, "argument 1 is not valid Unicode: \xEF\xBF\xBD"},
        {{"text", "\xff.txt", "--x\xff"}, "argument 3 is not valid Unicode: --x\xEF\xBF\xBD"},
        {{"text", "\xff.txt"}, "\xff.txt: No such file or directory"},
        {{"run", "--file", "\xff.docx"}, "\xff.docx: No such file or directory"},
        {{"run", "--save", "\xff.docx"}, "argument 3 is not valid Unicode: \xEF\xBF\xBD.docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto outcome = run_cli(c.args);
        ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
        EXPECT_EQ(std::get<Failure>(outcome).message, c.message);
    }
}

TEST(CliDispatch, ChecksMcpAutomationRoots)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // An empty folder and an absent one get different messages, and the `=` and two-word spellings
    // count as the same option when looking for repeats. A longer name that only begins like the
    // option is unknown, not a root with an odd value.
    const Case cases[] = {
        {{"mcp", "--automation-read-root="}, "--automation-read-root needs a non-empty folder"},
        {{"mcp", "--automation-read-root", ""}, "--automation-read-root needs a non-empty folder"},
        {{"mcp", "--automation-write-root"}, "--automation-write-root needs a folder"},
        {{"mcp", "--automation-read-root=a", "--automation-read-root", "b"}, "--automation-read-root given twice"},
        {{"mcp", "--automation-read-root-x=a"}, "mcp: unknown option --automation-read-root-x=a"},
        {{"mcp", "--automation-read-root=.", "--connect", "127.0.0.1:1"},
         "mcp: --automation-read-root and --automation-write-root confine the headless server; a running app is not "
         "confined by them"},
        {{"mcp", "--connect", "127.0.0.1:1", "--author", "A"},
         "mcp: --author applies to the headless server; with --connect, run file.setAuthor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto outcome = run_cli(c.args);
        ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
        EXPECT_EQ(std::get<Failure>(outcome).message, c.message);
    }
}

TEST(CliDispatch, DocumentCommandsCheckTheirArgumentsFirst)
{
    struct Case {
        std::vector<std::string> args;
        std::string message_start;
    };
    // The rows fix which error wins when several apply. `text` reports its unknown option although
    // a.txt does not exist, and `run` refuses page 0 without having been given a document.
    // `render` lacks both an output and a page value, and the missing argument is reported.
    const Case cases[] = {
        {{"zotero", "nope", "a.docx"}, "unknown Zotero command `nope`\n\n"},
        {{"zotero", "refresh"}, "missing argument\n\n"},
        {{"zotero", "refresh", "a.docx", "--port=1"}, "zotero: unknown option --port=1"},
        {{"zotero", "refresh", "a.docx"}, "a.docx: No such file or directory"},
        {{"grammar", "--pack", "p.pack"}, "missing argument\n\n"},  // the pack is not the file
        {{"grammar", "--pack", "p.pack", "a.docx"}, "a.docx: No such file or directory"},  // the document before the pack
        {{"text", "a.txt", "--json"}, "text: unknown option --json"},
        {{"inspect"}, "missing argument\n\n"},
        {{"info", "a.docx"}, "a.docx: No such file or directory"},
        {{"inspect", "a.docx"}, "a.docx: No such file or directory"},
        {{"commands", "--xml"}, "commands: unknown option --xml"},
        {{"parity", "--json"}, "parity: unknown option --json"},
        {{"run", "--page", "0"}, "run: invalid --page `0`: page numbers start at 1"},
        {{"render", "a.docx", "--page"}, "missing argument\n\n"},  // before the page value is looked at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto outcome = run_cli(c.args);
        ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
        // starts_with yields only a bool, so the real message is streamed to make a failing row
        // readable.
        EXPECT_TRUE(std::get<Failure>(outcome).message.starts_with(c.message_start)) << std::get<Failure>(outcome).message;
    }
}
