#include "engine/cmd/text_input.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

const doc::Paragraph& paragraph(const Session& session, std::uint32_t block)
{
    return *doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
}

// "A", a control holding "xyz", "B": the start marker at 1, the contents at 4..7, the end marker
// at 7, "B" at 10.
Session session_with_control(doc::ContentControl control)
{
    auto session = session_new(doc::document_from_plain_text("A"));
    auto at = MUST(doc::insert_object_at(session.document, doc::body_pos(0, 1),
                                         doc::InlineObject{doc::InlineObject::ControlStart{std::move(control)}}, {}));
    at = MUST(doc::insert_text_at(session.document, at, "xyz", {}));
    at = MUST(doc::insert_object_at(session.document, at, doc::InlineObject{doc::InlineObject::ControlEnd{}}, {}));
    MUST(doc::insert_text_at(session.document, at, "B", {}));
    return session;
}

doc::ContentControl control_of(doc::ControlKind kind, doc::ControlLock lock = doc::ControlLock::Unlocked)
{
    doc::ContentControl control;
    control.kind = std::move(kind);
    control.lock = lock;
    return control;
}

const std::string kObject = "\xEF\xBF\xBC";

TEST(TextInput, ContentControlsRefuseTypingBeforeAnythingChanges)
{
    using doc::ControlLock;
    const std::string locked = "The contents of this content control can't be edited.";
    struct Case {
        std::string name;
        doc::ContentControl control;
        Selection selection;
        std::string message;
    };
    const Case cases[] = {
        {"a caret in locked contents", control_of(doc::ControlKind::RichText{}, ControlLock::ContentLocked),
         selection_caret(doc::body_pos(0, 5)), locked},
        {"a selection from locked contents", control_of(doc::ControlKind::RichText{}, ControlLock::SdtContentLocked),
         Selection{doc::body_pos(0, 5), doc::body_pos(0, 11)}, locked},
        {"a selection into locked contents", control_of(doc::ControlKind::RichText{}, ControlLock::ContentLocked),
         Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)}, locked},
        {"a selection over a control locked against deletion",
         control_of(doc::ControlKind::RichText{}, ControlLock::SdtLocked),
         Selection{doc::body_pos(0, 0), doc::body_pos(0, 11)}, "This content control can't be deleted."},
        {"a check box", control_of(doc::ControlKind::CheckBox{}), selection_caret(doc::body_pos(0, 5)),
         "Click the check box (or use Toggle Check Box) to change it."},
        {"a drop-down list", control_of(doc::ControlKind::DropDown{}), selection_caret(doc::body_pos(0, 5)),
         "Choose an entry from the list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_with_control(c.control);
        const doc::Document before = session.document;
        session.selection = c.selection;
        const auto typed = insert_text_at_caret(session, "Q", EndLists::Yes);
        ASSERT_FALSE(typed.has_value());
        EXPECT_EQ(typed.error().message(), c.message);
        EXPECT_EQ(session.document, before);
    }
}

TEST(TextInput, TypingAtTheEdgeOfALockedControlGoesOutside)
{
    for (const std::uint64_t at : {4U, 7U}) {
        SCOPED_TRACE(at);
        auto session = session_with_control(control_of(doc::ControlKind::RichText{}, doc::ControlLock::ContentLocked));
        session.selection = selection_caret(doc::body_pos(0, at));
        ASSERT_TRUE(insert_text_at_caret(session, "Q", EndLists::Yes).has_value());
        const std::string expected =
            at == 4 ? "AQ" + kObject + "xyz" + kObject + "B" : "A" + kObject + "xyz" + kObject + "QB";
        EXPECT_EQ(paragraph(session, 0).text(), expected);
    }
}

TEST(TextInput, TypingReplacesAShownPlaceholder)
{
    doc::ContentControl control = control_of(doc::ControlKind::Text{});
    control.showingPlaceholder = true;
    auto session = session_with_control(control);
    session.selection = selection_caret(doc::body_pos(0, 5));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Q"}})).has_value());
    EXPECT_EQ(paragraph(session, 0).text(), "A" + kObject + "Q" + kObject + "B");
    const auto entry = doc::content_control_at(session.document, doc::body_pos(0, 4));
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->control.showingPlaceholder);
}

TEST(TextInput, EnterInASingleLineControlChangesNothing)
{
    struct Case {
        std::string name;
        doc::ControlKind kind;
        std::size_t paragraphs;
    };
    const Case cases[] = {
        {"plain text", doc::ControlKind::Text{.multiLine = false}, 1},
        {"a check box", doc::ControlKind::CheckBox{}, 1},
        {"multi-line plain text", doc::ControlKind::Text{.multiLine = true}, 2},
        {"rich text", doc::ControlKind::RichText{}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_with_control(control_of(c.kind));
        session.selection = selection_caret(doc::body_pos(0, 5));
        const auto result = execute(session, "text.newParagraph", json::Value::object());
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(session.document.body.size(), c.paragraphs);
        if (c.paragraphs == 1) {
            EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 5)));
        }
    }
    auto locked = session_with_control(control_of(doc::ControlKind::RichText{}, doc::ControlLock::ContentLocked));
    locked.selection = selection_caret(doc::body_pos(0, 5));
    const auto refused = execute(locked, "text.newParagraph", json::Value::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "The contents of this content control can't be edited.");
    EXPECT_EQ(locked.document.body.size(), 1U);
}

TEST(TextInput, TypedTextGivesAnEmptyParagraphItsDirection)
{
    struct Case {
        std::string name;
        std::string before;
        std::string typed;
        std::optional<bool> bidi;
    };
    const Case cases[] = {
        {"Arabic into an empty paragraph", "", "\u0645\u0631\u062D\u0628\u0627", true},
        {"digits, then Arabic", "12 ", "\u0645\u0631\u062D\u0628\u0627", true},
        {"Latin into an empty paragraph", "", "hello", std::nullopt},
        {"Arabic after Latin text", "hi ", "\u0645\u0631\u062D\u0628\u0627", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text(c.before));
        session.selection = selection_caret(doc::body_pos(0, c.before.size()));
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", c.typed}})).has_value());
        EXPECT_EQ(paragraph(session, 0).props().bidi, c.bidi);
    }

    // With detection per paragraph the direction follows the text, and goes when the text changes
    // script.
    auto session = session_new(doc::new_document());
    session.options.autoParagraphDirection = true;
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "\u0633\u0644\u0627\u0645"}})));
    EXPECT_EQ(paragraph(session, 0).props().bidi, true);
    EXPECT_EQ(paragraph(session, 0).auto_direction(), true);
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 8)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "peace"}})));
    EXPECT_EQ(paragraph(session, 0).props().bidi, std::nullopt);
    EXPECT_EQ(paragraph(session, 0).auto_direction(), std::nullopt);
}

TEST(TextInput, ArabicTypedFirstTurnsAnUntouchedDocument)
{
    const std::string arabic = "\u0645\u0631\u062D\u0628\u0627";
    struct Case {
        std::string name;
        std::string before;
        bool from_file;
        bool fixed;
        bool on;
        bool rtl;
    };
    const Case cases[] = {
        {"a new document", "", false, false, true, true},
        {"digits only so far", "12 ", false, false, true, true},
        {"after Latin text", "hi ", false, false, true, false},
        {"a document from a file", "", true, false, true, false},
        {"a document whose direction is fixed", "", false, true, true, false},
        {"the option off", "", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text(c.before));
        if (c.from_file)
            session.file_path = "/some/where.docx";
        session.direction_fixed = c.fixed;
        session.options.autoPageDirection = c.on;
        session.selection = selection_caret(doc::body_pos(0, c.before.size()));
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", arabic}})));
        EXPECT_EQ(session.document.lastSection.rtl, c.rtl);
        EXPECT_EQ(session.document.styles->defaultPara.bidi, std::nullopt);
    }
}

// The language tag in force at each byte offset of the first paragraph.
std::vector<std::string> tags_at(const Session& session, std::initializer_list<std::uint64_t> offsets)
{
    std::vector<std::string> tags;
    for (const std::uint64_t offset : offsets) {
        const auto& props = doc::char_props_at(paragraph(session, 0), offset + 1);
        tags.push_back(props.lang ? props.lang.str() : "-");
    }
    return tags;
}

TEST(TextInput, TypedRunsTakeTheLanguageOfTheirScript)
{
    // "سلام hi 12": the Arabic word (8 bytes) and its space, then "hi 12".
    const std::string mixed = "\u0633\u0644\u0627\u0645 hi 12";
    struct Case {
        std::string name;
        std::string style_lang;
        bool no_proof;
        bool detect;
        std::vector<std::string> tags;  // at the Arabic word, its space, "hi", the digits
    };
    const Case cases[] = {
        {"an Arabic style tags the Latin word", "ar-SA", false, true, {"-", "-", "en-US", "en-US"}},
        {"an English style tags the Arabic word", "en-US", false, true, {"ar-SA", "ar-SA", "-", "-"}},
        {"a style without proofing tags nothing", "ar-SA", true, true, {"-", "-", "-", "-"}},
        {"detection off tags nothing", "ar-SA", false, false, {"-", "-", "-", "-"}},
        {"another language tags nothing", "fr-FR", false, true, {"-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = doc::new_document();
        auto& styles = document.styles.make_mut();
        for (auto& style : styles.styles) {
            if (style.id == "Normal") {
                style.chr.lang = base::OptStr(c.style_lang);
                if (c.no_proof)
                    style.chr.noProof = true;
            }
        }
        auto session = session_new(std::move(document));
        session.options.detectLanguage = c.detect;
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", mixed}})));
        EXPECT_EQ(tags_at(session, {0, 8, 9, 12}), c.tags);
    }

    // Pending typing properties keep their language for the runs of the style's script and take
    // the last language set.
    doc::Document document = doc::new_document();
    for (auto& style : document.styles.make_mut().styles) {
        if (style.id == "Normal")
            style.chr.lang = base::OptStr("ar-EG");
    }
    auto session = session_new(std::move(document));
    doc::CharProps pending;
    pending.lang = base::OptStr("ar-EG");
    session.typing_props = pending;
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", mixed}})));
    EXPECT_EQ(tags_at(session, {0, 8, 9, 12}), (std::vector<std::string>{"ar-EG", "ar-EG", "en-US", "en-US"}));
    ASSERT_TRUE(session.typing_props.has_value());
    EXPECT_EQ(session.typing_props->lang, base::OptStr("en-US"));
}

TEST(TextInput, SeparatorsSplitParagraphs)
{
    struct Case {
        std::string typed;
        std::string expected;
        doc::Pos caret;
    };
    const Case cases[] = {
        {"ab", "ab", doc::body_pos(0, 2)},
        {"a\r\nb", "a\n\nb", doc::body_pos(1, 2)},  // the line feed stays in the second paragraph
        {"a\xE2\x80\xA9" "b", "a\nb", doc::body_pos(1, 1)},
        {"a\vb", "a\nb", doc::body_pos(0, 3)},  // a vertical tab becomes a line feed inside the paragraph
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto session = session_new(doc::new_document());
        ASSERT_TRUE(insert_text_at_caret(session, c.typed, EndLists::Yes).has_value());
        EXPECT_EQ(body_text(session), c.expected);
        EXPECT_EQ(session.selection, selection_caret(c.caret));
    }
}

TEST(TextInput, TypingReplacesTheSelection)
{
    auto session = session_new(doc::document_from_plain_text("hello\nworld"));
    session.selection = Selection{doc::body_pos(1, 2), doc::body_pos(0, 1)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "X"}})).has_value());
    EXPECT_EQ(body_text(session), "hXrld");
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 2)));
}

TEST(TextInput, SelectionStaysWhenTypingDoesNotReplaceIt)
{
    auto session = session_new(doc::document_from_plain_text("hello"));
    session.options.typingReplacesSelection = false;
    session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 1)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "X"}})).has_value());
    EXPECT_EQ(body_text(session), "hXello");
}

TEST(TextInput, OvertypeReplacesCharacters)
{
    auto session = session_new(doc::document_from_plain_text("abcd"));
    session.options.overtype = true;
    session.selection = selection_caret(doc::body_pos(0, 1));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "سل"}})).has_value());
    EXPECT_EQ(body_text(session), "aسلd");
}

TEST(TextInput, EnterAfterHeadingTakesTheNextStyle)
{
    struct Case {
        std::uint64_t at;
        std::string second_style;
    };
    for (const Case& c : {Case{5, "Normal"}, Case{2, "Heading1"}}) {
        SCOPED_TRACE(c.at);
        auto document = doc::document_from_plain_text("Title");
        ASSERT_TRUE(doc::edit_para_props_in_range(document, doc::body_pos(0, 0), doc::body_pos(0, 0),
                                                  [](doc::ParaProps& props) { props.style = base::OptStr("Heading1"); })
                        .has_value());
        auto session = session_new(std::move(document));
        const auto* heading = doc::style_by_exact_id(*session.document.styles, "Heading1");
        ASSERT_NE(heading, nullptr);
        ASSERT_TRUE(heading->next.has_value());
        session.selection = selection_caret(doc::body_pos(0, c.at));
        ASSERT_TRUE(execute(session, "text.newParagraph", json::Value::object()).has_value());
        const auto& second = paragraph(session, 1);
        const std::string expected = c.at == 5 ? std::string(*heading->next) : c.second_style;
        EXPECT_EQ(second.props().style ? std::string(*second.props().style) : std::string(), expected);
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(1, 0)));
    }
}

TEST(TextInput, EnterInEmptyListItemStepsOut)
{
    struct Case {
        std::uint8_t level;
        EndLists end_lists;
        std::size_t paragraphs;
        std::optional<doc::NumRef> numbering;
    };
    const Case cases[] = {
        {2, EndLists::Yes, 1, doc::NumRef{3, 1}},
        {0, EndLists::Yes, 1, doc::NumRef{0, 0}},
        {2, EndLists::No, 2, doc::NumRef{3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        auto document = doc::new_document();
        ASSERT_TRUE(doc::edit_para_props_in_range(document, doc::body_pos(0, 0), doc::body_pos(0, 0),
                                                  [&](doc::ParaProps& props) {
                                                      props.numbering = doc::NumRef{3, c.level};
                                                      props.indentLeft = 36;
                                                  })
                        .has_value());
        auto session = session_new(std::move(document));
        ASSERT_TRUE(new_paragraph_at(session, doc::body_pos(0, 0), c.end_lists).has_value());
        EXPECT_EQ(session.document.body.size(), c.paragraphs);
        EXPECT_EQ(paragraph(session, 0).props().numbering, c.numbering);
    }
}

TEST(TextInput, TrackedTypingAndEnterCarryRevisions)
{
    // Revisions are shared within one second of the clock: two commands that straddle a second
    // boundary rightly make two, so the pair is run again until both fall in one second.
    auto session = session_new(doc::document_from_plain_text("ab"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        session = session_new(doc::document_from_plain_text("ab"));
        session.document.settings.make_mut().trackChanges = true;
        session.selection = selection_caret(doc::body_pos(0, 2));
        const std::string before = utc_now_iso8601();
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "c"}})).has_value());
        ASSERT_TRUE(execute(session, "text.newParagraph", json::Value::object()).has_value());
        if (utc_now_iso8601() == before)
            break;
    }
    ASSERT_EQ(session.document.revisions->size(), 1U);
    EXPECT_EQ(doc::char_props_at(paragraph(session, 0), 3).ins, std::optional<std::uint32_t>(0));
    EXPECT_EQ(paragraph(session, 0).mark().ins, std::optional<std::uint32_t>(0));
    EXPECT_FALSE(paragraph(session, 1).mark().ins.has_value());
}

TEST(TextInput, TrackedDeletionMarksOthersTextAndRemovesOwnInsertions)
{
    auto session = session_new(doc::document_from_plain_text("abcd"));
    session.document.settings.make_mut().trackChanges = true;
    session.selection = selection_caret(doc::body_pos(0, 4));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "XY"}})).has_value());
    session.selection = Selection{doc::body_pos(0, 2), doc::body_pos(0, 6)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Z"}})).has_value());
    // "cd" stays as a tracked deletion; the author's own "XY" is gone.
    EXPECT_EQ(paragraph(session, 0).text(), "abZcd");
    EXPECT_TRUE(doc::char_props_at(paragraph(session, 0), 3).ins.has_value());
    EXPECT_TRUE(doc::char_props_at(paragraph(session, 0), 4).del.has_value());
    EXPECT_TRUE(doc::char_props_at(paragraph(session, 0), 5).del.has_value());
    EXPECT_FALSE(doc::char_props_at(paragraph(session, 0), 2).del.has_value());
}

TEST(TextInput, RangeAcrossParagraphsJoinsThem)
{
    auto session = session_new(doc::document_from_plain_text("one\ntwo\nthree"));
    session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(2, 2)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "-"}})).has_value());
    EXPECT_EQ(body_text(session), "o-ree");
}

TEST(SharedRoutines, PosFromJson)
{
    struct Case {
        json::Value value;
        std::optional<doc::Pos> expected;
    };
    const Case cases[] = {
        {json::Value::object({{"block", 2}}), doc::body_pos(2, 0)},
        {json::Value::object({{"block", 2}, {"off", 3}}), doc::body_pos(2, 3)},
        {json::Value::object({{"block", -1}}), std::nullopt},
        {json::Value::object({{"off", 3}}), std::nullopt},
        {pos_value(doc::Pos{doc::StoryRef::part(4), {1, 0, 2, 0}, 5}), doc::Pos{doc::StoryRef::part(4), {1, 0, 2, 0}, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.to_compact());
        EXPECT_EQ(pos_from_json(c.value), c.expected);
    }
    EXPECT_EQ(pos_value(doc::body_pos(1, 2)).to_compact(), R"({"off":2,"path":[1],"story":"body"})");
}

TEST(SharedRoutines, RevisionsAreSharedPerAuthorAndKind)
{
    auto session = session_new(doc::new_document());
    const auto first = intern_revision(session, doc::RevisionKind::Insert);
    EXPECT_EQ(intern_revision(session, doc::RevisionKind::Insert), first);
    EXPECT_NE(intern_revision(session, doc::RevisionKind::Delete), first);
    session.author = "Other";
    EXPECT_NE(intern_revision(session, doc::RevisionKind::Insert), first);
    session.author = "Norvel User";
    session.pending_move = PendingMove{1};
    EXPECT_NE(intern_revision(session, doc::RevisionKind::Delete), 1U);
}

TEST(SharedRoutines, LeaveList)
{
    doc::Paragraph list_paragraph = doc::new_paragraph();
    {
        auto edit = list_paragraph.edit();
        edit.props().style = base::OptStr("ListParagraph");
        edit.props().numbering = doc::NumRef{2, 0};
        edit.props().indentLeft = 36;
    }
    leave_list(list_paragraph);
    EXPECT_FALSE(list_paragraph.props().style.has_value());
    EXPECT_FALSE(list_paragraph.props().numbering.has_value());
    EXPECT_FALSE(list_paragraph.props().indentLeft.has_value());

    doc::Paragraph heading = doc::new_paragraph();
    heading.edit().props().style = base::OptStr("Heading1");
    leave_list(heading);
    EXPECT_EQ(heading.props().numbering, (doc::NumRef{0, 0}));
    EXPECT_TRUE(heading.props().style.has_value());
}

TEST(SharedRoutines, UtcTimeShape)
{
    const auto text = utc_now_iso8601();
    ASSERT_EQ(text.size(), 20U);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], 'T');
    EXPECT_EQ(text[19], 'Z');
}

}
}
