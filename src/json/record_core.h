#pragma once

// The compiled core of the record readers and writers. A record, a tagged union and an
// enumeration are described by tables of plain data (json/record_io.h builds them from the
// declarations of json/fields.h); the functions here walk those tables at run time, so the reading
// and writing rules are compiled once, in record_core.cpp, and a record costs its table.
//
// A member is reached through its field's accessor and read or written through the field's
// operations, one set per member type and codec. Everything here is type-erased: `void*` points
// at a record, a member or a std::variant of the type the table was built for.

#include "base/bytes.h"
#include "base/opt_str.h"
#include "json/error.h"
#include "json/field_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::json {

class Reader;
class Writer;

namespace detail {

// How one member type (with its field's codec) is read, written and tested for omission.
struct FieldOps {
    Result<void> (*read)(Reader& r, void* member, Presence presence);
    Result<void> (*write)(Writer& w, const void* member);
    bool (*omitted)(const void* member, Omit omit);
};

struct FieldDesc {
    std::string_view key;
    std::string_view quoted;  // "key": as the text forms write it (keys never need an escape)
    void* (*at)(void* record);  // the member inside the record
    const FieldOps* ops;
    Presence presence;
    Omit omit;
};

struct RecordDesc {
    std::string_view name;
    std::string_view prefix;  // "struct " or "struct variant ", as messages name the record
    const FieldDesc* fields;
    std::size_t count;
    bool optional_needs_element;  // the array form's rule for Optional fields it leaves out
    // For a record whose absent keys take values other than a default-constructed record's: called
    // after a read that left some key out, with a flag per field telling which were given.
    void (*fill_absent)(void* record, const bool* given) = nullptr;
    // Whether any field is Required: the object form then checks which keys it was given.
    bool has_required = true;
    // Bit i set when the omission rules keep field i, for records of at most 64 fields: one
    // compiled test of every field in place of a call per field.
    std::uint64_t (*written)(const void* record) = nullptr;
};

struct AltDesc {
    const RecordDesc* record;                  // none for std::monostate
    bool unit;                                 // std::monostate or a record without fields
    void* (*emplace)(void* variant);           // a default alternative in place; returns it
    const void* (*get)(const void* variant);   // the alternative when the variant holds it
};

struct VariantDesc {
    std::string_view name;
    Tagging tagging;
    std::string_view tag;  // Internal only
    std::span<const std::string_view> names;
    const AltDesc* alts;
    void* (*variant_of)(void* value);  // the std::variant inside the tagged union
    std::size_t (*index)(const void* variant);
};

[[nodiscard]] Result<void> read_record(Reader& r, void* out, const RecordDesc& desc);
// A record's fields, each at its position, as the data of a tuple variant named `name`.
[[nodiscard]] Result<void> read_tuple(Reader& r, void* out, const RecordDesc& desc, std::string_view name);
// Every field the omission rules keep, in table order, as members of an object already open.
[[nodiscard]] Result<void> write_fields(Writer& w, const void* v, const RecordDesc& desc);
[[nodiscard]] Result<void> write_record(Writer& w, const void* v, const RecordDesc& desc);

[[nodiscard]] Result<void> read_variant(Reader& r, void* out, const VariantDesc& desc);
[[nodiscard]] Result<void> write_variant(Writer& w, const void* v, const VariantDesc& desc);

// The index of a name from a fixed set, written as a string or a one-member object holding a unit.
[[nodiscard]] Result<std::size_t> read_enum_index(Reader& r, std::span<const std::string_view> names);
// The same from a set of accepted spellings, several of which may read as one member: `index_of`
// gives the member of each spelling, and an unknown name lists every spelling.
[[nodiscard]] Result<std::size_t> read_enum_index(Reader& r, std::span<const std::string_view> names,
                                                  std::span<const std::uint8_t> index_of);
// A map key naming an enumeration member.
[[nodiscard]] Result<std::optional<std::size_t>> read_enum_key(Reader& r, std::span<const std::string_view> names);

// Whole numbers named `word` in messages, within [0, max] or [min, max].
[[nodiscard]] Result<std::uint64_t> read_unsigned(Reader& r, std::string_view word, std::uint64_t max);
[[nodiscard]] Result<std::int64_t> read_signed(Reader& r, std::string_view word, std::int64_t min, std::int64_t max);

// The leaf values whose rules do not depend on a type parameter.
[[nodiscard]] Result<void> read_char(Reader& r, char32_t& out);
[[nodiscard]] Result<void> write_char(Writer& w, char32_t v);
[[nodiscard]] Result<void> read_opt_str(Reader& r, base::OptStr& out);
[[nodiscard]] Result<void> read_bytes(Reader& r, base::Bytes& out);
[[nodiscard]] Result<void> write_bytes(Writer& w, const base::Bytes& v);

}

}
