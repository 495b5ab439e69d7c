#pragma once

// What the page painter shows besides the text: which formatting marks are drawn, and how tracked
// changes and comments are marked. The interface keeps both records in its saved options under
// "marks" and "markup"; the review commands change them; the page drawing options carry a copy
// into painting.

#include "doc/props/prop_types.h"
#include "json/error.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::layout::paint {

struct FormattingMarks {
    bool tabs = false;
    bool spaces = false;
    bool paragraphs = false;  // also line, page and column breaks and section-break labels
    bool hidden = false;      // hidden text is shown; no mark of its own is drawn for it

    friend bool operator==(const FormattingMarks&, const FormattingMarks&) = default;
};

// The values are the order the painter and the review commands rely on.
enum class InsertMark : std::uint8_t { Underline, DoubleUnderline, Bold, Italic, Strikethrough, ColorOnly, None };
enum class DeleteMark : std::uint8_t {
    Strikethrough,
    DoubleStrikethrough,
    Hidden,
    Caret,
    Hash,
    Underline,
    ColorOnly,
};
enum class ChangeBarPosition : std::uint8_t { Outside, Left, Right, None };
enum class BalloonMode : std::uint8_t { Revisions, Inline, CommentsAndFormatting };
enum class CommentDisplay : std::uint8_t { Margin, Selected };

struct MarkupOptions {
    bool comments = true;
    bool ink = true;
    bool insertionsDeletions = true;
    bool formatting = true;
    BalloonMode balloons = BalloonMode::CommentsAndFormatting;
    CommentDisplay commentDisplay = CommentDisplay::Margin;
    InsertMark insertMark = InsertMark::Underline;
    std::optional<doc::Rgb> insertColor;  // none: each change in its author's colour ("byAuthor")
    DeleteMark deleteMark = DeleteMark::Strikethrough;
    std::optional<doc::Rgb> deleteColor;  // none: by author
    ChangeBarPosition changedLines = ChangeBarPosition::Outside;
    std::optional<doc::Rgb> changedLinesColor;  // none: the automatic colour ("auto")
    bool trackFormatting = true;

    friend bool operator==(const MarkupOptions&, const MarkupOptions&) = default;
};

// An object (or an array of the values in declaration order); unknown keys are ignored, a repeated
// key is an error naming it, a missing key takes its default.
[[nodiscard]] json::Result<FormattingMarks> read_formatting_marks_json(std::string_view text);
[[nodiscard]] std::string write_formatting_marks_pretty(const FormattingMarks& marks);
[[nodiscard]] json::Result<MarkupOptions> read_markup_options_json(std::string_view text);
[[nodiscard]] std::string write_markup_options_pretty(const MarkupOptions& markup);

}

namespace calvera::json {

template <>
struct Enum<layout::paint::InsertMark> {
    static constexpr std::array<std::string_view, 7> names = {
        "underline", "doubleUnderline", "bold", "italic", "strikethrough", "colorOnly", "none"};
};
template <>
struct Enum<layout::paint::DeleteMark> {
    static constexpr std::array<std::string_view, 7> names = {
        "strikethrough", "doubleStrikethrough", "hidden", "caret", "hash", "underline", "colorOnly"};
};
template <>
struct Enum<layout::paint::ChangeBarPosition> {
    static constexpr std::array<std::string_view, 4> names = {"outside", "left", "right", "none"};
};
template <>
struct Enum<layout::paint::BalloonMode> {
    static constexpr std::array<std::string_view, 3> names = {"revisions", "inline", "commentsAndFormatting"};
};
template <>
struct Enum<layout::paint::CommentDisplay> {
    static constexpr std::array<std::string_view, 2> names = {"margin", "selected"};
};

template <>
struct Record<layout::paint::FormattingMarks> {
    using T = layout::paint::FormattingMarks;
    static constexpr std::string_view name = "FormattingMarks";
    static constexpr auto fields = json::make_fields(
        field("tabs", &T::tabs, Presence::Defaulted, Omit::Never),
        field("spaces", &T::spaces, Presence::Defaulted, Omit::Never),
        field("paragraphs", &T::paragraphs, Presence::Defaulted, Omit::Never),
        field("hidden", &T::hidden, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<layout::paint::MarkupOptions> {
    using T = layout::paint::MarkupOptions;
    static constexpr std::string_view name = "MarkupOptions";
    static constexpr auto fields = json::make_fields(
        field("comments", &T::comments, Presence::Defaulted, Omit::Never),
        field("ink", &T::ink, Presence::Defaulted, Omit::Never),
        field("insertionsDeletions", &T::insertionsDeletions, Presence::Defaulted, Omit::Never),
        field("formatting", &T::formatting, Presence::Defaulted, Omit::Never),
        field("balloons", &T::balloons, Presence::Defaulted, Omit::Never),
        field("commentDisplay", &T::commentDisplay, Presence::Defaulted, Omit::Never),
        field("insertMark", &T::insertMark, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("insertColor", &T::insertColor, Presence::Optional, Omit::NullWhenUnset),
        field("deleteMark", &T::deleteMark, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("deleteColor", &T::deleteColor, Presence::Optional, Omit::NullWhenUnset),
        field("changedLines", &T::changedLines, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("changedLinesColor", &T::changedLinesColor, Presence::Optional,
                                   Omit::NullWhenUnset),
        field("trackFormatting", &T::trackFormatting, Presence::Defaulted, Omit::Never));
};

}
