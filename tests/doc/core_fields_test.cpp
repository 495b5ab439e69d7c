// The keys of the field tables are the JSON form's keys, in its positional order; a misspelt or
// misplaced key would silently change what documents read and write.

#include "doc/content_control_fields.h"
#include "doc/inline_object_fields.h"
#include "doc/math_fields.h"
#include "doc/review_fields.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

using namespace calvera;
using namespace calvera::doc;

namespace {

using namespace calvera::doc_test;

// V names its std::variant through the member pointer json::Variant<V>::member. Applying that
// pointer to std::declval yields the variant's type without building an object, so the check costs
// nothing at run time.
template <typename V>
constexpr bool every_alternative_declared()
{
    using Alternatives = std::remove_cvref_t<decltype(std::declval<V>().*json::Variant<V>::member)>;
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (json::DeclaredRecord<std::variant_alternative_t<I, Alternatives>> && ...);
    }(std::make_index_sequence<std::variant_size_v<Alternatives>>());
}

template <typename V>
constexpr bool one_name_per_alternative()
{
    using Alternatives = std::remove_cvref_t<decltype(std::declval<V>().*json::Variant<V>::member)>;
    // Compares counts only: a new alternative without a name is caught, but two names in swapped
    // places are not. The order of InlineObject's names is checked at run time, where kinds are
    // compared with their names.
    return json::Variant<V>::names.size() == std::variant_size_v<Alternatives>;
}

// Every alternative of a tagged union is read and written through its own field table.
static_assert(every_alternative_declared<MNode>() && one_name_per_alternative<MNode>());
static_assert(every_alternative_declared<ControlKind>() && one_name_per_alternative<ControlKind>());
static_assert(every_alternative_declared<InlineObject>() && one_name_per_alternative<InlineObject>());
static_assert(every_alternative_declared<GraphicItem>() && one_name_per_alternative<GraphicItem>());
static_assert(every_alternative_declared<PathSeg>() && one_name_per_alternative<PathSeg>());

// got owns its text because field_keys builds it for each row, while want can point at a literal.
struct Case {
    const char* record;
    std::string got;
    const char* want;
};

// Uses EXPECT, so one changed table doesn't hide the others, and the trace tells which record
// failed.
void check(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.got, c.want);
    }
}

}

// FieldEnd and ControlEnd have no row here; the assertions above still require them to be
// declared. Adding, renaming or moving a key in a field table needs the same change in its row.
TEST(FieldTables, InlineObjectVariantsKeepTheirKeyOrder)
{
    using IO = InlineObject;
    // Keys are joined by single spaces in table order. They need not match the member names: Shape
    // keeps its Float record in the member placement, but the key is "float". Spelling also
    // differs between records, "stroke_width" in Shape and "strokeWidth" in CanvasStyle, so making
    // them uniform would change the stored form.
    check({
        {"Image", field_keys<IO::Image>(), "media w h alt float crop ole"},
        {"Graphic", field_keys<IO::Graphic>(), "w h alt float graphic"},
        {"Shape", field_keys<IO::Shape>(), "kind w h fill stroke stroke_width float story freeform effects extra"},
        {"Group", field_keys<IO::Group>(), "w h float ch_w ch_h children canvas"},
        {"Field", field_keys<IO::Field>(), "instr result locked dirty code form"},
        {"FieldStart", field_keys<IO::FieldStart>(), "instr locked dirty"},
        {"ControlStart", field_keys<IO::ControlStart>(), "control"},
        {"NoteRef", field_keys<IO::NoteRef>(), "kind id custom"},
        {"BookmarkStart", field_keys<IO::BookmarkStart>(), "name"},
        {"BookmarkEnd", field_keys<IO::BookmarkEnd>(), "name"},
        {"CommentStart", field_keys<IO::CommentStart>(), "id"},
        {"CommentEnd", field_keys<IO::CommentEnd>(), "id"},
        {"PermStart", field_keys<IO::PermStart>(), "id group editor"},
        {"PermEnd", field_keys<IO::PermEnd>(), "id"},
        {"Equation", field_keys<IO::Equation>(), "linear display math"},
        {"Ruby", field_keys<IO::Ruby>(), "base ruby align size raise base_size lang props"},
        {"Opaque", field_keys<IO::Opaque>(), "format xml text"},
        {"Float", field_keys<Float>(),
         "wrap wrapText hRel vRel x y hAlign vAlign dist distTop distBottom effect rot flipH flipV wrapPolygon alt "
         "hidden name layoutInCell allowOverlap"},
        {"ShapeExtra", field_keys<ShapeExtra>(), "id warp start end arrowStart arrowEnd corner"},
        {"Graphic record", field_keys<doc::Graphic>(), "kind items w h source smartArt chart"},
        {"Freeform", field_keys<Freeform>(), "w h paths alpha ink order"},
        {"Math", field_keys<Math>(), "nodes omml jc linear"},
        {"GroupChild", field_keys<GroupChild>(), "x y obj"},
        {"CanvasStyle", field_keys<CanvasStyle>(), "fill stroke strokeWidth"},
    });
}

TEST(FieldTables, MathNodesKeepTheirKeyOrder)
{
    // A key's place here isn't its child slot. Frac lists "kind num den", but math_child_list
    // counts only child lists, so num is slot 0 and den is slot 1. Lim likewise has e at slot 0
    // although "upper" comes first.
    check({
        {"MRun", field_keys<MRun>(), "text sty scr nor lit size color font brk"},
        {"Frac", field_keys<MNode::Frac>(), "kind num den"},
        {"Script", field_keys<MNode::Script>(), "kind base sub sup"},
        {"Rad", field_keys<MNode::Rad>(), "deg deg_hide e"},
        {"Nary", field_keys<MNode::Nary>(), "chr lim_loc grow sub_hide sup_hide sub sup e"},
        {"Delim", field_keys<MNode::Delim>(), "beg end sep grow shp_match elems"},
        {"Func", field_keys<MNode::Func>(), "name e"},
        {"Lim", field_keys<MNode::Lim>(), "upper e lim"},
        {"Acc", field_keys<MNode::Acc>(), "chr e"},
        {"Bar", field_keys<MNode::Bar>(), "top e"},
        {"BorderBox", field_keys<MNode::BorderBox>(), "hide strike e"},
        {"Boxed", field_keys<MNode::Boxed>(), "e"},
        {"GroupChr", field_keys<MNode::GroupChr>(), "chr top e"},
        {"EqArr", field_keys<MNode::EqArr>(), "rows"},
        {"Matrix", field_keys<MNode::Matrix>(), "rows col_jc"},
        {"Phant", field_keys<MNode::Phant>(), "show zero_wid zero_asc zero_desc e"},
    });
}

TEST(FieldTables, ControlsAndReviewRecordsKeepTheirKeyOrder)
{
    // The control kinds without a row here, such as DropDown and ComboBox, are covered only by the
    // compile-time assertions, so a reordered key in one of them would not fail this test. The
    // names keep their own styles too: "move_name" beside "durableId".
    check({
        {"ContentControl", field_keys<ContentControl>(),
         "id tag title lock placeholder showingPlaceholder temporary kind placeholderText block rprXml extra endPrXml"},
        {"CheckBox", field_keys<ControlKind::CheckBox>(), "checked checkedChar checkedFont uncheckedChar uncheckedFont"},
        {"Date", field_keys<ControlKind::Date>(), "fullDate format lid calendar storeAs"},
        {"Gallery", field_keys<ControlKind::Gallery>(), "list gallery category unique"},
        {"Revision", field_keys<Revision>(), "kind author date move_name"},
        {"Comment", field_keys<Comment>(), "author initials date parent resolved part durableId dateUtc"},
        {"Source", field_keys<Source>(),
         "tag kind author title year publisher city journal volume pages url editor edition issue month day accessed "
         "doi"},
    });
}
