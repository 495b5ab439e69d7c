// The LaTeX we write for real documents must compile with the TeX engines people use, and the PDF
// they make must show the document's words. A source is compiled with the engine its magic comment
// names: xelatex where the text holds characters pdflatex's fonts cannot set, pdflatex otherwise.
// The engines are peers that may be absent: the test then skips.

#include "fixture_files.h"
#include "word_similarity.h"

#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/latex/latex_reader.h"
#include "formats/latex/latex_writer.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

constexpr double kMinSimilarity = 0.90;
constexpr std::size_t kJobs = 6;

bool have_program(std::string_view name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool have_tex_file(std::string_view name)
{
    return std::system(("kpsewhich " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_text(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool run(const fs::path& dir, const std::string& command)
{
    const std::string line = "cd '" + dir.string() + "' && timeout 120 " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// "1.", "b.", "iv." and "(c)": the labels that the engine numbers on its own.
bool is_list_label(std::string_view word)
{
    if (word.size() >= 3 && word.front() == '(' && word.back() == ')')
        word = word.substr(1, word.size() - 2);
    else if (word.size() >= 2 && word.back() == '.')
        word.remove_suffix(1);
    else
        return false;
    const bool digits = word.find_first_not_of("0123456789") == std::string_view::npos;
    const bool letter = word.size() == 1 && word[0] >= 'a' && word[0] <= 'z';
    const bool roman = word.find_first_not_of("ivxlc") == std::string_view::npos;
    return !word.empty() && (digits || letter || roman);
}

// pdftotext marks the direction of right-to-left lines with embedding controls, which are no part
// of a word; and Chinese has no spaces between words, so a line break inside a stretch of it splits
// what our text holds as one word: each such character is a word of its own on both sides.
bool is_direction_mark(char32_t c) { return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool is_ideograph(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

std::vector<std::string> script_words(const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    for (const auto& word : words) {
        std::string piece;
        for (std::size_t i = 0; i < word.size();) {
            const auto d = base::utf8::decode(word, i);
            const std::string_view character(word.data() + i, d.length);
            i += d.length;
            if (is_direction_mark(d.scalar))
                continue;
            if (is_ideograph(d.scalar)) {
                if (!piece.empty())
                    out.push_back(std::move(piece));
                piece.clear();
                out.emplace_back(character);
                continue;
            }
            piece += character;
        }
        if (!piece.empty())
            out.push_back(std::move(piece));
    }
    return out;
}

// Ligature glyphs come out of pdftotext as nothing, and punctuation-only words (list markers,
// dashes) are set by the engine as it likes: both are left out on both sides.
std::vector<std::string> comparable(const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    for (std::string word : script_words(words)) {
        for (const std::string_view ligature : {"ffi", "ffl", "ff", "fi", "fl"})
            for (std::size_t at = word.find(ligature); at != std::string::npos; at = word.find(ligature))
                word.erase(at, ligature.size());
        bool has_word_char = false;
        for (std::size_t i = 0; i < word.size();) {
            const auto d = base::utf8::decode(word, i);
            has_word_char = has_word_char || (d.scalar >= '0' && d.scalar <= '9') || (d.scalar >= 'A' && d.scalar <= 'Z')
                || (d.scalar >= 'a' && d.scalar <= 'z') || (d.scalar >= 0xC0 && d.scalar != 0xFFFD && d.scalar < 0xE000)
                || d.scalar > 0xF8FF;
            i += d.length;
        }
        if (has_word_char && !is_list_label(word))
            out.push_back(std::move(word));
    }
    return out;
}

// The writer shows each picture as a bracketed mark ("[Picture]", "[Picture: its description]"),
// which is no word of the document's text.
std::string without_picture_marks(std::string text)
{
    for (std::size_t at = text.find("[Picture"); at != std::string::npos; at = text.find("[Picture", at)) {
        // A mark the PDF does not close on its line loses only its own word.
        const std::size_t end = text.find(']', at);
        const std::size_t line_end = text.find('\n', at);
        text.erase(at, end == std::string::npos || end > line_end ? std::string_view("[Picture").size() : end + 1 - at);
    }
    return text;
}

// pdftotext's words without the page number at the foot of each page, with words hyphenated at a
// line end joined again.
std::vector<std::string> pdf_words(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t page_start = 0;
    while (page_start < text.size()) {
        std::size_t page_end = text.find('\f', page_start);
        if (page_end == std::string_view::npos)
            page_end = text.size();
        const std::size_t first_line = lines.size();
        std::size_t start = page_start;
        while (start < page_end) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos || end > page_end)
                end = page_end;
            const std::string_view line = base::trim_whitespace(text.substr(start, end - start));
            if (!line.empty())
                lines.emplace_back(line);
            start = end + 1;
        }
        if (lines.size() > first_line && lines.back().find_first_not_of("0123456789") == std::string::npos)
            lines.pop_back();
        page_start = page_end + 1;
    }
    std::string joined;
    for (const auto& line : lines) {
        const bool hyphenated = joined.size() >= 2 && joined.back() == '-' && joined[joined.size() - 2] != ' '
            && joined[joined.size() - 2] != '-';
        if (hyphenated)
            joined.pop_back();
        else if (!joined.empty())
            joined += ' ';
        joined += line;
    }
    return corpus::words_of(joined);
}

struct Outcome {
    std::string name;
    enum class Kind { Compiled, Failed, NeedsUnicodeEngine } kind = Kind::Failed;
    double similarity = 0;
    std::string engine;
};

TEST(LatexCorpus, WrittenSourcesCompileAndShowTheDocumentsWords)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR << ")";
    if (!have_program("pdflatex") || !have_program("pdftotext") || !have_program("kpsewhich"))
        GTEST_SKIP() << "pdflatex or pdftotext is not installed; the LaTeX we write is not compiled";
    // hyperref under xelatex needs the PostScript Zapf Dingbats metrics, and the sources for xelatex
    // name babel's language descriptions and these faces.
    bool xelatex_works = have_program("xelatex") && have_tex_file("pzdr.tfm") && have_tex_file("babel.sty")
        && have_program("fc-list");
    for (const char* face : {"Noto Serif", "Noto Sans", "DejaVu Sans Mono", "Amiri", "Liberation Serif", "Droid Sans Fallback"})
        xelatex_works = xelatex_works && std::system(("fc-list '" + std::string(face) + "' | grep -q .").c_str()) == 0;
    // Where ulem is not installed, a stand-in with its two commands keeps the check on our side.
    const bool have_ulem = have_tex_file("ulem.sty");

    const fs::path work = fs::temp_directory_path() / ("calvera-latex-" + std::to_string(::getpid()));
    fs::create_directories(work);

    const auto files = corpus::corpus_docx_files(*dir);
    std::vector<Outcome> outcomes(files.size());
    std::vector<bool> opened(files.size(), false);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            Outcome& outcome = outcomes[i];
            outcome.name = files[i].filename().string();
            const auto bytes = corpus::read_file(files[i]);
            if (!bytes)
                continue;
            auto document = read_docx(*bytes);
            if (!document)
                continue;
            opened[i] = true;
            const fs::path job = work / std::to_string(i);
            fs::create_directories(job);
            const std::string source = formats::latex::write_latex(*document);
            write_text(job / "doc.tex", source);
            if (!have_ulem)
                write_text(job / "ulem.sty",
                           "\\ProvidesPackage{ulem}\\DeclareOption*{}\\ProcessOptions\n"
                           "\\newcommand{\\uline}[1]{\\underline{#1}}\\newcommand{\\sout}[1]{#1}\n");
            const bool unicode = source.find("\n% !TEX program = xelatex\n") != std::string::npos;
            if (unicode && !xelatex_works) {
                outcome.kind = Outcome::Kind::NeedsUnicodeEngine;
                continue;
            }
            outcome.engine = unicode ? "xelatex" : "pdflatex";
            if (!run(job, outcome.engine + " -interaction=nonstopmode -halt-on-error doc.tex"))
                continue;
            outcome.kind = Outcome::Kind::Compiled;
            // A document without text gives a PDF without pages, which pdftotext refuses.
            (void)run(job, "pdftotext -layout -enc UTF-8 doc.pdf doc.txt");
            const formats::flow::FlowDoc flow = formats::flow::export_blocks(*document, formats::flow::Revisions::Drop);
            const auto ours = comparable(corpus::words_of(formats::flow::blocks_plain_text(flow.blocks)));
            const auto theirs = comparable(pdf_words(without_picture_marks(read_text(job / "doc.txt"))));
            outcome.similarity = corpus::word_similarity(ours, theirs, 0.0);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kJobs; ++t)
        threads.emplace_back(worker);
    for (auto& thread : threads)
        thread.join();
    std::error_code ignored;
    fs::remove_all(work, ignored);

    std::size_t checked = 0;
    std::size_t similar = 0;
    std::string unchecked;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!opened[i])
            continue;
        const Outcome& outcome = outcomes[i];
        if (outcome.kind == Outcome::Kind::NeedsUnicodeEngine) {
            unchecked += " " + outcome.name;
            continue;
        }
        EXPECT_EQ(outcome.kind, Outcome::Kind::Compiled) << outcome.name << " does not compile with " << outcome.engine;
        ++checked;
        if (outcome.similarity >= kMinSimilarity)
            ++similar;
        else
            std::cout << "[ note ] " << outcome.name << " (" << outcome.engine << "): word similarity "
                      << outcome.similarity << "\n";
    }
    if (!unchecked.empty())
        std::cout << "[ note ] not compared: their text needs xelatex with babel and the fonts scripts/setup installs:" << unchecked
                  << "\n";
    ASSERT_GT(checked, 0u);
    EXPECT_GE(static_cast<double>(similar), 0.9 * static_cast<double>(checked))
        << similar << " of " << checked << " documents show their words";
}

}
}

namespace calvera::docx {
namespace {

// pandoc reads the LaTeX we write for the corpus as well: its plain text and the text our reader
// takes from the same source must hold the same words. Sources above the size bound are left out
// to keep the test quick (pandoc reads about 100 KB a second).
TEST(LatexCorpus, PandocReadsOurLatexToTheSameWords)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR << ")";
    if (!have_program("pandoc"))
        GTEST_SKIP() << "pandoc is not installed; our LaTeX reading is not compared with it";
    constexpr std::size_t kMaxSource = 60 * 1024;
    const fs::path work = fs::temp_directory_path() / ("calvera-latex-pandoc-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const auto files = corpus::corpus_docx_files(*dir);
    std::vector<std::optional<double>> similarity(files.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            const auto bytes = corpus::read_file(files[i]);
            if (!bytes)
                continue;
            auto document = read_docx(*bytes);
            if (!document)
                continue;
            const std::string latex = formats::latex::write_latex(*document);
            if (latex.size() > kMaxSource)
                continue;
            const fs::path job = work / std::to_string(i);
            fs::create_directories(job);
            write_text(job / "doc.tex", latex);
            if (!run(job, "pandoc -f latex -t plain -o doc.txt doc.tex"))
                continue;
            const formats::flow::FlowDoc ours = formats::latex::parse_latex_document(latex);
            const auto our_words = comparable(corpus::words_of(formats::flow::blocks_plain_text(ours.blocks)));
            const auto their_words = comparable(corpus::words_of(read_text(job / "doc.txt")));
            similarity[i] = corpus::word_similarity(our_words, their_words, 0.0);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kJobs; ++t)
        threads.emplace_back(worker);
    for (auto& thread : threads)
        thread.join();
    std::error_code ignored;
    fs::remove_all(work, ignored);

    std::size_t compared = 0;
    std::size_t similar = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!similarity[i])
            continue;
        ++compared;
        if (*similarity[i] >= kMinSimilarity)
            ++similar;
        else
            std::cout << "[ note ] " << files[i].filename().string() << ": word similarity with pandoc "
                      << *similarity[i] << "\n";
    }
    ASSERT_GT(compared, 0u);
    EXPECT_GE(static_cast<double>(similar), 0.9 * static_cast<double>(compared))
        << similar << " of " << compared << " sources read alike";
}

}
}
