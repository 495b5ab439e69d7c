// Printing through a real spooler: the program on a virtual display hands its pages to a private
// cupsd whose printer writes PDF files, and the pages that come out are the export's pages.

#include "support/private_cups.h"
#include "system_fixtures.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;
using testing_support::PrivateCups;

class SystemPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        if (::access("/usr/bin/pdftotext", X_OK) != 0 || ::access("/usr/bin/lp", X_OK) != 0)
            GTEST_SKIP() << "pdftotext or lp is not installed (scripts/setup installs them)";
        const std::string problem = cups.start();
        if (!problem.empty())
            GTEST_SKIP() << problem;
        scratch = fs::temp_directory_path() / ("calvera-print-test-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        program.emplace(xvfb.display(), scratch / "home",
                        std::vector<std::pair<std::string, std::string>>{{"CUPS_SERVER", cups.socket()}});
        ASSERT_EQ(program->start(), "");
    }
    void TearDown() override
    {
        program.reset();
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    // The text of one page of a PDF, as pdftotext reads it.
    std::string page_text(const fs::path& pdf, int page)
    {
        const auto r = testing::run_process({"/usr/bin/pdftotext", "-f", std::to_string(page), "-l",
                                             std::to_string(page), "-layout", pdf.string(), "-"},
                                            testing::current_environment(), scratch.string());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    int page_count(const fs::path& pdf)
    {
        const auto r = testing::run_process({"/usr/bin/pdfinfo", pdf.string()}, testing::current_environment(),
                                            scratch.string());
        const auto at = r.out.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
    }

    json::Value status()
    {
        const json::Value reply = program->call("ui.printStatus");
        return reply.get("result") ? *reply.get("result") : json::Value();
    }

    // Looks for the destinations and waits until the private printer is chosen.
    void find_the_printer()
    {
        ASSERT_TRUE(ok(program->call("ui.printers")));
        auto ready = [](const json::Value& s) { return s.get("ready") && s.get("ready")->as_bool() == true; };
        const json::Value found = poll_until([&] { return status(); }, ready);
        ASSERT_TRUE(ready(found)) << found.to_compact();
        EXPECT_EQ(found.get("printer")->to_compact(), std::string("\"") + PrivateCups::kPrinter + "\"");
    }

    json::Value wait_for_outcome()
    {
        return poll_until([&] { return status(); },
                          [](const json::Value& s) {
                              const json::Value* st = s.get("status");
                              return st && st->is_string() && st->str() != "submitting";
                          });
    }

    testing::VirtualDisplay xvfb;
    PrivateCups cups;
    fs::path scratch;
    std::optional<Instance> program;
};

TEST_F(SystemPrint, PagesTwoToFiveInTwoCopiesComeOutAsTheExportsPages)
{
    for (int page = 1; page <= 12; ++page) {
        const std::string text = "Page " + std::to_string(page) + " of the printed document, الصفحة " +
                                 std::to_string(page);
        ASSERT_TRUE(ok(program->command("text.insert", json::Value::object({{"text", text}}))));
        if (page < 12) {
            ASSERT_TRUE(ok(program->command("text.pageBreak")));
        }
    }
    const fs::path exported = scratch / "all.pdf";
    ASSERT_TRUE(ok(program->command("file.exportPdf", json::Value::object({{"path", exported.string()}}))));
    ASSERT_EQ(page_count(exported), 12);

    find_the_printer();
    const json::Value started = program->call(
        "ui.print", json::Value::object({{"printer", PrivateCups::kPrinter}, {"pages", "2-5"}, {"copies", 2}}));
    ASSERT_TRUE(ok(started)) << started.to_compact();
    const json::Value outcome = wait_for_outcome();
    ASSERT_EQ(outcome.get("status")->to_compact(), "\"submitted\"") << outcome.to_compact();
    EXPECT_NE(outcome.get("text")->to_compact().find(PrivateCups::kPrinter), std::string::npos) << outcome.to_compact();

    // The spooler runs the backend after lp has its answer: wait for both copies.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cups.printed().size() < 2 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(milliseconds(50));
    const auto printed = cups.printed();
    ASSERT_EQ(printed.size(), 2U) << cups.log();
    for (const fs::path& copy : printed) {
        SCOPED_TRACE(copy.filename().string());
        ASSERT_EQ(page_count(copy), 4);
        for (int page = 1; page <= 4; ++page) {
            const std::string text = page_text(copy, page);
            EXPECT_EQ(text, page_text(exported, page + 1)) << "page " << page;
            EXPECT_NE(text.find("Page " + std::to_string(page + 1) + " of"), std::string::npos) << text;
        }
    }
}

// With "Update fields before printing" on in Options, a field whose shown result went stale
// prints, and stays in the document, as it computes now.
TEST_F(SystemPrint, FieldsAreUpdatedBeforeAPrintWhenOptionsAsks)
{
    program.reset();
    fs::create_directories(scratch / "home" / "calvera");
    {
        std::ofstream out(scratch / "home" / "calvera" / "ui.json");
        out << R"({"updateFieldsBeforePrint": true})";
    }
    program.emplace(xvfb.display(), scratch / "home",
                    std::vector<std::pair<std::string, std::string>>{{"CUPS_SERVER", cups.socket()}});
    ASSERT_EQ(program->start(), "");
    // The field shows the title it was inserted under; the title changes after it.
    ASSERT_TRUE(ok(program->command("file.properties", json::Value::object({{"title", "stale"}}))));
    ASSERT_TRUE(ok(program->command("text.insert", json::Value::object({{"text", "Title: "}}))));
    ASSERT_TRUE(ok(program->command("insert.field", json::Value::object({{"instr", "TITLE"}}))));
    ASSERT_TRUE(ok(program->command("file.properties", json::Value::object({{"title", "Quarterly"}}))));
    ASSERT_NE(program->text().find("stale"), std::string::npos) << program->text();

    find_the_printer();
    const json::Value started = program->call("ui.print", json::Value::object({{"printer", PrivateCups::kPrinter}}));
    ASSERT_TRUE(ok(started)) << started.to_compact();
    const json::Value outcome = wait_for_outcome();
    ASSERT_EQ(outcome.get("status")->to_compact(), "\"submitted\"") << outcome.to_compact();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cups.printed().empty() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(milliseconds(50));
    ASSERT_EQ(cups.printed().size(), 1U) << cups.log();
    const std::string printed = page_text(cups.printed().front(), 1);
    EXPECT_NE(printed.find("Title: Quarterly"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("stale"), std::string::npos) << printed;
    EXPECT_EQ(program->text().find("stale"), std::string::npos) << program->text();
}

TEST_F(SystemPrint, AStoppedSpoolerGivesItsOwnTextAndTheWindowStaysResponsive)
{
    ASSERT_TRUE(ok(program->command("text.insert", json::Value::object({{"text", "One page"}}))));
    find_the_printer();
    cups.stop();

    const json::Value started = program->call("ui.print", json::Value::object({{"printer", PrivateCups::kPrinter}}));
    ASSERT_TRUE(ok(started)) << started.to_compact();
    // The window answers while the job is with the spooler's command.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(ok(program->call("ui.inspect")));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    const json::Value outcome = wait_for_outcome();
    ASSERT_EQ(outcome.get("status")->to_compact(), "\"failed\"") << outcome.to_compact();

    // The text is what the spooler's own command says when it cannot reach the spooler.
    const auto lp = testing::run_process(
        {"/usr/bin/lp", "-d", PrivateCups::kPrinter},
        testing::with_env(testing::current_environment(), "CUPS_SERVER", cups.socket()), scratch.string());
    ASSERT_NE(lp.status, 0);
    std::string said = lp.err;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    // It names itself by the path it was started with; the program starts it by name.
    if (said.starts_with("/usr/bin/"))
        said.erase(0, 9);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(outcome.get("text")->to_compact(), json::Value(said).to_compact());
    EXPECT_EQ(program->text(), "One page");
}

// The Print page's own widgets: the panel finds the printer by itself, and the printer, the pages
// and the copies chosen on the page are what the spooler prints.
TEST_F(SystemPrint, ThePrintPageSendsItsPrinterPagesAndCopies)
{
    for (int page = 1; page <= 6; ++page) {
        ASSERT_TRUE(ok(program->command("text.insert", json::Value::object({{"text", "Sheet " + std::to_string(page)}}))));
        if (page < 6) {
            ASSERT_TRUE(ok(program->command("text.pageBreak")));
        }
    }
    const fs::path exported = scratch / "all.pdf";
    ASSERT_TRUE(ok(program->command("file.exportPdf", json::Value::object({{"path", exported.string()}}))));
    ASSERT_TRUE(ok(program->call("ui.backstage", json::Value::object({{"value", true}, {"page", "print"}}))));

    // Where the last frame drew a widget; null until it drew it.
    const auto widget = [&](std::string_view id) {
        const json::Value report = program->call("ui.inspect", json::Value::object({{"widgets", true}}));
        const json::Value* widgets = report.get("result") ? report.get("result")->get("widgets") : nullptr;
        if (widgets && widgets->is_array()) {
            for (const json::Value& w : *widgets->as_array()) {
                if (w.get("id")->str() == id)
                    return w;
            }
        }
        return json::Value();
    };
    const auto click = [&](std::string_view id, int count = 1) {
        const json::Value w = poll_until([&] { return widget(id); }, [](const json::Value& v) { return !v.is_null(); });
        if (w.is_null())
            return false;
        const json::Array& r = *w.get("rect")->as_array();
        return ok(program->call("ui.click", json::Value::object({{"x", *r[0].as_f64() + *r[2].as_f64() / 2},
                                                                 {"y", *r[1].as_f64() + *r[3].as_f64() / 2},
                                                                 {"count", count}})));
    };
    // The panel looked for the destinations as it first showed, and chose the only one.
    const json::Value found = poll_until([&] { return status(); },
                                         [](const json::Value& s) { return s.get("ready") && s.get("ready")->as_bool() == true; });
    ASSERT_EQ(found.get("printer")->to_compact(), std::string("\"") + PrivateCups::kPrinter + "\"") << found.to_compact();
    for (const char* id : {"print.printer", "print.refresh", "print.copies", "print.duplex", "print.grayscale"})
        EXPECT_FALSE(widget(id).is_null()) << id;

    ASSERT_TRUE(click("filetab.print.range.3"));
    ASSERT_TRUE(click("filetab.print.pages"));
    ASSERT_TRUE(ok(program->call("ui.text", json::Value::object({{"text", "2-3"}}))));
    // A double click types into the copies field.
    ASSERT_TRUE(click("print.copies", 2));
    ASSERT_TRUE(ok(program->call("ui.text", json::Value::object({{"text", "2"}}))));
    ASSERT_TRUE(ok(program->call("ui.key", json::Value::object({{"key", "Enter"}}))));
    const json::Value printable = poll_until([&] { return widget("filetab.print.print"); }, [](const json::Value& w) {
        return !w.is_null() && w.get("enabled")->as_bool() == true;
    });
    ASSERT_FALSE(printable.is_null());
    std::this_thread::sleep_for(milliseconds(300));
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_system";
    fs::create_directories(folder);
    EXPECT_TRUE(ok(program->call("ui.screenshot", json::Value::object({{"path", (folder / "print-page-panel.png").string()}}))));

    ASSERT_TRUE(click("filetab.print.print"));
    const json::Value outcome = wait_for_outcome();
    ASSERT_EQ(outcome.get("status")->to_compact(), "\"submitted\"") << outcome.to_compact();
    // The page says where the job went.
    EXPECT_FALSE(poll_until([&] { return widget("filetab.print.status"); }, [](const json::Value& w) { return !w.is_null(); })
                     .is_null());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cups.printed().size() < 2 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(milliseconds(50));
    const auto printed = cups.printed();
    ASSERT_EQ(printed.size(), 2U) << cups.log();
    for (const fs::path& copy : printed) {
        SCOPED_TRACE(copy.filename().string());
        ASSERT_EQ(page_count(copy), 2);
        for (int page = 1; page <= 2; ++page)
            EXPECT_EQ(page_text(copy, page), page_text(exported, page + 1)) << "page " << page;
    }

    // In the Arabic interface the panel stands at the right, where the page's rows start.
    ASSERT_TRUE(ok(program->call("ui.language", json::Value::object({{"value", "ar"}}))));
    const json::Value mirrored = poll_until([&] { return widget("print.printer"); }, [&](const json::Value& w) {
        return !w.is_null() && *w.get("rect")->as_array()->at(0).as_f64() > 700;
    });
    ASSERT_FALSE(mirrored.is_null());
    EXPECT_GT(*mirrored.get("rect")->as_array()->at(0).as_f64(), 700) << mirrored.to_compact();
    // The grayscale box follows the two-sided choice, read from the right: beside it, with its
    // label at its left, or, when the column has no room left on that line, at the start of the
    // next line, under it.
    const auto left_of = [](const json::Value& w) { return *w.get("rect")->as_array()->at(0).as_f64(); };
    const auto top_of = [](const json::Value& w) { return *w.get("rect")->as_array()->at(1).as_f64(); };
    const auto right_of = [&](const json::Value& w) { return left_of(w) + *w.get("rect")->as_array()->at(2).as_f64(); };
    const json::Value grayscale = widget("print.grayscale"), duplex = widget("print.duplex");
    ASSERT_FALSE(grayscale.is_null() || duplex.is_null());
    if (std::abs(top_of(grayscale) - top_of(duplex)) < 4) {
        EXPECT_LE(right_of(grayscale), left_of(duplex));
        EXPECT_LT(left_of(duplex) - right_of(grayscale), 24) << grayscale.to_compact() << duplex.to_compact();
    } else {
        EXPECT_GT(top_of(grayscale), top_of(duplex)) << grayscale.to_compact() << duplex.to_compact();
        EXPECT_GT(left_of(grayscale), 700) << "the new line starts at the right: " << grayscale.to_compact();
    }
    // Print Markup's box is at the page's right edge too.
    const json::Value markup = widget("filetab.print.markup");
    ASSERT_FALSE(markup.is_null());
    EXPECT_GT(left_of(markup), 700) << markup.to_compact();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_TRUE(ok(program->call("ui.screenshot", json::Value::object({{"path", (folder / "print-page-panel-ar.png").string()}}))));
}

}
}
