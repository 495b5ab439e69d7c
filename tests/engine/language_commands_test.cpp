/*
 * Runs the language commands and review.language on small documents and checks what they answer
 * and where the result is kept. Pin, mode, scope and the document's own detection go into one
 * custom property of the document, while the default mode, the global detection and the search
 * switches stay in the session. review.language instead marks the selected runs and, on request,
 * the default character style. Many steps build on the setting left by the step before, so their
 * order matters.
 */
#include "engine/cmd/language/language_commands.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/review/review_language.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

json::Value obj(std::initializer_list<std::pair<std::string_view, json::Value>> members)
{
    return json::Value::object(members);
}

// Gives a refusal as "error: " plus the message, so that it can be compared as text like any
// answer.
std::string run(Session& session, std::string_view id, const json::Value& params = json::Value::object())
{
    auto result = execute(session, id, params);
    if (!result)
        return "error: " + result.error().message();
    return result->to_compact();
}

// Returns the raw text of the property, or "(none)" when the document does not have it, which
// keeps a missing property apart from an empty one.
std::string stored_setting(const Session& session)
{
    for (const doc::CustomProp& p : *session.document.customProps) {
        if (p.name == "Norvel.Language")
            return p.value;
    }
    return "(none)";
}

TEST(LanguageCommands, StateOfADocumentWithoutTheProperty)
{
    Session session = session_new(doc::document_from_plain_text("x"));
    // The answer is made of defaults, and "stored":false says that the document itself holds no
    // setting.
    EXPECT_EQ(run(session, "language.state"),
              R"({"defaultMode":"auto","detect":true,"detectGlobal":true,"detecting":true,"effectiveMode":"auto",)"
              R"("mode":"auto","pin":null,"scope":"document","stored":false})");
}

TEST(LanguageCommands, PinVarietyAndModeChangeTheStoredSetting)
{
    Session session = session_new(doc::document_from_plain_text("x"));
    // "ar-formal" is taken apart: the last piece names a mode, so the pin is just "ar" and the
    // mode becomes formal.
    EXPECT_NE(run(session, "language.pin", obj({{"pin", "ar-formal"}})).find(R"("mode":"formal","pin":"ar")"),
              std::string::npos);
    EXPECT_EQ(stored_setting(session), "v1;detect=auto;pin=ar;mode=formal");

    // Starts again without a pin, so that the variety below has no language to attach itself to.
    ASSERT_TRUE(execute(session, "language.clear", json::Value::object()).has_value());
    EXPECT_EQ(stored_setting(session), "(none)");
    // Without a pin the variety is put under Arabic, giving ar-najdi. The country then goes in
    // before the variety, and a null variety takes only its own piece away, leaving ar-SA.
    EXPECT_NE(run(session, "language.variety", obj({{"variety", "najdi"}})).find(R"("pin":"ar-najdi")"), std::string::npos);
    EXPECT_NE(run(session, "language.variety", obj({{"country", "SA"}})).find(R"("pin":"ar-SA-najdi")"), std::string::npos);
    EXPECT_NE(run(session, "language.variety", obj({{"variety", json::Value()}})).find(R"("pin":"ar-SA")"),
              std::string::npos);

    // A blank pin removes it; with nothing else set the property goes.
    ASSERT_TRUE(execute(session, "language.pin", obj({{"pin", "  "}})).has_value());
    EXPECT_EQ(stored_setting(session), "(none)");
    EXPECT_NE(run(session, "language.state").find(R"("stored":false)"), std::string::npos);

    // The value is trimmed and lower-cased before it is compared, so "Formal " is accepted; "
    // Sentence" below works the same way.
    EXPECT_NE(run(session, "language.mode", obj({{"mode", "Formal "}})).find(R"("effectiveMode":"formal","mode":"formal")"),
              std::string::npos);
    // The default mode is a session setting: the document keeps its own mode.
    const std::string with_default = run(session, "language.mode", obj({{"mode", "national"}, {"default", true}}));
    EXPECT_NE(with_default.find(R"("defaultMode":"national")"), std::string::npos);
    EXPECT_NE(with_default.find(R"("mode":"formal")"), std::string::npos);
    // The national default has left no trace in the property. The empty pin field is there because
    // the mode alone is now reason enough to keep the property.
    EXPECT_EQ(stored_setting(session), "v1;detect=auto;pin=;mode=formal");

    EXPECT_NE(run(session, "language.scope", obj({{"scope", " Sentence"}})).find(R"("scope":"sentence")"),
              std::string::npos);
    // Turning off the document's own switch is enough to stop detection, although the global one
    // is still on.
    EXPECT_NE(run(session, "language.detect", obj({{"on", false}})).find(R"("detect":false,"detectGlobal":true,"detecting":false)"),
              std::string::npos);
    // With `global` the call reaches the other switch, and the document's own stays off from the
    // call before.
    EXPECT_NE(run(session, "language.detect", obj({{"on", false}, {"global", true}})).find(R"("detect":false,"detectGlobal":false)"),
              std::string::npos);
    // The scope field appears now that the scope is no longer the initial "document", and there is
    // no field for the global switch.
    EXPECT_EQ(stored_setting(session), "v1;detect=off;pin=;mode=formal;scope=sentence");
}

TEST(LanguageCommands, RefusalsNameTheParameterAndChangeNothing)
{
    Session session = session_new(doc::document_from_plain_text("x"));
    // A pin is stored first so that a refusal has something it could damage. It also explains the
    // en-GB-a_b in one message: the variety is joined to the stored pin before the whole is
    // checked.
    ASSERT_TRUE(execute(session, "language.pin", obj({{"pin", "en-GB"}})).has_value());
    const std::string before = stored_setting(session);
    struct Case {
        std::string_view id;
        json::Value params;
        std::string_view message;
    };
    const Case cases[] = {
        {"language.detect", obj({{"global", true}}), "bad parameters: `on` (bool) is required"},
        {"language.scope", obj({{"scope", "page"}}), "bad parameters: `scope` must be selection, sentence or document"},
        {"language.scope", obj({{"scope", 3}}), "bad parameters: `scope` (string) is required"},
        {"language.pin", obj({{"pin", "ar_SA"}}),
         "bad parameters: `ar_SA` is not a language pin (examples: ar, ar-fusha, ar-SA-najdi-riyadh, en-GB)"},
        {"language.variety", obj({{"country", 7}}), "bad parameters: `country` must be a string or null"},
        {"language.variety", obj({{"variety", "a_b"}}),
         "bad parameters: `en-GB-a_b` is not a language pin (examples: ar, ar-fusha, ar-SA-najdi-riyadh, en-GB)"},
        {"language.mode", obj({{"mode", "modern"}}),
         "bad parameters: `mode` must be auto, classical, formal, national or friendly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(run(session, c.id, c.params), "error: " + std::string(c.message));
        EXPECT_EQ(stored_setting(session), before);
    }
}

TEST(LanguageCommands, SessionSwitchesToggleWithoutParameters)
{
    Session session = session_new(doc::document_from_plain_text("x"));
    // The starting value is not assumed; two calls without parameters must lead back to whatever
    // it was.
    const bool loose = session.find.options.looseArabic;
    const std::string first = run(session, "language.looseSearch");
    const std::string second = run(session, "language.looseSearch");
    EXPECT_NE(first, second);
    EXPECT_EQ(session.find.options.looseArabic, loose);
    EXPECT_EQ(run(session, "language.looseSearch", obj({{"on", true}})), R"({"on":true})");

    EXPECT_EQ(run(session, "language.detectProofing", obj({{"on", false}})), R"({"on":false})");
    EXPECT_FALSE(session.options.detectLanguage);
    // Without `on` the call flips the value just set, from false to true.
    EXPECT_EQ(run(session, "language.detectProofing"), R"({"on":true})");
}

// Shows the language and the proofing mark of a paragraph's first run as "lang|mark", for example
// "fr-FR|noProof". A dash means the run sets nothing itself, which is different from "proof", an
// explicit false. The block must be a paragraph with at least one run.
std::string run_lang(const Session& session, std::uint32_t block = 0)
{
    const doc::Paragraph* p = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
    const doc::Run& run = p->runs().front();
    return std::string(run.props->lang ? std::string_view(*run.props->lang) : "-") + "|" +
           (run.props->noProof ? (*run.props->noProof ? "noProof" : "proof") : "-");
}

TEST(ReviewLanguage, MarksTheSelectionAndItsExclusion)
{
    Session session = session_new(doc::document_from_plain_text("Bonjour"));
    // From offset 0 to offset 7 of block 0, the whole of "Bonjour", so the run stays in one piece
    // and its first run speaks for all the text.
    session.selection = testing::body_selection({0, 0, 0, 7});
    // Without any member the command still marks the selection, with en-US.
    EXPECT_EQ(run(session, "review.language", json::Value::object()).find("error"), std::string::npos);
    EXPECT_EQ(run_lang(session), "en-US|-");
    ASSERT_TRUE(execute(session, "review.language", obj({{"lang", "fr_fr"}})).has_value());
    EXPECT_EQ(run_lang(session), "fr-FR|-");
    // The two marks are independent: setting noProof leaves the language alone, and the language
    // set at the end leaves noProof alone.
    ASSERT_TRUE(execute(session, "review.language", obj({{"noProof", true}})).has_value());
    EXPECT_EQ(run_lang(session), "fr-FR|noProof");

    // The preference alone touches no text.
    EXPECT_EQ(run(session, "review.language", obj({{"detect", false}})), R"({"detect":false})");
    EXPECT_FALSE(session.options.detectLanguage);
    EXPECT_EQ(run_lang(session), "fr-FR|noProof");

    EXPECT_EQ(run(session, "review.language", obj({{"lang", "en US"}})),
              "error: bad parameters: `lang` must be a language tag such as pl-PL or en-US, not \"en US\"");
    // The second piece has nine letters, one more than a language tag allows. Only the refusal is
    // checked here, not its wording.
    EXPECT_EQ(run(session, "review.language", obj({{"lang", "en-abcdefghi"}})).substr(0, 6), "error:");
    EXPECT_EQ(run(session, "review.language", obj({{"default", true}, {"detect", true}})),
              "error: bad parameters: `default` needs `lang`");
    // The option had been false since the preference call above, so `detect` took effect even
    // though `default` was refused.
    EXPECT_TRUE(session.options.detectLanguage);

    ASSERT_TRUE(execute(session, "review.language", obj({{"lang", "pl-pl"}, {"default", true}})).has_value());
    // With `default` the tag goes to the default character style as well as to the selected run.
    EXPECT_EQ(std::string_view(*session.document.styles->defaultChr.lang), "pl-PL");
    EXPECT_EQ(run_lang(session), "pl-PL|noProof");
}

TEST(ReviewLanguage, TagsComeBackInTheirCanonicalForm)
{
    struct Case {
        std::string_view text;
        std::optional<std::string> tag;
    };
    // The language comes out in lower case, a four-letter script with a capital first letter, a
    // two-letter region in capitals, and an underscore as a hyphen. The last case has no piece
    // longer than eight letters, yet at 39 characters it is refused as a whole.
    const Case cases[] = {
        {"EN-gb", "en-GB"}, {"pl_PL", "pl-PL"}, {"sr-latn-rs", "sr-Latn-RS"}, {"es-419", "es-419"},
        {"x", std::nullopt}, {"en-", std::nullopt}, {"en US", std::nullopt}, {"en-toolongsub", std::nullopt},
        {"en-aaaaaaaa-bbbbbbbb-cccccccc-dddd-eeee", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonical_language_tag(c.text), c.tag) << c.text;
}

TEST(ReviewLanguage, EditorRunsTheSpellingReview)
{
    // Even an empty document, with no word to check, must give a normal answer.
    Session session = session_new(doc::document_from_plain_text(""));
    EXPECT_EQ(run(session, "review.editor"), R"({"done":true})");
}

}
}
