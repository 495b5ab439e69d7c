/*
 * Builds the blocks, cells, rows and sessions for the agents tests and runs commands with
 * parameters given as JSON text. A call that fails marks the test as failed and carries on with a
 * null value.
 */
#include "agents_fixtures.h"

namespace calvera::engine {
namespace agents_fixtures {

json::Value params(std::string_view text)
{
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    // A null value stands in for text that did not parse, since an empty result must not be
    // dereferenced.
    return parsed ? *parsed : json::Value();
}

json::Value run(Session& session, std::string_view id, std::string_view text)
{
    auto result = execute(session, id, params(text));
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().message());
    return result ? *result : json::Value();
}

doc::SharedBlock paragraph_block(std::string_view text, const doc::CharProps& props)
{
    return doc::share_block(doc::Block(doc::paragraph_from_text(text, props)));
}

doc::CharProps bold()
{
    doc::CharProps props;
    props.bold = true;
    return props;
}

doc::Cell cell_of(std::string_view text, std::uint32_t span)
{
    doc::Cell cell;
    cell.blocks.push_back(paragraph_block(text));
    cell.props.span = span;
    return cell;
}

doc::Row row_of(std::vector<doc::Cell> cells)
{
    doc::Row row;
    row.cells = std::move(cells);
    return row;
}

Session session_of(doc::BlockList body)
{
    doc::Document document = doc::new_document();
    document.body = std::move(body);
    // Normalised before the session takes the document over, because the caller's body may be
    // incomplete.
    doc::normalize_document(document);
    return session_new(std::move(document));
}

}
}
