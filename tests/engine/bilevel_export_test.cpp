// The black-and-white PDF through stand-in encoders the test writes: a well-behaved one whose page
// streams have the framing the export checks, and ones that fail in each way the export must catch.
// The stand-ins do not compress; what they write is checked for its framing, not drawn.

#include "engine/cmd/file/bilevel_export.h"

#include "doc/construct.h"

#include "../support/jbig2_stand_in.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

// Points AI_TEMP at an empty scratch folder for the length of a test, so that anything an export
// leaves behind can be seen there.
class BilevelExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("calvera_bilevel_" + std::to_string(::getpid()));
        fs::create_directories(folder / "scratch");
        ::setenv("AI_TEMP", (folder / "scratch").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("AI_TEMP");
        fs::remove_all(folder);
    }

    std::string encoder(std::string_view mode)
    {
        const fs::path path = folder / ("encoder-" + std::string(mode));
        // The temporary stream closes at the end of this statement. The script is therefore
        // complete, and no longer open for writing, before it is run.
        std::ofstream(path) << calvera::testing::jbig2_stand_in_script(mode);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    // The scripts and the finished PDF lie beside the scratch folder, not in it, so they do not
    // count as leftovers.
    bool scratch_is_empty() const { return fs::is_empty(folder / "scratch"); }

    fs::path folder;
};

// A form feed starts each further page: a count of 3 gives "first page", "page 2" and "page 3". A
// count below 2 gives the first page alone.
doc::Document pages(int count)
{
    std::string text = "first page";
    for (int i = 1; i < count; ++i)
        text += "\f\npage " + std::to_string(i + 1);
    return doc::document_from_plain_text(text);
}

TEST_F(BilevelExport, OneImageAPageInAPdfThatReadsBack)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 runs the stand-in encoder";
    const auto pdf = bilevel_pdf_export(pages(3), ExportOptions{}, encoder("good"));
    ASSERT_TRUE(pdf.has_value()) << pdf.error();
    EXPECT_TRUE(scratch_is_empty()) << "the scratch folder is gone";
    const std::string text(pdf->begin(), pdf->end());
    EXPECT_TRUE(text.starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    // Each page takes three object numbers after the first two, so page n is object 3n.
    EXPECT_NE(text.find("<< /Type /Pages /Count 3 /Kids [3 0 R 6 0 R 9 0 R] >>"), std::string::npos);
    // A Letter page is 612 by 792 points, 2550 by 3300 pixels at 300 dots per inch.
    EXPECT_NE(text.find("/MediaBox [0 0 612.00000 792.00000]"), std::string::npos);
    EXPECT_NE(text.find("/Width 2550 /Height 3300 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode"),
              std::string::npos);
    // An image is drawn in a unit square, so the matrix has to stretch it to the full page in
    // points.
    EXPECT_NE(text.find("q\n612.00000 0 0 792.00000 0 0 cm\n/Im0 Do\nQ\n"), std::string::npos);
    const fs::path out = folder / "out.pdf";
    std::ofstream(out, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    // The outside check runs only where qpdf is installed; without it the test rests on the text
    // searches above.
    if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("qpdf --check '" + out.string() + "' >/dev/null 2>&1").c_str()), 0)
            << "the cross-reference table and objects are sound";
    }
}

TEST_F(BilevelExport, RefusalsSayWhyAndLeaveNoScratch)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 runs the stand-in encoders";
    const std::string not_configured = "The JBIG2 encoder is not configured or is unavailable.";
    struct Case {
        std::string name;
        std::string encoder;
        int pages;
        std::string error;
    };
    // The first four encoders cannot be run at all and share one message. The page limit is tried
    // with the good encoder, so that only the count of 101 can cause the refusal.
    const Case cases[] = {
        {"no encoder", "", 1, not_configured},
        {"a relative path", "bin/jbig2", 1, not_configured},
        {"a folder", folder.string(), 1, not_configured},
        {"a missing file", (folder / "absent").string(), 1, not_configured},
        {"over 100 pages", encoder("good"), 101, "Black-and-white export supports 1–100 pages per copy."},
        {"a failing encoder", encoder("fail"), 1, "The JBIG2 encoder did not complete successfully."},
        {"a short stream", encoder("short"), 1, "The JBIG2 encoder returned a truncated page stream."},
        {"the wrong width", encoder("wide"), 1, "The JBIG2 encoder returned unexpected page framing or dimensions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pdf = bilevel_pdf_export(pages(c.pages), ExportOptions{}, c.encoder);
        ASSERT_FALSE(pdf.has_value());
        EXPECT_EQ(pdf.error(), c.error);
        // Checked after each case, so that a leftover is put down to the refusal that caused it.
        EXPECT_TRUE(scratch_is_empty());
    }
}

}
}
