#pragma once

// The generic readers and writers over field tables. This header is heavy: include it only from
// .cpp files. A record module instantiates the templates once per top-level record it exports and
// hands out plain functions, so that its header stays light:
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
// Nested records, enumerations and tagged unions are instantiated with their parent; what a record
// needs is only its declarations (json/fields.h) visible where the parent is instantiated.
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
#include "base/utf8.h"
#include "json/error.h"
#include "json/fields.h"
#include "json/reader.h"
#include "json/stream.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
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

template <typename T>
struct IsVariant : std::false_type {};
template <typename... A>
struct IsVariant<std::variant<A...>> : std::true_type {};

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

template <std::size_t N>
struct CountText {
    static inline const std::string with = N == 1 ? std::string(" with 1 element")
                                                  : " with " + std::to_string(N) + " elements";
};

inline std::string_view struct_prefix(std::string_view name)
{
    return name.find("::") != std::string_view::npos ? "struct variant " : "struct ";
}

template <DeclaredRecord T>
Expected record_expected()
{
    return Expected{struct_prefix(Record<T>::name), Record<T>::name};
}

template <DeclaredRecord T>
constexpr bool optional_needs_element()
{
    if constexpr (requires { Record<T>::array_form; }) {
        return Record<T>::array_form == ArrayForm::OptionalNeedsElement;
    } else {
        bool any_required = false;
        apply_fields(Record<T>::fields, [&](const auto&... f) { ((any_required = any_required || f.presence == Presence::Required), ...); });
        return any_required;
    }
}

template <DeclaredRecord T>
constexpr auto field_keys()
{
    constexpr std::size_t N = field_count<T>();
    std::array<std::string_view, N> keys{};
    std::size_t i = 0;
    apply_fields(Record<T>::fields, [&](const auto&... f) { ((keys[i++] = f.key), ...); });
    return keys;
}

template <DeclaredRecord T>
std::size_t field_index(std::string_view key)
{
    static constexpr auto keys = field_keys<T>();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return i;
    }
    return keys.size();
}

// Calls fn(field) for the field at a runtime index.
template <DeclaredRecord T, typename Fn, std::size_t... I>
decltype(auto) with_field_impl(std::size_t index, Fn&& fn, std::index_sequence<I...>)
{
    using R = decltype(fn(get_field<0>(Record<T>::fields)));
    if constexpr (std::is_void_v<R>) {
        (void)((index == I ? (fn(get_field<I>(Record<T>::fields)), true) : false) || ...);
    } else {
        R result{};
        (void)((index == I ? (result = fn(get_field<I>(Record<T>::fields)), true) : false) || ...);
        return result;
    }
}

template <DeclaredRecord T, typename Fn>
decltype(auto) with_field(std::size_t index, Fn&& fn)
{
    return with_field_impl<T>(index, std::forward<Fn>(fn), std::make_index_sequence<field_count<T>()>());
}

template <typename I>
Result<void> read_int(Reader& r, I& out, std::string_view word);

template <typename F>
constexpr bool has_codec = !std::is_same_v<typename F::Codec, DefaultCodec>;

template <typename F, typename M>
Result<void> read_member(Reader& r, M& m, Presence presence)
{
    if constexpr (std::is_same_v<typename F::Codec, UsizeCodec>) {
        return read_int(r, m, "usize");
    } else if constexpr (Holder<M> && !has_codec<F>) {
        // A required owned record is never null; the holder only keeps it small.
        if (presence == Presence::Required) {
            Inner<M> inner{};
            TRY(read_into(r, inner));
            m = M(std::move(inner));
            return {};
        }
        return read_into(r, m);
    } else if constexpr (!has_codec<F>) {
        return read_into(r, m);
    } else if constexpr (IsOptional<M>::value || Holder<M>) {
        if (TRY(r.read_null())) {
            m.reset();
            return {};
        }
        Inner<M> inner{};
        TRY(F::Codec::read(r, inner));
        m = M(std::move(inner));
        return {};
    } else {
        return F::Codec::read(r, m);
    }
}

template <typename F, typename M>
Result<void> write_member(Writer& w, const M& m)
{
    if constexpr (!has_codec<F> || std::is_same_v<typename F::Codec, UsizeCodec>) {
        return write_any(w, m);
    } else if constexpr (IsOptional<M>::value || Holder<M>) {
        if (!m.has_value())
            return w.null();
        return F::Codec::write(w, *m);
    } else {
        return F::Codec::write(w, m);
    }
}

template <typename F, typename R>
bool omitted(const F& f, const R& record)
{
    using M = typename F::Member;
    const M& m = f.get(record);
    switch (f.omit) {
    case Omit::Never:
    case Omit::NullWhenUnset: return false;
    case Omit::WhenUnset: return !is_set(m);
    case Omit::WhenEmptyOrFalse:
        if constexpr (requires { F::Codec::is_empty(m); }) {
            return F::Codec::is_empty(m);
        } else if constexpr (MaybeUnset<M>) {
            return !is_set(m);
        } else if constexpr (std::is_same_v<M, bool>) {
            return !m;
        } else if constexpr (requires { m.empty(); }) {
            return m.empty();
        } else if constexpr (std::is_same_v<M, base::Bytes>) {
            return !m || m->empty();
        } else if constexpr (std::equality_comparable<M> && std::is_default_constructible_v<M>) {
            return m == M{};
        } else {
            return false;
        }
    }
    return false;
}

template <DeclaredRecord T>
Result<void> read_record(Reader& r, T& out)
{
    constexpr std::size_t N = field_count<T>();
    const Expected expected = record_expected<T>();
    const Container form = TRY(r.begin_record(expected));
    if (form == Container::Object) {
        std::array<bool, N> seen{};
        while (auto key = TRY(r.next_key())) {
            const std::size_t index = field_index<T>(*key);
            if (index == N) {
                TRY(r.begin_value());
                TRY(r.skip_value());
                continue;
            }
            if (seen[index])
                return tl::make_unexpected(r.error_in(Container::Object, duplicate_field(*key)));
            seen[index] = true;
            TRY(r.begin_value());
            TRY(with_field<T>(index, [&](const auto& f) -> Result<void> {
                using F = std::remove_cvref_t<decltype(f)>;
                return read_member<F>(r, f.get(out), f.presence);
            }));
        }
        TRY(r.end_object());
        std::size_t missing = N;
        std::size_t i = 0;
        for_each_field<T>([&](const auto& f) {
            if (!seen[i] && f.presence == Presence::Required && missing == N)
                missing = i;
            ++i;
        });
        if (missing < N)
            return tl::make_unexpected(r.error(missing_field(field_keys<T>()[missing])));
        return {};
    }
    bool ended = false;
    std::size_t i = 0;
    constexpr bool needs_element = optional_needs_element<T>();
    auto step = [&](const auto& f) -> Result<void> {
        using F = std::remove_cvref_t<decltype(f)>;
        const std::size_t position = i++;
        if (!ended)
            ended = !TRY(r.next_element());
        if (!ended)
            return read_member<F>(r, f.get(out), f.presence);
        const bool has_default = f.presence == Presence::Defaulted ||
                                 (f.presence == Presence::Optional && !needs_element);
        if (has_default)
            return {};
        return tl::make_unexpected(r.error_in(
            Container::Array, invalid_length(position, Expected{expected.a, expected.b, CountText<N>::with})));
    };
    Result<void> result;
    apply_fields(Record<T>::fields, [&](const auto&... f) { ((result = result ? step(f) : result), ...); });
    TRY(std::move(result));
    return r.end_array(N);
}

// A record's fields, each at its position, as a tuple variant's data.
template <DeclaredRecord T>
Result<void> read_tuple(Reader& r, T& out, std::string_view name)
{
    constexpr std::size_t N = field_count<T>();
    // Text names the variant in this message; buffered content, where such variants are usually
    // read, says only what kind of data it wanted.
    TRY(r.begin_array(r.route() == Route::Text ? Expected{"tuple variant ", name} : Expected{"tuple variant"}));
    std::size_t i = 0;
    auto step = [&](const auto& f) -> Result<void> {
        using F = std::remove_cvref_t<decltype(f)>;
        const std::size_t position = i++;
        if (!TRY(r.next_element()))
            return tl::make_unexpected(r.error_in(
                Container::Array, invalid_length(position, Expected{"tuple variant ", name, CountText<N>::with})));
        return read_member<F>(r, f.get(out), f.presence);
    };
    Result<void> result;
    apply_fields(Record<T>::fields, [&](const auto&... f) { ((result = result ? step(f) : result), ...); });
    TRY(std::move(result));
    return r.end_array(N);
}

template <typename Alt>
constexpr bool is_unit_alternative()
{
    if constexpr (std::is_same_v<Alt, std::monostate>)
        return true;
    else
        return field_count<Alt>() == 0;
}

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

// Reads the alternative at `index` into `var`.
template <typename VT, typename Fn, std::size_t... I>
Result<void> with_alternative_impl(std::size_t index, Fn&& fn, std::index_sequence<I...>)
{
    Result<void> result;
    (void)((index == I ? (result = fn(std::integral_constant<std::size_t, I>{}), true) : false) || ...);
    return result;
}

template <typename VT, typename Fn>
Result<void> with_alternative(std::size_t index, Fn&& fn)
{
    return with_alternative_impl<VT>(index, std::forward<Fn>(fn), std::make_index_sequence<std::variant_size_v<VT>>());
}

template <DeclaredVariant V>
Result<void> read_variant(Reader& r, V& out)
{
    auto& var = variant_of(out);
    using VT = std::remove_cvref_t<decltype(var)>;
    constexpr auto& names = Variant<V>::names;
    static_assert(names.size() == std::variant_size_v<VT>, "one name per alternative");
    const std::span<const std::string_view> name_span(names.data(), names.size());
    if constexpr (Variant<V>::tagging == Tagging::Internal) {
        TaggedHead head = TRY(r.begin_tagged(Variant<V>::tag, Expected{"internally tagged enum ", Variant<V>::name},
                                             name_span));
        ContentReader& c = head.content;
        return with_alternative<VT>(head.index, [&](auto I) -> Result<void> {
            using Alt = std::variant_alternative_t<decltype(I)::value, VT>;
            Alt alt{};
            if constexpr (is_unit_alternative<Alt>()) {
                // A variant without data ignores the members beside its tag.
                if (TRY(c.begin_record(Expected{"unit"})) == Container::Object) {
                    while (TRY(c.next_key()))
                        TRY(c.skip_value());
                    TRY(c.end_object());
                } else {
                    TRY(c.end_array(0));
                }
            } else {
                TRY(read_record(c, alt));
            }
            var.template emplace<decltype(I)::value>(std::move(alt));
            return {};
        });
    } else {
        const EnumHead head = TRY(r.begin_enum());
        const auto index = find_name(name_span, head.name);
        if (!index)
            return tl::make_unexpected(r.error(unknown_variant(head.name, name_span)));
        return with_alternative<VT>(*index, [&](auto I) -> Result<void> {
            using Alt = std::variant_alternative_t<decltype(I)::value, VT>;
            Alt alt{};
            constexpr bool tuple = Variant<V>::tagging == Tagging::ExternalTuple;
            if (!head.has_payload) {
                if constexpr (!is_unit_alternative<Alt>()) {
                    const bool own = struct_prefix(Record<Alt>::name) == std::string_view("struct variant ");
                    return tl::make_unexpected(r.error(invalid_type(
                        Unexpected::unit_variant(),
                        Expected{tuple ? "tuple variant" : own ? "struct variant" : "newtype variant"})));
                }
            } else {
                TRY(r.begin_value());
                if constexpr (is_unit_alternative<Alt>()) {
                    TRY(r.unit_payload());
                } else if constexpr (tuple) {
                    TRY(read_tuple(r, alt, Record<Alt>::name));
                } else {
                    TRY(read_record(r, alt));
                }
                TRY(r.end_enum());
            }
            var.template emplace<decltype(I)::value>(std::move(alt));
            return {};
        });
    }
}

template <DeclaredEnum E>
Result<void> read_enum(Reader& r, E& out)
{
    constexpr auto& names = Enum<E>::names;
    const std::span<const std::string_view> name_span(names.data(), names.size());
    const EnumHead head = TRY(r.begin_enum());
    const auto index = find_name(name_span, head.name);
    if (!index)
        return tl::make_unexpected(r.error(unknown_variant(head.name, name_span)));
    if (head.has_payload) {
        TRY(r.begin_value());
        TRY(r.unit_payload());
        TRY(r.end_enum());
    }
    out = static_cast<E>(*index);
    return {};
}

template <typename I>
Result<void> read_int(Reader& r, I& out, std::string_view word)
{
    const Expected expected{word};
    const Number n = TRY(r.read_number(expected));
    switch (n.kind) {
    case Number::Kind::U64:
        if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            return tl::make_unexpected(r.error(invalid_value(n.unexpected(), expected)));
        out = static_cast<I>(n.u);
        return {};
    case Number::Kind::I64:
        if constexpr (std::is_signed_v<I>) {
            if (n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
                out = static_cast<I>(n.i);
                return {};
            }
        }
        return tl::make_unexpected(r.error(invalid_value(n.unexpected(), expected)));
    case Number::Kind::F64: break;
    }
    return tl::make_unexpected(r.error(invalid_type(n.unexpected(), expected)));
}

template <typename K>
Result<std::optional<K>> read_map_key(Reader& r)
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
        auto key = TRY(r.next_key());
        if (!key)
            return std::nullopt;
        constexpr auto& names = Enum<K>::names;
        const std::span<const std::string_view> name_span(names.data(), names.size());
        const auto index = find_name(name_span, *key);
        if (!index)
            return tl::make_unexpected(r.error(unknown_variant(*key, name_span)));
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

// Record writing, every field the omission rules keep, in table order.
template <DeclaredRecord T>
Result<void> write_fields(Writer& w, const T& v)
{
    Result<void> result;
    auto step = [&](const auto& f) -> Result<void> {
        using F = std::remove_cvref_t<decltype(f)>;
        if (omitted(f, v))
            return {};
        TRY(w.key(f.key));
        return write_member<F>(w, f.get(v));
    };
    apply_fields(Record<T>::fields, [&](const auto&... f) { ((result = result ? step(f) : result), ...); });
    return result;
}

template <DeclaredVariant V>
Result<void> write_variant(Writer& w, const V& v)
{
    const auto& var = variant_of(v);
    constexpr auto& names = Variant<V>::names;
    const std::string_view name = names[var.index()];
    return std::visit(
        [&](const auto& alt) -> Result<void> {
            using Alt = std::remove_cvref_t<decltype(alt)>;
            if constexpr (Variant<V>::tagging == Tagging::Internal) {
                TRY(w.begin_object());
                TRY(w.key(Variant<V>::tag));
                TRY(w.string(name));
                if constexpr (!std::is_same_v<Alt, std::monostate>)
                    TRY(write_fields(w, alt));
                return w.end_object();
            } else {
                if constexpr (is_unit_alternative<Alt>()) {
                    return w.string(name);
                } else {
                    TRY(w.begin_object());
                    TRY(w.key(name));
                    if constexpr (Variant<V>::tagging == Tagging::ExternalTuple) {
                        TRY(w.begin_array());
                        Result<void> result;
                        auto step = [&](const auto& f) -> Result<void> {
                            using F = std::remove_cvref_t<decltype(f)>;
                            TRY(w.element());
                            return write_member<F>(w, f.get(alt));
                        };
                        apply_fields(Record<Alt>::fields, [&](const auto&... f) { ((result = result ? step(f) : result), ...); });
                        TRY(std::move(result));
                        TRY(w.end_array());
                    } else {
                        TRY(write_any(w, alt));
                    }
                    return w.end_object();
                }
            }
        },
        var);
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

}

template <typename T>
Result<void> read_into(Reader& r, T& out)
{
    using namespace detail;
    if constexpr (DeclaredRecord<T>) {
        return read_record(r, out);
    } else if constexpr (DeclaredVariant<T>) {
        return read_variant(r, out);
    } else if constexpr (DeclaredEnum<T>) {
        return read_enum(r, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        out = TRY(r.read_bool(Expected{"a boolean"}));
        return {};
    } else if constexpr (std::is_same_v<T, char32_t>) {
        const std::string_view s = TRY(r.read_string(Expected{"a character"}));
        if (s.empty() || base::utf8::next_boundary(s, 0) != s.size())
            return tl::make_unexpected(r.error(invalid_value(Unexpected::of_string(s), Expected{"a character"})));
        out = base::utf8::decode(s, 0).scalar;
        return {};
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
        if (TRY(r.read_null())) {
            out.reset();
            return {};
        }
        out = base::OptStr(TRY(r.read_string(Expected{"a string"})));
        return {};
    } else if constexpr (std::is_same_v<T, Value>) {
        out = TRY(r.read_value());
        return {};
    } else if constexpr (IsOptional<T>::value || Holder<T>) {
        if (TRY(r.read_null())) {
            out.reset();
            return {};
        }
        Inner<T> inner{};
        TRY(read_into(r, inner));
        out = T(std::move(inner));
        return {};
    } else if constexpr (IsCow<T>::value) {
        std::remove_cvref_t<decltype(*out)> inner{};
        TRY(read_into(r, inner));
        out = T(std::move(inner));
        return {};
    } else if constexpr (std::is_same_v<T, base::Bytes>) {
        std::vector<std::uint8_t> bytes;
        TRY(read_into(r, bytes));
        out = base::make_bytes(std::move(bytes));
        return {};
    } else if constexpr (IsVector<T>::value) {
        TRY(r.begin_array(Expected{"a sequence"}));
        std::size_t n = 0;
        while (TRY(r.next_element())) {
            typename T::value_type item{};
            TRY(read_into(r, item));
            out.push_back(std::move(item));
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
Result<void> write_any(Writer& w, const T& v)
{
    using namespace detail;
    if constexpr (DeclaredRecord<T>) {
        TRY(w.begin_object());
        TRY(write_fields(w, v));
        return w.end_object();
    } else if constexpr (DeclaredVariant<T>) {
        return write_variant(w, v);
    } else if constexpr (DeclaredEnum<T>) {
        return w.string(enum_name(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        return w.boolean(v);
    } else if constexpr (std::is_same_v<T, char32_t>) {
        return w.string(base::utf8::encode(v));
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
        return write_any(w, *v);
    } else if constexpr (std::is_same_v<T, base::Bytes>) {
        TRY(w.begin_array());
        if (v) {
            for (std::uint8_t byte : *v) {
                TRY(w.element());
                TRY(w.u64(byte));
            }
        }
        return w.end_array();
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
