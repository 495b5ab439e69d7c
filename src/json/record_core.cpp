/*
 * Reads and writes JSON for records, variants, enumerations and a few simple kinds, driven by
 * descriptor tables instead of code per type. A field's entry gives its key, its address within
 * the record and the operations that read and write it; the record functions walk these entries,
 * and the variant functions choose an alternative and treat its contents as such a record. TRY
 * returns an error at once, so a failed read leaves in the target what was stored before it. Keys
 * and names from the reader last only until its next read, so they are looked up before reading
 * goes on.
 */
#include "json/record_core.h"

#include "base/try.h"
#include "base/utf8.h"
#include "json/reader.h"
#include "json/text_reader.h"
#include "json/writer.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace calvera::json::detail {
namespace {

// " with 1 element", " with 3 elements": the tail of the array form's length messages.
std::string count_text(std::size_t n)
{
    return n == 1 ? std::string(" with 1 element") : " with " + std::to_string(n) + " elements";
}

// Which keys a record read in object form has seen. Records stay well under the inline size;
// a larger one takes its flags from the heap.
class SeenKeys {
public:
    // make_unique clears the heap flags itself, while the inline ones must be cleared here. Only
    // the first `count` are, so an index at or past `count` must not be read.
    explicit SeenKeys(std::size_t count)
    {
        if (count > kInline) {
            m_heap = std::make_unique<bool[]>(count);
            m_flags = m_heap.get();
        } else {
            std::fill(m_inline, m_inline + count, false);
        }
    }
    // m_flags may point at this object's own m_inline, so a copied pointer would still refer to
    // the source's flags.
    SeenKeys(const SeenKeys&) = delete;
    SeenKeys& operator=(const SeenKeys&) = delete;
    bool& operator[](std::size_t i) { return m_flags[i]; }

private:
    static constexpr std::size_t kInline = 128;
    bool m_inline[kInline];
    std::unique_ptr<bool[]> m_heap;
    bool* m_flags = m_inline;
};

// Keys are a few bytes long: compared in place rather than through a call to memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Keys mostly come in table order (every writer writes them so), so the search starts at the
// field after the last one found and wraps around; a record read in order costs one comparison a
// key, and a key compares its length before its bytes.
std::size_t field_index(const RecordDesc& desc, std::string_view key, std::size_t from)
{
    const std::size_t n = desc.count;
    // With n = 4 and from = 2 the fields are tried in the order 2, 3, 0, 1. After a hit on the
    // last field `from` equals n and the search starts at 0. A result of n means that no field has
    // this key.
    for (std::size_t k = 0, i = from < n ? from : 0; k < n; ++k) {
        const std::string_view name = desc.fields[i].key;
        // The sizes must be equal before same_bytes runs, as it reads the same number of bytes
        // from both.
        if (name.size() == key.size() && same_bytes(name.data(), key.data(), key.size()))
            return i;
        if (++i == n)
            i = 0;
    }
    return n;
}

[[nodiscard]] Result<void> read_field(Reader& r, void* record, const FieldDesc& f)
{
    return f.ops->read(r, f.at(record), f.presence);
}

[[nodiscard]] Result<void> write_field(Writer& w, const void* record, const FieldDesc& f)
{
    // The accessor only computes an address; the member is read, never changed.
    return f.ops->write(w, f.at(const_cast<void*>(record)));
}

bool omitted(const void* record, const FieldDesc& f)
{
    // Under these two rules the key is written whatever the member holds, so the field's
    // operations are not asked.
    if (f.omit == Omit::Never || f.omit == Omit::NullWhenUnset)
        return false;
    return f.ops->omitted(f.at(const_cast<void*>(record)), f.omit);
}

}

// Object members are matched to fields by key, array elements by their position in the table. A
// field that gets no value is not touched here, so `out` must already hold its default unless
// desc.fill_absent supplies it.
[[nodiscard]] Result<void> read_record(Reader& r, void* out, const RecordDesc& desc)
{
    const std::size_t n = desc.count;
    const Expected expected{desc.prefix, desc.name};
    const Container form = TRY(r.begin_record(expected));
    if (form == Container::Object) {
        SeenKeys seen(n);
        std::size_t next = 0;
        while (auto key = TRY(r.next_key())) {
            const std::size_t index = field_index(desc, *key, next);
            // Unknown keys are passed over, even repeated ones. `next` stays where it is, so the
            // search for the following key still starts after the last known field.
            if (index == n) {
                TRY(r.begin_value());
                TRY(r.skip_value());
                continue;
            }
            // The message is built from the key before error_in() runs, because the text route
            // reads on there to find the object's close.
            if (seen[index])
                return tl::make_unexpected(r.error_in(Container::Object, duplicate_field(*key)));
            seen[index] = true;
            next = index + 1;
            TRY(r.begin_value());
            TRY(read_field(r, out, desc.fields[index]));
        }
        TRY(r.end_object());
        // Property records have dozens of fields and none required: most reads need no pass
        // over the flags.
        if (!desc.has_required && !desc.fill_absent)
            return {};
        // Fields are checked in table order, so of several missing ones the first in the table is
        // named. The object is closed by now, hence error() and not error_in().
        bool all_given = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (!seen[i] && desc.fields[i].presence == Presence::Required)
                return tl::make_unexpected(r.error(missing_field(desc.fields[i].key)));
            all_given = all_given && seen[i];
        }
        // fill_absent gets one flag per field, true where the object gave a value. With an empty
        // table all_given stays true, so no flag is addressed.
        if (desc.fill_absent && !all_given)
            desc.fill_absent(out, &seen[0]);
        return {};
    }
    // An array may stop early if the remaining fields can do without a value. With 4 fields and 2
    // elements, next_element() returns false at i = 2, `given` becomes 2, and fields 2 and 3 are
    // only tested for a default, without asking the reader again.
    bool ended = false;
    std::size_t given = n;
    for (std::size_t i = 0; i < n; ++i) {
        const FieldDesc& f = desc.fields[i];
        if (!ended) {
            ended = !TRY(r.next_element());
            if (ended)
                given = i;
        }
        if (!ended) {
            TRY(read_field(r, out, f));
            continue;
        }
        const bool has_default = f.presence == Presence::Defaulted ||
                                 (f.presence == Presence::Optional && !desc.optional_needs_element);
        if (has_default)
            continue;
        // The length reported is the index of the field that can't be left out: with 2 elements,
        // field 2 defaulted and field 3 required, it is 3.
        const std::string with = count_text(n);
        return tl::make_unexpected(
            r.error_in(Container::Array, invalid_length(i, Expected{expected.a, expected.b, with})));
    }
    TRY(r.end_array(n));
    // Elements fill the table from the front, so the fields given are exactly the first `given`
    // ones.
    if (desc.fill_absent && given < n) {
        SeenKeys seen(n);
        for (std::size_t i = 0; i < given; ++i)
            seen[i] = true;
        desc.fill_absent(out, &seen[0]);
    }
    return {};
}

[[nodiscard]] Result<void> read_tuple(Reader& r, void* out, const RecordDesc& desc, std::string_view name)
{
    const std::size_t n = desc.count;
    // Text names the variant in this message; buffered content, where such variants are usually
    // read, says only what kind of data it wanted.
    TRY(r.begin_array(r.route() == Route::Text ? Expected{"tuple variant ", name} : Expected{"tuple variant"}));
    for (std::size_t i = 0; i < n; ++i) {
        if (!TRY(r.next_element())) {
            const std::string with = count_text(n);
            return tl::make_unexpected(
                r.error_in(Container::Array, invalid_length(i, Expected{"tuple variant ", name, with})));
        }
        TRY(read_field(r, out, desc.fields[i]));
    }
    return r.end_array(n);
}

// Writes the members without the enclosing object, so that write_variant can put the tag before
// them in the same one.
[[nodiscard]] Result<void> write_fields(Writer& w, const void* v, const RecordDesc& desc)
{
    if (desc.written) {
        // Bit i of the mask stands for field i, so a table with this function can name only its
        // first 64 fields, and omitted() is not consulted. Clearing the lowest set bit each round
        // keeps table order: 22 (binary 10110) writes field 1, leaves 20, writes field 2, leaves
        // 16, writes field 4 and leaves 0.
        for (std::uint64_t left = desc.written(v); left != 0; left &= left - 1) {
            const FieldDesc& f = desc.fields[std::countr_zero(left)];
            TRY(w.quoted_key(f.quoted));
            TRY(write_field(w, v, f));
        }
        return {};
    }
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldDesc& f = desc.fields[i];
        if (omitted(v, f))
            continue;
        TRY(w.quoted_key(f.quoted));
        TRY(write_field(w, v, f));
    }
    return {};
}

[[nodiscard]] Result<void> write_record(Writer& w, const void* v, const RecordDesc& desc)
{
    TRY(w.begin_object());
    TRY(write_fields(w, v, desc));
    return w.end_object();
}

namespace {

// The members of an internally tagged value beside its tag, read as the alternative's record.
[[nodiscard]] Result<void> read_alternative(Reader& c, void* var, const AltDesc& alt)
{
    // The alternative must be in place before anything is read, since its fields are stored
    // straight into it.
    void* held = alt.emplace(var);
    if (alt.unit) {
        // A variant without data ignores the members beside its tag.
        if (TRY(c.begin_record(Expected{"unit"})) == Container::Object) {
            while (TRY(c.next_key())) {
                TRY(c.begin_value());
                TRY(c.skip_value());
            }
            TRY(c.end_object());
        } else {
            // In array form nothing may follow the tag: end_array(0) fails on any further element.
            TRY(c.end_array(0));
        }
        return {};
    }
    return read_record(c, held, *alt.record);
}

}

// With internal tagging the members sit beside the tag in one container. Otherwise the value is a
// bare name, or an object whose only key is the name and whose value is the payload.
[[nodiscard]] Result<void> read_variant(Reader& r, void* out, const VariantDesc& desc)
{
    void* var = desc.variant_of(out);
    if (desc.tagging == Tagging::Internal) {
        if (r.route() == Route::Text) {
            auto& text = static_cast<TextReader&>(r);
            // The text route first tries to read the value where it stands, without capturing it.
            // The mark lets a failed attempt start over from the same place.
            const TextReader::Mark mark = text.mark();
            if (const auto index = text.open_tagged_in_place(desc.tag, desc.names)) {
                // Tagged values can nest, so only the call that switched the content rules on
                // switches them off; an inner one doing so would change the rules for the rest of
                // the outer value.
                const bool outermost = !text.content_rules();
                text.set_content_rules(true);
                Result<void> done = read_alternative(text, var, desc.alts[*index]);
                text.close_tagged_in_place();
                if (outermost)
                    text.set_content_rules(false);
                // Inside another value read in place, a failure goes up to the outermost one,
                // whose capture reports it.
                if (done || !outermost)
                    return done;
                // The failed attempt's error is dropped. The value is read again from its start
                // through begin_tagged(), and the error of that second read is the one returned.
                text.rewind(mark);
            }
        }
        TaggedHead head = TRY(r.begin_tagged(desc.tag, Expected{"internally tagged enum ", desc.name}, desc.names));
        return read_alternative(head.content, var, desc.alts[head.index]);
    }
    const EnumHead head = TRY(r.begin_enum());
    const auto index = find_name(desc.names, head.name);
    if (!index)
        return tl::make_unexpected(r.error(unknown_variant(head.name, desc.names)));
    const AltDesc& alt = desc.alts[*index];
    const bool tuple = desc.tagging == Tagging::ExternalTuple;
    if (!head.has_payload) {
        if (!alt.unit) {
            // The record's prefix tells a variant with fields of its own from one that wraps a
            // separately named record, and only the wording of the error depends on it.
            const bool own = alt.record->prefix == std::string_view("struct variant ");
            return tl::make_unexpected(
                r.error(invalid_type(Unexpected::unit_variant(),
                                     Expected{tuple ? "tuple variant" : own ? "struct variant" : "newtype variant"})));
        }
        alt.emplace(var);
        return {};
    }
    void* held = alt.emplace(var);
    TRY(r.begin_value());
    // A unit alternative may also come in object form, as its name with a null payload.
    if (alt.unit)
        TRY(r.unit_payload());
    else if (tuple)
        TRY(read_tuple(r, held, *alt.record, alt.record->name));
    else
        TRY(read_record(r, held, *alt.record));
    return r.end_enum();
}

// Mirrors read_variant: the tag goes first in the object for internal tagging, a unit alternative
// becomes a bare string, and the others become an object with the name as its one key.
[[nodiscard]] Result<void> write_variant(Writer& w, const void* v, const VariantDesc& desc)
{
    const void* var = desc.variant_of(const_cast<void*>(v));
    const std::size_t index = desc.index(var);
    const AltDesc& alt = desc.alts[index];
    const void* held = alt.get(var);
    const std::string_view name = desc.names[index];
    if (desc.tagging == Tagging::Internal) {
        TRY(w.begin_object());
        TRY(w.key(desc.tag));
        TRY(w.string(name));
        // An alternative without a record leaves an object that holds just the tag.
        if (alt.record)
            TRY(write_fields(w, held, *alt.record));
        return w.end_object();
    }
    if (alt.unit)
        return w.string(name);
    TRY(w.begin_object());
    TRY(w.key(name));
    if (desc.tagging == Tagging::ExternalTuple) {
        TRY(w.begin_array());
        // Each field is written, with no check for omission: read_tuple goes by position and wants
        // the full count.
        for (std::size_t i = 0; i < alt.record->count; ++i) {
            TRY(w.element());
            TRY(write_field(w, held, alt.record->fields[i]));
        }
        TRY(w.end_array());
    } else {
        TRY(write_record(w, held, *alt.record));
    }
    return w.end_object();
}

[[nodiscard]] Result<std::size_t> read_enum_index(Reader& r, std::span<const std::string_view> names)
{
    const EnumHead head = TRY(r.begin_enum());
    const auto index = find_name(names, head.name);
    if (!index)
        return tl::make_unexpected(r.error(unknown_variant(head.name, names)));
    // The object form is accepted only with an empty payload, and end_enum() then requires the
    // object to close. The index was found earlier because head.name does not outlive these reads.
    if (head.has_payload) {
        TRY(r.begin_value());
        TRY(r.unit_payload());
        TRY(r.end_enum());
    }
    return *index;
}

// Maps the position of the name found to another index, so several names can share one. `index_of`
// needs an entry for each name, as the position is used unchecked.
[[nodiscard]] Result<std::size_t> read_enum_index(Reader& r, std::span<const std::string_view> names,
                                                  std::span<const std::uint8_t> index_of)
{
    return index_of[TRY(read_enum_index(r, names))];
}

// Returns no index at the end of the object. After an index the caller must call begin_value() and
// read the value, as after next_key().
[[nodiscard]] Result<std::optional<std::size_t>> read_enum_key(Reader& r, std::span<const std::string_view> names)
{
    auto key = TRY(r.next_key());
    if (!key)
        return std::nullopt;
    const auto index = find_name(names, *key);
    if (!index)
        return tl::make_unexpected(r.error(unknown_variant(*key, names)));
    return std::optional<std::size_t>(*index);
}

// Whole numbers outside the range are an invalid value, anything held as f64 an invalid type. For
// a maximum of 255, 256 and -1 fail the first way, while 1.0, 1e2 and -0 fail the second.
[[nodiscard]] Result<std::uint64_t> read_unsigned(Reader& r, std::string_view word, std::uint64_t max)
{
    const Expected expected{word};
    const Number n = TRY(r.read_number(expected));
    switch (n.kind) {
    case Number::Kind::U64:
        if (n.u > max)
            return tl::make_unexpected(r.error(invalid_value(n.unexpected(), expected)));
        return n.u;
    case Number::Kind::I64: return tl::make_unexpected(r.error(invalid_value(n.unexpected(), expected)));
    case Number::Kind::F64: break;
    }
    return tl::make_unexpected(r.error(invalid_type(n.unexpected(), expected)));
}

[[nodiscard]] Result<std::int64_t> read_signed(Reader& r, std::string_view word, std::int64_t min, std::int64_t max)
{
    const Expected expected{word};
    const Number n = TRY(r.read_number(expected));
    switch (n.kind) {
    case Number::Kind::U64:
        // `max` must not be negative: cast to unsigned, -1 would become the largest value and let
        // every number through. Within `max` the cast back to signed loses nothing, and negative
        // numbers need comparing with `min` only.
        if (n.u > static_cast<std::uint64_t>(max))
            return tl::make_unexpected(r.error(invalid_value(n.unexpected(), expected)));
        return static_cast<std::int64_t>(n.u);
    case Number::Kind::I64:
        if (n.i >= min)
            return n.i;
        return tl::make_unexpected(r.error(invalid_value(n.unexpected(), expected)));
    case Number::Kind::F64: break;
    }
    return tl::make_unexpected(r.error(invalid_type(n.unexpected(), expected)));
}

[[nodiscard]] Result<void> read_char(Reader& r, char32_t& out)
{
    const std::string_view s = TRY(r.read_string(Expected{"a character"}));
    // The first character must end where the string ends, so a two-byte "é" passes and "ab" does
    // not. An empty string is turned away before decode() needs a character.
    if (s.empty() || base::utf8::next_boundary(s, 0) != s.size())
        return tl::make_unexpected(r.error(invalid_value(Unexpected::of_string(s), Expected{"a character"})));
    out = base::utf8::decode(s, 0).scalar;
    return {};
}

[[nodiscard]] Result<void> write_char(Writer& w, char32_t v)
{
    return w.string(base::utf8::encode(v));
}

[[nodiscard]] Result<void> read_opt_str(Reader& r, base::OptStr& out)
{
    // Null has to be tried first, since the string read that follows does not take it. When the
    // value is not null, read_null() leaves it unread.
    if (TRY(r.read_null())) {
        out.reset();
        return {};
    }
    const std::string_view text = TRY(r.read_string(Expected{"a string"}));
    // Only the text route has shared_text(), and the route check is what makes the cast valid. The
    // view is used at once, before another read ends its life.
    out = r.route() == Route::Text ? static_cast<TextReader&>(r).shared_text(text) : base::OptStr(text);
    return {};
}

[[nodiscard]] Result<void> read_bytes(Reader& r, base::Bytes& out)
{
    std::vector<std::uint8_t> bytes;
    TRY(r.begin_array(Expected{"a sequence"}));
    // Each round takes a run of plain bytes if the route can, then lets next_element() decide
    // between the close and one element for the general path. With [1,2,300], 1 and 2 may be taken
    // by the run, and 300 then fails in read_unsigned as an invalid value. A route that reads no
    // runs passes each element through read_unsigned.
    for (;;) {
        TRY(r.read_plain_bytes(bytes));
        if (!TRY(r.next_element()))
            break;
        bytes.push_back(static_cast<std::uint8_t>(TRY(read_unsigned(r, "u8", 0xff))));
    }
    TRY(r.end_array(bytes.size()));
    out = base::make_bytes(std::move(bytes));
    return {};
}

// An unset `v` is written as an empty array, just like one that holds no bytes, so the output does
// not tell them apart.
[[nodiscard]] Result<void> write_bytes(Writer& w, const base::Bytes& v)
{
    return w.byte_array(v ? std::span<const std::uint8_t>(*v) : std::span<const std::uint8_t>());
}

}
