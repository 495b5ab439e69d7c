#pragma once

// The generic readers and writers over field tables: thin templates over the compiled core of
// json/record_core.h. Each record, tagged union and enumeration becomes a constant table, and each
// member type one small reader and writer that forward to the core, so a record costs its table
// rather than a copy of the reading rules. Include this header only from .cpp files; a record
// module hands out plain functions, so that its header stays light:
//
//     // doc/numbering.h
//     [[nodiscard]] json::Result<NumRef> read_num_ref_json(std::string_view text);   // text route
//     [[nodiscard]] json::Result<NumRef> read_num_ref_value(const json::Value& v);   // value tree
//     [[nodiscard]] std::string write_num_ref_pretty(const NumRef& v);
//     [[nodiscard]] json::Result<void> write_num_ref_compact(const NumRef& v, json::Sink& sink);
//     [[nodiscard]] json::Value write_num_ref_value(const NumRef& v);
//
//     // doc/numbering_json.cpp
//     #include "json/record_io.h"
//     json::Result<NumRef> read_num_ref_json(std::string_view t) { return json::read_json<NumRef>(t); }
//     json::Result<NumRef> read_num_ref_value(const json::Value& v) { return json::read_tree<NumRef>(v); }
//     std::string write_num_ref_pretty(const NumRef& v) { return json::to_pretty(v); }
//     json::Result<void> write_num_ref_compact(const NumRef& v, json::Sink& s) { return json::to_compact(v, s); }
//     json::Value write_num_ref_value(const NumRef& v) { return json::to_tree(v); }
//
// The tables of nested records, enumerations and tagged unions are built with their parent's; what
// a record needs is only its declarations (json/fields.h) visible where the parent is used.
//
// A codec (the third argument of json::field<Codec>) is a struct with two static members:
//
//     struct RgbTripleCodec {
//         static json::Result<void> read(json::Reader& r, Rgb& out);   // one value, any route
//         static json::Result<void> write(json::Writer& w, const Rgb& v);
//     };
//
// A codec may add `static bool is_empty(const M&)`: Omit::WhenEmptyOrFalse then asks it (for
// rules on a member's contents, such as "left out when its node list is empty"); a codec of
// DefaultCodec's kind that only carries that test may forward read and write to
// json::read_into and json::write_any.
//
// For a member that may be unset (std::optional<Rgb>, Box<T>, ...) the codec sees the inner value:
// null, absence and the omission rules are handled around it. A codec reads through the
// json::Reader primitives (json/reader.h); reader.route() tells the routes apart where their rules
// differ, and reader.error(text) places a message as that route reports it. To read a value into
// a tree first, call reader.read_value() and read the tree with a json::TreeReader.
//
// Other entry points: read_into(reader, out) reads one value of any supported type at the
// reader's position (out default-constructed), write_any(writer, v) writes one, equal(a, b) compares
// field by field and debug_dump(v) gives one "path = value" line per leaf.

#include "base/box.h"
#include "base/bytes.h"
#include "base/cow.h"
#include "base/flat_map.h"
#include "base/opt_str.h"
#include "base/try.h"
#include "json/error.h"
#include "json/field_table.h"
#include "json/reader.h"
#include "json/record_core.h"
#include "json/stream.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::json {

template <typename T>
[[nodiscard]] Result<void> read_into(Reader& r, T& out);
template <typename T>
[[nodiscard]] Result<void> write_any(Writer& w, const T& v);

// Set for a record held in shared handles (base::Cow) that documents repeat often, such as the
// properties of runs: where its text repeats one read lately, the reader hands out that record
// again instead of an equal copy. Only for records whose sharing nobody can tell apart from a copy
// (not for blocks, whose paragraphs each need a stamp of their own).
template <typename T>
inline constexpr bool share_repeats = false;

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename U, typename A>
struct IsVector<std::vector<U, A>> : std::true_type {};

template <typename T>
struct IsStdArray : std::false_type {};
template <typename U, std::size_t N>
struct IsStdArray<std::array<U, N>> : std::true_type {};

template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C>
struct IsMap<base::FlatMap<K, V, C>> : std::true_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <typename T>
struct IsCow : std::false_type {};
template <typename U>
struct IsCow<base::Cow<U>> : std::true_type {};

// A holder of an optional value other than std::optional and OptStr: Box<T>, shared handles.
template <typename T>
concept Holder = !IsOptional<T>::value && !std::is_same_v<T, base::OptStr> && requires(const T& t, T& m) {
    { t.has_value() } -> std::convertible_to<bool>;
    *t;
    m.reset();
} && std::is_constructible_v<T, std::remove_cvref_t<decltype(*std::declval<const T&>())>>;

template <typename T>
concept MaybeUnset = IsOptional<T>::value || std::is_same_v<T, base::OptStr> || Holder<T>;

template <typename T>
bool is_set(const T& v)
{
    if constexpr (MaybeUnset<T>)
        return v.has_value();
    else
        return true;
}

template <typename T>
using Inner = std::conditional_t<IsOptional<T>::value || Holder<T>,
                                 std::remove_cvref_t<decltype(*std::declval<const T&>())>, T>;

template <typename I>
constexpr std::string_view int_word()
{
    if constexpr (std::is_same_v<I, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<I, std::uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<I, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<I, std::uint64_t>)
        return "u64";
    else if constexpr (std::is_same_v<I, std::int8_t>)
        return "i8";
    else if constexpr (std::is_same_v<I, std::int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<I, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<I, std::int64_t>)
        return "i64";
    else if constexpr (std::is_unsigned_v<I>)
        return "u64";
    else
        return "i64";
}

constexpr std::string_view struct_prefix(std::string_view name)
{
    return name.find("::") != std::string_view::npos ? "struct variant " : "struct ";
}

template <typename I>
[[nodiscard]] Result<void> read_int(Reader& r, I& out, std::string_view word)
{
    if constexpr (std::is_unsigned_v<I>) {
        out = static_cast<I>(TRY(read_unsigned(r, word, std::numeric_limits<I>::max())));
    } else {
        out = static_cast<I>(
            TRY(read_signed(r, word, std::numeric_limits<I>::min(), std::numeric_limits<I>::max())));
    }
    return {};
}

template <typename C>
constexpr bool has_codec = !std::is_same_v<C, DefaultCodec>;

// The operations of one member type under one codec; the core calls them through FieldOps.
// A holder's value is built where it will live and read in place: building a large record on the
// stack and moving it in made every holder's reader carry that record's construction, move and
// destruction, which was most of the compile time of the files reading large records. A failed
// read leaves a partly read value, which the failing read as a whole discards.
template <typename T>
[[nodiscard]] Result<void> read_held(Reader& r, T& out)
{
    if constexpr (IsOptional<T>::value) {
        out.emplace();
        return read_into(r, *out);
    } else if constexpr (std::is_same_v<decltype(*out), Inner<T>&>) {
        out = T(Inner<T>{});
        return read_into(r, *out);
    } else {
        // A shared holder hands out its value read-only.
        Inner<T> inner{};
        TRY(read_into(r, inner));
        out = T(std::move(inner));
        return {};
    }
}

template <typename M, typename C>
[[nodiscard]] Result<void> field_read(Reader& r, void* member, [[maybe_unused]] Presence presence)
{
    M& m = *static_cast<M*>(member);
    if constexpr (std::is_same_v<C, UsizeCodec>) {
        return read_int(r, m, "usize");
    } else if constexpr (Holder<M> && !has_codec<C>) {
        // A required owned record is never null; the holder only keeps it small.
        if (presence == Presence::Required)
            return read_held(r, m);
        return read_into(r, m);
    } else if constexpr (!has_codec<C>) {
        return read_into(r, m);
    } else if constexpr (IsOptional<M>::value || Holder<M>) {
        if (TRY(r.read_null())) {
            m.reset();
            return {};
        }
        Inner<M> inner{};
        TRY(C::read(r, inner));
        m = M(std::move(inner));
        return {};
    } else if constexpr (IsVector<M>::value && !requires { C::read(r, m); }) {
        // A codec of the element type spells each element of a list.
        m.clear();
        TRY(r.begin_array(Expected{"a sequence"}));
        std::size_t n = 0;
        while (TRY(r.next_element())) {
            typename M::value_type item{};
            TRY(C::read(r, item));
            m.push_back(std::move(item));
            ++n;
        }
        return r.end_array(n);
    } else {
        return C::read(r, m);
    }
}

template <typename M, typename C>
[[nodiscard]] Result<void> field_write(Writer& w, const void* member)
{
    const M& m = *static_cast<const M*>(member);
    if constexpr (!has_codec<C> || std::is_same_v<C, UsizeCodec>) {
        return write_any(w, m);
    } else if constexpr (IsOptional<M>::value || Holder<M>) {
        if (!m.has_value())
            return w.null();
        return C::write(w, *m);
    } else if constexpr (IsVector<M>::value && !requires { C::write(w, m); }) {
        TRY(w.begin_array());
        for (const auto& item : m) {
            TRY(w.element());
            TRY(C::write(w, item));
        }
        return w.end_array();
    } else {
        return C::write(w, m);
    }
}

// Asked only for Omit::WhenUnset and Omit::WhenEmptyOrFalse.
template <typename M, typename C>
bool field_omitted(const void* member, Omit omit)
{
    const M& m = *static_cast<const M*>(member);
    if (omit == Omit::WhenUnset)
        return !is_set(m);
    if constexpr (requires { C::is_empty(m); }) {
        return C::is_empty(m);
    } else if constexpr (MaybeUnset<M>) {
        return !is_set(m);
    } else if constexpr (std::is_same_v<M, bool>) {
        return !m;
    } else if constexpr (requires { m.empty(); }) {
        return m.empty();
    } else if constexpr (std::is_same_v<M, base::Bytes>) {
        return !m || m->empty();
    } else if constexpr (IsCow<M>::value) {
        // Against one default record: a default handle would allocate one for each test.
        using Held = std::remove_cvref_t<decltype(*m)>;
        static const Held kDefault{};
        return *m == kDefault;
    } else if constexpr (std::equality_comparable<M> && std::is_default_constructible_v<M>) {
        return m == M{};
    } else {
        return false;
    }
}

template <typename M, typename C>
inline constexpr FieldOps field_ops{&field_read<M, C>, &field_write<M, C>, &field_omitted<M, C>};

template <typename F>
constexpr const FieldOps* ops_of(const F&)
{
    return &field_ops<typename F::Member, typename F::Codec>;
}

template <typename T, std::size_t I>
void* field_at(void* record)
{
    return &(static_cast<T*>(record)->*(get_field<I>(Record<T>::fields).member));
}

// The keys of a record as the text forms write them, "key": after "key":, laid out once at compile
// time, so that writing a key is one copy with no escape check.
template <DeclaredRecord T>
constexpr std::size_t quoted_keys_size()
{
    std::size_t n = 0;
    for_each_field<T>([&](const auto& f) { n += f.key.size() + 3; });
    return n;
}

constexpr bool plain_key(std::string_view key)
{
    for (const char c : key) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

// Padded at the end, so that a writer may copy a key in whole words without reading past it.
inline constexpr std::size_t kQuotedKeyPadding = 8;

template <DeclaredRecord T>
inline constexpr auto quoted_keys = [] {
    std::array<char, quoted_keys_size<T>() + kQuotedKeyPadding> out{};
    std::size_t at = 0;
    for_each_field<T>([&](const auto& f) {
        out[at++] = '"';
        for (const char c : f.key)
            out[at++] = c;
        out[at++] = '"';
        out[at++] = ':';
    });
    return out;
}();

template <DeclaredRecord T>
constexpr bool plain_keys()
{
    bool plain = true;
    for_each_field<T>([&](const auto& f) { plain = plain && plain_key(f.key); });
    return plain;
}

template <DeclaredRecord T, std::size_t I>
constexpr std::string_view quoted_key()
{
    static_assert(plain_keys<T>(), "a record's keys are written without escapes");
    std::size_t at = 0;
    std::size_t i = 0;
    for_each_field<T>([&](const auto& f) {
        if (i++ < I)
            at += f.key.size() + 3;
    });
    return std::string_view(quoted_keys<T>.data() + at, get_field<I>(Record<T>::fields).key.size() + 3);
}

template <typename T, std::size_t... I>
constexpr std::array<FieldDesc, sizeof...(I)> make_field_descs(std::index_sequence<I...>)
{
    return {{FieldDesc{get_field<I>(Record<T>::fields).key, quoted_key<T, I>(), &field_at<T, I>,
                       ops_of(get_field<I>(Record<T>::fields)), get_field<I>(Record<T>::fields).presence,
                       get_field<I>(Record<T>::fields).omit}...}};
}

template <DeclaredRecord T>
inline constexpr auto record_fields = make_field_descs<T>(std::make_index_sequence<field_count<T>()>());

template <DeclaredRecord T>
constexpr bool optional_needs_element()
{
    if constexpr (requires { Record<T>::array_form; }) {
        return Record<T>::array_form == ArrayForm::OptionalNeedsElement;
    } else {
        for (const FieldDesc& f : record_fields<T>) {
            if (f.presence == Presence::Required)
                return true;
        }
        return false;
    }
}

template <DeclaredRecord T>
void fill_absent_of(void* record, const bool* given)
{
    Record<T>::fill_absent(*static_cast<T*>(record), given);
}

template <DeclaredRecord T>
constexpr void (*fill_absent_hook())(void*, const bool*)
{
    if constexpr (requires(T& t, const bool* given) { Record<T>::fill_absent(t, given); })
        return &fill_absent_of<T>;
    else
        return nullptr;
}

template <DeclaredRecord T>
constexpr bool has_required_field()
{
    for (const FieldDesc& f : record_fields<T>) {
        if (f.presence == Presence::Required)
            return true;
    }
    return false;
}

template <DeclaredRecord T, std::size_t I>
bool field_written(const T& record)
{
    constexpr auto& f = get_field<I>(Record<T>::fields);
    if constexpr (f.omit == Omit::Never || f.omit == Omit::NullWhenUnset)
        return true;
    else
        return !field_omitted<typename std::remove_cvref_t<decltype(f)>::Member,
                              typename std::remove_cvref_t<decltype(f)>::Codec>(&(record.*(f.member)), f.omit);
}

template <DeclaredRecord T>
std::uint64_t written_fields(const void* record)
{
    const T& r = *static_cast<const T*>(record);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ((field_written<T, I>(r) ? std::uint64_t{1} << I : std::uint64_t{0}) | ... | std::uint64_t{0});
    }(std::make_index_sequence<field_count<T>()>());
}

template <DeclaredRecord T>
constexpr std::uint64_t (*written_hook())(const void*)
{
    if constexpr (field_count<T>() <= 64)
        return &written_fields<T>;
    else
        return nullptr;
}

template <DeclaredRecord T>
inline constexpr RecordDesc record_desc{Record<T>::name,          struct_prefix(Record<T>::name),
                                        record_fields<T>.data(),   record_fields<T>.size(),
                                        optional_needs_element<T>(), fill_absent_hook<T>(),
                                        has_required_field<T>(),   written_hook<T>()};

template <DeclaredVariant V>
auto& variant_of(V& v)
{
    if constexpr (requires { Variant<V>::member; })
        return v.*(Variant<V>::member);
    else
        return v;
}

template <DeclaredVariant V>
const auto& variant_of(const V& v)
{
    if constexpr (requires { Variant<V>::member; })
        return v.*(Variant<V>::member);
    else
        return v;
}

template <typename V>
using VariantOf = std::remove_cvref_t<decltype(variant_of(std::declval<V&>()))>;

template <typename V>
void* variant_ptr(void* v)
{
    return &variant_of(*static_cast<V*>(v));
}

template <typename VT>
std::size_t variant_index(const void* var)
{
    return static_cast<const VT*>(var)->index();
}

template <typename T>
struct IsBox : std::false_type {};
template <typename U>
struct IsBox<base::Box<U>> : std::true_type {};

// An alternative held in a box (a large, rare one kept out of the variant's size) is spelt as the
// record it holds; the box is never empty once read.
template <typename T>
struct AltRecordOf {
    using type = T;
};
template <typename U>
struct AltRecordOf<base::Box<U>> {
    using type = U;
};
template <typename Alt>
using AltRecord = typename AltRecordOf<Alt>::type;

template <typename VT, std::size_t I>
void* emplace_alternative(void* var)
{
    using Alt = std::variant_alternative_t<I, VT>;
    // Braces, not emplace's value-initialisation: some alternatives are aggregates that only
    // list-initialise.
    if constexpr (IsBox<Alt>::value)
        return static_cast<VT*>(var)->template emplace<I>(Alt(AltRecord<Alt>{})).get();
    else
        return &static_cast<VT*>(var)->template emplace<I>(Alt{});
}

template <typename VT, std::size_t I>
const void* get_alternative(const void* var)
{
    const auto* alt = std::get_if<I>(static_cast<const VT*>(var));
    if constexpr (IsBox<std::variant_alternative_t<I, VT>>::value)
        return alt ? alt->get() : nullptr;
    else
        return alt;
}

template <typename Alt>
constexpr bool is_unit_alternative()
{
    if constexpr (std::is_same_v<Alt, std::monostate>)
        return true;
    else
        return field_count<AltRecord<Alt>>() == 0;
}

template <typename Alt>
constexpr const RecordDesc* alternative_record()
{
    if constexpr (std::is_same_v<Alt, std::monostate>)
        return nullptr;
    else
        return &record_desc<AltRecord<Alt>>;
}

template <typename VT, std::size_t... I>
constexpr std::array<AltDesc, sizeof...(I)> make_alt_descs(std::index_sequence<I...>)
{
    return {{AltDesc{alternative_record<std::variant_alternative_t<I, VT>>(),
                     is_unit_alternative<std::variant_alternative_t<I, VT>>(), &emplace_alternative<VT, I>,
                     &get_alternative<VT, I>}...}};
}

template <DeclaredVariant V>
inline constexpr auto variant_alts =
    make_alt_descs<VariantOf<V>>(std::make_index_sequence<std::variant_size_v<VariantOf<V>>>());

template <DeclaredVariant V>
constexpr std::string_view variant_tag()
{
    if constexpr (requires { Variant<V>::tag; })
        return Variant<V>::tag;
    else
        return {};
}

template <DeclaredVariant V>
constexpr VariantDesc make_variant_desc()
{
    constexpr auto& names = Variant<V>::names;
    static_assert(names.size() == std::variant_size_v<VariantOf<V>>, "one name per alternative");
    return VariantDesc{Variant<V>::name,
                       Variant<V>::tagging,
                       variant_tag<V>(),
                       std::span<const std::string_view>(names.data(), names.size()),
                       variant_alts<V>.data(),
                       &variant_ptr<V>,
                       &variant_index<VariantOf<V>>};
}

template <DeclaredVariant V>
inline constexpr VariantDesc variant_desc = make_variant_desc<V>();

template <DeclaredEnum E>
constexpr std::span<const std::string_view> enum_names()
{
    return std::span<const std::string_view>(Enum<E>::names.data(), Enum<E>::names.size());
}

template <typename K>
[[nodiscard]] Result<std::optional<K>> read_map_key(Reader& r)
{
    if constexpr (std::is_same_v<K, std::string>) {
        auto key = TRY(r.next_key());
        if (!key)
            return std::nullopt;
        return std::optional<K>(std::string(*key));
    } else if constexpr (std::is_integral_v<K> && std::is_unsigned_v<K>) {
        auto key = TRY(r.next_numeric_key(int_word<K>(), std::numeric_limits<K>::max()));
        if (!key)
            return std::nullopt;
        return std::optional<K>(static_cast<K>(*key));
    } else if constexpr (DeclaredEnum<K>) {
        auto index = TRY(read_enum_key(r, enum_names<K>()));
        if (!index)
            return std::nullopt;
        return std::optional<K>(static_cast<K>(*index));
    } else {
        static_assert(sizeof(K) == 0, "map keys are strings, unsigned integers or declared enumerations");
    }
}

template <typename T>
std::string key_text(const T& k)
{
    if constexpr (std::is_same_v<T, std::string>)
        return k;
    else if constexpr (std::is_integral_v<T>)
        return std::to_string(k);
    else
        return std::string(enum_name(k));
}

template <typename T>
void dump_into(std::string& out, const std::string& path, const T& v);

template <typename T>
std::string scalar_text(const T& v)
{
    StringSink sink;
    CompactWriter w(sink);
    MUST(write_any(w, v));
    return sink.take();
}

// Lists are read without knowing their length; most lists of small items are short, so a first
// guess spares the two or three steps of growth on the way to their size.
template <typename Item>
constexpr std::size_t first_capacity()
{
    return sizeof(Item) <= 32 ? 4 : 1;
}

template <typename T>
struct RepeatKind {
    static constexpr char id = 0;
};

template <typename Held>
struct KeptRecord final : CompactWriter::Kept {
    explicit KeptRecord(const base::Cow<Held>& held) : handle(held) { record = &*handle; }
    base::Cow<Held> handle;
};

template <typename Held>
bool same_record(const void* a, const void* b)
{
    return *static_cast<const Held*>(a) == *static_cast<const Held*>(b);
}

// Equal records have equal text, so a record equal to one written lately is that text again.
template <typename Held>
[[nodiscard]] Result<void> write_repeated(CompactWriter& w, const base::Cow<Held>& v)
{
    const void* kind = &RepeatKind<Held>::id;
    if (w.write_repeat(kind, &*v, &same_record<Held>))
        return {};
    const auto start = w.text_mark();
    TRY(write_any(w, *v));
    if (start)
        w.remember_written(kind, *start, std::make_unique<KeptRecord<Held>>(v));
    return {};
}

// A shared record read where it will live: a record built beside and moved in costs its move
// and its destruction again, for every run of a document. On the text route a record marked
// share_repeats whose text is one read lately is that record, shared.
template <typename Held>
[[nodiscard]] Result<std::shared_ptr<Held>> read_shared(Reader& r)
{
    if constexpr (share_repeats<Held>) {
        if (r.route() == Route::Text) {
            auto& text = static_cast<TextReader&>(r);
            const void* kind = &RepeatKind<Held>::id;
            if (auto again = text.repeated(kind))
                return std::static_pointer_cast<Held>(std::move(again));
            const auto start = text.value_start();
            auto held = std::make_shared<Held>();
            TRY(read_into(r, *held));
            if (start)
                text.remember(kind, *start, held);
            return held;
        }
    }
    auto held = std::make_shared<Held>();
    TRY(read_into(r, *held));
    return held;
}

}

template <typename T>
[[nodiscard]] Result<void> read_into(Reader& r, T& out)
{
    using namespace detail;
    if constexpr (DeclaredRecord<T>) {
        return detail::read_record(r, &out, record_desc<T>);
    } else if constexpr (DeclaredVariant<T>) {
        return detail::read_variant(r, &out, variant_desc<T>);
    } else if constexpr (DeclaredEnum<T>) {
        if constexpr (requires { Enum<T>::read_names; }) {
            constexpr auto& spellings = Enum<T>::read_names;
            constexpr auto& index_of = Enum<T>::read_index;
            static_assert(spellings.size() == index_of.size(), "one member per accepted spelling");
            out = static_cast<T>(TRY(read_enum_index(r, std::span<const std::string_view>(spellings.data(), spellings.size()),
                                                     std::span<const std::uint8_t>(index_of.data(), index_of.size()))));
        } else {
            out = static_cast<T>(TRY(read_enum_index(r, enum_names<T>())));
        }
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        out = TRY(r.read_bool(Expected{"a boolean"}));
        return {};
    } else if constexpr (std::is_same_v<T, char32_t>) {
        return read_char(r, out);
    } else if constexpr (std::is_integral_v<T>) {
        return read_int(r, out, int_word<T>());
    } else if constexpr (std::is_same_v<T, float>) {
        out = TRY(r.read_f32(Expected{"f32"}));
        return {};
    } else if constexpr (std::is_same_v<T, double>) {
        out = TRY(r.read_f64(Expected{"f64"}));
        return {};
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = std::string(TRY(r.read_string(Expected{"a string"})));
        return {};
    } else if constexpr (std::is_same_v<T, base::OptStr>) {
        return read_opt_str(r, out);
    } else if constexpr (std::is_same_v<T, Value>) {
        out = TRY(r.read_value());
        return {};
    } else if constexpr (IsOptional<T>::value || Holder<T>) {
        if (TRY(r.read_null())) {
            out.reset();
            return {};
        }
        return read_held(r, out);
    } else if constexpr (IsCow<T>::value) {
        out = T(TRY(read_shared<std::remove_cvref_t<decltype(*out)>>(r)));
        return {};
    } else if constexpr (std::is_same_v<T, base::Bytes>) {
        return read_bytes(r, out);
    } else if constexpr (IsVector<T>::value) {
        using Item = typename T::value_type;
        TRY(r.begin_array(Expected{"a sequence"}));
        std::size_t n = 0;
        while (TRY(r.next_element())) {
            if (n == 0)
                out.reserve(first_capacity<Item>());
            if constexpr (IsCow<Item>::value) {
                // A default handle holds a record of its own, which reading would only replace.
                out.emplace_back(TRY(read_shared<std::remove_cvref_t<decltype(*std::declval<Item&>())>>(r)));
            } else {
                Item item{};
                TRY(read_into(r, item));
                out.push_back(std::move(item));
            }
            ++n;
        }
        return r.end_array(n);
    } else if constexpr (IsStdArray<T>::value || IsPair<T>::value) {
        static const std::string expected_text = IsPair<T>::value
                                                     ? std::string("a tuple of size 2")
                                                     : "an array of length " + std::to_string(std::tuple_size_v<T>);
        constexpr std::size_t N = std::tuple_size_v<T>;
        TRY(r.begin_array(Expected{expected_text}));
        Result<void> result;
        auto step = [&](auto& item, std::size_t position) -> Result<void> {
            if (!TRY(r.next_element()))
                return tl::make_unexpected(r.error_in(Container::Array, invalid_length(position, Expected{expected_text})));
            return read_into(r, item);
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((result = result ? step(std::get<I>(out), I) : result), ...);
        }(std::make_index_sequence<N>());
        TRY(std::move(result));
        return r.end_array(N);
    } else if constexpr (IsMap<T>::value) {
        using K = std::remove_const_t<typename T::value_type::first_type>;
        TRY(r.begin_object(Expected{"a map"}));
        while (auto key = TRY(read_map_key<K>(r))) {
            TRY(r.begin_value());
            typename T::value_type::second_type item{};
            TRY(read_into(r, item));
            out.insert_or_assign(std::move(*key), std::move(item));
        }
        return r.end_object();
    } else {
        static_assert(sizeof(T) == 0, "no JSON rule for this type: declare it or give the field a codec");
    }
}

template <typename T>
[[nodiscard]] Result<void> write_any(Writer& w, const T& v)
{
    using namespace detail;
    if constexpr (DeclaredRecord<T>) {
        return write_record(w, &v, record_desc<T>);
    } else if constexpr (DeclaredVariant<T>) {
        return detail::write_variant(w, &v, variant_desc<T>);
    } else if constexpr (DeclaredEnum<T>) {
        return w.string(enum_name(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        return w.boolean(v);
    } else if constexpr (std::is_same_v<T, char32_t>) {
        return write_char(w, v);
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>)
            return w.i64(v);
        else
            return w.u64(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return w.f32(v);
    } else if constexpr (std::is_same_v<T, double>) {
        return w.f64(v);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        return w.string(v);
    } else if constexpr (std::is_same_v<T, base::OptStr>) {
        return v.has_value() ? w.string(v.view()) : w.null();
    } else if constexpr (std::is_same_v<T, Value>) {
        return w.value(v);
    } else if constexpr (IsOptional<T>::value || Holder<T>) {
        if (!v.has_value())
            return w.null();
        return write_any(w, *v);
    } else if constexpr (IsCow<T>::value) {
        using Held = std::remove_cvref_t<decltype(*v)>;
        if constexpr (share_repeats<Held>) {
            if (w.form() == Form::Compact)
                return write_repeated(static_cast<CompactWriter&>(w), v);
        }
        return write_any(w, *v);
    } else if constexpr (std::is_same_v<T, base::Bytes>) {
        return write_bytes(w, v);
    } else if constexpr (IsVector<T>::value) {
        TRY(w.begin_array());
        for (const auto& item : v) {
            TRY(w.element());
            TRY(write_any(w, static_cast<const typename T::value_type&>(item)));
        }
        return w.end_array();
    } else if constexpr (IsStdArray<T>::value || IsPair<T>::value) {
        TRY(w.begin_array());
        Result<void> result;
        auto step = [&](const auto& item) -> Result<void> {
            TRY(w.element());
            return write_any(w, item);
        };
        std::apply([&](const auto&... items) { ((result = result ? step(items) : result), ...); }, v);
        TRY(std::move(result));
        return w.end_array();
    } else if constexpr (IsMap<T>::value) {
        TRY(w.begin_object());
        for (const auto& [key, item] : v) {
            TRY(w.key(key_text(key)));
            TRY(write_any(w, item));
        }
        return w.end_object();
    } else {
        static_assert(sizeof(T) == 0, "no JSON rule for this type: declare it or give the field a codec");
    }
}

// Whole-input reading: one value, then only white space ("trailing characters" otherwise).
template <typename T>
[[nodiscard]] Result<T> read_json(std::string_view text)
{
    TextReader reader(text);
    T out{};
    TRY(read_into(reader, out));
    TRY(reader.finish());
    return out;
}

// The same from a stream, read whole through the caller's buffer (closed in every case).
template <typename T>
[[nodiscard]] Result<T> read_json(ByteStream& stream, std::span<char> buffer, std::size_t limit)
{
    const std::string text = TRY(read_all(stream, buffer, limit));
    return read_json<T>(text);
}

template <typename T>
[[nodiscard]] Result<T> read_tree(const Value& value)
{
    TreeReader reader(value);
    T out{};
    TRY(read_into(reader, out));
    return out;
}

template <typename T>
[[nodiscard]] std::string to_pretty(const T& v)
{
    PrettyWriter w;
    MUST(write_any(w, v));
    return w.take();
}

template <typename T>
[[nodiscard]] Result<void> to_compact(const T& v, Sink& sink)
{
    CompactWriter w(sink);
    return write_any(w, v);
}

template <typename T>
[[nodiscard]] std::string to_compact_string(const T& v)
{
    StringSink sink;
    MUST(to_compact(v, sink));
    return sink.take();
}

template <typename T>
[[nodiscard]] Value to_tree(const T& v)
{
    TreeWriter w;
    MUST(write_any(w, v));
    return w.take();
}

// Field-by-field equality for records (operator== for everything else).
template <typename T>
[[nodiscard]] bool equal(const T& a, const T& b)
{
    if constexpr (DeclaredRecord<T>) {
        bool same = true;
        for_each_field<T>([&](const auto& f) { same = same && equal(f.get(a), f.get(b)); });
        return same;
    } else {
        return a == b;
    }
}

namespace detail {

template <typename T>
void dump_into(std::string& out, const std::string& path, const T& v)
{
    if constexpr (DeclaredRecord<T>) {
        for_each_field<T>([&](const auto& f) {
            dump_into(out, path.empty() ? std::string(f.key) : path + "." + std::string(f.key), f.get(v));
        });
    } else if constexpr ((IsOptional<T>::value || Holder<T>) && !std::is_same_v<T, base::Bytes>) {
        if (!v.has_value())
            out.append(path).append(" = none\n");
        else
            dump_into(out, path, *v);
    } else if constexpr (IsCow<T>::value) {
        dump_into(out, path, *v);
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, std::vector<std::uint8_t>>) {
        if (v.empty())
            out.append(path).append(" = []\n");
        for (std::size_t i = 0; i < v.size(); ++i)
            dump_into(out, path + "[" + std::to_string(i) + "]", static_cast<const typename T::value_type&>(v[i]));
    } else {
        out.append(path).append(" = ").append(scalar_text(v)).append("\n");
    }
}

}

// One "path = value" line per leaf, in table order, every field included: for test failures and
// logs of the model's shape (never of document text in production logs).
template <typename T>
[[nodiscard]] std::string debug_dump(const T& v)
{
    std::string out;
    detail::dump_into(out, std::string(), v);
    return out;
}

}
