// Every field of the property records the writer writes, driven by their field tables: one
// document per field, that field moved off its default, written and read back, the field compared.
// A field added to a record is checked from the day it is declared, or it must join the exemptions
// below with its reason.

#include "docx/read_docx.h"
#include "docx/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "doc/section.h"
#include "doc/table.h"
#include "json/field_table.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace calvera::docx {
namespace {

// The records of one document: a run of the first paragraph, that paragraph, the table after it
// with its one row and cell, and the last section.
struct Records {
    doc::CharProps chars;
    doc::ParaProps para;
    doc::TableProps table;
    doc::RowProps row;
    doc::CellProps cell;
    doc::SectionProps section;
};

doc::Document document_of(const Records& r)
{
    doc::Document d = doc::new_document();
    d.body.clear();
    doc::Paragraph first = doc::paragraph_from_text("Text", r.chars);
    first.edit().props() = r.para;
    d.body.push_back(doc::share_block(std::move(first)));
    doc::Table table;
    table.props = r.table;
    table.grid = {200};
    doc::Row row;
    row.props = r.row;
    doc::Cell cell;
    cell.props = r.cell;
    cell.blocks.push_back(doc::share_block(doc::paragraph_from_text("Cell", {})));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    d.body.push_back(doc::share_block(std::move(table)));
    d.body.push_back(doc::share_block(doc::paragraph_from_text("End", {})));
    d.lastSection = r.section;
    // Marks name a revision by its index, and a sample index is 1.
    auto& revisions = d.revisions.make_mut();
    for (auto kind : {doc::RevisionKind::Insert, doc::RevisionKind::Delete, doc::RevisionKind::Format})
        revisions.push_back(
            doc::Revision{kind, "Author " + std::to_string(static_cast<int>(kind)), "2024-01-02T03:04:00Z", {} });
    return d;
}

// The records as read back, or nothing when the document's shape changed.
std::optional<Records> records_of(const doc::Document& d)
{
    if (d.body.size() < 2 || !d.body[0]->paragraph() || !d.body[1]->table())
        return std::nullopt;
    const doc::Paragraph& first = *d.body[0]->paragraph();
    const doc::Table& table = *d.body[1]->table();
    if (first.runs().empty() || table.rows.size() != 1 || table.rows[0].cells.size() != 1)
        return std::nullopt;
    return Records{*first.runs()[0].props, first.props(), table.props, table.rows[0].props,
        table.rows[0].cells[0].props, d.lastSection };
}

bool same_revision(const doc::Document& a, std::uint32_t in_a, const doc::Document& b, std::uint32_t in_b)
{
    if (in_a >= a.revisions->size() || in_b >= b.revisions->size())
        return false;
    const doc::Revision& x = (*a.revisions)[in_a];
    const doc::Revision& y = (*b.revisions)[in_b];
    return x.author == y.author && x.date == y.date;
}

template <typename R>
R& record_in(Records& r)
{
    if constexpr (std::is_same_v<R, doc::CharProps>)
        return r.chars;
    else if constexpr (std::is_same_v<R, doc::ParaProps>)
        return r.para;
    else if constexpr (std::is_same_v<R, doc::TableProps>)
        return r.table;
    else if constexpr (std::is_same_v<R, doc::RowProps>)
        return r.row;
    else if constexpr (std::is_same_v<R, doc::CellProps>)
        return r.cell;
    else
        return r.section;
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};
template <typename T>
struct IsOptional<base::Box<T>> : std::true_type {
    using Inner = T;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

template <typename T>
struct IsArray : std::false_type {};
template <typename T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Moves the value off what it is, to a value a document may hold; false when the member's type has
// no sample here, so that the field has to be exempted by name.
template <typename T>
bool vary(T& value, int depth = 0);

// `depth` counts the records entered; below two of them an unset record is left unset, so that a
// record holding its own kind (a change's old properties) ends.
template <typename T>
bool vary(T& value, int depth)
{
    if constexpr (std::is_same_v<T, bool>) {
        value = !value;
        return true;
    } else if constexpr (json::DeclaredEnum<T>) {
        const auto next = (static_cast<std::size_t>(value) + 1) % json::Enum<T>::names.size();
        value = static_cast<T>(next);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        // Whole points survive every unit a document stores lengths in.
        value += 6;
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        value += 1;
        return true;
    } else if constexpr (std::is_same_v<T, base::OptStr>) {
        value = value.has_value() ? base::OptStr(value.str() + "x") : base::OptStr("Sample");
        return true;
    } else if constexpr (std::is_same_v<T, doc::Rgb>) {
        value = value == doc::Rgb{0x12, 0x34, 0x56} ? doc::Rgb{0x65, 0x43, 0x21} : doc::Rgb{0x12, 0x34, 0x56};
        return true;
    } else if constexpr (std::is_same_v<T, doc::Color>) {
        value = doc::Color::rgb({0x12, 0x34, 0x56});
        return true;
    } else if constexpr (IsArray<T>::value) {
        bool moved = false;
        for (auto& element : value)
            moved = vary(element, depth) || moved;
        return moved;
    } else if constexpr (IsVector<T>::value) {
        typename T::value_type element{};
        if (!vary(element, depth))
            return false;
        value.push_back(std::move(element));
        return true;
    } else if constexpr (json::DeclaredRecord<T>) {
        // A record moves off its default in every field that has a sample.
        bool moved = false;
        json::for_each_field<T>([&](const auto& field) { moved = vary(field.get(value), depth + 1) || moved; });
        return moved;
    } else if constexpr (IsOptional<T>::value) {
        using Inner = typename IsOptional<T>::Inner;
        if (value.has_value())
            return vary(*value, depth);
        if (json::DeclaredRecord<Inner> && depth >= 2)
            return false;
        Inner inner{};
        if (!vary(inner, depth))
            return false;
        value = T(std::move(inner));
        return true;
    } else {
        return false;
    }
}

// Fields DOCX cannot carry, that the writer does not write yet, or that have no sample value here,
// each with its reason. The test fails when an exempted field starts to round trip, so the list
// only shrinks.
const std::map<std::string, std::string_view, std::less<>> kExempt = {
    // Where the font names came from is the reader's note of the file's theme; only the names are
    // written.
    {"CharProps.fontSource", "the source of the font names is not written"},
    // DOCX carries the colour of an underline on the underline element only.
    {"CharProps.underlineColor", "only written with an underline"},
    {"CharProps.textEffects", "the shape rotation flag of a fill is not written yet"},
    // A change names its revision by index, which the reread list numbers in reading order, and
    // the old properties of a change are written only in part.
    {"CharProps.fmtChange", "revision renumbered; old properties written in part"},
    {"ParaProps.fmtChange", "revision renumbered; old properties written in part"},
    {"TableProps.fmtChange", "revision renumbered; old properties written in part"},
    {"RowProps.fmtChange", "revision renumbered"},
    {"CellProps.fmtChange", "revision renumbered; old properties written in part"},
    {"SectionProps.fmtChange", "revision renumbered; old properties written in part"},
    {"ParaProps.numChange", "a change of numbering is not written yet"},
    // DOCX paragraph and page borders have no inner vertical border.
    {"ParaProps.borders", "no inner vertical border in DOCX"},
    {"SectionProps.pageBorders", "no inner borders on a DOCX page"},
    // The sample frame is not a valid one: its alignments and anchors are words of a fixed list.
    {"ParaProps.frame", "no valid sample generated"},
    // The offsets of a floating table are written only where no alignment replaces them, and the
    // sample sets both.
    {"TableProps.float", "offsets and alignments sampled together"},
    {"RowProps.heightRule", "DOCX carries the rule only with a height"},
    // The exceptions of a row carry only part of the table's properties.
    {"RowProps.exceptions", "only part of the table properties written"},
    // A header or footer reference names a story, and a sample id names none.
    {"SectionProps.headers", "a sample story id names no story"},
    {"SectionProps.footers", "a sample story id names no story"},
    // Settings of the page borders, written with the page borders only.
    {"SectionProps.pgOffsetFrom", "written with page borders only"},
    {"SectionProps.pgDisplay", "written with page borders only"},
    {"SectionProps.pgZOrder", "written with page borders only"},
};

struct Outcome {
    std::size_t checked = 0;
    std::vector<std::string> lost; // set, written, and not read back
    std::vector<std::string> no_sample; // no value to set it to, and not exempted
    std::vector<std::string> stale; // exempted, yet it round trips
};

template <typename R> void check_record(std::string_view name, Outcome& outcome)
{
    json::for_each_field<R>([&](const auto& field) {
        const std::string key = std::string(name) + "." + std::string(field.key);
        const bool exempt = kExempt.contains(key);
        Records records;
        auto& member = field.get(record_in<R>(records));
        if (!vary(member)) {
            if (!exempt)
                outcome.no_sample.push_back(key);
            return;
        }
        const auto expected = member;
        const doc::Document document = document_of(records);
        auto bytes = write_docx(document);
        if (!bytes) {
            ADD_FAILURE() << key << ": writing failed: " << bytes.error().message();
            return;
        }
        auto back = read_docx(*bytes);
        if (!back) {
            ADD_FAILURE() << key << ": the written package does not open: " << back.error().message();
            return;
        }
        auto read = records_of(*back);
        bool kept = read && field.get(record_in<R>(*read)) == expected;
        // A mark names a revision by its index, and the reread list is numbered in reading order:
        // the mark is kept when it names a revision of the same author and date.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(expected)>, std::optional<std::uint32_t>>) {
            if (read && (field.key == "ins" || field.key == "del")) {
                const auto& got = field.get(record_in<R>(*read));
                kept = got && same_revision(document, *expected, *back, *got);
            }
        }
        ++outcome.checked;
        if (!kept && !exempt)
            outcome.lost.push_back(key);
        if (kept && exempt)
            outcome.stale.push_back(key);
    });
}

TEST(WriteFields, EveryFieldOfEveryPropertyRecordReadsBack)
{
    Outcome outcome;
    check_record<doc::CharProps>("CharProps", outcome);
    check_record<doc::ParaProps>("ParaProps", outcome);
    check_record<doc::TableProps>("TableProps", outcome);
    check_record<doc::RowProps>("RowProps", outcome);
    check_record<doc::CellProps>("CellProps", outcome);
    check_record<doc::SectionProps>("SectionProps", outcome);
    EXPECT_GT(outcome.checked, 0U);
    EXPECT_EQ(outcome.lost, std::vector<std::string>{});
    EXPECT_EQ(outcome.no_sample, std::vector<std::string>{});
    EXPECT_EQ(outcome.stale, std::vector<std::string>{});
}

}
}
