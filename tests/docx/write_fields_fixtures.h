#pragma once

// Every field of the property records the writer writes, driven by their field tables: one
// document per field, that field moved off its default, written and read back, the field compared.
//
// What the check of each record needs. The check is instantiated once per record, which is the
// cost of the test; the records are checked in files of their own, each behind a plain function.

#include "doc/document_fields.h"
#include "doc/paragraph_fields.h"
#include "doc/review_fields.h"
#include "doc/section_fields.h"
#include "doc/table_fields.h"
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
namespace write_fields_fixtures {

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

doc::Document document_of(const Records& r);

// The records as read back, or nothing when the document's shape changed.
std::optional<Records> records_of(const doc::Document& d);

// The document written as DOCX and read back; a failure of either is a failure of the test,
// named by the field's `key`.
std::optional<doc::Document> written_and_read(const doc::Document& document, const std::string& key);

bool same_revision(const doc::Document& a, std::uint32_t in_a, const doc::Document& b, std::uint32_t in_b);

// Whether the field named "Record.field" is one DOCX cannot carry, that the writer does not write
// yet, or that has no sample value here.
bool is_exempt(const std::string& key);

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
        const bool exempt = is_exempt(key);
        Records records;
        auto& member = field.get(record_in<R>(records));
        if (!vary(member)) {
            if (!exempt)
                outcome.no_sample.push_back(key);
            return;
        }
        const auto expected = member;
        const doc::Document document = document_of(records);
        const std::optional<doc::Document> back = written_and_read(document, key);
        if (!back)
            return;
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

// The checks of the records, one per record; each adds to `outcome` in the order of its fields.
void check_char_props(Outcome& outcome); // write_fields_chars.cpp
void check_para_props(Outcome& outcome); // write_fields_paragraphs.cpp
void check_table_props(Outcome& outcome); // write_fields_tables.cpp
void check_row_props(Outcome& outcome); // write_fields_rows.cpp
void check_cell_props(Outcome& outcome); // write_fields_rows.cpp
void check_section_props(Outcome& outcome); // write_fields_sections.cpp

}
}
