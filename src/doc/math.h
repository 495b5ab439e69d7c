#pragma once

// The equation model: a tree of math nodes after the Office Math structures of ECMA-376 Part 1
// §22.1, with runs of math text at the leaves. Every argument of a structure is again a node list;
// an empty list is an empty argument, a placeholder the caret can enter.

#include "base/opt_str.h"
#include "doc/props/prop_types.h"
#include "json/field_table.h"

#include <array>
#include <cstddef>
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

using base::OptStr;

struct MNode;
using MList = std::vector<MNode>;

enum class FracKind : std::uint8_t { Bar, Skewed, Linear, NoBar };
enum class ScriptKind : std::uint8_t { Sup, Sub, SubSup, Pre };
enum class LimLoc : std::uint8_t { UndOvr, SubSup };
enum class ColJc : std::uint8_t { Center, Left, Right };
enum class MathSty : std::uint8_t { Plain, Bold, Italic, BoldItalic };
enum class MathScr : std::uint8_t { Roman, Script, Fraktur, DoubleStruck, SansSerif, Monospace };

// The text leaf of an equation.
struct MRun {
    std::string text;
    std::optional<MathSty> sty;  // none: the default math style
    MathScr scr = MathScr::Roman;
    bool nor = false;  // ordinary text inside the equation, not math
    bool lit = false;  // taken literally: autoformat and linear conversion leave it alone
    std::optional<float> size;  // points
    std::optional<Rgb> color;
    OptStr font;
    std::optional<std::uint8_t> brk;  // a manual break before the run, aligned at this operator ("alnAt")

    friend bool operator==(const MRun&, const MRun&) = default;
};

// Characters of structures (`chr`, `beg`, `end`, `sep`) are Unicode scalar values.
struct MNode {
    struct Frac {
        FracKind kind = FracKind::Bar;
        MList num;
        MList den;
        friend bool operator==(const Frac&, const Frac&) = default;
    };
    // Owns all three lists whatever its kind; the kind only decides which are shown.
    struct Script {
        ScriptKind kind = ScriptKind::Sup;
        MList base;
        MList sub;
        MList sup;
        friend bool operator==(const Script&, const Script&) = default;
    };
    struct Rad {
        MList deg;
        bool deg_hide = false;
        MList e;
        friend bool operator==(const Rad&, const Rad&) = default;
    };
    struct Nary {
        char32_t chr = 0x222B;
        std::optional<LimLoc> lim_loc;  // none: the operator's own default placement
        bool grow = false;
        bool sub_hide = false;
        bool sup_hide = false;
        MList sub;
        MList sup;
        MList e;
        friend bool operator==(const Nary&, const Nary&) = default;
    };
    // An absent character is no delimiter on that side, which is not the same as a default one.
    struct Delim {
        std::optional<char32_t> beg;
        std::optional<char32_t> end;
        std::optional<char32_t> sep;
        bool grow = true;
        bool shp_match = false;
        std::vector<MList> elems;
        friend bool operator==(const Delim&, const Delim&) = default;
    };
    struct Func {
        MList name;
        MList e;
        friend bool operator==(const Func&, const Func&) = default;
    };
    struct Lim {
        bool upper = false;  // the limit stands above `e` rather than below
        MList e;
        MList lim;
        friend bool operator==(const Lim&, const Lim&) = default;
    };
    struct Acc {
        char32_t chr = 0x0302;
        MList e;
        friend bool operator==(const Acc&, const Acc&) = default;
    };
    struct Bar {
        bool top = false;
        MList e;
        friend bool operator==(const Bar&, const Bar&) = default;
    };
    struct BorderBox {
        std::array<bool, 4> hide{};    // top, bottom, left, right edge
        std::array<bool, 4> strike{};  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
        MList e;
        friend bool operator==(const BorderBox&, const BorderBox&) = default;
    };
    struct Boxed {
        MList e;
        friend bool operator==(const Boxed&, const Boxed&) = default;
    };
    struct GroupChr {
        char32_t chr = 0x23DF;  // bottom curly bracket
        bool top = false;
        MList e;
        friend bool operator==(const GroupChr&, const GroupChr&) = default;
    };
    struct EqArr {
        std::vector<MList> rows;
        friend bool operator==(const EqArr&, const EqArr&) = default;
    };
    // Rows may hold different numbers of cells.
    struct Matrix {
        std::vector<std::vector<MList>> rows;
        std::vector<ColJc> col_jc;
        friend bool operator==(const Matrix&, const Matrix&) = default;
    };
    struct Phant {
        bool show = true;
        bool zero_wid = false;
        bool zero_asc = false;
        bool zero_desc = false;
        MList e;
        friend bool operator==(const Phant&, const Phant&) = default;
    };

    // The index of an alternative is its variant number in the JSON form.
    using Value = std::variant<MRun, Frac, Script, Rad, Nary, Delim, Func, Lim, Acc, Bar, BorderBox, Boxed, GroupChr,
                               EqArr, Matrix, Phant>;
    Value value;

    MNode() = default;
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, MNode> &&
                 std::is_constructible_v<Value, Alternative &&>)
    MNode(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    // Copying, moving, destroying and comparing the variant instantiate the same operation for
    // every kind of node and, through the node lists, the whole tree; every file that holds an
    // equation would compile them again, so they are compiled once, in math_node_copy.cpp.
    MNode(const MNode& other);
    MNode(MNode&& other) noexcept;
    MNode& operator=(const MNode& other);
    MNode& operator=(MNode&& other) noexcept;
    ~MNode();

    friend bool operator==(const MNode& a, const MNode& b);
};

// The variant names of the JSON form (its tag key is "t"), in alternative order.
inline constexpr std::array<std::string_view, 16> kMNodeNames = {
    "run", "frac", "script", "rad", "nary", "delim", "func", "lim",
    "acc", "bar", "borderBox", "boxed", "groupChr", "eqArr", "matrix", "phant",
};

// The child list of a node at a slot number, or nullptr when the node has no such slot. Slots:
// frac num 0, den 1; script base 0, sub 1, sup 2; rad deg 0, e 1; nary sub 0, sup 1, e 2; delim
// the k-th element; func name 0, e 1; lim e 0, lim 1; acc, bar, borderBox, boxed, groupChr and
// phant e 0; eqArr the k-th row; matrix the k-th cell counting row by row. A run has none.
[[nodiscard]] const MList* math_child_list(const MNode& node, std::size_t slot);
[[nodiscard]] MList* math_child_list_mut(MNode& node, std::size_t slot);

// The number of caret positions of a list: a run counts its characters, every other node one.
[[nodiscard]] std::size_t math_list_size(const MList& list);

// The byte offset of the n-th character of the text; its length when n is at or past the end.
[[nodiscard]] std::size_t char_to_byte_offset(std::string_view text, std::size_t n);

}

namespace calvera::json {

template <>
struct Enum<doc::FracKind> {
    static constexpr std::array<std::string_view, 4> names = {"bar", "skewed", "linear", "noBar"};
};
template <>
struct Enum<doc::ScriptKind> {
    static constexpr std::array<std::string_view, 4> names = {"sup", "sub", "subSup", "pre"};
};
template <>
struct Enum<doc::LimLoc> {
    static constexpr std::array<std::string_view, 2> names = {"undOvr", "subSup"};
};
template <>
struct Enum<doc::ColJc> {
    static constexpr std::array<std::string_view, 3> names = {"center", "left", "right"};
};
template <>
struct Enum<doc::MathSty> {
    static constexpr std::array<std::string_view, 4> names = {"plain", "bold", "italic", "boldItalic"};
};
template <>
struct Enum<doc::MathScr> {
    static constexpr std::array<std::string_view, 6> names = {"roman",        "script",    "fraktur",
                                                              "doubleStruck", "sansSerif", "monospace"};
};

// The run's fields stand beside the tag, like those of every other node.
template <>
struct Variant<doc::MNode> {
    static constexpr std::string_view name = "MNode";
    static constexpr auto member = &doc::MNode::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "t";
    static constexpr auto names = doc::kMNodeNames;
};

}
