// Legacy form fields on the page: a check box shows its box in the state and at the size its form
// data gives, a drop-down list its chosen entry, a text field its text or its blank.

#include "layout/para/form_fields.h"

#include "paragraph_layout_fixtures.h"

#include "layout/para/paragraph_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_fixtures;

struct LookCase {
    std::string_view name;
    std::string_view result;
    std::string_view form;
    std::optional<FormFieldLook> expected;
};

FormFieldLook box(std::string_view text, std::optional<float> size)
{
    return FormFieldLook{std::string(text), size, true, text == kCheckBoxChecked};
}

FormFieldLook shown(std::string_view text) { return FormFieldLook{std::string(text), std::nullopt, false, false}; }

TEST(FormFieldLook, EachKindShowsWhatItsFormDataSays)
{
    const LookCase cases[] = {
        // Check boxes: the kept state wins over the starting one; the size is in half-points.
        {"FORMCHECKBOX", "", "<w:ffData><w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox></w:ffData>",
         box(kCheckBoxUnchecked, std::nullopt)},
        {"FORMCHECKBOX", "", "<w:ffData><w:checkBox><w:size w:val=\"24\"/><w:default w:val=\"1\"/></w:checkBox></w:ffData>",
         box(kCheckBoxChecked, 12.0F)},
        {"FORMCHECKBOX", "",
         "<w:ffData><w:checkBox><w:size w:val=\"40\"/><w:default w:val=\"1\"/><w:checked w:val=\"0\"/></w:checkBox></w:ffData>",
         box(kCheckBoxUnchecked, 20.0F)},
        {"FORMCHECKBOX", "", "<w:ffData><w:checkBox><w:checked/></w:checkBox></w:ffData>", box(kCheckBoxChecked, std::nullopt)},
        {"FORMCHECKBOX", "", "<w:ffData><w:checkBox><w:sizeAuto w:val=\"1\"/><w:size w:val=\"40\"/></w:checkBox></w:ffData>",
         box(kCheckBoxUnchecked, std::nullopt)},
        {"FORMCHECKBOX", "", "<w:ffData><w:checkBox><w:size w:val=\"-4\"/></w:checkBox></w:ffData>",
         box(kCheckBoxUnchecked, std::nullopt)},
        {"FORMCHECKBOX", "", "", box(kCheckBoxUnchecked, std::nullopt)},
        // Drop-down lists: the chosen entry, else the default one, else the first.
        {"FORMDROPDOWN", "",
         "<w:ffData><w:ddList><w:result w:val=\"2\"/><w:listEntry w:val=\"Red\"/><w:listEntry w:val=\"Green\"/>"
         "<w:listEntry w:val=\"Blue &amp; grey\"/></w:ddList></w:ffData>",
         shown("Blue & grey")},
        {"FORMDROPDOWN", "",
         "<w:ffData><w:ddList><w:default w:val=\"1\"/><w:listEntry w:val=\"Red\"/><w:listEntry w:val=\"Green\"/></w:ddList></w:ffData>",
         shown("Green")},
        {"FORMDROPDOWN", "",
         "<w:ffData><w:ddList><w:result w:val=\"7\"/><w:listEntry w:val=\"Red\"/></w:ddList></w:ffData>", shown("Red")},
        {"FORMDROPDOWN", "Kept", "<w:ffData><w:ddList><w:listEntry w:val=\"Red\"/></w:ddList></w:ffData>", shown("Kept")},
        {"FORMDROPDOWN", "", "<w:ffData><w:ddList/></w:ffData>", shown("")},
        // Text fields: the result, else the default text, else a blank that can be seen and clicked.
        {"FORMTEXT", "typed", "<w:ffData><w:textInput><w:default w:val=\"start\"/></w:textInput></w:ffData>", shown("typed")},
        {"FORMTEXT", "", "<w:ffData><w:textInput><w:default w:val=\"start\"/></w:textInput></w:ffData>", shown("start")},
        {"FORMTEXT", "", "<w:ffData><w:textInput/></w:ffData>", shown(kEmptyTextFormField)},
        // Other fields are not form fields, whatever data they carry.
        {"PAGE", "", "<w:ffData><w:checkBox/></w:ffData>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::string(c.form));
        EXPECT_EQ(form_field_look(c.name, c.result, c.form), c.expected);
    }
}

doc::InlineObject form_field(std::string_view instr, std::string_view form)
{
    doc::InlineObject::Field field;
    field.instr = std::string(instr);
    field.form = std::string(form);
    return doc::InlineObject{field};
}

// The advance of the field's cluster and the text it shows.
std::pair<float, std::string> field_piece(const ParaLayout& para)
{
    for (const auto& unit : para.text_units) {
        const Cluster& c = para.clusters[unit.first_cluster];
        if (c.start == 1)
            return {c.advance, unit.text};
    }
    return {0, ""};
}

// The object cluster a check box field lays out as.
const Cluster* box_cluster(const ParaLayout& para)
{
    const auto found = std::find_if(para.clusters.begin(), para.clusters.end(),
                                    [](const Cluster& c) { return c.kind == ClusterKind::Object && c.start == 1; });
    return found == para.clusters.end() ? nullptr : &*found;
}

TEST(FormFieldLayout, CheckBoxesTakeRoomAtTheirSize)
{
    REQUIRE_FACES();
    Env e(400);
    const auto laid = [&](std::string_view form) {
        return layout_paragraph(paragraph_with("a", form_field(" FORMCHECKBOX ", form), "b"), e.env);
    };
    const ParaLayout sized = laid("<w:ffData><w:checkBox><w:size w:val=\"48\"/><w:default w:val=\"1\"/></w:checkBox></w:ffData>");
    const Cluster* big = box_cluster(sized);
    ASSERT_NE(big, nullptr);
    EXPECT_FLOAT_EQ(big->advance, 24);
    EXPECT_FLOAT_EQ(sized.object_boxes[big->object].object_height, 24 * kCheckBoxAscent);

    // At the text's size the box fits the text's line.
    const ParaLayout automatic = laid("<w:ffData><w:checkBox><w:sizeAuto/></w:checkBox></w:ffData>");
    const Cluster* small = box_cluster(automatic);
    ASSERT_NE(small, nullptr);
    EXPECT_FLOAT_EQ(small->advance, text_props().size.value_or(0));
    const ParaLayout plain = layout_paragraph(paragraph_of("ab"), e.env);
    ASSERT_FALSE(automatic.lines.empty());
    ASSERT_FALSE(plain.lines.empty());
    EXPECT_FLOAT_EQ(automatic.lines[0].height, plain.lines[0].height);
    EXPECT_GT(sized.lines[0].height, plain.lines[0].height + 5);
}

TEST(FormFieldLayout, DropDownsWithoutResultShowTheirEntry)
{
    REQUIRE_FACES();
    Env e(400);
    const ParaLayout para = layout_paragraph(
        paragraph_with("a",
                       form_field("FORMDROPDOWN", "<w:ffData><w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"One\"/>"
                                                  "<w:listEntry w:val=\"Two\"/></w:ddList></w:ffData>"),
                       "b"),
        e.env);
    const auto [width, text] = field_piece(para);
    EXPECT_EQ(text, "Two");
    EXPECT_GT(width, 0);
}

}
}
