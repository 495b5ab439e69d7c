#pragma once

// Content controls: the structured document tags of ECMA-376 Part 1 §17.5.2. An inline control is
// a ControlStart object owning this record and a matching ControlEnd; tables, rows and cells carry
// the controls whose boundaries stand at them in a ControlWrap.

#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::doc {

// What the user may not change: sdtLocked keeps the control from being removed, contentLocked
// keeps its content from being edited.
enum class ControlLock : std::uint8_t { Unlocked, SdtLocked, ContentLocked, SdtContentLocked };

// Whether the content may be edited, whatever the lock says about removing the control.
[[nodiscard]] constexpr bool control_content_editable(ControlLock lock)
{
    return lock == ControlLock::Unlocked || lock == ControlLock::SdtLocked;
}

struct ListItem {
    std::string display;
    std::string value;

    friend bool operator==(const ListItem&, const ListItem&) = default;
};

struct ControlKind {
    struct RichText {
        friend bool operator==(const RichText&, const RichText&) = default;
    };
    struct Text {
        bool multiLine = false;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct CheckBox {
        bool checked = false;
        char32_t checkedChar = 0x2612;  // ballot box with X
        std::string checkedFont;
        char32_t uncheckedChar = 0x2610;  // ballot box
        std::string uncheckedFont;
        friend bool operator==(const CheckBox&, const CheckBox&) = default;
    };
    struct ComboBox {
        std::vector<ListItem> items;
        std::string lastValue;
        friend bool operator==(const ComboBox&, const ComboBox&) = default;
    };
    struct DropDown {
        std::vector<ListItem> items;
        std::string lastValue;
        friend bool operator==(const DropDown&, const DropDown&) = default;
    };
    struct Date {
        std::string fullDate;
        std::string format;
        std::string lid;  // language tag of the format
        std::string calendar;
        std::string storeAs;
        friend bool operator==(const Date&, const Date&) = default;
    };
    struct Picture {
        friend bool operator==(const Picture&, const Picture&) = default;
    };
    struct Gallery {
        bool list = false;  // a building-block list rather than a single building block
        std::string gallery;
        std::string category;
        bool unique = false;
        friend bool operator==(const Gallery&, const Gallery&) = default;
    };
    struct RepeatingSection {
        std::string title;
        bool noInsertDelete = false;
        friend bool operator==(const RepeatingSection&, const RepeatingSection&) = default;
    };
    struct RepeatingSectionItem {
        friend bool operator==(const RepeatingSectionItem&, const RepeatingSectionItem&) = default;
    };

    // The index of an alternative is its variant number in the JSON form.
    using Value = std::variant<RichText, Text, CheckBox, ComboBox, DropDown, Date, Picture, Gallery, RepeatingSection,
                               RepeatingSectionItem>;
    Value value;

    ControlKind() = default;
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, ControlKind> &&
                 std::is_constructible_v<Value, Alternative &&>)
    ControlKind(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    // Copying, moving, destroying and comparing the variant instantiate the same operation for
    // every kind of control; tables, rows, cells and inline objects all carry controls, so these
    // are compiled once, in content_control.cpp.
    ControlKind(const ControlKind& other);
    ControlKind(ControlKind&& other) noexcept;
    ControlKind& operator=(const ControlKind& other);
    ControlKind& operator=(ControlKind&& other) noexcept;
    ~ControlKind();

    friend bool operator==(const ControlKind& a, const ControlKind& b);
};

// The variant names of the JSON form (tag key "type"), in alternative order.
inline constexpr std::array<std::string_view, 10> kControlKindNames = {
    "richText", "text", "checkBox", "comboBox", "dropDown", "date", "picture", "gallery", "repeatingSection",
    "repeatingSectionItem",
};

struct ContentControl {
    std::optional<std::int64_t> id;  // absent stays absent: 0 is an id like any other
    std::string tag;
    std::string title;
    ControlLock lock = ControlLock::Unlocked;
    std::string placeholder;  // the building block that supplies the placeholder
    bool showingPlaceholder = false;
    bool temporary = false;  // removed when its content is edited
    ControlKind kind;
    std::string placeholderText;
    bool block = false;  // starts at the start of a paragraph and ends at the end of one
    // Markup read from a file that the model does not interpret, written back unchanged.
    std::string rprXml;
    std::vector<std::string> extra;
    std::string endPrXml;

    friend bool operator==(const ContentControl&, const ContentControl&) = default;
};

// The controls of a table, row or cell: `open` holds those whose start stands just before the
// element, outermost first; `close` counts those whose end stands just after it.
struct ControlWrap {
    std::vector<ContentControl> open;
    std::uint32_t close = 0;

    friend bool operator==(const ControlWrap&, const ControlWrap&) = default;
};

}

namespace calvera::json {

template <>
struct Enum<doc::ControlLock> {
    static constexpr std::array<std::string_view, 4> names = {"unlocked", "sdtLocked", "contentLocked",
                                                              "sdtContentLocked"};
};

template <>
struct Variant<doc::ControlKind> {
    static constexpr std::string_view name = "ControlKind";
    static constexpr auto member = &doc::ControlKind::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    static constexpr auto names = doc::kControlKindNames;
};

}
