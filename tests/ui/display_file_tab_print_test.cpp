// The File tab on a virtual display: Save As and Export, the Print page's preview, orientation, zoom
// and page stepping, and Info's core properties.

#include "display_file_tab_fixtures.h"
#include "picture_compare.h"

#include "render/picture.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_tab_fixtures;

// Drives the File tab of a program on a virtual display through requests, then judges the outcome
// from three sources: the reported widgets and drawn texts, the files written, and the pixels of a
// screenshot. The tests start from a fresh document, open a File tab page with show_page, act on
// widgets by id and poll, because the program answers a click some time later. A wait therefore
// has to come before the check that depends on it. The saving tests cannot operate a file dialog,
// so their fixtures supply the paths in advance through dialog_answers, and the tests then look
// for files at those same paths. State carries over within a test, so later steps rely on the
// page, zoom or choice left by earlier ones.
class FileTabSaving : public FileTabDesktop {
protected:
    // The answers stand in the order in which the test reaches its dialogs: Save As, Export, then
    // the Print page's PDF button. Moving a step in the test means moving its answer too.
    std::vector<std::string> dialog_answers() override
    {
        return {"path:" + (saving_home() / "saved.odt").string(), "path:" + (saving_home() / "exported.pdf").string(),
                "path:" + (saving_home() / "printed.pdf").string()};
    }
    // The fixture's folder, known before SetUp makes it.
    static fs::path saving_home() { return fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid())); }
};

// Makes three files in one run. The ODT is judged by its first bytes, the two PDFs by qpdf, and
// the printed one by its page count as well.
TEST_F(FileTabSaving, SaveAsWritesTheChosenFormatAndExportWritesACleanPdf)
{
    run("file.new", json::Value::object({{"template", "letter"}}));
    show_page("saveAs");
    until_widget("filetab.saveAs.odt");
    keep_screenshot("save-as");
    ASSERT_TRUE(click_widget("filetab.saveAs.odt"));
    // The bool is wrapped in a json::Value because poll_until works on JSON values. The result is
    // dropped here, so the assertion that follows is what fails the test if the file never
    // appears.
    poll_until([&] { return json::Value(fs::exists(home / "saved.odt")); }, [](const json::Value& v) { return v == json::Value(true); });
    ASSERT_TRUE(fs::exists(home / "saved.odt"));
    const std::vector<std::uint8_t> odt = read_bytes(home / "saved.odt");
    // An ODT is a ZIP whose first entry is an uncompressed "mimetype" file. The 30-byte entry
    // header, the 8-byte name and the 39-byte type end at byte 77, so 100 bytes hold them all. The
    // min keeps the range valid for a shorter file.
    const std::string head(odt.begin(), odt.begin() + std::min<std::size_t>(odt.size(), 100));
    EXPECT_TRUE(head.starts_with("PK"));
    EXPECT_NE(head.find("application/vnd.oasis.opendocument.text"), std::string::npos);

    show_page("export");
    until_widget("filetab.export.pdf-bilevel");
    keep_screenshot("export");
    ASSERT_TRUE(click_widget("filetab.export.pdf"));
    // Existence alone would end the wait on a file that has been created but is still empty, so
    // the size is part of the condition.
    poll_until([&] { return json::Value(fs::exists(home / "exported.pdf") && fs::file_size(home / "exported.pdf") > 0); },
               [](const json::Value& v) { return v == json::Value(true); });
    ASSERT_TRUE(fs::exists(home / "exported.pdf"));
    // qpdf --check exits with 0 when it finds neither errors nor warnings, so a PDF that merely
    // opens is not enough.
    EXPECT_EQ(run_quietly("qpdf --check '" + (home / "exported.pdf").string() + "'"), 0);

    // Printing to a PDF takes the Print page's choices: the odd pages of a two-page document.
    run("file.new", json::Value::object({{"template", "sample"}}));
    show_page("print");
    ASSERT_TRUE(click_widget("filetab.print.parity.1"));
    // Waits until the odd-pages choice is reported as checked, so that the PDF button is not
    // pressed with the old choice. The match is on compact JSON text and needs checked, enabled
    // and id to be neighbours in exactly this order.
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        return widgets && widgets->to_compact().find(R"("checked":true,"enabled":true,"id":"filetab.print.parity.1")") != std::string::npos;
    });
    ASSERT_TRUE(click_widget("filetab.print.pdf"));
    const fs::path printed = home / "printed.pdf";
    poll_until([&] { return json::Value(fs::exists(printed) && fs::file_size(printed) > 0); },
               [](const json::Value& v) { return v == json::Value(true); });
    ASSERT_TRUE(fs::exists(printed));
    EXPECT_EQ(run_quietly("qpdf --check '" + printed.string() + "'"), 0);
    const json::Value info = run("file.info");
    const std::uint64_t pages = info.get("pages")->as_u64().value_or(0);
    // With a single page, the odd pages would be the whole document and the count below would
    // prove nothing about the choice.
    ASSERT_GE(pages, 2u);
    const std::string count_file = (home / "count.txt").string();
    // std::system hands back an exit status, not output, so the page count goes through a file.
    ASSERT_EQ(std::system(("qpdf --show-npages '" + printed.string() + "' > '" + count_file + "'").c_str()), 0);
    // Odd pages of n are (n + 1) / 2 in whole numbers: 3 pages give 2 (pages 1 and 3), and 4 pages
    // also give 2.
    EXPECT_EQ(std::stoul(testing::read_whole(count_file)), (pages + 1) / 2);
}

// Exports the document, has pdftocairo draw page 1 at the size the preview has on screen, cuts the
// same rectangle out of a screenshot and compares the two pictures.
TEST_F(FileTabDesktop, PrintPreviewShowsThePagesThePdfExportDraws)
{
    run("file.new", json::Value::object({{"template", "report"}}));
    const fs::path pdf = home / "print.pdf";
    run("file.exportPdf", json::Value::object({{"path", pdf.string()}}));
    ASSERT_TRUE(fs::exists(pdf));
    show_page("print");
    // The page widget can be listed before its picture is there, so the wait is for it to be
    // enabled as well.
    const json::Value ready = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto page = widget(r, "filetab.print.page1");
        return page && page->enabled;
    });
    const auto page = widget(ready, "filetab.print.page1");
    ASSERT_TRUE(page && page->enabled) << "the preview never arrived";
    // The widget report can run ahead of what is drawn. The pixels are compared below, so the
    // screen gets time to catch up.
    std::this_thread::sleep_for(milliseconds(200));
    const std::string shot = keep_screenshot("print");
    const auto screen = render::decode_picture(read_bytes(shot), {});
    ASSERT_TRUE(screen);

    // The first page of the PDF at the preview's pixel size.
    const auto w = static_cast<int>(std::lround(page->w)), h = static_cast<int>(std::lround(page->h));
    const fs::path raster = home / "page";
    // With -singlefile, pdftocairo adds just ".png" to the given name and no page number, which is
    // why the picture is read back from "page.png".
    ASSERT_EQ(run_quietly("pdftocairo -png -singlefile -f 1 -l 1 -scale-to-x " + std::to_string(w) + " -scale-to-y " +
                          std::to_string(h) + " '" + pdf.string() + "' '" + raster.string() + "'"),
              0);
    const auto expected = render::decode_picture(read_bytes(raster.string() + ".png"), {});
    ASSERT_TRUE(expected);
    // One pixel of slack covers rounding between the requested size and the raster that comes out.
    EXPECT_LE(std::abs(static_cast<int>(expected->width) - w), 1);
    EXPECT_LE(std::abs(static_cast<int>(expected->height) - h), 1);

    render::DecodedPicture shown;
    shown.width = static_cast<std::uint32_t>(w);
    shown.height = static_cast<std::uint32_t>(h);
    // Four bytes per pixel. The cast on the first factor makes the whole product std::size_t
    // rather than int.
    shown.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    const int x0 = static_cast<int>(std::lround(page->x)), y0 = static_cast<int>(std::lround(page->y));
    // The copy has no bounds check, so the page's rectangle must lie wholly inside the screenshot.
    for (int y = 0; y < h; ++y) {
        // Here x counts bytes, not pixels, hence w * 4. With w = 600, x0 = 300, y0 = 100 and a
        // screen 1440 wide, byte 5 of row 2 is written at 2 * 600 * 4 + 5 = 4805 and read from
        // (102 * 1440 + 300) * 4 + 5 = 588725.
        for (int x = 0; x < w * 4; ++x)
            shown.rgba[(static_cast<std::size_t>(y) * w) * 4 + x] =
                screen->rgba[(static_cast<std::size_t>(y0 + y) * screen->width + x0) * 4 + x];
    }
    // The limit below applies to off divided by total, half a percent: 2000 off out of 500000 is
    // 0.004 and passes, while 3000 is 0.006 and fails.
    const testing_pictures::Difference d = testing_pictures::compare_within_a_pixel(shown, *expected, 64);
    // Text edges are smoothed a little differently by the two rasterisers; anything more is a
    // different page.
    EXPECT_LT(static_cast<double>(d.off) / static_cast<double>(d.total), 0.005) << d.off << " of " << d.total;
}

// The orientation choice turns the previewed pages as it turns the printed ones, and back.
TEST_F(FileTabDesktop, ThePrintOrientationTurnsThePreviewedPages)
{
    run("file.new", json::Value::object({{"template", "report"}}));
    show_page("print");
    // The shape belongs in the wait. After a click the old page may still be reported as enabled,
    // and a check of enabled alone would accept it. A square page counts as not wide.
    const auto first_page = [&](bool wide) {
        const json::Value r = poll_until([&] { return inspect(); }, [&](const json::Value& report) {
            const auto page = widget(report, "filetab.print.page1");
            return page && page->enabled && (page->w > page->h) == wide;
        });
        return widget(r, "filetab.print.page1");
    };
    const auto upright = first_page(false);
    ASSERT_TRUE(upright);
    EXPECT_LT(upright->w, upright->h);
    // The automatic choice is still the checked one here, so the turn that follows comes from the
    // click on landscape.
    EXPECT_TRUE(until_widget("filetab.print.orientation.auto")->checked);

    ASSERT_TRUE(click_widget("filetab.print.orientation.landscape"));
    const auto turned = first_page(true);
    ASSERT_TRUE(turned) << "the preview never turned";
    EXPECT_GT(turned->w, turned->h);
    // The turned page is fitted anew and may have another size, so proportions are compared
    // instead of lengths: 600 by 800 upright should become a ratio of 800 / 600, about 1.33.
    EXPECT_NEAR(turned->w / turned->h, upright->h / upright->w, 0.02);
    EXPECT_TRUE(until_widget("filetab.print.orientation.landscape")->checked);
    std::this_thread::sleep_for(milliseconds(200));
    keep_screenshot("print-landscape");

    run("ui.language", json::Value::object({{"value", "ar"}}));
    // Seeing a translated label drawn shows that the language change has reached the screen before
    // the picture is taken.
    until_drawn("اتجاه تلقائي");
    std::this_thread::sleep_for(milliseconds(200));
    keep_screenshot("print-landscape-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    ASSERT_TRUE(click_widget("filetab.print.orientation.portrait"));
    ASSERT_TRUE(first_page(false));
}

// The previewed page is fitted into its pane; Zoom In and Zoom Out step by a tenth from the zoom
// rounded to one decimal, the page growing and shrinking with it, and One Page fits it again.
TEST_F(FileTabDesktop, ThePrintPreviewZoomsInAndOutAndBackToOnePage)
{
    run("file.new", json::Value::object({{"template", "report"}}));
    show_page("print");
    struct Shown {
        int percent = -1;
        Box page;
    };
    // The zoom is read from a widget id that carries it as a suffix: "filetab.print.zoom:70" gives
    // 70. The result is empty while page 1 is missing or not yet enabled, or when no such id is
    // listed, so callers keep waiting.
    const auto shown = [&](const json::Value& r) -> std::optional<Shown> {
        const auto page = widget(r, "filetab.print.page1");
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        if (!page || !page->enabled || !widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            const std::string id = w.get("id") && w.get("id")->is_string() ? std::string(w.get("id")->str()) : std::string();
            if (id.starts_with("filetab.print.zoom:"))
                return Shown{std::atoi(id.c_str() + std::strlen("filetab.print.zoom:")), *page};
        }
        return std::nullopt;
    };
    // Parses the report once more after the wait, so the percentage and the page box handed back
    // belong to the same report.
    const auto until_shown = [&](const std::function<bool(int)>& accept) {
        return shown(poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto s = shown(r);
            return s && accept(s->percent);
        }));
    };
    // Any zoom is accepted, since the first one shown is the fitted zoom. It is the baseline for
    // all comparisons below.
    const auto fitted = until_shown([](int) { return true; });
    ASSERT_TRUE(fitted) << "the preview never arrived";
    // Fitted: the page stands just above the navigation bar.
    const auto previous = until_widget("filetab.print.previous");
    ASSERT_TRUE(previous);
    // y grows downwards, so this is the gap between the page's bottom edge and the top of the
    // button: a page at 100 with height 700 and a button at 820 leave 20. A negative gap would
    // mean an overlap.
    const float below = previous->y - (fitted->page.y + fitted->page.h);
    EXPECT_GE(below, 0);
    EXPECT_LE(below, 40);

    ASSERT_TRUE(click_widget("filetab.print.zoomIn"));
    const auto larger = until_shown([&](int p) { return p > fitted->percent; });
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->percent % 10, 0);
    // Rounding before the step makes the change uneven. From 63 the zoom rounds to 60 and goes to
    // 70, a change of 7; from 65 it rounds to 70 and goes to 80, the largest change of 15.
    EXPECT_LE(larger->percent, fitted->percent + 15);
    // The page must grow in step with the number shown: from 63 to 70 percent its width should be
    // about 1.11 times as large.
    EXPECT_NEAR(larger->page.w / fitted->page.w, double(larger->percent) / fitted->percent, 0.02);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("print-preview-zoomed");

    // Returning to the fitted zoom also lets the step down start from the same baseline as the
    // step up.
    ASSERT_TRUE(click_widget("filetab.print.onePage"));
    const auto again = until_shown([&](int p) { return p == fitted->percent; });
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->page.w, fitted->page.w, 1);
    ASSERT_TRUE(click_widget("filetab.print.zoomOut"));
    const auto smaller = until_shown([&](int p) { return p < fitted->percent; });
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->percent % 10, 0);
    // The mirror of the bound above: from 64 the zoom rounds to 60 and goes down to 50, a change
    // of 14.
    EXPECT_GE(smaller->percent, fitted->percent - 15);
}

// Types into two fields and undoes twice. The first undo may take back the subject alone, and the
// second must take back the whole title at once.
TEST_F(FileTabDesktop, InfoEditsTheCorePropertiesInOneUndoStepPerField)
{
    run("file.new", json::Value::object({{"template", "letter"}}));
    show_page("info");
    const auto title = until_widget("filetab.info.title");
    ASSERT_TRUE(title);
    click(*title);
    // The letters go in as separate inputs, each awaited before the next. If each made an undo
    // step of its own, the second undo below would leave "Ab" instead of an empty title.
    for (std::string_view c : {"A", "b", "c"}) {
        request("ui.text", json::Value::object({{"text", std::string(c)}}));
        poll_until([&] { return run("file.info"); }, [&](const json::Value& r) {
            const json::Value* t = r.get("properties") ? r.get("properties")->get("title") : nullptr;
            return t && t->is_string() && t->str().ends_with(c);
        });
    }
    json::Value info = run("file.info");
    ASSERT_TRUE(info.get("properties")) << info.to_compact();
    EXPECT_EQ(*info.get("properties")->get("title"), json::Value("Abc"));
    keep_screenshot("info");

    // The subject field starts a step of its own.
    click(*until_widget("filetab.info.subject"));
    request("ui.text", json::Value::object({{"text", "S"}}));
    poll_until([&] { return run("file.info"); }, [&](const json::Value& r) {
        const json::Value* t = r.get("properties") ? r.get("properties")->get("subject") : nullptr;
        return t && t->is_string() && t->str() == "S";
    });
    run("edit.undo");
    info = run("file.info");
    EXPECT_EQ(*info.get("properties")->get("title"), json::Value("Abc"));
    run("edit.undo");
    info = run("file.info");
    const json::Value* restored = info.get("properties")->get("title");
    // An unset title may be reported as missing, null or empty, and all three count as restored.
    EXPECT_TRUE(!restored || restored->is_null() || *restored == json::Value("")) << info.to_compact();
}

// One page at a time, stepped through with Previous Page and Next Page beside the settings column,
// mirrored in Arabic; a custom range brings the preview to a page it prints.
// A file dialog, were one asked for, would answer with a PDF in the fixture's folder.
class FileTabNothingToSave : public FileTabDesktop {
protected:
    // One answer for each of the two presses in the test. If a dialog did open, its answer would
    // lead to the very file whose absence is checked.
    std::vector<std::string> dialog_answers() override
    {
        const std::string answer = "path:" + nothing_pdf().string();
        return {answer, answer};
    }
    // Serves both the dialog answers and the check for absence, so the two cannot drift apart. The
    // path is spelled out because the answers may be needed before the fixture has made its
    // folder.
    static fs::path nothing_pdf()
    {
        return fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid())) / "nothing.pdf";
    }
};

// "Save these pages as PDF…" stays pressable when the choices print nothing, and a press says why
// nothing was saved, in the interface's language, rather than asking for a file.
TEST_F(FileTabNothingToSave, SavingAsPdfWithNothingToPrintSaysWhyNothingWasSaved)
{
    run("file.new", json::Value::object({{"template", "blank"}}));
    show_page("print");
    until_drawn("1 of 1 pages will print");
    // The document has page 1 alone, which is odd, so choosing the even pages leaves nothing to
    // print.
    ASSERT_TRUE(click_widget("filetab.print.parity.2"));
    until_drawn("no pages to print with these settings");
    EXPECT_TRUE(until_widget("filetab.print.pdf")->enabled);
    EXPECT_TRUE(until_widget("filetab.print.print"));
    keep_screenshot("print-nothing");
    // Gives an empty string when there is no notice. That never starts with the expected words, so
    // the poll goes on.
    const auto notice_of = [](const json::Value& r) -> std::string {
        const json::Value* notice = r.get("result") ? r.get("result")->get("notice") : nullptr;
        return notice && notice->is_string() ? std::string(notice->str()) : std::string();
    };
    // The two texts differ, so an English notice still showing from the first round cannot satisfy
    // the Arabic wait.
    for (const auto& [language, said] : {std::pair<const char*, std::string>{"en", "No PDF was saved: no pages to print with these settings"},
                                         {"ar", "لم يُحفَظ أي ملف PDF: لا توجد صفحات للطباعة"}}) {
        SCOPED_TRACE(language);
        run("ui.language", json::Value::object({{"value", language}}));
        if (std::string_view(language) == "ar") {
            std::this_thread::sleep_for(milliseconds(150));
            keep_screenshot("print-nothing-ar");
        }
        ASSERT_TRUE(click_widget("filetab.print.pdf"));
        const json::Value noticed = poll_until([&] { return inspect(); },
                                               [&](const json::Value& r) { return notice_of(r).starts_with(said); });
        EXPECT_TRUE(notice_of(noticed).starts_with(said)) << notice_of(noticed);
        if (std::string_view(language) == "ar") {
            std::this_thread::sleep_for(milliseconds(150));
            keep_screenshot("print-nothing-ar-pressed");
        }
        // No file dialog was asked for, so nothing was written.
        std::this_thread::sleep_for(milliseconds(300));
        // Absence cannot be polled for, so the fixed pause above gives a late write time to show
        // up.
        EXPECT_FALSE(fs::exists(nothing_pdf()));
        EXPECT_EQ(*file_tab().get("page"), json::Value("print"));
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// One long walk in which later parts build on earlier ones: forward to the last page, the mirrored
// layout there, back to page 1, then a custom range that is narrowed to nothing, restored, broken
// and mended.
TEST_F(FileTabDesktop, PrintPageStepsThroughThePagesAndPreviewsTheChosenRange)
{
    run("file.new", json::Value::object({{"template", "sample"}}));
    show_page("print");
    // Returns the first drawn text with the given start, or an empty string, which the caller must
    // rule out before parsing a number from it.
    const auto text_from = [](const json::Value& r, std::string_view start) -> std::string {
        const json::Value* texts = r.get("result") ? r.get("result")->get("texts") : nullptr;
        if (texts && texts->is_array()) {
            for (const json::Value& t : *texts->as_array())
                if (t.is_string() && t.str().starts_with(start))
                    return std::string(t.str());
        }
        return {};
    };
    // The widget id holds the page number, so waiting for it shows which page the preview is on.
    // The report that ended the wait is returned for further checks.
    const auto showing = [&](std::size_t page) {
        const std::string id = "filetab.print.page" + std::to_string(page);
        return poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto p = widget(r, id);
            return p && p->enabled;
        });
    };
    // The printer panel's rows keep within the settings column, wrapping where they would run past it.
    const auto outside_the_column = [&](const json::Value& r) {
        std::vector<std::string> out;
        const auto column = widget(r, "filetab.print.settings");
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        // A report without the column yields a made-up entry, so that comparing with an empty list
        // fails instead of passing with nothing examined.
        if (!column || !widgets || !widgets->is_array())
            return std::vector<std::string>{"(no settings column)"};
        for (const json::Value& w : *widgets->as_array()) {
            const std::string id = w.get("id") && w.get("id")->is_string() ? std::string(w.get("id")->str()) : std::string();
            if (!id.starts_with("print.") && !id.starts_with("filetab.print.collate"))
                continue;
            const auto box = widget(r, id);
            // Half a pixel of slack absorbs fractional layout: for a column from 20 to 320, a row
            // ending at 320.4 passes and one ending at 321 is listed.
            if (box && (box->x < column->x - 0.5f || box->x + box->w > column->x + column->w + 0.5f))
                out.push_back(id);
        }
        return out;
    };
    json::Value report = showing(1);
    EXPECT_EQ(outside_the_column(report), std::vector<std::string>{});
    const std::string first = text_from(report, "Page 1 of ");
    ASSERT_FALSE(first.empty());
    // "Page 1 of 3" leaves "3" after the prefix is cut off, so the test follows the sample's real
    // length instead of a fixed number.
    const std::size_t pages = std::stoul(first.substr(std::strlen("Page 1 of ")));
    ASSERT_GE(pages, 2u);
    // Shared tail of the count text. With 3 pages, the full document reads "3 of 3 pages will
    // print" and a one-page range "1 of 3 pages will print".
    const std::string of = " of " + std::to_string(pages) + " pages will print";
    until_drawn(std::to_string(pages) + of);
    EXPECT_FALSE(widget(report, "filetab.print.previous")->enabled);
    EXPECT_TRUE(widget(report, "filetab.print.next")->enabled);
    // The settings column at the reading start, the page beside it, Previous before Next.
    EXPECT_LT(widget(report, "filetab.print.pdf")->x, widget(report, "filetab.print.page1")->x);
    EXPECT_LT(widget(report, "filetab.print.previous")->x, widget(report, "filetab.print.next")->x);

    ASSERT_TRUE(click_widget("filetab.print.next"));
    (void)showing(2);
    // The drawn texts are a frame behind the widgets.
    report = until_drawn("Page 2 of " + std::to_string(pages));
    EXPECT_TRUE(widget(report, "filetab.print.page2"));
    EXPECT_FALSE(widget(report, "filetab.print.page1"));
    EXPECT_TRUE(widget(report, "filetab.print.previous")->enabled);
    // Page 2 is already showing. In a two-page document the loop does not run, and the report
    // taken above is already that of the last page.
    for (std::size_t p = 3; p <= pages; ++p) {
        ASSERT_TRUE(click_widget("filetab.print.next"));
        report = showing(p);
    }
    EXPECT_FALSE(widget(report, "filetab.print.next")->enabled) << "nothing after the last page";

    run("ui.language", json::Value::object({{"value", "ar"}}));
    report = until_drawn("\u0627\u062a\u062c\u0627\u0647 \u062a\u0644\u0642\u0627\u0626\u064a");
    // Takes a fresh report after the language change, since the positions compared next must come
    // from the mirrored layout.
    report = showing(pages);
    EXPECT_GT(widget(report, "filetab.print.pdf")->x, widget(report, "filetab.print.page" + std::to_string(pages))->x);
    EXPECT_GT(widget(report, "filetab.print.previous")->x, widget(report, "filetab.print.next")->x);
    EXPECT_EQ(outside_the_column(report), std::vector<std::string>{});
    std::this_thread::sleep_for(milliseconds(200));
    keep_screenshot("print-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
    until_drawn("Auto orientation");
    // Stops on the state of the button, which is disabled on page 1 as checked earlier, so no
    // number of clicks is assumed.
    while (widget(report, "filetab.print.previous") && widget(report, "filetab.print.previous")->enabled) {
        ASSERT_TRUE(click_widget("filetab.print.previous"));
        std::this_thread::sleep_for(milliseconds(60));
        report = inspect();
    }
    report = showing(1);

    // The second page alone: counted, previewed, printable.
    ASSERT_TRUE(click_widget("filetab.print.range.3"));
    ASSERT_TRUE(click_widget("filetab.print.pages"));
    request("ui.text", json::Value::object({{"text", "2"}}));
    until_drawn("1" + of);
    report = showing(2);
    // The preview was on page 1, which the range leaves out, so it has to move to page 2 by
    // itself.
    EXPECT_FALSE(widget(report, "filetab.print.page1"));
    EXPECT_TRUE(widget(report, "filetab.print.pdf")->enabled);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("print-custom-range");

    // Odd pages of that range leave nothing: the count says so, the page stays, and the PDF button
    // stays pressable to say why it saves nothing.
    ASSERT_TRUE(click_widget("filetab.print.parity.1"));
    report = until_drawn("no pages to print with these settings");
    EXPECT_FALSE(widget(report, "filetab.print.count")->enabled);
    EXPECT_TRUE(widget(report, "filetab.print.pdf")->enabled);
    EXPECT_TRUE(widget(report, "filetab.print.page2"));
    // Lifting the odd-pages choice brings the count back to one, which shows that the typed range
    // outlived it.
    ASSERT_TRUE(click_widget("filetab.print.parity.0"));
    until_drawn("1" + of);

    // A piece that is not a page is refused until it is mended.
    ASSERT_TRUE(click_widget("filetab.print.pages"));
    // The click may put the caret before the "2". End moves it behind, so the text becomes "2x"
    // and the Backspace below removes just the "x".
    request("ui.key", json::Value::object({{"key", "End"}}));
    request("ui.text", json::Value::object({{"text", "x"}}));
    report = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto count = widget(r, "filetab.print.count");
        return count && !count->enabled;
    });
    EXPECT_FALSE(widget(report, "filetab.print.count")->enabled);
    keep_screenshot("print-custom-range-error");
    request("ui.key", json::Value::object({{"key", "Backspace"}}));
    // Checking the returned report turns this last wait into a test that the mended range counts
    // one page again.
    EXPECT_TRUE(has_text(until_drawn("1" + of), "1" + of));
}

}
}
