/*
 * Builds small documents with permission markers, switches protection on in their settings and
 * opens them in sessions, so that tests can run edits against a known layout.
 */
#include "protection_fixtures.h"

namespace calvera::engine {
namespace protection_fixtures {

void put_object(doc::Document& document, const doc::Pos& pos, Object object)
{
    ASSERT_TRUE(doc::insert_object_at(document, pos, std::move(object), {}).has_value());
}

doc::Document with_region(std::string group, std::string editor)
{
    auto document = doc::document_from_plain_text("abcdef\nlocked");
    // The end marker goes in first, so the start marker's offset 2 still counts plain letters. The
    // other way round, offset 4 would fall inside the start marker's three bytes.
    put_object(document, doc::body_pos(0, 4), Object{Object::PermEnd{7}});
    put_object(document, doc::body_pos(0, 2), Object{Object::PermStart{7, std::move(group), std::move(editor)}});
    return document;
}

void protect(doc::Document& document, std::string_view mode, bool formatting)
{
    auto& settings = document.settings.make_mut();
    settings.protection = OptStr(mode);
    settings.protectFormatting = formatting;
}

Session protected_session(doc::Document document, std::string_view author)
{
    auto session = session_new(std::move(document));
    session.author = std::string(author);
    return session;
}

}
}
