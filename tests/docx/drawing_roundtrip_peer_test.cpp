/*
 * Checks the saved drawings with LibreOffice as an independent reader. The drawings document is
 * saved once, then read and saved again, and both files are converted to ODT in a temporary
 * directory. The XML is searched as plain text: element counts must agree between the two
 * conversions, and the first must also show the expected pictures, shapes and watermark. Without
 * soffice on the path the test is skipped.
 */
#include "drawing_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace drawing_roundtrip_fixtures;

// --- LibreOffice ---------------------------------------------------------------------------------

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// A file that cannot be opened gives an empty string, not an error, so a missing part shows up
// later as counts of zero.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The content and styles of the ODT LibreOffice makes of the file, unpacked with unzip.
struct Odt {
    std::string content;
    std::string styles;
};

// Returns nullopt when the conversion or the unpacking exits with an error. `stem` names the
// input, the ODT and the folder it is unpacked into, so two calls in one directory need different
// stems.
std::optional<Odt> convert_to_odt(const fs::path& dir, const std::string& stem, const std::vector<std::uint8_t>& docx)
{
    const fs::path input = dir / (stem + ".docx");
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before soffice opens it.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                 static_cast<std::streamsize>(docx.size()));
    // The profile inside `dir` keeps this run apart from the user's own LibreOffice settings and
    // running instance. The steps are chained with &&, so a failure in one of them reaches the
    // exit status; unzip uses relative names and depends on the cd.
    const std::string cmd = "cd '" + dir.string() + "' && TMPDIR='" + dir.string() + "' soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --convert-to odt --outdir '" + dir.string() + "' '" + input.string() +
                            "' >/dev/null 2>&1 && unzip -o -q '" + stem + ".odt' content.xml styles.xml -d '" + stem + "'";
    if (std::system(cmd.c_str()) != 0)
        return std::nullopt;
    return Odt{read_text(dir / stem / "content.xml"), read_text(dir / stem / "styles.xml")};
}

// Counts opening and self-closing tags by full name. The character after the name must be a space,
// '>' or '/', so "draw:g" does not count "<draw:glue-point", and closing tags never match because
// they begin with "</".
std::size_t count(const std::string& xml, const std::string& tag)
{
    std::size_t n = 0;
    for (std::size_t at = xml.find("<" + tag); at != std::string::npos; at = xml.find("<" + tag, at + 1))
        if (at + tag.size() + 1 < xml.size() && (xml[at + tag.size() + 1] == ' ' || xml[at + tag.size() + 1] == '>' ||
                                                 xml[at + tag.size() + 1] == '/'))
            ++n;
    return n;
}

// Converts an ODF length to points: "2in" gives 144 and "2.54cm" gives 72. A number with another
// unit is returned unchanged, and text without a number gives -1, which matches no expected size.
double length_points(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (ec != std::errc())
        return -1;
    return unit == "in" ? value * 72 : unit == "cm" ? value * 72 / 2.54 : unit == "mm" ? value * 72 / 25.4 : value;
}

// The leading space keeps a name from matching the tail of a longer one. The 3 added to the name's
// length skips that space, the '=' and the opening quote.
std::string attribute(std::string_view tag, std::string_view name)
{
    const std::size_t at = tag.find(" " + std::string(name) + "=\"");
    if (at == std::string_view::npos)
        return {};
    const std::size_t from = at + name.size() + 3;
    return std::string(tag.substr(from, tag.find('"', from) - from));
}

// The widths and heights of the frames whose first child is a picture, in points.
std::vector<std::pair<double, double>> picture_sizes(const std::string& xml)
{
    std::vector<std::pair<double, double>> out;
    for (std::size_t at = xml.find("<draw:frame "); at != std::string::npos; at = xml.find("<draw:frame ", at + 1)) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos || xml.compare(end + 1, 11, "<draw:image") != 0)
            continue;
        const std::string_view tag(xml.data() + at, end - at);
        out.emplace_back(length_points(attribute(tag, "svg:width")), length_points(attribute(tag, "svg:height")));
    }
    return out;
}

TEST(DrawingRoundTrip, LibreOfficeFindsTheSameDrawings)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    const fs::path dir = fs::temp_directory_path() / ("calvera_drawings_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const doc::Document original = drawings_document();
    const auto first = write_docx(original).value();
    const auto second = write_docx(read_docx(first).value()).value();
    const auto a = convert_to_odt(dir, "first", first);
    const auto b = convert_to_odt(dir, "second", second);
    ASSERT_TRUE(a && b) << "LibreOffice did not convert the saved documents";

    for (const char* tag : {"draw:frame", "draw:image", "draw:custom-shape", "draw:g"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(count(a->content, tag), count(b->content, tag));
    }
    EXPECT_EQ(count(a->content, "draw:image"), 4u)
        << "the inline, the floating and the grouped picture, and the one ink shows where ink is not read";
    EXPECT_GE(count(a->content, "draw:g"), 1u);
    EXPECT_GE(count(a->content, "draw:custom-shape"), 6u);

    // Half a point of tolerance absorbs the rounding of lengths written as decimal inches or
    // centimetres. The 80 by 40 entry is the picture shown in place of the ink.
    const std::vector<std::pair<double, double>> expected = {{100, 50}, {144, 72}, {80, 40}};
    const auto sizes = picture_sizes(a->content);
    for (const auto& [w, h] : expected) {
        const bool found = std::any_of(sizes.begin(), sizes.end(), [&](const auto& s) {
            return std::fabs(s.first - w) <= 0.5 && std::fabs(s.second - h) <= 0.5;
        });
        EXPECT_TRUE(found) << "no picture of " << w << " by " << h << " points";
    }
    // ODF keeps page headers with the master pages in styles.xml, so the watermark is not looked
    // for in content.xml.
    EXPECT_NE(a->styles.find("CONFIDENTIAL"), std::string::npos) << "the header shows the watermark";
    fs::remove_all(dir);
}

}
}
