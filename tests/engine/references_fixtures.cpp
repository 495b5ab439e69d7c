/*
 * Runs commands for the reference tests, builds their documents and reads back what the body
 * shows. A test typically makes a session, passes it to `run` or `error_of`, then compares text
 * from `visible_body` or `index_lines`. The commands change the session in place, so successive
 * calls build on each other.
 */
#include "references_fixtures.h"

namespace calvera::engine {
namespace references_fixtures {

// A failed command is recorded with its id and message, and the test goes on with a default value.
// It has to be EXPECT here: gtest's ASSERT macros return without a value and don't compile in a
// function that returns one.
json::Value run(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// An unexpected success yields a text that matches no expected message, so the caller's comparison
// fails and shows why.
std::string error_of(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    return result ? std::string("(succeeded)") : result.error().message();
}

std::string style_at(const Session& s, std::uint32_t block)
{
    const auto& style = testing::body_paragraph(s, block).props().style;
    return style ? std::string(style.view()) : std::string();
}

std::string visible(const Session& s, std::uint32_t block) { return doc::visible_text(testing::body_paragraph(s, block)); }

// Gives one string per block, so an index here is also the block number. A block that isn't a
// paragraph reads as empty, just like an empty paragraph.
std::vector<std::string> visible_body(const Session& s)
{
    std::vector<std::string> out;
    for (std::uint32_t b = 0; b < s.document.body.size(); ++b)
        out.push_back(s.document.body[b]->paragraph() ? visible(s, b) : std::string());
    return out;
}

// Sets styles only; the caller's document must already have at least four blocks.
void headings(doc::Document& d)
{
    set_style(d, 1, "Heading1");
    set_style(d, 3, "Heading2");
}

Session index_session(const std::vector<std::string>& entries, std::size_t per_page)
{
    std::string text;
    // The newline after the last entry leaves an empty paragraph at block `entries.size()`, where
    // the caret goes below.
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += "p" + std::to_string(i) + "\n";
    doc::Document document = doc::document_from_plain_text(text);
    for (std::size_t i = 0; i < entries.size(); ++i)
        put_field(document, doc::body_pos(static_cast<std::uint32_t>(i), 0), entries[i]);
    auto session = session_new(document);
    // Page numbers come from this geometry: with one block per page, entry i is on page i + 1.
    session.caret.geometry = &testing::blocks_per_page(per_page);
    session.selection = selection_caret(doc::body_pos(static_cast<std::uint32_t>(entries.size()), 0));
    return session;
}

// Lines come in body order, with nothing to tell where one list ends and the next begins.
std::vector<std::string> index_lines(const Session& s)
{
    std::vector<std::string> out;
    for (std::uint32_t b = 0; b < s.document.body.size(); ++b) {
        if (style_at(s, b) == "ListEntry")
            out.push_back(visible(s, b));
    }
    return out;
}

doc::Source make_source(std::string tag, std::string author, std::string year, std::string title)
{
    doc::Source s;
    s.tag = std::move(tag);
    s.author = std::move(author);
    s.year = std::move(year);
    s.title = std::move(title);
    return s;
}

}
}
