/*
 * Turns JSON text into the rule rows and the allow-list. The Record specializations tie each JSON
 * key to a struct member, and both parse functions hand their text to the generic reader, which
 * works from those tables. The specializations have to stand before the parse functions, because a
 * template must be specialized before its first use instantiates it.
 */
#include "engines/engine-orq/grammar/rule_table.h"

#include "json/field_table.h"
#include "json/record_io.h"

namespace calvera::json {

using orq::grammar::AllowlistFile;
using orq::grammar::AllowlistRow;
using orq::grammar::RuleRow;

// The key strings must match those of the embedded table exactly. Its rows also carry
// "message_en", which has no entry here and no member in RuleRow. All six fields are required, so
// a new rule that leaves one out makes the whole table fail to parse and with it the load of the
// engine.
template <>
struct Record<RuleRow> {
    static constexpr std::string_view name = "RuleRow";
    static constexpr auto fields = make_fields(field("id", &RuleRow::id, Presence::Required, Omit::Never),
                                               field("condition", &RuleRow::condition, Presence::Required, Omit::Never),
                                               field("action", &RuleRow::action, Presence::Required, Omit::Never),
                                               field("name_en", &RuleRow::name_en, Presence::Required, Omit::Never),
                                               field("message_ar", &RuleRow::message_ar, Presence::Required, Omit::Never),
                                               field("severity", &RuleRow::severity, Presence::Required, Omit::Never));
};

// An allow-list entry is an object and not a bare string: {"id": "RL-AR-COMP-0001"}.
template <>
struct Record<AllowlistRow> {
    static constexpr std::string_view name = "AllowlistRow";
    static constexpr auto fields = make_fields(field("id", &AllowlistRow::id, Presence::Required, Omit::Never));
};

// The top level is an object with the entries under "rules", unlike the rule table, which is a
// bare array. A file that allows nothing still needs the key, as in {"rules": []}.
template <>
struct Record<AllowlistFile> {
    static constexpr std::string_view name = "AllowlistFile";
    static constexpr auto fields = make_fields(field("rules", &AllowlistFile::rules, Presence::Required, Omit::Never));
};

}

namespace calvera::orq::grammar {

// The rows come back in the order of the array, and the engine keeps that order when it compiles
// them. The condition and action stay plain text here, so a mistake in the rule language shows up
// only when the engine compiles the row.
json::Result<std::vector<RuleRow>> parse_rule_table(std::string_view text) { return json::read_json<std::vector<RuleRow>>(text); }

// The bytes are viewed as characters without a copy. The ids in the result are strings of their
// own, so the caller may release the buffer afterwards.
json::Result<AllowlistFile> parse_allowlist_file(std::span<const std::uint8_t> bytes)
{
    return json::read_json<AllowlistFile>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}
