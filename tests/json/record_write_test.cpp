// Writing records: the round trip through every writer, omission rules and dumps.

#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::json::test {
namespace {

// All seven Shape members, and all of Props inside it, are set away from their defaults, so a
// writer or reader that drops one makes the comparison with the original fail.
TEST(RecordRoundTrip, PrettyCompactAndTreeReadBack)
{
    Shape shape;
    shape.name = "tab\t\"q\" \u2612";
    // The x keeps BlankCodec from treating the note as empty, and the blanks around it have to
    // come back too, since equality compares the whole string.
    shape.note = " x ";
    shape.fill = Fill{Fill::Gradient{{1, 2}, 45}};
    shape.fills = {Fill{}, Fill{Fill::Solid{7, 0.1f}}};
    shape.segs = {Seg{Seg::Move{1.5f, -2}}, Seg{Seg::Close{}}};
    shape.props.font = "Noto Naskh";
    shape.props.align = Align::Right;
    shape.props.tabs = {3, 12};
    // 0.1f has no exact binary form, so the text must carry enough digits to restore the same
    // float; the next two call for large and small exponents.
    shape.props.margins = {0.1f, 1e13f, 1e-7f, -0.0f};
    shape.props.names.insert_or_assign("b", 2);
    shape.props.names.insert_or_assign("B", 1);
    // JSON keys are strings, and as text "12" sorts before "3", so the tree holds these two in the
    // opposite order to their numeric one.
    shape.props.parts.insert_or_assign(12, "twelve");
    shape.props.parts.insert_or_assign(3, "three");
    shape.props.numbering = NumRef{4, 1};
    shape.props.weight = 0.25;
    // 2147483648 does not fit a 32-bit int, so the minimum is spelled as a subtraction.
    shape.props.charSpace = -2147483647 - 1;
    shape.props.gen = 42;
    shape.props.chr = U'\u0644';
    shape.props.extra = Value::object({{"z", 1}, {"a", Value::array({true, nullptr, -3, 1.5})}});
    shape.frame.w = 3;

    auto pretty = to_pretty(shape);
    EXPECT_EQ(read_json<Shape>(pretty).value(), shape) << pretty;
    auto compact = to_compact_string(shape);
    EXPECT_EQ(read_json<Shape>(compact).value(), shape) << compact;
    EXPECT_EQ(read_tree<Shape>(to_tree(shape)).value(), shape);
    EXPECT_TRUE(equal(shape, read_json<Shape>(pretty).value()));
    // Inside a tagged wrapper everything is read back from buffered content.
    Wrap wrap{shape};
    EXPECT_EQ(read_json<Wrap>(to_compact_string(wrap)).value(), wrap);
}

TEST(RecordWrite, OmissionRulesAndForms)
{
    Zoom zoom{120, std::nullopt};
    EXPECT_EQ(to_compact_string(zoom), R"({"percent":120,"fit":null})");
    EXPECT_EQ(to_pretty(zoom), "{\n  \"percent\": 120,\n  \"fit\": null\n}");
    // Of the twelve fields only margins and chr are marked Omit::Never; the zero numbers, empty
    // containers and unset values all drop out.
    EXPECT_EQ(to_compact_string(Props{}), R"({"margins":[0.0,0.0,0.0,0.0],"chr":"x"})");
    EXPECT_EQ(to_compact_string(Fill{Fill::Solid{1, 0}}), R"({"type":"solid","color":1,"transparency":0.0})");
    EXPECT_EQ(to_compact_string(Fill{}), R"({"type":"none"})");
    // An alternative without fields is a bare string; one with fields becomes an object whose
    // single key names it.
    EXPECT_EQ(to_compact_string(Seg{Seg::Close{}}), R"("close")");
    EXPECT_EQ(to_compact_string(Seg{Seg::Move{1, 2}}), R"({"move":[1.0,2.0]})");
    // A tree sorts keys and widens floats.
    Frame frame;
    frame.x = 0.1f;
    // The text writers print this float as 0.1; the tree stores a double, and the nearest float to
    // 0.1 widened to double needs all these digits.
    EXPECT_EQ(to_tree(frame).to_compact(), R"({"hExact":false,"w":null,"wrap":"around","x":0.10000000149011612})");
    Shape shape;
    shape.note = "   ";
    // An empty fills stays as [] while an empty segs vanishes, as their table entries differ. A
    // default props is left out whole, although Props written alone would still show margins and
    // chr.
    EXPECT_EQ(to_pretty(shape), "{\n  \"name\": \"\",\n  \"fills\": [],\n  \"frame\": {\n    \"w\": null,\n"
                                "    \"x\": 0.0,\n    \"hExact\": false,\n    \"wrap\": \"around\"\n  }\n}");
}

TEST(RecordWrite, CompactStopsAtTheFirstFailedWrite)
{
    // Counts its calls and fails on the third, so the count afterwards tells whether the writer
    // went on after the error.
    struct FailingSink final : Sink {
        int writes = 0;
        Result<void> write(std::string_view) override
        {
            if (++writes == 3)
                return tl::make_unexpected(Error("recovery snapshot or folder size limit exceeded"));
            return {};
        }
    };
    FailingSink sink;
    auto r = to_compact(NumRef{1, 2}, sink);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "recovery snapshot or folder size limit exceeded");
    // A count above 3 would mean that output continued after the failure.
    EXPECT_EQ(sink.writes, 3);
}

TEST(RecordDump, OneLinePerLeaf)
{
    // An enum is dumped under its JSON name in quotes, not as a number.
    Zoom zoom{120, Loc::SubSup};
    EXPECT_EQ(debug_dump(zoom), "percent = 120\nfit = \"subSup\"\n");
}

}
}
