/*
 * Holds the hand-written codecs for RGB triples, colours and line spacing, and the top-level
 * functions of the property records. A colour read first tries the usual spellings straight from
 * the text; if that does not succeed, the reader is rewound and the value is read again as a tree,
 * which decides the result and the message. Line spacing is read from the reader as it goes, and a
 * tree is built only for a value that comes before its rule. The writers give one form each,
 * whichever form was read.
 */
#include "jsonform/props_json.h"

#include "doc/props/prop_values.h"
#include "doc/props/props_fields.h"
#include "doc/section_fields.h"
#include "doc/props/table_props_fields.h"
#include "jsonform/instances.h"

#include <span>

namespace calvera::doc {
namespace {

// These texts go into error messages; changing one changes what is reported, not what is accepted.
constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kLineSpacingExpected = "adjacently tagged enum LineSpacing";
// Offered in the message for an unknown key. A new key needs an entry here and a branch in both
// color_in_place and ColorCodec::read.
constexpr std::array<std::string_view, 2> kColorVariants = {"Auto", "Rgb"};

// The message passes through the reader, which makes the error, so the result can be returned from
// a function with any Result type.
tl::unexpected<json::Error> fail(json::Reader& r, std::string text)
{
    return tl::make_unexpected(r.error(std::move(text)));
}

// The element readers of a tree report without position; the outer reader places them.
template <typename T>
[[nodiscard]] json::Result<T> read_element(json::Reader& r, const json::Value& element)
{
    auto value = json::read_tree<T>(element);
    // Only the text of the inner error is kept; the outer reader builds a new error around it.
    if (!value)
        return fail(r, value.error().text());
    return *value;
}

// An RGB triple held in a tree: what the colour reader hands over whole, and what the triple
// reader reads after taking the value (it is three numbers at most, so holding it costs nothing).
[[nodiscard]] json::Result<Rgb> rgb_from_value(json::Reader& r, const json::Value& value)
{
    // Text is tried before the array, and a text that is no colour fails here instead of falling
    // through to the array's message.
    if (const auto text = value.as_string()) {
        if (const auto rgb = parse_color(*text))
            return *rgb;
        return fail(r, json::invalid_value(json::Unexpected::of_string(*text), json::Expected{kRgbExpected}));
    }
    const json::Array* elements = value.as_array();
    if (!elements)
        return fail(r, json::invalid_type(json::unexpected_of(value), json::Expected{kRgbExpected}));
    std::array<std::uint8_t, 3> bytes{};
    // The length is checked as each place is reached, so [10, 20] reads both numbers and then
    // fails with length 2, while a bad first element is reported before a short array is.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i >= elements->size())
            return fail(r, json::invalid_length(elements->size(), json::Expected{kRgbExpected}));
        bytes[i] = TRY(read_element<std::uint8_t>(r, (*elements)[i]));
    }
    // However many follow, the reader stops at the fourth.
    if (elements->size() > 3)
        return fail(r, json::invalid_length(4, json::Expected{kRgbExpected}));
    return Rgb{bytes[0], bytes[1], bytes[2]};
}

// Used for a bare triple and for the one inside "Rgb", so both are spelled alike: 1, 2, 3 becomes
// [1, 2, 3].
[[nodiscard]] json::Result<void> write_rgb(json::Writer& w, const Rgb& v)
{
    TRY(w.begin_array());
    for (const std::uint8_t byte : {v.r, v.g, v.b}) {
        TRY(w.element());
        TRY(w.u64(byte));
    }
    return w.end_array();
}

[[nodiscard]] json::Result<LineRule> line_rule_from_name(json::Reader& r, std::string_view name)
{
    constexpr auto& names = json::Enum<LineRule>::names;
    const auto index = json::find_name(std::span<const std::string_view>(names.data(), names.size()), name);
    if (!index)
        return fail(r, json::unknown_variant(name, std::span<const std::string_view>(names.data(), names.size())));
    // The position in the names becomes the enumerator, so the names must follow the enumerators'
    // values, starting from zero.
    return static_cast<LineRule>(*index);
}

// Called once the rule is known, so a fault in the held value is reported from where the reader
// stands then, not from where the value stood.
[[nodiscard]] json::Result<float> line_value_from(json::Reader& r, const json::Value& held)
{
    return read_element<float>(r, held);
}

// The spellings every writer gives, read straight from the text without building the value:
// three plain bytes in brackets, a colour's {"Rgb": [r, g, b]} or {"Auto": null}, a text that
// names a colour. Anything else (every fault included) goes back to where it started and through
// the value, whose rules and messages are the ones that hold; so only what the value route would
// read alike is read here.
[[nodiscard]] json::Result<bool> triple_in_place(json::TextReader& r, Rgb& out)
{
    TRY(r.begin_array(json::Expected{kRgbExpected}));
    std::array<std::uint8_t, 3> bytes{};
    // Anything but three plain bytes, such as [1, 2], is left to the value route, which words the
    // error.
    if (r.read_plain_bytes(bytes) != bytes.size())
        return false;
    TRY(r.end_array(bytes.size()));
    // Set only after the array has closed, so a failed attempt leaves the caller's colour
    // untouched.
    out = Rgb{bytes[0], bytes[1], bytes[2]};
    return true;
}

// Runs a quick read and returns true only if it finished. On false the reader is where it began,
// so the caller can read the same value again.
template <typename Read>
[[nodiscard]] bool in_place(json::Reader& r, Read read)
{
    // The cast below holds only on the text route; a reader over a tree goes straight to the value
    // route.
    if (r.route() != json::Route::Text)
        return false;
    auto& text = static_cast<json::TextReader&>(r);
    const json::TextReader::Mark mark = text.mark();
    // An error and a plain false count the same: the error is dropped, because the value route
    // will meet the fault again and report it.
    const json::Result<bool> done = read(text);
    if (done && *done)
        return true;
    text.rewind(mark);
    return false;
}

[[nodiscard]] json::Result<bool> rgb_in_place(json::TextReader& r, Rgb& out)
{
    if (!r.at_string())
        return triple_in_place(r, out);
    const std::string_view text = TRY(r.read_string(json::Expected{kRgbExpected}));
    const auto rgb = parse_color(text);
    if (!rgb)
        return false;
    out = *rgb;
    return true;
}

[[nodiscard]] json::Result<bool> color_in_place(json::TextReader& r, Color& out)
{
    if (r.at_string()) {
        const std::string_view text = TRY(r.read_string(json::Expected{kColorExpected}));
        const auto color = parse_color_lenient(text);
        if (!color)
            return false;
        out = *color;
        return true;
    }
    TRY(r.begin_object(json::Expected{"string or map"}));
    // An empty object has no key; the value route turns that into the "map with a single key"
    // error.
    const auto key = TRY(r.next_key());
    if (!key)
        return false;
    TRY(r.begin_value());
    if (*key == "Rgb") {
        Rgb rgb;
        if (!TRY(triple_in_place(r, rgb)))
            return false;
        out = Color::rgb(rgb);
    } else if (*key == "Auto") {
        if (!TRY(r.read_null()))
            return false;
        out = Color::automatic();
    } else {
        // Returning false for an unknown key lets the value route name it along with the known
        // variants.
        return false;
    }
    // The colour may already be set if this fails. That does no harm, since the value route then
    // either sets it again or returns an error.
    TRY(r.end_object());
    return true;
}

}

json::Result<void> RgbTripleCodec::read(json::Reader& r, Rgb& out)
{
    if (in_place(r, [&](json::TextReader& text) { return rgb_in_place(text, out); }))
        return {};
    // Takes the whole value off the reader before judging it, so text, array and wrong types are
    // all told apart in rgb_from_value.
    const json::Value value = TRY(r.read_value());
    out = TRY(rgb_from_value(r, value));
    return {};
}

json::Result<void> RgbTripleCodec::write(json::Writer& w, const Rgb& v)
{
    return write_rgb(w, v);
}

json::Result<void> ColorCodec::read(json::Reader& r, Color& out)
{
    if (in_place(r, [&](json::TextReader& text) { return color_in_place(text, out); }))
        return {};
    const json::Value value = TRY(r.read_value());
    if (const auto text = value.as_string()) {
        // Colours use the lenient parser where a bare triple uses parse_color; color_in_place must
        // use the same one, or the two routes would differ.
        if (const auto color = parse_color_lenient(*text)) {
            out = *color;
            return {};
        }
        return fail(r, json::invalid_value(json::Unexpected::of_string(*text), json::Expected{kColorExpected}));
    }
    // The written form, read by the value-tree rules whatever the route.
    const json::Object* object = value.as_object();
    if (!object)
        return fail(r, json::invalid_type(json::unexpected_of(value), json::Expected{"string or map"}));
    // Rejects both {} and an object with two keys, and makes front() below valid.
    if (object->size() != 1)
        return fail(r, json::invalid_value(json::Unexpected::map(), json::Expected{"map with a single key"}));
    const auto& member = object->members().front();
    if (member.key == "Auto") {
        if (!member.value.is_null())
            return fail(r, json::invalid_type(json::unexpected_of(member.value), json::Expected{"unit"}));
        out = Color::automatic();
        return {};
    }
    if (member.key == "Rgb") {
        out = Color::rgb(TRY(rgb_from_value(r, member.value)));
        return {};
    }
    return fail(r, json::unknown_variant(member.key, kColorVariants));
}

json::Result<void> ColorCodec::write(json::Writer& w, const Color& v)
{
    // Without an explicit RGB the colour is written as the plain string "Auto"; red, 255, 0, 0, is
    // written as {"Rgb": [255, 0, 0]}.
    const auto rgb = v.explicit_rgb();
    if (!rgb)
        return w.string("Auto");
    TRY(w.begin_object());
    TRY(w.key("Rgb"));
    TRY(write_rgb(w, *rgb));
    return w.end_object();
}

// Accepts an array of rule then value, or an object with the two keys in either order. The fields
// are set as they are read, so after an error the output may be half filled.
json::Result<void> LineSpacingCodec::read(json::Reader& r, LineSpacing& out)
{
    const json::Expected expected{kLineSpacingExpected};
    const json::Container form = TRY(r.begin_record(expected));
    if (form == json::Container::Array) {
        // The tag of the array form is a plain string.
        if (!TRY(r.next_element()))
            return tl::make_unexpected(r.error_in(json::Container::Array, json::invalid_length(0, expected)));
        const std::string_view name = TRY(r.read_string(json::Expected{"variant identifier"}));
        out.rule = TRY(line_rule_from_name(r, name));
        // An array that ends after the rule is reported with length 1, as an empty one is with
        // length 0.
        if (!TRY(r.next_element()))
            return tl::make_unexpected(r.error_in(json::Container::Array, json::invalid_length(1, expected)));
        out.value = TRY(r.read_f32(json::Expected{"f32"}));
        return r.end_array(2);
    }

    // The flags, not the fields, tell whether a key was seen, since the output already holds some
    // value before the read.
    bool have_rule = false;
    bool have_value = false;
    std::optional<json::Value> held;  // a value that came before its rule
    while (auto key = TRY(r.next_key())) {
        if (*key == "rule") {
            if (have_rule)
                return tl::make_unexpected(r.error_in(json::Container::Object, json::duplicate_field("rule")));
            have_rule = true;
            TRY(r.begin_value());
            TRY(json::read_into(r, out.rule));
            // With the value first, as in {"value": 1.5, "rule": ...}, 1.5 waits as a tree and
            // becomes a float here. A bad rule is thus reported before a bad value.
            if (held) {
                out.value = TRY(line_value_from(r, *held));
                held.reset();
            }
        } else if (*key == "value") {
            if (have_value)
                return tl::make_unexpected(r.error_in(json::Container::Object, json::duplicate_field("value")));
            have_value = true;
            TRY(r.begin_value());
            // Once the rule is known the number is read directly, with no tree built.
            if (have_rule)
                out.value = TRY(r.read_f32(json::Expected{"f32"}));
            else
                held = TRY(r.read_value());
        } else {
            // An unknown key is ignored, but its value must still be consumed to reach the next
            // key.
            TRY(r.begin_value());
            TRY(r.skip_value());
        }
    }
    TRY(r.end_object());
    // The rule is checked first, so {} reports the missing rule, and a held value with no rule is
    // dropped unread.
    if (!have_rule)
        return fail(r, json::missing_field("rule"));
    if (!have_value)
        return fail(r, json::missing_field("value"));
    return {};
}

// Writes the rule before the value, so reading this form back does not need to hold the value.
json::Result<void> LineSpacingCodec::write(json::Writer& w, const LineSpacing& v)
{
    TRY(w.begin_object());
    TRY(w.key("rule"));
    TRY(w.string(json::enum_name(v.rule)));
    TRY(w.key("value"));
    TRY(w.f32(v.value));
    return w.end_object();
}

}

namespace calvera::jsonform {

// The top-level entry points; the records themselves are compiled in their own files.
#define CALVERA_PROPS_JSON(Type, stem)                                                              \
    json::Result<Type> read_##stem##_json(std::string_view text) { return json::read_json<Type>(text); } \
    json::Result<Type> read_##stem##_value(const json::Value& value) { return json::read_tree<Type>(value); } \
    std::string write_##stem##_pretty(const Type& props) { return json::to_pretty(props); }          \
    json::Result<void> write_##stem##_compact(const Type& props, json::Sink& sink)                   \
    {                                                                                               \
        return json::to_compact(props, sink);                                                       \
    }                                                                                               \
    json::Value stem##_to_json(const Type& props) { return json::to_tree(props); }

// Each line defines the five functions that props_json.h declares for that stem; a record added to
// the header needs a line here too.
CALVERA_PROPS_JSON(doc::CharProps, char_props)
CALVERA_PROPS_JSON(doc::ParaProps, para_props)
CALVERA_PROPS_JSON(doc::TableProps, table_props)
CALVERA_PROPS_JSON(doc::RowProps, row_props)
CALVERA_PROPS_JSON(doc::CellProps, cell_props)
CALVERA_PROPS_JSON(doc::SectionProps, section_props)

#undef CALVERA_PROPS_JSON

}
