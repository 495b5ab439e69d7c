#pragma once

#include "json/error.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace calvera::json {

class Value;

struct Member;

// Object members, kept in ascending byte order of their keys, one value per key.
class Object {
public:
    Object() = default;
    Object(std::initializer_list<std::pair<std::string_view, Value>> members);

    [[nodiscard]] const Value* get(std::string_view key) const;
    [[nodiscard]] Value* get(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return get(key) != nullptr; }
    // Inserts or replaces; returns the stored value.
    Value& set(std::string key, Value value);
    // The value under `key`, inserted as null when absent.
    Value& operator[](std::string_view key);
    bool erase(std::string_view key);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] const std::vector<Member>& members() const { return m_members; }
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    // Takes members in any order; a later member replaces an earlier one with the same key.
    static Object from_unsorted(std::vector<Member> members);

    friend bool operator==(const Object&, const Object&);

private:
    std::vector<Member> m_members;
};

using Array = std::vector<Value>;

// A JSON value: what command parameters and results, settings and automation messages carry.
// Integers keep their sign and magnitude (non-negative ones are u64), floats are f64.
class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, U64, I64, F64, String, Array, Object };

    Value() noexcept {}
    Value(std::nullptr_t) noexcept {}
    Value(bool v) noexcept : m_type(Type::Bool) { m_u.b = v; }
    template <typename I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    Value(I v) noexcept
    {
        if constexpr (std::is_signed_v<I>) {
            if (v < 0) {
                m_type = Type::I64;
                m_u.i = v;
                return;
            }
        }
        m_type = Type::U64;
        m_u.u = static_cast<std::uint64_t>(v);
    }
    Value(double v) noexcept : m_type(Type::F64) { m_u.f = v; }
    Value(float v) noexcept : Value(static_cast<double>(v)) {}
    Value(std::string_view v);
    Value(const std::string& v) : Value(std::string_view(v)) {}
    Value(const char* v) : Value(std::string_view(v)) {}
    Value(Array v);
    Value(Object v);

    static Value array(std::initializer_list<Value> items = {});
    static Value object(std::initializer_list<std::pair<std::string_view, Value>> members = {});

    Value(const Value& other);
    Value(Value&& other) noexcept : m_type(other.m_type), m_u(other.m_u) { other.m_type = Type::Null; }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { destroy(); }

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool is_null() const { return m_type == Type::Null; }
    [[nodiscard]] bool is_bool() const { return m_type == Type::Bool; }
    [[nodiscard]] bool is_u64() const { return m_type == Type::U64; }
    [[nodiscard]] bool is_i64() const { return m_type == Type::I64; }
    [[nodiscard]] bool is_f64() const { return m_type == Type::F64; }
    [[nodiscard]] bool is_number() const { return m_type == Type::U64 || m_type == Type::I64 || m_type == Type::F64; }
    [[nodiscard]] bool is_string() const { return m_type == Type::String; }
    [[nodiscard]] bool is_array() const { return m_type == Type::Array; }
    [[nodiscard]] bool is_object() const { return m_type == Type::Object; }

    [[nodiscard]] std::optional<bool> as_bool() const;
    // An integer that fits; none for floats.
    [[nodiscard]] std::optional<std::uint64_t> as_u64() const;
    [[nodiscard]] std::optional<std::int64_t> as_i64() const;
    // Any number, widened.
    [[nodiscard]] std::optional<double> as_f64() const;
    [[nodiscard]] std::optional<std::string_view> as_string() const;
    [[nodiscard]] const Array* as_array() const { return is_array() ? m_u.a : nullptr; }
    [[nodiscard]] Array* as_array() { return is_array() ? m_u.a : nullptr; }
    [[nodiscard]] const Object* as_object() const { return is_object() ? m_u.o : nullptr; }
    [[nodiscard]] Object* as_object() { return is_object() ? m_u.o : nullptr; }

    // A member of an object; null when this is not an object or has no such key.
    [[nodiscard]] const Value* get(std::string_view key) const;
    [[nodiscard]] Value* get(std::string_view key);
    // An element of an array; null when out of range or not an array.
    [[nodiscard]] const Value* at(std::size_t index) const;

    // Builders: set() turns a null into an object, push() a null into an array.
    Value& set(std::string key, Value value);
    Value& push(Value value);
    Value& operator[](std::string_view key);

    // Raw access, valid only for the matching type.
    [[nodiscard]] std::uint64_t u64() const { return m_u.u; }
    [[nodiscard]] std::int64_t i64() const { return m_u.i; }
    [[nodiscard]] double f64() const { return m_u.f; }
    [[nodiscard]] bool boolean() const { return m_u.b; }
    [[nodiscard]] std::string_view str() const { return std::string_view(m_u.s->data, m_u.s->size); }

    // Text forms: keys come out in the object's (sorted) order.
    [[nodiscard]] std::string to_pretty() const;
    [[nodiscard]] std::string to_compact() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    // A string in one allocation: its length, then its bytes.
    struct Str {
        std::size_t size;
        char data[1];
        static Str* make(std::string_view text);
        static void free(Str* s) noexcept;
    };
    void destroy() noexcept;

    Type m_type = Type::Null;
    union U {
        bool b;
        std::uint64_t u;
        std::int64_t i;
        double f;
        Str* s;
        Array* a;
        Object* o;
    } m_u{.u = 0};
};

static_assert(sizeof(Value) == 16);

struct Member {
    std::string key;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

inline std::size_t Object::size() const { return m_members.size(); }
inline bool Object::empty() const { return m_members.empty(); }
inline std::vector<Member>::const_iterator Object::begin() const { return m_members.begin(); }
inline std::vector<Member>::const_iterator Object::end() const { return m_members.end(); }

// Reads one whole JSON text: exactly one value, then only white space. Errors carry the position.
[[nodiscard]] Result<Value> parse(std::string_view text);

}
