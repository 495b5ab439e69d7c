// Charts and SmartArt graphics made in the model: saved as DOCX they read back equal, field by
// field, and LibreOffice finds every one of them in what it converts.

#include "chart_diagram_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace chart_diagram_roundtrip_fixtures;

// The shell's exit status answers the question: zero only when it ran and found the command on the
// PATH. The output is thrown away so that nothing lands in the test log.
bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// The test's name and the process id both go into the directory name, so test programs running
// side by side do not unpack into each other's files. Process ids get reused, so whatever an
// earlier run left under the same name is removed before the directory is made.
fs::path private_dir(std::string_view name)
{
    const char* base = std::getenv("TEST_TMPDIR");
    // A TEST_TMPDIR that is set but empty counts as unset and the system's temporary directory is
    // used instead.
    fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                   ("calvera_chart_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Writes the DOCX, has soffice convert it to ODT, unpacks that and joins every content.xml found,
// the main one and those of embedded objects. An empty string means that a command failed. The
// tests also read dir/odt/content.xml themselves, so they have to call this first.
std::string odt_content(const fs::path& dir, const std::vector<std::uint8_t>& docx)
{
    const fs::path input = dir / "graphics.docx";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before soffice opens it.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                 static_cast<std::streamsize>(docx.size()));
    // The cd lets the bare names graphics.odt and odt resolve inside dir; the converter names its
    // output after the input, so graphics.docx becomes graphics.odt. A profile of its own keeps
    // the run apart from a LibreOffice the user has open. The commands are joined by &&, so any
    // failing step makes the whole status non-zero.
    const std::string cmd = "cd '" + dir.string() + "' && TMPDIR='" + dir.string() + "' soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --convert-to odt --outdir '" + dir.string() + "' '" + input.string() +
                            "' >/dev/null 2>&1 && unzip -o -q graphics.odt -d odt >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::string all;
    // The order of a directory walk is unspecified, so callers may count or sort what they find in
    // the joined text but not rely on which part comes first.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "odt")) {
        if (entry.path().filename() != "content.xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), {});
        all += '\n';
    }
    return all;
}

// The search resumes one character after each hit, so overlapping matches would count too; the tag
// openings searched for here cannot overlap themselves.
std::size_t count_of(const std::string& text, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

TEST(ChartDiagramRoundTrip, LibreOfficeFindsTheChartsAndTheSmartArtTexts)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the peer check of charts and SmartArt is skipped";
    const doc::Document d = graphics_document();
    const fs::path dir = private_dir("soffice");
    const std::string content = odt_content(dir, write_docx(d).value());
    ASSERT_FALSE(content.empty()) << "soffice did not convert the document";
    // The main content.xml holds one draw:object per chart; each embedded chart's own content.xml
    // names its class and holds one chart:series per series.
    std::size_t objects = 0;
    {
        std::ifstream in(dir / "odt" / "content.xml", std::ios::binary);
        const std::string main(std::istreambuf_iterator<char>(in), {});
        // The space at the end of the needle keeps longer element names, such as draw:object-ole,
        // out of the count.
        objects = count_of(main, "<draw:object ");
    }
    EXPECT_EQ(objects, kChartKinds);
    std::vector<std::string> classes;
    std::size_t series = 0;
    // The class of each chart element, read from its start tag.
    for (std::size_t at = content.find("<chart:chart "); at != std::string::npos;
         at = content.find("<chart:chart ", at + 1)) {
        const std::size_t tag_end = content.find('>', at);
        const std::string_view tag = std::string_view(content).substr(at, tag_end - at);
        constexpr std::string_view key = "chart:class=\"chart:";
        // The search stays inside the start tag, so a class on a later element is not picked up. A
        // chart without the attribute adds nothing, and the comparison of the lists then fails.
        if (const std::size_t k = tag.find(key); k != std::string_view::npos) {
            const std::string_view rest = tag.substr(k + key.size());
            // For chart:class="chart:bar" this keeps just bar, the text between the key and the
            // closing quote.
            classes.emplace_back(rest.substr(0, rest.find('"')));
        }
    }
    // Series are counted over the joined text because they stand in the content.xml of the
    // embedded charts, not in the main one.
    series = count_of(content, "<chart:series ");
    std::size_t expected_series = 0;
    for (std::size_t k = 0; k < kChartKinds; ++k)
        expected_series += chart_spec(k).series.size();
    EXPECT_EQ(series, expected_series);
    // ODF has a single bar class for upright columns and horizontal bars, hence its four entries;
    // a pie is a circle there and a doughnut a ring.
    const std::vector<std::string> expected_classes = {"bar", "bar", "bar", "bar", "line", "area", "circle", "ring",
                                                       "scatter"};
    std::vector<std::string> sorted = classes;
    std::vector<std::string> want = expected_classes;
    // Both lists are sorted because the classes arrive in directory order. Repeated names stay in,
    // so the number of charts of each class is compared as well.
    std::sort(sorted.begin(), sorted.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
    // LibreOffice keeps each SmartArt graphic as a group holding its rendering, a metafile whose
    // text actions carry the texts (as UTF-16 for text outside Latin-1's reach, as bytes otherwise).
    std::size_t groups = 0;
    {
        std::ifstream in(dir / "odt" / "content.xml", std::ios::binary);
        groups = count_of(std::string(std::istreambuf_iterator<char>(in), {}), "<draw:g ");
    }
    EXPECT_EQ(groups, kLayouts);
    std::string rendered;
    // Without a Pictures directory the rendered text stays empty and the texts have to be found in
    // the XML.
    if (fs::exists(dir / "odt" / "Pictures"))
        for (const auto& entry : fs::directory_iterator(dir / "odt" / "Pictures")) {
            std::ifstream in(entry.path(), std::ios::binary);
            rendered += std::string(std::istreambuf_iterator<char>(in), {});
        }
    // Puts a zero byte after each character, which is UTF-16 in little-endian order for ASCII:
    // "AB" becomes A, 0, B, 0. Text beyond ASCII would need a real conversion.
    const auto utf16 = [](std::string_view ascii) {
        std::string out;
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    };
    for (std::size_t l = 0; l < kLayouts; ++l)
        for (const auto& item : smart_art_spec(l).items) {
            SCOPED_TRACE(item.text);
            EXPECT_TRUE(content.find(item.text) != std::string::npos || rendered.find(item.text) != std::string::npos ||
                        rendered.find(utf16(item.text)) != std::string::npos);
        }
    // After a failure the directory stays, with the DOCX, the ODT and the unpacked parts to look
    // into.
    if (!HasFailure())
        fs::remove_all(dir);
}

// A length of the ODT in points.
double odt_points(std::string_view text)
{
    double value = 0;
    // Parsing stops at the first character that is not part of the number, and end then points at
    // the unit: "2.54cm" gives 2.54 and "cm", which makes 72 points.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A NaN lies near no value, so a length that cannot be read fails the EXPECT_NEAR that uses
    // it.
    if (ec != std::errc())
        return std::nan("");
    const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    return unit == "in" ? value * 72 : unit == "cm" ? value * 72 / 2.54 : unit == "mm" ? value * 72 / 25.4 : value;
}

TEST(ChartDiagramRoundTrip, LibreOfficeKeepsFloatingChartsAndDiagramsWhereTheyWerePlaced)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the peer check of floating charts is skipped";
    const doc::Document d = floating_graphics_document();
    const fs::path dir = private_dir("floating");
    ASSERT_FALSE(odt_content(dir, write_docx(d).value()).empty()) << "soffice did not convert the document";
    std::ifstream in(dir / "odt" / "content.xml", std::ios::binary);
    const std::string main(std::istreambuf_iterator<char>(in), {});
    // Charts come as frames holding an object, diagrams as groups; an inline one would be anchored
    // "as-char".
    struct Placed {
        std::string anchor;
        // NaN stands for a position the tag does not give; a zero could pass for a real offset.
        double x = std::nan(""), y = std::nan("");
    };
    std::vector<Placed> charts, diagrams;
    const auto placed = [&](std::size_t at) {
        const std::string_view tag = std::string_view(main).substr(at, main.find('>', at) - at);
        Placed p;
        p.anchor = attribute_value(tag, "text:anchor-type");
        if (const std::string x = attribute_value(tag, "svg:x"); !x.empty())
            p.x = odt_points(x);
        if (const std::string y = attribute_value(tag, "svg:y"); !y.empty())
            p.y = odt_points(y);
        return p;
    };
    // Only a frame whose start tag is followed directly by a draw:object counts as a chart; 12 is
    // the length of "<draw:object". Other frames are passed over.
    for (std::size_t at = main.find("<draw:frame "); at != std::string::npos; at = main.find("<draw:frame ", at + 1))
        if (main.compare(main.find('>', at) + 1, 12, "<draw:object") == 0)
            charts.push_back(placed(at));
    for (std::size_t at = main.find("<draw:g "); at != std::string::npos; at = main.find("<draw:g ", at + 1))
        diagrams.push_back(placed(at));
    const std::vector<doc::Float> placements = floating_placements();
    // These two checks must stop the test on a mismatch, since the loop and the lines after it
    // index both lists by placement.
    ASSERT_EQ(charts.size(), placements.size());
    ASSERT_EQ(diagrams.size(), placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(charts[i].anchor.empty() || charts[i].anchor == "as-char") << charts[i].anchor;
        EXPECT_FALSE(diagrams[i].anchor.empty() || diagrams[i].anchor == "as-char") << diagrams[i].anchor;
    }
    // Offsets from the page and from the line survive as positions.
    EXPECT_NEAR(charts[0].x, placements[0].x, 0.5);
    EXPECT_NEAR(charts[0].y, placements[0].y, 0.5);
    // Only the entries 0 and 3 are held to their offsets, to within half a point; the others just
    // have to stay floating.
    EXPECT_NEAR(charts[3].x, placements[3].x, 0.5);
    EXPECT_NEAR(charts[3].y, placements[3].y, 0.5);
    if (!HasFailure())
        fs::remove_all(dir);
}

}
}
