#include "page_driver_fixtures.h"

#include "layout/para/para_layout.h"

#include <utility>

namespace calvera::layout {
namespace page_driver_fixtures {

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::Paragraph para(const ParaSpec& spec)
{
    std::string text = spec.text;
    if (text.empty()) {
        for (int i = 0; i < spec.lines; ++i) {
            if (i > 0)
                text += '\n';
            text += "line " + std::to_string(i + 1);
        }
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, spec.line};
    e.props().spaceBefore = spec.before;
    e.props().spaceAfter = spec.after;
    e.props().widowControl = spec.widow;
    return paragraph;
}

doc::InlineObject field(std::string_view instruction, std::string_view result)
{
    doc::InlineObject::Field value;
    value.instr = std::string(instruction);
    value.result = std::string(result);
    return doc::InlineObject{value};
}

doc::Paragraph field_para(std::string_view instruction)
{
    doc::Paragraph paragraph = para({});
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, field(instruction, "0"), text_props()));
    return paragraph;
}

void add(doc::Document& document, doc::Paragraph paragraph)
{
    document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
}

std::uint32_t add_part(doc::Document& document, doc::PartKind kind, doc::Paragraph paragraph)
{
    const std::uint32_t id = static_cast<std::uint32_t>(document.parts->size() + 1);
    doc::Part part;
    part.kind = kind;
    part.blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    document.parts.make_mut().insert_or_assign(id, std::move(part));
    return id;
}

doc::Document letter()
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginTop = 72;
    document.lastSection.marginBottom = 72;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.lastSection.gutter = 0;
    document.body.clear();
    return document;
}

DocLayout lay_out(const doc::Document& document, LayoutContext& context)
{
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    return lay_out(document, context);
}

std::vector<const LineRun*> runs(const std::vector<PageItem>& items)
{
    std::vector<const LineRun*> out;
    for (const auto& item : items) {
        if (const auto* run = item.get_if<LineRun>())
            out.push_back(run);
    }
    return out;
}

std::string field_texts(const std::vector<PageItem>& items)
{
    std::string out;
    for (const auto* run : runs(items)) {
        for (const auto& unit : run->para->text_units)
            out += unit.text;
    }
    return out;
}

}
}
