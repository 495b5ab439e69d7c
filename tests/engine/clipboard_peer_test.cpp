// The clipboard's HTML and RTF against LibreOffice: what a copy offers other programs reads back
// there as the copied text, and what LibreOffice puts on the clipboard for real documents pastes
// here with its text, emphasis, lists and tables.

#include "engine/cmd/edit/clipboard.h"

#include "caret_fixtures.h"
#include "doc/story.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "soffice_peer.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;
using namespace caret_fixtures;

// Splits at whitespace, so tabs, line ends and runs of blanks that differ between two exports of
// the same text make no difference. Punctuation stays on its word, and a blank text gives an empty
// list.
std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Whether every word of `wanted` comes in `got` in the same order (list labels and note numbers
// may stand between them).
bool words_in_order(const std::vector<std::string>& wanted, const std::vector<std::string>& got)
{
    // `at` moves forward and never back: taking the earliest match for a word leaves the longest
    // rest for the following ones. Wanted {a, b} in {1., a, 2., b} passes; wanted {b, a} does not.
    std::size_t at = 0;
    for (const auto& word : wanted) {
        while (at < got.size() && got[at] != word)
            ++at;
        if (at == got.size())
            return false;
        // Steps past the matched word, so a word wanted twice has to occur twice.
        ++at;
    }
    return true;
}

void write_file(const fs::path& path, std::string_view bytes)
{
    // Binary mode keeps the bytes as given, with no newline translation. The stream closes on
    // return, so the file is complete before the caller starts a conversion.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(ClipboardPeer, HtmlAndRtfOfACopyReadBackAsItsText)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    auto session = session_new(document_of({{"Plain words and bold words"},
                                            {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85", true},
                                            {"first item"},
                                            {"second item"}}));
    session.document.body.push_back(doc::share_block(table_of({"cell one", "cell two"})));
    session.document.body.push_back(doc::share_block(doc::Block(paragraph({"closing line"}))));
    // Offsets 16 to 20 of the first paragraph are the word "bold".
    session.selection = Selection{body_pos(0, 16), body_pos(0, 20)};
    run(session, "format.bold");
    // The range ends three characters into "second item", so it touches both item paragraphs.
    session.selection = Selection{body_pos(2, 0), body_pos(3, 3)};
    run(session, "para.bullets");
    run(session, "select.all", MUST(json::parse(R"({"whole": true})")));
    run(session, "edit.copy");
    const auto wanted = words_of(session.clipboard.text);
    // The paragraphs and cells hold 17 words. The bound matters because words_in_order accepts an
    // empty wanted list, so a copy that gave no text would otherwise pass.
    ASSERT_GT(wanted.size(), 10U);

    testing::PeerFolder folder("clipboard-peer");
    struct Form {
        std::string name;
        std::string bytes;
    };
    // The HTML is already on the clipboard after the copy, while the RTF is made from the session
    // on request.
    const Form forms[] = {{"copy.html", session.clipboard.html}, {"copy.rtf", clipboard_rtf(session)}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        write_file(folder.path() / form.name, form.bytes);
        // UTF-8 is asked for by name so that the Arabic words come back in the same bytes as in
        // `wanted`.
        const auto text = folder.convert(form.name, "txt:Text (encoded):UTF8", "txt");
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(words_in_order(wanted, words_of(*text))) << *text;
    }
}

fs::path corpus_folder()
{
    // The corpus sits next to the checkout: a source directory /work/app gives
    // /work/shared/corpus/docx.
    return fs::path(CALVERA_SOURCE_DIR).parent_path() / "shared" / "corpus" / "docx";
}

// Flags start false and are only ever raised, so one Features can gather from nested calls.
struct Features {
    bool bold = false;
    bool italic = false;
    bool list = false;
    bool table = false;
};

// Looks at properties set directly on runs and paragraphs and does not resolve styles. Table cells
// are searched by recursion, so bold text inside a nested table counts too.
void collect_features(const doc::BlockList& blocks, Features& found)
{
    for (const auto& block : blocks) {
        if (const auto* table = block->table()) {
            found.table = true;
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    collect_features(cell.blocks, found);
            continue;
        }
        const auto* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        // Numbering with `num` 0 does not count as a list.
        if (paragraph->props().numbering && paragraph->props().numbering->num != 0)
            found.list = true;
        for (const auto& run : paragraph->runs()) {
            // Comparing with true makes an unset property count the same as an explicit false.
            found.bold = found.bold || run.props->bold == true;
            found.italic = found.italic || run.props->italic == true;
        }
    }
}

// The share of the source's words (counted with repeats) that the pasted text holds.
double word_overlap(const std::vector<std::string>& source, const std::vector<std::string>& pasted)
{
    std::map<std::string, std::size_t> counts;
    for (const auto& word : pasted)
        ++counts[word];
    std::size_t kept = 0;
    for (const auto& word : source) {
        auto found = counts.find(word);
        if (found != counts.end() && found->second > 0) {
            // Uses up one pasted occurrence, so repeats must be matched one for one: source {a, a,
            // b} against pasted {a, b, b} keeps 2 of 3.
            --found->second;
            ++kept;
        }
    }
    // An empty source counts as fully kept, which also avoids dividing by zero.
    return source.empty() ? 1.0 : static_cast<double>(kept) / static_cast<double>(source.size());
}

TEST(ClipboardPeer, PastesWhatLibreOfficeWritesForCorpusDocuments)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Stays in scope until the test ends, so it covers the open_document_path calls in the loop.
    FileAccessScope unrestricted(nullptr);
    const auto folder = corpus_folder();
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no corpus beside the checkout (../shared/corpus/docx)";
    // Documents with paragraphs of text, emphasis, numbered paragraphs and tables, whose RTF stays
    // below the paste limit (a long manual full of pictures does not).
    const char* names[] = {"docx4j__Eastern_Arabic_numbering.docx", "docx4j__tables.docx", "oxpt__HC031-Complicated-Document.docx",
                           "aspose__Table_with_merged_cells.docx", "oxsdk__BackgroundReport_-_THE_WORKING_GROUP_ON_INTERNET_GOVERNANCE.docx"};
    testing::PeerFolder peer("clipboard-corpus");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path source_path = folder / name;
        if (!fs::exists(source_path))
            continue;
        // The conversions take a file name inside the peer's folder, so the document is copied
        // there first.
        fs::copy_file(source_path, peer.path() / name, fs::copy_options::overwrite_existing);
        // LibreOffice's own reading of the document is the text both pastes must keep.
        const auto source_text = peer.convert(name, "txt:Text (encoded):UTF8", "txt");
        ASSERT_TRUE(source_text.has_value());
        const auto source_words = words_of(*source_text);
        auto opened = open_document_path(source_path.string());
        ASSERT_TRUE(opened.has_value());
        Features source;
        // The features come from this engine's reading of the document, unlike the words, which
        // come from LibreOffice's.
        collect_features(opened->document.body, source);

        // `filter` serves as both LibreOffice's filter and the output extension; `key` names the
        // edit.paste parameter that carries the bytes.
        struct Flavour {
            std::string filter;
            std::string key;
        };
        for (const Flavour& flavour : {Flavour{"html", "html"}, Flavour{"rtf", "rtf"}}) {
            SCOPED_TRACE(flavour.key);
            const auto bytes = peer.convert(name, flavour.filter, flavour.filter);
            ASSERT_TRUE(bytes.has_value());
            auto session = session_new(doc::new_document());
            // No plain text is passed along, so the paste cannot fall back to it.
            run(session, "edit.paste", json::Value::object({{flavour.key, *bytes}}));
            const auto pasted =
                words_of(doc::story_plain_text(session.document, doc::StoryRef{}, doc::PlainTextMode::Visible));
            // One word in twenty may be lost: 200 source words need 190 kept. Order and extra
            // pasted words do not affect the share.
            EXPECT_GE(word_overlap(source_words, pasted), 0.95);
            Features got;
            collect_features(session.document.body, got);
            // What the source has must survive; LibreOffice may spell style emphasis out directly.
            EXPECT_TRUE(got.bold || !source.bold);
            // Fails just when the source has the feature and the paste lacks it; a feature that
            // appears in the paste alone is accepted.
            EXPECT_TRUE(got.italic || !source.italic);
            EXPECT_TRUE(got.table || !source.table);
            EXPECT_TRUE(got.list || !source.list);
        }
    }
}

}
}
