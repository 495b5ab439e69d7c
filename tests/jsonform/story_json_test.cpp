#include "jsonform/story_json.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "json/record_io.h"
#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform {
namespace {

using namespace doc;

BlockList one_block(Block block)
{
    BlockList list;
    list.push_back(share_block(std::move(block)));
    return list;
}

std::string compact(const BlockList& blocks)
{
    json::StringSink sink;
    EXPECT_TRUE(write_blocks_compact(blocks, sink).has_value());
    return sink.take();
}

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

std::string compact_value(const json::Value& value)
{
    json::StringSink sink;
    json::CompactWriter w(sink);
    MUST(json::write_value(w, value));
    return sink.take();
}

// Written in each form and read back by each reading route: the text (which captures each block
// and reads it from the capture) and the value tree, in the object and the array forms.
void expect_round_trips(const BlockList& original, const std::string& label)
{
    SCOPED_TRACE(label);
    const std::string pretty = write_blocks_pretty(original);
    const std::string packed = compact(original);
    for (const std::string* text : {&pretty, &packed}) {
        auto read = read_blocks_json(*text);
        ASSERT_TRUE(read.has_value()) << read.error().message() << "\n" << *text;
        EXPECT_EQ(*read, original) << *text;
        // What was read writes the same text again: nothing was lost or added on the way.
        EXPECT_EQ(compact(*read), packed);
    }
    auto from_tree = read_blocks_value(blocks_to_json(original));
    ASSERT_TRUE(from_tree.has_value()) << from_tree.error().message();
    EXPECT_EQ(*from_tree, original);

    // The array form, as a tree and as text.
    const json::Value arrays = array_form(original);
    ASSERT_EQ(compact_value(arrays).rfind("[[\"", 0), 0u) << "the blocks are not in array form";
    auto from_arrays = read_blocks_value(arrays);
    ASSERT_TRUE(from_arrays.has_value()) << from_arrays.error().message() << "\n" << compact_value(arrays);
    EXPECT_EQ(*from_arrays, original);
    auto from_array_text = read_blocks_json(compact_value(arrays));
    ASSERT_TRUE(from_array_text.has_value()) << from_array_text.error().message() << "\n" << compact_value(arrays);
    EXPECT_EQ(*from_array_text, original);
}

// A paragraph holding one object of the kind, with text around it.
Block paragraph_with(InlineObject object)
{
    Paragraph p = paragraph_from_text("a b", CharProps{});
    MUST(insert_object_in_paragraph(p, 1, std::move(object), CharProps{}));
    return Block(std::move(p));
}

template <typename Variant, typename Fn>
void for_each_alternative(Fn&& fn)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (fn(std::variant_alternative_t<I, Variant>{}, I), ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>());
}

Float floating()
{
    Float f;
    f.wrap = WrapKind::Tight;
    f.wrapText = WrapSide::Largest;
    f.hRel = RelFrom::Page;
    f.x = 12.5f;
    f.vAlign = AnchorAlign{};
    f.effect = {1, 2, 3, 4};
    f.rot = 90;
    f.flipV = true;
    f.wrapPolygon = WrapPolygon{true, {{0, 0}, {21600, 0}, {21600, 21600}, {-5, 7}}};
    f.alt = AltText{"a chart", "Sales", false};
    return f;
}

MList run_list(std::string text)
{
    MRun run;
    run.text = std::move(text);
    return MList{MNode(run)};
}

TEST(StoryJson, EveryInlineObjectKindRoundTrips)
{
    for_each_alternative<InlineObject::Value>([](auto alternative, std::size_t index) {
        // A graphic object always holds its graphic.
        if constexpr (std::is_same_v<decltype(alternative), InlineObject::Graphic>)
            alternative.graphic = Graphic{};
        expect_round_trips(one_block(paragraph_with(InlineObject(std::move(alternative)))),
                           "default object of kind " + std::to_string(index));
    });

    // The same kinds carrying data: placements, shared records, nested objects and lists.
    std::vector<std::pair<std::string, InlineObject>> rich;
    {
        InlineObject::Image image;
        image.media = "media/image1.png";
        image.w = 100;
        image.h = 50.25f;
        image.placement = floating();
        image.crop = {0.1f, 0, 0, 0.5f};
        image.ole = Embedded{"<o:OLEObject/>", {EmbeddedRef{"rId4", "oleObject", "embeddings/x.bin", false}}};
        rich.emplace_back("picture of an embedded object", image);
    }
    {
        Graphic chart;
        chart.kind = GraphicKind::Chart;
        chart.w = 300;
        chart.h = 200;
        ChartSpec spec;
        spec.type = ChartKind::Line;
        spec.categories = {"Q1", "Q2"};
        spec.series = {ChartSeries{"North", {1.5, std::nullopt, 1e21, -0.0, 3e-7}}};
        spec.title = "Sales";
        spec.legend = LegendPos::Bottom;
        chart.chart = spec;
        chart.items.push_back(GraphicItem(GraphicItem::Shape{{0, 0, 10, 10}, ShapeKind::Ellipse, Rgb{1, 2, 3},
                                                             std::nullopt, 0.5f}));
        GraphicItem::Path path;
        path.segs = {PathSeg(PathSeg::Move{0, 0}), PathSeg(PathSeg::Line{5, 5}), PathSeg(PathSeg::Close{})};
        chart.items.push_back(GraphicItem(path));
        GraphicItem::Text label;
        label.text = "Q1";
        label.font = "Arial";
        chart.items.push_back(GraphicItem(label));
        chart.items.push_back(GraphicItem(GraphicItem::Image{{1, 2, 3, 4}, "media/image2.png"}));
        chart.source = Embedded{"<c:chartSpace/>", {}};
        InlineObject::Graphic object;
        object.w = 300;
        object.h = 200;
        object.placement = floating();
        object.graphic = chart;
        rich.emplace_back("chart with every item kind", object);

        Graphic diagram;
        diagram.kind = GraphicKind::Diagram;
        diagram.smartArt = SmartArtSpec{SmartArtLayout::Cycle, {{"one", 0}, {"two", 1}}, SmartArtColors::Colorful};
        object.graphic = diagram;
        rich.emplace_back("SmartArt", object);
    }
    {
        InlineObject::Shape shape;
        shape.kind = ShapeKind::RoundedRectangle;
        shape.fill = Rgb{255, 0, 0};
        shape.story = 7;
        shape.placement = floating();
        rich.emplace_back("text box", shape);
    }
    {
        InlineObject::Group canvas;
        canvas.w = 100;
        canvas.ch_w = 200;
        canvas.canvas = CanvasStyle{Rgb{9, 9, 9}, std::nullopt, 1};
        InlineObject::Group inner;
        inner.children.push_back(GroupChild{1, 2, InlineObject(InlineObject::Shape{})});
        canvas.children.push_back(GroupChild{5, 6, InlineObject(inner)});
        canvas.children.push_back(GroupChild{0, -0.0f, InlineObject(InlineObject::Image{})});
        rich.emplace_back("canvas holding a group", canvas);
    }
    {
        InlineObject::Equation equation;
        equation.linear = "x^2";
        equation.display = true;
        MNode::Script script;
        script.kind = ScriptKind::SubSup;
        script.base = run_list("x");
        script.sup = run_list("2");
        MNode::Delim delim;
        delim.beg = U'(';
        delim.end = std::nullopt;
        delim.elems = {run_list("a"), run_list("b")};
        MNode::Matrix matrix;
        matrix.rows = {{run_list("1"), run_list("2")}, {run_list("3")}};
        matrix.col_jc = {ColJc::Left, ColJc::Right};
        equation.math.nodes = {MNode(script), MNode(delim), MNode(matrix)};
        equation.math.jc = MathJc::Left;
        rich.emplace_back("equation", equation);

        // An empty equation of a file still carries its markup and justification.
        InlineObject::Equation empty;
        empty.math.omml = "<m:oMath/>";
        empty.math.jc = MathJc::Right;
        rich.emplace_back("equation without nodes", empty);
    }
    {
        InlineObject::Ruby ruby;
        ruby.base = "漢";
        ruby.ruby = "かん";
        ruby.props.bold = true;
        rich.emplace_back("ruby", ruby);
        rich.emplace_back("opaque", InlineObject::Opaque{"docx", "<w:sym w:char=\"F020\"/>", " "});
        rich.emplace_back("note", InlineObject::NoteRef{NoteKind::Endnote, 12, "*"});
    }
    for (auto& [label, object] : rich)
        expect_round_trips(one_block(paragraph_with(object)), label);
}

TEST(StoryJson, EveryMathNodeAndControlKindRoundTrips)
{
    for_each_alternative<MNode::Value>([](auto alternative, std::size_t index) {
        InlineObject::Equation equation;
        equation.math.nodes = {MNode(std::move(alternative)), MNode(MRun{})};
        expect_round_trips(one_block(paragraph_with(InlineObject(equation))), "math node " + std::to_string(index));
    });
    for_each_alternative<ControlKind::Value>([](auto alternative, std::size_t index) {
        ContentControl control;
        control.id = -3;
        control.lock = ControlLock::SdtContentLocked;
        control.kind = ControlKind(std::move(alternative));
        Block block = paragraph_with(InlineObject(InlineObject::ControlStart{control}));
        // The same control around a table and in one of its rows.
        Table table;
        table.grid = {100};
        Row row;
        Cell cell;
        cell.blocks = one_block(Block(new_paragraph()));
        cell.controls.close = 1;
        cell.controls.open.push_back(control);
        row.cells.push_back(cell);
        row.controls.open.push_back(control);
        table.rows.push_back(row);
        table.controls.open.push_back(control);
        table.controls.close = 2;
        BlockList blocks = one_block(std::move(block));
        blocks.push_back(share_block(Block(std::move(table))));
        expect_round_trips(blocks, "control kind " + std::to_string(index));
    });
    ContentControl check;
    check.kind = ControlKind(ControlKind::CheckBox{true, U'☒', "MS Gothic", U'☐', "MS Gothic"});
    ContentControl list;
    list.kind = ControlKind(ControlKind::DropDown{{{"One", "1"}, {"Two", "2"}}, "2"});
    for (const auto& control : {check, list})
        expect_round_trips(one_block(paragraph_with(InlineObject(InlineObject::ControlStart{control}))),
                           "control with data");
}

Block nested_tables(int depth)
{
    Block block(new_paragraph());
    for (int i = 0; i < depth; ++i) {
        Table table;
        table.grid = {50, 50};
        Row row;
        Cell cell;
        cell.blocks = one_block(std::move(block));
        row.cells.push_back(std::move(cell));
        row.cells.push_back(Cell{CellProps{}, one_block(Block(paragraph_from_text("x", CharProps{}))), {}});
        table.rows.push_back(std::move(row));
        block = Block(std::move(table));
    }
    return block;
}

TEST(StoryJson, TablesNestWithinTheNestingBudget)
{
    // A story array, then per table its object, rows, row, cells and cell, then the innermost
    // paragraph and its runs: 3 + 6n containers, of which 127 may be open at once.
    expect_round_trips(one_block(nested_tables(3)), "three tables deep");
    const int deepest = (127 - 3) / 6;
    const std::string fits = compact(one_block(nested_tables(deepest)));
    auto read = read_blocks_json(fits);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(*read, one_block(nested_tables(deepest)));

    // One level more: the innermost paragraph's runs, in an otherwise equal text, is the 128th.
    const std::string too_deep = compact(one_block(nested_tables(deepest + 1)));
    auto refused = read_blocks_json(too_deep);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text(), "recursion limit exceeded");
}

TEST(StoryJson, ReadsTheArrayFormAndTheBufferedSpecifics)
{
    struct Case {
        const char* label;
        const char* text;
        const char* want;  // the block list written compact, or the error message
        bool reads;
    };
    const Case cases[] = {
        {"paragraph as an array", R"([["para","ab",[[2]],{},{},[],null]])", R"([{"kind":"para","text":"ab","runs":[{"len":2}]}])",
         true},
        {"table as an array", R"([["table",{},[10],[[{},[[{},[["para","",[],{},{},[],null]]]]]]]])",
         R"([{"kind":"table","props":)", true},
        {"tag after the members", R"([{"text":"","runs":[],"kind":"para"}])", R"([{"kind":"para","text":"","runs":[]}])",
         true},
        {"object as an array in a paragraph",
         "[{\"kind\":\"para\",\"text\":\"\xEF\xBF\xBC\",\"runs\":[[3]],\"objects\":[[\"bookmarkStart\",\"b\"]]}]",
         "bookmarkStart", true},
        {"numeric tag of an object",
         "[{\"kind\":\"para\",\"text\":\"\xEF\xBF\xBC\",\"runs\":[[3]],\"objects\":[{\"type\":10,\"name\":\"b\"}]}]",
         "bookmarkStart", true},
        {"unit payload as {}",
         "[{\"kind\":\"para\",\"text\":\"\",\"runs\":[],\"mark\":{\"highlight\":{\"yellow\":{}}}}]", "yellow", true},
        {"unknown kind", R"([{"kind":"list"}])", "unknown variant `list`, expected `para` or `table`", false},
        {"missing text", R"([{"kind":"para","runs":[]}])", "missing field `text` at line 1 column 26", false},
        // The position of an error found in a captured block is the end of that block.
        {"extra element in a captured array", R"([["para","",[],{},{},[],null,1]])",
         "invalid length 7, expected 6 elements in sequence at line 1 column 31", false},
        {"no tag", R"([{"text":""}])", "missing field `kind`", false},
        {"paragraph array without its section", R"([["para","ab",[[2]]]])",
         "invalid length 5, expected struct Paragraph with 6 elements", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto read = read_blocks_json(c.text);
        if (!c.reads) {
            ASSERT_FALSE(read.has_value());
            const std::string message = read.error().message();
            EXPECT_NE(message.find(c.want), std::string::npos) << message;
            continue;
        }
        ASSERT_TRUE(read.has_value()) << read.error().message();
        const std::string written = compact(*read);
        EXPECT_NE(written.find(c.want), std::string::npos) << written;
    }
}

TEST(StoryJson, EachReadGivesAParagraphItsOwnStamp)
{
    const std::string text = compact(one_block(Block(paragraph_from_text("same", CharProps{}))));
    auto first = read_blocks_json(text);
    auto second = read_blocks_json(text);
    ASSERT_TRUE(first.has_value() && second.has_value());
    const Paragraph* a = (*first)[0]->paragraph();
    const Paragraph* b = (*second)[0]->paragraph();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(a->stamp(), b->stamp());
}

}
}
