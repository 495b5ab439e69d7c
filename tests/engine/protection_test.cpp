#include "engine/protection.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using Object = doc::InlineObject;

constexpr std::size_t kMarker = 3;  // U+FFFC in UTF-8

std::string body_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

void put_object(doc::Document& document, const doc::Pos& pos, Object object)
{
    ASSERT_TRUE(doc::insert_object_at(document, pos, std::move(object), {}).has_value());
}

// "ab[cd]ef" then "locked": the first paragraph holds an editable region around "cd" (offsets 5
// and 6), the rest is locked.
doc::Document with_region(std::string group, std::string editor)
{
    auto document = doc::document_from_plain_text("abcdef\nlocked");
    put_object(document, doc::body_pos(0, 4), Object{Object::PermEnd{7}});
    put_object(document, doc::body_pos(0, 2), Object{Object::PermStart{7, std::move(group), std::move(editor)}});
    return document;
}

void protect(doc::Document& document, std::string_view mode, bool formatting = false)
{
    auto& settings = document.settings.make_mut();
    settings.protection = OptStr(mode);
    settings.protectFormatting = formatting;
}

void lock_style(doc::Document& document, std::string_view id)
{
    for (auto& style : document.styles.make_mut().styles) {
        if (style.id == id)
            style.locked = true;
    }
}

std::string outcome(const Result<AfterCheck>& result)
{
    if (!result)
        return result.error().message();
    return *result == AfterCheck::EditableRegions ? "verify" : "pass";
}

Session protected_session(doc::Document document, std::string_view author = kDefaultAuthor)
{
    auto session = session_new(std::move(document));
    session.author = std::string(author);
    return session;
}

TEST(Protection, CheckRefusesOrLetsThrough)
{
    struct Case {
        std::string_view label;
        std::optional<std::string_view> mode;
        bool formatting;
        bool region;  // a region open to everyone
        std::string_view id;
        CommandTraits traits;
        json::Value params;
        std::string expected;
    };
    // The classes the commands declare for themselves.
    constexpr CommandTraits kContent{};
    constexpr CommandTraits kExempt{.protection = ProtectionClass::Exempt};
    constexpr CommandTraits kFormatting{.protection = ProtectionClass::Formatting};
    constexpr CommandTraits kStyleParam{.protection = ProtectionClass::StyleFromParams};
    constexpr CommandTraits kHeading1{.protection = ProtectionClass::FixedStyle, .style = "Heading1"};
    constexpr CommandTraits kComment{.protection = ProtectionClass::Comment};
    constexpr CommandTraits kControl{.protection = ProtectionClass::ControlProperties};
    const auto style_params = [](std::string_view style) { return json::Value::object({{"style", style}}); };
    const Case cases[] = {
        {"unprotected", std::nullopt, true, false, "format.bold", kFormatting, json::Value::object(), "pass"},
        {"undo passes", "readOnly", true, false, "edit.undo", kExempt, json::Value::object(), "pass"},
        {"redo passes", "readOnly", true, false, "edit.redo", kExempt, json::Value::object(), "pass"},
        {"restrict passes", "readOnly", true, false, "review.restrict", kExempt, json::Value::object(), "pass"},
        {"file passes", "comments", true, false, "file.properties", kExempt, json::Value::object(), "pass"},
        {"locks refused", "none", false, false, "developer.properties", kControl,
         json::Value::object({{"lockEdit", false}}),
         "not available: developer.properties: stop protection before changing a content control's locks"},
        {"other properties go on", "none", false, false, "developer.properties", kControl,
         json::Value::object({{"title", "x"}}), "pass"},
        {"locked heading", "none", true, false, "para.heading1", kHeading1, json::Value::object(),
         "not available: para.heading1: the style Heading1 is locked in this document"},
        {"locked by name, other case", "none", true, false, "para.style", kStyleParam, style_params("heading 1"),
         "not available: para.style: the style heading 1 is locked in this document"},
        {"locked id, other case is no id", "none", true, false, "para.style", kStyleParam,
         style_params("HEADING1"), "pass"},
        {"unlocked style", "none", true, false, "para.style", kStyleParam, style_params("Heading2"), "pass"},
        {"style command without a style", "none", true, false, "para.style", kStyleParam, json::Value::object(),
         "not available: para.style: formatting is limited to the document's styles"},
        {"direct formatting", "none", true, false, "format.bold", kFormatting, json::Value::object(),
         "not available: format.bold: formatting is limited to the document's styles"},
        {"format state is no formatting", "none", true, false, "format.state", kContent, json::Value::object(), "pass"},
        {"paragraph formatting", "none", true, false, "para.alignLeft", kFormatting, json::Value::object(),
         "not available: para.alignLeft: formatting is limited to the document's styles"},
        {"paragraph sort", "none", true, false, "para.sort", kContent, json::Value::object(), "pass"},
        {"style update", "none", true, false, "styles.updateToMatch", kFormatting, json::Value::object(),
         "not available: styles.updateToMatch: formatting is limited to the document's styles"},
        {"formatting free without the limit", "none", false, false, "format.bold", kFormatting,
         json::Value::object(), "pass"},
        {"read only", "readOnly", false, false, "text.insert", kContent, json::Value::object(),
         "not available: text.insert: the document is protected (read only)"},
        {"read only with a region", "readOnly", false, true, "text.insert", kContent, json::Value::object(), "verify"},
        {"comment in comments mode", "comments", false, false, "review.newComment", kComment,
         json::Value::object(), "pass"},
        {"reply in comments mode", "comments", false, false, "review.reply", kComment, json::Value::object(), "pass"},
        {"other command in comments mode", "comments", false, false, "para.alignLeft", kFormatting,
         json::Value::object(),
         "not available: para.alignLeft: only comments are allowed in this document"},
        {"comments mode with a region", "comments", false, true, "para.alignLeft", kFormatting,
         json::Value::object(), "verify"},
        {"forms without controls", "forms", false, false, "text.insert", kContent, json::Value::object(),
         "not available: text.insert: the document is protected (read only)"},
        {"tracked changes", "trackedChanges", false, false, "text.insert", kContent, json::Value::object(), "pass"},
        {"formatting in tracked changes", "trackedChanges", true, false, "format.bold", kFormatting,
         json::Value::object(),
         "not available: format.bold: formatting is limited to the document's styles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto document = c.region ? with_region("everyone", "") : doc::document_from_plain_text("abc");
        if (c.mode)
            protect(document, *c.mode, c.formatting);
        else
            document.settings.make_mut().protectFormatting = c.formatting;
        lock_style(document, "Heading1");
        const auto session = protected_session(std::move(document));
        CommandSpec spec;
        spec.id = c.id;
        spec.changes_document = true;
        spec.traits = c.traits;
        EXPECT_EQ(outcome(check_protection(session, spec, c.params)), c.expected);
    }
}

TEST(Protection, RegionsOpenToEveryoneOrTheNamedUser)
{
    struct Case {
        std::string_view group;
        std::string_view editor;
        std::string_view author;
        bool expected;
    };
    const Case cases[] = {
        {"everyone", "", "Anyone", true},
        {"EveryOne", "", "Anyone", true},
        {"editors", "", "Anyone", false},
        {"", "amira", "  AMIRA ", true},
        {"", " amira", "amira", false},  // the editor is taken as written
        {"", "amira", "amir", false},
        {"", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + std::string(c.editor) + "/" + std::string(c.author));
        const PermissionRange range{std::string(c.group), std::string(c.editor), {}, {}, 1};
        EXPECT_EQ(user_may_edit(range, c.author), c.expected);
    }
}

TEST(Protection, RangesFollowTheirMarkers)
{
    auto document = doc::document_from_plain_text("abcdef\nxyz");
    // An end with no start, a range that closes, and one that never does.
    put_object(document, doc::body_pos(1, 1), Object{Object::PermStart{9, "", "sam"}});
    put_object(document, doc::body_pos(0, 4), Object{Object::PermEnd{2}});
    put_object(document, doc::body_pos(0, 2), Object{Object::PermStart{2, "everyone", ""}});
    put_object(document, doc::body_pos(0, 0), Object{Object::PermEnd{5}});

    const auto ranges = permission_ranges(document);
    const std::vector<PermissionRange> expected = {
        {"everyone", "", doc::body_pos(0, kMarker + 2 + kMarker), doc::body_pos(0, kMarker + 4 + kMarker), 2},
        {"", "sam", doc::body_pos(1, 1 + kMarker), doc::body_pos(1, 1 + kMarker), 9},
    };
    EXPECT_EQ(ranges, expected);
}

TEST(Protection, RegionCheckComparesOnlyLockedContent)
{
    const auto before = with_region("everyone", "");
    struct Case {
        std::string_view label;
        doc::Pos at;
        std::string_view text;
        bool within;
    };
    const Case cases[] = {
        {"inside the region", doc::body_pos(0, 6), "Z", true},
        {"at the region's start", doc::body_pos(0, 5), "Z", true},
        {"before the region", doc::body_pos(0, 1), "Z", false},
        {"in the locked paragraph", doc::body_pos(1, 2), "Z", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto after = before;
        ASSERT_TRUE(doc::insert_text_at(after, c.at, c.text, {}).has_value());
        EXPECT_EQ(edits_within_editable_regions(before, after, "someone"), c.within);
    }
    // A region open to another user leaves everything locked.
    const auto others = with_region("", "sam");
    auto after = others;
    ASSERT_TRUE(doc::insert_text_at(after, doc::body_pos(0, 6), "Z", {}).has_value());
    EXPECT_FALSE(edits_within_editable_regions(others, after, "someone"));
    EXPECT_TRUE(edits_within_editable_regions(others, after, " SAM"));
}

TEST(Protection, ParagraphMarksInsideARegionMayChange)
{
    // The region runs from the first paragraph into the second, so the first paragraph's mark is
    // inside it; the second paragraph's mark is locked.
    auto before = doc::document_from_plain_text("abcd\nefgh\nijkl");
    put_object(before, doc::body_pos(1, 2), Object{Object::PermEnd{1}});
    put_object(before, doc::body_pos(0, 2), Object{Object::PermStart{1, "everyone", ""}});

    auto split = before;
    ASSERT_TRUE(doc::split_paragraph_at(split, doc::body_pos(0, kMarker + 3)).has_value());
    EXPECT_TRUE(edits_within_editable_regions(before, split, "someone"));

    auto joined = before;
    // Deleting the locked mark of the second paragraph joins the third to it.
    ASSERT_TRUE(doc::delete_range(joined, doc::body_pos(1, kMarker + 4), doc::body_pos(2, 0)).has_value());
    EXPECT_FALSE(edits_within_editable_regions(before, joined, "someone"));
}

TEST(Protection, FormsModeLetsOnlyEditableControlsChange)
{
    struct Case {
        doc::ControlLock lock;
        bool within;
    };
    const Case cases[] = {
        {doc::ControlLock::Unlocked, true},
        {doc::ControlLock::SdtLocked, true},
        {doc::ControlLock::ContentLocked, false},
        {doc::ControlLock::SdtContentLocked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lock));
        auto before = doc::document_from_plain_text("abcdef");
        put_object(before, doc::body_pos(0, 4), Object{Object::ControlEnd{}});
        doc::ContentControl control;
        control.lock = c.lock;
        put_object(before, doc::body_pos(0, 2), Object{Object::ControlStart{control}});
        protect(before, "forms");

        auto inside = before;
        ASSERT_TRUE(doc::insert_text_at(inside, doc::body_pos(0, 6), "Z", {}).has_value());
        EXPECT_EQ(edits_within_editable_regions(before, inside, "someone"), c.within);
        auto outside = before;
        ASSERT_TRUE(doc::insert_text_at(outside, doc::body_pos(0, 1), "Z", {}).has_value());
        EXPECT_FALSE(edits_within_editable_regions(before, outside, "someone"));
    }
}

TEST(Protection, ExecutorUndoesEditsOutsideTheRegions)
{
    auto document = with_region("everyone", "");
    protect(document, "readOnly");
    auto session = protected_session(std::move(document));

    session.selection = selection_caret(doc::body_pos(0, 6));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Z"}})).has_value());
    EXPECT_EQ(session.undo_stack.size(), 1U);

    const auto kept = session.document;
    const auto undo_depth = session.undo_stack.size();
    const auto revision = session.revision;
    session.typing_open = false;
    session.selection = selection_caret(doc::body_pos(1, 3));
    const auto selection = session.selection;
    auto refused = execute(session, "text.insert", json::Value::object({{"text", "Z"}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "not available: text.insert: only the editable regions of this protected document can change");
    EXPECT_EQ(session.last_error, refused.error().message());
    EXPECT_EQ(session.document, kept);
    EXPECT_EQ(session.selection, selection);
    EXPECT_EQ(session.undo_stack.size(), undo_depth);
    EXPECT_EQ(session.revision, revision);
}

TEST(Protection, ExecutorRefusesBeforeTheHandlerRuns)
{
    auto document = doc::document_from_plain_text("abc");
    protect(document, "readOnly");
    auto session = protected_session(std::move(document));
    const auto kept = session.document;
    auto refused = execute(session, "text.insert", json::Value::object({{"text", "Z"}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "not available: text.insert: the document is protected (read only)");
    EXPECT_EQ(session.document, kept);
    EXPECT_TRUE(session.undo_stack.empty());
    EXPECT_FALSE(session.last_repeat.has_value());
}

TEST(Protection, TrackedChangesModeTracksTheChange)
{
    auto document = doc::document_from_plain_text("abc");
    protect(document, "trackedChanges");
    auto session = protected_session(std::move(document));
    session.selection = selection_caret(doc::body_pos(0, 1));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Z"}})).has_value());
    EXPECT_TRUE(session.document.settings->trackChanges);
    EXPECT_FALSE(session.document.revisions->empty());
    EXPECT_EQ(body_text(session.document), "aZbc");
}

}
}
