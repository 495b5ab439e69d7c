// Saving a real document and opening the result again must keep its words: the body's plain text
// after the round trip equals the text read from the original, for every corpus file that opens.

#include "fixture_files.h"

#include "doc/story.h"
#include "docx/read_docx.h"
#include "docx/write_docx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace calvera::docx {
namespace {

std::string body_text(const doc::Document& doc)
{
    return doc::story_plain_text(doc, doc::StoryRef{}, doc::PlainTextMode::Visible);
}

// Where the texts part, as "line N: '...before...' became '...after...'" with a little context on
// each side, so a failure names the place without printing a whole document.
std::string first_difference(std::string_view before, std::string_view after)
{
    std::size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    auto is_continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t line_start = before.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = line_start == std::string_view::npos || at == 0 ? 0 : line_start + 1;
    std::size_t from = at > line_start + 30 ? at - 30 : line_start;
    while (from > line_start && is_continuation(before[from]))
        --from;
    // Up to 60 bytes from `from`, cut at a line end and never inside a character.
    auto excerpt = [&](std::string_view text) {
        std::string_view rest = from < text.size() ? text.substr(from) : std::string_view{};
        rest = rest.substr(0, std::min(rest.find('\n'), rest.size()));
        std::size_t len = std::min<std::size_t>(rest.size(), 60);
        while (len < rest.size() && len > 0 && is_continuation(rest[len]))
            --len;
        return std::string(rest.substr(0, len));
    };
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + at, '\n'));
    return "line " + std::to_string(line) + ": '" + excerpt(before) + "' became '" + excerpt(after) + "'";
}

TEST(DocxCorpus, RoundTripKeepsBodyText)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); round trips of real-world documents are not checked";
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        std::string name = path.filename().string();
        auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;  // reported by the opening test
        auto original = read_docx(*bytes);
        if (!original)
            continue;  // refused on reading: the opening test decides whether that is allowed
        auto written = write_docx(*original);
        if (!written) {
            ADD_FAILURE() << name << ": writing failed: " << written.error().message();
            continue;
        }
        auto reread = read_docx(*written);
        if (!reread) {
            ADD_FAILURE() << name << ": the written package does not open: " << reread.error().message();
            continue;
        }
        std::string before = body_text(*original);
        std::string after = body_text(*reread);
        if (before != after)
            ADD_FAILURE() << name << ": body text changed, " << first_difference(before, after);
    }
}

}
}
