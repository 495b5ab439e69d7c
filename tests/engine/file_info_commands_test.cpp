/*
 * Exercises the version, template, autosave, share and compatibility commands, with run() for
 * calls that should succeed and error_of() for refusals. file.versions has two sources: with no
 * store attached it works on versions held in memory, while StoreSession attaches a
 * SavedRevisionStore on disk, which gains a revision when the document is saved. The store tests
 * therefore depend on their order: a document has to be saved to a file before it has revisions,
 * and the folders the store knows must be set up before the scan.
 */
#include "engine/cmd/file/file_info_commands.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/recovery/saved_revisions.h"
#include "engine/undo.h"
#include "file_commands_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::engine {
namespace {

using namespace file_commands_fixtures;

// A failure is recorded with the command id and its message, and a null value comes back so the
// test goes on. Where a failure is expected, the tests call execute() themselves.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::vector<std::string> labels_of(const json::Value& list)
{
    std::vector<std::string> out;
    for (const json::Value& entry : *list.as_array())
        out.emplace_back(entry.get("label")->str());
    return out;
}

void type_text(Session& session, std::string_view text)
{
    run(session, "text.insert", json::Value::object({{"text", text}}));
}

TEST_F(FileCommands, InMemoryVersionsKeepTheLastFiftyAndRestoreAsOneStep)
{
    Session session = fresh_session();
    // Labels run from v0 to v50, one more than the fifty that are kept, so v0 drops out and v1
    // moves to index 0.
    for (int i = 0; i < 51; ++i)
        run(session, "file.versions", json::Value::object({{"save", "v" + std::to_string(i)}}));
    const json::Value listed = run(session, "file.versions");
    ASSERT_EQ(listed.as_array()->size(), 50u);
    EXPECT_EQ(labels_of(listed).front(), "v1") << "the first version is the one dropped";
    // Indexes count positions in the present list and not saves ever made: v50, the last of the
    // fifty, is at 49, and 50 is already out of range.
    EXPECT_EQ(*listed.as_array()->at(49).get("index"), json::Value(std::uint64_t{49}));
    EXPECT_EQ(error_of(execute(session, "file.versions", json::Value::object({{"restore", 50}}))),
              "bad parameters: no such version");

    // A save in the same call is stored before the restore looks at the list.
    Session fresh = fresh_session();
    type_text(fresh, "kept text");
    const auto before = fresh.undo_stack.size();
    const json::Value restored = run(fresh, "file.versions", json::Value::object({{"save", "a"}, {"restore", 0}}));
    EXPECT_EQ(labels_of(restored), std::vector<std::string>{"a"});
    EXPECT_EQ(body_text(fresh), "kept text");
    ASSERT_EQ(fresh.undo_stack.size(), before + 1);
    EXPECT_EQ(fresh.undo_stack.back()->label, "Restore Version");
}

TEST_F(FileCommands, InMemoryRestoreIndexesAreReadAsTheCommandDocumentsThem)
{
    Session session = fresh_session();
    for (std::string_view text : {"zero", "one", "two"}) {
        run(session, "document.setText", json::Value::object({{"text", text}}));
        run(session, "file.versions", json::Value::object({{"save", text}}));
    }
    run(session, "document.setText", json::Value::object({{"text", "now"}}));
    struct Case {
        json::Value index;
        std::string expected;
    };
    // The rows share one session and run in order. -1 leaves "now", 2.7 becomes 2 and brings
    // "two", then 1 brings "one". The list stays at three throughout, since a restore neither adds
    // a version nor removes one.
    const Case cases[] = {
        {json::Value(std::int64_t{-1}), "now"},  // negative: no restore, only the list
        {json::Value(2.7), "two"},               // a float is cut to its whole part
        {json::Value(std::uint64_t{1}), "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index.to_compact());
        const json::Value listed = run(session, "file.versions", json::Value::object({{"restore", c.index}}));
        EXPECT_EQ(listed.as_array()->size(), 3u);
        EXPECT_EQ(body_text(session), c.expected);
    }
    EXPECT_TRUE(session.modified);
}

TEST_F(FileCommands, SaveTemplateNamesTheFileAndLeavesTheSessionsOwn)
{
    Scratch scratch;
    struct Case {
        std::string given;
        std::string written;
    };
    const Case cases[] = {
        {"letter", "letter.dotx"},
        {"letter.DOTX", "letter.DOTX.dotx"},  // the extension is compared with its case
        {"memo.dotx", "memo.dotx"},
    };
    Session session = fresh_session();
    type_text(session, "Dear reader");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const json::Value answer =
            run(session, "file.saveTemplate", json::Value::object({{"path", scratch.path(c.given)}}));
        EXPECT_EQ(*answer.get("path"), json::Value(scratch.path(c.written)));
        EXPECT_TRUE(exists(scratch.path(c.written)));
    }
    EXPECT_FALSE(session.file_path.has_value());
    EXPECT_TRUE(session.modified);
    EXPECT_EQ(error_of(execute(session, "file.saveTemplate", json::Value::object())),
              "bad parameters: `path` (string) is required");

    // The template opens as a new untitled document with a fresh history.
    Session other = fresh_session();
    type_text(other, "something else");
    const json::Value opened =
        run(other, "file.newFromTemplate", json::Value::object({{"path", scratch.path("memo.dotx")}}));
    EXPECT_TRUE(opened.get("anchor"));
    EXPECT_EQ(body_text(other), "Dear reader");
    EXPECT_FALSE(other.file_path.has_value());
    EXPECT_TRUE(other.undo_stack.empty());
    EXPECT_EQ(error_of(execute(other, "file.newFromTemplate", json::Value::object())),
              "bad parameters: `path` (string) is required");
    // A file that does not open changes nothing.
    EXPECT_FALSE(execute(other, "file.newFromTemplate", json::Value::object({{"path", scratch.path("gone.dotx")}})));
    EXPECT_EQ(body_text(other), "Dear reader");
}

TEST_F(FileCommands, AutoSaveCompatibilityAndShare)
{
    Session session = fresh_session();
    const bool first = session.autosave;
    EXPECT_EQ(*run(session, "file.autosave").get("value"), json::Value(!first));
    EXPECT_EQ(*run(session, "file.autosave").get("value"), json::Value(first));
    // Sets false outright, which also gives the next call a known start: the toggle from false
    // must yield true.
    EXPECT_EQ(*run(session, "file.autosave", json::Value::object({{"value", false}})).get("value"), json::Value(false));
    EXPECT_EQ(*run(session, "file.autosave", json::Value::object({{"value", "yes"}})).get("value"), json::Value(true))
        << "a value that is not a boolean toggles";

    EXPECT_EQ(run(session, "file.share").to_compact(),
              R"({"hint":"Save or export a copy (PDF, Word document) to share it."})");
    EXPECT_EQ(session.interface_requests.back().to_compact(), R"({"open":"saveAs"})");

    EXPECT_EQ(run(session, "file.compatibility").to_compact(), R"({"issues":[]})");
    const doc::InlineObject opaque{doc::InlineObject::Opaque{"docx", "<w:object/>", "[object]"}};
    // Only in a header: not looked at.
    Session in_header = fresh_session();
    doc::Paragraph header_paragraph;
    ASSERT_TRUE(doc::insert_object_in_paragraph(header_paragraph, 0, opaque, {}));
    doc::BlockList header;
    header.push_back(doc::share_block(doc::Block(std::move(header_paragraph))));
    ASSERT_TRUE(doc::add_part(in_header.document, doc::PartKind::Header, std::move(header)));
    EXPECT_EQ(run(in_header, "file.compatibility").to_compact(), R"({"issues":[]})");
    // Inside a table cell, twice: one issue.
    run(session, "insert.table", json::Value::object({{"rows", 1}, {"cols", 2}}));
    int placed = 0;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(session.document, doc::StoryRef::body())) {
        // Paths into a table cell have at least three steps; shorter ones, such as a paragraph
        // directly in the body, are passed over.
        if (path.size() < 3)
            continue;
        auto paragraph = doc::paragraph_mut_at(session.document, doc::StoryRef::body(), path);
        ASSERT_TRUE(paragraph);
        ASSERT_TRUE(doc::insert_object_in_paragraph(**paragraph, 0, opaque, {}));
        ++placed;
    }
    // Confirms that both cells of the 1 by 2 table got the object; with fewer, a single issue
    // would say nothing about repeats being merged.
    ASSERT_EQ(placed, 2);
    EXPECT_EQ(run(session, "file.compatibility").to_compact(),
              R"({"issues":["Some embedded objects from the original file are shown as text only."]})");
}

// The desktop's store over a profile folder of the test's own.
struct StoreSession {
    // Declared first, so destroyed last: members go in reverse order, and the session and this
    // handle on the store are released before the folder is removed.
    Scratch scratch;
    std::shared_ptr<SavedRevisionStore> store;
    Session session = fresh_session();

    StoreSession()
    {
        std::filesystem::create_directories(scratch.path("profile"));
        store = std::make_shared<SavedRevisionStore>(scratch.path("profile"));
        // The same store takes both roles: the session's saves reach it as observer, and
        // file.versions reads and writes the same revisions.
        session.revision_store = store;
        session.save_observer = store;
    }
};

TEST_F(FileCommands, SavedRevisionsAreListedSavedAndRestored)
{
    StoreSession s;
    Session& session = s.session;
    // Without a file the store has nothing to attach a revision to, so saving one is refused, yet
    // listing is allowed and comes back empty.
    EXPECT_EQ(error_of(execute(session, "file.versions", json::Value::object({{"save", "x"}}))),
              "bad parameters: save the document to a file first");
    EXPECT_EQ(run(session, "file.versions").to_compact(), "[]") << "an unsaved document has no history";

    const std::string path = s.scratch.path("report.docx");
    type_text(session, "first");
    run(session, "file.save", json::Value::object({{"path", path}}));
    type_text(session, " second");
    // No path given: this goes to report.docx, bound by the save before, and adds a second
    // revision. The labelled one makes three, and the two plain saves have empty labels.
    run(session, "file.save");
    const json::Value labelled = run(session, "file.versions", json::Value::object({{"save", "checkpoint"}}));
    ASSERT_EQ(labelled.as_array()->size(), 3u);
    EXPECT_EQ(labels_of(labelled), (std::vector<std::string>{"", "", "checkpoint"}));
    EXPECT_EQ(*labelled.as_array()->at(1).get("index"), json::Value(std::uint64_t{1}));
    EXPECT_TRUE(labelled.as_array()->at(0).get("date")->is_u64());

    // Unlike the in-memory restore, which is a step on the undo stack, this one turns the session
    // into another, unsaved document, so unsaved edits block it until they are saved.
    type_text(session, " unsaved");
    EXPECT_EQ(error_of(execute(session, "file.versions", json::Value::object({{"restore", 0}}))),
              "not available: save or close the current document before restoring a saved revision");
    run(session, "file.save");
    // The sequence, when given, names the revision whatever the index says.
    const std::uint64_t first_sequence = labelled.as_array()->at(0).get("sequence")->u64();
    // Index 2 is the checkpoint with "first second", while the sequence belongs to entry 0 with
    // "first". The body checked next shows which one was followed.
    run(session, "file.versions", json::Value::object({{"restore", 2}, {"sequence", first_sequence}}));
    EXPECT_EQ(body_text(session), "first");
    EXPECT_FALSE(session.file_path.has_value()) << "a restored revision is an unsaved document";
    EXPECT_TRUE(session.modified);
    EXPECT_EQ(read_all(path).empty(), false);

    // The id has the same 64 characters as one from an inventory entry, and what is refused is the
    // root: a folder has to be known before it can be named.
    EXPECT_EQ(error_of(execute(session, "file.versions", json::Value::object({{"root", s.scratch.path("elsewhere")},
                                                                               {"fileId", std::string(64, 'a')}}))),
              "bad parameters: unknown revision root; refresh the inventory first");
    session.password = SecretText("secret");
    // The restore above left the session without a path. Binding it again rules out the "save the
    // document to a file first" refusal, so the password alone decides.
    session.file_path = path;
    EXPECT_EQ(error_of(execute(session, "file.versions", json::Value::object({{"save", "x"}}))),
              "not available: saved revisions are disabled for password documents");
}

TEST_F(FileCommands, TheScanListsEveryKnownStoreAndNamesWhatItCouldNotRead)
{
    StoreSession s;
    Session& session = s.session;
    // Revisions under a chosen folder, then the folder changes back to the profile's.
    SaveSettings settings;
    settings.location = s.scratch.path("chosen");
    s.store->set_settings(settings);
    const std::string report = s.scratch.path("report.docx");
    type_text(session, "report");
    run(session, "file.save", json::Value::object({{"path", report}}));
    // Puts the location back to its default but passes knownRoots on; without them the settings
    // would no longer name the chosen folder, and the scan could miss report.docx.
    s.store->set_settings(SaveSettings{.knownRoots = s.store->settings().knownRoots});
    const std::string memo = s.scratch.path("memo.docx");
    run(session, "file.save", json::Value::object({{"path", memo}}));
    ASSERT_EQ(::unlink(memo.c_str()), 0);

    // A known folder that holds a file where the lock goes cannot be opened.
    const std::string broken = s.scratch.path("broken");
    // Makes the folder and, within it, a directory named store.lock, so no lock file can be opened
    // under that name.
    std::filesystem::create_directories(broken + "/store.lock");
    SaveSettings with_broken = s.store->settings();
    with_broken.knownRoots.push_back(broken);
    const std::uint64_t changes = s.store->changes();
    s.store->set_settings(with_broken);

    const json::Value inventory = run(session, "file.versions", json::Value::object({{"scan", true}}));
    const json::Array& documents = *inventory.get("documents")->as_array();
    ASSERT_EQ(documents.size(), 2u);
    std::map<std::string, bool> orphans;
    for (const json::Value& entry : documents) {
        orphans[std::string(entry.get("path")->str())] = entry.get("orphan")->boolean();
        EXPECT_TRUE(entry.get("root")->is_string());
        EXPECT_EQ(entry.get("fileId")->str().size(), 64u);
        EXPECT_EQ(*entry.get("sequence"), json::Value(std::uint64_t{1}));
        EXPECT_GT(entry.get("bytes")->u64(), 0u);
    }
    EXPECT_EQ(orphans, (std::map<std::string, bool>{{report, false}, {memo, true}}));
    // The unreadable folder costs one error entry and does not keep the other two stores from
    // being listed.
    ASSERT_EQ(inventory.get("errors")->as_array()->size(), 1u) << inventory.to_compact();
    EXPECT_EQ(s.store->changes(), changes) << "every folder scanned was known already";

    // A root from the inventory names a document of another store.
    const json::Value& chosen = documents[0].get("path")->str() == report ? documents[0] : documents[1];
    // The session is bound to memo.docx in the profile's store; `root` and `fileId` point the
    // listing at report.docx in the chosen folder, where its single save left one entry.
    const json::Value listed = run(session, "file.versions",
                                   json::Value::object({{"root", *chosen.get("root")}, {"fileId", *chosen.get("fileId")}}));
    EXPECT_EQ(listed.as_array()->size(), 1u);
}

TEST_F(FileCommands, AStoreBesideTheFileNeedsASavedDocument)
{
    StoreSession s;
    SaveSettings settings;
    settings.besideFile = true;
    s.store->set_settings(settings);
    // With the store beside the file there is no place to look until a file exists, so even
    // listing fails, where the profile's store answers with an empty list.
    EXPECT_EQ(error_of(execute(s.session, "file.versions", json::Value::object())),
              "save the document before choosing an adjacent history folder");
    const std::string path = s.scratch.path("beside.docx");
    run(s.session, "file.save", json::Value::object({{"path", path}}));
    EXPECT_TRUE(exists(s.scratch.path(".norvel-revisions")));
    EXPECT_EQ(run(s.session, "file.versions").as_array()->size(), 1u);
    // The test never adds this folder itself; using the store beside the file has entered it among
    // the known roots.
    EXPECT_EQ(s.store->settings().knownRoots, std::vector<std::string>{s.scratch.path(".norvel-revisions")});
    // A template is never written into the store's own folders.
    EXPECT_EQ(error_of(execute(s.session, "file.saveTemplate",
                               json::Value::object({{"path", s.scratch.path(".norvel-revisions/t.dotx")}}))),
              "bad parameters: choose a folder outside the revision store for this file");
}

}
}
