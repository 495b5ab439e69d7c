#pragma once

// The names by which a feedback report's fields and kind are recognised when a report is read:
// exact, case-sensitive comparisons, so that "Kind" or "ui_string" are not mistaken for the
// names the store writes.

#include "json/value.h"
#include "ui/state/feedback_store.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::ui {

// A report's keys in the order the reader records them; Other for any key it ignores.
enum class ReportField : std::uint8_t {
    Kind,
    TargetTable,
    TargetId,
    TextKey,
    ProposedValue,
    SourceVersion,
    PrivacyClass,
    Lang,
    Other,
};
[[nodiscard]] ReportField report_field_from_str(std::string_view key);

// The kind of that exact name; otherwise "unknown variant `name`, expected one of" the nine names.
[[nodiscard]] tl::expected<ReportKind, std::string> report_kind_from_str(std::string_view name);
// A kind as JSON text: a string holding a kind's name, or an object whose one member is a kind's
// name with the value null. Anything else is the reader's error.
[[nodiscard]] tl::expected<ReportKind, std::string> report_kind_from_json(std::string_view text);
// The same forms as an already read value.
[[nodiscard]] tl::expected<ReportKind, std::string> report_kind_from_value(const json::Value& value);

}
