/*
 * Reads the instruction text of mail-merge fields and works out what each one shows. Parsing the
 * name or placeholder decides whether an instruction takes part at all; evaluation then pairs it
 * with one record of session.mail_merge and yields text, a move to the next record, or a skip. The
 * refresh walks the body and then the other document parts, passing a record cursor by reference
 * through paragraphs and table cells, so that a NEXT affects the fields after it. The recipient
 * list is only read here; what gets written is the field results in the document.
 */
#include "engine/cmd/mailings/merge_fields.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "engine/session.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::string_view kMergeField = "MERGEFIELD";
// Length of the longest rule words, ADDRESSBLOCK and GREETINGLINE, 12 letters each. A longer first
// word can't match any of them, so it is turned away before an upper-case copy is made; a longer
// keyword would need this raised.
constexpr std::size_t kMaxRuleWord = 12;
// Bounds the recursion into nested tables. The top-level blocks are depth 0 and each table adds
// one, so blocks at depth 32 are still visited, while both the search and the refresh leave those
// at 33 alone.
constexpr std::size_t kMaxFieldDepth = 32;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into `text`, not a copy, so the caller's buffer must outlive it. Blank input
// gives an empty view.
std::string_view first_word(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && is_space(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && !is_space(text[end]))
        ++end;
    return text.substr(start, end - start);
}

std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The usual decimal syntax with an optional sign; "inf" and "nan" parse too.
std::optional<double> parse_number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // std::from_chars reads a leading minus but no plus, so the sign is taken off by hand and
    // applied at the end.
    std::string_view digits = text;
    bool negate = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negate = digits.front() == '-';
        digits.remove_prefix(1);
        // A second sign is refused here, because from_chars would accept the minus left over from
        // "+-5".
        if (digits.empty() || digits.front() == '+' || digits.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text has to be consumed: "12 kg" is text, not 12.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        if (error == std::errc::result_out_of_range && end == digits.data() + digits.size())
            return negate ? -HUGE_VAL : HUGE_VAL;
        return std::nullopt;
    }
    return negate ? -value : value;
}

// Only the sign of compare() has a meaning, not its size. Bytes order as unsigned values, so UTF-8
// texts sort by code point.
std::strong_ordering compare_bytes(std::string_view a, std::string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// A separator is written only between two parts that have text: "A", "" and "B" joined with ", "
// give "A, B".
std::string join_nonempty(std::initializer_list<std::string_view> parts, std::string_view separator)
{
    std::string out;
    for (const std::string_view part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

struct AddressRole {
    std::string_view key;
    // Spelled without spaces or underscores, because find_header_by_synonyms strips those from a
    // header before comparing.
    std::array<std::string_view, 4> synonyms;
    // How many entries of `synonyms` are used. The unused ones are empty views and must stay out
    // of the span, or a header with an empty name would match them.
    std::size_t count;
};

// The order is relied on elsewhere: address_block_text unpacks the values by position, and
// greeting_line_text takes roles 0 and 1 as first and last name. Add or move an entry only
// together with those two.
constexpr std::array kAddressRoles = {
    AddressRole{"firstName", {"FirstName", "First", "GivenName"}, 3},
    AddressRole{"lastName", {"LastName", "Last", "Surname", "FamilyName"}, 4},
    AddressRole{"company", {"Company", "Organization", "CompanyName"}, 3},
    AddressRole{"address", {"Address", "AddressLine1", "Address1", "Street"}, 4},
    AddressRole{"city", {"City", "Town"}, 2},
    AddressRole{"state", {"State", "Province", "Region"}, 3},
    AddressRole{"postal", {"PostalCode", "ZIP", "ZipCode", "Postcode"}, 4},
    AddressRole{"country", {"Country"}, 1},
    AddressRole{"title", {"Title", "CourtesyTitle"}, 2},
};

std::string role_value(const Session& session, std::size_t record, std::size_t role)
{
    const AddressRole& entry = kAddressRoles[role];
    const auto field = find_header_by_synonyms(session.mail_merge.fields,
                                               std::span<const std::string_view>(entry.synonyms.data(), entry.count));
    return field ? record_field_value(session, record, *field) : std::string();
}

// A paragraph's new field results, or nothing when none changes; `cursor` moves on NEXT.
std::vector<std::pair<std::size_t, std::string>> refreshed_results(const Session& session, const doc::Paragraph& paragraph,
                                                                  bool showing, std::size_t& cursor)
{
    // Pairs of an index into the paragraph's objects and the new text, so that the caller can
    // apply them after it has opened the paragraph for editing.
    std::vector<std::pair<std::size_t, std::string>> out;
    const auto& objects = paragraph.objects();
    const std::size_t records = session.mail_merge.records.size();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto* field = std::get_if<doc::InlineObject::Field>(&objects[i].value);
        if (!field)
            continue;
        // The placeholder doubles as the membership test. None means the field is no merge field
        // and keeps its result; an empty string is a merge field that shows nothing.
        const auto placeholder = merge_field_placeholder(field->instr);
        if (!placeholder)
            continue;
        std::string result;
        if (!showing) {
            result = *placeholder;
        } else {
            // Results other than text leave `result` empty. The cursor stops at `records`, one
            // past the last record, where record_field_value finds no row and returns an empty
            // string.
            MergeFieldResult value = evaluate_merge_field(session, field->instr, cursor);
            if (value.kind == MergeFieldResult::Kind::Text)
                result = std::move(value.text);
            else if (value.kind == MergeFieldResult::Kind::Next)
                cursor = std::min(cursor + 1, records);
        }
        if (result != field->result)
            out.emplace_back(i, std::move(result));
    }
    return out;
}

// Blocks are taken in document order because `cursor` is shared: a NEXT in the first cell of a
// table moves the record for the cells after it and for the paragraphs below.
void refresh_blocks(const Session& session, doc::BlockList& blocks, bool showing, std::size_t& cursor,
                    std::size_t depth)
{
    if (depth > kMaxFieldDepth)
        return;
    for (auto& shared : blocks) {
        const doc::Block& block = *shared;
        if (const doc::Paragraph* paragraph = block.paragraph()) {
            // Worked out on the const paragraph first, so a paragraph whose results stay the same
            // is never opened for editing.
            auto results = refreshed_results(session, *paragraph, showing, cursor);
            if (results.empty())
                continue;
            auto edit = doc::make_block_mut(shared).paragraph()->edit();
            auto& objects = edit.objects();
            for (auto& [index, text] : results)
                if (auto* field = std::get_if<doc::InlineObject::Field>(&objects[index].value))
                    field->result = std::move(text);
        } else if (const doc::Table* table = block.table()) {
            // Looks before make_block_mut, so a table without merge fields is not taken for
            // writing. The search starts at depth + 1, the same depth the refresh below gives the
            // cells, so both stop at the same level.
            if (!std::any_of(table->rows.begin(), table->rows.end(), [&](const doc::Row& row) {
                    return std::any_of(row.cells.begin(), row.cells.end(),
                                       [&](const doc::Cell& cell) { return contains_merge_fields(cell.blocks, depth + 1); });
                }))
                continue;
            for (auto& row : doc::make_block_mut(shared).table()->rows)
                for (auto& cell : row.cells)
                    refresh_blocks(session, cell.blocks, showing, cursor, depth + 1);
        }
    }
}

}

// Bytes outside A-Z must match exactly, so accented letters differ by case. Folding keeps the
// length, which is why texts of unequal length can be rejected at once.
bool equals_ascii_fold(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// The quotes are needed because merge_field_name ends an unquoted name at the first whitespace:
// First Name would be read back as First.
std::string quote_field_name(std::string_view name)
{
    if (name.find(' ') == std::string_view::npos)
        return std::string(name);
    return "\"" + std::string(name) + "\"";
}

std::optional<std::string> merge_field_name(std::string_view instruction)
{
    // The keyword is matched in upper case only, unlike the rule words, which are folded first.
    const std::string_view text = base::trim_whitespace(instruction);
    if (text.size() < kMergeField.size() || !text.starts_with(kMergeField))
        return std::nullopt;
    const std::string_view rest = base::trim_whitespace(text.substr(kMergeField.size()));
    // A quoted name runs to the next quote, or to the end of the instruction when there is none,
    // and keeps its inner spaces.
    if (rest.starts_with('"')) {
        const std::string_view inner = rest.substr(1);
        return std::string(inner.substr(0, inner.find('"')));
    }
    return std::string(first_word(rest));
}

std::optional<std::string> merge_field_placeholder(std::string_view instruction)
{
    if (auto name = merge_field_name(instruction))
        return "\u00AB" + *name + "\u00BB";
    const std::string_view word = first_word(instruction);
    if (word.empty() || word.size() > kMaxRuleWord)
        return std::nullopt;
    const std::string upper = ascii_upper(word);
    if (upper == "ADDRESSBLOCK")
        return std::string("\u00ABAddressBlock\u00BB");
    if (upper == "GREETINGLINE")
        return std::string("\u00ABGreetingLine\u00BB");
    // An empty string, not none: these rules are merge fields, but have nothing to show until a
    // record is evaluated.
    if (upper == "NEXT" || upper == "NEXTIF" || upper == "SKIPIF" || upper == "MERGEREC")
        return std::string();
    // An IF counts as a merge field only when it mentions MERGEFIELD; other IF fields are left
    // alone.
    if (upper == "IF" && instruction.find(kMergeField) != std::string_view::npos)
        return std::string();
    return std::nullopt;
}

// The first column whose name matches decides. If the record is out of range or its row too short,
// the answer is empty, even when a later column has the same name.
std::string record_field_value(const Session& session, std::size_t record, std::string_view name)
{
    const MailMerge& merge = session.mail_merge;
    for (std::size_t column = 0; column < merge.fields.size(); ++column) {
        if (!equals_ascii_fold(merge.fields[column], name))
            continue;
        if (record < merge.records.size() && column < merge.records[record].size())
            return merge.records[record][column];
        return {};
    }
    return {};
}

// Headers are tried in list order, so the leftmost matching column wins, not the first synonym.
// "first_name" and "First Name" both reduce to a key that matches FirstName. The header is
// returned in its own spelling, ready for record_field_value.
std::optional<std::string> find_header_by_synonyms(std::span<const std::string> fields,
                                                   std::span<const std::string_view> synonyms)
{
    for (const std::string& field : fields) {
        std::string key;
        for (const char c : field)
            if (c != ' ' && c != '_')
                key += c;
        for (const std::string_view synonym : synonyms)
            if (equals_ascii_fold(key, synonym))
                return field;
    }
    return std::nullopt;
}

json::Value match_address_fields(std::span<const std::string> fields)
{
    json::Value out = json::Value::object();
    for (const AddressRole& role : kAddressRoles) {
        const auto found =
            find_header_by_synonyms(fields, std::span<const std::string_view>(role.synonyms.data(), role.count));
        // A role without a column is still listed, with a null value, so the result has the same
        // keys for any list.
        out.set(std::string(role.key), found ? json::Value(*found) : json::Value());
    }
    return out;
}

std::string address_block_text(const Session& session, std::size_t record)
{
    std::array<std::string, kAddressRoles.size()> values;
    for (std::size_t role = 0; role < kAddressRoles.size(); ++role)
        values[role] = role_value(session, record, role);
    // Unpacks by position, so these names have to follow the order of kAddressRoles.
    const auto& [first, last, company, address, city, state, postal, country, title] = values;
    const std::string name = join_nonempty({title, first, last}, " ");
    // State and postal code are joined first so that one comma follows the city: "Springfield",
    // "IL" and "62701" give "Springfield, IL 62701", and without a city the line is "IL 62701".
    const std::string state_line = join_nonempty({state, postal}, " ");
    const std::string place = join_nonempty({city, state_line}, ", ");
    return join_nonempty({name, company, address, place, country}, "\n");
}

std::string greeting_line_text(const Session& session, std::size_t record)
{
    const std::string name = join_nonempty({role_value(session, record, 0), role_value(session, record, 1)}, " ");
    return name.empty() ? std::string("Dear Sir or Madam,") : "Dear " + name + ",";
}

// "10" sorts after "9" because both are numbers, but before "9a", which is text. An empty value is
// text too, so it comes after the numbers and before other texts.
std::strong_ordering compare_field_values(std::string_view a, std::string_view b)
{
    const std::string_view ta = base::trim_whitespace(a);
    const std::string_view tb = base::trim_whitespace(b);
    auto na = parse_number(ta);
    auto nb = parse_number(tb);
    if (na && !std::isfinite(*na))
        na.reset();
    if (nb && !std::isfinite(*nb))
        nb.reset();
    // A text that parses to a non-finite number compares as text, as any other text does.
    if (na && nb)
        return std::strong_order(*na, *nb);
    if (na && !nb)
        return std::strong_ordering::less;
    if (nb && !na)
        return std::strong_ordering::greater;
    return compare_bytes(base::unicode_lower(ta), base::unicode_lower(tb));
}

bool is_workbook_extension(std::string_view extension)
{
    return equals_ascii_fold(extension, "xls") || equals_ascii_fold(extension, "xlsx") ||
           equals_ascii_fold(extension, "xlsm") || equals_ascii_fold(extension, "ods");
}

bool path_is_workbook(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..")
        return false;
    const std::size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".xlsx" is no workbook,
    // "list.XLSX" is.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return is_workbook_extension(name.substr(dot + 1));
}

// Expects the form IF { MERGEFIELD City } = "Paris" "yes" "no": the field between the first
// braces, then an operator, then quoted texts. The first quoted text is the value compared with;
// the others go to `texts` in order. Without braces the field name stays empty.
MergeCondition evaluate_merge_condition(const Session& session, std::string_view instruction, std::size_t record)
{
    std::string field;
    if (const std::size_t open = instruction.find('{'); open != std::string_view::npos) {
        const std::string_view after = instruction.substr(open + 1);
        const std::string_view inner = after.substr(0, after.find('}'));
        field = merge_field_name(inner).value_or(std::string());
    }
    std::string_view rest;
    if (const std::size_t close = instruction.find('}'); close != std::string_view::npos)
        rest = instruction.substr(close + 1);

    std::size_t at = 0;
    while (at < rest.size() && is_space(rest[at]))
        ++at;
    std::size_t op_end = at;
    while (op_end < rest.size() && (rest[op_end] == '<' || rest[op_end] == '=' || rest[op_end] == '>'))
        ++op_end;
    const std::string_view op = rest.substr(at, op_end - at);

    // Splitting at each quote puts the quoted texts at odd positions: = "Paris" "yes" "no" gives
    // Paris at 1, yes at 3 and no at 5. The even pieces are the gaps between them.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t quote = rest.find('"', start);
        pieces.push_back(rest.substr(start, quote == std::string_view::npos ? std::string_view::npos : quote - start));
        if (quote == std::string_view::npos)
            break;
        start = quote + 1;
    }
    MergeCondition out;
    const std::string_view value = pieces.size() > 1 ? pieces[1] : std::string_view();
    for (std::size_t i = 3; i < pieces.size(); i += 2)
        out.texts.emplace_back(pieces[i]);

    const std::string actual = record_field_value(session, record, field);
    // Two numbers compare by value, so "5" equals "5.0". Otherwise the untrimmed bytes are
    // compared, with case counting. A parsed "nan" leaves the order unordered, and then only <>
    // holds.
    std::partial_ordering order = std::partial_ordering::unordered;
    const auto na = parse_number(base::trim_whitespace(actual));
    const auto nb = parse_number(base::trim_whitespace(value));
    if (na && nb)
        order = *na <=> *nb;
    else
        order = compare_bytes(actual, value);

    if (op == "<>")
        out.holds = order != std::partial_ordering::equivalent;
    else if (op == "<")
        out.holds = order == std::partial_ordering::less;
    else if (op == ">")
        out.holds = order == std::partial_ordering::greater;
    else if (op == "<=")
        out.holds = order == std::partial_ordering::less || order == std::partial_ordering::equivalent;
    else if (op == ">=")
        out.holds = order == std::partial_ordering::greater || order == std::partial_ordering::equivalent;
    else
        out.holds = order == std::partial_ordering::equivalent;
    return out;
}

// Kind None means that the instruction is no merge field. Rules that depend on a condition return
// Text with an empty string when it fails, so the field shows nothing and the record stays.
MergeFieldResult evaluate_merge_field(const Session& session, std::string_view instruction, std::size_t record)
{
    using Kind = MergeFieldResult::Kind;
    const std::string_view text = base::trim_whitespace(instruction);
    if (auto name = merge_field_name(text))
        return {Kind::Text, record_field_value(session, record, *name)};
    const std::string_view word = first_word(text);
    if (word.size() < 2 || word.size() > kMaxRuleWord)
        return {};
    const std::string upper = ascii_upper(word);
    if (upper == "IF") {
        if (text.find(kMergeField) == std::string_view::npos)
            return {};
        MergeCondition condition = evaluate_merge_condition(session, text, record);
        // The first text is for a true condition and the second for a false one; a missing text
        // shows as empty.
        const std::size_t pick = condition.holds ? 0 : 1;
        return {Kind::Text, pick < condition.texts.size() ? condition.texts[pick] : std::string()};
    }
    if (upper == "NEXT")
        return {Kind::Next, {}};
    if (upper == "NEXTIF")
        return evaluate_merge_condition(session, text, record).holds ? MergeFieldResult{Kind::Next, {}}
                                                                      : MergeFieldResult{Kind::Text, {}};
    if (upper == "SKIPIF")
        return evaluate_merge_condition(session, text, record).holds ? MergeFieldResult{Kind::Skip, {}}
                                                                      : MergeFieldResult{Kind::Text, {}};
    // Records are counted from 0 here and shown from 1.
    if (upper == "MERGEREC")
        return {Kind::Text, std::to_string(record + 1)};
    if (upper == "ADDRESSBLOCK")
        return {Kind::Text, address_block_text(session, record)};
    if (upper == "GREETINGLINE")
        return {Kind::Text, greeting_line_text(session, record)};
    return {};
}

bool contains_merge_fields(const doc::BlockList& blocks, std::size_t depth)
{
    if (depth > kMaxFieldDepth)
        return false;
    for (const auto& shared : blocks) {
        const doc::Block& block = *shared;
        if (const doc::Paragraph* paragraph = block.paragraph()) {
            for (const auto& object : paragraph->objects())
                if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value))
                    if (merge_field_placeholder(field->instr))
                        return true;
        } else if (const doc::Table* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    if (contains_merge_fields(cell.blocks, depth + 1))
                        return true;
        }
    }
    return false;
}

void refresh_merge_fields(Session& session)
{
    // With preview on but no active records, the placeholders are shown, as there is no record to
    // read.
    const bool showing = session.mail_merge.preview && !session.mail_merge.records.empty();
    std::size_t cursor = session.mail_merge.current;
    refresh_blocks(session, session.document.body, showing, cursor, 0);
    // The ids are gathered first, so make_mut is called after the loop over the parts has ended,
    // and only for parts that hold a merge field.
    std::vector<std::uint32_t> ids;
    for (const auto& [id, part] : *session.document.parts)
        if (contains_merge_fields(part.blocks))
            ids.push_back(id);
    for (const std::uint32_t id : ids) {
        // Each part starts again at the previewed record, so a NEXT in the body doesn't shift the
        // fields of the other parts.
        cursor = session.mail_merge.current;
        auto& part = session.document.parts.make_mut().find(id)->second;
        refresh_blocks(session, part.blocks, showing, cursor, 0);
    }
    mark_document_changed(session);
}

}
