/*
 * Runs LibreOffice without a window on files in a scratch folder and picks facts out of the XML it
 * writes. The reading is plain string search, not an XML parser: positions found by named_element
 * are handed to attribute_of or element_at, and odf_points turns a length found that way into
 * points. Text and attribute values stay as written, with entities such as &amp; not decoded. The
 * last two helpers work on the session side, running commands and finding blocks.
 */
#include "soffice_peer.h"

#include "doc/paragraph.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace calvera::engine::testing {

namespace fs = std::filesystem;

// The shell looks the program up without starting it, and status 0 means it was found.
bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// The process id keeps test processes that run side by side apart. Within one process each live
// folder needs its own name, since the constructor empties the path it is given.
PeerFolder::PeerFolder(std::string_view name)
    : m_dir(fs::temp_directory_path() / ("calvera_" + std::string(name) + "_" + std::to_string(::getpid())))
{
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "profile");
}

PeerFolder::~PeerFolder()
{
    // With an error code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

std::optional<std::string> PeerFolder::convert(const std::string& file, std::string_view filter,
                                               std::string_view extension) const
{
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    // HOME, the temporary directory and the user installation all point into the scratch folder,
    // so the run does not use the profile of whoever starts the tests. The change of directory
    // lets `file` be given relative to the folder.
    const fs::path profile = m_dir / "profile";
    // LibreOffice now and then hangs on start-up under load; the limit turns that into a failure.
    const std::string command = "cd '" + m_dir.string() + "' && HOME='" + profile.string() + "' TMPDIR='" + m_dir.string() +
                                "' timeout 300 soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to '" + std::string(filter) + "' --outdir '" + out.string() +
                                "' '" + file + "' >/dev/null 2>&1";
    // `timeout` also ends with a non-zero status when the limit is reached, so a hang and a failed
    // conversion give the same answer.
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    // The output is named after the source's stem: "a.docx" with extension "fodt" is read from
    // out/a.fodt. The extension comes without its dot.
    std::ifstream in(out / (fs::path(file).stem().string() + "." + std::string(extension)), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Drops a UTF-8 byte order mark, and below it carriage returns, so that callers can compare
    // text with plain "\n" line ends.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::erase(text, '\r');
    return text;
}

std::size_t count_of(std::string_view text, std::string_view needle)
{
    std::size_t n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

std::optional<double> odf_points(std::string_view length)
{
    double value = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), value);
    if (error != std::errc())
        return std::nullopt;
    // What follows the number must be exactly a unit. "2.54cm" gives 2.54 * 72 / 2.54 = 72, while
    // "12" and "12 pt" give none.
    const std::string_view unit(end, static_cast<std::size_t>(length.data() + length.size() - end));
    if (unit == "pt")
        return value;
    if (unit == "in")
        return value * 72;
    if (unit == "cm")
        return value * 72 / 2.54;
    if (unit == "mm")
        return value * 72 / 25.4;
    if (unit == "pc")
        return value * 12;
    return std::nullopt;
}

std::optional<std::string> attribute_of(std::string_view xml, std::size_t at, std::string_view attribute)
{
    // An `at` of npos ends here, so the result of a failed search can be passed straight in.
    if (at >= xml.size())
        return std::nullopt;
    const std::size_t close = xml.find('>', at);
    const std::string_view tag = xml.substr(at, close == std::string_view::npos ? close : close - at);
    // The leading space and the `="` force a match on the whole name: asking for "name" does not
    // find `style:name="x"`.
    const std::string key = " " + std::string(attribute) + "=\"";
    const std::size_t found = tag.find(key);
    if (found == std::string_view::npos)
        return std::nullopt;
    const std::size_t begin = found + key.size();
    return std::string(tag.substr(begin, tag.find('"', begin) - begin));
}

std::size_t named_element(std::string_view xml, std::string_view tag, std::string_view name)
{
    // The trailing space keeps "style:style" from matching `<style:styles`.
    const std::string open = "<" + std::string(tag) + " ";
    for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        if (attribute_of(xml, at, "style:name") == std::string(name))
            return at;
    }
    return std::string_view::npos;
}

std::string_view element_at(std::string_view xml, std::size_t at, std::string_view tag)
{
    if (at >= xml.size())
        return {};
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos)
        return {};
    // An element closed in its own start tag has no end tag to look for.
    if (xml[close - 1] == '/')
        return xml.substr(at, close + 1 - at);
    const std::string end = "</" + std::string(tag) + ">";
    const std::size_t stop = xml.find(end, close);
    return stop == std::string_view::npos ? xml.substr(at) : xml.substr(at, stop + end.size() - at);
}

std::vector<OdfParagraph> odf_paragraphs(std::string_view xml)
{
    std::vector<OdfParagraph> out;
    // Starting at the body leaves out paragraphs that stand earlier in the file, such as those of
    // headers in the master styles.
    const std::size_t body = xml.find("<office:body>");
    for (std::size_t at = xml.find('<', body); at != std::string_view::npos && body != std::string_view::npos;
         at = xml.find('<', at + 1)) {
        const std::string_view rest = xml.substr(at);
        // Checking the character after the name keeps out elements such as `<text:page-number>`.
        const bool paragraph = rest.starts_with("<text:p ") || rest.starts_with("<text:p>") ||
                               rest.starts_with("<text:h ") || rest.starts_with("<text:h>");
        if (!paragraph)
            continue;
        const std::string_view tag = rest.substr(0, 7);
        const std::string_view whole = element_at(xml, at, tag.substr(1, 6));
        OdfParagraph p;
        p.style = attribute_of(xml, at, "text:style-name").value_or("");
        bool in_tag = false;
        const std::size_t start = whole.find('>');
        if (whole.ends_with("/>") && start + 1 == whole.size()) {
            out.push_back(std::move(p));
            continue;
        }
        const std::string_view inner = whole.substr(start + 1);
        // Copies only what lies outside tags; a tab element adds its character before the tag is
        // skipped, so `a<text:tab/>b` becomes "a\tb".
        for (std::size_t i = 0; i < inner.size(); ++i) {
            const char c = inner[i];
            if (c == '<' && inner.substr(i).starts_with("<text:tab"))
                p.text += '\t';
            if (c == '<')
                in_tag = true;
            else if (c == '>')
                in_tag = false;
            else if (!in_tag)
                p.text += c;
        }
        out.push_back(std::move(p));
        // Lands on the element's last character, so the search goes on after the paragraph and not
        // through its inner tags.
        at += whole.size() - 1;
    }
    return out;
}

void run(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    // A failure is recorded and leaves only this function; the caller goes on to its next step.
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

std::uint32_t block_with(const Session& session, std::string_view text)
{
    for (std::uint32_t i = 0; i < session.document.body.size(); ++i) {
        const auto* paragraph = session.document.body[i]->paragraph();
        if (paragraph && doc::visible_text(*paragraph).find(text) != std::string::npos)
            return i;
    }
    // ASSERT can't be used in a function that returns a value, so the failure is recorded here and
    // the 0 only fills the return.
    ADD_FAILURE() << "no paragraph holds " << text;
    return 0;
}

}
