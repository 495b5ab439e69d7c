// The keys of the field tables are the JSON form's keys, in its positional order; a misspelt or
// misplaced key would silently change what documents read and write.

#include "doc/content_control.h"
#include "doc/inline_object.h"
#include "doc/math.h"
#include "doc/review.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

using namespace calvera;
using namespace calvera::doc;

namespace {

template <typename R>
std::string keys()
{
    std::string out;
    json::for_each_field<R>([&](const auto& f) {
        if (!out.empty())
            out += ' ';
        out += f.key;
    });
    return out;
}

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
    return json::Variant<V>::names.size() == std::variant_size_v<Alternatives>;
}

// Every alternative of a tagged union is read and written through its own field table.
static_assert(every_alternative_declared<MNode>() && one_name_per_alternative<MNode>());
static_assert(every_alternative_declared<ControlKind>() && one_name_per_alternative<ControlKind>());
static_assert(every_alternative_declared<InlineObject>() && one_name_per_alternative<InlineObject>());
static_assert(every_alternative_declared<GraphicItem>() && one_name_per_alternative<GraphicItem>());
static_assert(every_alternative_declared<PathSeg>() && one_name_per_alternative<PathSeg>());

struct Case {
    const char* record;
    std::string got;
    const char* want;
};

void check(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.got, c.want);
    }
}

}

TEST(FieldTables, InlineObjectVariantsKeepTheirKeyOrder)
{
    using IO = InlineObject;
    check({
        {"Image", keys<IO::Image>(), "media w h alt float crop ole"},
        {"Graphic", keys<IO::Graphic>(), "w h alt float graphic"},
        {"Shape", keys<IO::Shape>(), "kind w h fill stroke stroke_width float story freeform effects extra"},
        {"Group", keys<IO::Group>(), "w h float ch_w ch_h children canvas"},
        {"Field", keys<IO::Field>(), "instr result locked dirty code form"},
        {"FieldStart", keys<IO::FieldStart>(), "instr locked dirty"},
        {"ControlStart", keys<IO::ControlStart>(), "control"},
        {"NoteRef", keys<IO::NoteRef>(), "kind id custom"},
        {"BookmarkStart", keys<IO::BookmarkStart>(), "name"},
        {"BookmarkEnd", keys<IO::BookmarkEnd>(), "name"},
        {"CommentStart", keys<IO::CommentStart>(), "id"},
        {"CommentEnd", keys<IO::CommentEnd>(), "id"},
        {"PermStart", keys<IO::PermStart>(), "id group editor"},
        {"PermEnd", keys<IO::PermEnd>(), "id"},
        {"Equation", keys<IO::Equation>(), "linear display math"},
        {"Ruby", keys<IO::Ruby>(), "base ruby align size raise base_size lang props"},
        {"Opaque", keys<IO::Opaque>(), "format xml text"},
        {"Float", keys<Float>(),
         "wrap wrapText hRel vRel x y hAlign vAlign dist distTop distBottom effect rot flipH flipV wrapPolygon alt "
         "hidden"},
        {"ShapeExtra", keys<ShapeExtra>(), "id warp start end arrowStart arrowEnd corner"},
        {"Graphic record", keys<doc::Graphic>(), "kind items w h source smartArt chart"},
        {"Freeform", keys<Freeform>(), "w h paths alpha ink order"},
        {"Math", keys<Math>(), "nodes omml jc linear"},
        {"GroupChild", keys<GroupChild>(), "x y obj"},
        {"CanvasStyle", keys<CanvasStyle>(), "fill stroke strokeWidth"},
    });
}

TEST(FieldTables, MathNodesKeepTheirKeyOrder)
{
    check({
        {"MRun", keys<MRun>(), "text sty scr nor lit size color font brk"},
        {"Frac", keys<MNode::Frac>(), "kind num den"},
        {"Script", keys<MNode::Script>(), "kind base sub sup"},
        {"Rad", keys<MNode::Rad>(), "deg deg_hide e"},
        {"Nary", keys<MNode::Nary>(), "chr lim_loc grow sub_hide sup_hide sub sup e"},
        {"Delim", keys<MNode::Delim>(), "beg end sep grow shp_match elems"},
        {"Func", keys<MNode::Func>(), "name e"},
        {"Lim", keys<MNode::Lim>(), "upper e lim"},
        {"Acc", keys<MNode::Acc>(), "chr e"},
        {"Bar", keys<MNode::Bar>(), "top e"},
        {"BorderBox", keys<MNode::BorderBox>(), "hide strike e"},
        {"Boxed", keys<MNode::Boxed>(), "e"},
        {"GroupChr", keys<MNode::GroupChr>(), "chr top e"},
        {"EqArr", keys<MNode::EqArr>(), "rows"},
        {"Matrix", keys<MNode::Matrix>(), "rows col_jc"},
        {"Phant", keys<MNode::Phant>(), "show zero_wid zero_asc zero_desc e"},
    });
}

TEST(FieldTables, ControlsAndReviewRecordsKeepTheirKeyOrder)
{
    check({
        {"ContentControl", keys<ContentControl>(),
         "id tag title lock placeholder showingPlaceholder temporary kind placeholderText block rprXml extra endPrXml"},
        {"CheckBox", keys<ControlKind::CheckBox>(), "checked checkedChar checkedFont uncheckedChar uncheckedFont"},
        {"Date", keys<ControlKind::Date>(), "fullDate format lid calendar storeAs"},
        {"Gallery", keys<ControlKind::Gallery>(), "list gallery category unique"},
        {"Revision", keys<Revision>(), "kind author date move_name"},
        {"Comment", keys<Comment>(), "author initials date parent resolved part durableId dateUtc"},
        {"Source", keys<Source>(),
         "tag kind author title year publisher city journal volume pages url editor edition issue month day accessed "
         "doi"},
    });
}
