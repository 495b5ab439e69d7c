// The Markdown reader against the HTML reader: the CommonMark examples inside this reader's dialect
// read from their Markdown and from their HTML, and documents written as Markdown read by us and
// rendered by the GFM peer, must agree in paragraph kinds, list kinds and levels, text, and bold,
// italic, strike, code and link per character.

#include "commonmark_examples.h"
#include "corpus_files.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/html/html_reader.h"
#include "formats/markdown/markdown_reader.h"
#include "formats/markdown/markdown_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace calvera::formats::markdown {
namespace {

struct CharMarks {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    std::string link;
    bool operator==(const CharMarks&) const = default;
};

struct ParaView {
    flow::ParaKind kind = flow::ParaKind::Normal;
    flow::ListKind list = flow::ListKind::None;
    std::uint8_t level = 0;
    std::string text;
    std::vector<CharMarks> marks;  // one per byte of the text
    bool operator==(const ParaView&) const = default;
};

// HTML shows every run of spaces, tabs, carriage returns and form feeds as one space and none after
// a line break or at either end of a paragraph. Markdown keeps such runs in the text, and a GFM
// renderer copies them into its HTML byte for byte, where they collapse; a text read from Markdown is
// brought to that form before it is compared with one read from HTML. Other blanks (no-break,
// ideographic) are characters to HTML and stay, except in a paragraph of nothing else.
void collapse_as_html(ParaView& view)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    std::string text;
    std::vector<CharMarks> marks;
    for (std::size_t k = 0; k < view.text.size(); ++k) {
        const char c = view.text[k];
        if (blank(c) && (text.empty() || text.back() == ' ' || text.back() == '\n'))
            continue;
        text += blank(c) ? ' ' : c;
        marks.push_back(view.marks[k]);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) {
        text.pop_back();
        marks.pop_back();
    }
    std::size_t lead = 0;
    while (lead < text.size() && text[lead] == '\n')
        ++lead;
    view.text = text.substr(lead);
    view.marks.assign(marks.begin() + static_cast<std::ptrdiff_t>(lead), marks.end());
    // A paragraph of one no-break space is how HTML writes an empty one, and HTML readers take it so.
    if (view.text == "\u00A0") {
        view.text.clear();
        view.marks.clear();
    }
}

struct ViewOptions {
    bool header_bold_ignored = false;
    bool html_white_space = false;
};

void add_views(const std::vector<flow::FlowBlock>& blocks, const ViewOptions& options, bool in_header,
               std::vector<ParaView>& out)
{
    const bool header_bold_ignored = options.header_bold_ignored;
    for (const auto& block : blocks) {
        if (const auto* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    add_views(cell.blocks, options, cell.header, out);
            continue;
        }
        const auto& para = *block.para();
        ParaView view;
        view.kind = para.kind;
        view.list = para.list;
        view.level = para.list == flow::ListKind::None ? 0 : para.list_level;
        for (const auto& inl : para.inlines) {
            const auto* span = std::get_if<flow::FlowSpan>(&inl.value);
            if (!span)
                continue;
            CharMarks marks{span->style.bold && !(header_bold_ignored && in_header), span->style.italic,
                            span->style.strike, span->style.code,
                            span->style.link ? std::string(span->style.link.view()) : std::string()};
            view.text += span->text;
            view.marks.insert(view.marks.end(), span->text.size(), marks);
        }
        if (options.html_white_space)
            collapse_as_html(view);
        // Empty paragraphs carry nothing either side can disagree on.
        if (view.text.empty() && view.kind != flow::ParaKind::Rule)
            continue;
        out.push_back(std::move(view));
    }
}

// Where two readings part, for the note that lists a file.
std::string first_difference(const std::vector<ParaView>& ours, const std::vector<ParaView>& theirs)
{
    std::size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
        ++i;
    auto describe = [](const std::vector<ParaView>& views, std::size_t at) {
        if (at >= views.size())
            return std::string("(end)");
        const ParaView& v = views[at];
        std::string marks;
        for (std::size_t k = 0; k < v.marks.size(); ++k) {
            const CharMarks& m = v.marks[k];
            if (k == 0 || !(m == v.marks[k - 1]))
                marks += std::to_string(k) + (m.bold ? "b" : "") + (m.italic ? "i" : "") + (m.strike ? "s" : "")
                    + (m.code ? "c" : "") + (m.link.empty() ? "" : "l") + " ";
        }
        return std::to_string(static_cast<int>(v.kind)) + "/" + std::to_string(static_cast<int>(v.list)) + "/"
            + std::to_string(v.level) + " \"" + v.text.substr(0, 80) + "\" " + marks.substr(0, 80);
    };
    return "paragraph " + std::to_string(i) + ": ours " + describe(ours, i) + " | peer's " + describe(theirs, i);
}

std::vector<ParaView> views_of(const doc::Document& document, const ViewOptions& options = {})
{
    std::vector<ParaView> out;
    add_views(flow::export_blocks(document, flow::Revisions::Drop).blocks, options, false, out);
    return out;
}

TEST(MarkdownAgreement, CommonMarkExamplesReadAsTheirHtml)
{
    const auto examples = commonmark::load_examples();
    if (examples.empty())
        GTEST_SKIP() << "the CommonMark examples are not installed (" << commonmark::kSpecPath << ")";
    std::map<std::string, std::pair<std::size_t, std::size_t>> sections;  // agreeing, taken
    std::size_t agreeing = 0;
    std::size_t taken = 0;
    for (const auto& example : examples) {
        if (!commonmark::within_dialect(example.markdown))
            continue;
        ++taken;
        const bool same =
            views_of(read_markdown(example.markdown)) == views_of(html::read_html(example.html));
        agreeing += same ? 1 : 0;
        auto& [section_agreeing, section_taken] = sections[example.section];
        section_agreeing += same ? 1 : 0;
        ++section_taken;
    }
    for (const auto& [name, counts] : sections)
        std::printf("%s: %zu of %zu\n", name.c_str(), counts.first, counts.second);
    std::printf("all: %zu of %zu\n", agreeing, taken);
    EXPECT_GE(agreeing * 5, taken * 4) << agreeing << " of " << taken << " agree";
}

// Runs the GFM peer on Markdown text; none when it cannot be run.
std::optional<std::string> render_gfm(const std::string& markdown, const std::filesystem::path& scratch)
{
    const std::filesystem::path input = scratch.string() + ".md";
    const std::filesystem::path output = scratch.string() + ".html";
    std::ofstream(input, std::ios::binary) << markdown;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {"cmark-gfm", "--unsafe", "-e", "table", "-e", "strikethrough", input.string()};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "cmark-gfm", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream in(output, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool peer_present()
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin"})
        if (std::filesystem::exists(std::filesystem::path(dir) / "cmark-gfm"))
            return true;
    return false;
}

TEST(MarkdownAgreement, GfmPeerReadsOurMarkdownAlike)
{
    if (!peer_present())
        GTEST_SKIP() << "cmark-gfm is not installed";
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no DOCX corpus beside the checkout";
    const auto scratch = std::filesystem::temp_directory_path() / ("calvera-gfm-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::vector<std::future<std::optional<std::string>>> pending;
    std::vector<std::string> markdowns;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const auto document = docx::read_docx(corpus::read_file(files[k]));
        markdowns.push_back(document ? write_markdown(*document) : std::string());
    }
    for (std::size_t k = 0; k < markdowns.size(); ++k)
        pending.push_back(std::async(std::launch::async, render_gfm, markdowns[k], scratch / std::to_string(k)));
    std::size_t checked = 0;
    std::size_t alike = 0;
    for (std::size_t k = 0; k < pending.size(); ++k) {
        const auto html = pending[k].get();
        if (markdowns[k].empty())
            continue;
        ASSERT_TRUE(html) << files[k].filename();
        ++checked;
        const ViewOptions options{.header_bold_ignored = true, .html_white_space = true};
        const auto ours = views_of(read_markdown(markdowns[k]), options);
        const auto theirs = views_of(html::read_html(*html), options);
        if (ours == theirs)
            ++alike;
        else
            std::cout << "[ note ] the GFM reading differs: " << files[k].filename().string() << ", "
                      << first_difference(ours, theirs) << "\n";
    }
    std::filesystem::remove_all(scratch);
    EXPECT_EQ(alike, checked) << alike << " of " << checked;
    std::cout << "[ note ] " << alike << " of " << checked << " corpus files read alike\n";
}

}
}
