/*
 * Gives the tests a session's body as its visible plain text.
 */
#include "text_input_fixtures.h"

namespace calvera::engine {
namespace text_input_fixtures {

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

}
}
