/*
 * Checks how pages leave the program as PDF and PNG files, from reading a typed page range to the
 * finished file. The plain tests call the planning functions directly with tables of cases; the
 * fixture tests run commands through execute() on a session. Those that write files do so into a
 * Scratch directory, then inspect the output with pdfinfo, pdftotext and qpdf started by
 * run_tool(), so these tools must be on the search path. Page indexes in plans start at 0, while
 * the pages a user types and the error texts start at 1.
 */
#include "engine/cmd/file/export.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/value.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so the tools run with
// the environment of the tests.
extern char** environ;

namespace calvera::engine {
namespace {

// gtest builds a new fixture object for each test, so the scope is in place for the whole test
// body and ends with it. The plain TESTs here run no command and do without it.
class ExportCommands : public ::testing::Test {
    FileAccessScope m_unrestricted{nullptr};
};

// A directory of its own for one test, removed with its contents at the end of the scope. Tests
// declare it before the session, so it is destroyed after the session.
class Scratch {
public:
    Scratch()
    {
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string and is itself the resulting path.
        std::string pattern = ::testing::TempDir() + "export-commands-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string path(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

// The status stays -1 when there is no exit code to report: the pipe or the spawn failed, or a
// signal ended the tool. A check for status 0 therefore also fails when the tool is not installed.
struct ToolResult {
    int status = -1;
    std::string out;
};

// A checking tool with its arguments as a vector, no shell between.
ToolResult run_tool(std::vector<std::string> args)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn is
    // done. The list has to end with a null pointer.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ToolResult result;
    char buffer[4096];
    ssize_t n = 0;
    // read returns 0 only when no write end is open any more, which is why the parent closes its
    // own first. Reading comes before waitpid because a tool that fills the pipe would block, and
    // waiting for it then would never end.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // A failed spawn leaves no child to wait for. posix_spawnp returns its error number instead of
    // setting a status.
    if (rc != 0)
        return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// "Pages:" of pdfinfo, or -1.
int pdf_page_count(const std::string& path)
{
    const auto info = run_tool({"pdfinfo", path});
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        // Six is the length of "Pages:", and atoi skips the spaces that follow, so "Pages:   3"
        // gives 3.
        if (line.starts_with("Pages:"))
            return std::atoi(line.c_str() + 6);
    }
    return -1;
}

// Bad JSON is reported with EXPECT, since ASSERT can't be used in a function that returns a value.
// The test then goes on with a default value.
json::Value params(std::string_view text)
{
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : json::Value();
}

// Gives one string for success and failure alike, so a comparison with an expected error text
// shows the returned JSON if the command succeeds after all.
std::string outcome(const Result<json::Value>& result)
{
    return result ? result->to_compact() : result.error().message();
}

// Numbered paragraphs, each on a page of its own.
doc::Document pages_document(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\nPage " : "Page ") + std::to_string(i);
    doc::Document document = doc::document_from_plain_text(text);
    // Starts at 1 because the first paragraph opens page 1 without a break.
    for (std::size_t i = 1; i < document.body.size(); ++i)
        document.body[i].make_mut().paragraph()->edit().props().pageBreakBefore = true;
    return document;
}

// Gives a braced list a definite type, so that the variant in the case table takes it as the
// vector of indexes.
std::vector<std::size_t> indexes(std::initializer_list<std::size_t> list) { return list; }

TEST(PageRanges, ReadTheTypedText)
{
    struct Case {
        std::string text;
        std::size_t pages;
        std::variant<std::vector<std::size_t>, std::string> expected;
    };
    // The results are sorted and free of duplicates: "5, 1-3, 2" gives the same list as "1-3, 5".
    // An open end reaches to the first or last page, so "8-" of 10 pages gives 7, 8, 9. Spaces
    // inside a number are dropped and a semicolon separates, so "1 0;+2" means pages 10 and 2. One
    // bad part refuses the whole text, even after a good one. The last case has two faults and
    // shows that the length is checked before the page count.
    const Case cases[] = {
        {"1-3, 5", 10, indexes({0, 1, 2, 4})},
        {"5, 1-3, 2", 10, indexes({0, 1, 2, 4})},
        {"-3", 10, indexes({0, 1, 2})},
        {"8-", 10, indexes({7, 8, 9})},
        {"1 0;+2", 10, indexes({1, 9})},
        {"-", 10, std::string("`-` isn't a page or a range like 2-4")},
        {"3-1", 10, std::string("`3-1` runs backwards")},
        {"0", 10, std::string("page 0 doesn't exist; the document has 10 pages")},
        {"11", 10, std::string("page 11 doesn't exist; the document has 10 pages")},
        {"2", 1, std::string("page 2 doesn't exist; the document has 1 page")},
        {"2, x7", 10, std::string("`x7` isn't a page or a range like 2-4")},
        {"99999999999999999999", 10, std::string("`99999999999999999999` isn't a page or a range like 2-4")},
        {" ,; , ", 10, std::string("type the pages to print, like 1-3, 5")},
        {"1", 0, std::string("the document has no pages")},
        {std::string(501, ','), 0, std::string("the page range is too long")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_page_ranges(c.text, c.pages);
        if (const auto* list = std::get_if<std::vector<std::size_t>>(&c.expected)) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *list);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), std::get<std::string>(c.expected));
        }
    }
}

TEST(PrintPlan, ChoosesOrdersAndCopiesPages)
{
    // start and end are the first and last page of the selection, counted from 0; end may lie
    // beyond the last page.
    struct Case {
        std::string params;
        std::size_t pages;
        std::size_t start;
        std::size_t end;
        std::variant<PrintPlan, std::string> expected;
    };
    // A plan holds the page sequence, the number of chosen pages and the copies. Pages 2-3 twice
    // give 1, 2, 1, 2 collated and 1, 1, 2, 2 uncollated. Parity goes by page number, so odd pages
    // have indexes 0 and 2. An explicit "all" overrides the typed pages. A current page of 9 in 4
    // pages becomes index 3. Copies are cut to whole numbers from 1 to 999, and a string counts as
    // 1. The job limit applies to the product: 5 × 999 = 4995 passes, 6 × 834 = 5004 is refused.
    const Case cases[] = {
        {"{}", 3, 0, 0, PrintPlan{{0, 1, 2}, 3, 1}},
        {"[1, 2]", 2, 0, 0, PrintPlan{{0, 1}, 2, 1}},
        {R"({"pages": "2-3", "copies": 2})", 5, 0, 0, PrintPlan{{1, 2, 1, 2}, 2, 2}},
        {R"({"pages": "2-3", "copies": 2, "collate": false})", 5, 0, 0, PrintPlan{{1, 1, 2, 2}, 2, 2}},
        {R"({"pages": "2-3", "collate": "no"})", 5, 0, 0, PrintPlan{{1, 2}, 2, 1}},
        {R"({"pages": "4", "range": "all"})", 2, 0, 0, PrintPlan{{0, 1}, 2, 1}},
        {R"({"pages": "  "})", 2, 0, 0, PrintPlan{{0, 1}, 2, 1}},
        {R"({"range": "current"})", 4, 2, 3, PrintPlan{{2}, 1, 1}},
        {R"({"range": "current"})", 4, 9, 9, PrintPlan{{3}, 1, 1}},
        {R"({"range": "selection"})", 5, 2, 2, PrintPlan{{2}, 1, 1}},
        {R"({"range": "selection"})", 5, 1, 40, PrintPlan{{1, 2, 3, 4}, 4, 1}},
        {R"({"parity": "odd"})", 4, 0, 0, PrintPlan{{0, 2}, 2, 1}},
        {R"({"parity": "even"})", 4, 0, 0, PrintPlan{{1, 3}, 2, 1}},
        {R"({"copies": 1000})", 1, 0, 0, PrintPlan{std::vector<std::size_t>(999, 0), 1, 999}},
        {R"({"copies": -2})", 1, 0, 0, PrintPlan{{0}, 1, 1}},
        {R"({"copies": "3"})", 1, 0, 0, PrintPlan{{0}, 1, 1}},
        {R"({"copies": 2.9})", 1, 0, 0, PrintPlan{{0, 0}, 1, 2}},
        {R"({"copies": 999})", 5, 0, 0, std::string()},
        {R"({"range": "custom"})", 3, 0, 0, std::string("type the pages to print, like 1-3, 5")},
        {R"({"range": "some"})", 3, 0, 0, std::string("unknown range `some`; use all, current, selection or custom")},
        {R"({"parity": "both"})", 3, 0, 0, std::string("unknown parity `both`; use all, odd or even")},
        {R"({"orientation": "Landscape"})", 3, 0, 0,
         std::string("unknown orientation `Landscape`; use auto, portrait or landscape")},
        {R"({"range": "selection", "parity": "even"})", 3, 0, 0,
         std::string("no pages to print with these settings")},
        {R"({"copies": 834})", 6, 0, 0,
         std::string("6 pages \u00d7 834 copies is more than the 5000 pages one print job can hold")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const auto got = print_plan(params(c.params), c.pages, c.start, c.end);
        // An expected empty string is a marker, not an error text: it stands for the case that
        // must succeed but whose sequence is too long to write out, so only its length is
        // compared.
        if (const auto* plan = std::get_if<PrintPlan>(&c.expected)) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *plan);
        } else if (std::get<std::string>(c.expected).empty()) {
            // 5 pages of 999 copies stay within one job.
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(got->sequence.size(), 4995U);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), std::get<std::string>(c.expected));
        }
    }
}

TEST(PagePixels, ScaleRoundsUpAndClamps)
{
    struct Case {
        float width;
        float height;
        float scale;
        PixelSize expected;
    };
    // Each side is rounded up by itself and kept between 1 and 16000. A width of 100.1 gives 101,
    // a height of 0 still gives one pixel, and 3000 at scale 8 would be 24000 and is cut to 16000.
    const Case cases[] = {
        {600, 800, 2, {1200, 1600}},
        {600, 800, 8, {4800, 6400}},
        {0.2F, 10, 1, {1, 10}},
        {100.1F, 0, 1, {101, 1}},
        {3000, 3000, 8, {16000, 16000}},
        {10, 5e6F, 0.1F, {1, 16000}},
        {10, 5e6F, 0.01F, {1, 10000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.scale));
        EXPECT_EQ(page_pixel_size(c.width, c.height, c.scale), c.expected);
    }
}

TEST_F(ExportCommands, ExportPdfNamesItsFileAndWritesAValidPdf)
{
    const Scratch dir;
    Session session = session_new(pages_document(3));
    struct Case {
        std::string given;
        std::string written;
    };
    // The ending is matched without regard to case and kept as typed. Only a real ending at the
    // very end of the name counts, so "pdf" and "notes.pdf.txt" both get ".pdf" added.
    const Case cases[] = {
        {dir.path("upper.PDF"), dir.path("upper.PDF")},
        {dir.path("report"), dir.path("report.pdf")},
        {dir.path("pdf"), dir.path("pdf.pdf")},
        {dir.path("notes.pdf.txt"), dir.path("notes.pdf.txt.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // A compactPdf value that is not a boolean does not make the command fail.
        const auto result = execute(session, "file.exportPdf",
                                    json::Value::object({{"path", c.given}, {"compactPdf", "yes"}}));
        ASSERT_TRUE(result) << outcome(result);
        EXPECT_EQ(result->get("path")->str(), c.written);
        EXPECT_FALSE(result->get("markup")->boolean());
        EXPECT_EQ(run_tool({"qpdf", "--check", c.written}).status, 0);
        EXPECT_EQ(pdf_page_count(c.written), 3);
    }
    const auto compact =
        execute(session, "file.exportPdf", json::Value::object({{"path", dir.path("c.pdf")}, {"compactPdf", true}}));
    ASSERT_TRUE(compact) << outcome(compact);
    EXPECT_EQ(run_tool({"qpdf", "--check", dir.path("c.pdf")}).status, 0);

    // With no markup parameter given, the session option decides, and the result reports which way
    // it went.
    session.options.printMarkup = true;
    const auto marked = execute(session, "file.exportPdf", json::Value::object({{"path", dir.path("m.pdf")}}));
    ASSERT_TRUE(marked) << outcome(marked);
    EXPECT_TRUE(marked->get("markup")->boolean());

    EXPECT_EQ(outcome(execute(session, "file.exportPdf", params(R"({"path": 7})"))),
              "bad parameters: `path` (string) is required");
    EXPECT_FALSE(session.modified);
    // The directory does not exist, so the write itself fails. That is reported as Failed and
    // begins with the path, unlike a bad parameter, which is refused under a message of its own.
    const std::string blocked = dir.path("missing/x.pdf");
    const auto failed = execute(session, "file.exportPdf", json::Value::object({{"path", blocked}}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), CommandErrorKind::Failed);
    EXPECT_TRUE(failed.error().text().starts_with(blocked + ": ")) << failed.error().text();
}

TEST_F(ExportCommands, ExportPngPicksThePageAndItsSize)
{
    const Scratch dir;
    // Small pages keep the pictures at the largest scale small.
    doc::Document document = pages_document(3);
    document.lastSection.pageW = 200;
    document.lastSection.pageH = 240;
    Session session = session_new(std::move(document));
    const float width = session.document.lastSection.pageW;
    const float height = session.document.lastSection.pageH;
    struct Case {
        std::string params;
        float scale;
    };
    // Pages are counted from 1, yet 0 and -3 are accepted. The scale is 2 when it is absent or not
    // a number, and otherwise limited to 0.1 up to 8, so 100 becomes 8 and 0 becomes 0.1.
    const Case cases[] = {
        {R"({"page": 0})", 2},
        {R"({"page": -3, "scale": "big"})", 2},
        {R"({"page": 2.9, "scale": 100})", 8},
        {R"({"page": 3, "scale": 0})", 0.1F},
        {R"({"scale": 1})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        json::Value given = params(c.params);
        given.as_object()->set("path", json::Value(dir.path("p.png")));
        const auto result = execute(session, "file.exportPng", given);
        ASSERT_TRUE(result) << outcome(result);
        // The expected size comes from the function tested in PagePixels, so this checks only
        // which scale the command settled on. At scale 8 the 200 by 240 page gives 1600 by 1920.
        const PixelSize expected = page_pixel_size(width, height, c.scale);
        EXPECT_EQ(result->get("width")->u64(), expected.width);
        EXPECT_EQ(result->get("height")->u64(), expected.height);
        EXPECT_EQ(result->get("bytes")->u64(), std::filesystem::file_size(dir.path("p.png")));
        std::ifstream png(dir.path("p.png"), std::ios::binary);
        char signature[8] = {};
        png.read(signature, 8);
        // The PNG signature has its name in bytes 1 to 3, after a first byte that is not text.
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    }
    // Above the last page there is no adjustment as there is below 1: page 4 of 3 is refused and
    // no file is left.
    EXPECT_EQ(outcome(execute(session, "file.exportPng",
                              json::Value::object({{"path", dir.path("q.png")}, {"page", 4}}))),
              "bad parameters: no page 4");
    EXPECT_FALSE(std::filesystem::exists(dir.path("q.png")));
    EXPECT_EQ(outcome(execute(session, "file.exportPng", params("{}"))), "bad parameters: `path` (string) is required");
}

// "Page size:" of pdfinfo for one page, as "W x H".
std::string pdf_page_size(const std::string& path, int page)
{
    const std::string number = std::to_string(page);
    const auto info = run_tool({"pdfinfo", "-f", number, "-l", number, path});
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        // With -f and -l pdfinfo puts the page number inside the label, as in "Page    1 size: 612
        // x 792 pts (letter)", so the start of the line and "size:" are matched apart. Cutting
        // after "size:", past the spaces and before " pts" leaves "612 x 792".
        const auto at = line.find("size:");
        if (line.starts_with("Page") && at != std::string::npos) {
            std::string size = line.substr(at + 5);
            size = size.substr(size.find_first_not_of(' '));
            return size.substr(0, size.find(" pts"));
        }
    }
    return {};
}

TEST_F(ExportCommands, PrintPdfTurnsThePagesToTheOrientationAsked)
{
    // A portrait Letter section, then a landscape one: auto keeps each as it is, portrait and
    // landscape turn every page, and the text still reaches every page.
    // The section break alone starts the second page.
    doc::Document document = doc::document_from_plain_text("Page 1\nPage 2");
    doc::SectionProps first;
    first.pageW = 612, first.pageH = 792;
    first.marginTop = 72, first.marginBottom = 72, first.marginLeft = 90, first.marginRight = 54;
    // The properties of a section sit on the paragraph that ends it; those of the final section
    // are in lastSection. Paragraph 0 is therefore the portrait page and paragraph 1 the landscape
    // one.
    doc::make_block_mut(document.body[0]).paragraph()->edit().section() = first;
    document.lastSection.pageW = 792, document.lastSection.pageH = 612, document.lastSection.landscape = true;
    const Scratch dir;
    Session session = session_new(std::move(document));
    const doc::Document before = session.document;

    struct Case {
        std::string_view orientation;
        std::string first, second;
    };
    const Case cases[] = {
        {"", "612 x 792", "792 x 612"},
        {"auto", "612 x 792", "792 x 612"},
        {"landscape", "792 x 612", "792 x 612"},
        {"portrait", "612 x 792", "612 x 792"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        json::Value p = json::Value::object({{"path", dir.path("turned.pdf")}});
        // The empty case leaves the parameter out altogether, which has to give the same pages as
        // "auto".
        if (!c.orientation.empty())
            p.set("orientation", json::Value(std::string(c.orientation)));
        const auto result = execute(session, "file.printPdf", p);
        ASSERT_TRUE(result) << outcome(result);
        ASSERT_EQ(pdf_page_count(dir.path("turned.pdf")), 2);
        EXPECT_EQ(pdf_page_size(dir.path("turned.pdf"), 1), c.first);
        EXPECT_EQ(pdf_page_size(dir.path("turned.pdf"), 2), c.second);
        const auto text = run_tool({"pdftotext", dir.path("turned.pdf"), "-"});
        EXPECT_NE(text.out.find("Page 1"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Page 2"), std::string::npos) << text.out;
    }
    // Printing turns a copy: the document keeps its own pages.
    EXPECT_EQ(doc::section_list(session.document), doc::section_list(before));
    EXPECT_EQ(outcome(execute(session, "file.printPdf",
                              json::Value::object({{"path", dir.path("x.pdf")}, {"orientation", "sideways"}}))),
              "bad parameters: unknown orientation `sideways`; use auto, portrait or landscape");
    EXPECT_FALSE(std::filesystem::exists(dir.path("x.pdf")));
}

TEST(PrintOrientation, TurnsTheMarginsWithThePaper)
{
    doc::Document document = doc::document_from_plain_text("One");
    document.lastSection.pageW = 612, document.lastSection.pageH = 792, document.lastSection.landscape = false;
    document.lastSection.marginTop = 10, document.lastSection.marginRight = 20;
    document.lastSection.marginBottom = 30, document.lastSection.marginLeft = 40;
    // The four margins differ so that each can be followed. The sheet turns clockwise: top 10
    // becomes right, right 20 becomes bottom, bottom 30 becomes left and left 40 becomes top.
    const doc::SectionProps turned = oriented_for_print(document, PrintOrientation::Landscape).lastSection;
    EXPECT_TRUE(turned.landscape);
    EXPECT_FLOAT_EQ(turned.pageW, 792);
    EXPECT_FLOAT_EQ(turned.pageH, 612);
    // The top edge of the portrait sheet becomes its left edge.
    EXPECT_FLOAT_EQ(turned.marginLeft, 30);
    EXPECT_FLOAT_EQ(turned.marginTop, 40);
    EXPECT_FLOAT_EQ(turned.marginRight, 10);
    EXPECT_FLOAT_EQ(turned.marginBottom, 20);
    // Turned back it is the page it was.
    EXPECT_EQ(oriented_for_print(oriented_for_print(document, PrintOrientation::Landscape), PrintOrientation::Portrait)
                  .lastSection,
              document.lastSection);
    // A file that sized its page wide but never said landscape still prints wide when asked to.
    document.lastSection.pageW = 792, document.lastSection.pageH = 612;
    // The landscape flag is still false here, so the choice to turn goes by width and height: 792
    // by 612 stays as it is for landscape and is turned for portrait.
    EXPECT_FLOAT_EQ(oriented_for_print(document, PrintOrientation::Landscape).lastSection.pageW, 792);
    EXPECT_FLOAT_EQ(oriented_for_print(document, PrintOrientation::Portrait).lastSection.pageW, 612);
}

TEST_F(ExportCommands, PrintPdfWritesThePlannedPages)
{
    const Scratch dir;
    Session session = session_new(pages_document(4));
    const auto result = execute(session, "file.printPdf",
                                json::Value::object({{"path", dir.path("print")},
                                                     {"pages", "2-3"},
                                                     {"copies", 2},
                                                     {"collate", false}}));
    ASSERT_TRUE(result) << outcome(result);
    EXPECT_EQ(result->get("path")->str(), dir.path("print.pdf"));
    // "pages" counts the sheets written, 2 chosen pages × 2 copies = 4, while "chosen" counts the
    // pages before copying.
    EXPECT_EQ(result->get("pages")->u64(), 4U);
    EXPECT_EQ(result->get("chosen")->u64(), 2U);
    EXPECT_EQ(result->get("copies")->u64(), 2U);
    EXPECT_EQ(result->get("bytes")->u64(), std::filesystem::file_size(dir.path("print.pdf")));
    EXPECT_EQ(run_tool({"qpdf", "--check", dir.path("print.pdf")}).status, 0);
    EXPECT_EQ(pdf_page_count(dir.path("print.pdf")), 4);
    // The second planned page is page 2 again: uncollated copies come together.
    const auto second = run_tool({"pdftotext", "-f", "2", "-l", "2", dir.path("print.pdf"), "-"});
    EXPECT_NE(second.out.find("Page 2"), std::string::npos) << second.out;

    const auto upper = execute(session, "file.printPdf", json::Value::object({{"path", dir.path("UP.PDF")}}));
    ASSERT_TRUE(upper) << outcome(upper);
    EXPECT_EQ(upper->get("path")->str(), dir.path("UP.PDF"));

    const auto refused =
        execute(session, "file.printPdf", json::Value::object({{"path", dir.path("none")}, {"pages", "9"}}));
    EXPECT_EQ(outcome(refused), "bad parameters: page 9 doesn't exist; the document has 4 pages");
    // Looks for the name with the ending added, since that is the file a successful run would have
    // written.
    EXPECT_FALSE(std::filesystem::exists(dir.path("none.pdf")));
    EXPECT_EQ(outcome(execute(session, "file.printPdf", params("{}"))), "bad parameters: `path` (string) is required");
}

// A marked-up PDF carries the comments in balloons only while comments are shown; the tracked
// changes are marked up either way.
TEST_F(ExportCommands, AMarkedUpPdfShowsCommentsOnlyWhileTheyAreShown)
{
    const Scratch dir;
    Session session = session_new(doc::document_from_plain_text("a commented word"));
    // Offsets 2 to 11 cover the nine letters of "commented".
    session.selection = Selection{doc::body_pos(0, 2), doc::body_pos(0, 11)};
    ASSERT_TRUE(execute(session, "review.newComment", json::Value::object({{"text", "Balloonnote"}})));
    ASSERT_TRUE(execute(session, "review.trackChanges", json::Value::object({{"value", true}})));
    // The caret goes to the start so the typed text is inserted there, instead of replacing the
    // selected word that carries the comment.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 0)};
    const auto typed = execute(session, "text.insert", json::Value::object({{"text", "Trackedinsert "}}));
    ASSERT_TRUE(typed) << outcome(typed);
    ASSERT_TRUE(execute(session, "file.printMarkup", json::Value::object({{"value", "yes"}})))
        << "a value that is not a boolean toggles";
    ASSERT_TRUE(session.options.printMarkup);
    struct Case {
        bool comments_shown;
        bool balloon;
    };
    // Only the comment display changes between the two exports. The tracked insertion must be in
    // both texts, which shows that hiding comments does not switch off markup as a whole.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.comments_shown);
        session.options.markup.comments = c.comments_shown;
        const std::string path = dir.path(c.comments_shown ? "shown.pdf" : "hidden.pdf");
        const auto written = execute(session, "file.exportPdf", json::Value::object({{"path", path}}));
        ASSERT_TRUE(written) << outcome(written);
        EXPECT_TRUE(written->get("markup")->boolean()) << "markup follows Print Markup when not given";
        const auto text = run_tool({"pdftotext", path, "-"});
        EXPECT_EQ(text.out.find("Balloonnote") != std::string::npos, c.balloon) << text.out;
        EXPECT_NE(text.out.find("Trackedinsert"), std::string::npos) << text.out;
    }
}

// The numeral setting of the view reaches page output: its text layer gives the digits as drawn.
TEST_F(ExportCommands, PdfOutputDrawsTheDigitsTheViewAsksFor)
{
    const Scratch dir;
    Session session = session_new(pages_document(2));
    ASSERT_TRUE(execute(session, "view.numeral", json::Value::object({{"value", "hindi"}})));
    for (std::string_view command : {"file.printPdf", "file.exportPdf"}) {
        SCOPED_TRACE(command);
        // Dropping the five characters of "file." gives each command its own file, printPdf.pdf
        // and exportPdf.pdf, so the second check can't read the output of the first.
        const std::string path = dir.path(std::string(command.substr(5)) + ".pdf");
        ASSERT_TRUE(execute(session, command, json::Value::object({{"path", path}})));
        const auto text = run_tool({"pdftotext", path, "-"});
        // U+0661 and U+0662 are the Arabic-Indic digits one and two. The check that "Page 1" is
        // absent rules out text that carries both forms.
        EXPECT_NE(text.out.find("Page \u0661"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Page \u0662"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("Page 1"), std::string::npos) << text.out;
    }
}

TEST_F(ExportCommands, SavingToPageFormatsLeavesTheSessionUnbound)
{
    const Scratch dir;
    Session session = session_new(pages_document(2));
    session.file_path = "original.docx";
    // Set by hand so that a save which cleared the flag would show. A PDF or PNG is a copy: the
    // session stays bound to its document and still has unsaved changes.
    session.modified = true;
    for (const char* name : {"copy.pdf", "copy.png"}) {
        SCOPED_TRACE(name);
        const auto result = execute(session, "file.save", json::Value::object({{"path", dir.path(name)}}));
        ASSERT_TRUE(result) << outcome(result);
        EXPECT_TRUE(result->get("saved")->boolean());
        EXPECT_EQ(session.file_path, "original.docx");
        EXPECT_TRUE(session.modified);
    }
    EXPECT_EQ(run_tool({"qpdf", "--check", dir.path("copy.pdf")}).status, 0);
    EXPECT_EQ(pdf_page_count(dir.path("copy.pdf")), 2);
    EXPECT_GT(std::filesystem::file_size(dir.path("copy.png")), 0U);
}

TEST_F(ExportCommands, LayoutSummaryDescribesEachPage)
{
    Session blank = session_new(doc::new_document());
    const auto one = execute(blank, "document.layout", params("{}"));
    ASSERT_TRUE(one) << outcome(one);
    ASSERT_EQ(one->get("pages")->as_array()->size(), 1U);
    ASSERT_TRUE(one->get("caret")->is_object()) << one->to_compact();
    EXPECT_EQ(one->get("caret")->get("page")->u64(), 0U);
    EXPECT_TRUE(one->get("ms")->is_number());

    Session session = session_new(pages_document(3));
    // Block 2 stands alone on the third page, so the caret must be reported on page index 2.
    session.selection.anchor = session.selection.focus = doc::Pos{doc::StoryRef::body(), {2}, 2};
    const auto three = execute(session, "document.layout", params("{}"));
    ASSERT_TRUE(three) << outcome(three);
    const auto& pages = *three->get("pages")->as_array();
    ASSERT_EQ(pages.size(), 3U);
    // Each paragraph fills a page of its own, so page i starts with block i and has one line.
    // "number" counts from 1, while "firstBlock", "section" and the caret's "page" count from 0.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].get("number")->u64(), i + 1);
        EXPECT_EQ(pages[i].get("firstBlock")->u64(), i);
        EXPECT_EQ(pages[i].get("lines")->u64(), 1U);
        EXPECT_EQ(pages[i].get("section")->u64(), 0U);
        EXPECT_TRUE(pages[i].get("header")->is_null());
        EXPECT_DOUBLE_EQ(pages[i].get("w")->f64(), session.document.lastSection.pageW);
    }
    EXPECT_EQ(three->get("caret")->get("page")->u64(), 2U);
}

}
}
