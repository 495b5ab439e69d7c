/*
 * Matches the text of a feedback report's keys and kind against fixed names. The JSON text form of
 * a kind is parsed and handed on as a value, and both of its accepted shapes end in
 * report_kind_from_str, so the list of names is searched in one place. Failures come back as
 * message strings, while an unknown key is no error and becomes Other.
 */
#include "ui/state/feedback_report_names.h"

#include <array>

namespace calvera::ui {

namespace {

constexpr std::array<std::pair<std::string_view, ReportField>, 8> kFields{{
    {"kind", ReportField::Kind},
    {"target_table", ReportField::TargetTable},
    {"target_id", ReportField::TargetId},
    {"text_key", ReportField::TextKey},
    {"proposed_value", ReportField::ProposedValue},
    {"source_version", ReportField::SourceVersion},
    {"privacy_class", ReportField::PrivacyClass},
    {"lang", ReportField::Lang},
}};

std::string expected_names()
{
    std::string out;
    // The names are quoted and joined by commas, as in "`a`, `b`"; the first gets no comma.
    for (std::size_t i = 0; i < kReportKindNames.size(); ++i)
        out += (i == 0 ? "`" : ", `") + std::string(kReportKindNames[i]) + "`";
    return out;
}

}

ReportField report_field_from_str(std::string_view key)
{
    for (const auto& [name, field] : kFields) {
        if (name == key)
            return field;
    }
    return ReportField::Other;
}

tl::expected<ReportKind, std::string> report_kind_from_str(std::string_view name)
{
    for (std::size_t i = 0; i < kReportKindNames.size(); ++i) {
        // The index becomes the enum value, so kReportKindNames must keep the order of ReportKind.
        if (kReportKindNames[i] == name)
            return static_cast<ReportKind>(i);
    }
    return tl::make_unexpected("unknown variant `" + std::string(name) + "`, expected one of " + expected_names());
}

tl::expected<ReportKind, std::string> report_kind_from_json(std::string_view text)
{
    const json::Result<json::Value> value = json::parse(text);
    if (!value)
        return tl::make_unexpected(value.error().message());
    return report_kind_from_value(*value);
}

tl::expected<ReportKind, std::string> report_kind_from_value(const json::Value& value)
{
    if (value.is_string())
        return report_kind_from_str(value.str());
    // A kind carries no data: its one-member object form holds null.
    if (const json::Object* object = value.as_object(); object && object->size() == 1) {
        // The value is checked before the name, so an unknown name holding a number reports the
        // wrong type and not the unknown name.
        const json::Member& member = object->members().front();
        if (!member.value.is_null())
            return tl::make_unexpected(std::string("invalid type: expected unit variant"));
        return report_kind_from_str(member.key);
    }
    return tl::make_unexpected(std::string("invalid type: expected a report kind"));
}

}
