// Macros, AutoCorrect options, ribbon and keyboard customisation, and the page-movement views.

#include "base/try.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// MUST takes the value out of the parse result, so the text given here has to be valid JSON even
// where the command is meant to refuse it.
json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

std::string body_text(const Session& session) { return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible); }

// Gives the error message of a command that should fail. If the command succeeds, the text starts
// with "(succeeded)" and carries the result, so the comparison fails and shows what came back.
std::string refusal(Session& session, std::string_view id, std::string_view params)
{
    auto result = execute(session, id, params_of(params));
    if (result)
        return "(succeeded) " + result->to_compact();
    return result.error().message();
}

// ---- macros -------------------------------------------------------------------------------------

TEST(Macros, RecordingKeepsMovesAndChangesButNotUndoOrReadOnlyCommands)
{
    // Six commands run between start and stop, and three become steps: the caret move, the
    // selection and the bold. Undo, redo and view.state leave no step.
    auto session = session_new(doc::document_from_plain_text("alpha beta"));
    ASSERT_EQ(MUST(execute(session, "tools.recordMacro", params_of(R"({"name": "Bold word"})"))).to_compact(),
              R"({"name":"Bold word","recording":true})");
    MUST(execute(session, "caret.docStart", json::Value::object()));
    MUST(execute(session, "select.word", json::Value::object()));
    MUST(execute(session, "format.bold", json::Value::object()));
    MUST(execute(session, "edit.undo", json::Value::object()));
    MUST(execute(session, "edit.redo", json::Value::object()));
    MUST(execute(session, "view.state", json::Value::object()));
    // The same command starts and stops a recording. This second call needs no name, because the
    // macro is saved under the one given at the start.
    const json::Value stopped = MUST(execute(session, "tools.recordMacro", json::Value::object()));
    EXPECT_EQ(stopped.to_compact(), R"({"recording":false,"saved":"Bold word","steps":3})");

    // Without parameters, tools.macros answers an object with macro names as keys and arrays of
    // steps as values.
    const json::Value listed = MUST(execute(session, "tools.macros", json::Value::object()));
    const json::Array& steps = *listed.get("Bold word")->as_array();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].get("command")->str(), "caret.docStart");
    EXPECT_EQ(steps[2].get("command")->str(), "format.bold");
}

TEST(Macros, DefineDropsBadStepsAndRunSkipsNestedMacroCalls)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    // Five entries are given and three kept: 5 isn't an object, and the entry with only params
    // names no command. The nested tools.macros call is stored but skipped when the macro runs, so
    // the macro can't call itself without end. With no name in the definition, the macro is called
    // Macro.
    MUST(execute(session, "tools.macros",
                 params_of(R"({"define": {"steps": [{"command": "caret.docEnd"}, 5, {"params": {}},
                                                    {"command": "tools.macros", "params": {"run": "Macro"}},
                                                    {"command": "text.insert", "params": {"text": "yz"}}]}})")));
    const json::Value listed = MUST(execute(session, "tools.macros", json::Value::object()));
    EXPECT_EQ(listed.get("Macro")->as_array()->size(), 3u);
    // A step given without params is stored with an empty object.
    EXPECT_EQ((*listed.get("Macro")->as_array())[0].get("params")->to_compact(), "{}");

    const json::Value ran = MUST(execute(session, "tools.macros", params_of(R"({"run": "Macro"})")));
    // The count is of stored steps, so the skipped nested call is included: 3, though two of them
    // act.
    EXPECT_EQ(ran.to_compact(), R"({"ran":"Macro","steps":3})");
    EXPECT_EQ(body_text(session), "xyz");
    // Each replayed step took its own undo step.
    MUST(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(body_text(session), "x");

    // A define that isn't an object is accepted too. It replaces Macro with an empty list of steps
    // instead of being refused.
    MUST(execute(session, "tools.macros", params_of(R"({"define": true})")));
    EXPECT_EQ(MUST(execute(session, "tools.macros", json::Value::object())).get("Macro")->to_compact(), "[]");
}

TEST(Macros, RefusalsAndAFailingStep)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    // No macros gives an empty object, not an error.
    EXPECT_EQ(MUST(execute(session, "tools.macros", json::Value::object())).to_compact(), "{}");
    EXPECT_EQ(refusal(session, "tools.macros", R"({"run": "nope"})"), "bad parameters: no macro `nope`");
    // Defining doesn't check command ids, so no.such is stored and fails when the macro runs.
    MUST(execute(session, "tools.macros",
                 params_of(R"({"define": {"name": "m", "steps": [{"command": "text.insert", "params": {"text": "a"}},
                                                                  {"command": "no.such"},
                                                                  {"command": "text.insert", "params": {"text": "b"}}]}})")));
    // The run stops at no.such and passes on that command's error kind. The first insert went in
    // at the start of the body, before x, and the insert of b is not reached.
    const auto failed = execute(session, "tools.macros", params_of(R"({"run": "m"})"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), CommandErrorKind::UnknownCommand);
    EXPECT_EQ(body_text(session), "ax");  // the step before the failure stays done
    MUST(execute(session, "tools.macros", params_of(R"({"delete": "m"})")));
    // A deleted macro gives the same refusal as one that was never defined.
    EXPECT_EQ(refusal(session, "tools.macros", R"({"run": "m"})"), "bad parameters: no macro `m`");
}

TEST(Macros, RunningAMacroWhileRecordingRecordsItsSteps)
{
    auto session = session_new(doc::document_from_plain_text(""));
    MUST(execute(session, "tools.macros",
                 params_of(R"({"define": {"name": "ab", "steps": [{"command": "text.insert", "params": {"text": "a"}},
                                                                   {"command": "text.insert", "params": {"text": "b"}}]}})")));
    // No name is given, so the recording gets the generated name Macro1, unlike a nameless define,
    // which uses Macro.
    MUST(execute(session, "tools.recordMacro", json::Value::object()));
    // The run isn't recorded as a step of its own; the two inserts it replays are. A recorded
    // tools.macros call would be skipped on replay, and the new macro would do nothing.
    MUST(execute(session, "tools.macros", params_of(R"({"run": "ab"})")));
    const json::Value stopped = MUST(execute(session, "tools.recordMacro", json::Value::object()));
    EXPECT_EQ(stopped.to_compact(), R"({"recording":false,"saved":"Macro1","steps":2})");
}

// ---- AutoCorrect options --------------------------------------------------------------------------

TEST(AutoCorrectOptions, DefaultsListTheBuiltInTables)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // With no changes asked for, the command answers the whole state: the options, which are all
    // on to begin with, and the lists of entries and exceptions.
    const json::Value state = MUST(execute(session, "tools.autocorrect", json::Value::object()));
    for (std::string_view option : {"enabled", "replaceText", "twoInitialCaps", "capSentences", "capCells", "capDays",
                                    "capsLock", "smartQuotes", "fractions", "ordinals", "dashes", "links", "bullets",
                                    "numbering", "borderLines"})
        EXPECT_TRUE(state.get(option)->boolean()) << option;
    // These counts pin the built-in tables, since user is empty here. Adding or dropping a
    // built-in entry or exception means changing the number as well.
    EXPECT_EQ(state.get("entries")->as_array()->size(), 41u);
    EXPECT_EQ(state.get("user")->to_compact(), "[]");
    const json::Array& exceptions = *state.get("exceptions")->as_array();
    ASSERT_EQ(exceptions.size(), 24u);
    EXPECT_EQ(exceptions.front().str(), "a.m.");
    EXPECT_EQ(state.get("initialCapsExceptions")->as_array()->size(), 10u);
}

TEST(AutoCorrectOptions, UserEntriesReplaceAndSwitchOffBuiltInOnes)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // Collects the replacements listed for one word, with a star on the built-in ones. A built-in
    // entry still listed beside the user's would show as a second, starred string.
    auto entry_for = [&](const json::Value& state, std::string_view from) {
        std::vector<std::string> found;
        for (const json::Value& entry : *state.get("entries")->as_array()) {
            if (entry.get("from")->str() == from)
                found.push_back(std::string(entry.get("to")->str()) + (entry.get("builtIn")->boolean() ? "*" : ""));
        }
        return found;
    };
    json::Value state = MUST(execute(session, "tools.autocorrect", params_of(R"({"add": {"from": "teh", "to": "tea"}})")));
    EXPECT_EQ(entry_for(state, "teh"), std::vector<std::string>{"tea"});
    // Deleting the user's entry doesn't let the built-in one for the same word come back: the word
    // is gone from the merged list, and a second delete finds nothing.
    state = MUST(execute(session, "tools.autocorrect", params_of(R"({"delete": "teh"})")));
    EXPECT_TRUE(entry_for(state, "teh").empty());
    EXPECT_EQ(refusal(session, "tools.autocorrect", R"({"delete": "teh"})"),
              R"(bad parameters: no AutoCorrect entry "teh")");
    // Adding the word again lists it once, as the user's entry with no star, and takes it off the
    // removed list. A leftover there would keep the word marked as switched off.
    state = MUST(execute(session, "tools.autocorrect", params_of(R"({"add": {"from": "teh", "to": "the"}})")));
    EXPECT_EQ(entry_for(state, "teh"), std::vector<std::string>{"the"});
    EXPECT_EQ(session.options.autocorrect.removed, std::vector<std::string>{});
    // The message quotes the word as JSON does, so its inner quotes come back escaped.
    EXPECT_EQ(refusal(session, "tools.autocorrect", R"({"delete": "say \"hi\""})"),
              R"(bad parameters: no AutoCorrect entry "say \"hi\"")");
}

TEST(AutoCorrectOptions, RefusesBadEntriesAndExceptionsKeepingEarlierChanges)
{
    auto session = session_new(doc::document_from_plain_text(""));
    const std::string entry_text = "bad parameters: an entry replaces 1–255 characters (one line) with at most 2000";
    // The long strings sit one past each limit: 256 characters against 255, and 2001 against 2000.
    // A word made of blanks counts as empty, a line break is refused in the replacement, and an
    // exception may not hold a space or be blank.
    const struct {
        std::string params;
        std::string message;
    } cases[] = {
        {R"({"add": "teh"})", R"(bad parameters: `add` is {"from": string, "to": string})"},
        {R"({"add": {"from": "   ", "to": "x"}})", entry_text},
        {R"({"add": {"from": ")" + std::string(256, 'a') + R"(", "to": "x"}})", entry_text},
        {R"({"add": {"from": "a", "to": "x\ny"}})", entry_text},
        {R"({"add": {"from": "a", "to": ")" + std::string(2001, 'b') + R"("}})", entry_text},
        {R"({"addException": "two words"})", R"(bad parameters: an exception is one abbreviation, like "approx.")"},
        {R"({"addInitialCapsException": " "})", R"(bad parameters: an INitial CAps exception is one word, like "IDs")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(session, "tools.autocorrect", c.params), c.message) << c.params;

    // Exactly 2000 characters is still accepted, and the same call can set an option beside the
    // entry.
    const json::Value accepted = MUST(execute(
        session, "tools.autocorrect",
        params_of(R"({"add": {"from": "a", "to": ")" + std::string(2000, 'b') + R"("}, "smartQuotes": false})")));
    EXPECT_FALSE(accepted.get("smartQuotes")->boolean());
    // The parts of one call are applied in turn and not rolled back. The entry is stored before
    // the exception is refused, so an error doesn't mean that nothing changed. An empty
    // replacement is allowed.
    EXPECT_EQ(refusal(session, "tools.autocorrect", R"({"add": {"from": "kept", "to": ""}, "addException": "a b"})"),
              R"(bad parameters: an exception is one abbreviation, like "approx.")");
    EXPECT_EQ(session.options.autocorrect.entries.back().first, "kept");

    // Here approx. is a built-in exception. Deleting it notes it as removed, and adding Approx.
    // matches it regardless of case and clears that note, so neither list keeps anything.
    MUST(execute(session, "tools.autocorrect", params_of(R"({"deleteException": "approx."})")));
    MUST(execute(session, "tools.autocorrect", params_of(R"({"addException": "Approx."})")));
    EXPECT_TRUE(session.options.autocorrect.exceptions.empty());
    EXPECT_TRUE(session.options.autocorrect.exceptionsRemoved.empty());
    // Without its full stop the word no longer matches the built-in approx., so it is stored as
    // the user's own, just as typed.
    MUST(execute(session, "tools.autocorrect", params_of(R"({"addException": "approx"})")));
    EXPECT_EQ(session.options.autocorrect.exceptions, std::vector<std::string>{"approx"});
    // The list still has its ten default words after this delete, and the call succeeds, whereas
    // deleting an unknown AutoCorrect entry is refused.
    const json::Value caps =
        MUST(execute(session, "tools.autocorrect", params_of(R"({"deleteInitialCapsException": "IDs"})")));
    EXPECT_EQ(caps.get("initialCapsExceptions")->as_array()->size(), 10u);
}

// ---- ribbon and keyboard ------------------------------------------------------------------------

TEST(CustomizeRibbon, NoActionOpensTheDialogAndAnswersTheDefaults)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // Null, an empty object and a hide that isn't a string all count as no action, so a value of
    // the wrong type opens the dialog instead of giving an error.
    for (std::string_view params : {"null", "{}", R"({"hide": 5})"}) {
        // Requests collect on the session, so they are cleared for the count of one below to hold
        // in each round.
        session.interface_requests.clear();
        const json::Value result = MUST(execute(session, "tools.customizeRibbon", params_of(params)));
        EXPECT_EQ(result.get("tabs")->as_array()->size(), 13u) << params;
        EXPECT_EQ(result.get("qat")->to_compact(), R"(["file.save","edit.undo","edit.redo"])");
        ASSERT_EQ(session.interface_requests.size(), 1u);
        EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"customizeRibbon"})");
    }
}

TEST(CustomizeRibbon, ActionsRunInOrderAndTheFirstFailureStops)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // One call can hold several actions, and here each needs the one before: the group needs its
    // tab, and the command needs its group. The answer carries a field from each action.
    const json::Value made = MUST(execute(
        session, "tools.customizeRibbon",
        params_of(R"({"newTab": {"name": "Mine"}, "newGroup": {"tab": "Mine", "name": "Tools"},
                      "add": {"tab": "Mine", "group": "Tools", "command": "format.bold"}, "qatAdd": "format.italic"})")));
    EXPECT_EQ(made.get("tab")->str(), "Mine");
    EXPECT_EQ(made.get("group")->str(), "Tools");
    EXPECT_TRUE(made.get("added")->boolean());
    EXPECT_EQ(made.get("qat")->to_compact(), R"(["file.save","edit.undo","edit.redo","format.italic"])");
    // An action was carried out, so the dialog isn't asked for.
    EXPECT_TRUE(session.interface_requests.empty());

    // A reset of false is refused, not taken as no action, although a hide of the wrong type is
    // passed over.
    EXPECT_EQ(refusal(session, "tools.customizeRibbon", R"({"reset": false})"),
              R"(bad parameters: `reset` is true, "ribbon" or "qat")");
    EXPECT_EQ(refusal(session, "tools.customizeRibbon", R"({"newGroup": {"name": "x"}})"),
              "bad parameters: `tab` (string) is required");
    // 1.0 is a whole number but isn't written as an integer, so it is refused.
    EXPECT_EQ(refusal(session, "tools.customizeRibbon", R"({"move": {"tab": "Home", "by": 1.0}})"),
              "bad parameters: `by` (integer, e.g. -1 or 1) is required");
    // Home is hidden before the unknown tab in show stops the call, and it stays hidden. A caller
    // can't take BadParams to mean that the ribbon is as it was.
    const auto hidden = execute(session, "tools.customizeRibbon", params_of(R"({"hide": "Home", "show": "Nowhere"})"));
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().kind(), CommandErrorKind::BadParams);
    bool home_hidden = false;
    for (const TabCustomization& tab : ribbon_tabs(session.ribbon))
        home_hidden |= tab.name == "Home" && tab.hidden;
    EXPECT_TRUE(home_hidden);

    // Resetting "qat" clears that list and leaves the customised tabs alone. A null layout then
    // clears the rest, leaving a customisation equal to a fresh one.
    MUST(execute(session, "tools.customizeRibbon", params_of(R"({"reset": "qat"})")));
    EXPECT_FALSE(session.ribbon.qat);
    EXPECT_FALSE(session.ribbon.tabs.empty());
    const json::Value reset = MUST(execute(session, "tools.customizeRibbon", params_of(R"({"layout": null})")));
    EXPECT_EQ(session.ribbon, RibbonCustomization{});
    EXPECT_EQ(reset.get("tabs")->as_array()->size(), 13u);
}

TEST(CustomizeRibbon, ALayoutKeepsOnlyKnownCommands)
{
    auto session = session_new(doc::document_from_plain_text(""));
    MUST(execute(session, "tools.customizeRibbon",
                 params_of(R"({"newTab": {"name": "Mine"}, "newGroup": {"tab": "Mine", "name": "G"},
                               "add": {"tab": "Mine", "group": "G", "command": "format.bold"}})")));
    // Exporting a real customisation gives the layout the form that the command reads back.
    json::Value layout = ribbon_customization_to_json(session.ribbon);
    // Put an id no command has between two real ones, as a settings file from another version might.
    std::string text = layout.to_compact();
    const std::string bold = R"("format.bold")";
    // find stops at the first "format.bold" in the text, which has to be the one in group G for
    // the check below to hold.
    text.replace(text.find(bold), bold.size(), R"("format.bold","no.such","format.italic")");
    MUST(execute(session, "tools.customizeRibbon", params_of(R"({"layout": )" + text + "}")));
    // If the layout lost group G, the loop would compare nothing and pass, so seen records that
    // the comparison took place.
    bool seen = false;
    for (const TabCustomization& tab : session.ribbon.tabs) {
        for (const GroupCustomization& group : tab.groups) {
            if (group.name != "G")
                continue;
            // The unknown id is dropped without an error, and the commands around it keep their
            // order.
            EXPECT_EQ(group.commands, (std::vector<std::string>{"format.bold", "format.italic"}));
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

TEST(CustomizeKeyboard, AssignRemoveAndLookUpKeys)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // A command alone is a question: it answers the keys bound to that command, here its built-in
    // one.
    const json::Value bold_keys = MUST(execute(session, "tools.customizeKeyboard", params_of(R"({"command": "format.bold"})")));
    EXPECT_EQ(bold_keys.get("keys")->to_compact(), R"(["Mod+B"])");

    // A key serves one command at a time, so assigning a taken key moves it, and replaced names
    // the command that lost it. The customisation holds two notes: Mod+B is assigned to italic,
    // and the built-in Mod+B is removed. The key is stored as Mod+B however its letters were
    // cased.
    const json::Value assigned = MUST(execute(session, "tools.customizeKeyboard",
                                              params_of(R"({"assign": {"command": "format.italic", "key": "mod+b"}})")));
    EXPECT_EQ(assigned.get("replaced")->str(), "format.bold");
    EXPECT_EQ(assigned.get("custom")->to_compact(), R"({"assigned":{"Mod+B":"format.italic"},"removed":["Mod+B"]})");
    EXPECT_EQ(MUST(execute(session, "tools.customizeKeyboard", params_of(R"({"command": "format.bold"})"))).get("keys")->to_compact(),
              "[]");
    // Looking up a key ignores case and the blanks around it, and answers with the spelling used
    // for storing.
    const json::Value key = MUST(execute(session, "tools.customizeKeyboard", params_of(R"({"key": " Mod+b "})")));
    EXPECT_EQ(key.get("assignedTo")->str(), "format.italic");
    EXPECT_EQ(key.get("key")->str(), "Mod+B");

    // Giving the bold command its own key back restores the built-in binding.
    const json::Value back = MUST(execute(session, "tools.customizeKeyboard",
                                          params_of(R"({"assign": {"command": "format.bold", "key": "Mod+B"}})")));
    EXPECT_EQ(back.get("replaced")->str(), "format.italic");
    // Both notes are gone. An assignment that matches the built-in binding isn't stored as a
    // customisation.
    EXPECT_EQ(back.get("custom")->to_compact(), R"({"assigned":{},"removed":[]})");

    // Italic lost Mod+B in the step before, so there is nothing to remove. The answer is false and
    // not an error.
    const json::Value removed = MUST(execute(session, "tools.customizeKeyboard",
                                             params_of(R"({"remove": {"command": "format.italic", "key": "Mod+B"}})")));
    EXPECT_FALSE(removed.get("removed")->boolean());
    EXPECT_TRUE(session.interface_requests.empty());
    // None of the calls above asked for the dialog. A reset of "yes" counts as no action here, so
    // this call opens it, unlike the ribbon command, which refuses a reset it doesn't know.
    MUST(execute(session, "tools.customizeKeyboard", params_of(R"({"reset": "yes"})")));
    ASSERT_EQ(session.interface_requests.size(), 1u);
    EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"customizeKeyboard"})");
}

TEST(CustomizeKeyboard, Refusals)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // The message repeats the key as it was given, blanks included. A bad key in a lookup is
    // answered with examples, in a remove without them. Cmd isn't accepted as a modifier name; the
    // built-in keys are written with Mod.
    const struct {
        const char* params;
        const char* message;
    } cases[] = {
        {R"({"key": "   "})", "bad parameters: `   ` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)"},
        {R"({"command": "no.such"})", "bad parameters: unknown command `no.such`"},
        {R"({"assign": {"command": "format.bold"}})", "bad parameters: `key` (string) is required"},
        {R"({"assign": {"command": "no.such", "key": "F2"}})", "bad parameters: unknown command `no.such`"},
        {R"({"remove": {"command": "format.bold", "key": "Cmd+A"}})", "bad parameters: `Cmd+A` isn't a key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(session, "tools.customizeKeyboard", c.params), c.message) << c.params;
}

// ---- views --------------------------------------------------------------------------------------

TEST(PageMovement, SideToSideFitsPagesAndVerticalGoesBackToTheZoom)
{
    auto session = session_new(doc::document_from_plain_text(""));
    EXPECT_EQ(MUST(execute(session, "view.sideToSide", json::Value::object())).to_compact(),
              R"({"pageMovement":"sideToSide"})");
    EXPECT_TRUE(session.view.multiPage);
    EXPECT_EQ(session.view.fit, "multiplePages");
    // Vertical has to undo both fields that side to side set. If fit kept its value, the view
    // would still fit several pages after multiPage was off.
    EXPECT_EQ(MUST(execute(session, "view.vertical", json::Value::object())).to_compact(),
              R"({"pageMovement":"vertical"})");
    EXPECT_FALSE(session.view.multiPage);
    EXPECT_EQ(session.view.fit, "");
    // Without parameters the command flips the setting, so the second call turns it off again.
    EXPECT_EQ(MUST(execute(session, "view.immersive", json::Value::object())).to_compact(), R"({"value":true})");
    EXPECT_EQ(MUST(execute(session, "view.immersive", json::Value::object())).to_compact(), R"({"value":false})");
}

}
}
