// Restricting editing by command: modes, the formatting restriction and its locked styles,
// passwords, and the editable exceptions.

#include "engine/cmd/review/review.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/protection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Returns a value, so it cannot use the ASSERT macros, which need a void function. A refusal is
// recorded as a failure with the command id and its message, and the caller goes on with a null
// value.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// The word "succeeded" stands for no error. Comparing with a full message pins the reason;
// comparing for inequality with "succeeded" asks only that the command was refused.
std::string failure(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    return result ? std::string("succeeded") : result.error().message();
}

// The reply describes the protection state after the call, which is what the tests read:
// protection, formatting, locked styles, password and the number of exceptions.
json::Value restrict(Session& session, json::Value params) { return run(session, "review.restrict", std::move(params)); }

TEST(ReviewProtect, ModesAndTheFormattingRestriction)
{
    auto session = session_new(doc::document_from_plain_text("some text"));
    // A copy taken before the calls, to show that asking for the state changes nothing in the
    // document.
    const auto document = session.document;
    // Both forms only report. The bare string "mode" is not an object, so it is treated like empty
    // parameters and not as a request to set a mode.
    for (const auto& params : {json::Value::object(), json::Value("mode")}) {
        const auto state = restrict(session, params);
        EXPECT_TRUE(state.get("protection")->is_null());
        EXPECT_EQ(*state.get("exceptions"), json::Value(0));
    }
    EXPECT_EQ(session.document, document);

    struct Case {
        std::string name;
        json::Value first;
        json::Value second;
        json::Value protection;
        bool formatting;
    };
    // Two outcomes are easy to confuse: a null protection means none is enforced, while "none"
    // means it is enforced without an editing mode, for the formatting restriction alone. So mode
    // "none" stops protection by itself but not together with formatting true.
    const Case cases[] = {
        {"read only without formatting clears an earlier restriction", json::Value::object({{"formatting", true}}),
         json::Value::object({{"mode", "readOnly"}}), json::Value("readOnly"), false},
        {"formatting alone enforces it with no mode", json::Value::object(),
         json::Value::object({{"formatting", true}}), json::Value("none"), true},
        {"formatting false alone stops", json::Value::object({{"mode", "comments"}}),
         json::Value::object({{"formatting", false}}), json::Value(), false},
        {"mode none with formatting keeps the formatting restriction", json::Value::object({{"mode", "forms"}}),
         json::Value::object({{"mode", "none"}, {"formatting", true}}), json::Value("none"), true},
        {"mode none stops", json::Value::object({{"mode", "forms"}}), json::Value::object({{"mode", "none"}}),
         json::Value(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each case, so that the state before `second` is exactly what `first`
        // set up.
        auto s = session_new(doc::document_from_plain_text("text"));
        restrict(s, c.first);
        const auto state = restrict(s, c.second);
        EXPECT_EQ(*state.get("protection"), c.protection);
        EXPECT_EQ(*state.get("formatting"), json::Value(c.formatting));
    }

    // Mode names are matched by exact case: "ReadOnly" is refused although "readOnly" is a mode.
    EXPECT_EQ(failure(session, "review.restrict", json::Value::object({{"mode", "ReadOnly"}})),
              "bad parameters: unknown `mode` ReadOnly: none, readOnly, comments, trackedChanges or forms");
    // Tracked-changes protection turns tracking on, and stopping leaves it on.
    restrict(session, json::Value::object({{"mode", "trackedChanges"}}));
    EXPECT_TRUE(session.document.settings->trackChanges);
    restrict(session, json::Value::object({{"stop", true}}));
    // Stopping removes the protection setting altogether; it is not left behind with the value
    // "none".
    EXPECT_FALSE(session.document.settings->protection.has_value());
    EXPECT_TRUE(session.document.settings->trackChanges);
}

TEST(ReviewProtect, LockedStyles)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    const auto& styles = session.document.styles->styles;
    ASSERT_GE(styles.size(), 2U);
    // Id and name are copied out because the command below changes the styles, and the checks
    // after it read the table from the document again.
    const std::string first_id = styles[0].id;
    const std::string second_name = styles[1].name;
    // An upper-case form of the name, changing only a to z, to show that a style is found by name
    // regardless of case.
    std::string shouted;
    for (char c : second_name)
        shouted += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // The list mixes an id, a number and a name. The number 7 is skipped without an error, and the
    // reply gives ids, so the upper-case name comes back as the id of the second style.
    const auto state = restrict(session, json::Value::object({{"lockedStyles", json::Value::array({first_id, 7, shouted})}}));
    EXPECT_EQ(*state.get("lockedStyles"), json::Value::array({first_id, session.document.styles->styles[1].id}));
    // The list replaces the earlier one and does not add to it, so an empty list unlocks the
    // styles locked above.
    restrict(session, json::Value::object({{"lockedStyles", json::Value::array()}}));
    for (const auto& style : session.document.styles->styles)
        EXPECT_FALSE(style.locked) << style.id;

    EXPECT_EQ(failure(session, "review.restrict", json::Value::object({{"lockedStyles", "Normal"}})),
              "bad parameters: `lockedStyles` is a list of style ids or names");
    // Once a mode is enforced the locked styles are frozen as well; even an empty list is refused
    // until protection is stopped.
    restrict(session, json::Value::object({{"mode", "readOnly"}}));
    EXPECT_EQ(failure(session, "review.restrict", json::Value::object({{"lockedStyles", json::Value::array()}})),
              "not available: stop protection before changing the formatting restrictions");
}

TEST(ReviewProtect, Passwords)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    const auto state = restrict(session, json::Value::object({{"mode", "comments"}, {"password", "sesame"}}));
    EXPECT_EQ(*state.get("password"), json::Value(true));
    // The settings hold four named values for the password, and the loop checks that its plain
    // text is in none of them.
    const auto& hash = session.document.settings->protectHash;
    ASSERT_EQ(hash.size(), 4U);
    for (const auto& [name, value] : hash)
        EXPECT_EQ(value.find("sesame"), std::string::npos) << name;

    struct Case {
        json::Value params;
        std::string message;
    };
    // Changing the mode or the exceptions needs protection stopped first. Mode "none" counts as
    // stopping and asks for the password just as `stop` does, and a missing password is told apart
    // from a wrong one.
    const Case refused[] = {
        {json::Value::object({{"mode", "readOnly"}}),
         "not available: the document is protected with a password: stop protection first"},
        {json::Value::object({{"stop", true}, {"password", "wrong"}}), "bad parameters: the password is incorrect"},
        {json::Value::object({{"stop", true}}), "bad parameters: type the document's password to stop protection"},
        {json::Value::object({{"mode", "none"}}), "bad parameters: type the document's password to stop protection"},
        {json::Value::object({{"exception", "add"}}), "not available: stop protection before changing the exceptions"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.params.to_compact());
        EXPECT_EQ(failure(session, "review.restrict", c.params), c.message);
        // A refused call must leave the protection as it was, so the mode is read again after each
        // one.
        EXPECT_EQ(*session.document.settings->protection, "comments");
    }
    // Comments stay allowed; the stop with the password lifts everything.
    run(session, "review.newComment", json::Value::object({{"text", "ok"}}));
    // Only the refusal matters here, not its wording: typing text is barred in the mode that just
    // let a comment through.
    EXPECT_NE(failure(session, "text.insert", json::Value::object({{"text", "x"}})), "succeeded");
    const auto stopped = restrict(session, json::Value::object({{"stop", true}, {"password", "sesame"}}));
    EXPECT_TRUE(stopped.get("protection")->is_null());
    EXPECT_EQ(*stopped.get("password"), json::Value(false));

    // One character over the limit of 255. The expectation after it shows that the refusal comes
    // before any protection is set.
    EXPECT_EQ(failure(session, "review.restrict",
                      json::Value::object({{"mode", "readOnly"}, {"password", std::string(256, 'p')}})),
              "bad parameters: encrypted document: passwords are at most 255 characters");
    EXPECT_FALSE(session.document.settings->protection.has_value());

    // A verifier of a kind that cannot be checked.
    auto odd = session_new(doc::document_from_plain_text("text"));
    // Written straight into the settings to get a stored algorithm the password check does not
    // support. Such a verifier gives its own message, not the one for a wrong password.
    auto& settings = odd.document.settings.make_mut();
    settings.protection = base::OptStr("readOnly");
    settings.protectHash = {{"w:algorithmName", "MD2"}, {"w:hashValue", "AAAA"}};
    EXPECT_EQ(failure(odd, "review.restrict", json::Value::object({{"stop", true}, {"password", "x"}})),
              "not available: This password type isn't supported");
}

TEST(ReviewProtect, Exceptions)
{
    auto session = session_new(doc::document_from_plain_text("keep this\nand that"));
    // A caret encloses no text, so there is nothing to make editable and "add" is refused.
    session.selection = selection_caret(doc::body_pos(0, 2));
    EXPECT_EQ(failure(session, "review.restrict", json::Value::object({{"exception", "add"}})),
              "bad parameters: select the text that stays editable");
    EXPECT_EQ(failure(session, "review.restrict", json::Value::object({{"exception", "all"}})),
              "bad parameters: `exception` is \"add\", \"remove\" or \"removeAll\"");

    session.selection = testing::body_selection({0, 5, 0, 9});
    auto state = restrict(session, json::Value::object({{"exception", "add"}}));
    EXPECT_EQ(*state.get("exceptions"), json::Value(1));
    // The start of the exception takes up three offsets ahead of the text, so "this" moves from 5
    // to 9 to 8 to 12. The selection follows it and still covers the same four characters.
    EXPECT_EQ(session.selection, testing::body_selection({0, 8, 0, 12}));
    session.selection = testing::body_selection({1, 0, 1, 3});
    restrict(session, json::Value::object({{"exception", "add"}}));
    const auto ranges = permission_ranges(session.document);
    ASSERT_EQ(ranges.size(), 2U);
    // Ranges come in document order, and the exception added second has id 1.
    EXPECT_EQ(ranges[1].id, 1U);
    EXPECT_EQ(ranges[1].group, "everyone");

    // The next region after a position, wrapping to the first.
    const auto next = next_editable_region(session, doc::body_pos(0, 9));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->first, ranges[1].start);
    // Block 1, offset 9 lies past the start of the last region, so the search goes round to the
    // first.
    EXPECT_EQ(next_editable_region(session, doc::body_pos(1, 9))->first, ranges[0].start);

    // Read-only with an exception: text inside it may change, text outside may not.
    restrict(session, json::Value::object({{"mode", "readOnly"}}));
    // Offset 12 is the end of "this" after the shift. Typing at the very edge still counts as
    // inside the exception.
    session.selection = selection_caret(doc::body_pos(0, 12));
    run(session, "text.insert", json::Value::object({{"text", "!"}}));
    session.selection = selection_caret(doc::body_pos(0, 1));
    EXPECT_NE(failure(session, "text.insert", json::Value::object({{"text", "!"}})), "succeeded");
    // Needed before the next steps, since exceptions cannot be changed while protection is
    // enforced.
    restrict(session, json::Value::object({{"stop", true}}));

    // A caret touching the end of the first exception removes it alone; removeAll takes the rest.
    session.selection = selection_caret(ranges[0].end);
    state = restrict(session, json::Value::object({{"exception", "remove"}}));
    EXPECT_EQ(*state.get("exceptions"), json::Value(1));
    // Removing an exception lifts the permission and keeps the words, including the "!" typed
    // while the document was read-only.
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "keep this!");
    state = restrict(session, json::Value::object({{"exception", "removeAll"}}));
    EXPECT_EQ(*state.get("exceptions"), json::Value(0));
    EXPECT_EQ(testing::body_paragraph(session, 1).text(), "and that");
    // With no region left the search returns nothing and does not wrap round.
    EXPECT_FALSE(next_editable_region(session, doc::body_pos(0, 0)).has_value());
}

TEST(ReviewProtect, FileProtectRunsRestrict)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    // Without parameters this command protects as read-only, whereas review.restrict only reports
    // the state.
    EXPECT_EQ(*run(session, "file.protect").get("protection"), json::Value("readOnly"));
    EXPECT_EQ(*run(session, "file.protect", json::Value::object({{"mode", "none"}})).get("protection"), json::Value());
    // The message is the one review.restrict gives for an unknown mode, so the parameters pass
    // through to the same check.
    EXPECT_EQ(failure(session, "file.protect", json::Value::object({{"mode", "locked"}})),
              "bad parameters: unknown `mode` locked: none, readOnly, comments, trackedChanges or forms");
}

}
}
