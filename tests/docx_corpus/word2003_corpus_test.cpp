// The single-file XML forms against another word processor: LibreOffice reads the corpus's Word
// 2003 XML document to the text we read from it, and opens what we save as Word 2003 XML, and our
// Flat OPC packed back into a ZIP (LibreOffice 7.4 reads no Flat OPC), with the text of our DOCX save.

#include "fixture_files.h"
#include "soffice.h"
#include "word_similarity.h"

#include "doc/story.h"
#include "docx/package/entry_points.h"
#include "docx/package/flat_opc.h"
#include "docx/read/read_docx.h"
#include "docx/package/word2003_write.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

constexpr double kMinWordSimilarity = 0.90;

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string body_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

// "1.", "iv)", a bullet, or LibreOffice's rendering of a Word 2003 level text that shows one level
// more than the list has ("%0%.1.").
bool is_label(std::string_view word)
{
    if (word.size() < 2 || (word.back() != '.' && word.back() != ')'))
        return word == "\xE2\x80\xA2" || word == "o" || word == "\xEF\x82\xB7";
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '%' || c == '.' || c == ')';
    });
}

// The words of a text with the list label that begins a line left out: LibreOffice writes labels
// into its text, and the label form is no part of what the reader and writer have to agree on.
std::vector<std::string> words_without_labels(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const auto end = std::min(text.find('\n', at), text.size());
        auto words = corpus::words_of(text.substr(at, end - at));
        for (std::size_t i = 0; i < words.size(); ++i)
            if (i != 0 || !is_label(words[i]))
                out.push_back(std::move(words[i]));
        at = end + 1;
    }
    return out;
}

fs::path fresh_work_folder(std::string_view name)
{
    const fs::path work = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    return work;
}

TEST(Word2003Corpus, ReadsTheCorpusDocumentAsLibreOfficeDoes)
{
    const auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    const auto bytes = corpus::read_file(dir->parent_path() / "other" / "tika__testWORD_2003ml.xml");
    if (!bytes)
        GTEST_SKIP() << "the corpus has no Word 2003 XML sample";
    ASSERT_EQ(detect_word_xml_kind(*bytes), WordXmlKind::WordMl2003);
    const auto document = read_single_xml(*bytes);
    ASSERT_TRUE(document) << document.error().message();
    const std::string ours = body_text(*document);
    EXPECT_NE(ours.find("The quick"), std::string::npos) << ours;
    EXPECT_EQ(document->core->title, "My Document Title");
    EXPECT_FALSE(document->media->empty());

    if (!corpus::have_soffice())
        GTEST_SKIP() << "soffice is not installed; LibreOffice's text of the file is not compared";
    const fs::path work = fresh_work_folder("calvera_word2003_read");
    write_bytes(work / "sample.xml", *bytes);
    ASSERT_TRUE(corpus::convert_folder_to_text(work, work / "profile", "*.xml"));
    const auto theirs = corpus::converted_text(work, "sample.xml");
    ASSERT_TRUE(theirs) << "LibreOffice does not read the file";
    EXPECT_GE(corpus::word_similarity(words_without_labels(ours), words_without_labels(*theirs), 0),
              kMinWordSimilarity)
        << "ours:\n" << ours << "\nLibreOffice's:\n" << *theirs;
    fs::remove_all(work);
}

TEST(Word2003Corpus, LibreOfficeOpensOurSingleFileSavesWithTheTextOfTheDocxSave)
{
    if (!corpus::have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our XML saves is skipped";
    const fs::path work = fresh_work_folder("calvera_word2003_save");
    std::vector<std::string> stems;
    for (const char* name : {"sample.docx", "lo_arabic_rtl.docx", "lo_latin_lists_table.docx", "lo_mixed.docx"}) {
        SCOPED_TRACE(name);
        const auto bytes = corpus::read_file(corpus::fixture_path(name));
        ASSERT_TRUE(bytes);
        const auto original = read_docx(*bytes);
        ASSERT_TRUE(original) << original.error().message();
        const std::string stem = fs::path(name).stem().string();
        write_bytes(work / (stem + "-docx.docx"), write_docx(*original).value());

        const auto word2003 = write_wordml2003(*original);
        ASSERT_TRUE(word2003) << word2003.error().message();
        write_bytes(work / (stem + "-w2003.xml"), *word2003);
        // Read back by us, the Word 2003 save keeps the body text of the DOCX round trip.
        const auto back = read_single_xml(*word2003);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(body_text(*back), body_text(read_docx(write_docx(*original).value()).value()));

        const auto flat = write_flat_opc(*original);
        ASSERT_TRUE(flat) << flat.error().message();
        const auto flat_parts = read_flat_opc_parts(*flat);
        ASSERT_TRUE(flat_parts) << flat_parts.error().message();
        DocxParts zipped;
        // "[Content_Types].xml" leads, as in every package we write.
        for (const auto& [part, data] : *flat_parts)
            zipped.insert(part == "[Content_Types].xml" ? zipped.begin() : zipped.end(), PackagePart{part, *data});
        write_bytes(work / (stem + "-flat.docx"), pack_parts(zipped).value());
        stems.push_back(stem);
    }
    ASSERT_TRUE(corpus::convert_folder_to_text(work, work / "profile", "*.docx *.xml"));
    for (const auto& stem : stems) {
        SCOPED_TRACE(stem);
        const auto docx_text = corpus::converted_text(work, stem + "-docx.docx");
        ASSERT_TRUE(docx_text) << "LibreOffice does not open the DOCX save";
        const auto flat_text = corpus::converted_text(work, stem + "-flat.docx");
        ASSERT_TRUE(flat_text) << "LibreOffice does not open the zipped Flat OPC save";
        EXPECT_EQ(*flat_text, *docx_text);
        const auto word2003_text = corpus::converted_text(work, stem + "-w2003.xml");
        ASSERT_TRUE(word2003_text) << "LibreOffice does not open the Word 2003 XML save";
        // LibreOffice's Word 2003 import numbers list labels its own way; the words must agree.
        EXPECT_EQ(words_without_labels(*word2003_text), words_without_labels(*docx_text))
            << "Word 2003 XML:\n" << *word2003_text << "\nDOCX:\n" << *docx_text;
    }
    fs::remove_all(work);
}

}
}
