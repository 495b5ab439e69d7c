/*
 * Helpers the file command tests share: they look at files on disk, start a blank session, and
 * turn parameters, results and document text into values a test can compare.
 */
#include "file_commands_fixtures.h"

namespace calvera::engine {
namespace file_commands_fixtures {

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

Session fresh_session() { return session_new(doc::new_document()); }

json::Value params(std::string_view text)
{
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : json::Value();
}

std::string error_of(const Result<json::Value>& result)
{
    // A success comes back as "<ok> " plus its JSON, so comparing it with an expected error
    // message fails visibly.
    return result ? std::string("<ok> ") + result->to_compact() : result.error().message();
}

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

}
}
