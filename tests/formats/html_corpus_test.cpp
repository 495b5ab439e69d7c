// Real documents written as HTML: every corpus file that opens must export, and the text a browser
// shows (tags stripped, references decoded) must hold the words of the flattened document in order.
// The corpus lies beside the checkout and may be absent from a user's clone; the test then skips.

#include "corpus_files.h"

#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/html/html_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::html {
namespace {

namespace fs = std::filesystem;
using flow::FlowBlock;

using corpus::read_file;

// White space, the no-break space included, separates words; nothing else does.
std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    const auto end_word = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v') {
            end_word();
        } else if (text.substr(i).starts_with("\u00A0")) {
            end_word();
            ++i;
        } else if (c != '\f' && c != '\x0e') {
            word += c;
        }
    }
    end_word();
    return words;
}

struct Notes {
    std::vector<const flow::FlowInline::Note*> footnotes;
    std::vector<const flow::FlowInline::Note*> endnotes;
};

// What a reader sees of the flow blocks: every paragraph's text except that of rules, which are
// drawn as lines, with deleted text struck through but shown, the label of a numbered heading
// before it and the marks of notes where they are referred to.
void visible_text(const std::vector<FlowBlock>& blocks, std::string& out, Notes& notes)
{
    for (const FlowBlock& block : blocks) {
        if (const auto* para = block.para()) {
            if (para->kind == flow::ParaKind::Heading && para->list != flow::ListKind::None && !para->label.empty())
                out += para->label + " ";
            if (para->kind != flow::ParaKind::Rule) {
                for (const auto& item : para->inlines) {
                    if (const auto* note = std::get_if<flow::FlowInline::Note>(&item.value)) {
                        out += note->mark;
                        (note->endnote ? notes.endnotes : notes.footnotes).push_back(note);
                    } else {
                        flow::FlowPara single;
                        single.inlines.push_back(item);
                        out += flow::para_text(single);
                    }
                }
            }
            out += '\n';
            continue;
        }
        for (const auto& row : block.table()->rows) {
            for (const auto& cell : row.cells) {
                if (!cell.merged)
                    visible_text(cell.blocks, out, notes);
            }
        }
    }
}

// The notes' texts follow the body, footnotes first, each opening with its mark.
void note_texts(const std::vector<const flow::FlowInline::Note*>& notes, std::string& out)
{
    for (const auto* note : notes) {
        out += note->mark + " ";
        Notes inner;
        visible_text(note->blocks, out, inner);
    }
}

std::string html_text_of_annotation(std::string_view text)
{
    static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool decoded = false;
        for (const auto& [reference, plain] : kReferences) {
            if (text.substr(i).starts_with(reference)) {
                out += plain;
                i += reference.size();
                decoded = true;
                break;
            }
        }
        if (!decoded)
            out += text[i++];
    }
    return out;
}

// The body's text as a browser shows it: elements that break a line or a cell become a space,
// inline elements vanish, and the references the writer makes are decoded.
std::string html_text(std::string_view html)
{
    const std::size_t body = html.find("<body>");
    const std::size_t body_end = html.rfind("</body>");
    html = html.substr(body, body_end - body);
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        // An equation counts by its linear text, the annotation beside its presentation.
        if (html.substr(i).starts_with("<math")) {
            const std::size_t end = html.find("</math>", i);
            const std::string_view math = html.substr(i, end - i);
            constexpr std::string_view kOpen = "<annotation encoding=\"application/x-unicodemath\">";
            const std::size_t from = math.find(kOpen);
            if (from != std::string_view::npos) {
                const std::size_t start = from + kOpen.size();
                out += html_text_of_annotation(math.substr(start, math.find("</annotation>") - start));
            }
            i = end + std::string_view("</math>").size();
            continue;
        }
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            std::string_view tag = html.substr(i + 1, close - i - 1);
            if (tag.starts_with('/'))
                tag.remove_prefix(1);
            const std::string_view name = tag.substr(0, tag.find_first_of(" >"));
            static constexpr std::string_view kBreaking[] = {"br", "p", "li", "td", "th", "tr", "h1", "h2",
                                                             "h3", "h4", "h5", "h6", "hr", "ul", "ol", "table",
                                                             "blockquote", "pre", "img", "body", "div"};
            if (std::find(std::begin(kBreaking), std::end(kBreaking), name) != std::end(kBreaking))
                out += ' ';
            i = close + 1;
            continue;
        }
        if (html[i] == '&') {
            static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\u00A0"}};
            bool decoded = false;
            for (const auto& [reference, text] : kReferences) {
                if (html.substr(i).starts_with(reference)) {
                    out += text;
                    i += reference.size();
                    decoded = true;
                    break;
                }
            }
            EXPECT_TRUE(decoded) << "a bare ampersand in the output: " << html.substr(i, 20);
            if (!decoded)
                out += html[i++];
            continue;
        }
        out += html[i++];
    }
    return out;
}

TEST(html_corpus, exported_documents_keep_their_words)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no corpus beside the checkout (../shared/corpus/docx); the export is not checked";
    std::size_t checked = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto document = docx::read_docx(read_file(path));
        if (!document)
            continue;  // whether refusing it is right is the corpus opening test's business
        const std::string html = write_html(*document);
        ASSERT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
        ASSERT_TRUE(html.ends_with("</body>\n</html>\n"));

        std::string expected_text;
        Notes notes;
        const flow::FlowDoc flow = flow::export_blocks(*document, flow::Revisions::Keep, flow::Notes::Keep);
        visible_text(flow.blocks, expected_text, notes);
        note_texts(notes.footnotes, expected_text);
        note_texts(notes.endnotes, expected_text);
        const auto expected = words_of(expected_text);
        const auto got = words_of(html_text(html));
        if (expected != got) {
            std::size_t at = 0;
            while (at < expected.size() && at < got.size() && expected[at] == got[at])
                ++at;
            ADD_FAILURE() << "word " << at << " differs: expected \""
                          << (at < expected.size() ? expected[at] : "(end)") << "\", got \""
                          << (at < got.size() ? got[at] : "(end)") << "\"";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0u) << "no corpus file opened";
}

}
}
