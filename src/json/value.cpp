/*
 * Holds JSON in memory as a tagged union: numbers and booleans sit in the value itself, while a
 * string, array or object is a heap block owned by one value. Copying clones the whole tree;
 * moving hands over the pointer and leaves null behind. Objects are vectors sorted by key without
 * repeats, and both the binary searches and object equality rest on that order. Text comes in
 * through parse(), which drives a TextReader, and goes out through write_value() with a pretty or
 * a compact writer.
 */
#include "json/value.h"

#include "base/try.h"
#include "json/text_reader.h"
#include "json/writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace calvera::json {

namespace {

// Compares a stored key with a bare view, so that a lookup builds no Member or string.
struct KeyLess {
    bool operator()(const Member& m, std::string_view k) const { return m.key < k; }
};

}

Object::Object(std::initializer_list<std::pair<std::string_view, Value>> members)
{
    m_members.reserve(members.size());
    // Going through set() lets the list come in any order, and the last of two equal keys wins.
    for (const auto& [key, value] : members)
        set(std::string(key), value);
}

// lower_bound gives the first key not below the wanted one, so the equality test decides whether
// it is present. The pointer leads into the vector: a later insert or erase can leave it dangling.
const Value* Object::get(std::string_view key) const
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    return it != m_members.end() && it->key == key ? &it->value : nullptr;
}

Value* Object::get(std::string_view key)
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    return it != m_members.end() && it->key == key ? &it->value : nullptr;
}

Value& Object::set(std::string key, Value value)
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), std::string_view(key), KeyLess{});
    if (it != m_members.end() && it->key == key) {
        it->value = std::move(value);
        return it->value;
    }
    // With keys a and c, setting b finds c, and inserting in front of it keeps the order without a
    // sort. The key is moved only here, after the last comparison that reads it.
    return m_members.insert(it, Member{std::move(key), std::move(value)})->value;
}

Value& Object::operator[](std::string_view key)
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    if (it != m_members.end() && it->key == key)
        return it->value;
    // The view becomes an owned string only when the key is absent.
    return m_members.insert(it, Member{std::string(key), Value()})->value;
}

bool Object::erase(std::string_view key)
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    if (it == m_members.end() || it->key != key)
        return false;
    m_members.erase(it);
    return true;
}

Object Object::from_unsorted(std::vector<Member> members)
{
    Object out;
    auto less = [](const Member& a, const Member& b) { return a.key < b.key; };
    // Most callers build their members in key order already: one pass that finds every key above
    // the one before it proves the list sorted and free of repeats, and it is taken as it is.
    const auto descent = std::adjacent_find(members.begin(), members.end(),
                                            [](const Member& a, const Member& b) { return !(a.key < b.key); });
    if (descent == members.end()) {
        out.m_members = std::move(members);
        return out;
    }
    if (members.size() <= 16) {
        // Objects are small: an insertion sort keeps equal keys in text order without a buffer.
        for (std::size_t i = 1; i < members.size(); ++i) {
            if (!less(members[i], members[i - 1]))
                continue;
            // The strict comparison below stops at an equal key, which keeps the earlier member in
            // front.
            Member moving = std::move(members[i]);
            std::size_t j = i;
            for (; j > 0 && less(moving, members[j - 1]); --j)
                members[j] = std::move(members[j - 1]);
            members[j] = std::move(moving);
        }
    } else if (!std::is_sorted(members.begin(), members.end(), less)) {
        std::stable_sort(members.begin(), members.end(), less);
    }
    // Equal keys are adjacent in their text order: the last of each run wins.
    std::size_t out_n = 0;
    // Compacts in place, with out_n members kept so far. Sorted input a:1, a:3, b:2 keeps a,
    // overwrites its value with 3, moves b from slot 2 to slot 1 and ends with out_n at 2. While
    // nothing has been dropped, out_n equals i and no member is moved onto itself.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (out_n > 0 && members[out_n - 1].key == members[i].key)
            members[out_n - 1].value = std::move(members[i].value);
        else if (out_n != i)
            members[out_n++] = std::move(members[i]);
        else
            ++out_n;
    }
    members.resize(out_n);
    out.m_members = std::move(members);
    return out;
}

bool operator==(const Object& a, const Object& b) { return a.m_members == b.m_members; }

Value::Str* Value::Str::make(std::string_view text)
{
    // One block for header, bytes and terminator: with an 8-byte size, "abc" takes 8 + 3 + 1 = 12
    // bytes. The terminator is not counted in size, so the text may itself hold zero bytes.
    void* raw = ::operator new(offsetof(Str, data) + text.size() + 1);
    Str* s = static_cast<Str*>(raw);
    s->size = text.size();
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!text.empty())
        std::memcpy(s->data, text.data(), text.size());
    s->data[text.size()] = '\0';
    return s;
}

void Value::Str::free(Str* s) noexcept { ::operator delete(s); }

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> members)
{
    return Value(Object(members));
}

Value::Value(std::string_view v) : m_type(Type::String) { m_u.s = Str::make(v); }
Value::Value(Array v) : m_type(Type::Array) { m_u.a = new Array(std::move(v)); }
Value::Value(Object v) : m_type(Type::Object) { m_u.o = new Object(std::move(v)); }

// Copying the union whole settles the scalar types. For the others it copies a pointer owned by
// the other value, which the switch must replace with a clone, or both would free it.
Value::Value(const Value& other) : m_type(other.m_type), m_u(other.m_u)
{
    switch (m_type) {
    case Type::String: m_u.s = Str::make(other.str()); break;
    case Type::Array: m_u.a = new Array(*other.m_u.a); break;
    case Type::Object: m_u.o = new Object(*other.m_u.o); break;
    default: break;
    }
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // The copy is complete before anything is freed, so a failed allocation leaves this value
        // as it was, and the source may be an element inside this very value.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        destroy();
        m_type = other.m_type;
        m_u = other.m_u;
        // The pointer now belongs here; as null, the source frees nothing when it is destroyed.
        other.m_type = Type::Null;
    }
    return *this;
}

void Value::destroy() noexcept
{
    switch (m_type) {
    case Type::String: Str::free(m_u.s); break;
    case Type::Array: delete m_u.a; break;
    case Type::Object: delete m_u.o; break;
    default: break;
    }
    // Makes a second call harmless, since the freed pointer is no longer looked at.
    m_type = Type::Null;
}

std::optional<bool> Value::as_bool() const
{
    if (m_type == Type::Bool)
        return m_u.b;
    return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const
{
    if (m_type == Type::U64)
        return m_u.u;
    return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const
{
    if (m_type == Type::I64)
        return m_u.i;
    // Non-negative integers are stored as U64, so they are converted here up to
    // 9223372036854775807; anything larger gives none.
    if (m_type == Type::U64 && m_u.u <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(m_u.u);
    return std::nullopt;
}

std::optional<double> Value::as_f64() const
{
    switch (m_type) {
    // Above 2^53 an integer may be rounded: 9007199254740993 becomes 9007199254740992.
    case Type::U64: return static_cast<double>(m_u.u);
    case Type::I64: return static_cast<double>(m_u.i);
    case Type::F64: return m_u.f;
    default: return std::nullopt;
    }
}

std::optional<std::string_view> Value::as_string() const
{
    // The view points into this value's own block and ends with it.
    if (m_type == Type::String)
        return str();
    return std::nullopt;
}

const Value* Value::get(std::string_view key) const { return is_object() ? m_u.o->get(key) : nullptr; }
Value* Value::get(std::string_view key) { return is_object() ? m_u.o->get(key) : nullptr; }

const Value* Value::at(std::size_t index) const
{
    return is_array() && index < m_u.a->size() ? &(*m_u.a)[index] : nullptr;
}

// Returns this value rather than the stored member, so that calls can be chained. A value that is
// neither null nor an object fails the assertion.
Value& Value::set(std::string key, Value value)
{
    if (is_null())
        *this = Value(Object());
    CALVERA_ASSERT(is_object());
    m_u.o->set(std::move(key), std::move(value));
    return *this;
}

Value& Value::push(Value value)
{
    if (is_null())
        *this = Value(Array());
    CALVERA_ASSERT(is_array());
    m_u.a->push_back(std::move(value));
    return *this;
}

Value& Value::operator[](std::string_view key)
{
    if (is_null())
        *this = Value(Object());
    CALVERA_ASSERT(is_object());
    return (*m_u.o)[key];
}

bool operator==(const Value& a, const Value& b)
{
    // Types are compared before contents, so the integer 1 and the float 1.0 differ.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.m_u.b == b.m_u.b;
    case Value::Type::U64: return a.m_u.u == b.m_u.u;
    case Value::Type::I64: return a.m_u.i == b.m_u.i;
    // Plain float comparison: a NaN is unequal even to itself, and so is any tree that holds one.
    case Value::Type::F64: return a.m_u.f == b.m_u.f;
    case Value::Type::String: return a.str() == b.str();
    case Value::Type::Array: return *a.m_u.a == *b.m_u.a;
    // Both sides are sorted, so the order in which members were added does not matter.
    case Value::Type::Object: return *a.m_u.o == *b.m_u.o;
    }
    return false;
}

std::string Value::to_pretty() const
{
    PrettyWriter w;
    MUST(write_value(w, *this));
    return w.take();
}

std::string Value::to_compact() const
{
    // Declared before the writer, so that it outlives it: the writer's destructor still touches
    // the sink.
    StringSink sink;
    CompactWriter w(sink);
    MUST(write_value(w, *this));
    return sink.take();
}

[[nodiscard]] Result<Value> parse(std::string_view text)
{
    TextReader reader(text);
    auto value = TRY(reader.read_value());
    // The value is handed out only if finish() succeeds too.
    TRY(reader.finish());
    return value;
}

}
