/*
 * Gives the review tests short calls for running commands and for writing revision marks directly
 * into a document, with no tracking involved. Commands pass through execute, and either the result
 * or the error message comes back. The marking helpers only store revision indices in character or
 * paragraph-mark properties, so the caller has to fill the revision list itself.
 */
#include "review_commands_fixtures.h"

namespace calvera::engine {
namespace review_commands_fixtures {

json::Value run(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    // This expectation does not stop the test: after a failure the caller gets a default value and
    // carries on.
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::string failure(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    // An unexpected success comes back as ordinary text, so comparing it with an error message
    // fails readably.
    return result ? std::string("succeeded") : result.error().message();
}

std::string story_text(const Session& session, std::uint32_t part)
{
    return doc::story_plain_text(session.document, doc::StoryRef::part(part), doc::PlainTextMode::Visible);
}

void add_revisions(doc::Document& d)
{
    // Appends, so the indices 0 to 4 hold only when the list was empty before.
    auto& list = d.revisions.make_mut();
    list.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Format, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", base::OptStr("move1")});
    list.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", base::OptStr("move1")});
}

void mark_run(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b,
              std::function<void(doc::CharProps&)> edit)
{
    auto& paragraph = *doc::make_block_mut(d.body[block]).paragraph();
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(doc::apply_char_props(paragraph, a, b, edit).has_value());
}

void inserted(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b, std::uint32_t rev)
{
    mark_run(d, block, a, b, [rev](doc::CharProps& c) { c.ins = rev; });
}

void deleted(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b, std::uint32_t rev)
{
    mark_run(d, block, a, b, [rev](doc::CharProps& c) { c.del = rev; });
}

void made_bold(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b)
{
    mark_run(d, block, a, b, [](doc::CharProps& c) {
        c.bold = true;
        // The baseline is empty whatever the run held before, and the revision is fixed at index
        // 2.
        c.fmtChange = doc::PropChange<doc::CharProps>{2, doc::CharProps{}};
    });
}

void mark_of(doc::Document& d, std::uint32_t block, std::function<void(doc::CharProps&)> edit)
{
    auto change = doc::make_block_mut(d.body[block]).paragraph()->edit();
    edit(change.mark());
}

Session tracking_session(std::string_view text)
{
    auto session = session_new(doc::document_from_plain_text(text));
    // Switches tracking on in the document itself, so no command runs beforehand.
    session.document.settings.make_mut().trackChanges = true;
    return session;
}

}
}
