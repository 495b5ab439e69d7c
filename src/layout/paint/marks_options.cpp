#include "layout/paint/marks_options.h"

#include "json/record_io.h"

#include <span>

namespace calvera::layout::paint {

namespace {

template <typename E>
std::optional<E> enum_from_name(std::string_view name)
{
    const auto& names = json::Enum<E>::names;
    if (auto index = json::find_name(std::span<const std::string_view>(names.data(), names.size()), name))
        return static_cast<E>(*index);
    return std::nullopt;
}

}

std::string_view insert_mark_label(InsertMark mark)
{
    static constexpr std::array<std::string_view, 7> labels = {
        "Underline", "Double Underline", "Bold", "Italic", "Strikethrough", "Color only", "None"};
    return labels[static_cast<std::size_t>(mark) % labels.size()];
}

std::string_view delete_mark_label(DeleteMark mark)
{
    static constexpr std::array<std::string_view, 7> labels = {
        "Strikethrough", "Double Strikethrough", "Hidden", "^", "#", "Underline", "Color only"};
    return labels[static_cast<std::size_t>(mark) % labels.size()];
}

std::string_view change_bar_label(ChangeBarPosition position)
{
    static constexpr std::array<std::string_view, 4> labels = {"Outside border", "Left border", "Right border",
                                                               "None"};
    return labels[static_cast<std::size_t>(position) % labels.size()];
}

std::string_view balloon_mode_label(BalloonMode mode)
{
    static constexpr std::array<std::string_view, 3> labels = {
        "Show revisions in balloons", "Show all revisions inline", "Show only comments and formatting in balloons"};
    return labels[static_cast<std::size_t>(mode) % labels.size()];
}

std::optional<InsertMark> insert_mark_from_name(std::string_view name) { return enum_from_name<InsertMark>(name); }
std::optional<DeleteMark> delete_mark_from_name(std::string_view name) { return enum_from_name<DeleteMark>(name); }

json::Result<FormattingMarks> read_formatting_marks_json(std::string_view text)
{
    return json::read_json<FormattingMarks>(text);
}
json::Result<FormattingMarks> read_formatting_marks_value(const json::Value& value)
{
    return json::read_tree<FormattingMarks>(value);
}
std::string write_formatting_marks_pretty(const FormattingMarks& marks) { return json::to_pretty(marks); }

json::Result<MarkupOptions> read_markup_options_json(std::string_view text)
{
    return json::read_json<MarkupOptions>(text);
}
json::Result<MarkupOptions> read_markup_options_value(const json::Value& value)
{
    return json::read_tree<MarkupOptions>(value);
}
std::string write_markup_options_pretty(const MarkupOptions& markup) { return json::to_pretty(markup); }

}
