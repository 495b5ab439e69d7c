/*
 * Checks how the text of a feedback report turns into enum values: keys into fields, and kinds
 * from a plain name, from JSON text or from a parsed JSON value. The two lookups treat unknown
 * input differently: an unknown key becomes ReportField::Other, while an unknown kind is an error
 * with a message. Tables of input and expected result drive most of the checks.
 */
#include "ui/state/feedback_report_names.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

// Matching is exact: a capital, a trailing space, a mere prefix or an empty key all end up as
// Other.
TEST(FeedbackReportNames, FieldsAreRecognisedByTheirExactKeys)
{
    const struct {
        std::string_view key;
        ReportField field;
    } cases[] = {
        {"kind", ReportField::Kind},
        {"target_table", ReportField::TargetTable},
        {"target_id", ReportField::TargetId},
        {"text_key", ReportField::TextKey},
        {"proposed_value", ReportField::ProposedValue},
        {"source_version", ReportField::SourceVersion},
        {"privacy_class", ReportField::PrivacyClass},
        {"lang", ReportField::Lang},
        {"Kind", ReportField::Other},
        {"kind ", ReportField::Other},
        {"target", ReportField::Other},
        {"", ReportField::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report_field_from_str(c.key), c.field) << c.key;
}

TEST(FeedbackReportNames, KindsReadAsNamesOrAsOneMemberObjectsHoldingNull)
{
    // A name's index in the table is cast to the enum, so the names must stay in the order of the
    // enumerators.
    for (std::size_t i = 0; i < kReportKindNames.size(); ++i)
        EXPECT_EQ(report_kind_from_str(kReportKindNames[i]), static_cast<ReportKind>(i)) << kReportKindNames[i];
    const auto wrong = report_kind_from_str("ui_string");
    ASSERT_FALSE(wrong);
    // The whole message is compared, so adding, renaming or reordering a kind means changing this
    // text as well.
    EXPECT_EQ(wrong.error(),
              "unknown variant `ui_string`, expected one of `reading-wrong`, `reading-missing`, `reading-chosen-counter`, "
              "`spell-false-flag`, `spell-wrong-suggestion`, `grammar-useful`, `grammar-wrong`, `template-wording`, "
              "`ui-string`");

    const struct {
        std::string_view text;
        // An empty optional marks input that must be refused. An object passes with exactly one
        // member, a known name whose value is null; whitespace around the JSON is allowed.
        std::optional<ReportKind> kind;
    } cases[] = {
        {"\"ui-string\"", ReportKind::UiString},
        {" \t\r\n\"grammar-useful\"\n", ReportKind::GrammarUseful},
        {"{\"grammar-wrong\": null}", ReportKind::GrammarWrong},
        {"{\"grammar-wrong\": 1}", std::nullopt},
        {"{\"grammar-wrong\": null, \"ui-string\": null}", std::nullopt},
        {"{}", std::nullopt},
        {"{\"nosuch\": null}", std::nullopt},
        {"\"UI-STRING\"", std::nullopt},
        {"8", std::nullopt},
        {"[\"ui-string\"]", std::nullopt},
        {"", std::nullopt},
        {"\"ui-string", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = report_kind_from_json(c.text);
        // The result is reduced to an optional so that one comparison covers success and refusal
        // alike.
        EXPECT_EQ(read ? std::optional<ReportKind>(*read) : std::nullopt, c.kind) << c.text;
        if (!c.kind) {
            EXPECT_FALSE(read.error().empty()) << c.text;
        }
    }
    EXPECT_EQ(report_kind_from_value(json::Value("template-wording")), ReportKind::TemplateWording);
    // A parsed value that is neither a string nor an object is refused.
    EXPECT_FALSE(report_kind_from_value(json::Value(true)));
}

}
}
