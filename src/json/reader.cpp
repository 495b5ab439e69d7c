/*
 * Implements two pull readers with matching operations over JSON that is already parsed:
 * ContentReader walks a Tape, a flat list of tokens in document order, and TreeReader walks a
 * Value tree. A caller opens a container with a begin call, steps through it with next_element or
 * next_key, reads the values, and closes it with the matching end call, while a stack of frames
 * remembers what is open. For a tagged value, begin_tagged settles the variant index first and
 * returns a ContentReader for the remaining content; TreeReader flattens the value onto its own
 * tape to do so. Failures travel back as Result errors, to which ContentReader can add a position.
 */
#include "json/reader.h"

#include "base/try.h"
#include "json/text_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::json {

Unexpected Number::unexpected() const
{
    switch (kind) {
    case Kind::U64: return Unexpected::of_unsigned(u);
    case Kind::I64: return Unexpected::of_signed(i);
    case Kind::F64: return Unexpected::of_float(f);
    }
    return Unexpected::null();
}

Unexpected unexpected_of(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return Unexpected::null();
    case Value::Type::Bool: return Unexpected::of_bool(v.boolean());
    case Value::Type::U64: return Unexpected::of_unsigned(v.u64());
    case Value::Type::I64: return Unexpected::of_signed(v.i64());
    case Value::Type::F64: return Unexpected::of_float(v.f64());
    case Value::Type::String: return Unexpected::of_string(v.str());
    case Value::Type::Array: return Unexpected::sequence();
    case Value::Type::Object: return Unexpected::map();
    }
    return Unexpected::null();
}

// Linear search in which the first match wins. The index returned is what callers use as the
// variant number, so the order of `names` matters.
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return i;
    }
    return std::nullopt;
}

// Accepts an object key that spells an unsigned integer no larger than `max`. A minus sign passes
// the first test so that "-3" is reported as an invalid value naming the number, not as a key that
// isn't numeric.
[[nodiscard]] Result<std::uint64_t> parse_numeric_key(std::string_view key, std::string_view word, std::uint64_t max)
{
    if (key.empty() || (key[0] != '-' && (key[0] < '0' || key[0] > '9')))
        return tl::make_unexpected(Error(std::string(msg::kExpectedNumericKey)));
    // Only the digits are the number: a fraction or an exponent is text after them.
    std::size_t digits = key[0] == '-' ? 1 : 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9')
        ++digits;
    TextReader reader(key.substr(0, digits));
    auto n = reader.read_number(Expected{word});
    // The error is rebuilt from its text alone, since a position inside this short key would mean
    // nothing in the document; callers that know a position can add their own.
    if (!n)
        return tl::make_unexpected(Error(n.error().text()));
    // Trailing text is reported after a failed number but before the range check. With max 255,
    // "300x" fails for the text after the digits, and "300" fails as an invalid value.
    if (digits != key.size())
        return tl::make_unexpected(Error(std::string(msg::kExpectedDoubleQuote)));
    switch (n->kind) {
    case Number::Kind::U64:
        if (n->u > max)
            return tl::make_unexpected(Error(invalid_value(n->unexpected(), Expected{word})));
        return n->u;
    case Number::Kind::I64: return tl::make_unexpected(Error(invalid_value(n->unexpected(), Expected{word})));
    case Number::Kind::F64: break;
    }
    return tl::make_unexpected(Error(invalid_type(n->unexpected(), Expected{word})));
}

namespace {

// Same mapping as for a Value, but a string token needs its tape to give back the text.
Unexpected unexpected_of(const Tape& tape, const Token& t)
{
    switch (t.type) {
    case Value::Type::Null: return Unexpected::null();
    case Value::Type::Bool: return Unexpected::of_bool(t.boolean);
    case Value::Type::U64: return Unexpected::of_unsigned(t.u);
    case Value::Type::I64: return Unexpected::of_signed(t.i);
    case Value::Type::F64: return Unexpected::of_float(t.f);
    case Value::Type::String: return Unexpected::of_string(tape.str(t));
    case Value::Type::Array: return Unexpected::sequence();
    case Value::Type::Object: return Unexpected::map();
    }
    return Unexpected::null();
}

// A 64-bit float narrowed to 32 bits; a finite value beyond the 32-bit range is refused rather
// than kept as an infinity, which the writers could only spell as null.
[[nodiscard]] tl::expected<float, std::string_view> narrow(double d)
{
    // 1e39 becomes an infinity here and is refused. An input that is already infinite or NaN
    // passes through, and a tiny value may round to zero without an error.
    const float f = static_cast<float>(d);
    if (std::isinf(f) && std::isfinite(d))
        return tl::make_unexpected(msg::kNumberOutOfRange);
    return f;
}

// Appends `v` in pre-order: a container's token comes first, then its contents, with object keys
// as string tokens before their values. {"a":[1,2]} becomes an object (count 1, span 4), "a", an
// array (count 2, span 2), 1 and 2. String tokens point into `v`, so it must outlive the tape and
// stay unchanged.
void value_to_tape(const Value& v, Tape& tape)
{
    Token t;
    t.type = v.type();
    switch (v.type()) {
    case Value::Type::Null: break;
    case Value::Type::Bool: t.boolean = v.boolean(); break;
    case Value::Type::U64: t.u = v.u64(); break;
    case Value::Type::I64: t.i = v.i64(); break;
    case Value::Type::F64: t.f = v.f64(); break;
    case Value::Type::String:
        t.ptr = v.str().data();
        t.length = static_cast<std::uint32_t>(v.str().size());
        break;
    case Value::Type::Array: {
        const std::size_t at = tape.tokens.size();
        tape.tokens.push_back(t);
        for (const auto& item : *v.as_array())
            value_to_tape(item, tape);
        // `count` is the number of direct items and `span` the number of tokens below this one at
        // any depth. Both are filled in afterwards through the index, because the pushes in
        // between may move the vector's storage.
        tape.tokens[at].count = static_cast<std::uint32_t>(v.as_array()->size());
        tape.tokens[at].span = static_cast<std::uint32_t>(tape.tokens.size() - at - 1);
        return;
    }
    case Value::Type::Object: {
        const std::size_t at = tape.tokens.size();
        tape.tokens.push_back(t);
        for (const auto& m : *v.as_object()) {
            Token k;
            k.type = Value::Type::String;
            k.ptr = m.key.data();
            k.length = static_cast<std::uint32_t>(m.key.size());
            tape.tokens.push_back(k);
            value_to_tape(m.value, tape);
        }
        // `count` is the number of members, so keys and values are not counted separately, whereas
        // `span` includes both.
        tape.tokens[at].count = static_cast<std::uint32_t>(v.as_object()->size());
        tape.tokens[at].span = static_cast<std::uint32_t>(tape.tokens.size() - at - 1);
        return;
    }
    }
    tape.tokens.push_back(t);
}

// Marks that no token is to be skipped; it is the largest 32-bit value, so it doesn't collide with
// a real index.
constexpr std::uint32_t kNoSkip = ~0u;

}

// Content.

Error ContentReader::error(std::string text)
{
    // The position comes from the origin range given to the reader, not from the token that
    // failed.
    if (m_has_origin)
        return Error(std::move(text), position_of(m_origin, m_origin_end));
    return Error(std::move(text));
}

// Describes the token under the cursor, so it must be called before the cursor moves on.
Error ContentReader::type_error(const Expected& expected)
{
    return error(invalid_type(unexpected_of(*m_tape, cur()), expected));
}

// Starts a second reader at `root` on the same tape and the same frame stack, so containers
// already open still count against the budget. `skip` is the index of the tag, which the new
// reader hides from the first container it opens.
ContentReader ContentReader::sub(std::size_t root, std::uint32_t skip) const
{
    ContentReader r(*m_tape, root, *m_frames, m_origin, m_origin_end, m_has_origin, m_budget);
    r.m_skip = skip;
    return r;
}

Result<void> ContentReader::fits(std::size_t levels)
{
    // As in the text: opening a container when a single unit is left fails.
    const std::size_t open = m_frames->size();
    // With a budget of 3 and one container open, one more level fits but two do not. Testing
    // `open` first keeps the unsigned subtraction from wrapping.
    if (m_budget != kNoBudget && (open >= m_budget || levels >= m_budget - open))
        return tl::make_unexpected(error(std::string(msg::kRecursionLimit)));
    return {};
}

// Enters the container under the cursor and leaves the cursor on its first child. The depth check
// comes before any change, so a refused container leaves the frames and the cursor as they were.
Result<void> ContentReader::open(Container)
{
    TRY(fits(1));
    const Token& t = cur();
    ContentFrame f;
    f.end = static_cast<std::uint32_t>(m_cursor + 1 + t.span);
    // The hidden tag isn't content, so it is left out of the total that end_array compares.
    f.total = t.count - (m_skip != kNoSkip ? 1 : 0);
    f.skip = m_skip;
    // The skip belongs to this container alone; clearing it keeps nested ones from inheriting it.
    m_skip = kNoSkip;
    m_frames->push_back(f);
    ++m_cursor;
    return {};
}

// Moves past the token only when it is null, so after false the caller can read the same value as
// something else.
Result<bool> ContentReader::read_null()
{
    if (cur().type != Value::Type::Null)
        return false;
    ++m_cursor;
    return true;
}

Result<bool> ContentReader::read_bool(const Expected& expected)
{
    if (cur().type != Value::Type::Bool)
        return tl::make_unexpected(type_error(expected));
    return m_tape->tokens[m_cursor++].boolean;
}

// Keeps the stored kind, so integers stay exact; read_f64 is the one that converts them.
Result<Number> ContentReader::read_number(const Expected& expected)
{
    const Token& t = cur();
    Number n;
    switch (t.type) {
    case Value::Type::U64: n.kind = Number::Kind::U64; n.u = t.u; break;
    case Value::Type::I64: n.kind = Number::Kind::I64; n.i = t.i; break;
    case Value::Type::F64: n.kind = Number::Kind::F64; n.f = t.f; break;
    default: return tl::make_unexpected(type_error(expected));
    }
    ++m_cursor;
    return n;
}

// Goes through double and then narrows, so integers are accepted too. On a range error the cursor
// has already passed the number.
Result<float> ContentReader::read_f32(const Expected& expected)
{
    const double d = TRY(read_f64(expected));
    auto f = narrow(d);
    if (!f)
        return tl::make_unexpected(error(std::string(f.error())));
    return *f;
}

// Integers are accepted as floats; above 2^53 they may be rounded.
Result<double> ContentReader::read_f64(const Expected& expected)
{
    const Token& t = cur();
    double d;
    switch (t.type) {
    case Value::Type::U64: d = static_cast<double>(t.u); break;
    case Value::Type::I64: d = static_cast<double>(t.i); break;
    case Value::Type::F64: d = t.f; break;
    default: return tl::make_unexpected(type_error(expected));
    }
    ++m_cursor;
    return d;
}

// The result is a view, not a copy, so it is usable only while the text behind the token lives.
Result<std::string_view> ContentReader::read_string(const Expected& expected)
{
    if (cur().type != Value::Type::String)
        return tl::make_unexpected(type_error(expected));
    return m_tape->str(m_tape->tokens[m_cursor++]);
}

// A record may be written as an object or as an array of its fields in order. The returned
// Container tells the caller whether to go on with next_key and end_object or with next_element
// and end_array.
Result<Container> ContentReader::begin_record(const Expected& expected)
{
    const auto type = cur().type;
    if (type == Value::Type::Object) {
        TRY(open(Container::Object));
        return Container::Object;
    }
    if (type == Value::Type::Array) {
        TRY(open(Container::Array));
        return Container::Array;
    }
    return tl::make_unexpected(type_error(expected));
}

Result<void> ContentReader::begin_array(const Expected& expected)
{
    if (cur().type != Value::Type::Array)
        return tl::make_unexpected(type_error(expected));
    return open(Container::Array);
}

// Returns true with the cursor on the element. The caller must read or skip that element before
// calling again, since this function doesn't step over it.
Result<bool> ContentReader::next_element()
{
    ContentFrame& f = m_frames->back();
    // The skip is handled before the end test, so a skipped token in last place leads straight to
    // the end.
    if (m_cursor == f.skip)
        m_cursor += 1 + cur().span;
    if (m_cursor >= f.end)
        return false;
    ++f.consumed;
    return true;
}

// Closes the array and jumps past it even if elements are left. The frame is popped before the
// length check, so the stack stays balanced on failure.
Result<void> ContentReader::end_array(std::size_t consumed)
{
    const ContentFrame f = m_frames->back();
    m_frames->pop_back();
    m_cursor = f.end;
    // Elements left over are an error: with four elements, one of them the tag, `total` is 3, and
    // consuming 2 reports a length of 3.
    if (f.total > consumed)
        return tl::make_unexpected(error(invalid_length(f.total, Expected{elements_in_sequence(consumed)})));
    return {};
}

Result<void> ContentReader::begin_object(const Expected& expected)
{
    if (cur().type != Value::Type::Object)
        return tl::make_unexpected(type_error(expected));
    return open(Container::Object);
}

// Returns the key and leaves the cursor on its value, which must be read or skipped before the
// next call; otherwise that value would be taken for a key.
Result<std::optional<std::string_view>> ContentReader::next_key()
{
    ContentFrame& f = m_frames->back();
    // Steps over the hidden key, its value and whatever lies below that value.
    if (m_cursor == f.skip)
        m_cursor += 2 + m_tape->tokens[m_cursor + 1].span;
    if (m_cursor >= f.end)
        return std::nullopt;
    return m_tape->str(m_tape->tokens[m_cursor++]);
}

Result<std::optional<std::uint64_t>> ContentReader::next_numeric_key(std::string_view word, std::uint64_t max)
{
    auto key = TRY(next_key());
    if (!key)
        return std::nullopt;
    auto n = parse_numeric_key(*key, word, max);
    // Wrapped again so that the message gains this reader's position.
    if (!n)
        return tl::make_unexpected(error(n.error().text()));
    return *n;
}

// Unlike end_array, members left unread are not an error; the cursor jumps over them.
Result<void> ContentReader::end_object()
{
    const ContentFrame f = m_frames->back();
    m_frames->pop_back();
    m_cursor = f.end;
    return {};
}

// The span makes this one step however deep the value is, and it needs no depth check because
// nothing is opened.
Result<void> ContentReader::skip_value()
{
    m_cursor += 1 + cur().span;
    return {};
}

// A bare string names a variant without payload; a map with a single key names one whose payload
// is the key's value. The map form pushes a frame and leaves the cursor on the payload, so
// end_enum belongs to that form: after a string it would pop an outer container.
Result<EnumHead> ContentReader::begin_enum()
{
    const Token& t = cur();
    if (t.type == Value::Type::String) {
        ++m_cursor;
        return EnumHead{m_tape->str(t), false};
    }
    if (t.type == Value::Type::Object) {
        if (t.count != 1)
            return tl::make_unexpected(error(invalid_value(Unexpected::map(), Expected{"map with a single key"})));
        TRY(fits(1));
        ContentFrame f;
        f.end = static_cast<std::uint32_t>(m_cursor + 1 + t.span);
        f.skip = kNoSkip;
        m_frames->push_back(f);
        const std::string_view name = m_tape->str(m_tape->tokens[m_cursor + 1]);
        m_cursor += 2;
        return EnumHead{name, true};
    }
    return tl::make_unexpected(type_error(Expected{"string or map"}));
}

// An empty map counts as a unit as well as null, whereas TreeReader takes null alone.
Result<void> ContentReader::unit_payload()
{
    const Token& t = cur();
    if (t.type == Value::Type::Null || (t.type == Value::Type::Object && t.count == 0)) {
        m_cursor += 1 + t.span;
        return {};
    }
    return tl::make_unexpected(type_error(Expected{"unit"}));
}

// Resumes after the map wherever the payload reading stopped.
Result<void> ContentReader::end_enum()
{
    m_cursor = m_frames->back().end;
    m_frames->pop_back();
    return {};
}

// Finds the variant without consuming the content. The returned reader starts again at the
// container with the tag hidden, while this reader's cursor moves past the whole value. No frame
// is pushed here; the depth is charged when the returned reader opens the container.
Result<TaggedHead> ContentReader::begin_tagged(std::string_view tag, const Expected& expected,
                                               std::span<const std::string_view> names)
{
    const std::size_t root = m_cursor;
    const Token& t = cur();
    auto read_tag = [&](std::size_t at) -> Result<std::size_t> {
        const Token& v = m_tape->tokens[at];
        if (v.type == Value::Type::String) {
            const std::string_view name = m_tape->str(v);
            if (auto index = find_name(names, name))
                return *index;
            return tl::make_unexpected(error(unknown_variant(name, names)));
        }
        // A tag may also be the variant's number: with three names, 2 picks the last and 3 is
        // refused.
        if (v.type == Value::Type::U64) {
            if (v.u < names.size())
                return static_cast<std::size_t>(v.u);
            return tl::make_unexpected(error(invalid_value(
                Unexpected::of_unsigned(v.u),
                Expected{"variant index 0 <= i < ", std::to_string(names.size())})));
        }
        return tl::make_unexpected(
            error(invalid_type(unexpected_of(*m_tape, v), Expected{"variant identifier"})));
    };
    if (t.type == Value::Type::Object) {
        // The tag may stand anywhere among the members, so the scan goes on to the end even after
        // a match, which is how a second tag is caught. For {"x":1,"t":"b"} with tag "t", the keys
        // are at root + 1 and root + 3, and `tag_at` becomes root + 3.
        std::optional<std::size_t> index;
        std::uint32_t tag_at = kNoSkip;
        std::size_t at = root + 1;
        const std::size_t end = root + 1 + t.span;
        while (at < end) {
            const std::size_t value_at = at + 1;
            if (m_tape->str(m_tape->tokens[at]) == tag) {
                if (index)
                    return tl::make_unexpected(error(duplicate_field(tag)));
                index = TRY(read_tag(value_at));
                tag_at = static_cast<std::uint32_t>(at);
            }
            // Jumps over the value and its contents, so a key of the same name inside a nested
            // object isn't taken for the tag.
            at = value_at + 1 + m_tape->tokens[value_at].span;
        }
        if (!index)
            return tl::make_unexpected(error(missing_field(tag)));
        m_cursor = end;
        return TaggedHead{*index, sub(root, tag_at)};
    }
    // In array form the tag is the first element, so an empty array is missing its tag.
    if (t.type == Value::Type::Array) {
        if (t.count == 0)
            return tl::make_unexpected(error(missing_field(tag)));
        const std::size_t index = TRY(read_tag(root + 1));
        m_cursor = root + 1 + t.span;
        return TaggedHead{index, sub(root, static_cast<std::uint32_t>(root + 1))};
    }
    return tl::make_unexpected(type_error(expected));
}

// Builds the value at `index` recursively and leaves `index` just past it, which is how siblings
// find their start. It does no depth check itself; read_value does that first.
Value ContentReader::to_value(std::size_t& index) const
{
    const Token& t = m_tape->tokens[index++];
    switch (t.type) {
    case Value::Type::Null: return Value();
    case Value::Type::Bool: return Value(t.boolean);
    case Value::Type::U64: return Value(t.u);
    case Value::Type::I64: return Value(t.i);
    case Value::Type::F64: return Value(t.f);
    case Value::Type::String: return Value(m_tape->str(t));
    case Value::Type::Array: {
        Array items;
        items.reserve(t.count);
        for (std::uint32_t k = 0; k < t.count; ++k)
            items.push_back(to_value(index));
        return Value(std::move(items));
    }
    case Value::Type::Object: {
        std::vector<Member> members;
        members.reserve(t.count);
        for (std::uint32_t k = 0; k < t.count; ++k) {
            std::string key(m_tape->str(m_tape->tokens[index++]));
            members.push_back(Member{std::move(key), to_value(index)});
        }
        return Value(Object::from_unsorted(std::move(members)));
    }
    }
    return Value();
}

Result<Value> ContentReader::read_value()
{
    // The value is read whole, so all its levels count: the deepest chain of containers in it.
    std::size_t deepest = 0;
    // Holds the end index of each container open at `at`, so its size is the current depth. For
    // [[1],2] it reaches two entries at the inner array and drops back to one at the 2.
    std::vector<std::size_t> ends;
    const std::size_t end = m_cursor + 1 + cur().span;
    for (std::size_t at = m_cursor; at < end; ++at) {
        while (!ends.empty() && at >= ends.back())
            ends.pop_back();
        const Token& t = m_tape->tokens[at];
        if (t.type == Value::Type::Array || t.type == Value::Type::Object) {
            ends.push_back(at + 1 + t.span);
            deepest = std::max(deepest, ends.size());
        }
    }
    // Checked before to_value runs, so its recursion cannot go deeper than the budget allows when
    // one is set. A scalar opens nothing and passes even with the budget used up.
    if (deepest > 0)
        TRY(fits(deepest));
    std::size_t index = m_cursor;
    Value v = to_value(index);
    m_cursor = index;
    return v;
}

// Tree.

Error TreeReader::type_error(const Value& v, const Expected& expected)
{
    return Error(invalid_type(unexpected_of(v), expected));
}

// There is no cursor to advance in the tree: the read functions look at `m_cur`, and next_element
// or begin_value is what moves it.
Result<bool> TreeReader::read_null() { return m_cur->is_null(); }

Result<bool> TreeReader::read_bool(const Expected& expected)
{
    if (!m_cur->is_bool())
        return tl::make_unexpected(type_error(*m_cur, expected));
    return m_cur->boolean();
}

Result<Number> TreeReader::read_number(const Expected& expected)
{
    Number n;
    switch (m_cur->type()) {
    case Value::Type::U64: n.kind = Number::Kind::U64; n.u = m_cur->u64(); return n;
    case Value::Type::I64: n.kind = Number::Kind::I64; n.i = m_cur->i64(); return n;
    case Value::Type::F64: n.kind = Number::Kind::F64; n.f = m_cur->f64(); return n;
    default: return tl::make_unexpected(type_error(*m_cur, expected));
    }
}

Result<float> TreeReader::read_f32(const Expected& expected)
{
    const double d = TRY(read_f64(expected));
    auto f = narrow(d);
    if (!f)
        return tl::make_unexpected(Error(std::string(f.error())));
    return *f;
}

Result<double> TreeReader::read_f64(const Expected& expected)
{
    if (auto d = m_cur->as_f64())
        return *d;
    return tl::make_unexpected(type_error(*m_cur, expected));
}

Result<std::string_view> TreeReader::read_string(const Expected& expected)
{
    if (!m_cur->is_string())
        return tl::make_unexpected(type_error(*m_cur, expected));
    return std::string_view(m_cur->str());
}

// Both forms push the same frame: the container and the index of its next child. The returned
// Container tells the caller which way to step through it.
Result<Container> TreeReader::begin_record(const Expected& expected)
{
    if (m_cur->is_object()) {
        m_frames.push_back(Frame{m_cur, 0});
        return Container::Object;
    }
    if (m_cur->is_array()) {
        m_frames.push_back(Frame{m_cur, 0});
        return Container::Array;
    }
    return tl::make_unexpected(type_error(*m_cur, expected));
}

Result<void> TreeReader::begin_array(const Expected& expected)
{
    if (!m_cur->is_array())
        return tl::make_unexpected(type_error(*m_cur, expected));
    m_frames.push_back(Frame{m_cur, 0});
    return {};
}

// Points `m_cur` at the next item. The index advances as the item is handed out, whether or not
// the caller reads it.
Result<bool> TreeReader::next_element()
{
    Frame& f = m_frames.back();
    const Array& items = *f.container->as_array();
    if (f.index >= items.size())
        return false;
    m_cur = &items[f.index++];
    return true;
}

// Ignores the caller's count and uses the number of items handed out: an array of 3 closed after 2
// reports a length of 3. `m_cur` returns to the array first, also on failure.
Result<void> TreeReader::end_array(std::size_t)
{
    const Frame f = m_frames.back();
    m_frames.pop_back();
    m_cur = f.container;
    const std::size_t size = f.container->as_array()->size();
    if (f.index < size)
        return tl::make_unexpected(Error(invalid_length(size, Expected{"fewer elements in array"})));
    return {};
}

Result<void> TreeReader::begin_object(const Expected& expected)
{
    if (!m_cur->is_object())
        return tl::make_unexpected(type_error(*m_cur, expected));
    m_frames.push_back(Frame{m_cur, 0});
    return {};
}

// Stores the value as pending and leaves `m_cur` alone, so a caller may ignore a value by asking
// for the next key.
Result<std::optional<std::string_view>> TreeReader::next_key()
{
    Frame& f = m_frames.back();
    const auto& members = f.container->as_object()->members();
    if (f.index >= members.size())
        return std::nullopt;
    const Member& m = members[f.index++];
    m_pending = &m.value;
    return std::string_view(m.key);
}

Result<std::optional<std::uint64_t>> TreeReader::next_numeric_key(std::string_view word, std::uint64_t max)
{
    auto key = TRY(next_key());
    if (!key)
        return std::nullopt;
    return TRY(parse_numeric_key(*key, word, max));
}

// Makes the pending value current. It has to follow next_key, or begin_enum in its map form,
// before that value is read; until then the read functions would still look at the earlier value.
Result<void> TreeReader::begin_value()
{
    m_cur = m_pending;
    return {};
}

// Members not visited are ignored, and the object becomes current again.
Result<void> TreeReader::end_object()
{
    m_cur = m_frames.back().container;
    m_frames.pop_back();
    return {};
}

// The map form pushes no frame, unlike in ContentReader; it leaves the payload pending for
// begin_value.
Result<EnumHead> TreeReader::begin_enum()
{
    if (m_cur->is_string())
        return EnumHead{m_cur->str(), false};
    if (const Object* o = m_cur->as_object()) {
        if (o->size() != 1)
            return tl::make_unexpected(Error(invalid_value(Unexpected::map(), Expected{"map with a single key"})));
        const Member& m = o->members()[0];
        m_pending = &m.value;
        return EnumHead{m.key, true};
    }
    return tl::make_unexpected(type_error(*m_cur, Expected{"string or map"}));
}

Result<void> TreeReader::unit_payload()
{
    if (!m_cur->is_null())
        return tl::make_unexpected(type_error(*m_cur, Expected{"unit"}));
    return {};
}

// Copies the value's tokens, without the tag, onto `m_tape` and returns a reader over them. That
// tape and its frames belong to this object and are cleared by the next call, so the returned
// reader must be finished with before then. The string tokens point into the tree, which must also
// stay alive.
Result<TaggedHead> TreeReader::begin_tagged(std::string_view tag, const Expected& expected,
                                            std::span<const std::string_view> names)
{
    m_tape.clear();
    m_content_frames.clear();
    // Takes the tag as a name only; a number, which ContentReader would accept as an index, is a
    // type error here.
    auto read_tag = [&](const Value& v) -> Result<std::size_t> {
        if (!v.is_string())
            return tl::make_unexpected(type_error(v, Expected{"variant identifier"}));
        if (auto index = find_name(names, v.str()))
            return *index;
        return tl::make_unexpected(Error(unknown_variant(v.str(), names)));
    };
    std::size_t index = 0;
    Token root;
    if (const Object* o = m_cur->as_object()) {
        const Value* tag_value = o->get(tag);
        if (!tag_value)
            return tl::make_unexpected(Error(missing_field(tag)));
        index = TRY(read_tag(*tag_value));
        root.type = Value::Type::Object;
        m_tape.tokens.push_back(root);
        for (const auto& m : *o) {
            // The tag is left out of the copy, so the returned reader needs no token to skip.
            if (m.key == tag)
                continue;
            Token k;
            k.type = Value::Type::String;
            k.ptr = m.key.data();
            k.length = static_cast<std::uint32_t>(m.key.size());
            m_tape.tokens.push_back(k);
            value_to_tape(m.value, m_tape);
        }
        // The root is reached by index because the pushes may have moved it. The tag was not
        // copied, hence one member fewer.
        m_tape.tokens[0].count = static_cast<std::uint32_t>(o->size() - 1);
    } else if (const Array* a = m_cur->as_array()) {
        if (a->empty())
            return tl::make_unexpected(Error(missing_field(tag)));
        index = TRY(read_tag((*a)[0]));
        root.type = Value::Type::Array;
        m_tape.tokens.push_back(root);
        // Starts at 1 because element 0 is the tag.
        for (std::size_t k = 1; k < a->size(); ++k)
            value_to_tape((*a)[k], m_tape);
        m_tape.tokens[0].count = static_cast<std::uint32_t>(a->size() - 1);
    } else {
        return tl::make_unexpected(type_error(*m_cur, expected));
    }
    // Everything after the root lies below it: {"t":"b","x":[1,2]} with tag "t" leaves five
    // tokens, so the span is 4.
    m_tape.tokens[0].span = static_cast<std::uint32_t>(m_tape.tokens.size() - 1);
    return TaggedHead{index, ContentReader(m_tape, 0, m_content_frames)};
}

}
