// The corpus documents that embed fonts: every font taken out of them must be a font file that
// fontconfig recognises, of the family the font table names for it.

#include "fixture_files.h"

#include "docx/package/embedded_fonts.h"
#include "docx/read/read_docx.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

// The family of each embedding element of the font table, in the order read_embedded_fonts walks.
std::vector<std::string> embedded_families(const doc::Document& document)
{
    std::vector<std::string> names;
    // The font table is looked up by its part name among the parts the reader kept as they were. A
    // document without one, or with one that does not parse, gives an empty list.
    const auto it = document.passthrough->find(std::string("word/fontTable.xml"));
    if (it == document.passthrough->end())
        return names;
    const auto table = parse_xml(std::span<const std::uint8_t>(*it->second));
    if (!table)
        return names;
    for (const auto& child : table->children) {
        const XmlNode* font = child.element();
        if (!font || font->name != "w:font")
            continue;
        // A name is added for each embedding rather than for each font, so a font embedded in
        // regular and bold appears twice in a row. A font without a name still adds an empty
        // entry, which keeps the later positions in step.
        for (const auto& inner : font->children)
            if (const XmlNode* embed = inner.element(); embed && embed->name.starts_with("w:embed") && embed->attr("r:id"))
                names.emplace_back(font->attr("w:name").value_or(""));
    }
    return names;
}

// Runs fc-scan on the file and returns what it prints, one line per face it finds. The result is
// empty when the command cannot start or does not recognise the file, so a bad font shows up as a
// family that is not found.
std::string families_of(const fs::path& file)
{
    const std::string command = "fc-scan --format '%{family}\\n' '" + file.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        // A line longer than the buffer arrives in pieces of at most 511 characters, which the
        // appending joins again.
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            out += buffer.data();
        ::pclose(pipe);
    }
    return out;
}

TEST(EmbeddedFontsCorpus, FontconfigRecognisesEveryFontUnderItsFamily)
{
    const auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    if (std::system("command -v fc-scan >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "fc-scan (fontconfig) is not installed";
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path scratch = fs::temp_directory_path() / ("calvera-fonts-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    int checked = 0;
    for (const char* name : {"aspose__Embedded_font.docx", "docx4j__FontEmbedded.docx"}) {
        SCOPED_TRACE(name);
        const auto bytes = corpus::read_file(*dir / name);
        if (!bytes)
            continue;
        const auto document = read_docx(*bytes);
        ASSERT_TRUE(document) << document.error().message();
        const auto fonts = read_embedded_fonts(*document);
        const auto families = embedded_families(*document);
        EXPECT_FALSE(fonts.empty());
        // The loop indexes the families by font position, so a shorter list has to end the test
        // here, before it is read past its end.
        ASSERT_LE(fonts.size(), families.size());
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            SCOPED_TRACE(families[i]);
            const fs::path file = scratch / ("font" + std::to_string(i) + ".ttf");
            // The stream is a temporary that closes at the end of this statement, so the whole
            // font is on disk before fc-scan opens it.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(fonts[i].data()), static_cast<std::streamsize>(fonts[i].size()));
            const std::string found = families_of(file);
            // Word renames the subsets it embeds ("___WRD_EMBED_SUB_45"): still a font fontconfig
            // reads, whose family the font table alone gives.
            EXPECT_TRUE(found.find(families[i]) != std::string::npos || found.starts_with("___WRD_EMBED_SUB_"))
                << "fc-scan found: " << found;
            ++checked;
        }
    }
    fs::remove_all(scratch);
    // A document that is not in the corpus is passed over above, so a run that checked no font at
    // all is reported as skipped rather than passed.
    if (checked == 0)
        GTEST_SKIP() << "the corpus holds none of the documents that embed fonts";
}

}
}
