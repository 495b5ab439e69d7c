// The grammar sub-command run as users run it: a text file of Arabic paragraphs checked with the
// seed pack, its text and JSON reports, and its failures in the order they are met.
#include "grammar_command.h"

#include "cli_run.h"

#include "test_paths.h"
#include "../support/temp_folder.h"

#include "json/value.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace calvera::cli {
namespace {

using cli_test::ProcessRun;

// Both streams are captured, so a test can check that a report leaves the error stream empty and
// that a failure leaves the output empty.
ProcessRun run_program(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}, std::string_view drop = {})
{
    return cli_test::run_cli_process(args, extra, cli_test::Stdout::Captured, drop);
}

// The pack lies in the build tree, so it has to be built before these tests run.
std::string seed_pack() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack"; }

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// is handed to a child process. Binary mode keeps the bytes as given, which the expected offsets
// rely on.
std::string write_file(const testing_support::TempFolder& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Three paragraphs: one error sentence after an English one, an empty line, a correct sentence.
const std::string kDocument = "Hello there. جَلَسَ الْوَلَدُ فِي الْحَدِيقَةُ.\n\nكَتَبَ الطَّالِبُ الدَّرْسَ\n";

TEST(GrammarCommand, TextReportListsEachArabicSentenceAndItsFlags)
{
    const testing_support::TempFolder folder;
    const std::string file = write_file(folder, "calvera-grammar-doc.txt", kDocument);
    const ProcessRun run = run_program({"grammar", file, "--pack", seed_pack()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string heading = "Norvel Calvera grammar check (engine-orq, 49 rules, DEV pack: not for release)\n";
    // The comparison stops right before the time the pack took to open, which differs from run to
    // run. The later searches start or stop next to the other times for the same reason.
    ASSERT_TRUE(run.out.starts_with(heading + file + ": 2 Arabic sentences, pack open ")) << run.out;
    // The flagged sentence is paragraph 1; its span starts after "Hello there." (12 bytes), so the
    // flagged word's offsets are counted from the paragraph's start.
    const std::size_t flagged = run.out.find("!! [1] ¶1 ");
    ASSERT_NE(flagged, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" ms  جَلَسَ الْوَلَدُ فِي الْحَدِيقَةُ.\n     RL-AR-NAHW-0001 «الْحَدِيقَةُ» bytes 52..76: Genitive after simple "
                           "prepositions\n       الاسم الواقع بعد حرف جر بسيط"),
              std::string::npos)
        << run.out;
    // The bracket counts Arabic sentences and the pilcrow counts paragraphs. The empty line is
    // paragraph 2, so the second sentence stands in paragraph 3.
    EXPECT_NE(run.out.find("ok [2] ¶3 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n\n1 flags in 2 sentences; check "), std::string::npos) << run.out;
}

TEST(GrammarCommand, JsonReportKeepsKeysInOrderAndSpansInTheParagraph)
{
    const testing_support::TempFolder folder;
    const std::string file = write_file(folder, "calvera-grammar-json.txt", kDocument);
    const ProcessRun run = run_program({"grammar", "--json", file, "--pack", seed_pack()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto parsed = json::parse(run.out);
    ASSERT_TRUE(parsed.has_value()) << run.out;
    const json::Value* summary = parsed->get("summary");
    ASSERT_NE(summary, nullptr);
    // The keys are collected in the order they were written, so the comparison fails on a changed
    // order as well as on a missing or added key.
    std::vector<std::string> keys;
    for (const auto& m : summary->as_object()->members())
        keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"allowlist", "check_ms", "dev_pack", "document_open_ms", "engine", "file", "flags", "pack",
                                              "pack_open_ms", "rules", "sentence_ms_p50", "sentence_ms_p95", "sentences"}));
    EXPECT_EQ(summary->get("engine")->as_string(), "engines-cv-tester-20261118c");
    EXPECT_EQ(summary->get("pack")->as_string(), "seed.orqpack");
    EXPECT_EQ(summary->get("rules")->as_u64(), 49u);
    EXPECT_EQ(summary->get("flags")->as_u64(), 1u);
    EXPECT_EQ(summary->get("sentences")->as_u64(), 2u);
    EXPECT_EQ(summary->get("dev_pack")->as_bool(), true);
    // Only the prefix is compared, so the digest may change with the list it is taken from.
    EXPECT_TRUE(std::string(*summary->get("allowlist")->as_string()).starts_with("verified sha256:"));

    const auto& sentences = *parsed->get("sentences")->as_array();
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0].get("paragraph")->as_u64(), 1u);
    // The span begins with the space after "Hello there.", at byte 12, although `text` leaves that
    // space out. The first letter is at 13 and the flagged word 39 bytes further, at 52; its
    // twelve characters of two bytes end at 76, and the full stop brings the sentence to 77.
    EXPECT_EQ(sentences[0].get("span")->to_compact(), "[12,77]");
    EXPECT_EQ(sentences[0].get("text")->as_string(), "جَلَسَ الْوَلَدُ فِي الْحَدِيقَةُ.");
    const auto& flag = (*sentences[0].get("flags")->as_array())[0];
    EXPECT_EQ(flag.get("rule")->as_string(), "RL-AR-NAHW-0001");
    EXPECT_EQ(flag.get("word")->as_string(), "الْحَدِيقَةُ");
    EXPECT_EQ(flag.get("span")->to_compact(), "[52,76]");
    EXPECT_EQ(flag.get("severity")->as_string(), "warning");
    EXPECT_EQ(sentences[1].get("paragraph")->as_u64(), 3u);
    EXPECT_TRUE(sentences[1].get("flags")->as_array()->empty());
    // An empty flag list alone could also mean that the sentence was skipped; a count above zero
    // shows that rules were run on it.
    EXPECT_GT(*sentences[1].get("evaluations")->as_u64(), 0u);
}

TEST(GrammarCommand, DocumentWithoutArabicGivesAnEmptyReport)
{
    const testing_support::TempFolder folder;
    const std::string file = write_file(folder, "calvera-grammar-latin.txt", "Only English here.\nAnd here.\n");
    const ProcessRun text = run_program({"grammar", file, "--pack", seed_pack()});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_NE(text.out.find(": 0 Arabic sentences, pack open "), std::string::npos) << text.out;
    // With no sentence to time, the totals and percentiles are fixed zeros, so here the closing
    // line can be compared whole.
    EXPECT_TRUE(text.out.ends_with("\n\n0 flags in 0 sentences; check 0 ms total, per sentence p50 0.0 ms, p95 0.0 ms\n")) << text.out;
    const ProcessRun js = run_program({"grammar", file, "--json", "--pack", seed_pack()});
    const auto parsed = json::parse(js.out);
    ASSERT_TRUE(parsed.has_value()) << js.out;
    EXPECT_TRUE(parsed->get("sentences")->as_array()->empty());
    // The compact form tells `0.0` from `0`: a time stays a decimal number even when nothing was
    // measured.
    EXPECT_EQ(parsed->get("summary")->get("sentence_ms_p95")->to_compact(), "0.0");
}

TEST(GrammarCommand, FailuresComeInOrderWithExitCodeOne)
{
    const testing_support::TempFolder folder;
    const std::string file = write_file(folder, "calvera-grammar-fail.txt", "كَتَبَ الطَّالِبُ الدَّرْسَ\n");
    const std::string missing = folder / "calvera-grammar-missing.txt";
    const std::string not_a_pack = write_file(folder, "calvera-grammar-not-a-pack.orqpack", "not a database at all, but long enough to be read as one");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string message_start;
    };
    // The order shows where a command has two things wrong: a missing file is reported although no
    // pack is given either, so the file is read before the pack is looked for. A variable set to
    // nothing counts as not set.
    const Case cases[] = {
        {{"grammar"}, {}, "calvera-cli: missing argument\n\n"},
        {{"grammar", "--pack", file}, {}, "calvera-cli: missing argument\n\n"},  // the pack path is never the file
        {{"grammar", missing}, {}, "calvera-cli: " + missing + ": No such file or directory"},
        {{"grammar", file}, {}, "calvera-cli: grammar: no language pack (give --pack FILE or set CALVERA_LEX_PACK)\n"},
        {{"grammar", file}, {"CALVERA_LEX_PACK="}, "calvera-cli: grammar: no language pack (give --pack FILE or set CALVERA_LEX_PACK)\n"},
        {{"grammar", file, "--pack", not_a_pack}, {}, "calvera-cli: cannot open the language pack " + not_a_pack + ": pack metadata format: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Dropping the variable keeps a pack set in the developer's own shell from turning the
        // expected failures into successes. Only inherited entries are dropped, so a value given
        // by the case itself still reaches the program.
        const ProcessRun run = run_program(c.args, c.env, "CALVERA_LEX_PACK");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.err.starts_with(c.message_start)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The variable names the pack when the option does not.
    const ProcessRun with_env = run_program({"grammar", file}, {"CALVERA_LEX_PACK=" + seed_pack()}, "CALVERA_LEX_PACK");
    EXPECT_EQ(with_env.exit_code, 0) << with_env.err;
    EXPECT_NE(with_env.out.find("ok [1] ¶1 "), std::string::npos) << with_env.out;
}

TEST(GrammarCommand, PercentilesTakeTheRankRoundedUp)
{
    struct Case {
        std::vector<unsigned __int128> micros;
        double p;
        unsigned __int128 expected;
    };
    // The rank is p percent of the count, rounded up, in the sorted list. For three values, 50
    // gives 1.5 and so rank 2, which is 20, and 95 gives 2.85 and so rank 3, which is 30. For two
    // values, 250 gives rank 5, held at 2. The inputs are unsorted on purpose, and an empty list
    // gives 0.
    const Case cases[] = {
        {{}, 50, 0},
        {{30, 10, 20}, 50, 20},  // rank 2 of the sorted list
        {{30, 10, 20}, 95, 30},
        {{7}, 50, 7},
        {{7}, 95, 7},
        {{5, 1}, 0, 1},  // rank 0 takes the first
        {{5, 1}, 250, 5},  // never past the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_TRUE(percentile_micros(c.micros, c.p) == c.expected);
    }
}

TEST(GrammarCommand, FlagCountSkipsEntriesWithoutAFlagList)
{
    // The lists add 2 and 1. The entry whose flags are a string and the entry that is an array
    // instead of an object add nothing, and neither stops the count.
    std::vector<json::Value> entries;
    entries.push_back(json::Value::object({{"flags", json::Value::array({json::Value(1), json::Value(2)})}}));
    entries.push_back(json::Value::object({{"flags", json::Value("none")}}));
    entries.push_back(json::Value::array({json::Value(1)}));
    entries.push_back(json::Value::object({{"flags", json::Value::array({json::Value(3)})}}));
    EXPECT_EQ(count_flags(entries), 3u);
}

}
}
