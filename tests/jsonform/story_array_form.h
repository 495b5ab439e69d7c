#pragma once

// The array form of the story's values, walked through every record of the story, and the records
// whose walk is compiled apart (named beside each below): the whole walk in one file was most of
// the compiling of the story tests.

#include "story_support.h"

#include "doc/block.h"
#include "doc/paragraph_fields.h"
#include "doc/props/props_fields.h"
#include "doc/props/table_props_fields.h"
#include "doc/section_fields.h"
#include "doc/model_fields.h"
#include "json/record_io.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform::test {

template <typename T>
json::Value array_form(const T& v);

template <typename F, typename R>
json::Value field_array_form(const F& f, const R& record)
{
    using M = typename F::Member;
    using C = typename F::Codec;
    if constexpr (!std::is_same_v<C, json::DefaultCodec> && !std::is_same_v<C, json::UsizeCodec>) {
        // A member with a spelling of its own keeps it.
        json::TreeWriter w;
        MUST((json::detail::field_write<M, C>(w, &f.get(record))));
        return w.take();
    } else {
        return array_form(f.get(record));
    }
}

// The array form of a value: every record as the array of all its fields in table order (none
// left out, none as null unless unset), every internally tagged value as its name followed by
// its fields; maps and scalars as the writers give them.
template <typename T>
json::Value array_form(const T& v)
{
    using namespace json::detail;
    if constexpr (json::DeclaredRecord<T>) {
        json::Value out = json::Value::array();
        json::for_each_field<T>([&](const auto& f) { out.push(field_array_form(f, v)); });
        return out;
    } else if constexpr (json::DeclaredVariant<T>) {
        const auto& held = variant_of(v);
        const std::string_view name = json::Variant<T>::names[held.index()];
        return std::visit(
            [&](const auto& alternative) -> json::Value {
                using A = std::remove_cvref_t<decltype(alternative)>;
                json::Value payload = array_form(alternative);
                if constexpr (json::Variant<T>::tagging == json::Tagging::Internal) {
                    json::Value out = json::Value::array({json::Value(name)});
                    for (const json::Value& element : *payload.as_array())
                        out.push(element);
                    return out;
                } else {
                    if (json::field_count<A>() == 0)
                        return json::Value(name);
                    json::Value out;
                    out.set(std::string(name), std::move(payload));
                    return out;
                }
            },
            held);
    } else if constexpr (IsOptional<T>::value || Holder<T>) {
        return v.has_value() ? array_form(*v) : json::Value();
    } else if constexpr (IsCow<T>::value) {
        return array_form(*v);
    } else if constexpr (IsVector<T>::value) {
        json::Value out = json::Value::array();
        for (const auto& item : v)
            out.push(array_form(static_cast<const typename T::value_type&>(item)));
        return out;
    } else if constexpr (IsStdArray<T>::value || IsPair<T>::value) {
        json::Value out = json::Value::array();
        std::apply([&](const auto&... items) { (out.push(array_form(items)), ...); }, v);
        return out;
    } else if constexpr (IsMap<T>::value) {
        json::Value out = json::Value::object();
        for (const auto& [key, item] : v)
            out.set(key_text(key), array_form(item));
        return out;
    } else {
        return json::to_tree(v);
    }
}

// story_array_form_props.cpp
extern template json::Value array_form<doc::CharProps>(const doc::CharProps& v);
extern template json::Value array_form<doc::ParaProps>(const doc::ParaProps& v);
// story_array_form_tables.cpp
extern template json::Value array_form<doc::TableProps>(const doc::TableProps& v);
extern template json::Value array_form<doc::RowProps>(const doc::RowProps& v);
extern template json::Value array_form<doc::CellProps>(const doc::CellProps& v);
extern template json::Value array_form<doc::SectionProps>(const doc::SectionProps& v);
// story_array_form_objects.cpp
extern template json::Value array_form<doc::InlineObject>(const doc::InlineObject& v);
// story_array_form_graphics.cpp
extern template json::Value array_form<doc::Graphic>(const doc::Graphic& v);
extern template json::Value array_form<doc::Float>(const doc::Float& v);
// story_array_form_math.cpp
extern template json::Value array_form<doc::Math>(const doc::Math& v);
extern template json::Value array_form<doc::ContentControl>(const doc::ContentControl& v);

}
