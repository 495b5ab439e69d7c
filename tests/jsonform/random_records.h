/*
 * Fills records with seeded random values and checks that they survive being written and read
 * back. check_random makes one Filler, fills a fresh record in each pass and hands it to
 * round_trip, which returns an empty text on success. Filler::fill picks its rule from the type at
 * compile time and calls itself for nested parts, with depth limiting how far that goes. All draws
 * come from one engine, so changing a rule or the order of fields changes the later records of a
 * seed. The extern declarations at the end rely on explicit instantiations in the source files.
 */
#pragma once

// Records filled with random values and their round trip through the three writers and the three
// readers. Each record type's check is compiled once, in the file of its group (listed below): the
// filling and reading of every record in one file made it the slowest of the tests to build.

#include "routes.h"

#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/props/props.h"
#include "doc/review.h"
#include "doc/section.h"
#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/props/table_props.h"
#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace calvera::jsonform::test {

using namespace doc;

// The engine is the only state, so the same seed gives the same records with the same standard
// library; the standard fixes the engine's output but not that of the distributions.
class Filler {
public:
    explicit Filler(std::uint32_t seed) : m_random(seed) {}

    // Overwrites out with a random value. depth counts the levels of nesting above it and is 0 for
    // a whole record.
    template <typename T>
    void fill(T& out, int depth = 0);

private:
    // Gives 0 to n - 1, so n must be at least 1; with 0 the upper bound would wrap to the largest
    // std::size_t.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    // True once in n draws on average: chance(2) is an even toss, chance(3) comes true a third of
    // the time.
    bool chance(std::size_t n) { return pick(n) == 0; }
    // Draws a wider number and narrows it, because the standard distribution is not defined for
    // 8-bit types.
    std::uint8_t byte() { return static_cast<std::uint8_t>(pick(256)); }

    // One draw in four gives the largest or smallest value of I, where a reader's range checks
    // matter; the others are moderate.
    template <typename I>
    I integer()
    {
        if (chance(4))
            return chance(2) ? std::numeric_limits<I>::max() : std::numeric_limits<I>::min();
        // The bounds are clamped in 64 bits before the draw: for std::uint8_t they come to 0 and
        // 255, for std::int32_t to -100000 and 100000.
        return std::uniform_int_distribution<std::int64_t>(
            std::max<std::int64_t>(std::numeric_limits<I>::min(), -100000),
            std::min<std::int64_t>(static_cast<std::int64_t>(std::numeric_limits<I>::max()), 100000))(m_random);
    }

    float real()
    {
        // Values that are hard to print and read back: negative zero, 0.1 and 1.15 with no exact
        // binary form, very large and small magnitudes, and 1e-45, which rounds to the smallest
        // subnormal float. NaN and infinity are absent, as JSON numbers cannot express them.
        static constexpr float kSpecial[] = {0.0f, -0.0f, 0.1f, 12.0f, 1e13f, 1e-7f, -18.0f, 1.15f, 3.4e38f, 1e-45f};
        if (chance(2))
            return kSpecial[pick(std::size(kSpecial))];
        return std::uniform_real_distribution<float>(-2000, 2000)(m_random);
    }

    std::string text()
    {
        // Covers the empty text, bytes beyond ASCII, and characters JSON must escape. A view made
        // from a literal ends at the first zero byte, so a text with a zero inside would be cut
        // short.
        static constexpr std::string_view kTexts[] = {"",       "Aptos",  "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9",
                                                      "a\"b\\c", "\t\n\x01/", "\xf0\x9f\x98\x80 x", "Heading1"};
        return std::string(kTexts[pick(std::size(kTexts))]);
    }

    template <typename V, std::size_t I = 0>
    void pick_alternative(V& variant, std::size_t index, int depth)
    {
        if constexpr (I < std::variant_size_v<V>) {
            if (index == I) {
                std::variant_alternative_t<I, V> alternative{};
                // std::monostate has no content to fill, so it is only put in place.
                if constexpr (!std::is_same_v<decltype(alternative), std::monostate>)
                    fill(alternative, depth + 1);
                // Emplacing by index also works when two alternatives have the same type.
                variant.template emplace<I>(std::move(alternative));
                return;
            }
            pick_alternative<V, I + 1>(variant, index, depth);
        }
    }

    std::mt19937 m_random;
};

// Defined out of the class, so that a file using a record's one compiled filling does not
// compile it again to inline it.
template <typename T>
void Filler::fill(T& out, int depth)
{
    using namespace json::detail;
    // The first matching branch wins and the rest are discarded for this T, so rules for
    // particular types stand ahead of the general ones.
    if constexpr (std::is_same_v<T, Rgb>) {
        // Braces fix the order of the three draws from left to right, which the arguments of an
        // ordinary call would not.
        out = Rgb{byte(), byte(), byte()};
    } else if constexpr (std::is_same_v<T, Color>) {
        out = chance(3) ? Color::automatic() : Color::rgb({byte(), byte(), byte()});
    } else if constexpr (json::DeclaredRecord<T>) {
        // Above depth 3 no draw is spent on the choice; from there on a field has an even chance
        // of keeping the value it had.
        json::for_each_field<T>([&](const auto& f) {
            // Deep nesting (changes holding changes) is kept short.
            if (depth < 3 || !chance(2))
                fill(f.get(out), depth + 1);
        });
    } else if constexpr (json::DeclaredVariant<T>) {
        // variant refers to the one inside out, so emplacing changes the record itself; V drops
        // the reference for std::variant_size_v.
        auto& variant = variant_of(out);
        using V = std::remove_cvref_t<decltype(variant)>;
        pick_alternative<V>(variant, pick(std::variant_size_v<V>), depth);
    } else if constexpr (json::DeclaredEnum<T>) {
        // The position in the names table is cast to the enumeration, so its values must run from
        // 0 without gaps, one for each name.
        out = static_cast<T>(pick(json::Enum<T>::names.size()));
    } else if constexpr (std::is_same_v<T, bool>) {
        // bool counts as an integral type, so this branch has to come before the integer one.
        out = chance(2);
    } else if constexpr (std::is_integral_v<T>) {
        out = integer<T>();
    } else if constexpr (std::is_same_v<T, float>) {
        out = real();
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = text();
    } else if constexpr (std::is_same_v<T, base::OptStr>) {
        // The wrapped text may itself be empty, so both an absent and an empty string are tried.
        out = chance(3) ? base::OptStr() : base::OptStr(text());
    } else if constexpr (IsOptional<T>::value || Holder<T>) {
        // Past depth 5 the member is emptied whatever was drawn, which ends types that can hold
        // themselves, such as changes holding old properties.
        if (chance(3) || depth > 5) {
            out.reset();
        } else {
            Inner<T> inner{};
            fill(inner, depth + 1);
            out = T(std::move(inner));
        }
    } else if constexpr (IsCow<T>::value) {
        // The held type is taken from what *out yields. This branch has no depth limit, so
        // recursion through it must end at an optional, a holder or a vector.
        std::remove_cvref_t<decltype(*out)> inner{};
        fill(inner, depth + 1);
        out = T(std::move(inner));
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        // Gives 0 to 3 items, and none past depth 4, which also ends recursion through lists.
        const std::size_t n = depth > 4 ? 0 : pick(4);
        for (std::size_t i = 0; i < n; ++i) {
            typename T::value_type item{};
            fill(item, depth + 1);
            out.push_back(std::move(item));
        }
    } else if constexpr (IsStdArray<T>::value) {
        for (auto& item : out)
            fill(item, depth + 1);
    } else if constexpr (IsPair<T>::value) {
        fill(out.first, depth + 1);
        fill(out.second, depth + 1);
    } else if constexpr (IsMap<T>::value) {
        // Up to three entries are added to what the map already holds. Equal keys can be drawn,
        // and the later item then replaces the earlier, so fewer than n may be added.
        const std::size_t n = pick(4);
        for (std::size_t i = 0; i < n; ++i) {
            // The key type in a map's value type is const, which has to be dropped before it can
            // be filled.
            std::remove_const_t<typename T::value_type::first_type> key{};
            typename T::value_type::second_type item{};
            fill(key, depth + 1);
            fill(item, depth + 1);
            out.insert_or_assign(std::move(key), std::move(item));
        }
    } else {
        // The condition depends on T, so it fails only when a type reaches this branch, not when
        // the template is parsed.
        static_assert(sizeof(T) == 0, "the filler has no rule for this member type");
    }
}

// Writes with each writer, reads each output on each route; the first difference is reported.
template <typename T>
std::string round_trip(const T& record)
{
    const std::string pretty = json::to_pretty(record);
    const std::string compact = json::to_compact_string(record);
    const json::Value tree = json::to_tree(record);
    const std::string tree_text = json::to_compact_string(tree);
    // text refers to the strings above without copying them, so they must outlive this table.
    const struct {
        std::string_view writer;
        const std::string& text;
    } outputs[] = {{"pretty", pretty}, {"compact", compact}, {"tree", tree_text}};
    // Three texts on three routes make nine reads, and the message names the writer and route that
    // failed.
    for (const auto& out : outputs) {
        for (const Route route : {Route::Text, Route::Tree, Route::Buffered}) {
            auto back = read_on<T>(route, out.text);
            if (!back)
                return std::string(out.writer) + " read on " + std::string(route_name(route)) + ": " +
                       back.error().message() + "\n" + out.text;
            // Records are compared, not texts, so the writers are free to differ in layout.
            if (!json::equal(*back, record))
                return std::string(out.writer) + " read on " + std::string(route_name(route)) + " differs:\n" +
                       json::to_pretty(*back) + "\nwritten:\n" + out.text;
        }
    }
    // The tree itself, not only its text.
    auto direct = json::read_tree<T>(tree);
    if (!direct || !json::equal(*direct, record))
        return "the tree read directly differs";
    // check_random takes the empty text as success.
    return "";
}

// A failure names the seed and the record's number. To reach that record again, the ones before it
// must be filled too, since they advance the same engine.
template <typename T>
void check_random(std::uint32_t seed, int count)
{
    // One filler serves all passes; made inside the loop, it would yield the same record every
    // time.
    Filler filler(seed);
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        T record{};
        filler.fill(record);
        // Counts records that differ from a default one, since records left at their defaults
        // would pass the round trip and prove little.
        filled += json::equal(record, T{}) ? 0 : 1;
        const std::string failure = round_trip(record);
        // Returns at the first failing record, so the count below is then not checked.
        ASSERT_EQ(failure, "") << "record " << i << " of seed " << seed;
    }
    // More than half must differ: with a count of 5, at least 3. A count of 0 fails, as 0 is not
    // greater than 0.
    EXPECT_GT(filled, count / 2) << "the filler left the records at their defaults";
}

// Each record's filling is compiled with its check, so that the records that hold it use that
// one copy.
// random_props.cpp, random_props_round_trip.cpp
extern template void check_random<CharProps>(std::uint32_t seed, int count);
extern template void Filler::fill<CharProps>(CharProps& out, int depth);
// Where a record has no such line for round_trip, that function is instantiated implicitly along
// with its check.
extern template std::string round_trip<CharProps>(const CharProps& record);
// random_paragraphs.cpp, random_paragraphs_round_trip.cpp
extern template void check_random<ParaProps>(std::uint32_t seed, int count);
extern template void Filler::fill<ParaProps>(ParaProps& out, int depth);
extern template std::string round_trip<ParaProps>(const ParaProps& record);
// random_text_effects.cpp
extern template void check_random<TextEffects>(std::uint32_t seed, int count);
extern template void Filler::fill<TextEffects>(TextEffects& out, int depth);
// random_text_effects_round_trip.cpp
extern template std::string round_trip<TextEffects>(const TextEffects& record);
// random_props_parts.cpp
extern template void check_random<Borders>(std::uint32_t seed, int count);
extern template void Filler::fill<Borders>(Borders& out, int depth);
// random_text_frames.cpp
extern template void check_random<TextFrame>(std::uint32_t seed, int count);
extern template void Filler::fill<TextFrame>(TextFrame& out, int depth);
// random_tables.cpp
extern template void check_random<TableProps>(std::uint32_t seed, int count);
extern template void Filler::fill<TableProps>(TableProps& out, int depth);
extern template void check_random<RowProps>(std::uint32_t seed, int count);
// Row properties can hold table properties, so this filling calls the extern one for TableProps.
extern template void Filler::fill<RowProps>(RowProps& out, int depth);
extern template void check_random<CellProps>(std::uint32_t seed, int count);
extern template void Filler::fill<CellProps>(CellProps& out, int depth);
// random_sections.cpp
extern template void check_random<SectionProps>(std::uint32_t seed, int count);
extern template void Filler::fill<SectionProps>(SectionProps& out, int depth);
// random_notes.cpp
extern template void check_random<NoteProps>(std::uint32_t seed, int count);
extern template void Filler::fill<NoteProps>(NoteProps& out, int depth);
// random_numbering.cpp
extern template void check_random<Numbering>(std::uint32_t seed, int count);
extern template void Filler::fill<Numbering>(Numbering& out, int depth);
// random_numbering_round_trip.cpp
extern template std::string round_trip<Numbering>(const Numbering& record);
// random_levels.cpp
extern template void check_random<Level>(std::uint32_t seed, int count);
extern template void Filler::fill<Level>(Level& out, int depth);
// random_styles.cpp
extern template void check_random<Style>(std::uint32_t seed, int count);
extern template void Filler::fill<Style>(Style& out, int depth);
// random_table_styles.cpp
extern template void check_random<TableStyleParts>(std::uint32_t seed, int count);
extern template void Filler::fill<TableStyleParts>(TableStyleParts& out, int depth);
// random_table_styles_round_trip.cpp
extern template std::string round_trip<TableStyleParts>(const TableStyleParts& record);
// random_settings.cpp
extern template void check_random<Settings>(std::uint32_t seed, int count);
extern template void Filler::fill<Settings>(Settings& out, int depth);
// random_members.cpp
extern template void check_random<Comment>(std::uint32_t seed, int count);
extern template void Filler::fill<Comment>(Comment& out, int depth);
extern template void check_random<Revision>(std::uint32_t seed, int count);
extern template void Filler::fill<Revision>(Revision& out, int depth);
// random_properties.cpp
extern template void check_random<Source>(std::uint32_t seed, int count);
extern template void Filler::fill<Source>(Source& out, int depth);
extern template void check_random<CustomProp>(std::uint32_t seed, int count);
extern template void Filler::fill<CustomProp>(CustomProp& out, int depth);
// random_core_props.cpp
extern template void check_random<CoreProps>(std::uint32_t seed, int count);
// A new record type needs its extern lines here and matching instantiations in one source file;
// the extern lines alone would fail at link time.
extern template void Filler::fill<CoreProps>(CoreProps& out, int depth);
// random_style_sheet.cpp
extern template void Filler::fill<StyleSheet>(StyleSheet& out, int depth);
// random_style_sheet_round_trip.cpp
extern template std::string round_trip<StyleSheet>(const StyleSheet& record);

}
