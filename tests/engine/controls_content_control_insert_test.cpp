/*
 * Checks that content controls are inserted as one change and can be found again. The insertion
 * tests try locked contents, undo and tracked changes; the lookup tests ask locate_content_control
 * for a name, a given position or the caret, in the body, a header and a footer. A control's start
 * and end markers are characters in the paragraph's own text, three bytes each, and offsets count
 * bytes. Offsets used after an insertion must therefore include the markers that stand before
 * them.
 */
#include "engine/cmd/fields/controls.h"

#include "controls_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace controls_fixtures;

TEST(ContentControlInsert, RefusedInsideLockedContentsAndForBadDates)
{
    auto session = with_control("developer.richText");
    run(session, "developer.properties", json::Value::object({{"lockEdit", true}}));
    const std::string_view ids[] = {"developer.richText",   "developer.plainText",     "developer.picture",
                                    "developer.buildingBlock", "developer.checkBox",    "developer.comboBox",
                                    "developer.dropDown",   "developer.datePicker",    "developer.repeatingSection"};
    for (const auto id : ids) {
        // Cleared for each command, so that the message of the refusal before can't satisfy the
        // check below.
        session.status_message.clear();
        // Set again for each command, so that the insertion is tried inside the locked contents.
        session.selection = selection_caret(doc::body_pos(0, 9));
        testing::expect_refused(session, id, json::Value::object(),
                                "The contents of this content control can't be edited.");
        // The refusal must appear in the session's status as well as in the returned error, which
        // is all that expect_refused compares.
        EXPECT_EQ(session.status_message, "The contents of this content control can't be edited.");
    }
    // A new session without a lock, so that the date itself is what gets refused: 2023 is no leap
    // year and has no 29 February. The tracked case further down uses 2024-02-29, which exists.
    auto fresh = session_with("");
    testing::expect_refused(fresh, "developer.datePicker", json::Value::object({{"date", "2023-02-29"}}),
                            "bad parameters: date: YYYY-MM-DD");
}

TEST(ContentControlInsert, UndoAndRedoTakeTheWholeInsertion)
{
    auto session = with_control("developer.repeatingSection");
    const auto after = session.document;
    // One undo must remove the control and its text together; an insertion recorded in several
    // steps would leave part of itself behind.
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
        // Runs give their lengths but not their starts, so the byte offset of the current run is
        // summed up here.
        std::uint64_t at = 0;
        for (const auto& run : paragraph->runs()) {
            // Walks the bytes of the run but skips UTF-8 continuation bytes (10xxxxxx), so a
            // character gives one letter whatever its length. A three-byte marker counts once, by
            // its first byte.
            for (std::uint64_t k = at; k < at + run.len; ++k)
                if ((static_cast<unsigned char>(paragraph->text()[k]) & 0xC0) != 0x80)
                    out += run.props->ins ? 'i' : '-';
            at += run.len;
        }
    }
    return out;
}

// Starts with one empty line, so "" gives one empty paragraph, as the document built from it has,
// and "one\ntwo" gives two.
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
    // The two markers are part of each count. The check box's three are the markers and one
    // symbol; the date's eleven leave nine characters for the shown date. In the last case the
    // replaced word still stands after the control as three "-", because a tracked deletion stays
    // in the text until it is resolved.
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
        // Switched on after the text is loaded, so the original words carry no insertion mark and
        // show as "-".
        inserted.document.settings.make_mut().trackChanges = true;
        inserted.selection = c.selection;
        run(inserted, c.id, c.params);
        EXPECT_EQ(insertion_marks(inserted), c.marks);
        EXPECT_EQ(body_controls(inserted).size(), 1U);
        // Taken from where the command left the selection, since review.accept and review.reject
        // are tried below from a caret at the control.
        const Selection at_control = selection_caret(inserted.selection.anchor);

        struct Resolution {
            std::string id;
            bool at_caret;
            bool kept;
        };
        // The two commands used at a caret must resolve the control as completely as the two that
        // act on everything. If the markers and the contents were separate changes, one call would
        // leave some of them behind.
        for (const Resolution& r : {Resolution{"review.rejectAll", false, false}, Resolution{"review.reject", true, false},
                                    Resolution{"review.acceptAll", false, true}, Resolution{"review.accept", true, true}}) {
            SCOPED_TRACE(r.id);
            // A copy, so that each of the four resolutions starts from the same insertion.
            auto session = inserted;
            if (r.at_caret)
                session.selection = at_control;
            run(session, r.id);
            const auto controls = body_controls(session);
            EXPECT_EQ(controls.size(), r.kept ? 1U : 0U);
            // No mark may remain either way: accepting turns the insertion into ordinary text,
            // rejecting takes it out.
            EXPECT_EQ(insertion_marks(session).find('i'), std::string::npos) << insertion_marks(session);
            // An accepted control keeps its markers in the text, so just the rejected outcome can
            // equal the original lines.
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
    // The later word is wrapped first, so its markers don't shift "two" from offsets 4 to 7. It
    // also makes the order of insertion the reverse of the order in the text, so the lookup by tag
    // shows that position decides and not age.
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
    // The first control's markers fill bytes 4 to 6 and 10 to 12, with "two" at 7 to 9. Offset 13
    // is thus just past its end, while the second control starts at 14. Offset 18 lies within
    // "three", and is found although the caret is at 0.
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
    // The name is quoted in the message, with its own quotes and backslash escaped.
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
    // Back to front again: "here" at 5 to 9 is wrapped before "head" at 0 to 4, so the second pair
    // of offsets still holds.
    session.selection = in_header(5, 9);
    run(session, "developer.plainText", json::Value::object({{"tag", "h"}, {"title", "header only"}}));
    session.selection = in_header(0, 4);
    run(session, "developer.plainText", json::Value::object({{"tag", "t"}, {"title", "head"}}));
    session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)};
    run(session, "developer.plainText", json::Value::object({{"tag", "t"}, {"title", "body"}}));

    // The control around "head" begins the paragraph, so offset 0 is also the place just before
    // its start marker.
    const doc::Pos header_start{doc::StoryRef::part(*header), {0}, 0};
    const doc::Pos footer_start{doc::StoryRef::part(*footer), {0}, 0};
    struct Case {
        std::string name;
        doc::Pos focus;
        json::Value params;
        std::string title;  // "" for not found
    };
    // A name is looked for in the story that holds the focus and then in the body, but not from
    // the body in a header. In the caret row, offset 5 is inside "head", whose text moved to 3 to
    // 7 behind the start marker.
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
            // The message names "h" because a single row expects no result; another such row with
            // a different name would need its own text.
            EXPECT_EQ(found.error().message(), R"(no content control is called "h")");
            continue;
        }
        ASSERT_TRUE(found.has_value()) << found.error().message();
        EXPECT_EQ(found->control.title, c.title);
        // The title alone doesn't show where the control was found. The other two titles both
        // belong to the header, so the start must lie there.
        if (c.title != "body") {
            EXPECT_EQ(found->start.story, doc::StoryRef::part(*header));
        }
    }
}

}
}
