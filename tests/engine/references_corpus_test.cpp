// Real documents: a field update rebuilds the tables of contents that other word processors wrote
// with the same entry texts (page numbers aside). The corpus lies beside the checkout and may be
// absent from a user's clone; the test then skips.

#include "base/utf8.h"
#include "doc/edit/story_walks.h"
#include "doc/field_instruction.h"
#include "doc/story.h"
#include "engine/cmd/references/references.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/session.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace calvera::engine {
namespace {

std::filesystem::path corpus_folder()
{
    return std::filesystem::path(CALVERA_SOURCE_DIR).parent_path() / "shared" / "corpus" / "docx";
}

// An entry's text without its page number: up to the last tab, else without trailing digits.
std::string entry_text(std::string text)
{
    if (const auto tab = text.rfind('\t'); tab != std::string::npos)
        text.resize(tab);
    else
        while (!text.empty() && ((text.back() >= '0' && text.back() <= '9') || text.back() == ' '))
            text.pop_back();
    return std::string(base::trim_whitespace(text));
}

bool is_toc_field(std::string_view instr)
{
    const auto parsed = doc::parse_field_instruction(instr);
    return parsed.name == "TOC" && !doc::has_switch(parsed, U'c');
}

// The cached entries: the TOC-styled paragraphs that follow the paragraph where the contents field
// starts, that paragraph included.
std::vector<std::string> toc_entries(const doc::Document& document, std::size_t first)
{
    std::vector<std::string> out;
    for (std::size_t b = first; b < document.body.size(); ++b) {
        const auto* paragraph = document.body[b]->paragraph();
        if (!paragraph)
            break;
        const auto& style = paragraph->props().style;
        const std::string_view id = style ? style.view() : std::string_view();
        const bool entry = id.size() > 3 && id.starts_with("TOC") && id != "TOCHeading";
        if (!entry) {
            if (b == first)
                continue;
            break;
        }
        if (auto text = entry_text(doc::visible_text(*paragraph)); !text.empty())
            out.push_back(std::move(text));
    }
    return out;
}

std::optional<std::size_t> toc_start(const doc::Document& document)
{
    for (const auto& span : doc::story_fields(document, doc::StoryRef::body())) {
        if (is_toc_field(span.instr) && span.start.path.size() == 1)
            return span.start.path[0];
    }
    if (const auto found = find_toc(document))
        return found->first;
    return std::nullopt;
}

TEST(ReferencesCorpus, UpdateRebuildsTheCachedContents)
{
    // The corpus lies outside any folder a process-wide policy an earlier test installed allows.
    FileAccessScope unrestricted(nullptr);
    const auto folder = corpus_folder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus beside the checkout (../shared/corpus/docx)";
    std::size_t with_toc = 0;
    std::size_t rebuilt = 0;
    std::vector<std::string> differing;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".docx")
            continue;
        auto opened = open_document_path(entry.path().string());
        if (!opened || opened->encrypted)
            continue;
        const auto start = toc_start(opened->document);
        if (!start)
            continue;
        const auto cached = toc_entries(opened->document, *start);
        if (cached.empty())
            continue;
        ++with_toc;
        auto session = session_new(std::move(opened->document));
        auto updated = execute(session, "references.updateFields", json::Value::object());
        ASSERT_TRUE(updated.has_value()) << entry.path().filename() << ": " << updated.error().message();
        const auto range = find_toc(session.document);
        const auto now = range ? toc_entries(session.document, range->first) : std::vector<std::string>{};
        // A cached table can be older than the headings around it (one corpus file lists 4 of its 10
        // headings): every cached entry must come back, in its order, among the new ones.
        std::size_t found = 0;
        for (const auto& text : now) {
            if (found < cached.size() && text == cached[found])
                ++found;
        }
        if (found == cached.size())
            ++rebuilt;
        else
            differing.push_back(entry.path().filename().string() + ": " + ::testing::PrintToString(cached) + " became " +
                                ::testing::PrintToString(now));
    }
    if (with_toc == 0)
        GTEST_SKIP() << "no corpus document has a table of contents";
    EXPECT_GE(rebuilt * 10, with_toc * 9) << rebuilt << " of " << with_toc << " rebuilt;\n"
                                          << ::testing::PrintToString(differing);
}

}
}
