/*
 * Runs check_protection over a table of commands and protection settings and compares its verdict
 * with a string. Each row builds its own document, sets the protection, locks the Heading1 style,
 * and hands the session, a command description made on the spot and the parameters to the check.
 * No command is executed; the traits in the row say what kind of change the command would make.
 * The verdict is a refusal's message, "pass", or "verify" when the edit still has to be compared
 * with the editable regions.
 */
#include "engine/protection.h"

#include "protection_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace protection_fixtures;

// Locks each style with exactly this id. An id that matches none changes nothing and reports
// nothing, so a mistyped one would show only as a wrong outcome in the table.
void lock_style(doc::Document& document, std::string_view id)
{
    for (auto& style : document.styles.make_mut().styles) {
        if (style.id == id)
            style.locked = true;
    }
}

// Folds a refusal and the two kinds of success into one string, so that a row can state its
// expectation in a single field. A value other than EditableRegions reads as "pass".
std::string outcome(const Result<AfterCheck>& result)
{
    if (!result)
        return result.error().message();
    return *result == AfterCheck::EditableRegions ? "verify" : "pass";
}

TEST(Protection, CheckRefusesOrLetsThrough)
{
    struct Case {
        std::string_view label;
        // No value means that the protection setting isn't written, which is not the same as
        // "none": the formatting limit has no effect without a mode, but with "none" it refuses
        // direct formatting and locked styles.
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
    // Exempt commands pass even where both the mode and the formatting limit would stop others. A
    // style is found by its exact id or by its name in either case: "heading 1" hits the locked
    // Heading1, while "HEADING1" matches no id and passes. The refusal repeats the style as the
    // parameter gave it. Where a region exists, read only and comments mode answer "verify"
    // instead of refusing, and forms mode without controls gives the read only message.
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
        // The protect helper writes a mode each time, so the row without one has to set the
        // formatting limit by itself.
        if (c.mode)
            protect(document, *c.mode, c.formatting);
        else
            document.settings.make_mut().protectFormatting = c.formatting;
        // Done on each row, so "unlocked style" passes because Heading2 isn't the locked one, and
        // not because the document has no locked style.
        lock_style(document, "Heading1");
        const auto session = protected_session(std::move(document));
        CommandSpec spec;
        spec.id = c.id;
        // Each row claims to change the document, even format.state, so differences between rows
        // come from the traits, the mode, the region and the parameters. The id is what the
        // refusal messages begin with.
        spec.changes_document = true;
        spec.traits = c.traits;
        EXPECT_EQ(outcome(check_protection(session, spec, c.params)), c.expected);
    }
}

}
}
