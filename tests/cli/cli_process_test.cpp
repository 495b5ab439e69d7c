// The program as users meet it: run as a child process, judged by its exit code and output.

#include "cli.h"
#include "cli_run.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using calvera::cli_test::ProcessRun;
using calvera::cli_test::run_cli_process;
using calvera::cli_test::Stdout;


// With no newline in the text, find gives npos and substr returns the whole text, so empty output
// yields an empty string instead of an error.
std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

}

// Only the first line of standard error is compared, because some of these messages are followed
// by a blank line and the usage text. The exit code separates the classes: in this table convert
// gives 2 for bad usage and 3 for bad input, while failures elsewhere give 1.
TEST(CliProcess, EachFailureClassGivesItsExitCodeAndOneLine)
{
    // TempDir ends in a path separator, so the file name is appended directly.
    const std::string missing = testing::TempDir() + "calvera-no-such-file.docx";
    // The byte 0xFF can't occur in valid UTF-8. The file is still looked up by its bytes, and the
    // expected message repeats those bytes unchanged, unlike the argument errors below, which show
    // a replacement character.
    const std::string missing_raw = testing::TempDir() + "calvera-\xff-missing.docx";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string line;  // the first line on standard error
    };
    // Argument numbers in the messages start at 1 with the subcommand: in `run --cmd x --save
    // <bad>` the bad one is argument 5, and in `convert in.docx <bad>` it is argument 3. The bytes
    // EF BF BD are U+FFFD, standing for the undecodable byte. An option's value may start with a
    // dash, so `--page -1` fails as a number, but a following option name is not taken as a value,
    // so `--scale --page 2` fails as a missing one.
    const Case cases[] = {
        {{"foo"}, 1, "calvera-cli: unknown command `foo`"},
        {{"foo", "-h"}, 1, "calvera-cli: unknown command `foo`"},
        {{"info", "a.docx", "--json"}, 1, "calvera-cli: info: unknown option --json"},
        {{"render", "a.docx", "b.png", "--page=3"}, 1, "calvera-cli: render: unknown option --page=3"},
        {{"render", "a.docx"}, 1, "calvera-cli: missing argument"},
        {{"render", "a.docx", "b.png", "--page", "0"}, 1, "calvera-cli: render: invalid --page `0`: page numbers start at 1"},
        {{"render", "a.docx", "b.png", "--page", "-1"}, 1, "calvera-cli: render: invalid --page `-1`: not a valid integer"},
        {{"render", "a.docx", "b.png", "--page", "2", "--page"}, 1, "calvera-cli: render: duplicate --page option"},
        {{"render", "a.docx", "b.png", "--scale", "--page", "2"}, 1, "calvera-cli: render: --scale requires a value"},
        {{"render", "a.docx", "b.png", "--scale", "abc"}, 1, "calvera-cli: render: invalid --scale `abc`: not a number"},
        {{"render", "a.docx", "b.png", "--scale", "inf"}, 1,
         "calvera-cli: render: invalid --scale `inf`: scale must be a positive number"},
        {{"run", "--cmd", "x", "--save", "\xff.docx"}, 1, "calvera-cli: argument 5 is not valid Unicode: \xEF\xBF\xBD.docx"},
        {{"convert", "in.docx", "\xfe.txt"}, 2,
         "calvera-cli: usage: convert: argument 3 is not valid Unicode: \xEF\xBF\xBD.txt"},
        {{"mcp", "--automation-write-root", "-x"}, 1,
         "calvera-cli: --automation-write-root needs a folder; use --automation-write-root=<dir> for a folder starting with '-'"},
        {{"convert", "a.docx"}, 2, "calvera-cli: usage: convert: missing argument: expected <in> <out>"},
        {{"convert", "a", "b", "--page-size", "A5"}, 2, "calvera-cli: usage: convert: bad --page-size `A5`: expected a4 or letter"},
        {{"convert", "--markup=1", "a", "b"}, 2, "calvera-cli: usage: convert: unknown option --markup"},
        {{"convert", missing, "out.txt"}, 3, "calvera-cli: input: " + missing + ": No such file or directory"},
        {{"convert", missing_raw, "out.txt"}, 3, "calvera-cli: input: " + missing_raw + ": No such file or directory"},
        {{"convert", ".", "out.txt"}, 3, "calvera-cli: input: .: is a folder"},
        {{"--version", "--env-analysis"}, 1, "calvera-cli: env analysis: not available in this build"},
    };
    for (const auto& c : cases) {
        // The joined arguments go into the trace, so a failed expectation names the command line
        // that caused it, not just a row of the table.
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessRun run = run_cli_process(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(first_line(run.err), c.line);
        EXPECT_EQ(run.out, "");
    }
}

// Here the whole of standard error is compared: the message, one blank line, the usage text and a
// final newline. The table test above looks at the first line alone and would not notice a change
// in the rest.
TEST(CliProcess, MessagesWithUsageCarryItAfterABlankLine)
{
    const ProcessRun run = run_cli_process({"nope"});
    EXPECT_EQ(run.err, "calvera-cli: unknown command `nope`\n\n" + calvera::cli::usage_text() + "\n");
}

TEST(CliProcess, HelpAndVersionGoToStandardOutput)
{
    // The version is spelled out instead of being taken from the program, so this literal has to
    // change along with the program's version, revision or build number.
    const std::string version = "calvera-cli 0.8.0 r21 build 1032\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // No arguments and a single empty argument both count as a request for help. A help flag also
    // wins over other mistakes on the line: `render x -h` lacks its output file and `convert
    // --help --bogus` has an unknown option, yet both succeed. With an extra argument after it,
    // `--env-proof` is ignored and the plain version is printed.
    const Case cases[] = {
        {{}, calvera::cli::usage_text()},
        {{""}, calvera::cli::usage_text()},
        {{"help"}, calvera::cli::usage_text()},
        {{"render", "x", "-h"}, calvera::cli::usage_text()},
        {{"convert", "--help", "--bogus"}, calvera::cli::usage_text()},
        {{"-V"}, version},
        {{"--version", "--env-proof", "more"}, version},
    };
    for (const auto& c : cases) {
        // front() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        const ProcessRun run = run_cli_process(c.args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

// A reader that goes away early, as in a pipe into head, must not turn into an error: the exit
// code stays 0 and nothing is written to standard error.
TEST(CliProcess, ReaderClosingStandardOutputIsAQuietSuccess)
{
    const ProcessRun run = run_cli_process({"--help"}, {}, Stdout::ClosedByReader);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
}

// In contrast to a reader that has left, these failures lose output the user asked for, so they
// give exit code 1 and a message.
TEST(CliProcess, OtherWriteErrorsFailWithTheSystemText)
{
    struct Case {
        Stdout mode;
        std::string line;
    };
    // The texts are the C library's descriptions of EBADF and ENOSPC, so they depend on the
    // platform's wording.
    const Case cases[] = {
        {Stdout::Closed, "calvera-cli: Bad file descriptor\n"},
        {Stdout::Full, "calvera-cli: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessRun run = run_cli_process({"--version"}, {}, c.mode);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, c.line);
    }
}

TEST(CliProcess, EnvironmentProofShowsTheGuardRanFirst)
{
    // Five variables go in: two that the guard must drop and three that must stay. SCRIBOVA_REGION
    // is passed with an empty value to show that being set is what counts, not having content.
    const ProcessRun run = run_cli_process({"--version", "--env-proof"},
                                           {"SCRIBOVA_CONTROL_KEY=secret", "CALVERA_LEX_PACK=/x/ar.pack",
                                            "CALVERA_LOG=trace", "SCRIBOVA_REGION=", "NORVEL_OCR_ENGINE=none"});
    EXPECT_EQ(run.exit_code, 0);
    // The proof is a JSON object that maps variable names to whether they are still set, so a name
    // that was not passed in reads false.
    EXPECT_TRUE(run.out.starts_with("{\"CALVERA_CATT_MODEL\":false,")) << run.out;
    EXPECT_TRUE(run.out.ends_with("}\n"));
    // The guard removed what it removes; the overrides the program reads stay, an empty one too.
    for (const char* removed : {"SCRIBOVA_CONTROL_KEY", "CALVERA_LOG"})
        EXPECT_NE(run.out.find("\"" + std::string(removed) + "\":false"), std::string::npos) << removed;
    for (const char* kept : {"CALVERA_LEX_PACK", "SCRIBOVA_REGION", "NORVEL_OCR_ENGINE"})
        EXPECT_NE(run.out.find("\"" + std::string(kept) + "\":true"), std::string::npos) << kept;
    // Counting every `true` in the output catches what the name checks can't: a further variable
    // reported as set. The three kept names account for exactly three, so a fourth would mean that
    // something else got through, for example from the environment of the test run itself.
    std::size_t set = 0;
    for (auto at = run.out.find("true"); at != std::string::npos; at = run.out.find("true", at + 1))
        ++set;
    EXPECT_EQ(set, 3U) << run.out;
}

// The region override reaches the sessions the program builds, whatever the machine's locale.
TEST(CliProcess, RegionOverrideSetsThePaperOfNewDocuments)
{
    struct Case {
        std::string region;
        std::string page;
    };
    // 792 is the height of US Letter in points: 11 inches at 72 points each. Each region string is
    // a complete NAME=value entry, handed to the child as it stands.
    const Case cases[] = {
        {"SCRIBOVA_REGION=en-US", "\"pageH\":792.0,"},
        // The paper table's A4 as a single-precision number, written out in full.
        {"SCRIBOVA_REGION=de-DE", "\"pageH\":841.8900146484375,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        const ProcessRun run = run_cli_process({"run", "--cmd", "layout.section", "--print"}, {c.region});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.out.find(c.page), std::string::npos) << run.out;
    }
}

// Up, Down, Home, End and the page keys work headless: the run lays the document out itself.
TEST(CliProcess, RunMovesTheCaretByLinesAndPages)
{
    // The commands run in order on one document, so each caret move starts where the last one
    // ended. The text makes two paragraphs, `alpha` as block 0 and `beta` as block 1, with the
    // caret after `beta`. Up leads to block 0, End to offset 5, Down back to block 1 and Home to
    // offset 0.
    const ProcessRun run = run_cli_process({"run", "--cmd", R"(text.insert={"text":"alpha"})", "--cmd",
                                            "text.newParagraph", "--cmd", R"(text.insert={"text":"beta"})",
                                            "--cmd", "caret.up", "--cmd", "caret.end", "--cmd", "caret.down",
                                            "--cmd", "caret.home", "--cmd", "caret.pageUp", "--cmd",
                                            "caret.pageDown", "--print"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Picks the printed result of one command, from its `id: ` prefix up to the end of that line.
    // A command that printed nothing gives an empty string, so the searches below fail cleanly
    // instead of matching another command's line. Only the first match is returned, so an id
    // should appear once in the run.
    const auto line_of = [&](std::string_view id) {
        const auto at = run.out.find(std::string(id) + ": ");
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at) - at);
    };
    // Builds the focus part of a printed selection with its keys in alphabetical order, as the
    // program prints them: focus(0, 5) gives `"focus":{"off":5,"path":[0],"story":"body"}`.
    const auto focus = [](std::uint32_t block, std::uint64_t off) {
        return "\"focus\":{\"off\":" + std::to_string(off) + ",\"path\":[" + std::to_string(block) +
               "],\"story\":\"body\"}";
    };
    // Up and Down are checked by paragraph alone. The exact offset is checked after End and Home,
    // where the text determines it: 5 is the length of `alpha`, and 0 is the start of `beta`.
    EXPECT_NE(line_of("caret.up").find("\"path\":[0]"), std::string::npos) << run.out;
    EXPECT_NE(line_of("caret.end").find(focus(0, 5)), std::string::npos) << run.out;
    EXPECT_NE(line_of("caret.down").find("\"path\":[1]"), std::string::npos) << run.out;
    EXPECT_NE(line_of("caret.home").find(focus(1, 0)), std::string::npos) << run.out;
    EXPECT_NE(line_of("caret.pageDown").find("\"story\":\"body\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("not available"), std::string::npos) << run.out;
}

namespace {

// A folder of its own for the files one test converts, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp replaces the six X characters in place with a unique suffix, so it needs a
        // writable string. The same string then holds the real path.
        std::string pattern = testing::TempDir() + "calvera-cli-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder()
    {
        // An empty path means that no folder was made, so there is nothing to remove. The quotes
        // keep a temporary path containing spaces together as one argument to the shell.
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    // Writes in binary mode and by length, so line ends, zero bytes and invalid UTF-8 reach the
    // disk exactly as the test gave them. The returned path can be passed straight to the program.
    std::string file(std::string_view name, std::string_view bytes) const
    {
        const std::string path = m_path + "/" + std::string(name);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // Only builds a path and creates nothing, which suits output files the program is meant to
    // write. An empty name gives the folder itself with a trailing slash, which one case below
    // uses as an output that is a folder.
    std::string path(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    // Holds no trailing slash, so file() and path() add one. It is empty if the folder could not
    // be created.
    std::string m_path;
};

// Binary mode keeps carriage returns, which several tests compare. A file that can't be opened
// reads as an empty string, so a missing output shows up as a mismatch with the expected content.
std::string read_all(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        // The last read is usually shorter than the buffer, so only the n bytes actually read are
        // appended. A count of zero ends the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

}

// The selection pane's changes made from the command line are one document's state: a name and a
// hidden object saved to DOCX come back when the file is opened again.
TEST(CliProcess, ObjectNamesAndHiddenObjectsSurviveASave)
{
    const ScratchFolder dir;
    const std::string saved = dir.path("objects.docx");
    const ProcessRun made = run_cli_process(
        {"run", "--cmd", R"(insert.shape={"kind":"ellipse"})", "--cmd", "caret.docEnd", "--cmd",
         R"(insert.shape={"kind":"star"})", "--cmd", R"(arrange.rename={"index":0,"name":"Sun \u0634\u0645\u0633"})",
         "--cmd", R"(arrange.setHidden={"index":1,"hidden":true})", "--save", saved});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const ProcessRun listed = run_cli_process({"run", "--file", saved, "--cmd", "arrange.selectionPane", "--print"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"hidden\":false,\"index\":0,\"kind\":\"shape\",\"name\":\"Sun \u0634\u0645\u0633\""),
              std::string::npos)
        << listed.out;
    // The star was never renamed, so it keeps the default name, `Star 2`, through the save and
    // only its hidden flag differs.
    EXPECT_NE(listed.out.find("\"hidden\":true,\"index\":1,\"kind\":\"shape\",\"name\":\"Star 2\""), std::string::npos)
        << listed.out;
    // The saved document has two objects, so index 5 is out of range. The command must fail the
    // whole run, with its id in front of the message.
    const ProcessRun refused = run_cli_process({"run", "--file", saved, "--cmd", R"(arrange.rename={"index":5,"name":"x"})"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("arrange.rename: no such object"), std::string::npos) << refused.err;
}

TEST(CliProcess, ConvertFailuresOfFilesAndFormats)
{
    const ScratchFolder dir;
    const std::string text = dir.file("in.txt", "Hello\n");
    // Four signature bytes and the seven letters of `garbage` make 11. The file starts like a zip
    // package but has no end-of-central-directory record, so opening it fails inside the zip
    // reader and not at the format check.
    const std::string corrupt = dir.file("bad.docx", std::string("PK\x03\x04garbage", 11));
    // The length is given because the data starts with a zero byte: built from a plain C string,
    // the content would be empty.
    const std::string binary = dir.file("blob.bin", std::string("\x00\x01\x02\x03\x00\x00\x07\x00\x01", 9));
    // A lone E9 byte before the dot is not valid UTF-8, yet as an input name it must work, and the
    // case below expects that conversion to succeed.
    const std::string raw_text = dir.file("caf\xe9.txt", "x");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string line;
    };
    // Some rows fix which of several problems is reported. With an unsupported input and an
    // unwritable output, the input wins and the code is 6, not 5. In `run --cmd text.insert --cmd`
    // the failing first command is reported, not the missing value of the second. The row with
    // `o.PNG` shows that the extension is matched without regard to case.
    const Case cases[] = {
        {{"convert", text + "/x", dir.path("o.txt")}, 3, "calvera-cli: input: " + text + "/x: Not a directory"},
        {{"convert", corrupt, dir.path("o.txt")}, 3,
         "calvera-cli: input: not a valid zip package: invalid Zip archive: Could not find EOCD"},
        {{"convert", binary, dir.path("o.txt")}, 6,
         "calvera-cli: unsupported: " + binary + ": unsupported format `.bin` (not a document or text file)"},
        {{"convert", text, dir.path("o.xyz")}, 6, "calvera-cli: unsupported: " + dir.path("o.xyz") + ": can't save as `.xyz`"},
        {{"convert", text, dir.path("o.PNG")}, 0, "wrote " + dir.path("o.PNG")},
        {{"convert", text, dir.path("o.txt"), "--format", "flatopc"}, 2,
         "calvera-cli: usage: bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"},
        {{"convert", text, dir.path("nowhere/o.txt")}, 5,
         "calvera-cli: output: " + dir.path("nowhere/o.txt") + ": the folder does not exist"},
        {{"convert", text, "/proc/self/o.txt"}, 5, "calvera-cli: output: /proc/self/o.txt: No such file or directory"},
        {{"convert", text, dir.path("")}, 5, "calvera-cli: output: " + dir.path("") + ": is a folder"},
        {{"convert", binary, "/proc/self/o.txt"}, 6,
         "calvera-cli: unsupported: " + binary + ": unsupported format `.bin` (not a document or text file)"},
        {{"convert", raw_text, dir.path("raw.txt")}, 0, "wrote " + dir.path("raw.txt")},
        {{"text", text + "/x"}, 1, "calvera-cli: " + text + "/x: Not a directory"},
        {{"run", "--cmd"}, 1, "calvera-cli: --cmd needs a value"},
        {{"run", "--cmd", "bad="}, 1, "calvera-cli: bad: bad JSON params: EOF while parsing a value at line 1 column 0"},
        {{"run", "--cmd", "text.insert", "--cmd"}, 1, "calvera-cli: text.insert: bad parameters: `text` (string) is required"},
        {{"run", "--save", dir.path("o.xyz")}, 1, "calvera-cli: " + dir.path("o.xyz") + ": can't save as `.xyz`"},
        {{"render", text, dir.path("page.png"), "--page", "2"}, 1, "calvera-cli: bad parameters: no page 2"},
        {{"info", text + "/x"}, 1, "calvera-cli: " + text + "/x: Not a directory"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessRun run = run_cli_process(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        // The whole of standard error is one line here, with no usage text after it. Successful
        // conversions report `wrote` there as well, which leaves standard output empty in each
        // case.
        EXPECT_EQ(run.err, c.line + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliProcess, ConvertRoundTripsLatinAndArabicText)
{
    const ScratchFolder dir;
    // Two paragraphs, the second one Arabic in UTF-8, with no line end after the last. The exact
    // comparison below would show an added or lost final line break.
    const std::string input = dir.file("in.txt", "Hello world\r\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    const std::string docx = dir.path("mid.docx");
    const std::string output = dir.path("out.txt");
    // The order matters: the second conversion reads the DOCX that the first one wrote.
    for (const auto& [from, to] : {std::pair{input, docx}, std::pair{docx, output}}) {
        SCOPED_TRACE(to);
        const ProcessRun run = run_cli_process({"convert", from, to});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "wrote " + to + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(read_all(output), "Hello world\r\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    const ProcessRun text = run_cli_process({"text", docx});
    EXPECT_EQ(text.exit_code, 0);
    // The text command ends lines with a bare newline and adds one after the last paragraph, while
    // a converted .txt file has CRLF between paragraphs and nothing at the end.
    EXPECT_EQ(text.out, "Hello world\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\n");
}

TEST(CliProcess, RunAppliesCommandsAndSaves)
{
    const ScratchFolder dir;
    const std::string output = dir.path("typed.txt");
    const ProcessRun run =
        run_cli_process({"run", "--cmd", "text.insert={\"text\":\"Hi\"}", "--print", "--save", output});
    EXPECT_EQ(run.exit_code, 0);
    // Anchor and focus are both at offset 2 of block 0, so after typing `Hi` the caret sits behind
    // it with nothing selected.
    EXPECT_EQ(run.out, "text.insert: {\"anchor\":{\"off\":2,\"path\":[0],\"story\":\"body\"},"
                       "\"focus\":{\"off\":2,\"path\":[0],\"story\":\"body\"}}\n");
    EXPECT_EQ(run.err, "wrote " + output + "\n");
    EXPECT_EQ(read_all(output), "Hi");
}

TEST(CliProcess, RunStartsFromABuiltInDocument)
{
    const ScratchFolder dir;
    const std::string output = dir.path("report.docx");
    const ProcessRun run = run_cli_process({"run", "--template", "report", "--save", output});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "wrote " + output + "\n");
    const ProcessRun text = run_cli_process({"text", output});
    EXPECT_TRUE(text.out.starts_with("Report Title\nSubtitle or date\nSummary\n")) << text.out;
}

TEST(CliProcess, CommandsListsTheSameTableBothWays)
{
    const ProcessRun lines = run_cli_process({"commands"});
    const ProcessRun json = run_cli_process({"commands", "--json"});
    ASSERT_EQ(lines.exit_code, 0);
    ASSERT_EQ(json.exit_code, 0);
    std::vector<std::string> ids_from_lines;
    // Takes the id as the text before the first space of each line. The next start is computed
    // from the position of the newline, so the listing has to end with one, as each of its lines
    // does.
    for (std::size_t start = 0; start < lines.out.size();) {
        const auto end = lines.out.find('\n', start);
        const std::string line = lines.out.substr(start, end - start);
        ids_from_lines.push_back(line.substr(0, line.find(' ')));
        start = end + 1;
    }
    std::vector<std::string> ids_from_json;
    // The space after the colon belongs to the key, so this search depends on the spacing of the
    // printed JSON.
    const std::string key = "\"id\": \"";
    for (auto at = json.out.find(key); at != std::string::npos; at = json.out.find(key, at + 1)) {
        const auto begin = at + key.size();
        ids_from_json.push_back(json.out.substr(begin, json.out.find('"', begin) - begin));
    }
    // Two empty lists would compare equal, so this keeps the next check from passing without any
    // commands. The comparison itself covers order as well as content.
    EXPECT_FALSE(ids_from_lines.empty());
    EXPECT_EQ(ids_from_lines, ids_from_json);
}

TEST(CliProcess, ConvertsTheSampleDocumentToDocxAndText)
{
    const ScratchFolder dir;
    const std::string sample = std::string(CALVERA_SOURCE_DIR) + "/tests/data/sample.docx";
    const std::string docx = dir.path("sample.docx");
    const std::string text = dir.path("sample.txt");
    for (const auto& out : {docx, text}) {
        SCOPED_TRACE(out);
        const ProcessRun run = run_cli_process({"convert", sample, out});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "wrote " + out + "\n");
    }
    const std::string written = read_all(text);
    EXPECT_TRUE(written.starts_with("Welcome to Calvera\r\n")) << written;
    EXPECT_NE(written.find("\xd9\x83\xd8\xa7\xd9\x84\xd9\x81\xd9\x8a\xd8\xb1\xd8\xa7"), std::string::npos);  // كالفيرا
    // The package written again reads back with the same text.
    const ProcessRun again = run_cli_process({"text", docx});
    EXPECT_EQ(again.exit_code, 0);
    // Turns the file's CRLF text into the form the text command prints: `a\r\nb` becomes `a\nb`,
    // and the final newline is added in the comparison.
    std::string expected;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\r')
            expected += written[i];
    }
    EXPECT_EQ(again.out, expected + "\n");
}

TEST(CliProcess, InfoPrintsTheSummaryOfTheDocument)
{
    const ScratchFolder dir;
    // The final line break starts an empty third paragraph, hence 3 paragraphs in the summary
    // below. The words are 2 plus 3, so 5.
    const std::string text = dir.file("notes.txt", "two words\nand three more\n");
    const ProcessRun run = run_cli_process({"info", text});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // The complete output is compared, so a new, renamed or reordered field fails here until this
    // text is updated. The raw string is interrupted once to insert the scratch path.
    const std::string expected = R"({
  "comments": 0,
  "dirty": false,
  "encrypted": false,
  "layoutMs": <ms>,
  "pages": 1,
  "paragraphs": 3,
  "path": ")" + text + R"(",
  "properties": {
    "category": "",
    "created": "",
    "creator": "",
    "description": "",
    "keywords": "",
    "lastModifiedBy": "",
    "modified": "",
    "revision": 0,
    "subject": "",
    "title": ""
  },
  "sections": 1,
  "trackChanges": false,
  "words": 5
}
)";
    // The layout time differs from run to run.
    std::string shown = run.out;
    const auto ms = shown.find("\"layoutMs\": ");
    ASSERT_NE(ms, std::string::npos) << shown;
    // 12 is the length of the searched text `"layoutMs": `, with its quotes, colon and space, so
    // value points at the first character of the number. The comma search then finds its end,
    // which works because another field follows.
    const auto value = ms + 12;
    const auto comma = shown.find(',', value);
    ASSERT_NE(comma, std::string::npos);
    const std::string number = shown.substr(value, comma - value);
    // Before the number is replaced, it is checked to consist only of characters a number can
    // have, exponent included. Otherwise the placeholder would hide a null or a string.
    EXPECT_EQ(number.find_first_not_of("0123456789.e-+"), std::string::npos) << number;
    shown.replace(value, comma - value, "<ms>");
    EXPECT_EQ(shown, expected);
}

TEST(CliProcess, InfoOpensAPathThatIsNotUnicodeByItsBytes)
{
    const ScratchFolder dir;
    const std::string raw = dir.file("caf\xe9.txt", "x");
    const ProcessRun run = run_cli_process({"info", raw});
    EXPECT_EQ(run.exit_code, 0);
    // The file holds the single word `x`, so a count of 1 shows that its content was really read,
    // not just that the path was accepted.
    EXPECT_NE(run.out.find("\"words\": 1"), std::string::npos) << run.out;
}

TEST(CliProcess, InfoRefusesOptionsAndNeedsAFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // In the second row `--page` is refused as an option that info doesn't know, instead of being
    // skipped in favour of the file name after it.
    const Case cases[] = {
        {{"info"}, "calvera-cli: missing argument"},
        {{"info", "--page", "a.txt"}, "calvera-cli: info: unknown option --page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessRun run = run_cli_process(c.args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(first_line(run.err), c.line);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliProcess, RunSavesThroughTheEngineAndPrintsResults)
{
    const ScratchFolder dir;
    const std::string source = dir.file("in.txt", "old text");
    const std::string output = dir.path("out.docx");
    // file.info runs after the text is replaced and before the save, so it must report the
    // document as dirty. Reading the saved file back gives `new text`, which shows that the save
    // includes the command's change.
    const ProcessRun run = run_cli_process({"run", "--file", source, "--author", "Ann", "--cmd",
                                            R"(document.setText={"text":"new text"})", "--cmd", "file.info",
                                            "--print", "--save", output});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "wrote " + output + "\n");
    EXPECT_NE(run.out.find("file.info: {\"comments\":0,\"dirty\":true,"), std::string::npos) << run.out;
    const ProcessRun text = run_cli_process({"text", output});
    EXPECT_EQ(text.out, "new text\n");
}

TEST(CliProcess, SingleXmlFilesAndPasswordsGoThroughTheCommands)
{
    const ScratchFolder dir;
    const std::string input = dir.file("in.txt", "Hello XML");
    const std::string flat = dir.path("flat.xml");
    const ProcessRun saved = run_cli_process({"convert", input, flat});
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    // A plain .xml target gets the flat package form by default, recognised by its `pkg:package`
    // root element. The 2003 form below has `w:wordDocument` instead.
    EXPECT_TRUE(read_all(flat).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                           "<?mso-application progid=\"Word.Document\"?>\n<pkg:package "));
    const ProcessRun read = run_cli_process({"text", flat});
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_EQ(read.out, "Hello XML\n");

    // Word 2003 XML when asked for, and again when a later save replaces that file without asking.
    const std::string word2003 = dir.path("word2003.xml");
    const ProcessRun saved_2003 = run_cli_process({"convert", input, word2003, "--format", "wordml2003"});
    EXPECT_EQ(saved_2003.exit_code, 0) << saved_2003.err;
    const std::string word2003_start = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                       "<?mso-application progid=\"Word.Document\"?>\n<w:wordDocument ";
    EXPECT_TRUE(read_all(word2003).starts_with(word2003_start));
    // The source is the flat package file, so the result shows that the format is kept from the
    // file being replaced and not taken over from the input.
    const ProcessRun resaved = run_cli_process({"convert", flat, word2003});
    EXPECT_EQ(resaved.exit_code, 0) << resaved.err;
    EXPECT_TRUE(read_all(word2003).starts_with(word2003_start));
    const ProcessRun read_2003 = run_cli_process({"text", word2003});
    EXPECT_EQ(read_2003.exit_code, 0) << read_2003.err;
    EXPECT_EQ(read_2003.out, "Hello XML\n");

    const std::string locked = dir.path("locked.docx");
    // The path and password travel inside the JSON parameters of file.save. The path is pasted in
    // without escaping, so it must contain no quotes or backslashes.
    const ProcessRun encrypt = run_cli_process(
        {"run", "--cmd", "text.insert={\"text\":\"Locked\"}", "--cmd",
         "file.save={\"path\":\"" + locked + "\",\"password\":\"pw\"}"});
    EXPECT_EQ(encrypt.exit_code, 0) << encrypt.err;
    // These bytes open an OLE compound file, the container that password-protected Office
    // documents use, where an unprotected DOCX would start with the zip signature `PK`.
    EXPECT_TRUE(read_all(locked).starts_with("\xD0\xCF\x11\xE0"));
    // No password is given to convert here, so it stops with exit code 4, which is distinct from
    // the 3 for an unreadable input.
    const ProcessRun refused = run_cli_process({"convert", locked, dir.path("out.txt")});
    EXPECT_EQ(refused.exit_code, 4);
    EXPECT_EQ(refused.err, "calvera-cli: encrypted: this document is protected with a password\n");
    const std::string plain = dir.path("plain.txt");
    // Opening with the right password and saving without one writes ordinary text, so the content
    // can be compared directly.
    const ProcessRun decrypt = run_cli_process(
        {"run", "--cmd", "file.open={\"path\":\"" + locked + "\",\"password\":\"pw\"}", "--cmd",
         "file.save={\"path\":\"" + plain + "\"}"});
    EXPECT_EQ(decrypt.exit_code, 0) << decrypt.err;
    EXPECT_EQ(read_all(plain), "Locked");
    const ProcessRun wrong = run_cli_process(
        {"run", "--cmd", "file.open={\"path\":\"" + locked + "\",\"password\":\"no\"}"});
    EXPECT_NE(wrong.exit_code, 0);
    EXPECT_EQ(wrong.err, "calvera-cli: file.open: the password is incorrect\n");
}

TEST(CliProcess, ConvertsOdtToAndFromDocxAndShowsItsText)
{
    const ScratchFolder dir;
    // The two spaces are deliberate: ODF collapses runs of plain spaces, so the writer has to
    // encode the second one and the reader has to restore it.
    const std::string input = dir.file("in.txt", "Hello  world\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    const std::string first = dir.path("a.odt");
    const std::string docx = dir.path("b.docx");
    const std::string second = dir.path("c.odt");
    const std::string again = dir.path("d.odt");
    const std::string output = dir.path("out.txt");
    // Each step reads the file written by the one before, so the order can't change: text to ODT,
    // to DOCX, to ODT, to ODT again and back to text. This covers the ODT reader on files made
    // from each kind of source.
    for (const auto& [from, to] : {std::pair{input, first}, std::pair{first, docx}, std::pair{docx, second},
                                   std::pair{second, again}, std::pair{again, output}}) {
        SCOPED_TRACE(to);
        const ProcessRun run = run_cli_process({"convert", from, to});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "wrote " + to + "\n");
    }
    EXPECT_EQ(read_all(output), "Hello  world\r\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    // A zip local header has 30 fixed bytes, followed by the entry name and then its data.
    // `mimetype` is 8 characters and the media type 39, so these 47 bytes match only if that entry
    // comes first, uncompressed and without an extra field, as ODF packages need for detection.
    EXPECT_EQ(read_all(first).substr(30, 47), "mimetypeapplication/vnd.oasis.opendocument.text");
    const ProcessRun text = run_cli_process({"text", again});
    EXPECT_EQ(text.exit_code, 0);
    EXPECT_EQ(text.out, "Hello  world\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\n");

    // The same 11 bytes as the broken DOCX above. The exit code is 3 again, but the ODT reader
    // words its message differently.
    const std::string corrupt = dir.file("bad.odt", std::string("PK\x03\x04garbage", 11));
    const ProcessRun bad = run_cli_process({"convert", corrupt, output});
    EXPECT_EQ(bad.exit_code, 3);
    EXPECT_EQ(bad.err, "calvera-cli: input: ODT: not a valid package (Not a zip archive)\n");
}
