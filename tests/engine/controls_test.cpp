// The Developer tab's content controls by id: inserting each kind, finding and describing a
// control, removing it, the value commands, the properties command and the design-mode switch.

#include "engine/cmd/controls.h"

#include "base/try.h"
#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

const std::string kObj = "\xEF\xBF\xBC";
const std::string kBox = "\xE2\x98\x90";      // U+2610
const std::string kBoxX = "\xE2\x98\x92";     // U+2612
const std::string kHeavyTick = "\xE2\x9C\x94";  // U+2714

json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::string failure(Session& session, std::string_view id, const json::Value& params = json::Value::object())
{
    auto result = execute(session, id, params);
    return result ? std::string("succeeded") : result.error().message();
}

Session session_with(std::string_view text) { return session_new(doc::document_from_plain_text(text)); }

std::vector<doc::ControlEntry> body_controls(const Session& session)
{
    return doc::content_controls_in_story(session.document, doc::StoryRef::body());
}

doc::ContentControl only_control(const Session& session)
{
    const auto controls = body_controls(session);
    EXPECT_EQ(controls.size(), 1U);
    return controls.empty() ? doc::ContentControl{} : controls.front().control;
}

std::string str_of(const json::Value& value, std::string_view key)
{
    const auto* member = value.get(key);
    return member && member->is_string() ? std::string(member->str()) : std::string("<missing>");
}

bool bool_of(const json::Value& value, std::string_view key)
{
    const auto* member = value.get(key);
    EXPECT_TRUE(member && member->is_bool()) << key;
    return member && member->is_bool() && member->boolean();
}

template <typename Kind>
Kind kind_of(const doc::ContentControl& control)
{
    const auto* kind = std::get_if<Kind>(&control.kind.value);
    EXPECT_NE(kind, nullptr);
    return kind ? *kind : Kind{};
}

// A caret inside a control made by the command on "one two three": the caret lands at its content start.
Session with_control(std::string_view id, json::Value params = json::Value::object(),
                     std::string_view text = "one two three")
{
    auto session = session_with(text);
    session.selection = selection_caret(doc::body_pos(0, 4));
    run(session, id, std::move(params));
    return session;
}

TEST(ContentControlInsert, EachKindAtTheSelection)
{
    const auto placeholder_styled = [](const Session& session) {
        const auto& paragraph = testing::body_paragraph(session, 0);
        const auto& props = doc::char_props_at(paragraph, 4);
        ASSERT_TRUE(props.style.has_value());
        EXPECT_EQ(std::string(*props.style), "PlaceholderText");
        const auto& styles = session.document.styles->styles;
        EXPECT_TRUE(std::any_of(styles.begin(), styles.end(),
                                [](const doc::Style& style) { return style.id == "PlaceholderText"; }));
    };
    const CommandCase cases[] = {
        {.name = "rich text in an empty paragraph goes inline with its placeholder",
         .text = "",
         .id = "developer.richText",
         .paragraphs = {kObj + "Type here." + kObj},
         .after = caret_at(0, 3),
         .check =
             [&](const Session& session) {
                 const auto control = only_control(session);
                 EXPECT_TRUE(control.showingPlaceholder);
                 EXPECT_FALSE(control.block);
                 EXPECT_EQ(control.id, std::optional<std::int64_t>(1'000'000));
                 placeholder_styled(session);
             }},
        {.name = "a building block gallery wraps the paragraph",
         .text = "",
         .id = "developer.buildingBlock",
         .paragraphs = {kObj + "Type here." + kObj},
         .after = caret_at(0, 3),
         .check =
             [](const Session& session) {
                 const auto control = only_control(session);
                 EXPECT_TRUE(control.block);
                 EXPECT_TRUE(control.showingPlaceholder);
                 const auto gallery = kind_of<doc::ControlKind::Gallery>(control);
                 EXPECT_EQ(gallery.gallery, "Quick Parts");
                 EXPECT_EQ(gallery.category, "General");
                 EXPECT_TRUE(gallery.list);
             }},
        {.name = "a repeating section makes its first item inside it",
         .text = "",
         .id = "developer.repeatingSection",
         .paragraphs = {kObj + kObj + kObj + kObj},
         .after = caret_at(0, 6),
         .check =
             [](const Session& session) {
                 const auto controls = body_controls(session);
                 ASSERT_EQ(controls.size(), 2U);
                 // In the order of their ends: the item closes first.
                 EXPECT_TRUE(std::holds_alternative<doc::ControlKind::RepeatingSectionItem>(controls[0].control.kind.value));
                 EXPECT_TRUE(std::holds_alternative<doc::ControlKind::RepeatingSection>(controls[1].control.kind.value));
                 EXPECT_EQ(controls[0].control.id, std::optional<std::int64_t>(*controls[1].control.id + 1));
                 EXPECT_TRUE(controls[0].control.block);
                 EXPECT_FALSE(controls[1].control.showingPlaceholder);
             }},
        {.name = "plain text wraps a selected word",
         .text = "one two three",
         .selection = {0, 4, 0, 7},
         .id = "developer.plainText",
         .params = json::Value::object({{"title", "Name"}, {"tag", "name"}}),
         .paragraphs = {"one " + kObj + "two" + kObj + " three"},
         .after = {{0, 7, 0, 10}},
         .check =
             [](const Session& session) {
                 const auto control = only_control(session);
                 EXPECT_FALSE(control.showingPlaceholder);
                 EXPECT_EQ(control.title, "Name");
                 EXPECT_EQ(control.tag, "name");
             }},
        {.name = "a combo box replaces the selected word with its placeholder",
         .text = "one two three",
         .selection = {0, 4, 0, 7},
         .id = "developer.comboBox",
         .paragraphs = {"one " + kObj + "Pick an option." + kObj + " three"},
         .after = caret_at(0, 7),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).showingPlaceholder); }},
        {.name = "rich text over two paragraphs encloses both",
         .text = "ab\ncd",
         .selection = {0, 1, 1, 1},
         .id = "developer.richText",
         .paragraphs = {kObj + "ab", "cd" + kObj},
         .after = caret_at(0, 3),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).block); }},
        {.name = "rich text over one whole paragraph goes around it",
         .text = "ab\ncd",
         .selection = {0, 0, 0, 2},
         .id = "developer.richText",
         .paragraphs = {kObj + "ab" + kObj, "cd"},
         .after = caret_at(0, 3),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).block); }},
        {.name = "a ticked check box",
         .text = "x",
         .selection = caret_at(0, 1),
         .id = "developer.checkBox",
         .params = json::Value::object({{"checked", true}}),
         .paragraphs = {"x" + kObj + kBoxX + kObj},
         .after = caret_at(0, 4),
         .check = [](const Session& session) {
             const auto control = only_control(session);
             EXPECT_TRUE(kind_of<doc::ControlKind::CheckBox>(control).checked);
             EXPECT_FALSE(control.showingPlaceholder);
         }},
        {.name = "a clear check box",
         .text = "x",
         .selection = caret_at(0, 1),
         .id = "developer.checkBox",
         .paragraphs = {"x" + kObj + kBox + kObj}},
        {.name = "a date picker with its date",
         .text = "",
         .id = "developer.datePicker",
         .params = json::Value::object({{"date", "2024-02-29"}}),
         .paragraphs = {kObj + "2/29/2024" + kObj},
         .after = caret_at(0, 3),
         .check = [](const Session& session) {
             const auto control = only_control(session);
             const auto date = kind_of<doc::ControlKind::Date>(control);
             EXPECT_EQ(date.fullDate, "2024-02-29T00:00:00Z");
             EXPECT_EQ(date.format, "M/d/yyyy");
             EXPECT_EQ(date.lid, "en-US");
             EXPECT_FALSE(control.showingPlaceholder);
         }},
        {.name = "a date picker with its own picture and no date shows its placeholder",
         .text = "",
         .id = "developer.datePicker",
         .params = json::Value::object({{"format", "d MMMM yyyy"}}),
         .paragraphs = {kObj + "Pick a date." + kObj},
         .check = [](const Session& session) {
             EXPECT_EQ(kind_of<doc::ControlKind::Date>(only_control(session)).format, "d MMMM yyyy");
         }},
        {.name = "a picture control at a caret shows an empty placeholder",
         .text = "ab",
         .selection = caret_at(0, 1),
         .id = "developer.picture",
         .paragraphs = {"a" + kObj + kObj + "b"},
         .after = caret_at(0, 4),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).showingPlaceholder); }},
        {.name = "list entries: texts and objects with a display, the rest skipped",
         .text = "",
         .id = "developer.dropDown",
         .params = json::Value::object(
             {{"items", json::Value::array({json::Value("a"),
                                            json::Value::object({{"display", "B"}, {"value", "b"}}),
                                            json::Value::object({{"value", "only"}}), json::Value(3),
                                            json::Value("")})}}),
         .paragraphs = {kObj + "Pick an option." + kObj},
         .check = [](const Session& session) {
             const auto items = kind_of<doc::ControlKind::DropDown>(only_control(session)).items;
             const std::vector<doc::ListItem> expected = {{"a", "a"}, {"B", "b"}};
             EXPECT_EQ(items, expected);
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ContentControlInsert, TitlesAreCleanedAndCut)
{
    const std::string long_title(2000, 'x');
    auto session = session_with("");
    run(session, "developer.richText",
        json::Value::object({{"title", long_title}, {"tag", std::string("a\tb\x7F") + kObj + "c\xC2\x85"}}));
    const auto control = only_control(session);
    EXPECT_EQ(control.title, std::string(kMaxControlTextChars, 'x'));
    EXPECT_EQ(control.tag, "abc");
}

TEST(ContentControlInsert, IdsStepOverThoseInUse)
{
    auto session = session_with("");
    run(session, "developer.richText");
    run(session, "developer.richText");
    std::set<std::int64_t> ids;
    for (const auto& entry : body_controls(session))
        ids.insert(*entry.control.id);
    EXPECT_EQ(ids, (std::set<std::int64_t>{1'000'000, 1'000'001}));
    run(session, "developer.richText");
    ids.clear();
    for (const auto& entry : body_controls(session))
        ids.insert(*entry.control.id);
    EXPECT_TRUE(ids.contains(1'000'002));
}

TEST(ContentControlInsert, RefusedInsideLockedContentsAndForBadDates)
{
    auto session = with_control("developer.richText");
    run(session, "developer.properties", json::Value::object({{"lockEdit", true}}));
    const std::string_view ids[] = {"developer.richText",   "developer.plainText",     "developer.picture",
                                    "developer.buildingBlock", "developer.checkBox",    "developer.comboBox",
                                    "developer.dropDown",   "developer.datePicker",    "developer.repeatingSection"};
    for (const auto id : ids) {
        session.status_message.clear();
        session.selection = selection_caret(doc::body_pos(0, 9));
        testing::expect_refused(session, id, json::Value::object(),
                                "The contents of this content control can't be edited.");
        EXPECT_EQ(session.status_message, "The contents of this content control can't be edited.");
    }
    auto fresh = session_with("");
    testing::expect_refused(fresh, "developer.datePicker", json::Value::object({{"date", "2023-02-29"}}),
                            "bad parameters: date: YYYY-MM-DD");
}

TEST(ContentControlInsert, UndoAndRedoTakeTheWholeInsertion)
{
    auto session = with_control("developer.repeatingSection");
    const auto after = session.document;
    run(session, "edit.undo");
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one two three"});
    EXPECT_TRUE(body_controls(session).empty());
    run(session, "edit.redo");
    EXPECT_EQ(session.document, after);
}

// One letter a character of each body paragraph, markers included: "i" under a tracked insertion,
// "-" not; paragraphs joined by "|".
std::string insertion_marks(const Session& session)
{
    std::string out;
    for (std::size_t b = 0; b < session.document.body.size(); ++b) {
        const doc::Paragraph* paragraph = session.document.body[b]->paragraph();
        if (!paragraph)
            continue;
        if (b > 0)
            out += '|';
        std::uint64_t at = 0;
        for (const auto& run : paragraph->runs()) {
            for (std::uint64_t k = at; k < at + run.len; ++k)
                if ((static_cast<unsigned char>(paragraph->text()[k]) & 0xC0) != 0x80)
                    out += run.props->ins ? 'i' : '-';
            at += run.len;
        }
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out(1);
    for (const char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST(ContentControlInsert, UnderTrackingTheControlIsOneTrackedInsertion)
{
    struct Case {
        std::string name;
        std::string text;
        Selection selection;
        std::string id;
        json::Value params;
        std::string marks;  // right after the insertion
    };
    const auto caret = [](std::uint32_t block, std::uint64_t off) { return selection_caret(doc::body_pos(block, off)); };
    const auto range = [](std::uint32_t b1, std::uint64_t o1, std::uint32_t b2, std::uint64_t o2) {
        return Selection{doc::body_pos(b1, o1), doc::body_pos(b2, o2)};
    };
    const Case cases[] = {
        {"at a caret: the markers and the placeholder", "one two", caret(0, 4), "developer.richText", json::Value::object(),
         "----" + std::string(12, 'i') + "---"},
        {"wrapping a word: the markers only, the word is older", "one two", range(0, 4, 0, 7), "developer.plainText",
         json::Value::object(), "----i---i"},
        {"around two paragraphs: the markers only", "one\ntwo", range(0, 0, 1, 3), "developer.richText",
         json::Value::object(), "i---|---i"},
        {"around an empty paragraph with its placeholder", "", caret(0, 0), "developer.buildingBlock",
         json::Value::object(), std::string(12, 'i')},
        {"a check box and its symbol", "one two", caret(0, 4), "developer.checkBox", json::Value::object(),
         "----iii---"},
        {"a date and its text", "one two", caret(0, 4), "developer.datePicker",
         json::Value::object({{"date", "2024-02-29"}}), "----" + std::string(11, 'i') + "---"},
        {"in place of a word, which becomes a tracked deletion", "one two", range(0, 4, 0, 7), "developer.comboBox",
         json::Value::object(), "----" + std::string(17, 'i') + "---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto inserted = session_with(c.text);
        inserted.document.settings.make_mut().trackChanges = true;
        inserted.selection = c.selection;
        run(inserted, c.id, c.params);
        EXPECT_EQ(insertion_marks(inserted), c.marks);
        EXPECT_EQ(body_controls(inserted).size(), 1U);
        const Selection at_control = selection_caret(inserted.selection.anchor);

        struct Resolution {
            std::string id;
            bool at_caret;
            bool kept;
        };
        for (const Resolution& r : {Resolution{"review.rejectAll", false, false}, Resolution{"review.reject", true, false},
                                    Resolution{"review.acceptAll", false, true}, Resolution{"review.accept", true, true}}) {
            SCOPED_TRACE(r.id);
            auto session = inserted;
            if (r.at_caret)
                session.selection = at_control;
            run(session, r.id);
            const auto controls = body_controls(session);
            EXPECT_EQ(controls.size(), r.kept ? 1U : 0U);
            EXPECT_EQ(insertion_marks(session).find('i'), std::string::npos) << insertion_marks(session);
            if (!r.kept) {
                EXPECT_EQ(testing::body_paragraphs(session), lines_of(c.text));
            }
        }
    }
}

TEST(ContentControlLookup, FindsByNameOrPosition)
{
    // Two tagged controls: "two" (first) and "three" (second), both tagged "t".
    auto session = session_with("one two three");
    session.selection = Selection{doc::body_pos(0, 8), doc::body_pos(0, 13)};
    run(session, "developer.plainText", json::Value::object({{"tag", "t"}, {"title", "second"}}));
    session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)};
    run(session, "developer.plainText", json::Value::object({{"tag", "t"}, {"title", "first"}}));
    // "one ␣two␣ ␣three␣": first start 4, its end 10, second start 14, end 22.
    struct Case {
        std::string name;
        std::uint64_t caret;
        json::Value params;
        std::string title;  // "" for not found
    };
    const Case cases[] = {
        {"by tag, the one that starts first", 0, json::Value::object({{"control", "t"}}), "first"},
        {"by title", 0, json::Value::object({{"control", "second"}}), "second"},
        {"a name that is no text is ignored", 8, json::Value::object({{"control", 7}}), "first"},
        {"at the given position", 0, json::Value::object({{"at", json::Value::object({{"block", 0}, {"off", 18}})}}),
         "second"},
        {"just before a start marker", 4, json::Value::object(), "first"},
        {"just after an end marker", 13, json::Value::object(), "first"},
        {"at the content start", 17, json::Value::object(), "second"},
        {"at the end marker", 22, json::Value::object(), "second"},
        {"outside every control", 2, json::Value::object(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.selection = selection_caret(doc::body_pos(0, c.caret));
        auto found = locate_content_control(session, c.params);
        if (c.title.empty()) {
            ASSERT_FALSE(found.has_value());
            EXPECT_EQ(found.error().kind(), CommandErrorKind::NotAvailable);
            continue;
        }
        ASSERT_TRUE(found.has_value()) << found.error().message();
        EXPECT_EQ(found->control.title, c.title);
    }
    EXPECT_EQ(failure(session, "developer.control", json::Value::object({{"control", "no \"such\"\\"}})),
              R"(no content control is called "no \"such\"\\")");
}

TEST(ContentControlLookup, HeadersAndFootersByNameAndPosition)
{
    // The body holds "body" tagged "t"; a header holds "head" tagged "t" and "header only" tagged "h";
    // a footer holds nothing.
    auto document = doc::document_from_plain_text("one two three");
    const auto header = doc::add_part(document, doc::PartKind::Header,
                                      {doc::share_block(doc::Block(doc::paragraph_from_text("head here", {})))});
    const auto footer = doc::add_part(document, doc::PartKind::Footer,
                                      {doc::share_block(doc::Block(doc::paragraph_from_text("foot", {})))});
    ASSERT_TRUE(header.has_value() && footer.has_value());
    auto session = session_new(std::move(document));
    const auto in_header = [&](std::uint64_t a, std::uint64_t b) {
        return Selection{doc::Pos{doc::StoryRef::part(*header), {0}, a}, doc::Pos{doc::StoryRef::part(*header), {0}, b}};
    };
    session.selection = in_header(5, 9);
    run(session, "developer.plainText", json::Value::object({{"tag", "h"}, {"title", "header only"}}));
    session.selection = in_header(0, 4);
    run(session, "developer.plainText", json::Value::object({{"tag", "t"}, {"title", "head"}}));
    session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)};
    run(session, "developer.plainText", json::Value::object({{"tag", "t"}, {"title", "body"}}));

    const doc::Pos header_start{doc::StoryRef::part(*header), {0}, 0};
    const doc::Pos footer_start{doc::StoryRef::part(*footer), {0}, 0};
    struct Case {
        std::string name;
        doc::Pos focus;
        json::Value params;
        std::string title;  // "" for not found
    };
    const Case cases[] = {
        {"a tag in the focus's header wins over the body's", header_start, json::Value::object({{"control", "t"}}),
         "head"},
        {"a title found in the focus's header", header_start, json::Value::object({{"control", "header only"}}),
         "header only"},
        {"the body's control from the body", doc::body_pos(0, 0), json::Value::object({{"control", "t"}}), "body"},
        {"from a footer without it the body's is found", footer_start, json::Value::object({{"control", "t"}}),
         "body"},
        {"a header's control is not looked for from the body", doc::body_pos(0, 0),
         json::Value::object({{"control", "h"}}), ""},
        {"a caret inside the header's control", doc::Pos{doc::StoryRef::part(*header), {0}, 5},
         json::Value::object(), "head"},
        {"just before the header control's start marker", header_start, json::Value::object(), "head"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.selection = selection_caret(c.focus);
        auto found = locate_content_control(session, c.params);
        if (c.title.empty()) {
            ASSERT_FALSE(found.has_value());
            EXPECT_EQ(found.error().message(), R"(no content control is called "h")");
            continue;
        }
        ASSERT_TRUE(found.has_value()) << found.error().message();
        EXPECT_EQ(found->control.title, c.title);
        if (c.title != "body") {
            EXPECT_EQ(found->start.story, doc::StoryRef::part(*header));
        }
    }
}

TEST(ContentControlLookup, Descriptions)
{
    auto plain = with_control("developer.plainText");
    auto described = run(plain, "developer.control");
    EXPECT_EQ(str_of(described, "type"), "plainText");
    EXPECT_EQ(str_of(described, "text"), "");
    EXPECT_EQ(str_of(described, "placeholder"), "Type here.");
    EXPECT_TRUE(bool_of(described, "showingPlaceholder"));
    EXPECT_FALSE(bool_of(described, "multiLine"));
    EXPECT_EQ(described.get("id")->as_i64(), std::optional<std::int64_t>(1'000'000));
    EXPECT_EQ(*described.get("start"), pos_value(doc::body_pos(0, 4)));

    auto date = with_control("developer.datePicker", json::Value::object({{"date", "2024-05-06"}}));
    described = run(date, "developer.control");
    EXPECT_EQ(str_of(described, "type"), "date");
    EXPECT_EQ(str_of(described, "date"), "2024-05-06");
    EXPECT_EQ(str_of(described, "text"), "5/6/2024");
    EXPECT_EQ(str_of(described, "format"), "M/d/yyyy");
    auto empty_date = with_control("developer.datePicker");
    EXPECT_EQ(str_of(run(empty_date, "developer.control"), "date"), "");
    EXPECT_EQ(str_of(run(empty_date, "developer.control"), "placeholder"), "Pick a date.");

    auto box = with_control("developer.checkBox");
    described = run(box, "developer.control");
    EXPECT_EQ(str_of(described, "type"), "checkBox");
    EXPECT_EQ(str_of(described, "checkedSymbol"), kBoxX);
    EXPECT_EQ(str_of(described, "uncheckedSymbol"), kBox);
    EXPECT_EQ(str_of(described, "text"), kBox);

    auto combo = with_control("developer.comboBox",
                              json::Value::object({{"items", json::Value::array({json::Value("a")})}}));
    described = run(combo, "developer.control");
    EXPECT_EQ(*described.get("items"), json::Value::array({json::Value::object({{"display", "a"}, {"value", "a"}})}));
    EXPECT_EQ(str_of(described, "value"), "");
}

TEST(ContentControlDesignMode, TogglesOrTakesTheValue)
{
    auto session = session_with("");
    const auto before = session.document;
    const bool first = bool_of(run(session, "developer.designMode"), "designMode");
    const bool second = bool_of(run(session, "developer.designMode"), "designMode");
    EXPECT_NE(first, second);
    EXPECT_TRUE(bool_of(run(session, "developer.designMode", json::Value::object({{"value", true}})), "designMode"));
    EXPECT_TRUE(bool_of(run(session, "developer.designMode", json::Value::object({{"value", true}})), "designMode"));
    EXPECT_EQ(session.document, before);
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST(ContentControlRemove, KeepsUserTextAndDropsThePlaceholder)
{
    const std::function<void(Session&)> placeholder_control = [](Session& session) {
        session.selection = selection_caret(doc::body_pos(0, 4));
        run(session, "developer.plainText");
    };
    const std::function<void(Session&)> word_control = [](Session& session) {
        session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)};
        run(session, "developer.plainText");
    };
    const CommandCase cases[] = {
        {.name = "a placeholder goes with the markers",
         .text = "one two three",
         .selection = caret_at(0, 9),
         .id = "developer.removeControl",
         .paragraphs = {"one two three"},
         .after = caret_at(0, 4),
         .prepare_session = placeholder_control},
        {.name = "user text stays",
         .text = "one two three",
         .selection = caret_at(0, 8),
         .id = "developer.removeControl",
         .paragraphs = {"one two three"},
         .after = caret_at(0, 4),
         .prepare_session = word_control},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ContentControlRemove, TheDeleteLockRefuses)
{
    struct Case {
        json::Value locks;
        bool removed;
    };
    const Case cases[] = {
        {json::Value::object({{"lockEdit", true}, {"lockDelete", true}}), false},
        {json::Value::object({{"lockDelete", true}}), false},
        {json::Value::object({{"lockEdit", true}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locks.to_compact());
        auto session = with_control("developer.richText");
        run(session, "developer.properties", c.locks);
        if (c.removed) {
            run(session, "developer.removeControl");
            EXPECT_TRUE(body_controls(session).empty());
        } else {
            testing::expect_refused(session, "developer.removeControl", json::Value::object(),
                                    "This content control can't be deleted.");
            EXPECT_EQ(session.status_message, "This content control can't be deleted.");
        }
    }
}

TEST(ContentControlValues, CheckBoxToggles)
{
    auto session = with_control("developer.checkBox");
    EXPECT_TRUE(bool_of(run(session, "developer.toggleCheckBox"), "checked"));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + kBoxX + kObj + "two three"});
    EXPECT_TRUE(kind_of<doc::ControlKind::CheckBox>(only_control(session)).checked);
    EXPECT_FALSE(bool_of(run(session, "developer.toggleCheckBox"), "checked"));
    EXPECT_FALSE(bool_of(run(session, "developer.toggleCheckBox", json::Value::object({{"value", false}})), "checked"));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + kBox + kObj + "two three"});
    run(session, "edit.undo");
    run(session, "edit.undo");
    EXPECT_TRUE(kind_of<doc::ControlKind::CheckBox>(only_control(session)).checked);

    auto text = with_control("developer.plainText");
    EXPECT_EQ(failure(text, "developer.toggleCheckBox"), "not available: the selection isn't in a check box");
    run(session, "developer.properties", json::Value::object({{"lockEdit", true}}));
    testing::expect_refused(session, "developer.toggleCheckBox", json::Value::object(),
                            "The contents of this content control can't be edited.");
}

TEST(ContentControlValues, ListEntries)
{
    const json::Value items = json::Value::array(
        {json::Value("Red"), json::Value::object({{"display", "Green"}, {"value", "g"}}), json::Value("Blue")});
    struct Case {
        std::string name;
        json::Value params;
        std::string display;  // "" when refused
        std::string error;
    };
    const Case cases[] = {
        {"by index", json::Value::object({{"index", 1}}), "Green", ""},
        {"by a float index", json::Value::object({{"index", 2.7}}), "Blue", ""},
        {"a negative index falls through to the value", json::Value::object({{"index", -1}, {"value", "Red"}}),
         "Red", ""},
        {"by value", json::Value::object({{"value", "g"}}), "Green", ""},
        {"by display text", json::Value::object({{"text", "Green"}}), "Green", ""},
        {"an index past the end", json::Value::object({{"index", 3}}), "", "bad parameters: no such entry"},
        {"an unknown value", json::Value::object({{"value", "Green"}}), "", "bad parameters: no such entry"},
        {"nothing to choose by", json::Value::object(), "", "bad parameters: give index, value or text"},
        {"parameters that are no object", json::Value("Red"), "", "bad parameters: give index, value or text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = with_control("developer.dropDown", json::Value::object({{"items", items}}));
        if (c.display.empty()) {
            testing::expect_refused(session, "developer.chooseItem", c.params, c.error);
            continue;
        }
        const auto result = run(session, "developer.chooseItem", c.params);
        EXPECT_EQ(str_of(result, "display"), c.display);
        const auto control = only_control(session);
        EXPECT_FALSE(control.showingPlaceholder);
        EXPECT_EQ(kind_of<doc::ControlKind::DropDown>(control).lastValue, str_of(result, "value"));
        const std::string paragraph = "one " + kObj + c.display + kObj + "two three";
        EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{paragraph});
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 4 + 6 + c.display.size())));
    }
    auto box = with_control("developer.checkBox");
    EXPECT_EQ(failure(box, "developer.chooseItem", json::Value::object({{"index", 0}})),
              "not available: the selection isn't in a combo box or drop-down list");
}

TEST(ContentControlValues, Dates)
{
    auto session = with_control("developer.datePicker");
    const auto result = run(session, "developer.setDate", json::Value::object({{"date", " 2024-05-06T10:00:00Z "}}));
    EXPECT_EQ(result, json::Value::object({{"date", "2024-05-06"}, {"text", "5/6/2024"}}));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + "5/6/2024" + kObj + "two three"});
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 4 + 6 + 8)));
    EXPECT_EQ(kind_of<doc::ControlKind::Date>(only_control(session)).fullDate, "2024-05-06T00:00:00Z");
    for (const auto* bad : {"2024-13-01", "24-05-06", "2024/05/06"})
        testing::expect_refused(session, "developer.setDate", json::Value::object({{"date", bad}}),
                                "bad parameters: date: YYYY-MM-DD");
    auto text = with_control("developer.plainText");
    EXPECT_EQ(failure(text, "developer.setDate", json::Value::object({{"date", "2024-05-06"}})),
              "not available: the selection isn't in a date picker");
}

TEST(ContentControlDates, ParseAndFormat)
{
    struct Case {
        std::string_view text;
        std::optional<ControlDate> date;
    };
    const Case cases[] = {
        {"2024-02-29", ControlDate{2024, 2, 29}},
        {"2023-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"2000-02-29", ControlDate{2000, 2, 29}},
        {"2024-04-31", std::nullopt},
        {"+999-+1-+5", ControlDate{999, 1, 5}},
        {"-001-01-01", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-05-06T00:00:00Z", ControlDate{2024, 5, 6}},
        {"2024-05-0", std::nullopt},
        {"2024-05-06\xC3\xA9", ControlDate{2024, 5, 6}},
        {"2024-05-0\xC3\xA9", std::nullopt},
        {"2024_05_06", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_control_date(c.text), c.date);
    }
    EXPECT_EQ(format_control_date("M/d/yyyy", {2024, 5, 6}), "5/6/2024");
    EXPECT_EQ(format_control_date("dddd, MMMM d, yyyy", {2024, 5, 6}), "Monday, May 6, 2024");
    EXPECT_EQ(format_control_date("dddd", {1970, 1, 1}), "Thursday");
    EXPECT_EQ(control_date_text({987, 3, 4}), "0987-03-04");
}

TEST(ContentControlProperties, LocksFollowTheTwoBits)
{
    auto session = with_control("developer.richText");
    struct Step {
        json::Value params;
        doc::ControlLock lock;
    };
    const Step steps[] = {
        {json::Value::object({{"lockEdit", true}}), doc::ControlLock::ContentLocked},
        {json::Value::object({{"lockDelete", true}}), doc::ControlLock::SdtContentLocked},
        {json::Value::object({{"lockEdit", false}}), doc::ControlLock::SdtLocked},
        {json::Value::object({{"lockDelete", "no"}}), doc::ControlLock::SdtLocked},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params.to_compact());
        const auto described = run(session, "developer.properties", step.params);
        EXPECT_EQ(only_control(session).lock, step.lock);
        const bool lock_delete = step.lock == doc::ControlLock::SdtLocked || step.lock == doc::ControlLock::SdtContentLocked;
        EXPECT_EQ(bool_of(described, "lockDelete"), lock_delete);
        EXPECT_EQ(bool_of(described, "lockEdit"), !doc::control_content_editable(step.lock));
    }
}

TEST(ContentControlProperties, RewritesWhatTheControlShows)
{
    struct Case {
        std::string name;
        std::string insert_id;
        json::Value insert_params;
        bool select_word;  // the control wraps "two" instead of showing a placeholder
        json::Value params;
        std::string contents;  // between the markers after
        std::function<void(const doc::ContentControl&)> check = {};
    };
    const Case cases[] = {
        {"a blank placeholder is ignored", "developer.richText", json::Value::object(), false,
         json::Value::object({{"placeholder", "   "}}), "Type here.",
         [](const doc::ContentControl& c) { EXPECT_EQ(c.placeholderText, "Type here."); }},
        {"a new placeholder replaces the shown one", "developer.richText", json::Value::object(), false,
         json::Value::object({{"placeholder", "Your name"}}), "Your name",
         [](const doc::ContentControl& c) {
             EXPECT_EQ(c.placeholderText, "Your name");
             EXPECT_TRUE(c.showingPlaceholder);
         }},
        {"a new placeholder behind user text changes only the record", "developer.richText", json::Value::object(),
         true, json::Value::object({{"placeholder", "Your name"}}), "two",
         [](const doc::ContentControl& c) { EXPECT_EQ(c.placeholderText, "Your name"); }},
        {"a symbol of two characters is ignored", "developer.checkBox", json::Value::object({{"checked", true}}),
         false, json::Value::object({{"checkedSymbol", "ab"}}), kBoxX},
        {"a tab as a symbol is ignored", "developer.checkBox", json::Value::object({{"checked", true}}), false,
         json::Value::object({{"checkedSymbol", "\t"}}), kBoxX},
        {"the object character as a symbol is ignored", "developer.checkBox",
         json::Value::object({{"checked", true}}), false, json::Value::object({{"checkedSymbol", kObj}}), kBoxX},
        {"a ticked box shows its new symbol", "developer.checkBox", json::Value::object({{"checked", true}}), false,
         json::Value::object({{"checkedSymbol", kHeavyTick}}), kHeavyTick,
         [](const doc::ContentControl& c) {
             EXPECT_EQ(std::get<doc::ControlKind::CheckBox>(c.kind.value).checkedChar, U'\u2714');
         }},
        {"a clear box keeps its symbol when the ticked one changes", "developer.checkBox", json::Value::object(),
         false, json::Value::object({{"checkedSymbol", kHeavyTick}}), kBox},
        {"a new date picture rewrites the date", "developer.datePicker",
         json::Value::object({{"date", "2024-05-06"}}), false,
         json::Value::object({{"format", "dddd, d MMMM yyyy"}}), "Monday, 6 May 2024"},
        {"a new date picture on a placeholder changes only the record", "developer.datePicker",
         json::Value::object(), false, json::Value::object({{"format", "yyyy"}}), "Pick a date.",
         [](const doc::ContentControl& c) { EXPECT_EQ(std::get<doc::ControlKind::Date>(c.kind.value).format, "yyyy"); }},
        {"entries are replaced, the last value kept", "developer.comboBox",
         json::Value::object({{"items", json::Value::array({json::Value("a")})}}), false,
         json::Value::object({{"items", json::Value::array({json::Value("x"), json::Value("y")})}}),
         "Pick an option.",
         [](const doc::ContentControl& c) {
             EXPECT_EQ(std::get<doc::ControlKind::ComboBox>(c.kind.value).items.size(), 2U);
         }},
        {"multi-line, title and temporary", "developer.plainText", json::Value::object(), false,
         json::Value::object({{"multiLine", true}, {"title", "T\x01itle"}, {"temporary", true}}), "Type here.",
         [](const doc::ContentControl& c) {
             EXPECT_TRUE(std::get<doc::ControlKind::Text>(c.kind.value).multiLine);
             EXPECT_EQ(c.title, "Title");
             EXPECT_TRUE(c.temporary);
         }},
        {"parameters that are no object", "developer.richText", json::Value::object(), true, json::Value("x"), "two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_with("one two three");
        session.selection = c.select_word ? Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)}
                                          : selection_caret(doc::body_pos(0, 4));
        run(session, c.insert_id, c.insert_params);
        const auto before = session.undo_stack.size();
        const auto described = run(session, "developer.properties", c.params);
        const auto controls = body_controls(session);
        ASSERT_EQ(controls.size(), 1U);
        EXPECT_EQ(doc::content_control_text(session.document, controls[0]), c.contents);
        EXPECT_EQ(str_of(described, "tag"), controls[0].control.tag);
        if (c.check)
            c.check(controls[0].control);
        // One undo step, which gives the control back as it was.
        if (session.undo_stack.size() > before) {
            EXPECT_EQ(session.undo_stack.size(), before + 1);
        }
    }
}

TEST(ContentControlProperties, CheckBoxRewrittenToItsRecord)
{
    // The symbol typed over by other means comes back from the record.
    auto session = with_control("developer.checkBox");
    auto& paragraph = *doc::make_block_mut(session.document.body[0]).paragraph();
    ASSERT_TRUE(doc::delete_in_paragraph(paragraph, 7, 10).has_value());
    ASSERT_TRUE(doc::insert_text_in_paragraph(paragraph, 7, "x", {}).has_value());
    run(session, "developer.properties", json::Value::array());
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + kBox + kObj + "two three"});
}

}
}
