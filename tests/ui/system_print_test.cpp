// The spooler client's rules (the status lines it reads, the command line it writes), its
// handling of the spooler's commands through stand-ins on the search path, and the print
// settings record with stand-in workers.

#include "base/env.h"
#include "support/temp_folder.h"
#include "ui/system/print_panel.h"
#include "ui/system/print_spooler.h"
#include "ui/system/print_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace calvera::ui {
namespace {

// Keeps the order given, which matters because the lists are compared element by element.
std::vector<Printer> printers(std::initializer_list<std::pair<const char*, bool>> list)
{
    std::vector<Printer> out;
    for (const auto& [name, is_default] : list)
        out.push_back(Printer{name, is_default});
    return out;
}

// Covers how the status lines and the optional second list merge into one ordered list with at
// most one default in these cases.
TEST(PrintSpooler, ReadsTheDestinationsFromTheStatusLines)
{
    struct Case {
        std::string_view name;
        std::string status;
        // One name per line; with nullopt the status lines alone decide.
        std::optional<std::string> destinations;
        std::vector<Printer> expected;
    };
    // In the last case the status gives a, and names c only as the default. The second list trims
    // to c, a, an empty line, c and d: a is already known, c is added once and marked default, the
    // empty line is dropped and d follows. In the second case "printers are many" is no
    // destination, since the prefix must be the whole word.
    const Case cases[] = {
        {"no default, two printers",
         "printer office is idle.  enabled since x\n\tDescription: x\nprinter lab disabled\n"
         "no system default destination\n",
         std::nullopt,
         printers({{"office", false}, {"lab", false}})},
        {"two spaces after the prefix, and a prefix with nothing after it",
         "printer  spaced is idle.\nprinter \t \nprinters are many\n", std::nullopt, printers({{"spaced", false}})},
        {"the default line with trailing spaces and a carriage return",
         "printer a is idle.\r\nprinter b is idle.\r\nsystem default destination: b  \r\n", std::nullopt,
         printers({{"a", false}, {"b", true}})},
        {"the destinations list adds what the status lacks, once, after the status's",
         "printer a is idle.\nsystem default destination: c\n", std::string(" c \na\n\nc\nd"),
         printers({{"a", false}, {"c", true}, {"d", false}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_printers(c.status, c.destinations), c.expected);
    }
}

TEST(PrintSpooler, TheCommandLineOfLp)
{
    // A job left at its defaults names no destination and sends no sides or color option, leaving
    // those to the spooler. Zero copies become 1.
    PrintJob job;
    job.title = "T";
    job.copies = 0;
    EXPECT_EQ(lp_arguments(job),
              (std::vector<std::string>{"-n", "1", "-t", "T", "-o", "collate=true", "-o", "print-scaling=auto-fit"}));

    job.printer = "office";
    // The upper bound is 999, so 1500 is cut to that.
    job.copies = 1500;
    // An empty title is still passed as an argument of its own; leaving it out would make -t
    // swallow the next option.
    job.title = "";
    job.collate = false;
    job.duplex = Duplex::ShortEdge;
    job.monochrome = true;
    job.fit_to_page = false;
    // Of these nine entries three survive, in their given order and after the job's own options.
    // An entry with an unacceptable key or value is dropped whole, not repaired.
    job.options = {{"orientation-requested", "4"},
                   {"Duplex", "None"},                 // the job's own setting decides
                   {"media", "iso_a4_210x297mm"},
                   {"bad key", "x"},                   // a space
                   {"k", ""},                          // empty value
                   {"k", "a/b"},                       // a slash
                   {"k", "a=b"},
                   {std::string(65, 'k'), "v"},        // too long
                   {"number-up", "2"}};
    EXPECT_EQ(lp_arguments(job),
              (std::vector<std::string>{"-d", "office", "-n", "999", "-t", "", "-o", "collate=false", "-o",
                                        "sides=two-sided-short-edge", "-o", "print-color-mode=monochrome", "-o",
                                        "fit-to-page=false", "-o", "orientation-requested=4", "-o",
                                        "media=iso_a4_210x297mm", "-o", "number-up=2"}));
    // Off is not the same as the printer's default: it sends an explicit one-sided request, where
    // the default sends nothing about sides.
    job.duplex = Duplex::Off;
    const std::vector<std::string> one_sided = lp_arguments(job);
    EXPECT_NE(std::find(one_sided.begin(), one_sided.end(), "sides=one-sided"), one_sided.end());

    // The file count at the end is cut off, since the document arrives on standard input and lp
    // counts no files. If nothing else remains, the receipt is empty.
    EXPECT_EQ(lp_receipt("request id is office-7 (0 file(s))\n"), "request id is office-7");
    EXPECT_EQ(lp_receipt("  \n"), "");
    EXPECT_EQ(lp_receipt("(0 file(s))"), "");
}

// Stand-in spooler commands, found first on the search path for the test's length.
class StandInSpooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = base::env::get("PATH");
        ASSERT_TRUE(base::env::set("PATH", folder.path() + ":" + m_path.value_or("/usr/bin:/bin")));
    }
    // Puts the saved path back, also after a test that narrowed it to the folder alone.
    void TearDown() override
    {
        if (m_path)
            (void)base::env::set("PATH", *m_path);
    }
    // Writing the same name again replaces the script, so one test can play several spoolers in
    // turn.
    void program(const std::string& name, const std::string& script)
    {
        const std::filesystem::path path = std::filesystem::path(folder.path()) / name;
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\n" << script;
        ::chmod(path.c_str(), 0755);
    }

    testing_support::TempFolder folder;
    std::optional<std::string> m_path;
};

TEST_F(StandInSpooler, SubmitsTheDocumentOnStandardInputAndReadsTheAnswer)
{
    const std::filesystem::path got = std::filesystem::path(folder.path()) / "got";
    program("lp", "printf '%s\\n' \"$@\" > '" + got.string() + ".args'\ncat > '" + got.string() +
                      "'\necho 'request id is office-3 (0 file(s))'\n");
    PrintJob job;
    job.title = kPrintJobTitle;
    job.printer = "office";
    // Larger than a pipe holds, so the writer and the reader must work at once.
    const std::string document(1 << 20, 'x');
    const auto receipt = submit_job(job, document);
    ASSERT_TRUE(receipt) << receipt.error();
    EXPECT_EQ(*receipt, "request id is office-3");
    std::ifstream in(got, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), document);
    std::ifstream args(got.string() + ".args");
    const std::string listed(std::istreambuf_iterator<char>(args), {});
    // One argument per line shows that the title stays a single argument despite its spaces.
    EXPECT_EQ(listed, "-d\noffice\n-n\n1\n-t\nNorvel Calvera document\n-o\ncollate=true\n-o\nprint-scaling=auto-fit\n");
}

TEST_F(StandInSpooler, RefusalsAndMissingCommands)
{
    // The command's error output, trimmed of the blanks around it, becomes the error text.
    program("lp", "cat > /dev/null\necho '  lp: Error - no such printer  ' >&2\nexit 1\n");
    EXPECT_EQ(submit_job(PrintJob{}, "doc"), tl::unexpected(std::string("lp: Error - no such printer")));
    // With a failing status and no output there is nothing to quote, so a general text is used.
    program("lp", "exit 2\n");
    EXPECT_EQ(submit_job(PrintJob{}, "doc"), tl::unexpected(std::string("the print job was refused")));
    // A spooler that takes none of its input but says it took the job: the write failed.
    program("lp", "exec 0<&-\nsleep 0.2\nexit 0\n");
    // The script closes its input unread, and 1 MiB cannot be held by the pipe, so the write must
    // fail. The zero exit status must not hide that.
    const auto closed = submit_job(PrintJob{}, std::string(1 << 20, 'x'));
    ASSERT_FALSE(closed);
    EXPECT_TRUE(closed.error().starts_with("the print job could not be sent to the spooler: ")) << closed.error();

    std::filesystem::remove(std::filesystem::path(folder.path()) / "lp");
    ASSERT_TRUE(base::env::set("PATH", folder.path()));
    const auto missing = submit_job(PrintJob{}, "doc");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("the print spooler is not available: ")) << missing.error();
    // Discovery without its command yields an empty list, where submission gives an error.
    EXPECT_EQ(discover_printers(), std::vector<Printer>{});
}

TEST_F(StandInSpooler, DiscoveryRunsLpstatTwiceInTheCLocale)
{
    // The printer's name is put together from three environment values, so the expected CCLoom
    // checks the environment the command runs in. The call with -e fails after printing, and its
    // line still counts.
    program("lpstat", "if [ \"$1\" = -e ]; then echo extra; exit 1; fi\n"
                      "echo \"printer $LC_ALL$LANG$SOFTWARE is idle.\"\necho 'system default destination: CCLoom'\n");
    EXPECT_EQ(discover_printers(), printers({{"CCLoom", true}, {"extra", false}}));
}

// Stand-in workers: the channels are the test's, so it decides what arrives and when.
std::optional<base::chan::Sender<std::vector<Printer>>> g_discovery;
// Sending plays a worker's result; resetting the sender closes the channel without one, which is
// how a worker that died is played.
std::optional<base::chan::Sender<PrintResult<std::string>>> g_submission;
// What the latest submission handed to its worker, kept for the test to inspect.
std::string g_document;
PrintSettings g_settings;

// Each hook call opens a new channel, hands the receiver to the panel and keeps the sender in a
// global. A test must therefore start the discovery or submission before it sends, or it would use
// the sender of an earlier round.
PrintHooks stand_in_hooks()
{
    PrintHooks hooks;
    hooks.discover = [] {
        auto channel = base::chan::unbounded<std::vector<Printer>>();
        g_discovery.emplace(std::move(channel.sender));
        return std::move(channel.receiver);
    };
    hooks.submit = [](std::string document, PrintSettings settings, bool,
                      std::vector<std::pair<std::string, std::string>>) {
        auto channel = base::chan::unbounded<PrintResult<std::string>>();
        g_submission.emplace(std::move(channel.sender));
        g_document = std::move(document);
        g_settings = std::move(settings);
        return std::move(channel.receiver);
    };
    return hooks;
}

// One state runs through the whole sequence, so each step starts from the printer and status the
// previous one left.
TEST(PrintPanel, DiscoveryChoosesTheDestinationAndStatusFollowsTheWorkers)
{
    PrintPanelState state;
    state.hooks = stand_in_hooks();
    EXPECT_EQ(state.copies, 1U);
    EXPECT_EQ(state.duplex, Duplex::PrinterDefault);
    EXPECT_FALSE(state.grayscale);

    ensure_printers_found(state);
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::FindingPrinters, {}}));
    EXPECT_TRUE(poll_print_state(state));  // pending: look again soon
    // While a discovery is pending a second one is refused, and printing is not ready.
    EXPECT_FALSE(refresh_printers(state));
    EXPECT_FALSE(print_ready(state));
    // Sending only queues the list; the state changes when it is polled. That poll returns false
    // because no worker is left to wait for.
    ASSERT_TRUE(g_discovery->send(printers({{"a", false}, {"b", true}})));
    EXPECT_FALSE(poll_print_state(state));
    EXPECT_EQ(state.printer, "b");  // the default
    EXPECT_EQ(state.status, std::nullopt);
    EXPECT_TRUE(print_ready(state));

    // A chosen destination that is still listed stays chosen; a vanished one gives way to the first.
    state.printer = "a";
    ASSERT_TRUE(refresh_printers(state));
    // The default is b and it is listed first, yet the earlier choice of a wins.
    ASSERT_TRUE(g_discovery->send(printers({{"b", true}, {"a", false}})));
    (void)poll_print_state(state);
    EXPECT_EQ(state.printer, "a");
    ASSERT_TRUE(refresh_printers(state));
    // Neither is marked default and a is gone, so the first entry is taken.
    ASSERT_TRUE(g_discovery->send(printers({{"c", false}, {"d", false}})));
    (void)poll_print_state(state);
    EXPECT_EQ(state.printer, "c");

    // A worker that ends without a list: none found, and nothing may print.
    ASSERT_TRUE(refresh_printers(state));
    g_discovery.reset();
    (void)poll_print_state(state);
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::DiscoveryFailed, {}}));
    EXPECT_TRUE(state.printers.empty());
    EXPECT_FALSE(print_ready(state));
    ASSERT_TRUE(refresh_printers(state));
    // An empty list that does arrive is a different outcome from a worker that ended without one,
    // and it clears the chosen printer.
    ASSERT_TRUE(g_discovery->send({}));
    (void)poll_print_state(state);
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::NoPrinters, {}}));
    EXPECT_EQ(state.printer, "");

    ASSERT_TRUE(refresh_printers(state));
    // Printing needs a destination again before the submissions below can start.
    ASSERT_TRUE(g_discovery->send(printers({{"p", false}})));
    (void)poll_print_state(state);
    state.copies = 3;
    ASSERT_TRUE(start_print_submission(state, "pdf", true, {}));
    EXPECT_EQ(g_document, "pdf");
    EXPECT_EQ(g_settings.printer, "p");
    EXPECT_EQ(g_settings.copies, 3U);
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::Submitting, {}}));
    // Until the first job has its answer, both another submission and a new discovery are refused.
    EXPECT_FALSE(start_print_submission(state, "again", true, {}));
    EXPECT_FALSE(refresh_printers(state));
    EXPECT_TRUE(poll_print_state(state));
    // An empty receipt still counts as success; the status just carries no text.
    ASSERT_TRUE(g_submission->send(std::string()));
    EXPECT_FALSE(poll_print_state(state));
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::Submitted, ""}));

    ASSERT_TRUE(start_print_submission(state, "pdf", true, {}));
    // The worker's error text goes into the status unchanged, and a failed job does not block the
    // next submission.
    ASSERT_TRUE(g_submission->send(tl::unexpected(std::string("refused"))));
    (void)poll_print_state(state);
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::Failed, "refused"}));
    ASSERT_TRUE(start_print_submission(state, "pdf", true, {}));
    // The sender goes without an answer, so the outcome of the job is unknown and gets a status of
    // its own, apart from a refusal.
    g_submission.reset();
    (void)poll_print_state(state);
    EXPECT_EQ(state.status, (PrintStatus{PrintStatusKind::WorkerStopped, {}}));
}

TEST(PrintWorker, TheJobCarriesTheTitleAndClampedCopies)
{
    // Zero copies are raised to 1 and 5000 are cut to 999, the same bounds the command line
    // applies. A missing printer stays missing, leaving the destination to the spooler.
    const PrintJob none = print_job_for(PrintSettings{std::nullopt, 0, true, Duplex::LongEdge}, false, {{"k", "v"}});
    EXPECT_EQ(none.title, "Norvel Calvera document");
    EXPECT_EQ(none.copies, 1U);
    EXPECT_EQ(none.printer, std::nullopt);
    EXPECT_TRUE(none.monochrome);
    EXPECT_TRUE(none.fit_to_page);
    EXPECT_FALSE(none.collate);
    EXPECT_EQ(none.duplex, Duplex::LongEdge);
    EXPECT_EQ(print_job_for(PrintSettings{"x", 5000, false, Duplex::Off}, true, {}).copies, 999U);
}

}
}
