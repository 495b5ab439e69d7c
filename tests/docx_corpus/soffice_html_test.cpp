// HTML both ways against LibreOffice: it reads our HTML of each corpus DOCX with the text it reads
// from the DOCX itself, and our reader takes the HTML LibreOffice exports of the DOCX (with the
// pictures it writes beside it) with that same text. The corpus is split into batches that
// separate LibreOffice processes convert at once.

#include "fixture_files.h"
#include "soffice.h"
#include "word_similarity.h"

#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_writer.h"
#include "formats/plain_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace calvera::docx::corpus {
namespace {

namespace fs = std::filesystem;

constexpr double kMinOursReadByThem = 0.95;
constexpr double kMinTheirsReadByUs = 0.90;
// Files that must read alike in each direction, of the 56 LibreOffice opens. Read from our HTML,
// LibreOffice's text differs where it spells list labels out in words, where its text of the DOCX
// leaves equations out, and where it evaluates fields itself. LibreOffice's HTML cannot name the numbering of lists
// counted in words or in Chinese numerals (it runs an ordinal label into a heading's text, or
// falls back to digits), so its text and its HTML differ there; and where a picture is anchored
// inside a word its HTML puts a line end after the picture, which reads as a space (LibreOffice
// reads it so too).
constexpr std::size_t kMinOursReadAlike = 53;
constexpr std::size_t kMinTheirsReadAlike = 53;
constexpr std::size_t kBatches = 4;

void write_bytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A no-break space separates words: HTML writers fill empty paragraphs with one.
std::vector<std::string> html_words(std::string text)
{
    for (std::size_t at = text.find("\u00A0"); at != std::string::npos; at = text.find("\u00A0", at))
        text.replace(at, 2, " ");
    return words_of(base::to_ascii_lower(text));
}

double similarity(const std::string& a, const std::string& b, double floor)
{
    return word_similarity(html_words(a), html_words(b), floor);
}

bool export_folder_to_html(const fs::path& dir, const fs::path& profile)
{
    const std::string command = "cd '" + dir.string() + "' && HOME='" + profile.string() + "' TMPDIR='" + dir.string() +
                                "' soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to html --outdir '" + (dir / "html").string() +
                                "' *.docx >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The pictures LibreOffice writes beside its HTML, as opening the file from its folder reads them;
// without them a picture's alternative text would stand in its place, which LibreOffice's text
// leaves out. A name with a folder in it gives nothing.
formats::html::ResourceLoader pictures_beside(const fs::path& dir)
{
    return [dir](std::string_view source) -> base::Bytes {
        if (source.empty() || source.find('/') != std::string_view::npos || source.find('\\') != std::string_view::npos ||
            source.starts_with('.'))
            return nullptr;
        auto bytes = read_file(dir / std::string(source));
        return bytes ? base::make_bytes(std::move(*bytes)) : nullptr;
    };
}

void marks_for_notes(std::vector<formats::flow::FlowBlock>& blocks)
{
    for (auto& block : blocks) {
        if (auto* table = block.table()) {
            for (auto& row : table->rows)
                for (auto& cell : row.cells)
                    marks_for_notes(cell.blocks);
            continue;
        }
        for (auto& item : block.para()->inlines) {
            if (const auto* note = std::get_if<formats::flow::FlowInline::Note>(&item.value))
                item.value = formats::flow::FlowSpan{note->mark, {}};
        }
    }
}

// The plain text of what we read, with each note's reference shown by its mark: LibreOffice's text
// filter writes the mark where the plain-text writer leaves the reference out, and neither writes
// the note's own text in the body.
std::string reader_text(const doc::Document& document)
{
    formats::flow::FlowDoc flow =
        formats::flow::export_blocks(document, formats::flow::Revisions::Drop, formats::flow::Notes::Keep);
    marks_for_notes(flow.blocks);
    std::vector<std::string> lines;
    formats::flow::ListMarkerState state;
    formats::plain_text_lines(flow.blocks, lines, state, 0);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct Batch {
    fs::path originals;  // the DOCX files, converted to text and to HTML by LibreOffice
    fs::path ours;       // our HTML of them, converted to text by LibreOffice
    std::vector<std::string> names;
    bool converted = false;
};

TEST(LibreOffice, HtmlBothWaysKeepsTheText)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the HTML checks against LibreOffice are skipped";
    const auto docx_dir = corpus_docx_dir();
    if (!docx_dir)
        GTEST_SKIP() << "no corpus beside the checkout";

    const fs::path work = fs::temp_directory_path() / ("calvera_lo_html_" + std::to_string(::getpid()));
    fs::remove_all(work);
    std::vector<Batch> batches(kBatches);
    for (std::size_t b = 0; b < kBatches; ++b) {
        batches[b].originals = work / ("docx" + std::to_string(b));
        batches[b].ours = work / ("ours" + std::to_string(b));
        fs::create_directories(batches[b].originals);
        fs::create_directories(batches[b].ours);
    }
    std::size_t next = 0;
    for (const fs::path& path : corpus_docx_files(*docx_dir)) {
        if (path.extension() != ".docx")
            continue;
        const auto bytes = read_file(path);
        if (!bytes)
            continue;
        const auto document = docx::read_docx(*bytes);
        if (!document)
            continue;
        Batch& batch = batches[next++ % kBatches];
        const std::string name = path.filename().string();
        write_bytes(batch.originals / name, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        write_bytes(batch.ours / (path.stem().string() + ".html"), formats::html::write_html(*document));
        batch.names.push_back(name);
    }

    std::vector<std::thread> threads;
    for (std::size_t b = 0; b < kBatches; ++b) {
        threads.emplace_back([&batch = batches[b], profile = work / ("profile" + std::to_string(b))] {
            batch.converted = convert_folder_to_text(batch.originals, profile, "*.docx") &&
                              export_folder_to_html(batch.originals, profile) &&
                              convert_folder_to_text(batch.ours, profile, "*.html");
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::size_t checked = 0;
    std::size_t ours_alike = 0;
    std::size_t theirs_alike = 0;
    std::string ours_unlike;
    std::string theirs_unlike;
    for (const Batch& batch : batches) {
        ASSERT_TRUE(batch.converted) << "LibreOffice failed on " << batch.originals;
        for (const std::string& name : batch.names) {
            const auto original = converted_text(batch.originals, name);
            if (!original)
                continue;
            ++checked;
            const auto ours = converted_text(batch.ours, name);
            const double ours_score = ours ? similarity(*ours, *original, kMinOursReadByThem) : 0;
            if (ours_score >= kMinOursReadByThem)
                ++ours_alike;
            else
                ours_unlike += " " + name + (ours ? "" : " (no text)");

            const fs::path their_html = batch.originals / "html" / (fs::path(name).stem().string() + ".html");
            const auto html = read_file(their_html);
            double theirs_score = 0;
            if (html) {
                const auto document = formats::html::read_html_fragment(
                    formats::html::decode_html_bytes(*html), pictures_beside(their_html.parent_path()), {});
                theirs_score = similarity(reader_text(document), *original, kMinTheirsReadByUs);
            }
            if (theirs_score >= kMinTheirsReadByUs)
                ++theirs_alike;
            else
                theirs_unlike += " " + name + (html ? "" : " (no HTML)");
        }
    }
    ASSERT_GT(checked, 0u) << "LibreOffice gave the text of no corpus file";
    EXPECT_GE(ours_alike, std::min(kMinOursReadAlike, checked))
        << ours_alike << " of " << checked << " files: LibreOffice reads our HTML unlike the DOCX:" << ours_unlike;
    EXPECT_GE(theirs_alike, std::min(kMinTheirsReadAlike, checked))
        << theirs_alike << " of " << checked << " files: we read LibreOffice's HTML unlike its text:" << theirs_unlike;
    if (!ours_unlike.empty() || !theirs_unlike.empty())
        std::printf("HTML read unlike by LibreOffice:%s\nLibreOffice HTML read unlike by us:%s\n", ours_unlike.c_str(),
                    theirs_unlike.c_str());
    fs::remove_all(work);
}

}
}
